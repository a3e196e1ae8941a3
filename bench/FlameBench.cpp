// The flame's hot paths (one step, the copy into the texture's pixels, the
// palette rebuild), each held against a memcpy of the same number of bytes
// timed alongside it in the same run; the fastest of each gives the ratio. A
// table of the ratios and their targets closes the output.
#include "fire/FlameClasses.h"
#include "gl/GLTextures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace calidor;

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kFieldBytes = 256 * 256 * sizeof(int32_t);
constexpr size_t kTextureBytes = 256 * 256 * sizeof(TFlame2D::Pixel);
constexpr size_t kTableBytes = (1 + TFlame2D::DitherPositions) * TFlame2D::PaletteSize * sizeof(TFlame2D::Pixel);

// A burning field, as the screen saver shows it after a few seconds.
TFlame2D& WarmFlame() {
    static TFlame2D flame(std::make_unique<FastFlameRandom>(12345));
    static bool warmed = false;
    if (!warmed) {
        for (int i = 0; i < 500; ++i) flame.Step();
        warmed = true;
    }
    return flame;
}

// Times `path` (the benchmark's own time) and a memcpy of `bytes` side by
// side: each iteration runs the memcpy twice and the path twice, timing the
// second run of each, so that both meet their own data as a loop of
// themselves would and the same moment of a shared machine. The counters give
// the fastest of each in microseconds and their ratio.
template <class Path>
void AgainstMemcpy(benchmark::State& state, size_t bytes, Path path) {
    std::vector<uint8_t> src(bytes, 7), dst(bytes);
    const auto copy = [&] {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    };
    const auto timed = [](const auto& run) {
        run();
        const auto start = Clock::now();
        run();
        benchmark::ClobberMemory();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    double fastestCopy = 1e30, fastestPath = 1e30;
    for (auto _ : state) {
        fastestCopy = std::min(fastestCopy, timed(copy));
        const double took = timed(path);
        state.SetIterationTime(took);
        fastestPath = std::min(fastestPath, took);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["fastest_us"] = fastestPath * 1e6;
    state.counters["memcpy_us"] = fastestCopy * 1e6;
    state.counters["x_memcpy"] = fastestPath / fastestCopy;
}

void FlameStep(benchmark::State& state) {
    TFlame2D& flame = WarmFlame();
    AgainstMemcpy(state, kFieldBytes, [&] { flame.Step(); });
}
BENCHMARK(FlameStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The copy into the flame texture's pixel buffer, without the upload.
void FlameCopy(benchmark::State& state) {
    const TFlame2D& flame = WarmFlame();
    const bool dithered = state.range(0) != 0;
    TGLTextureList textures(nullptr);
    textures.UseBGRA = true;
    const FlamePixels target = TFlame2D::TexturePixels(*textures.AddRGBA8(256, 256));
    AgainstMemcpy(state, kTextureBytes, [&] {
        flame.CopyToPixels(target, dithered);
        benchmark::DoNotOptimize(target.rows);
    });
}
BENCHMARK(FlameCopy)->ArgName("dithered")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Both tables, as a change of colour scheme rebuilds them.
void FlameRebuildPalette(benchmark::State& state) {
    TFlame2D flame(std::make_unique<FastFlameRandom>(1));
    flame.SwapPalBytes = true;
    AgainstMemcpy(state, kTableBytes, [&] {
        flame.RebuildPalette();
        benchmark::DoNotOptimize(flame.Palette());
    });
}
BENCHMARK(FlameRebuildPalette)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The largest acceptable ratio of each path; 0 when it is only reported.
const std::map<std::string, double> kTargets = {
    {"FlameStep", 3.0},
    {"FlameCopy/dithered:0", 3.0},
    {"FlameCopy/dithered:1", 3.0},
    {"FlameRebuildPalette", 0.0},
};

// The console output, then each path's fastest time against its memcpy's,
// over all repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto path = run.counters.find("fastest_us");
            const auto copy = run.counters.find("memcpy_us");
            if (run.error_occurred || run.run_type != Run::RT_Iteration || path == run.counters.end() ||
                copy == run.counters.end())
                continue;
            const std::string name = run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            auto [it, fresh] = fastest_.try_emplace(name, Pair{path->second, copy->second});
            if (!fresh) {
                it->second.path = std::min(it->second.path, path->second.value);
                it->second.copy = std::min(it->second.copy, copy->second.value);
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-24s %12s %14s %8s %10s\n", "path vs memcpy", "path (us)", "memcpy (us)", "ratio", "target");
        for (const auto& [name, times] : fastest_) {
            const double ratio = times.path / times.copy;
            const auto target = kTargets.find(name);
            char verdict[32] = "-";
            if (target != kTargets.end() && target->second > 0)
                std::snprintf(verdict, sizeof verdict, "%s %.0fx", ratio <= target->second ? "<=" : "MISSED", target->second);
            std::printf("%-24s %12.2f %14.2f %7.2fx %10s\n", name.c_str(), times.path, times.copy, ratio, verdict);
        }
    }

private:
    struct Pair {
        double path, copy;
    };
    std::map<std::string, Pair> fastest_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
