[MainScene]
Count=2
[MainScene1]
Type=TMainLight
Name=Room
ProcessOptions=[Render]
LightStyle=Ambient
Ambient=0.2,0.1,0.1,1
[MainScene2]
Type=TMainLight
Name=Fire
ProcessOptions=[Render]
LightStyle=ParallelPoint
Diffuse=1 0.5 0.2
Direction=0,-1,0
SpotCutoff=45
Enabled=0
