; The clock's picture, cut into one sprite per character, and the places in
; the overlay where the digital clock "GLClock" puts them. Every scene that
; shows the clock reads this file for its container "ClockResource".

[ClockResource]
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
