// The scene class registry: class names (compared without regard to case)
// and the virtual constructors that scene files name in their "Type" keys.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace calidor {

class TMainObject;

// The virtual constructor of a scene class.
using TSceneClassFactory = std::unique_ptr<TMainObject> (*)();

struct TSceneClass {
    std::string Name;
    TSceneClassFactory Create;
};

template <typename T>
std::unique_ptr<TMainObject> ConstructSceneObject() {
    return std::make_unique<T>();
}

// Adds a class; a name registered before keeps its first class. The scene
// library's own classes are always registered (SceneClasses.cpp); other
// libraries register theirs at start, before any scene is loaded.
void RegisterSceneClass(std::string_view name, TSceneClassFactory create);
// A new object of the named class with its Name set, or null for an unknown name.
std::unique_ptr<TMainObject> CreateSceneObject(std::string_view typeName, std::string_view objectName);
// The registered classes, sorted by name without regard to case.
const std::vector<TSceneClass>& SceneClasses();

// The classes of the scene library, registered before any other.
std::vector<TSceneClass> SceneLibraryClasses();

}  // namespace calidor
