// The scene's asset hot paths, each beside a memcpy of the bytes it touches in
// the same run as the floor: a texture's LoadImage (decoding, then the box
// filter into the texture's pixels) for JPEG and bitmap pictures at each
// reduction, the box filter alone, and reading a 3DM file (parsing, and the
// whole mesh load with its shared corners and normals); and the program's
// own scene from data/, loaded with every texture and mesh made, which is
// what the start adds before the first frame.
#include "app/ImageFiles.h"
#include "assets/ResourceFile.h"
#include "assets/BmpFile.h"
#include "assets/File3DM.h"
#include "gl/CustomOpenGL.h"
#include "scene/MainScene.h"
#include "scene/SceneHost.h"
#include "scene/SceneMeshes.h"
#include "scene/SceneTextures.h"
#include "sound/SoundClasses.h"
#include "support/StandaloneSceneHost.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

using namespace calidor;

namespace {

using BenchHost = test::StandaloneSceneHost;

// The pictures and models of the run, written once into a temporary folder.
struct Files {
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("calidor-bench-" + std::to_string(std::random_device()()));
    std::string model;  // the 3DM text

    Files() {
        std::filesystem::create_directories(folder);
        TBitmap24 picture(1024, 1024);
        std::mt19937 random(7);
        for (int32_t y = 0; y < 1024; ++y) {
            uint8_t* row = picture.ScanLine(y);
            // Smooth shapes with some grain, as stone and bark textures have.
            for (int32_t x = 0; x < 1024 * 3; ++x) row[x] = uint8_t((x / 3 * 7 + y * 3 + (x % 3) * 60) / 8 + random() % 24);
        }
        picture.SaveToJpeg(Path("picture.jpg"), 85);
        picture.SaveToBmp(Path("picture.bmp"));
        TBitmap24 half(512, 512);
        for (int32_t y = 0; y < 512; ++y) std::memcpy(half.ScanLine(y), picture.ScanLine(y), half.RowBytes());
        half.SaveToBmp(Path("picture512.bmp"));
        model = Model(20000);
        std::ofstream(Path("model.3dm"), std::ios::binary) << model;
    }
    ~Files() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string Path(const std::string& name) const { return (folder / name).string(); }

    // A grid of about `vertices` vertices with texture coordinates and
    // normals, two triangles per cell, in two material groups.
    static std::string Model(int vertices) {
        const int n = int(std::sqrt(double(vertices)));
        std::ostringstream text, faces, textureFaces, ids;
        text << "#Header 1\nVersion 1\n#MaterialMultiSubObject 2\nName Grid\nNumSubs 2\n"
                "#MaterialStandard 1\nName A\n#MaterialStandard 2\nName B\nOpacity 50\n"
                "#Object 1\nName Grid\n#Transform 1\nMatrix (matrix3 [1,0,0] [0,1,0] [0,0,1] [0,0,0])\n";
        text << "#Vertices " << n * n << "\n";
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) text << "[" << x * 1.5 << "," << y * 0.75 << "," << (x * y) % 7 << "]\n";
        const int cells = (n - 1) * (n - 1);
        for (int y = 0; y + 1 < n; ++y)
            for (int x = 0; x + 1 < n; ++x) {
                const int a = y * n + x + 1, b = a + 1, c = a + n, d = c + 1;
                for (std::ostringstream* out : {&faces, &textureFaces})
                    *out << "[" << a << "," << b << "," << d << "]\n[" << a << "," << d << "," << c << "]\n";
                ids << (x < n / 2 ? "1\n1\n" : "2\n2\n");
            }
        text << "#VertexFaces " << 2 * cells << "\n" << faces.str();
        text << "#Material 1\nName Grid\n#FaceMatID " << 2 * cells << "\n" << ids.str();
        text << "#TextureCoords " << n * n << "\n";
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) text << "[" << double(x) / n << "," << double(y) / n << ",0]\n";
        text << "#TextureCoordFaces " << 2 * cells << "\n" << textureFaces.str();
        return text.str();
    }
};

const Files& TheFiles() {
    static const Files files;
    return files;
}

// A scene holding one texture list and one mesh list, reading from disk.
struct BenchScene {
    BenchHost host;
    TMainScene scene;
    TSceneTextureList* textures;
    TSceneMeshList* meshes;

    BenchScene() {
        scene.Application = &host;
        scene.Path = TheFiles().folder.string() + "/";
        textures = Add<TSceneTextureList>(scene, "Textures");
        auto* materials = Add<TSceneMaterialList>(scene, "Materials");
        meshes = Add<TSceneMeshList>(scene, "Meshes");
        textures->Path = meshes->Path = scene.Path;
        meshes->Textures = textures;
        meshes->Materials = materials;
        textures->SetColorBit(cbBit32);
    }
    template <typename T>
    static T* Add(TResource& container, const std::string& name) {
        auto object = std::make_unique<T>();
        object->Name = name;
        return static_cast<T*>(container.AddItem(std::move(object)));
    }
    TSceneTexture& Texture(const std::string& file, TTextureFormat format, TTextureQuality quality) {
        textures->SetQuality(quality);
        auto* texture = Add<TSceneTexture>(*textures, "T");
        texture->Path = scene.Path;
        texture->SetTextureName(file);
        if (format == tfAlphaFormat) texture->SetAlphaName(file);
        texture->CreateGLTexture(format);
        return *texture;
    }
};

void LoadImage(benchmark::State& state, const char* file, TTextureFormat format, TTextureQuality quality) {
    BenchScene bench;
    TSceneTexture& texture = bench.Texture(file, format, quality);
    for (auto _ : state) {
        texture.LoadImage();
        benchmark::DoNotOptimize(texture.GLTexture()->Data());
    }
    state.counters["reduction"] = texture.Reduction();
    state.SetBytesProcessed(int64_t(state.iterations()) * texture.SourceWidth() * texture.SourceHeight() * 3);
}
BENCHMARK_CAPTURE(LoadImage, Jpeg1024_High, "picture.jpg", tfTexture, tqHigh)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadImage, Jpeg1024_Alpha_High, "picture.jpg", tfAlphaFormat, tqHigh)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadImage, Bmp1024_High, "picture.bmp", tfTexture, tqHigh)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadImage, Bmp1024_Alpha_Low, "picture.bmp", tfAlphaFormat, tqLow)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadImage, Bmp512_Alpha_Low, "picture512.bmp", tfAlphaFormat, tqLow)->Unit(benchmark::kMillisecond);

// The box filter alone, from a decoded picture into the texture's pixels.
void BoxFilter(benchmark::State& state, const char* file, TTextureFormat format, TTextureQuality quality) {
    BenchScene bench;
    TSceneTexture& texture = bench.Texture(file, format, quality);
    texture.LoadImage();
    std::ifstream in(TheFiles().Path(file), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const TBitmap picture = DecodeBmp(bytes);
    for (auto _ : state) {
        texture.AlphaFromBitmap(picture, picture);
        benchmark::DoNotOptimize(texture.GLTexture()->Data());
    }
    state.counters["reduction"] = texture.Reduction();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(picture.RowBytes()) * picture.Height());
}
BENCHMARK_CAPTURE(BoxFilter, Colour_R1, "picture.bmp", tfTexture, tqHigh)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BoxFilter, ColourAlpha_R1, "picture.bmp", tfAlphaFormat, tqHigh)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BoxFilter, ColourAlpha_R2, "picture.bmp", tfAlphaFormat, tqLow)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BoxFilter, ColourAlpha_R4, "picture512.bmp", tfAlphaFormat, tqLow)->Unit(benchmark::kMillisecond);

// The floor: the decoded picture's bytes copied once.
void MemcpyPicture(benchmark::State& state) {
    std::vector<uint8_t> source(1024 * 1024 * 3, 7), target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}
BENCHMARK(MemcpyPicture)->Unit(benchmark::kMillisecond);

void Parse3DM(benchmark::State& state) {
    const std::string& text = TheFiles().model;
    T3DMFile file;
    for (auto _ : state) {
        file.LoadFromText(text);
        benchmark::DoNotOptimize(file.Object(0).Vertices.data());
    }
    state.counters["vertices"] = double(file.Object(0).Vertices.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(Parse3DM)->Unit(benchmark::kMillisecond);

// Reading the file, parsing, materials, groups, shared corners, the turn and
// normals.
void LoadMesh(benchmark::State& state) {
    BenchScene bench;
    auto* mesh = BenchScene::Add<TSceneMesh>(*bench.meshes, "Grid");
    for (auto _ : state) {
        mesh->ClearGroups();
        mesh->SetSourceName("");
        mesh->SetSourceName("model.3dm");
        mesh->EnsureLoaded();
        benchmark::DoNotOptimize(mesh->OpaqueGroups.Count());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TheFiles().model.size()));
}
BENCHMARK(LoadMesh)->Unit(benchmark::kMillisecond);

void Memcpy3DM(benchmark::State& state) {
    const std::string& text = TheFiles().model;
    std::string copy(text.size(), '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), text.data(), text.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(Memcpy3DM)->Unit(benchmark::kMillisecond);

// The shipped scene read as the program reads it, from the archive linked
// into it, and every texture decoded and mesh loaded (no GL context: uploads
// do nothing).
void ProgramScene(benchmark::State& state) {
    RegisterSoundClasses();  // as the program does: the scene has its sounds
    TResourceFileReader& reader = ResourceFileReader();
    reader.SourceKind = skArchiveResource;
    reader.ArchiveName = "data.rfa";
    reader.SetPath(".\\Scenes\\");
    BenchHost host;
    const std::string source = "firedemo.gsc";
    for (auto _ : state) {
        TMainScene scene;
        scene.Application = &host;
        scene.SourceName = source;
        scene.SourceMode = smReader;
        scene.LoadFromSource();
        for (int i = 0; i < scene.Count(); ++i)
            if (auto* container = dynamic_cast<TResource*>(scene.Item(i))) container->Rebuild();
        benchmark::DoNotOptimize(scene.Count());
        reader.CloseArchive();  // the program reads it once
    }
}
BENCHMARK(ProgramScene)->Unit(benchmark::kMillisecond);

}  // namespace
