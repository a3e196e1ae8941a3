// The scene classes of this library, registered before any other. Later
// classes of the library add their line here.
#include "scene/MainLight.h"
#include "scene/MainObject.h"
#include "scene/MainScene.h"
#include "scene/SceneFont.h"
#include "scene/SceneMaterials.h"
#include "scene/SceneMeshes.h"
#include "scene/SceneRegistry.h"
#include "scene/SceneText.h"
#include "scene/SceneTextures.h"
#include "scene/SpriteList.h"
#include "scene/VisualObjects.h"

namespace calidor {

// Builds a new list on each call of class names paired with ConstructSceneObject instantiated for
// a class. The string and the template argument are never checked against each other, so the two
// must name the same class.
std::vector<TSceneClass> SceneLibraryClasses() {
    // Entries come back in the order written here: TMainScene first, TResource second, then the
    // material, texture, mesh, visual, light, sprite, font and text classes.
    return {
        {"TMainScene", ConstructSceneObject<TMainScene>},
        {"TResource", ConstructSceneObject<TResource>},
        {"TSceneMaterialList", ConstructSceneObject<TSceneMaterialList>},
        {"TSceneTexture", ConstructSceneObject<TSceneTexture>},
        {"TSceneTextureList", ConstructSceneObject<TSceneTextureList>},
        {"TSceneMaterial", ConstructSceneObject<TSceneMaterial>},
        {"TSceneMesh", ConstructSceneObject<TSceneMesh>},
        {"TSceneMeshList", ConstructSceneObject<TSceneMeshList>},
        {"TSceneSprite", ConstructSceneObject<TSceneSprite>},
        {"TMainVisualObject", ConstructSceneObject<TMainVisualObject>},
        {"TMainVisualObjectList", ConstructSceneObject<TMainVisualObjectList>},
        {"TMainLight", ConstructSceneObject<TMainLight>},
        {"TMainSpriteList", ConstructSceneObject<TMainSpriteList>},
        {"TSceneFont", ConstructSceneObject<TSceneFont>},
        {"TSceneString", ConstructSceneObject<TSceneString>},
        {"TSceneText", ConstructSceneObject<TSceneText>},
    };
}

}  // namespace calidor
