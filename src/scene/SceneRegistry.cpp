// The scene class registry (see SceneRegistry.h).
#include "scene/SceneRegistry.h"

#include "core/Convert.h"
#include "scene/MainObject.h"

#include <algorithm>

namespace calidor {

namespace {

// Orders entries for std::lower_bound by CompareText, the same order Registry keeps the vector in.
bool NameBefore(const TSceneClass& entry, std::string_view name) { return CompareText(entry.Name, name) < 0; }

std::vector<TSceneClass>& Registry() {
    // Filled on first use, so the scene library's classes are there whatever
    // order the program's static initialisers run in.
    static std::vector<TSceneClass> classes = [] {
        std::vector<TSceneClass> sorted;
        for (TSceneClass& entry : SceneLibraryClasses()) {
            // Inserting at the lower bound keeps the vector sorted, and a library name already
            // present is skipped, so the first of two same-named library classes stays.
            auto at = std::lower_bound(sorted.begin(), sorted.end(), entry.Name, NameBefore);
            if (at == sorted.end() || !SameText(at->Name, entry.Name)) sorted.insert(at, std::move(entry));
        }
        return sorted;
    }();
    return classes;
}

}  // namespace

void RegisterSceneClass(std::string_view name, TSceneClassFactory create) {
    auto& classes = Registry();
    auto at = std::lower_bound(classes.begin(), classes.end(), name, NameBefore);
    // A name already registered, in any letter case, keeps its first factory, and the later one is
    // dropped without notice.
    if (at != classes.end() && SameText(at->Name, name)) return;
    classes.insert(at, TSceneClass{std::string(name), create});
}

std::unique_ptr<TMainObject> CreateSceneObject(std::string_view typeName, std::string_view objectName) {
    auto& classes = Registry();
    auto at = std::lower_bound(classes.begin(), classes.end(), typeName, NameBefore);
    // Null for an unknown name, and also for a registered class whose factory pointer is null.
    if (at == classes.end() || !SameText(at->Name, typeName) || !at->Create) return nullptr;
    std::unique_ptr<TMainObject> object = at->Create();
    // A factory that returns null gives null here too, with no name set.
    if (object) object->Name = objectName;
    return object;
}

const std::vector<TSceneClass>& SceneClasses() { return Registry(); }

}  // namespace calidor
