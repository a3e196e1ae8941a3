; Calidor's scene: the lights of the room, the fireplace and the overlay.
; The textures, meshes, sprites, the clock and the sounds are added to the
; containers below as their classes arrive.

[MainScene]
Type=TMainScene
Name=MainScene
Alpha=1
Count=7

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
Type=TResource
Name=Meshes
Visible=0
Path=.\Scenes\
Count=0

[MainScene4]
Type=TMainVisualObject
Name=Fireplace
ProcessOptions=[Render,Animation]
Alpha=1
VisualOptions=[Position,Rotation]
Position=0,-3,-25
Angles=0,0,0
//Visual=Meshes/Fireplace1
Visual=Meshes/Flame.3dm

[MainScene5]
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

[MainScene6]
Type=TMainSpriteList
Name=Overlay
ProcessOptions=[Render,Animation]
Position=0,0,0
ViewWidth=1024
ViewHeight=768
Lighting=0
Count=0

; The fire's sound: two looping recordings at 22050 Hz, 16-bit, stereo,
; played while the sounds are visible (the settings switch them on and off).
[MainScene7]
Type=TSceneSoundList
Name=Sounds
ProcessOptions=[Render]
Visible=1
Path=.\Scenes\
InitDevice=1
Rate=1
Bits=1
Channels=2
SoundVolume=100
MusicVolume=100
ListenerPos=0,0,0
ListenerDir=0,0,-1
Count=2

[Sounds1]
Type=TSceneSound
Name=Snap Sound
FileName=fireplace1.wav
Looped=1
Volume=100
Pan=0

[Sounds2]
Type=TSceneSound
Name=Crackle Sound
FileName=fireplace2.wav
Looped=1
Volume=100
Pan=0
