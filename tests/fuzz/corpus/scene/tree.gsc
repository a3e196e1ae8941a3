[MainScene]
Alpha=1
Count=3

[MainScene1]
Type=TResource
Name=Meshes
Capacity=4
Count=1

[Meshes1]
Type=TMainVisualObject
Name=Flame.3dm
VisualOptions=[]

[MainScene2]
Type=TMainVisualObject
Name=Fireplace
ProcessOptions=[Render,Animation]
VisualOptions=[Position,Rotation,Scale]
Position=0,-3,-25
Angles=0,90,0
Scale=1,2,1
Visual=Meshes/Flame.3dm

[MainScene3]
Type=TMainVisualObjectList
Name=Logs
ProcessOptions=[Render,Animation,Events,Select]
Visual=Meshes/Flame.3dm
Count=1

[Logs1]
Type=TMainVisualObject
Name=Log1
Position=1,2,3
