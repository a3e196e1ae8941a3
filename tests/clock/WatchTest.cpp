// The watch: the hands' angles by the time, read back from the model-view
// matrix a real OpenGL context (Mesa) holds while each hand draws, the parts
// drawn in both passes, and its setting.
#include "clock/GLClock.h"
#include "scene/SceneTestSupport.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cmath>

namespace calidor {
namespace {

// Now returns the stored time, so the test sets Hour, Minute and Second before each render.
class FixedClock : public platform::WallClock {
public:
    platform::LocalDateTime Now() override { return time; }
    platform::LocalDateTime time;
};

TEST(WatchHands, AnglesByTheTime) {
    struct Case {
        int h, m, s;
        TWatchHandAngles angles;
    };
    // Read as Minute, Second, Hour, the rows fit Minute = 6m, Second = 6s - 180 and Hour = 30(h
    // mod 12) + 6(whole m / 12) - 90. For 9:30 the hour is 270 + 12 - 90 = 192, and for 23:11:30
    // it is 330 + 0 - 90 = 240.
    const Case cases[] = {
        {3, 0, 0, {0, -180, 0}},
        {9, 30, 0, {180, -180, 192}},
        {3, 40, 15, {240, -90, 18}},
        {0, 0, 0, {0, -180, -90}},
        {12, 59, 59, {354, 174, -66}},
        {23, 11, 30, {66, 0, 240}},
    };
    for (const Case& c : cases) {
        TWatchHandAngles a = WatchHandAngles(c.h, c.m, c.s);
        EXPECT_EQ(a.Minute, c.angles.Minute) << c.h << ":" << c.m;
        EXPECT_EQ(a.Second, c.angles.Second) << c.h << ":" << c.m;
        EXPECT_EQ(a.Hour, c.angles.Hour) << c.h << ":" << c.m;
    }
}

// The angle, about (0, 0, -1), of the rotation a recorded model-view matrix holds.
double AngleOf(const TMatrix& m) {
    // A turn of θ about (0, 0, -1) puts cos θ in m[0] and -sin θ in m[1], so atan2(-m[1], m[0])
    // gives θ in degrees between -180 and 180.
    double degrees = std::atan2(-m[1], m[0]) * 180.0 / M_PI;
    // Adding 720 before fmod maps any angle above -720 into 0 to 360, so -90 becomes 270.
    return std::fmod(degrees + 720.0, 360.0);
}

// Brings an expected angle into the same range, e.g. -66 becomes 294, so both sides compare alike.
double Wrapped(int degrees) { return std::fmod(degrees + 720.0, 360.0); }

class WatchTest : public test::GLContextTest {};

TEST_F(WatchTest, EachHandDrawsTurnedByItsAngle) {
    test::RegisterProbeClass();
    test::FakeSceneHost host(&OpenGL());
    TMainScene scene;
    scene.Application = &host;
    // Each part is a probe added straight to the scene; its alpha, opaque and alphaModelView
    // fields are read back after each render.
    auto add = [&](const char* name) {
        auto probe = std::make_unique<test::TProbe>();
        probe->Name = name;
        return static_cast<test::TProbe*>(scene.AddChild(std::move(probe), 0));
    };
    test::TProbe* face = add("Face");
    test::TProbe* hour = add("Hour");
    test::TProbe* minute = add("Minute");
    test::TProbe* second = add("Second");
    auto watch = std::make_unique<TWatchClock>();
    watch->Name = "Watch";
    watch->VisualOptions = 0;
    watch->Alpha = true;
    watch->ClockFace = face;
    watch->HourHand = hour;
    watch->MinHand = minute;
    watch->SecHand = second;
    FixedClock wall;
    watch->Clock = &wall;
    TWatchClock* clock = static_cast<TWatchClock*>(scene.AddChild(std::move(watch), poRender));

    struct Case {
        int h, m, s;
    };
    for (Case c : {Case{3, 0, 0}, Case{9, 30, 0}, Case{3, 40, 15}}) {
        wall.time.Hour = c.h, wall.time.Minute = c.m, wall.time.Second = c.s;
        glMatrixMode(GL_MODELVIEW);
        // Starts each render from the identity, so the recorded matrix holds only the turn the
        // watch applies.
        glLoadIdentity();
        scene.Render();
        TWatchHandAngles expected = WatchHandAngles(c.h, c.m, c.s);
        SCOPED_TRACE(::testing::Message() << c.h << ":" << c.m << ":" << c.s);
        EXPECT_NEAR(AngleOf(hour->alphaModelView), Wrapped(expected.Hour), 0.01);
        EXPECT_NEAR(AngleOf(minute->alphaModelView), Wrapped(expected.Minute), 0.01);
        EXPECT_NEAR(AngleOf(second->alphaModelView), Wrapped(expected.Second), 0.01);
        EXPECT_NEAR(AngleOf(face->alphaModelView), 0, 0.01) << "the face does not turn";
    }
    // Three renders have passed, so each part has drawn three times in each pass.
    EXPECT_EQ(face->opaque, 3) << "the parts draw in the opaque pass too, unturned";
    EXPECT_EQ(hour->alpha, 3);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST)) << "the hands draw over the face";

    // With the second hand and face null, the next render draws only the hour and minute hands:
    // the second hand's count stays 3 while the hour hand's reaches 4.
    clock->SecHand = nullptr;  // an empty part is left out
    clock->ClockFace = nullptr;
    scene.Render();
    EXPECT_EQ(second->alpha, 3);
    EXPECT_EQ(hour->alpha, 4);

    // A stored "0" loads as hidden, and a visible clock saves as "-1".
    host.settings["ClockVisible"] = "0";
    scene.LoadSettings();
    EXPECT_FALSE(clock->Visible());
    clock->SetVisible(true);
    scene.SaveSettings();
    EXPECT_EQ(host.settings["ClockVisible"], "-1");
}

TEST(WatchFile, PartsAreReferences) {
    test::LoadedScene loaded;
    loaded.Load(R"([MainScene]
Count=2
[MainScene1]
Type=TResource
Name=Parts
Count=2
[Parts1]
Type=TResource
Name=Face
[Parts2]
Type=TResource
Name=Hand
[MainScene2]
Type=TWatchClock
Name=Watch
ClockFace=Parts/Face
HourHand=Parts/Hand
MinHand=Parts/Hand
SecHand=Parts/Nothing
Position=1,2,3
)");
    // Paths name the parts: one hand serves twice as the same object, and a path to no object
    // leaves that hand null.
    auto* watch = loaded.Find<TWatchClock>("Watch");
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(watch->ClockFace, loaded.scene->FindObject("Parts/Face"));
    EXPECT_EQ(watch->HourHand, loaded.scene->FindObject("Parts/Hand"));
    EXPECT_EQ(watch->MinHand, watch->HourHand);
    EXPECT_EQ(watch->SecHand, nullptr);
    EXPECT_EQ(watch->Position, (TVector{1, 2, 3})) << "a visual object's keys come first";
}

}  // namespace
}  // namespace calidor
