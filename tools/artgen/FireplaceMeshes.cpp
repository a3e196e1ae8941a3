// The masonry: wall, surround, mantel, hearth and firebox (Fireplace.3dm).
// Only faces the fixed camera can see are made; walls are cut into cells of
// about 6 units so the per-vertex lighting shows the fire's light fading.
#include <cmath>

#include "FireplaceLayout.h"
#include "FireplaceMeshes.h"
#include "MeshBuilder.h"

namespace calidor::artgen {

namespace {

using namespace layout;

const Vec3 Front{0, 0, 1}, Up{0, 1, 0}, Down{0, -1, 0};

// The wall round the surround (behind it the firebox goes back into the chimney breast).
Object3dm Wall() {
    MeshBuilder mesh("Wall", "Wall");
    const float left = -300, right = 300, top = 320, z = WallZ;
    const auto uv = [](Vec3 p) { return Vec2{p.X / 64, p.Y / 64}; };
    mesh.Patch({left, FloorY, z}, {SurroundLeft, FloorY, z}, {SurroundLeft, top, z}, {left, top, z}, 8, 12, Front, uv);
    mesh.Patch({SurroundRight, FloorY, z}, {right, FloorY, z}, {right, top, z}, {SurroundRight, top, z}, 8, 12, Front, uv);
    mesh.Patch({SurroundLeft, SurroundTop, z}, {SurroundRight, SurroundTop, z}, {SurroundRight, top, z},
               {SurroundLeft, top, z}, 12, 6, Front, uv);
    return mesh.Take();
}

Object3dm Surround() {
    MeshBuilder mesh("Surround", "Stone");
    const auto uv = [](Vec3 p) {
        // The soffit over the opening takes the stones just above its edge.
        const float y = p.Z < SurroundZ ? OpeningTop + (SurroundZ - p.Z) : p.Y;
        return Vec2{(p.X - SurroundLeft) / (SurroundRight - SurroundLeft), (y - SurroundBottom) / (SurroundTop - SurroundBottom)};
    };
    const float w = OpeningHalfWidth, z = SurroundZ;
    mesh.Patch({SurroundLeft, SurroundBottom, z}, {-w, SurroundBottom, z}, {-w, SurroundTop, z}, {SurroundLeft, SurroundTop, z},
               8, 16, Front, uv);
    mesh.Patch({w, SurroundBottom, z}, {SurroundRight, SurroundBottom, z}, {SurroundRight, SurroundTop, z}, {w, SurroundTop, z},
               8, 16, Front, uv);
    mesh.Patch({-w, OpeningTop, z}, {w, OpeningTop, z}, {w, SurroundTop, z}, {-w, SurroundTop, z}, 18, 4, Front, uv);
    const float back = z - LintelDepth, wb = FireboxHalfWidthAt(back);
    mesh.Patch({-w, OpeningTop, z}, {w, OpeningTop, z}, {wb, OpeningTop, back}, {-wb, OpeningTop, back}, 18, 1, Down, uv);
    return mesh.Take();
}

// Two oak brackets under the shelf's ends, standing out from the surround:
// a block whose lower front is bevelled. The profile, as (z, y), runs round
// the side face.
void AddCorbels(MeshBuilder& mesh) {
    const float top = MantelBottom, bottom = top - 14, front = 16, bevelY = top - 7, bevelZ = 7;
    const Vec3 profile[] = {{0, top, SurroundZ}, {0, top, front}, {0, bevelY, front}, {0, bottom, bevelZ}, {0, bottom, SurroundZ}};
    const float width = MantelRight - MantelLeft;
    // The front band of the mantel's texture, laid on every face.
    const auto uv = [&](float across, float y) { return Vec2{(across - MantelLeft) / width, 0.5f + 0.5f * (y - bottom) / (top - bottom)}; };
    for (const float side : {-1.0f, 1.0f}) {
        const float inner = side * 84, outer = side * 96;
        const auto at = [](Vec3 p, float x) { return Vec3{x, p.Y, p.Z}; };
        // The front, the bevel and the underside, each a strip between the two side faces.
        const Vec3 facings[] = {Front, {0, -7, 9}, Down};
        for (int k = 0; k < 3; ++k) {
            const Vec3 a = profile[k + 1], b = profile[k + 2];
            const float along = k == 2 ? a.Z : a.Y, along2 = k == 2 ? b.Z : b.Y;
            mesh.Quad(mesh.Vertex(at(a, inner), uv(inner, along)), mesh.Vertex(at(a, outer), uv(outer, along)),
                      mesh.Vertex(at(b, outer), uv(outer, along2)), mesh.Vertex(at(b, inner), uv(inner, along2)), facings[k]);
        }
        // The side facing the middle of the fireplace, a fan over the profile.
        const Vec3 towardsMiddle{-side, 0, 0};
        int32_t corner[5];
        for (int k = 0; k < 5; ++k) corner[k] = mesh.Vertex(at(profile[k], inner), uv(side * 60 + profile[k].Z, profile[k].Y));
        for (int k = 1; k + 1 < 5; ++k) mesh.Triangle(corner[0], corner[k], corner[k + 1], towardsMiddle);
    }
}

Object3dm Mantel() {
    MeshBuilder mesh("Mantel", "Mantel");
    const float width = MantelRight - MantelLeft;
    mesh.Patch({MantelLeft, MantelBottom, MantelFront}, {MantelRight, MantelBottom, MantelFront},
               {MantelRight, MantelTop, MantelFront}, {MantelLeft, MantelTop, MantelFront}, 24, 2, Front, [&](Vec3 p) {
                   return Vec2{(p.X - MantelLeft) / width, 0.5f + 0.5f * (p.Y - MantelBottom) / (MantelTop - MantelBottom)};
               });
    mesh.Patch({MantelLeft, MantelBottom, WallZ}, {MantelRight, MantelBottom, WallZ}, {MantelRight, MantelBottom, MantelFront},
               {MantelLeft, MantelBottom, MantelFront}, 24, 4, Down, [&](Vec3 p) {
                   return Vec2{(p.X - MantelLeft) / width, 0.5f * (p.Z - WallZ) / (MantelFront - WallZ)};
               });
    AddCorbels(mesh);
    return mesh.Take();
}

Object3dm Hearth() {
    MeshBuilder mesh("Hearth", "Hearth");
    const float width = HearthRight - HearthLeft, depth = HearthFront - WallZ;
    const auto top = [&](Vec3 p) { return Vec2{(p.X - HearthLeft) / width, 1 - 0.75f * (p.Z - WallZ) / depth}; };
    const float y = HearthTop;
    mesh.Patch({HearthLeft, y, HearthFront}, {HearthRight, y, HearthFront}, {HearthRight, y, SurroundZ},
               {HearthLeft, y, SurroundZ}, 32, 6, Up, top);
    // Beside the surround the slab runs back to the wall.
    mesh.Patch({HearthLeft, y, SurroundZ}, {SurroundLeft, y, SurroundZ}, {SurroundLeft, y, WallZ}, {HearthLeft, y, WallZ}, 4, 1,
               Up, top);
    mesh.Patch({SurroundRight, y, SurroundZ}, {HearthRight, y, SurroundZ}, {HearthRight, y, WallZ}, {SurroundRight, y, WallZ},
               4, 1, Up, top);
    // Its front edge: the top 16 units carry the texture's edge band; below
    // them, out of the camera's sight, the band's last row.
    const float band = 16, z = HearthFront;
    mesh.Patch({HearthLeft, y - band, z}, {HearthRight, y - band, z}, {HearthRight, y, z}, {HearthLeft, y, z}, 32, 2, Front,
               [&](Vec3 p) { return Vec2{(p.X - HearthLeft) / width, 0.25f * (p.Y - (y - band)) / band}; });
    mesh.Patch({HearthLeft, FloorY, z}, {HearthRight, FloorY, z}, {HearthRight, y - band, z}, {HearthLeft, y - band, z}, 8, 1,
               Front, [&](Vec3 p) { return Vec2{(p.X - HearthLeft) / width, 0.002f}; });
    return mesh.Take();
}

Object3dm Firebox() {
    MeshBuilder mesh("Firebox", "Firebox");
    const float w = OpeningHalfWidth, b = BackHalfWidth, back = FireboxBackZ, y0 = SurroundBottom, y1 = OpeningTop;
    const float side = std::sqrt((w - b) * (w - b) + back * back), total = 2 * side + 2 * b;
    // u runs along the unfolded walls from the left wall's front edge.
    const auto unfolded = [&](Vec3 p) {
        float s;
        if (p.Z > back + 0.01f && p.X < 0) s = side * (p.Z / back);
        else if (p.Z > back + 0.01f) s = total - side * (p.Z / back);
        else s = side + (p.X + b);
        return Vec2{s / total, (p.Y - y0) / (y1 - y0)};
    };
    const Vec3 inLeft = Normalised({-back, 0, w - b}), inRight = Normalised({back, 0, w - b});
    mesh.Patch({-w, y0, 0}, {-b, y0, back}, {-b, y1, back}, {-w, y1, 0}, 7, 12, inLeft, unfolded);
    mesh.Patch({-b, y0, back}, {b, y0, back}, {b, y1, back}, {-b, y1, back}, 10, 12, Front, unfolded);
    mesh.Patch({b, y0, back}, {w, y0, 0}, {w, y1, 0}, {b, y1, back}, 7, 12, inRight, unfolded);
    // The ceiling behind the stone soffit: black with soot, from the top rows.
    const float z0 = SurroundZ - LintelDepth, wz = FireboxHalfWidthAt(z0);
    mesh.Patch({-wz, y1, z0}, {wz, y1, z0}, {b, y1, back}, {-b, y1, back}, 8, 3, Down,
               [&](Vec3 p) { return Vec2{0.5f + p.X / total, 0.985f + 0.01f * (p.Z - z0) / (back - z0)}; });
    return mesh.Take();
}

Object3dm FireboxFloor() {
    MeshBuilder mesh("FireboxFloor", "Ash");
    const float w = OpeningHalfWidth, b = BackHalfWidth, y = SurroundBottom;
    mesh.Patch({-w, y, 0}, {w, y, 0}, {b, y, FireboxBackZ}, {-b, y, FireboxBackZ}, 10, 5, Up,
               [](Vec3 p) { return Vec2{p.X / 26, p.Z / 26}; });
    return mesh.Take();
}

}  // namespace

std::vector<uint8_t> FireplaceModel() {
    return Write3dm(
        {
            TexturedMaterial("Wall", "Wall.jpg", 200, 200),
            TexturedMaterial("Stone", "Stone.jpg", 230, 230),
            TexturedMaterial("Mantel", "Mantel.jpg", 230, 230),
            TexturedMaterial("Hearth", "Hearth.jpg", 230, 230),
            TexturedMaterial("Firebox", "Firebox.jpg", 230, 240),
            TexturedMaterial("Ash", "Ash.jpg", 200, 220),
        },
        {Wall(), Surround(), Mantel(), Hearth(), Firebox(), FireboxFloor()});
}

}  // namespace calidor::artgen
