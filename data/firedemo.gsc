; Calidor's scene: a stone fireplace with a wooden mantel in a dim room, logs
; burning in its firebox. Scene units are about a centimetre; the camera looks
; from (0, 105, 240) along -Z. The meshes are modelled in place, so their
; objects draw them untransformed; only the flame is placed and scaled.

[MainScene]
Type=TMainScene
Name=MainScene
Alpha=1
Count=13

; The flame texture, rewritten from the fire simulation every frame; the
; meshes add the textures their materials name.
[MainScene1]
Type=TSceneTextureList
Name=Textures
Visible=0
Path=.\Scenes\
Quality=High
ColorBit=32bit
MipMap=0
Count=1

[Textures1]
Type=TSceneTexture
Name=FLAMEA.jpg
TextureName=FLAME.jpg
AlphaName=FLAME.jpg
Animated=1

; The flame shines by its own light: the lamps of the room do not dim it.
[MainScene2]
Type=TSceneMaterialList
Name=Materials
Visible=0
Count=1

[Materials1]
Type=TSceneMaterial
Name=Flame01
Count=1
Ambient1=0,0,0,1
Diffuse1=1,1,1,1
Specular1=0,0,0,1
Emission1=1,1,1,1
Shininess1=0

[MainScene3]
Type=TSceneMeshList
Name=Meshes
Visible=0
Path=.\Scenes\
Materials=Materials
Textures=Textures
Count=3

[Meshes1]
Type=TSceneMesh
Name=Fireplace.3dm
SourceName=Fireplace.3dm

[Meshes2]
Type=TSceneMesh
Name=Logs.3dm
SourceName=Logs.3dm

[Meshes3]
Type=TSceneMesh
Name=Flame.3dm
FPS=6
SourceName=Flame.3dm

; A dim room lit by the fire: its light inside the firebox falls on the
; brick walls, the logs and the coals; the glow it casts out of the opening
; warms the stone round it, the hearth and the mantel.
[MainScene4]
Type=TMainLight
Name=RoomLight
ProcessOptions=[Render]
LightStyle=Ambient
Ambient=0.12,0.09,0.08,1

[MainScene5]
Type=TMainLight
Name=FireLight
ProcessOptions=[Render]
LightStyle=Point
Position=0,66,-22
Ambient=0,0,0,1
Diffuse=1,0.55,0.2,1
Specular=0,0,0,1
ConstantAttenuation=0.35
LinearAttenuation=0
QuadraticAttenuation=0.0009

[MainScene6]
Type=TMainLight
Name=HearthGlow
ProcessOptions=[Render]
LightStyle=Point
Position=0,64,70
Ambient=0,0,0,1
Diffuse=0.85,0.48,0.18,1
Specular=0,0,0,1
ConstantAttenuation=0.45
LinearAttenuation=0
QuadraticAttenuation=0.00004

; The masonry and the wood, drawn where they were modelled.
[MainScene7]
Type=TMainVisualObject
Name=Fireplace
ProcessOptions=[Render]
VisualOptions=[]
Visual=Meshes/Fireplace.3dm

[MainScene8]
Type=TMainVisualObject
Name=Logs
ProcessOptions=[Render]
VisualOptions=[]
Visual=Meshes/Logs.3dm

; The flame's 400 x 400 square, narrowed to the firebox and drawn last, over
; what stands behind it; its hot foot lies behind the front log. (A list draws
; its items with their own transform once.)
[MainScene9]
Type=TMainVisualObjectList
Name=Fire
ProcessOptions=[Render,Animation]
Visual=Meshes/Flame.3dm
Count=1

[Fire1]
Type=TMainVisualObject
Name=Flame
VisualOptions=[Position,Scale]
Position=0,52.2,-27
Scale=0.225,0.36,0.225

[MainScene10]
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
[MainScene11]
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

; The clock: its picture, cut into one sprite per character, and the places
; in the overlay where the digital clock "GLClock" puts them (clock.gsc).
[MainScene12]
Type=TResource
Name=ClockResource
Visible=0
SourceName=clock.gsc

[MainScene13]
Type=TGLClock
Name=GLClock
ProcessOptions=[Render,Animation]
Sprites=ClockResource/ClockSprites
Objects=ClockResource/ClockObjects
Color=255,120,40,255
Mode=1
BlinkingDots=1
