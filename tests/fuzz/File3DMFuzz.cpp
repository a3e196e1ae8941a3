// Fuzzes the 3DM reader and the mesh loader with whole 3DM files: each input
// is loaded into a scene mesh (without a GL context, so GL calls do nothing),
// animated and drawn. Bad input may only end in an Error.
#include "core/Error.h"
#include "gl/CustomOpenGL.h"
#include "scene/MainScene.h"
#include "scene/SceneHost.h"
#include "scene/SceneMeshes.h"
#include "scene/SceneTextures.h"
#include "support/StandaloneSceneHost.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace {

using namespace calidor;

using FuzzHost = test::StandaloneSceneHost;

// The fuzzer's own memory-backed folder, removed when the run ends.
struct FuzzFolder {
    std::filesystem::path path =
        (std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                   : std::filesystem::temp_directory_path()) /
        ("calidor-fuzz-3dm-" + std::to_string(std::random_device()()));
    FuzzFolder() { std::filesystem::create_directories(path); }
    ~FuzzFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

template <typename T>
T* Add(TResource& container, const char* name) {
    auto object = std::make_unique<T>();
    object->Name = name;
    return static_cast<T*>(container.AddItem(std::move(object)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzHost host;
    static const FuzzFolder folder;
    const std::string file = (folder.path / "model.3dm").string();
    if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    TMainScene scene;
    scene.Application = &host;
    scene.Path = folder.path.string() + "/";
    auto* textures = Add<TSceneTextureList>(scene, "Textures");
    auto* materials = Add<TSceneMaterialList>(scene, "Materials");
    auto* meshes = Add<TSceneMeshList>(scene, "Meshes");
    textures->Path = meshes->Path = scene.Path;
    meshes->Textures = textures;
    meshes->Materials = materials;
    auto* mesh = Add<TSceneMesh>(*meshes, "Model");
    mesh->SetSourceName("model.3dm");
    try {
        mesh->EnsureLoaded();
        mesh->Animate(0.37f);
        mesh->RenderOpaque();
        mesh->RenderAlpha();
        mesh->SetFrame(-2.5);
    } catch (const Error&) {
    }
    return 0;
}
