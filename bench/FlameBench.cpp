// The flame's hot paths (one step, the copy into texture pixels, the palette
// rebuild), each beside a memcpy of the same number of bytes in the same run;
// the ratios to that floor are printed at the end.
#include "fire/FlameClasses.h"
#include "gl/GLTextures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace calidor;

namespace {

constexpr int64_t kFieldBytes = 256 * 256 * sizeof(int32_t);
constexpr int64_t kTextureBytes = 256 * 256 * sizeof(TFlame2D::Pixel);
constexpr int64_t kTableBytes =
    (1 + TFlame2D::DitherPositions) * TFlame2D::PaletteSize * sizeof(TFlame2D::Pixel);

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

void Memcpy(benchmark::State& state) {
    const auto bytes = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> src(bytes, 7), dst(bytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(Memcpy)->Arg(kFieldBytes)->Arg(kTableBytes)->Unit(benchmark::kMicrosecond);

void FlameStep(benchmark::State& state) {
    TFlame2D& flame = WarmFlame();
    for (auto _ : state) {
        flame.Step();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kFieldBytes);
}
BENCHMARK(FlameStep)->Unit(benchmark::kMicrosecond);

// The copy into the flame texture's pixel buffer, without the upload.
void FlameCopy(benchmark::State& state) {
    const TFlame2D& flame = WarmFlame();
    const bool dithered = state.range(0) != 0;
    TGLTextureList textures(nullptr);
    textures.UseBGRA = true;
    const FlamePixels target = TFlame2D::TexturePixels(*textures.AddRGBA8(256, 256));
    for (auto _ : state) {
        flame.CopyToPixels(target, dithered);
        benchmark::DoNotOptimize(target.rows);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kTextureBytes);
}
BENCHMARK(FlameCopy)->ArgName("dithered")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void FlameRebuildPalette(benchmark::State& state) {
    TFlame2D flame(std::make_unique<FastFlameRandom>(1));
    flame.SwapPalBytes = true;
    for (auto _ : state) {
        flame.RebuildPalette();
        benchmark::DoNotOptimize(flame.Palette());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kTableBytes);
}
BENCHMARK(FlameRebuildPalette)->Unit(benchmark::kMicrosecond);

// Each measured path and the memcpy of the same bytes it is held against.
struct Comparison {
    const char* path;
    const char* floor;
    double target;  // largest acceptable ratio; 0 when only reported
};
const Comparison kComparisons[] = {
    {"FlameStep", "Memcpy/262144", 3.0},
    {"FlameCopy/dithered:0", "Memcpy/262144", 3.0},
    {"FlameCopy/dithered:1", "Memcpy/262144", 3.0},
    {"FlameRebuildPalette", "Memcpy/20500", 0.0},
};

// The console output, followed by each path's CPU time as a multiple of its
// memcpy's (CPU time, so that other processes on the machine weigh less). With
// repetitions the fastest run stands for each; when only aggregates are
// reported, the median.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string name = run.run_name.str();
            const double t = run.GetAdjustedCPUTime();
            if (run.run_type == Run::RT_Iteration) {
                auto [it, fresh] = fastest_.try_emplace(name, t);
                if (!fresh) it->second = std::min(it->second, t);
            } else if (run.aggregate_name == "median") {
                median_[name] = t;
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-24s %12s %14s %8s %8s\n", "path vs memcpy (CPU)", "path (us)", "memcpy (us)", "ratio",
                    "target");
        for (const Comparison& c : kComparisons) {
            const double path = Time(c.path), floor = Time(c.floor);
            if (path <= 0 || floor <= 0) continue;
            const double ratio = path / floor;
            char target[24] = "-";
            if (c.target > 0)
                std::snprintf(target, sizeof target, "%s%.0fx", ratio <= c.target ? "<=" : "MISSED ", c.target);
            std::printf("%-24s %12.2f %14.2f %7.2fx %8s\n", c.path, path, floor, ratio, target);
        }
    }

private:
    double Time(const std::string& name) const {
        if (auto it = fastest_.find(name); it != fastest_.end()) return it->second;
        if (auto it = median_.find(name); it != median_.end()) return it->second;
        return 0;
    }

    std::map<std::string, double> fastest_;
    std::map<std::string, double> median_;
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
