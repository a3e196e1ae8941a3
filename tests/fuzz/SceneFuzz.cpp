// Fuzzes the scene-file loader with whole scene files: each input is loaded
// into a scene (without a GL context, so GL calls do nothing), drawn and
// animated for a frame, saved and loaded back. Bad input may only end in an
// Error.
#include "core/Error.h"
#include "gl/CustomOpenGL.h"
#include "gl/GLLights.h"
#include "scene/MainScene.h"
#include "scene/SceneHost.h"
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

// Memory-backed when possible: a disk file system flushes on every replace.
std::filesystem::path Base() {
    std::error_code error;
    return std::filesystem::is_directory("/dev/shm", error) ? std::filesystem::path("/dev/shm")
                                                            : std::filesystem::temp_directory_path();
}

// The fuzzer's own folder, removed when the run ends.
struct FuzzFolder {
    std::filesystem::path path = Base() /
                                 ("calidor-fuzz-" + std::to_string(std::random_device()()));
    FuzzFolder() { std::filesystem::create_directories(path); }
    ~FuzzFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

std::string Folder() {
    static const FuzzFolder folder;
    return folder.path.string() + "/";
}

void Write(const std::string& file, const uint8_t* data, size_t size) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) __builtin_trap();
    if (size) std::fwrite(data, 1, size, out);
    std::fclose(out);
}

void ForgetSourceNames(TResource& container) {
    container.SourceName.clear();
    for (int i = 0; i < container.Count(); ++i)
        if (auto* inner = dynamic_cast<TResource*>(container.Item(i))) ForgetSourceNames(*inner);
}

void LoadFrameAndSave(FuzzHost& host, const std::string& folder, const std::string& source) {
    TMainScene scene;
    scene.Application = &host;
    scene.Path = folder;
    scene.SourceName = source;
    scene.SourceMode = smDisk;
    try {
        scene.LoadFromSource();
    } catch (const Error&) {
    }
    // Drawing may refuse what it finds (a font without a grid, a sprite
    // without a texture) with an Error, as loading may.
    try {
        scene.Frame(0.04f);
        scene.RenderSelect();
        scene.LoadSettings();
    } catch (const Error&) {
    }
    // Save only into the fuzzer's folder: the input chose the root's Path and
    // the containers' own files, and saving writes wherever they point.
    ForgetSourceNames(scene);
    scene.Path = folder;
    scene.SourceName = "saved.gsc";
    try {
        scene.SaveToSource();
    } catch (const Error&) {
    }
}

// The lights the scene's objects added to the context outlive the scene.
void ForgetLights(FuzzHost& host) { host.Context()->Lights().Clear(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzHost host;
    const std::string folder = Folder();
    Write(folder + "scene.gsc", data, size);
    LoadFrameAndSave(host, folder, "scene.gsc");
    // What was saved must load again (possibly failing with an Error).
    LoadFrameAndSave(host, folder, "saved.gsc");
    ForgetLights(host);
    std::remove((folder + "saved.gsc").c_str());
    return 0;
}
