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
; in the overlay where the digital clock "GLClock" puts them.
[MainScene12]
Type=TResource
Name=ClockResource
Visible=0
Count=4

[ClockResource1]
Type=TSceneTextureList
Name=ClockTextures
Visible=0
Path=.\Scenes\
Count=1

[ClockTextures1]
Type=TSceneTexture
Name=clock.bmp
TextureName=clock.bmp
AlphaName=ClockA.bmp

[ClockResource2]
Type=TSceneMaterialList
Name=ClockMaterials
Visible=0
Count=1

[ClockMaterials1]
Type=TSceneMaterial
Name=Clock
Count=1
Ambient1=1,1,1,1
Diffuse1=1,1,1,1
Emission1=0,0,0,1

[ClockResource3]
Type=TSceneMeshList
Name=ClockSprites
Visible=0
Materials=ClockResource/ClockMaterials
Textures=ClockResource/ClockTextures
Count=21

[ClockSprites1]
Type=TSceneSprite
Name=0
Material=ClockResource/ClockMaterials/Clock
Texture=ClockResource/ClockTextures/clock.bmp
StartU=0
StartV=0
Width=51
Height=64

[ClockSprites2]
Type=TSceneSprite
Name=1
Material=ClockResource/ClockMaterials/Clock
Texture=ClockResource/ClockTextures/clock.bmp
StartU=51
StartV=0
Width=51
Height=64

[ClockSprites3]
Type=TSceneSprite
Name=2
Material=ClockResource/ClockMaterials/Clock
Texture=ClockResource/ClockTextures/clock.bmp
StartU=102
StartV=0
Width=51
Height=64

[ClockSprites4]
Type=TSceneSprite
Name=3
Material=ClockResource/ClockMaterials/Clock
Texture=ClockResource/ClockTextures/clock.bmp
StartU=153
StartV=0
Width=51
Height=64

[ClockSprites5]
Type=TSceneSprite
Name=4
Material=ClockResource/ClockMaterials/Clock
Texture=ClockResource/ClockTextures/clock.bmp
StartU=204
StartV=0
Width=51
Height=64

[ClockSprites6]
Type=TSceneSprite
Name=5
Material=ClockResource/ClockMaterials/Clock
Texture=ClockResource/ClockTextures/clock.bmp
StartU=0
StartV=64
Width=51
Height=64

[ClockSprites7]
Type=TSceneSprite
Name=6
Material=ClockResource/ClockMaterials/Clock
Texture=ClockResource/ClockTextures/clock.bmp
StartU=51
StartV=64
Width=51
Height=64

[ClockSprites8]
Type=TSceneSprite
Name=7
Material=ClockResource/ClockMaterials/Clock
Texture=ClockResource/ClockTextures/clock.bmp
StartU=102
StartV=64
Width=51
Height=64

[ClockSprites9]
Type=TSceneSprite
Name=8
Material=ClockResource/ClockMaterials/Clock
Texture=ClockResource/ClockTextures/clock.bmp
StartU=153
StartV=64
Width=51
Height=64

[ClockSprites10]
Type=TSceneSprite
Name=9
Material=ClockResource/ClockMaterials/Clock
Texture=ClockResource/ClockTextures/clock.bmp
StartU=204
StartV=64
Width=51
Height=64

[ClockSprites11]
Type=TSceneSprite
Name=:
Material=ClockResource/ClockMaterials/Clock
Texture=ClockResource/ClockTextures/clock.bmp
StartU=0
StartV=128
Width=24
Height=64

[ClockSprites12]
Type=TSceneSprite
Name=\
Material=ClockResource/ClockMaterials/Clock
Texture=ClockResource/ClockTextures/clock.bmp
StartU=24
StartV=128
Width=32
Height=64

[ClockSprites13]
Type=TSceneSprite
Name=am
Material=ClockResource/ClockMaterials/Clock
Texture=ClockResource/ClockTextures/clock.bmp
StartU=56
StartV=128
Width=72
Height=32

[ClockSprites14]
Type=TSceneSprite
Name=pm
Material=ClockResource/ClockMaterials/Clock
Texture=ClockResource/ClockTextures/clock.bmp
StartU=128
StartV=128
Width=72
Height=32

[ClockSprites15]
Type=TSceneSprite
Name=sun
Material=ClockResource/ClockMaterials/Clock
Texture=ClockResource/ClockTextures/clock.bmp
StartU=56
StartV=160
Width=100
Height=32

[ClockSprites16]
Type=TSceneSprite
Name=mon
Material=ClockResource/ClockMaterials/Clock
Texture=ClockResource/ClockTextures/clock.bmp
StartU=156
StartV=160
Width=100
Height=32

[ClockSprites17]
Type=TSceneSprite
Name=tue
Material=ClockResource/ClockMaterials/Clock
Texture=ClockResource/ClockTextures/clock.bmp
StartU=0
StartV=192
Width=85
Height=32

[ClockSprites18]
Type=TSceneSprite
Name=wed
Material=ClockResource/ClockMaterials/Clock
Texture=ClockResource/ClockTextures/clock.bmp
StartU=85
StartV=192
Width=85
Height=32

[ClockSprites19]
Type=TSceneSprite
Name=thu
Material=ClockResource/ClockMaterials/Clock
Texture=ClockResource/ClockTextures/clock.bmp
StartU=170
StartV=192
Width=85
Height=32

[ClockSprites20]
Type=TSceneSprite
Name=fri
Material=ClockResource/ClockMaterials/Clock
Texture=ClockResource/ClockTextures/clock.bmp
StartU=0
StartV=224
Width=85
Height=32

[ClockSprites21]
Type=TSceneSprite
Name=sat
Material=ClockResource/ClockMaterials/Clock
Texture=ClockResource/ClockTextures/clock.bmp
StartU=85
StartV=224
Width=85
Height=32

[ClockResource4]
Type=TMainSpriteList
Name=ClockObjects
Alpha=1
Position=0,0,0
ViewWidth=1024
ViewHeight=768
Lighting=0
Count=13

[ClockObjects1]
Type=TMainVisualObject
Name=time1
VisualOptions=[Position,Scale]
Position=770,66,0
Scale=0.75,0.75,1

[ClockObjects2]
Type=TMainVisualObject
Name=time2
VisualOptions=[Position,Scale]
Position=808,66,0
Scale=0.75,0.75,1

[ClockObjects3]
Type=TMainVisualObject
Name=time3
VisualOptions=[Position,Scale]
Position=846,66,0
Scale=0.75,0.75,1
Visual=ClockResource/ClockSprites/:

[ClockObjects4]
Type=TMainVisualObject
Name=time4
VisualOptions=[Position,Scale]
Position=864,66,0
Scale=0.75,0.75,1

[ClockObjects5]
Type=TMainVisualObject
Name=time5
VisualOptions=[Position,Scale]
Position=902,66,0
Scale=0.75,0.75,1

[ClockObjects6]
Type=TMainVisualObject
Name=time6
VisualOptions=[Position,Scale]
Position=944,68,0
Scale=0.6,0.6,1
Visual=ClockResource/ClockSprites/am

[ClockObjects7]
Type=TMainVisualObject
Name=time7
VisualOptions=[Position,Scale]
Position=944,68,0
Scale=0.6,0.6,1
Visual=ClockResource/ClockSprites/pm

[ClockObjects8]
Type=TMainVisualObject
Name=month1
VisualOptions=[Position,Scale]
Position=850,30,0
Scale=0.375,0.375,1

[ClockObjects9]
Type=TMainVisualObject
Name=month2
VisualOptions=[Position,Scale]
Position=869,30,0
Scale=0.375,0.375,1

[ClockObjects10]
Type=TMainVisualObject
Name=month3
VisualOptions=[Position,Scale]
Position=888,30,0
Scale=0.375,0.375,1
Visual=ClockResource/ClockSprites/\

[ClockObjects11]
Type=TMainVisualObject
Name=month4
VisualOptions=[Position,Scale]
Position=900,30,0
Scale=0.375,0.375,1

[ClockObjects12]
Type=TMainVisualObject
Name=month5
VisualOptions=[Position,Scale]
Position=919,30,0
Scale=0.375,0.375,1

[ClockObjects13]
Type=TMainVisualObject
Name=day
VisualOptions=[Position,Scale]
Position=770,30,0
Scale=0.75,0.75,1

[MainScene13]
Type=TGLClock
Name=GLClock
ProcessOptions=[Render,Animation]
Sprites=ClockResource/ClockSprites
Objects=ClockResource/ClockObjects
Color=255,120,40,255
Mode=1
BlinkingDots=1
