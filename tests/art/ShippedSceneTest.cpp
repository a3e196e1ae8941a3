// The shipped scene drawn as the program draws it (from the embedded archive,
// through the default camera, at the preview's 638 x 358, on Mesa): what a
// person sees is a lit fireplace with the flame in its firebox, and only the
// firebox changes from one frame to the next.
#include "scene/SceneTestSupport.h"

#include "assets/ResourceFile.h"
#include "fire/FlameClasses.h"
#include "fire/FlameRandom.h"
#include "gl/GLViewport.h"
#include "scene/SceneMeshes.h"
#include "scene/SceneTextures.h"
#include "sound/SoundClasses.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace calidor {
namespace {

constexpr int Width = 638, Height = 358;

struct Pixel {
    int r, g, b;
    int Luminance() const { return (r * 3 + g * 6 + b) / 10; }
};

class Frame {
public:
    Frame() : pixels_(size_t(Width) * Height * 3) {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, Width, Height, GL_RGB, GL_UNSIGNED_BYTE, pixels_.data());
    }
    // x from the left, y from the bottom, as GL reads them.
    Pixel At(int x, int y) const {
        const uint8_t* p = pixels_.data() + (size_t(y) * Width + size_t(x)) * 3;
        return {p[0], p[1], p[2]};
    }
    bool operator==(const Frame&) const = default;

private:
    std::vector<uint8_t> pixels_;
};

// A rectangle of the frame in pixels (left, bottom, right, top; right and top excluded).
struct Area {
    int x0, y0, x1, y1;
    bool Holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// Where a point of the scene lands in the frame: the camera at (0, 105, 240)
// looking along -Z, 39 degrees high, its 4:3 picture stretched to the window.
std::pair<int, int> OnScreen(float x, float y, float z) {
    const float distance = 240 - z, halfHeight = distance * std::tan(19.5f * 3.14159265f / 180);
    const float sx = x / (halfHeight * 4 / 3), sy = (y - 105) / halfHeight;
    return {int((sx + 1) / 2 * Width), int((sy + 1) / 2 * Height)};
}

Area AreaOf(float x0, float y0, float x1, float y1, float z) {
    const auto [left, bottom] = OnScreen(x0, y0, z);
    const auto [right, top] = OnScreen(x1, y1, z);
    return {left, bottom, right, top};
}

struct Stats {
    int count = 0, black = 0, maxLuminance = 0;
    double r = 0, g = 0, b = 0, luminance = 0, luminance2 = 0;
    Pixel brightest{};
    double Deviation() const { return std::sqrt(luminance2 / count - (luminance / count) * (luminance / count)); }
};

template <typename Inside>
Stats Measure(const Frame& frame, Inside inside) {
    Stats s;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            if (!inside(x, y)) continue;
            const Pixel p = frame.At(x, y);
            ++s.count;
            s.r += p.r;
            s.g += p.g;
            s.b += p.b;
            s.luminance += p.Luminance();
            s.luminance2 += double(p.Luminance()) * p.Luminance();
            if (p.r + p.g + p.b < 24) ++s.black;
            if (p.Luminance() > s.maxLuminance) {
                s.maxLuminance = p.Luminance();
                s.brightest = p;
            }
        }
    return s;
}

class ShippedScene : public ::testing::Test {
protected:
    void SetUp() override {
        gl_ = std::make_unique<test::GLTestContext>(Width, Height);
        ASSERT_TRUE(gl_->Ok()) << gl_->Error();
        TResourceFileReader& reader = ResourceFileReader();
        reader.SourceKind = skArchiveResource;
        reader.ArchiveName = "data.rfa";
        reader.SetPath(".\\Scenes\\");
        host_ = std::make_unique<test::FakeSceneHost>(&gl_->OpenGL());
        scene_ = std::make_unique<TMainScene>();
        scene_->Application = host_.get();
        scene_->SourceName = "firedemo.gsc";
        scene_->SourceMode = smReader;
        RegisterSoundClasses();  // as the program does at its start
        scene_->LoadFromSource();
        flameTexture_ = dynamic_cast<TSceneTexture*>(scene_->FindObject("Textures/FLAMEA.jpg"));
        ASSERT_NE(flameTexture_, nullptr);
        // The form's flame at its first start: the red colour scheme, full width.
        flame_.SetAlphaEnabled(true);
        flame_.SetColorScheme(3);
        viewport_ = gl_->OpenGL().Viewports().Add();
        viewport_->SetBounds(0, 0, Width, Height);
        viewport_->SetPerspective(39, 4.0 / 3.0, 100, 10000);
        viewport_->Position = {0, 105, 240};
    }
    void TearDown() override {
        scene_.reset();
        host_.reset();
        gl_.reset();
        TResourceFileReader& reader = ResourceFileReader();
        reader.CloseArchive();
        reader.SourceKind = skFolder;
        reader.SetPath("");
    }

    // Burns the flame for a while, copies it into the scene's flame texture
    // and draws one frame as the settings form does.
    Frame Draw(int steps) {
        for (int i = 0; i < steps; ++i) flame_.Step();
        flameTexture_->EnsureGLTexture();
        flame_.CopyToTexture(flameTexture_->GLTexture(), false);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        viewport_->Apply();
        TCustomOpenGL& context = gl_->OpenGL();
        context.SetCullFace(true);
        context.SetLighting(true);
        context.SetDepthTest(true);
        scene_->Frame(0.02f);
        glFinish();
        return Frame();
    }

    std::unique_ptr<test::GLTestContext> gl_;
    std::unique_ptr<test::FakeSceneHost> host_;
    std::unique_ptr<TMainScene> scene_;
    TSceneTexture* flameTexture_ = nullptr;
    TGLViewport* viewport_ = nullptr;
    TFlame2D flame_{std::make_unique<FastFlameRandom>(0x5EED)};
};

TEST_F(ShippedScene, EveryMeshLoadsItsGroups) {
    Draw(1);
    struct Case {
        const char* path;
        int opaque, blended;
    };
    for (const Case& c : {Case{"Meshes/Fireplace.3dm", 6, 0}, Case{"Meshes/Logs.3dm", 2, 0}, Case{"Meshes/Flame.3dm", 0, 1}}) {
        auto* mesh = dynamic_cast<TSceneMesh*>(scene_->FindObject(c.path));
        ASSERT_NE(mesh, nullptr) << c.path;
        EXPECT_EQ(mesh->OpaqueGroups.Count(), c.opaque) << c.path;
        EXPECT_EQ(mesh->AlphaGroups.Count(), c.blended) << c.path;
    }
}

TEST_F(ShippedScene, ShowsALitFireplaceWithTheFlameInItsFirebox) {
    const Frame frame = Draw(250);
    const Area opening = AreaOf(-55, 45, 55, 125, 0);
    const Area flame = AreaOf(-35, 58, 35, 100, -27);
    const Area leftPillar = AreaOf(-95, 55, -60, 120, 0), rightPillar = AreaOf(60, 55, 95, 120, 0);
    const Area aboveMantel{0, OnScreen(0, 166, -8).second, Width, Height};

    const Stats all = Measure(frame, [](int, int) { return true; });
    EXPECT_LT(all.black, all.count / 20) << "nothing but the firebox's depths may be black";

    // The flame burns in the firebox, and nothing outside is as bright.
    const Stats fire = Measure(frame, [&](int x, int y) { return flame.Holds(x, y); });
    EXPECT_GE(fire.maxLuminance, 220);
    EXPECT_TRUE(fire.brightest.r >= fire.brightest.g && fire.brightest.g >= fire.brightest.b)
        << fire.brightest.r << "," << fire.brightest.g << "," << fire.brightest.b;
    const Stats outside = Measure(frame, [&](int x, int y) { return !opening.Holds(x, y); });
    EXPECT_LT(outside.maxLuminance, fire.maxLuminance);

    // The surround: warm grey-brown stone, lit but darker than the fire, textured.
    for (const Area& pillar : {leftPillar, rightPillar}) {
        const Stats stone = Measure(frame, [&](int x, int y) { return pillar.Holds(x, y); });
        EXPECT_GE(stone.r, stone.g);
        EXPECT_GE(stone.g, stone.b);
        EXPECT_GT(stone.luminance / stone.count, 30);
        EXPECT_LT(stone.luminance / stone.count, 170);
        EXPECT_GT(stone.Deviation(), 6) << "no flat surfaces";
    }
    // Above the mantel the room's wall is dim, so the fire draws the eye.
    const Stats wall = Measure(frame, [&](int x, int y) { return aboveMantel.Holds(x, y); });
    const Stats stone = Measure(frame, [&](int x, int y) { return leftPillar.Holds(x, y); });
    EXPECT_LT(wall.luminance / wall.count, stone.luminance / stone.count);
    EXPECT_GT(wall.luminance / wall.count, 8) << "dark, not black";
}

TEST_F(ShippedScene, OnlyTheFireboxChangesAsTheFlameBurns) {
    const Frame before = Draw(250);
    const Frame after = Draw(30);
    const Area opening = AreaOf(-55, 45, 55, 125, 0);
    int changedInside = 0, changedOutside = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const Pixel a = before.At(x, y), b = after.At(x, y);
            if (a.r == b.r && a.g == b.g && a.b == b.b) continue;
            (opening.Holds(x, y) ? changedInside : changedOutside) += 1;
        }
    EXPECT_GT(changedInside, 500);
    EXPECT_EQ(changedOutside, 0);
}

}  // namespace
}  // namespace calidor
