// TMainLight: a scene light that owns the settings of one light of the
// rendering context's light list and switches it on or off every frame.
#pragma once

#include "scene/MainObject.h"

#include <cstdint>

namespace calidor {

class TGLLight;

enum TLightStyle : uint8_t { lsParallel = 0, lsParallelPoint = 1, lsPoint = 2, lsDirectional = 3, lsAmbient = 4 };

class TMainLight : public TMainObject {
public:
    const char* ClassName() const override { return "TMainLight"; }

    // Adds a light to the context's light list and applies the style's
    // preset; nothing when the light exists. Raises
    // "TMainLight.CreateGLLight error: MainScene is nil!" outside a scene.
    void CreateGLLight(TLightStyle style);
    // The light of the context's list (not owned), or null before loading.
    TGLLight* GLLight() const { return glLight_; }
    TLightStyle LightStyle() const { return style_; }

    // The style by substring ("ParallelPoint", "Parallel", "Point",
    // "Directional"; anything else is Ambient), and its written name.
    static TLightStyle StyleFromText(std::string_view text);
    static const char* StyleName(TLightStyle style);

    void LoadFromLoader(TResourceLoader& loader) override;
    void SaveToLoader(TResourceLoader& loader) override;
    // Switches the light off when disabled; an Ambient light sets the
    // context-wide ambient colour, any other is switched on and sent. The
    // scene colour follows. Visibility is not consulted.
    void Render() override;

    bool Enabled = true;

private:
    TGLLight* glLight_ = nullptr;
    TLightStyle style_ = lsParallel;
};

}  // namespace calidor
