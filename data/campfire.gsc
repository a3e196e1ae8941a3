; Calidor's second scene: a campfire at night in a clearing, logs burning in
; a ring of field stones under the stars, sparks flying up and smoke rising.
; Scene units are about a centimetre; the camera looks from (0, 105, 240)
; along -Z; the fire's middle stands on the ground (y 30) at z -110. The
; meshes are modelled in place; the flame and the bonfire's particles are
; placed by their objects.

[MainScene]
Type=TMainScene
Name=MainScene
Alpha=1
Count=15

; The flame texture, rewritten from the fire simulation every frame, and the
; pictures of the particles; the meshes add the textures their materials name.
[MainScene1]
Type=TSceneTextureList
Name=Textures
Visible=0
Path=.\Scenes\
Quality=High
ColorBit=32bit
MipMap=0
Count=4

[Textures1]
Type=TSceneTexture
Name=FLAMEA.jpg
TextureName=FLAME.jpg
AlphaName=FLAME.jpg
Animated=1

[Textures2]
Type=TSceneTexture
Name=Spark.jpg
TextureName=Spark.jpg
AlphaName=SparkA.jpg

[Textures3]
Type=TSceneTexture
Name=Smoke.jpg
TextureName=Smoke.jpg
AlphaName=SmokeA.jpg

[Textures4]
Type=TSceneTexture
Name=Tongue.jpg
TextureName=Tongue.jpg
AlphaName=TongueA.jpg

; The flame and the particles shine by their own light.
[MainScene2]
Type=TSceneMaterialList
Name=Materials
Visible=0
Count=2

[Materials1]
Type=TSceneMaterial
Name=Flame01
Count=1
Ambient1=0,0,0,1
Diffuse1=1,1,1,1
Specular1=0,0,0,1
Emission1=1,1,1,1
Shininess1=0

[Materials2]
Type=TSceneMaterial
Name=Glow
Count=1
Ambient1=0,0,0,1
Diffuse1=1,1,1,1
Emission1=1,1,1,1

; The clearing with its fire, the flame, and the particles' pictures, each a
; quad cut from its texture round the particle's place.
[MainScene3]
Type=TSceneMeshList
Name=Meshes
Visible=0
Path=.\Scenes\
Materials=Materials
Textures=Textures
Count=5

[Meshes1]
Type=TSceneMesh
Name=Campfire.3dm
SourceName=Campfire.3dm

[Meshes2]
Type=TSceneMesh
Name=CampFlame.3dm
SourceName=CampFlame.3dm

[Meshes3]
Type=TSceneSprite
Name=Spark
Texture=Textures/Spark.jpg
Material=Materials/Glow
OriginX=-8
OriginY=-8
Width=16
Height=16

[Meshes4]
Type=TSceneSprite
Name=Smoke
Texture=Textures/Smoke.jpg
Material=Materials/Glow
OriginX=-32
OriginY=-32
Width=64
Height=64

[Meshes5]
Type=TSceneSprite
Name=Tongue
Texture=Textures/Tongue.jpg
Material=Materials/Glow
OriginX=-64
OriginY=-20
Width=128
Height=64

; Moonlight over the clearing, the fire's warm light on the ground, the
; stones and the wood round it, and its glow on their sides towards us.
[MainScene4]
Type=TMainLight
Name=Moonlight
ProcessOptions=[Render]
LightStyle=Ambient
Ambient=0.07,0.08,0.13,1

[MainScene5]
Type=TMainLight
Name=FireLight
ProcessOptions=[Render]
LightStyle=Point
Position=0,70,-105
Ambient=0,0,0,1
Diffuse=1,0.55,0.2,1
Specular=0,0,0,1
ConstantAttenuation=0.3
LinearAttenuation=0
QuadraticAttenuation=0.00004

[MainScene6]
Type=TMainLight
Name=FireGlow
ProcessOptions=[Render]
LightStyle=Point
Position=0,45,-40
Ambient=0,0,0,1
Diffuse=0.9,0.45,0.15,1
Specular=0,0,0,1
ConstantAttenuation=0.8
LinearAttenuation=0
QuadraticAttenuation=0.0002

[MainScene7]
Type=TMainVisualObject
Name=Clearing
ProcessOptions=[Render]
VisualOptions=[]
Visual=Meshes/Campfire.3dm

; The flame's 400 x 400 sheet on the coals, amid the logs. (A list draws its
; items with their own transform once.)
[MainScene8]
Type=TMainVisualObjectList
Name=Fire
ProcessOptions=[Render,Animation]
Visual=Meshes/CampFlame.3dm
Count=1

[Fire1]
Type=TMainVisualObject
Name=Flame
VisualOptions=[Position,Scale]
Position=0,32,-110
Scale=0.2,0.28,0.2

; The bonfire's particles, drawn and animated by the objects that place them.
[MainScene9]
Type=TResource
Name=Particles
Visible=0
Count=3

; Tongues of flame licking up from the coals, born across what the camera
; sees and drawn narrowed to the fire.
[Particles1]
Type=TBonFire
Name=Tongues
Alpha=1
Visual=Meshes/Tongue
Style=Flame
MinZ=100
MaxZ=118
BottomY=36
UpY=95
MinSpeed=25
MaxSpeed=50
MaxCount=18
ParticleCount=18

; Sparks flying up from the middle of the fire, shrinking as they cool.
[Particles2]
Type=TBonFire
Name=Sparks
Alpha=1
Visual=Meshes/Spark
Style=Sparkle
MinZ=95
MaxZ=125
BottomY=50
UpY=400
MinSpeed=40
MaxSpeed=110
MaxCount=60
ParticleCount=60

; Smoke rising above the flames into the night.
[Particles3]
Type=TBonFire
Name=Smoke
Alpha=1
Visual=Meshes/Smoke
Style=Smoke
MinZ=105
MaxZ=125
BottomY=110
UpY=420
MinSpeed=18
MaxSpeed=30
MaxCount=24
ParticleCount=24

[MainScene10]
Type=TMainVisualObjectList
Name=Flames
ProcessOptions=[Render,Animation]
Visual=Particles/Tongues
Count=1

[Flames1]
Type=TMainVisualObject
Name=OverTheCoals
VisualOptions=[Scale]
Scale=0.2,1,1

[MainScene11]
Type=TMainVisualObjectList
Name=SmokeRising
ProcessOptions=[Render,Animation]
Visual=Particles/Smoke
Count=1

[SmokeRising1]
Type=TMainVisualObject
Name=AboveTheFire
VisualOptions=[Scale]
Scale=0.6,1,1

[MainScene12]
Type=TMainVisualObjectList
Name=SparksRising
ProcessOptions=[Render,Animation]
Visual=Particles/Sparks
Count=1

[SparksRising1]
Type=TMainVisualObject
Name=FromTheFire
VisualOptions=[Scale]
Scale=0.6,1,1

; The fire's sound: two looping recordings at 22050 Hz, 16-bit, stereo,
; played while the sounds are visible (the settings switch them on and off).
[MainScene13]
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
[MainScene14]
Type=TResource
Name=ClockResource
Visible=0
SourceName=clock.gsc

[MainScene15]
Type=TGLClock
Name=GLClock
ProcessOptions=[Render,Animation]
Sprites=ClockResource/ClockSprites
Objects=ClockResource/ClockObjects
Color=255,120,40,255
Mode=1
BlinkingDots=1
