// The scene light (see MainLight.h).
#include "scene/MainLight.h"

#include "core/Error.h"
#include "gl/CustomOpenGL.h"
#include "gl/GLLights.h"
#include "scene/MainScene.h"
#include "scene/RenderState.h"
#include "scene/ResourceLoader.h"

#include <string_view>

namespace calidor {

namespace {

// Pairs each style with the text it is read from and written as; StyleFromText and StyleName both
// scan this one table.
struct StyleEntry {
    std::string_view name;
    TLightStyle style;
};
// In search order: "ParallelPoint" holds "Parallel" and "Point".
constexpr StyleEntry kStyles[] = {{"ParallelPoint", lsParallelPoint},
                                  {"Parallel", lsParallel},
                                  {"Point", lsPoint},
                                  {"Directional", lsDirectional},
                                  {"Ambient", lsAmbient}};

// Ambient gets no preset: Render never switches an Ambient light on but uses its ambient colour
// for the whole list.
void ApplyPreset(TGLLight& light, TLightStyle style) {
    switch (style) {
        case lsParallel: light.SetParallelStyle(); break;
        case lsParallelPoint: light.SetParallelPointStyle(); break;
        case lsPoint: light.SetPointStyle(); break;
        case lsDirectional: light.SetDirectionalStyle(); break;
        case lsAmbient: break;
    }
}

}  // namespace

// A case-sensitive substring test in table order: "lsParallelPoint" gives ParallelPoint, while
// "PointParallel" gives Parallel, since it does not hold "ParallelPoint" but does hold "Parallel";
// an empty or unknown text gives Ambient.
TLightStyle TMainLight::StyleFromText(std::string_view text) {
    for (const StyleEntry& entry : kStyles)
        if (text.find(entry.name) != std::string_view::npos) return entry.style;
    return lsAmbient;
}

// The names come from string literals, so data() ends in a terminating null; a value outside the
// enum falls back to "Ambient".
const char* TMainLight::StyleName(TLightStyle style) {
    for (const StyleEntry& entry : kStyles)
        if (entry.style == style) return entry.name.data();
    return "Ambient";
}

// A second call changes nothing, not even the style, so the style set by the first load stays;
// both checks throw before anything is added.
void TMainLight::CreateGLLight(TLightStyle style) {
    if (glLight_) return;
    if (!Scene()) throw Error("TMainLight.CreateGLLight error: MainScene is nil!");
    TCustomOpenGL* context = Scene()->Context();
    if (!context) throw Error("TMainLight.CreateGLLight error: Context is nil!");
    glLight_ = context->Lights().Add();
    style_ = style;
    ApplyPreset(*glLight_, style);
}

void TMainLight::LoadFromLoader(TResourceLoader& loader) {
    TMainObject::LoadFromLoader(loader);
    // A missing key gives "Parallel". Each read below defaults to the light's current value, so a
    // missing key keeps what the style's preset set.
    CreateGLLight(StyleFromText(loader.ReadString("LightStyle", "Parallel")));
    TGLLight& light = *glLight_;
    light.SetInfinite(loader.ReadBool("Infinite", light.Infinite()));
    light.SetAmbient(loader.ReadColor("Ambient", light.Ambient()));
    light.SetDiffuse(loader.ReadColor("Diffuse", light.Diffuse()));
    light.SetSpecular(loader.ReadColor("Specular", light.Specular()));
    light.SetPosition(loader.ReadVector("Position", light.Position()));
    light.SetDirection(loader.ReadVector("Direction", light.Direction()));
    light.SetSpotExponent(float(loader.ReadFloat("SpotExponent", light.SpotExponent())));
    light.SetSpotCutoff(float(loader.ReadFloat("SpotCutoff", light.SpotCutoff())));
    light.SetConstantAttenuation(float(loader.ReadFloat("ConstantAttenuation", light.ConstantAttenuation())));
    light.SetLinearAttenuation(float(loader.ReadFloat("LinearAttenuation", light.LinearAttenuation())));
    light.SetQuadraticAttenuation(float(loader.ReadFloat("QuadraticAttenuation", light.QuadraticAttenuation())));
    light.SetTwoSide(loader.ReadBool("TwoSide", light.TwoSide()));
    light.SetLocalViewer(loader.ReadBool("LocalViewer", light.LocalViewer()));
    // Defaults to true rather than to the current Enabled, so a file without the key enables the
    // light.
    Enabled = loader.ReadBool("Enabled", true);
}

void TMainLight::SaveToLoader(TResourceLoader& loader) {
    TMainObject::SaveToLoader(loader);
    // Written even before a light exists, as the default lsParallel then; the light's own keys
    // follow only once it exists.
    loader.WriteString("LightStyle", StyleName(style_));
    if (glLight_) {
        const TGLLight& light = *glLight_;
        loader.WriteBool("Infinite", light.Infinite());
        loader.WriteColor("Ambient", light.Ambient());
        loader.WriteColor("Diffuse", light.Diffuse());
        loader.WriteColor("Specular", light.Specular());
        loader.WriteVector("Position", light.Position());
        loader.WriteVector("Direction", light.Direction());
        loader.WriteFloat("SpotExponent", light.SpotExponent());
        loader.WriteFloat("SpotCutoff", light.SpotCutoff());
        loader.WriteFloat("ConstantAttenuation", light.ConstantAttenuation());
        loader.WriteFloat("LinearAttenuation", light.LinearAttenuation());
        loader.WriteFloat("QuadraticAttenuation", light.QuadraticAttenuation());
        loader.WriteBool("TwoSide", light.TwoSide());
        loader.WriteBool("LocalViewer", light.LocalViewer());
    }
    // The light's own setting, not whether GL has it on right now: an
    // Ambient light is never switched on, and no light is before the first
    // frame, yet both must load back as they were.
    loader.WriteBool("Enabled", Enabled);
}

void TMainLight::Render() {
    if (!glLight_) return;
    // A reference into the shared render state; a disabled light leaves the scene colour as it
    // was.
    TColor& sceneColor = RenderState().SceneColor;
    if (!Enabled) {
        // Switched off on every frame it is disabled, so an Enable from an earlier frame does not
        // carry over.
        glLight_->Disable();
    } else if (style_ == lsAmbient) {
        // The owner is taken to be the light list that Add placed the light in; without one only
        // the scene colour changes.
        if (auto* list = static_cast<TGLLightList*>(glLight_->Owner())) list->SetAmbient(glLight_->Ambient());
        sceneColor = glLight_->Ambient();
    } else {
        glLight_->Enable();
        glLight_->Apply();
        sceneColor = glLight_->Diffuse();
    }
}

}  // namespace calidor
