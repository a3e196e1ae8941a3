// The bonfire: TSceneParticleList, a container of particles that are born,
// rise, age and are born again, each drawn with the list's one visual; and
// TBonFire, which gives them the look of sparks, smoke puffs or flame tongues,
// born within what the default camera sees at their depth.
#pragma once

#include "gl/VectorMath.h"
#include "scene/VisualObjects.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace calidor {

class TDefViewport;

class TSceneParticle : public TMainVisualObject {
public:
    const char* ClassName() const override { return "TSceneParticle"; }

    float Age = 0;         // seconds since birth; below 0 the particle has not started
    float LifeTime = 0;    // seconds
    TVector Velocity{};    // units per second
    TVector AngularVelocity{};  // degrees per second, added to Angles
    int32_t Index = 0;     // 1-based number within the batch that made it
    bool FirstLife = true;  // until it has been born once
};

class TBonFireParticle : public TSceneParticle {
public:
    const char* ClassName() const override { return "TBonFireParticle"; }

    float NextKick = 0;      // the age at which the next sideways kick is due
    float CentreFactor = 0;  // 1 born in the middle of the width, 0 at an edge
};

// The rectangle a viewport's camera shows at depth z (world units).
struct TVisibleRegion {
    float Bottom = 0, Ceiling = 0, Left = 0, Right = 0;
};
TVisibleRegion VisibleRegionAt(TDefViewport& viewport, float z);

// Uniform floats in [0, 1).
using TParticleRandom = std::function<float()>;
// The program's generator, seeded anew each run.
TParticleRandom DefaultParticleRandom();

class TSceneParticleList : public TMainVisualObjectList {
public:
    // The particles are made, never read from or written to scene files.
    TSceneParticleList();
    const char* ClassName() const override { return "TSceneParticleList"; }

    // Gives a particle its next life; nothing here.
    virtual void ResetParticle(TSceneParticle& particle);
    // Position and angles by the velocities over t seconds; gravity pulls
    // once per call.
    virtual void MoveParticle(TSceneParticle& particle, float t);
    virtual std::unique_ptr<TSceneParticle> NewParticle();
    // Deletes the last particles or adds new ones named after the list (Fire0,
    // Fire1, ...), each to be born at the next frame. Returns n.
    virtual int32_t SetParticleCount(int32_t n);

    // Ages every particle by the frame's seconds, moving the living and
    // bearing again those past their life.
    void Animate(float seconds) override;
    void LoadFromLoader(TResourceLoader& loader) override;
    void SaveToLoader(TResourceLoader& loader) override;

    TSceneParticle& Particle(int index) const { return static_cast<TSceneParticle&>(*Item(index)); }

    bool EnableGravity = false;
    float Gravity = 0;      // units per second squared
    float GravityStep = 0;  // Gravity times the seconds of the current frame
    TParticleRandom Random = DefaultParticleRandom();

    // More particles than any fire needs; a scene file cannot ask for more.
    static constexpr int32_t kMaxParticles = 100000;

protected:
    // A value between a and b.
    float Between(float a, float b) { return a + Random() * (b - a); }
};

enum class TBonFireStyle : uint8_t { bsSparkle, bsSmoke, bsFlame };

class TBonFire : public TSceneParticleList {
public:
    const char* ClassName() const override { return "TBonFire"; }

    // "sparkle" and "smoke" (any case) name their styles; any other text is Flame.
    static TBonFireStyle StyleOf(std::string_view text);
    static const char* StyleName(TBonFireStyle style);

    void ResetParticle(TSceneParticle& particle) override;
    // Sparks and flames also get a sideways kick at random moments.
    void MoveParticle(TSceneParticle& particle, float t) override;
    std::unique_ptr<TSceneParticle> NewParticle() override;
    // At most MaxCount.
    int32_t SetParticleCount(int32_t n) override;
    // The particles from the last to the first: sparks as the visual shrinking
    // with age, smoke and flames as the first group of the visual's mesh.
    void RenderAlpha() override;
    void LoadFromLoader(TResourceLoader& loader) override;
    void SaveToLoader(TResourceLoader& loader) override;

    // The sparkle's size over its life: 0.8 at birth down to 0.2 at its end.
    static float SparkleScale(float age, float lifeTime);

    float MaxZ = 0, MinZ = 0;  // particles are born at depth -(MinZ..MaxZ)
    float UpY = 0;             // where they end
    float BottomY = 0;         // the lowest birth height
    float MaxSpeed = 0, MinSpeed = 0;  // rising speeds, units per second
    int32_t MaxCount = 0;
    TBonFireStyle Style = TBonFireStyle::bsSparkle;
    bool FullWidth = false;  // false narrows the birth width of sparks and smoke

private:
    void DrawPrimitives();
};

}  // namespace calidor
