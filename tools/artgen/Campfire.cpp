// The "campfire" family (see Campfire.h).
#include "Campfire.h"

#include "CampfireMeshes.h"
#include "CampfireTextures.h"

namespace calidor::artgen {

namespace {

// JPEG qualities: 88 for the detailed ground and stone textures, 82 for the smooth sky, 95 for the
// small sprite pictures.
constexpr int DetailQuality = 88, SmoothQuality = 82, SpriteQuality = 95;

}  // namespace

Assets MakeCampfire() {
    return {
        {"Campfire.3dm", CampfireModel()},
        {"CampFlame.3dm", CampFlameModel()},
        {"NightSky.jpg", NightSky().Jpeg(SmoothQuality)},
        {"ForestFloor.jpg", ForestFloor().Jpeg(DetailQuality)},
        {"RingStone.jpg", RingStone().Jpeg(DetailQuality)},
        {"Spark.jpg", SparkColour().Jpeg(SpriteQuality)},
        {"SparkA.jpg", SparkOpacity().Jpeg(SpriteQuality)},
        {"Smoke.jpg", SmokeColour().Jpeg(SpriteQuality)},
        {"SmokeA.jpg", SmokeOpacity().Jpeg(SpriteQuality)},
        {"Tongue.jpg", TongueColour().Jpeg(SpriteQuality)},
        {"TongueA.jpg", TongueOpacity().Jpeg(SpriteQuality)},
    };
}

}  // namespace calidor::artgen
