// The "fireplace" family: every texture and mesh of the fireplace scene.
#include "Fireplace.h"

#include "FireplaceMeshes.h"
#include "FireplaceTextures.h"
#include "Flame.h"

namespace calidor::artgen {

namespace {

// Detailed stone and wood stay crisp at this quality; smoother pictures need less.
constexpr int DetailQuality = 88, SmoothQuality = 82;

}  // namespace

Assets MakeFireplace() {
    return {
        {"Flame.3dm", FlameModel()},
        {"FLAME.jpg", FlamePicture().Jpeg(SmoothQuality)},
        {"Fireplace.3dm", FireplaceModel()},
        {"Logs.3dm", LogsModel()},
        {"Stone.jpg", StoneSurround().Jpeg(DetailQuality)},
        {"Hearth.jpg", HearthSlab().Jpeg(DetailQuality)},
        {"Wall.jpg", WallPlaster().Jpeg(SmoothQuality)},
        {"Firebox.jpg", FireboxWalls().Jpeg(DetailQuality)},
        {"Ash.jpg", AshBed().Jpeg(DetailQuality)},
        {"Embers.jpg", EmberBed().Jpeg(DetailQuality)},
        {"Mantel.jpg", MantelWood().Jpeg(DetailQuality)},
        {"Logs.jpg", LogAtlas().Jpeg(DetailQuality)},
    };
}

}  // namespace calidor::artgen
