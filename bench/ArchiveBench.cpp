// The scene-file reader's hot paths: inflating one archive entry into a
// memory stream (each open of a scene file, mesh or sound), finding a name
// among many, and parsing a scene file; each beside a memcpy of the same
// bytes in the same run as the floor.
#include "assets/ResourceFile.h"
#include "assets/ZlibStream.h"
#include "core/Convert.h"
#include "scene/IniFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace calidor;

namespace {

constexpr size_t kEntryBytes = 1 << 20;

// Text much like a mesh or scene file: numbers, keys and line ends.
std::vector<unsigned char> SceneLikeText(size_t bytes) {
    std::mt19937 random(1);
    std::string text;
    while (text.size() < bytes)
        text += "Position=" + std::to_string(random() % 1000) + "." + std::to_string(random() % 100) + ",-3,-25\r\n";
    text.resize(bytes);
    return std::vector<unsigned char>(text.begin(), text.end());
}

// An archive in the program's layout holding the given named entries.
std::vector<unsigned char> Archive(const std::vector<std::pair<std::string, std::vector<unsigned char>>>& files) {
    TMemoryStream directory, entries;
    directory.WriteInt32(int32_t(files.size()));
    for (const auto& [name, bytes] : files) {
        std::vector<unsigned char> packed = DeflateBest(bytes.data(), bytes.size());
        directory.WriteInt32(int32_t(name.size()));
        directory.WriteBuffer(name.data(), name.size());
        directory.WriteInt32(int32_t(packed.size()));
        directory.WriteInt32(int32_t(bytes.size()));
        entries.WriteBuffer(packed.data(), packed.size());
    }
    TMemoryStream archive;
    archive.WriteInt32(int32_t(directory.Size()));
    std::vector<unsigned char> packedDirectory = DeflateBest(directory.Bytes().data(), directory.Bytes().size());
    archive.WriteBuffer(packedDirectory.data(), packedDirectory.size());
    archive.WriteBuffer(entries.Bytes().data(), entries.Bytes().size());
    return archive.Bytes();
}

void Memcpy(benchmark::State& state) {
    std::vector<unsigned char> src(kEntryBytes, 7), dst(kEntryBytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kEntryBytes));
}
BENCHMARK(Memcpy);

void ExtractEntry(benchmark::State& state) {
    std::vector<unsigned char> bytes = Archive({{"scene.gsc", SceneLikeText(kEntryBytes)}});
    TConstMemoryStream stream(bytes.data(), bytes.size());
    TResourceFileArchive archive;
    archive.LoadFromStream(stream);
    for (auto _ : state) {
        TMemoryStream out;
        archive.Entry(0).ExtractTo(out);
        benchmark::DoNotOptimize(out.Bytes().data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kEntryBytes));
}
BENCHMARK(ExtractEntry);

void FindAmong1000(benchmark::State& state) {
    std::vector<std::pair<std::string, std::vector<unsigned char>>> files;
    for (int i = 0; i < 1000; ++i) files.push_back({"File" + std::to_string(i) + ".3dm", {}});
    // The directory holds its names in the reader's order (by lower case).
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return LowerCase(a.first) < LowerCase(b.first); });
    std::vector<unsigned char> bytes = Archive(files);
    TConstMemoryStream stream(bytes.data(), bytes.size());
    TResourceFileArchive archive;
    archive.LoadFromStream(stream);
    int index = 0;
    for (auto _ : state) benchmark::DoNotOptimize(archive.Find("FILE517.3DM", index));
}
BENCHMARK(FindAmong1000);

void ParseSceneFile(benchmark::State& state) {
    std::string text = "[MainScene]\r\nCount=2000\r\n";
    for (int i = 1; i <= 2000; ++i)
        text += "[MainScene" + std::to_string(i) + "]\r\nType=TMainVisualObject\r\nName=Object" + std::to_string(i) +
                "\r\nProcessOptions=[Render,Animation]\r\nPosition=0,-3,-25\r\nVisual=Meshes/Flame.3dm\r\n\r\n";
    for (auto _ : state) {
        TIniContent content;
        content.Parse(text);
        benchmark::DoNotOptimize(content.Find("MainScene1000", "Position"));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(ParseSceneFile);

}  // namespace
