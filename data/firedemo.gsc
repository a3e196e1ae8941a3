; Calidor's scene: the lights of the room, the textures, materials and meshes
; of the fireplace, the fireplace itself and the overlay. The clock and the
; sounds are added as their classes arrive.

[MainScene]
Type=TMainScene
Name=MainScene
Alpha=1
Count=8

[MainScene1]
Type=TMainLight
Name=RoomLight
ProcessOptions=[Render]
LightStyle=Ambient
Ambient=0.15,0.1,0.08,1

[MainScene2]
Type=TMainLight
Name=FireLight
ProcessOptions=[Render]
LightStyle=Point
Position=0,-2,-22
Ambient=0,0,0,1
Diffuse=1,0.62,0.25,1
Specular=0.6,0.4,0.2,1
ConstantAttenuation=1
LinearAttenuation=0.02
QuadraticAttenuation=0

[MainScene3]
Type=TSceneTextureList
Name=Textures
Visible=0
Path=.\Scenes\
Quality=High
ColorBit=Compressed
MipMap=0
Count=1

[Textures1]
Type=TSceneTexture
Name=FLAMEA.jpg
TextureName=FLAME.jpg
AlphaName=FLAME.jpg
Animated=1

; The flame gives light rather than takes it.
[MainScene4]
Type=TSceneMaterialList
Name=Materials
Visible=0
Count=1

[Materials1]
Type=TSceneMaterial
Name=Flame01
Count=1
Ambient1=0,0,0,1
Diffuse1=0,0,0,1
Emission1=1,1,1,1

[MainScene5]
Type=TSceneMeshList
Name=Meshes
Visible=0
Path=.\Scenes\
Materials=Materials
Textures=Textures
Count=1

[Meshes1]
Type=TSceneMesh
Name=Flame.3dm
FPS=6
SourceName=Flame.3dm

[MainScene6]
Type=TMainVisualObject
Name=Fireplace
ProcessOptions=[Render,Animation]
Alpha=1
VisualOptions=[Position,Rotation]
Position=0,-3,-25
Angles=0,0,0
//Visual=Meshes/Fireplace1
Visual=Meshes/Flame.3dm

[MainScene7]
Type=TMainVisualObjectList
Name=Logs
ProcessOptions=[Render,Animation]
Visual=Meshes/Log.3dm
Count=2

[Logs1]
Type=TMainVisualObject
Name=Log1
VisualOptions=[Position,Rotation]
Position=-1.5,-3.2,-25
Angles=0,30,0

[Logs2]
Type=TMainVisualObject
Name=Log2
VisualOptions=[Position,Rotation]
Position=1.5,-3.2,-25
Angles=0,-30,0

[MainScene8]
Type=TMainSpriteList
Name=Overlay
ProcessOptions=[Render,Animation]
Position=0,0,0
ViewWidth=1024
ViewHeight=768
Lighting=0
Count=0
