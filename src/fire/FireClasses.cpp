// The particle list and the bonfire (see FireClasses.h).
#include "fire/FireClasses.h"

#include "core/Convert.h"
#include "core/Error.h"
#include "fire/FlameRandom.h"
#include "gl/CustomOpenGL.h"
#include "gl/DefViewport.h"
#include "gl/GLApi.h"
#include "scene/MainScene.h"
#include "scene/RenderState.h"
#include "scene/ResourceLoader.h"
#include "scene/SceneMeshes.h"
#include "scene/SceneRegistry.h"
#include "scene/SceneTextures.h"

#include <algorithm>
#include <cmath>

namespace calidor {

// The bonfire's classes join the registry when the program starts, before any
// scene is loaded. Every program that links the libraries keeps this file
// (src/CMakeLists.txt names the symbol below to the linker).
extern "C" const bool calidor_fire_classes = [] {
    RegisterSceneClass("TSceneParticleList", ConstructSceneObject<TSceneParticleList>);
    RegisterSceneClass("TBonFire", ConstructSceneObject<TBonFire>);
    return true;
}();

namespace {

constexpr const char* kStyleNames[] = {"Sparkle", "Smoke", "Flame"};

// The bonfire's float keys, in the order they are read and written.
constexpr std::pair<const char*, float TBonFire::*> kBonFireFloats[] = {
    {"MaxZ", &TBonFire::MaxZ},         {"MinZ", &TBonFire::MinZ},         {"UpY", &TBonFire::UpY},
    {"BottomY", &TBonFire::BottomY}, {"MaxSpeed", &TBonFire::MaxSpeed}, {"MinSpeed", &TBonFire::MinSpeed}};

// Sparks spin on two axes, so that their flat sprite twinkles; smoke and
// flames turn slowly in the picture's plane.
constexpr TVector kSparkleSpin{1300, 1700, 0};
constexpr float kPuffSpin = 160;

}  // namespace

TVisibleRegion VisibleRegionAt(TDefViewport& viewport, float z) {
    const TGLBox frustum = viewport.GetFrustum();
    const TVector camera = viewport.Camera.Position.AsVector();
    const float k = float(std::fabs((double(z) - camera.z) / frustum.nearZ));
    return {camera.y - k * float(frustum.top), camera.y + k * float(frustum.top), camera.x - k * float(frustum.right),
            camera.x + k * float(frustum.right)};
}

TParticleRandom DefaultParticleRandom() {
    return [random = std::make_shared<FastFlameRandom>()] { return float(random->Next32() >> 8) * 0x1p-24f; };
}

// --- TSceneParticleList ---

TSceneParticleList::TSceneParticleList() { LoadsItems = false; }

void TSceneParticleList::ResetParticle(TSceneParticle&) {}

void TSceneParticleList::MoveParticle(TSceneParticle& particle, float t) {
    particle.Position = VectorAdd(particle.Position, VectorScale(particle.Velocity, t));
    particle.Angles = VectorAdd(particle.Angles, VectorScale(particle.AngularVelocity, t));
    if (EnableGravity) particle.Velocity.y -= GravityStep;
}

std::unique_ptr<TSceneParticle> TSceneParticleList::NewParticle() { return std::make_unique<TSceneParticle>(); }

int32_t TSceneParticleList::SetParticleCount(int32_t n) {
    const int32_t wanted = std::min(n, kMaxParticles);
    if (wanted < Count()) DeleteLastItems(Count() - std::max(wanted, 0));
    for (int32_t k = 1, added = wanted - Count(); k <= added; ++k) {
        std::unique_ptr<TSceneParticle> particle = NewParticle();
        particle->Name = Name + IntToStr(Count());
        TSceneParticle& born = static_cast<TSceneParticle&>(*AddItem(std::move(particle)));
        born.LifeTime = 0;
        born.Age = 1.0f;  // born at the next frame
        born.Index = k;
    }
    return n;
}

void TSceneParticleList::Animate(float seconds) {
    TMainVisualObjectList::Animate(seconds);
    if (EnableGravity) GravityStep = Gravity * seconds;
    for (int i = 0; i < Count(); ++i) {
        TSceneParticle& particle = Particle(i);
        particle.Age += seconds;
        if (particle.Age < 0) continue;
        if (particle.Age <= particle.LifeTime) {
            MoveParticle(particle, seconds);
            particle.FirstLife = false;
            continue;
        }
        ResetParticle(particle);
        if (particle.Age < 0) continue;
        // The first generation starts spread over its lives, not all at once.
        if (particle.FirstLife)
            particle.Age = Random() * (particle.LifeTime - particle.LifeTime / 8) + particle.LifeTime / 16;
        MoveParticle(particle, particle.Age);
        particle.FirstLife = false;
    }
}

void TSceneParticleList::LoadFromLoader(TResourceLoader& loader) {
    TMainVisualObjectList::LoadFromLoader(loader);
    Gravity = float(loader.ReadFloat("Gravity", Gravity));
    EnableGravity = loader.ReadBool("EnableGravity", EnableGravity);
    SetParticleCount(loader.ReadInteger("ParticleCount", 0));
}

void TSceneParticleList::SaveToLoader(TResourceLoader& loader) {
    TMainVisualObjectList::SaveToLoader(loader);
    loader.WriteFloat("Gravity", Gravity);
    loader.WriteBool("EnableGravity", EnableGravity);
    loader.WriteInteger("ParticleCount", Count());
}

// --- TBonFire ---

TBonFireStyle TBonFire::StyleOf(std::string_view text) {
    if (SameText(text, "Sparkle")) return TBonFireStyle::bsSparkle;
    if (SameText(text, "Smoke")) return TBonFireStyle::bsSmoke;
    return TBonFireStyle::bsFlame;
}

const char* TBonFire::StyleName(TBonFireStyle style) { return kStyleNames[size_t(style)]; }

std::unique_ptr<TSceneParticle> TBonFire::NewParticle() { return std::make_unique<TBonFireParticle>(); }

int32_t TBonFire::SetParticleCount(int32_t n) { return TSceneParticleList::SetParticleCount(std::min(n, MaxCount)); }

void TBonFire::ResetParticle(TSceneParticle& base) {
    auto& particle = static_cast<TBonFireParticle&>(base);
    const bool sparkle = Style == TBonFireStyle::bsSparkle;
    // Smoke and flames stand in layers by their number; one alone stands at MinZ.
    float z;
    if (sparkle) z = -Between(MinZ, MaxZ);
    else z = -(MinZ + (MaxZ - MinZ) * (Count() > 1 ? float(particle.Index) / float(Count() - 1) : 0.0f));

    TVisibleRegion region;
    if (TDefViewport* viewport = Scene() ? Scene()->DefaultViewport() : nullptr) {
        region = VisibleRegionAt(*viewport, z);
    } else {
        TDefViewport camera;  // without an application, its default camera
        region = VisibleRegionAt(camera, z);
    }
    float left = region.Left, right = region.Right;
    if (!FullWidth && Style != TBonFireStyle::bsFlame) {
        const float narrowing = sparkle ? 2.0f : 3.0f;
        left /= narrowing;
        right /= narrowing;
    }
    const float top = sparkle ? std::min(region.Ceiling, UpY) : UpY;
    const float y = Style == TBonFireStyle::bsFlame ? BottomY : std::max(region.Bottom, BottomY);
    const float x = Between(left, right);
    particle.AngularVelocity = sparkle ? kSparkleSpin : TVector{0, 0, Between(kPuffSpin, -kPuffSpin)};
    const float speed = Between(MinSpeed, MaxSpeed);
    // Sparks born near the sides live shorter.
    particle.CentreFactor = sparkle && right > left ? 1 - 2 * std::fabs(0.5f - (x - left) / (right - left)) : 1.0f;
    // A particle that does not rise is born again every frame rather than
    // living forever where it stands.
    particle.LifeTime = speed > 0 ? std::fabs(top - y) / speed * particle.CentreFactor : 0.0f;
    // A spark has already spent a random part of its life.
    particle.Age = sparkle ? Between(particle.LifeTime, 0) : 0.0f;
    particle.NextKick = 0;
    particle.Position = {x, y, z};
    particle.Velocity = {0, speed, 0};
    particle.Angles = {0, 0, 0};
}

void TBonFire::MoveParticle(TSceneParticle& base, float t) {
    TSceneParticleList::MoveParticle(base, t);
    if (Style == TBonFireStyle::bsSmoke) return;
    auto& particle = static_cast<TBonFireParticle&>(base);
    if (particle.NextKick > particle.Age) return;
    const float speed = Between(MinSpeed, MaxSpeed);
    particle.Velocity.x = (Random() - 0.5f) * speed;
    particle.NextKick = particle.Age + Random();
}

float TBonFire::SparkleScale(float age, float lifeTime) {
    const float spent = lifeTime > 0 ? age / lifeTime : 1.0f;
    return (1 - 0.75f * spent) * 0.8f;
}

void TBonFire::RenderAlpha() {
    TCustomOpenGL* context = Scene() ? Scene()->Context() : nullptr;
    if (!Visual || !Visible() || !context) return;
    context->SetCullFace(false);
    context->SetLighting(false);
    context->SetDepthTest(true);
    if (Style == TBonFireStyle::bsSparkle) {
        for (int i = Count() - 1; i >= 0; --i) {
            TSceneParticle& particle = Particle(i);
            particle.BeginRender();
            const float a = SparkleScale(particle.Age, particle.LifeTime);
            glScalef(a, a, 1);
            Visual->RenderAlpha();
            particle.EndRender();
        }
    } else {
        DrawPrimitives();
    }
    context->SetCullFace(true);
}

void TBonFire::DrawPrimitives() {
    RenderState().SetBlendMode(true, Style == TBonFireStyle::bsFlame);
    auto* mesh = dynamic_cast<TSceneMesh*>(Visual);
    if (!mesh) throw Error("TBonFire.RenderAlpha error: Invalid type conversion: " + Visual->Name + " is not a TSceneMesh");
    // A sprite builds its quad, a mesh reads its file, on first use.
    if (auto* sprite = dynamic_cast<TSceneSprite*>(mesh)) sprite->UpdateSpriteMesh();
    else mesh->EnsureLoaded();
    const TMeshGroupList& groups = mesh->OpaqueGroups.Empty() ? mesh->AlphaGroups : mesh->OpaqueGroups;
    if (groups.Empty()) return;
    const TMeshGroup& group = groups.Item(0);
    RenderState().BindSceneTexture(group.Texture);
    if (!group.Primitive) return;
    for (int i = Count() - 1; i >= 0; --i) {
        TSceneParticle& particle = Particle(i);
        particle.BeginRender();
        group.Primitive->Render();
        particle.EndRender();
    }
}

void TBonFire::LoadFromLoader(TResourceLoader& loader) {
    for (auto [key, field] : kBonFireFloats) this->*field = float(loader.ReadFloat(key, this->*field));
    MaxCount = loader.ReadInteger("MaxCount", MaxCount);
    Style = StyleOf(loader.ReadString("Style", "Sparkle"));
    FullWidth = loader.ReadBool("FullWidth", FullWidth);
    TSceneParticleList::LoadFromLoader(loader);
    // Smoke and flames draw their visual's mesh: a scene file that names
    // something else is told at once, not when the first frame fails.
    if (Style != TBonFireStyle::bsSparkle && Visual && !dynamic_cast<TSceneMesh*>(Visual))
        throw Error("TBonFire.LoadFromLoader error: Invalid type conversion: " + Visual->Name + " is not a TSceneMesh");
}

void TBonFire::SaveToLoader(TResourceLoader& loader) {
    TSceneParticleList::SaveToLoader(loader);
    for (auto [key, field] : kBonFireFloats) loader.WriteFloat(key, this->*field);
    loader.WriteInteger("MaxCount", MaxCount);
    loader.WriteString("Style", StyleName(Style));
    loader.WriteBool("FullWidth", FullWidth);
}

}  // namespace calidor
