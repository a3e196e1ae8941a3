// Loading a large scene file: root-level objects that each refer to the one
// before them, as a hostile or generated file may hold, held against parsing
// the same text (the floor: every byte must be read once). Loading must grow
// with the file as parsing does, not with the square of its objects.
#include "scene/IniFile.h"
#include "scene/MainScene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

using namespace calidor;

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// n root objects: plain containers, each followed by a visual object that
// names it, so every reference is looked up among all objects loaded so far.
std::string SceneText(int n) {
    std::string text = "[MainScene]\r\nCount=" + std::to_string(n) + "\r\n";
    for (int i = 1; i <= n; ++i) {
        text += "[MainScene" + std::to_string(i) + "]\r\n";
        if (i % 2 == 1)
            text += "Type=TResource\r\nName=Item" + std::to_string(i) + "\r\n";
        else
            text += "Type=TMainVisualObject\r\nName=Item" + std::to_string(i) + "\r\nVisual=Item" +
                    std::to_string(i - 1) + "\r\nProcessOptions=[Render,Animation]\r\n";
    }
    return text;
}

std::filesystem::path SceneFile(int n) {
    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("calidor-bench-scene-" + std::to_string(n) + ".gsc");
    std::ofstream(file, std::ios::binary) << SceneText(n);
    return file;
}

// Loads the file (the benchmark's time) and parses its text alone, each
// iteration both; the counters give the fastest of each in milliseconds and
// their ratio, which must stay about the same from 1 000 to 100 000 objects.
void LoadSceneAgainstParsing(benchmark::State& state) {
    const int n = int(state.range(0));
    std::string text = SceneText(n);
    std::filesystem::path file = SceneFile(n);
    double fastestLoad = 1e300, fastestParse = 1e300;
    for (auto _ : state) {
        state.PauseTiming();
        auto parseStart = Clock::now();
        {
            TIniContent content;
            content.Parse(text);
            benchmark::DoNotOptimize(content.Find("MainScene1", "Type"));
        }
        fastestParse = std::min(fastestParse, Milliseconds(Clock::now() - parseStart));
        state.ResumeTiming();
        auto loadStart = Clock::now();
        {
            TMainScene scene;
            scene.Path = file.parent_path().string() + "/";
            scene.SourceName = file.filename().string();
            scene.LoadFromSource();
            if (scene.Count() != n) state.SkipWithError("the scene did not load whole");
        }
        fastestLoad = std::min(fastestLoad, Milliseconds(Clock::now() - loadStart));
    }
    std::filesystem::remove(file);
    state.counters["load_ms"] = fastestLoad;
    state.counters["parse_ms"] = fastestParse;
    state.counters["load/parse"] = fastestLoad / fastestParse;
}
BENCHMARK(LoadSceneAgainstParsing)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

}  // namespace
