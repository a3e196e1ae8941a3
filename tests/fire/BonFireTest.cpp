// The bonfire's particles: the region the camera sees at a depth, birth by
// style with a scripted random source, ageing, rebirth, gravity and kicks over
// injected frame times, the keys of scene files, and drawing on a real OpenGL
// context (Mesa): the sparks' shrinking and the puffs' quads.
#include "fire/FireClasses.h"
#include "fire/FlameRandom.h"

#include "gl/DefViewport.h"
#include "scene/SceneMeshes.h"
#include "scene/SceneTestSupport.h"
#include "scene/RenderState.h"
#include "support/Errors.h"
#include "support/GLTestContext.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

namespace calidor {
namespace {

using test::ErrorOf;

// The settings form's camera: at (0, 105, 240) looking along -Z, 39 degrees
// high, near plane 100, the 4:3 picture.
class CameraHost : public test::FakeSceneHost {
public:
    // The position, field of view and near depth set here fix kTop and kRight below, and every
    // expected coordinate in the region, birth and drawing tests is derived from these four values
    // together with the 4:3 stretch.
    explicit CameraHost(TCustomOpenGL* context = nullptr) : FakeSceneHost(context) {
        viewport.Camera.Position.SetVector({0, 105, 240});
        viewport.FOV = 39;
        viewport.NearDepth = 100;
        viewport.Stretch = true;
    }
    // The viewport is mutable so that this const override can hand out a non-const pointer to it,
    // and tests can still move the camera through host.viewport.
    TDefViewport* DefaultViewport() const override { return &viewport; }
    mutable TDefViewport viewport;
};

// Half the height and half the width the camera sees at distance 100.
const double kTop = std::tan(19.5 * 3.14159265358979 / 180) * 100;
// The picture is 4:3, so the half width is the half height times 4/3: with tan(19.5°) about 0.354,
// kTop is about 35.4 and kRight about 47.2 at distance 100.
const double kRight = kTop * 4 / 3;

// Hands out the given values in turn, then 0.5 for ever.
TParticleRandom Script(std::initializer_list<float> values) {
    // The lambda captures the queue through a shared pointer, so every copy of the returned
    // callable draws from one sequence and a value is never handed out twice.
    auto queue = std::make_shared<std::deque<float>>(values);
    return [queue] {
        // An empty script yields 0.5 on every draw; Script({}) therefore puts a particle in the
        // middle of each range, which the Animate tests rely on (speed 20 + 0.5 x 40 = 40).
        if (queue->empty()) return 0.5f;
        float next = queue->front();
        queue->pop_front();
        return next;
    };
}

// A bonfire in a scene whose camera is the form's.
struct Bonfire {
    CameraHost host;
    TMainScene scene;
    TBonFire* fire = nullptr;

    // With these settings a particle climbs 130 from BottomY 20 to UpY 150, so its LifeTime is 130
    // divided by its speed; depths 50..70 become z values -50..-70 in front of the camera at z
    // 240.
    explicit Bonfire(TBonFireStyle style, int count = 1, TCustomOpenGL* context = nullptr) : host(context) {
        scene.Application = &host;
        auto made = std::make_unique<TBonFire>();
        made->Name = "Fire";
        // AddItem hands back the base pointer of the item it now owns; the static_cast is sound
        // because a TBonFire was just added, and fire stays a non-owning pointer into the scene.
        fire = static_cast<TBonFire*>(scene.AddItem(std::move(made)));
        fire->Style = style;
        fire->MinZ = 50;
        fire->MaxZ = 70;
        fire->BottomY = 20;
        fire->UpY = 150;
        fire->MinSpeed = 20;
        fire->MaxSpeed = 60;
        fire->MaxCount = 100;
        // The script is set before SetParticleCount so that any draw made while the particles are
        // created also yields 0.5.
        fire->Random = Script({});
        fire->SetParticleCount(count);
    }
    TBonFireParticle& Particle(int i) const { return static_cast<TBonFireParticle&>(fire->Particle(i)); }
    // Births particle i with the given random draws.
    TBonFireParticle& Born(int i, std::initializer_list<float> draws) {
        // The draws are consumed in the order ResetParticle asks for them; any draw beyond the
        // list yields 0.5.
        fire->Random = Script(draws);
        fire->ResetParticle(Particle(i));
        return Particle(i);
    }
};

// Each component is checked separately within 1e-3, and the label goes into every failure message
// so it is clear which vector failed.
void ExpectVector(const TVector& got, const TVector& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3) << what;
}

// --- the region the camera sees ---

TEST(BonFireRegion, TheCameraSeesAWiderRegionFartherAway) {
    CameraHost host;
    struct Case {
        float z, k;
    } cases[] = {{-60, 3}, {140, 1}, {640, 4}};  // behind the camera counts by distance too
    for (const Case& c : cases) {
        TVisibleRegion region = VisibleRegionAt(host.viewport, c.z);
        // For z 140 the visible band runs from 105 - 35.4 to 105 + 35.4, centred on the camera's
        // height.
        EXPECT_NEAR(region.Bottom, 105 - c.k * kTop, 1e-3) << c.z;
        EXPECT_NEAR(region.Ceiling, 105 + c.k * kTop, 1e-3) << c.z;
        EXPECT_NEAR(region.Left, -c.k * kRight, 1e-3) << c.z;
        EXPECT_NEAR(region.Right, c.k * kRight, 1e-3) << c.z;
    }
    // With the camera at x 10 and z 0, depth -200 is 200 away, so k is 2 and the band is centred
    // on x 10.
    host.viewport.Camera.Position.SetVector({10, 0, 0});
    TVisibleRegion region = VisibleRegionAt(host.viewport, -200);
    EXPECT_NEAR(region.Left, 10 - 2 * kRight, 1e-3) << "the camera's x is the middle";
}

// --- birth ---

TEST(BonFireBirth, ASparkIsBornWithinTheMiddleHalfAndHasSpentPartOfItsLife) {
    Bonfire b(TBonFireStyle::bsSparkle);
    // depth 0.5 of 50..70, x in the middle, speed a quarter up, age a quarter down
    TBonFireParticle& p = b.Born(0, {0.5f, 0.5f, 0.25f, 0.25f});
    // At k 3 the picture's bottom lies at 105 - 3 x 35.4, about -1.2, so BottomY 20 is above it
    // and becomes the starting height.
    ExpectVector(p.Position, {0, 20, -60}, "in the middle, at BottomY above the picture's bottom");
    ExpectVector(p.Velocity, {0, 30, 0}, "rising at 20 + 0.25 x 40");
    ExpectVector(p.AngularVelocity, {1300, 1700, 0}, "spinning");
    ExpectVector(p.Angles, {0, 0, 0}, "upright");
    EXPECT_FLOAT_EQ(p.CentreFactor, 1);
    // Speed 30 over the 130 climb gives a LifeTime of about 4.33 s.
    EXPECT_NEAR(p.LifeTime, 130.0f / 30, 1e-4) << "from 20 up to UpY 150";
    // An age draw of 0.25 leaves Age at 0.75 of LifeTime, as the expected values here require.
    EXPECT_NEAR(p.Age, 0.75f * p.LifeTime, 1e-4) << "a random part of its life spent";
    EXPECT_EQ(p.NextKick, 0);

    // The width at that depth, halved: x from 0.1 of it; the top the picture's
    // own when UpY lies above it, the bottom raised to BottomY only.
    b.fire->UpY = 1000;
    b.fire->BottomY = -500;
    TBonFireParticle& q = b.Born(0, {0.5f, 0.1f, 0.0f, 0.0f});
    // Sparks use the middle half of the width: half is about 70.8, so x draw 0.1 gives -0.8 x
    // 70.8, about -56.7.
    const float half = float(3 * kRight / 2);
    EXPECT_NEAR(q.Position.x, -half + 0.1f * 2 * half, 1e-3);
    EXPECT_NEAR(q.Position.y, 105 - 3 * kTop, 1e-3) << "the picture's bottom";
    // Across the draws 0, 0.1 and 0.5 these tests expect CentreFactor 0, 0.2 and 1, so a spark
    // born nearer the side has a shorter life.
    EXPECT_NEAR(q.CentreFactor, 0.2f, 1e-4) << "born near the side";
    // The climb spans 6 x kTop (about 212.5) at speed 20, which is about 10.6 s; multiplied by 0.2
    // that gives about 2.1 s. Age draw 0 makes Age equal to the whole LifeTime.
    EXPECT_NEAR(q.LifeTime, 6 * kTop / 20 * 0.2, 1e-3) << "up to the picture's top, shortened by the side";
    EXPECT_NEAR(q.Age, q.LifeTime, 1e-4);

    b.fire->FullWidth = true;
    // With FullWidth set, x draw 0 lands on the full width's left edge, -3 x 47.2 at k 3.
    EXPECT_NEAR(b.Born(0, {0.5f, 0.0f}).Position.x, -3 * kRight, 1e-3) << "FullWidth does not narrow";
}

TEST(BonFireBirth, ASparkBornAtTheEdgeLivesNoTimeAndIsBornAgainAtTheNextFrame) {
    Bonfire b(TBonFireStyle::bsSparkle);
    // x draw 0 gives CentreFactor 0 and therefore LifeTime 0.
    TBonFireParticle& p = b.Born(0, {0.5f, 0.0f, 0.5f, 0.5f});
    EXPECT_EQ(p.CentreFactor, 0);
    EXPECT_EQ(p.LifeTime, 0);
    // Clearing FirstLife keeps the next birth from using the first life's spread age.
    p.FirstLife = false;
    b.fire->Random = Script({0.5f, 0.5f, 0.5f, 0.5f});
    // Age is already at or past LifeTime 0, so this frame rebirths the particle with the scripted
    // 0.5 draws.
    b.fire->Animate(0.01f);
    EXPECT_NEAR(p.Position.x, 0, 1e-3) << "born again, in the middle this time";
    EXPECT_FLOAT_EQ(p.CentreFactor, 1);
}

TEST(BonFireBirth, SmokeStandsInLayersByItsNumberWithinTheMiddleThird) {
    Bonfire b(TBonFireStyle::bsSmoke, 5);
    // Smoke does not draw a depth; its draws are x, spin and speed. The depth comes from Index:
    // index 3 of 5 gives z -(50 + 20 x 3/4) = -65, and k is (240 + 65)/100 = 3.05.
    TBonFireParticle& p = b.Born(2, {0.0f, 0.75f, 0.5f});  // the third particle: Index 3 of 5
    EXPECT_EQ(p.Index, 3);
    const float z = -(50 + 20 * 3.0f / 4);
    const double k = (240 - z) / 100;
    ExpectVector(p.Position, {float(-k * kRight / 3), 20, z}, "layered, a third of the width");
    // Spin draw 0.75 gives 160 - 240 = -80.
    EXPECT_NEAR(p.AngularVelocity.z, 160 - 0.75f * 320, 1e-3) << "turning between 160 and -160";
    EXPECT_EQ(p.AngularVelocity.x, 0);
    EXPECT_NEAR(p.Velocity.y, 40, 1e-4);
    // Speed 40 over the 130 climb gives 3.25 s, even where UpY is outside the picture.
    EXPECT_NEAR(p.LifeTime, 130.0f / 40, 1e-4) << "UpY is the top whatever the picture shows";
    EXPECT_EQ(p.Age, 0) << "a puff starts its life at birth";
    EXPECT_EQ(p.CentreFactor, 1);
    // Index 5 of 5 gives 50 + 20 x 5/4 = 75, beyond MaxZ 70.
    EXPECT_NEAR(b.Born(4, {}).Position.z, -(50 + 20 * 5.0f / 4), 1e-3) << "the last number lies beyond MaxZ";

    Bonfire one(TBonFireStyle::bsSmoke, 1);
    EXPECT_EQ(one.Born(0, {}).Position.z, -50) << "one puff alone stands at MinZ";
}

TEST(BonFireBirth, FlamesStartAtBottomYAcrossTheWholeWidth) {
    Bonfire b(TBonFireStyle::bsFlame, 2);
    b.fire->BottomY = -500;  // below the picture
    // Flames also layer by index: index 1 of 2 gives z -70. x draw 0 lands on the left edge of the
    // full width, spin draw 0 gives 160, and speed draw 1 gives 60.
    TBonFireParticle& p = b.Born(0, {0.0f, 0.0f, 1.0f});
    const float z = -(50 + 20 * 1.0f);
    ExpectVector(p.Position, {float(-(240 - z) / 100 * kRight), -500, z}, "the picture's left edge, at BottomY");
    EXPECT_NEAR(p.AngularVelocity.z, 160, 1e-3);
    // The climb from -500 to 150 is 650, which at speed 60 is about 10.8 s.
    EXPECT_NEAR(p.LifeTime, 650.0f / 60, 1e-3) << "at the top speed";
    EXPECT_EQ(p.Age, 0);
}

TEST(BonFireBirth, AFireThatDoesNotRiseIsBornAgainEveryFrame) {
    Bonfire b(TBonFireStyle::bsSmoke);
    // At zero speed the climb would never end; the test expects LifeTime 0 and a finite height
    // rather than an infinite or NaN result.
    b.fire->MinSpeed = b.fire->MaxSpeed = 0;
    b.fire->Animate(0.1f);
    TBonFireParticle& p = b.Particle(0);
    EXPECT_EQ(p.LifeTime, 0) << "no endless life";
    EXPECT_TRUE(std::isfinite(p.Position.y));
}

// --- ageing and rebirth ---

TEST(BonFireLife, APuffRisesAgesAndIsBornAgainAtTheBottom) {
    Bonfire b(TBonFireStyle::bsSmoke);
    TBonFireParticle& p = b.Particle(0);
    // Before the first frame Age 1 already exceeds LifeTime 0, so the first Animate gives the
    // particle its birth.
    EXPECT_EQ(p.Age, 1.0f);
    EXPECT_EQ(p.LifeTime, 0);
    EXPECT_TRUE(p.FirstLife);
    b.fire->Animate(0.1f);  // born at the first frame, all draws 0.5: speed 40
    const float life = 130.0f / 40;
    EXPECT_NEAR(p.LifeTime, life, 1e-4);
    // The first life's age is spread: with draw 0.5 it is 0.5 x (3.25 - 0.406) + 0.203 = 1.625, so
    // the particle starts at y 20 + 40 x 1.625 = 85.
    EXPECT_NEAR(p.Age, 0.5f * (life - life / 8) + life / 16, 1e-4) << "the first life starts spread";
    EXPECT_NEAR(p.Position.y, 20 + 40 * p.Age, 1e-3) << "moved on by its age";
    EXPECT_FALSE(p.FirstLife);

    float age = p.Age, y = p.Position.y;
    // A step of 0.25 s at speed 40 raises the particle by 10.
    b.fire->Animate(0.25f);
    EXPECT_NEAR(p.Age, age + 0.25f, 1e-4);
    EXPECT_NEAR(p.Position.y, y + 10, 1e-3);
    EXPECT_NEAR(p.Angles.z, 0.25f * p.AngularVelocity.z + 0.5f * life * p.AngularVelocity.z, 1e-2);

    while (p.Age + 0.25f <= p.LifeTime) b.fire->Animate(0.25f);
    b.fire->Animate(0.25f);  // past its life
    EXPECT_EQ(p.Age, 0) << "born again, not spread: only the first life is";
    EXPECT_NEAR(p.Position.y, 20, 1e-3) << "at the bottom";
}

TEST(BonFireLife, AParticleWithANegativeAgeWaits) {
    Bonfire b(TBonFireStyle::bsSmoke);
    TBonFireParticle& p = b.Particle(0);
    // A negative age is a delay: each frame adds the elapsed time, and the particle is born only
    // once the age reaches its life.
    p.Age = -1;
    b.fire->Animate(0.5f);
    EXPECT_EQ(p.Age, -0.5f);
    EXPECT_EQ(p.LifeTime, 0) << "not born yet";
}

TEST(BonFireLife, GravityTakesItsStepOncePerMove) {
    Bonfire b(TBonFireStyle::bsSmoke);
    b.fire->EnableGravity = true;
    // GravityStep is Gravity times the frame time, 10 x 0.1 = 1, and it is taken off Velocity.y
    // once per Animate: 40 becomes 39, then 38.
    b.fire->Gravity = 10;
    b.fire->Animate(0.1f);
    EXPECT_NEAR(b.fire->GravityStep, 1.0f, 1e-6);
    EXPECT_NEAR(b.Particle(0).Velocity.y, 40 - 1.0f, 1e-4) << "once, whatever the time moved";
    b.fire->Animate(0.1f);
    EXPECT_NEAR(b.Particle(0).Velocity.y, 40 - 2.0f, 1e-4);
}

TEST(BonFireLife, SmokeIsNeverKickedSparksAndFlamesAtMostOncePerKickInterval) {
    // Several fixed seeds: the same lives every run, and more than one of them.
    for (TBonFireStyle style : {TBonFireStyle::bsSmoke, TBonFireStyle::bsSparkle, TBonFireStyle::bsFlame})
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(::testing::Message() << TBonFire::StyleName(style) << ", seed " << seed);
        Bonfire b(style);
        b.fire->UpY = 1000;
        auto random = std::make_shared<FastFlameRandom>(seed);
        // The top 24 bits of each 32-bit draw, scaled by 2^-24, give floats in [0, 1) with no
        // rounding up to 1.
        b.fire->Random = [random] { return float(random->Next32() >> 8) * 0x1p-24f; };
        // The first frame births the particle before the snapshots begin.
        b.fire->Animate(0.02f);
        TBonFireParticle& p = b.Particle(0);
        int kicks = 0;
        for (int frame = 0; frame < 300; ++frame) {
            // These values are recorded before the step, so the step's effect can be compared with
            // them.
            const float due = p.NextKick, vx = p.Velocity.x, age = p.Age, life = p.LifeTime;
            b.fire->Animate(0.02f);
            // Born again (a new life, and a spark with a random part of it
            // already spent, which may be more than the old age): kicked at once.
            if (p.Age < age || p.LifeTime != life) continue;
            // An unchanged NextKick means no kick happened this frame, so the horizontal speed
            // must not have changed.
            if (p.NextKick == due) {
                EXPECT_EQ(p.Velocity.x, vx) << "no kick before it is due";
                continue;
            }
            ++kicks;
            // A kick fired only once it was due; the next one is set between now and a second from
            // now, and the sideways speed stays within half of MaxSpeed 60, which is 30.
            EXPECT_LE(due, p.Age);
            EXPECT_GE(p.NextKick, p.Age);
            EXPECT_LT(p.NextKick, p.Age + 1) << "the next within a second";
            EXPECT_LE(std::fabs(p.Velocity.x), 0.5f * 60) << "half the top speed at most";
        }
        if (style == TBonFireStyle::bsSmoke) {
            EXPECT_EQ(kicks, 0);
            EXPECT_EQ(p.Velocity.x, 0) << "smoke rises straight";
        } else {
            // 300 frames of 0.02 s make 6 seconds.
            EXPECT_GE(kicks, 5) << TBonFire::StyleName(style) << ": six seconds hold several kicks";
        }
    }
}

// --- scene files ---

struct LoadedBonfire : test::LoadedScene {
    // The keys are appended to the fire's own section, MainScene1.
    void LoadFire(const std::string& keys) {
        Load("[MainScene]\nCount=1\n[MainScene1]\nType=TBonFire\nName=Fire\nProcessOptions=[Render,Animation]\n" +
             keys);
    }
    TBonFire* Fire() const { return Find<TBonFire>("Fire"); }
};

TEST(BonFireFile, TheCountIsLimitedByMaxCountAndTheParticlesAreNamedAfterTheList) {
    LoadedBonfire scene;
    // MaxCount 20 caps ParticleCount 50; particles are named Fire0, Fire1 and so on, and their
    // Index counts from 1.
    scene.LoadFire("MaxCount=20\nParticleCount=50\n");
    TBonFire& fire = *scene.Fire();
    ASSERT_EQ(fire.Count(), 20);
    for (int i = 0; i < 20; ++i) {
        const TSceneParticle& p = fire.Particle(i);
        EXPECT_EQ(p.Name, "Fire" + std::to_string(i));
        EXPECT_EQ(p.Index, i + 1);
        EXPECT_EQ(p.Age, 1.0f);
        EXPECT_EQ(p.LifeTime, 0);
        EXPECT_NE(dynamic_cast<const TBonFireParticle*>(&p), nullptr);
    }
    fire.SetParticleCount(5);
    EXPECT_EQ(fire.Count(), 5) << "fewer: the last go";
    EXPECT_EQ(fire.FindItem("Fire5"), nullptr);
    // Growing from 5 to 8 adds a batch of three numbered 1 to 3, so the eighth particle has Index
    // 3.
    fire.SetParticleCount(8);
    EXPECT_EQ(fire.Particle(7).Name, "Fire7");
    EXPECT_EQ(fire.Particle(7).Index, 3) << "numbered within the batch that made it";

    scene.LoadFire("ParticleCount=50\n");
    EXPECT_EQ(scene.Fire()->Count(), 0) << "no MaxCount, no particles";
}

TEST(BonFireFile, StylesAreReadWithoutRegardToCase) {
    const struct {
        const char* keys;
        TBonFireStyle style;
    } cases[] = {{"", TBonFireStyle::bsSparkle},           {"Style=sparkle\n", TBonFireStyle::bsSparkle},
                 {"Style=SMOKE\n", TBonFireStyle::bsSmoke}, {"Style=Fire\n", TBonFireStyle::bsFlame},
                 {"Style=Flame\n", TBonFireStyle::bsFlame}, {"Style=Smoky\n", TBonFireStyle::bsFlame}};
    for (const auto& c : cases) {
        LoadedBonfire scene;
        scene.LoadFire(c.keys);
        EXPECT_EQ(scene.Fire()->Style, c.style) << c.keys;
    }
}

TEST(BonFireFile, KeysAreReadAndWrittenBack) {
    LoadedBonfire scene;
    scene.LoadFire("MaxZ=70\nMinZ=50\nUpY=150\nBottomY=20\nMaxSpeed=60\nMinSpeed=20\nMaxCount=12\nStyle=smoke\n"
                   "FullWidth=1\nGravity=9.5\nEnableGravity=1\nParticleCount=7\nCount=3\n[Fire1]\nType=TBonFire\n");
    TBonFire& fire = *scene.Fire();
    EXPECT_EQ(fire.MaxZ, 70);
    EXPECT_EQ(fire.MinSpeed, 20);
    EXPECT_TRUE(fire.FullWidth);
    EXPECT_TRUE(fire.EnableGravity);
    EXPECT_EQ(fire.Gravity, 9.5f);
    EXPECT_EQ(fire.Count(), 7) << "particles are made, never read as items";

    TResourceLoader writer;
    writer.Scene = scene.scene.get();
    writer.OpenForWrite();
    writer.Section = "S";
    // The keys are written into section S; SaveItems writes no Count, so the particles are not
    // saved as items.
    fire.SaveToLoader(writer);
    fire.SaveItems(writer);
    const TIniContent& file = *writer.File();
    const std::pair<const char*, const char*> written[] = {
        {"MaxZ", "70"},      {"BottomY", "20"},      {"MaxCount", "12"},     {"Style", "Smoke"},
        {"FullWidth", "1"}, {"Gravity", "9.5"},     {"EnableGravity", "1"}, {"ParticleCount", "7"}};
    for (auto [key, value] : written) {
        ASSERT_NE(file.Find("S", key), nullptr) << key;
        EXPECT_EQ(*file.Find("S", key), value) << key;
    }
    EXPECT_EQ(file.Find("S", "Count"), nullptr) << "no item sections";
}

TEST(BonFireFile, SmokeOrFlamesNeedAMeshToDraw) {
    LoadedBonfire scene;
    // A smoke fire whose Visual is not a TSceneMesh fails while loading, whereas the default
    // sparkle style accepts the same resource.
    EXPECT_EQ(ErrorOf([&] {
                  scene.Load("[MainScene]\nCount=2\n[MainScene1]\nType=TResource\nName=Box\n"
                             "[MainScene2]\nType=TBonFire\nName=Fire\nStyle=Smoke\nVisual=Box\n");
              }),
              "TBonFire.LoadFromLoader error: Invalid type conversion: Box is not a TSceneMesh");
    scene.Load("[MainScene]\nCount=2\n[MainScene1]\nType=TResource\nName=Box\n"
               "[MainScene2]\nType=TBonFire\nName=Fire\nVisual=Box\n");
    EXPECT_NE(scene.Fire(), nullptr) << "sparks draw any visual";
}

// --- drawing ---

class BonFireDrawing : public test::GLContextTest {
protected:
    void SetUp() override {
        GLContextTest::SetUp();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // x and y from 0 to 64 fill the view, and z 0 lies within the depth range of -100 to 100.
        glOrtho(0, 64, 0, 64, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        RenderState().ResetRenderState();
    }
};

TEST_F(BonFireDrawing, SparksShrinkFromFourFifthsToAFifthOverTheirLife) {
    Bonfire b(TBonFireStyle::bsSparkle, 2, &OpenGL());
    test::TProbe probe;
    b.fire->Visual = &probe;
    for (int i = 0; i < 2; ++i) {
        b.Particle(i).Position = {10, 20, 0};
        b.Particle(i).LifeTime = 2;
    }
    const struct {
        float age, scale;
    } cases[] = {{0, 0.8f}, {1, 0.5f}, {2, 0.2f}};
    for (const auto& c : cases) {
        // The probe keeps the model-view of its last draw, so only the first particle's age
        // decides what is checked.
        b.Particle(0).Age = c.age;  // the first particle is drawn last
        b.fire->RenderAlpha();
        // In OpenGL's column-major matrix, elements 0 and 5 scale x and y, element 10 scales z,
        // and element 12 is the x translation.
        EXPECT_NEAR(probe.alphaModelView[0], c.scale, 1e-6) << c.age;
        EXPECT_NEAR(probe.alphaModelView[5], c.scale, 1e-6) << c.age;
        EXPECT_NEAR(probe.alphaModelView[10], 1, 1e-6) << "flat";
        EXPECT_NEAR(probe.alphaModelView[12], 10, 1e-6) << "at the particle";
    }
    // Two particles over three passes make six draws.
    EXPECT_EQ(probe.alpha, 6) << "each particle once per pass";
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE)) << "culling back on after the particles";
}

TEST_F(BonFireDrawing, PuffsAreTheVisualsFirstGroupAtEveryParticle) {
    test::LoadedScene scene(&OpenGL());
    std::vector<test::Rgb> palette(256, test::Rgb{255, 255, 255});
    // A white palette with every pixel at index 1 gives a uniform white 16x16 texture, and the
    // same bitmap serves as its alpha.
    scene.folder.Write("puff.bmp", test::Bmp8(16, 16, palette, [](int, int) { return uint8_t(1); }));
    scene.Load("[MainScene]\nCount=4\n"
               "[MainScene1]\nType=TSceneTextureList\nName=Textures\nColorBit=32bit\nCount=1\n"
               "[Textures1]\nType=TSceneTexture\nName=puff.bmp\nTextureName=puff.bmp\nAlphaName=puff.bmp\n"
               "[MainScene2]\nType=TSceneMaterialList\nName=Materials\nCount=1\n"
               "[Materials1]\nType=TSceneMaterial\nName=M\nCount=1\n"
               "[MainScene3]\nType=TSceneMeshList\nName=Meshes\nMaterials=Materials\nTextures=Textures\nCount=1\n"
               "[Meshes1]\nType=TSceneSprite\nName=Puff\nTexture=Textures/puff.bmp\nMaterial=Materials/M\n"
               "OriginX=-4\nOriginY=-4\nWidth=9\nHeight=9\n"
               "[MainScene4]\nType=TBonFire\nName=Smoke\nStyle=Smoke\nVisual=Meshes/Puff\nMaxCount=2\n"
               "ParticleCount=2\n");
    auto& fire = *scene.Find<TBonFire>("Smoke");
    ASSERT_EQ(fire.Count(), 2);
    fire.Particle(0).Position = {16, 16, 0};
    fire.Particle(1).Position = {48, 40, 0};
    fire.RenderAlpha();
    EXPECT_TRUE(RenderState().Blend()) << "smoke is blended";
    EXPECT_FALSE(RenderState().AlphaTest()) << "without the alpha test";
    EXPECT_GT(test::ReadPixel(16, 16)[0], 200);
    EXPECT_GT(test::ReadPixel(49, 41)[0], 200);
    EXPECT_EQ(test::ReadPixel(32, 28)[0], 0) << "nothing between the puffs";
    EXPECT_EQ(test::ReadPixel(16, 26)[0], 0) << "a puff is the sprite's size";

    fire.Style = TBonFireStyle::bsFlame;
    fire.RenderAlpha();
    EXPECT_TRUE(RenderState().AlphaTest()) << "flames are alpha tested too";
    // Switches blending off before the error case that follows.
    RenderState().SetBlendMode(false, false);

    fire.Style = TBonFireStyle::bsSmoke;
    // The texture list is not a TSceneMesh, so the smoke pass fails with a conversion error.
    fire.Visual = scene.Find("Textures");
    EXPECT_EQ(ErrorOf([&] { fire.RenderAlpha(); }),
              "TBonFire.RenderAlpha error: Invalid type conversion: Textures is not a TSceneMesh");
}

}  // namespace
}  // namespace calidor
