[MainScene]
Count=5

[MainScene1]
Type=TResource
Name=A
Visible=1
Count=2

[A1]
Type=TMainVisualObject
Name=Same

[A2]
Type=TMainVisualObject
Name=Same
Visual=A

[MainScene2]
Type=TMainVisualObject
Name=B
ProcessOptions=[Render,Animation]
Visual=A/Same

[MainScene3]
Type=TMainVisualObject
Name=C
ProcessOptions=[Render,Animation]
Visual=B

[MainScene4]
Type=TMainVisualObjectList
Name=D
ProcessOptions=[Render,Animation]
Visual=C
Count=1

[D1]
Type=TMainVisualObject
Name=Same
Visual=D

[MainScene5]
Type=TMainVisualObject
Name=B
ProcessOptions=[Render,Animation]
Visual=D/Same
