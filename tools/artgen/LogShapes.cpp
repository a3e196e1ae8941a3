// Logs as meshes (see LogShapes.h).
#include "LogShapes.h"

#include <cmath>
#include <vector>

#include "FireplaceTextures.h"
#include "Noise.h"

namespace calidor::artgen {

namespace {

constexpr int Around = 16, Along = 6;

// The log's frame: its axis, the bark's middle, and the third direction.
struct Frame {
    Vec3 Axis, Middle, Side;
    float Length;
};

Frame FrameOf(const Log& log) {
    Frame f;
    const Vec3 along = log.End - log.Start;
    f.Length = std::sqrt(Dot(along, along));
    f.Axis = along * (1 / f.Length);
    f.Middle = Normalised(log.Bark - f.Axis * Dot(log.Bark, f.Axis));
    f.Side = Cross(f.Axis, f.Middle);
    return f;
}

// The way out from the axis at turn f (0..1) round the log: f = 0.5 is the
// bark's middle, f = 0 and 1 its far side (where the texture's seam lies).
Vec3 Outward(const Frame& f, float turn) {
    const float angle = 2 * Pi * turn;
    return f.Middle * (-Cos(angle)) + f.Side * Sin(angle);
}

// A log's surface is a little lumpy and it tapers towards its end.
float RadiusAt(const Log& log, int ring, int step) {
    const float bump = ValueNoise(float(ring) * 0.9f, float(step) * 0.7f, log.Seed, 0, 0);
    return log.Radius * (0.9f + 0.2f * bump) * (1 - 0.07f * float(ring) / Along);
}

void AddBark(MeshBuilder& mesh, const Log& log, const Frame& f, float turn0, float turn1, int steps) {
    std::vector<int32_t> index;
    for (int i = 0; i <= Along; ++i) {
        const float a = float(i) / Along;
        const Vec3 centre = log.Start + f.Axis * (f.Length * a);
        for (int j = 0; j <= steps; ++j) {
            const float turn = turn0 + (turn1 - turn0) * float(j) / float(steps);
            // The full ring's last step is its first again, round the seam.
            const int step = log.Split ? j : j % steps;
            const Vec3 p = centre + Outward(f, turn) * RadiusAt(log, i, step);
            index.push_back(mesh.Vertex(p, {a, logatlas::BarkV0 + (logatlas::BarkV1 - logatlas::BarkV0) * turn}));
        }
    }
    const int row = steps + 1;
    for (int i = 0; i < Along; ++i)
        for (int j = 0; j < steps; ++j) {
            const float turn = turn0 + (turn1 - turn0) * (float(j) + 0.5f) / float(steps);
            mesh.Quad(index[i * row + j], index[(i + 1) * row + j], index[(i + 1) * row + j + 1], index[i * row + j + 1],
                      Outward(f, turn));
        }
}

// A cut end: a fan from the axis to the rim, showing an end-grain disc.
void AddEnd(MeshBuilder& mesh, const Log& log, const Frame& f, int ring, float turn0, float turn1, int steps) {
    const float a = float(ring) / Along;
    const Vec3 centre = log.Start + f.Axis * (f.Length * a);
    const Vec3 facing = ring == 0 ? f.Axis * -1 : f.Axis;
    const float u0 = logatlas::EndGrainU0[log.EndGrain] + 0.125f, v0 = logatlas::LowerV1 / 2;
    const int32_t middle = mesh.Vertex(centre, {u0, v0});
    int32_t previous = 0;
    for (int j = 0; j <= steps; ++j) {
        const float turn = turn0 + (turn1 - turn0) * float(j) / float(steps);
        const Vec3 out = Outward(f, turn);
        const Vec3 p = centre + out * RadiusAt(log, ring, log.Split ? j : j % steps);
        const float angle = 2 * Pi * turn;
        const int32_t rim = mesh.Vertex(p, {u0 + 0.118f * Cos(angle), v0 + 0.236f * Sin(angle)});
        if (j > 0) mesh.Triangle(middle, previous, rim, facing);
        previous = rim;
    }
}

// A split log's flat face, from one edge of its bark to the other.
void AddSplitFace(MeshBuilder& mesh, const Log& log, const Frame& f) {
    std::vector<int32_t> index;
    const int across = 3;
    for (int i = 0; i <= Along; ++i) {
        const float a = float(i) / Along;
        const Vec3 centre = log.Start + f.Axis * (f.Length * a);
        const Vec3 edge0 = centre + Outward(f, 0.25f) * RadiusAt(log, i, 0);
        const Vec3 edge1 = centre + Outward(f, 0.75f) * RadiusAt(log, i, Around / 2);
        for (int k = 0; k <= across; ++k) {
            const float w = float(k) / across;
            index.push_back(mesh.Vertex(edge0 + (edge1 - edge0) * w,
                                        {logatlas::SplitU0 + (logatlas::SplitU1 - logatlas::SplitU0) * a, logatlas::LowerV1 * w}));
        }
    }
    for (int i = 0; i < Along; ++i)
        for (int k = 0; k < across; ++k)
            mesh.Quad(index[i * (across + 1) + k], index[(i + 1) * (across + 1) + k], index[(i + 1) * (across + 1) + k + 1],
                      index[i * (across + 1) + k + 1], f.Middle * -1);
}

}  // namespace

void AddLog(MeshBuilder& mesh, const Log& log) {
    const Frame f = FrameOf(log);
    if (log.Split) {
        AddBark(mesh, log, f, 0.25f, 0.75f, Around / 2);
        AddSplitFace(mesh, log, f);
        AddEnd(mesh, log, f, 0, 0.25f, 0.75f, Around / 2);
        AddEnd(mesh, log, f, Along, 0.25f, 0.75f, Around / 2);
    } else {
        AddBark(mesh, log, f, 0, 1, Around);
        AddEnd(mesh, log, f, 0, 0, 1, Around);
        AddEnd(mesh, log, f, Along, 0, 1, Around);
    }
}

}  // namespace calidor::artgen
