// The text objects drawn with a TSceneFont in the blended pass:
// TSceneBaseText (position, colours, origin and font), TSceneString (one
// string; the root scene's frame rate is one) and TSceneText (several lines,
// one of them highlighted with a pulsing colour).
#pragma once

#include "gl/VectorMath.h"
#include "scene/MainObject.h"
#include "scene/SceneFont.h"

#include <string>
#include <vector>

namespace calidor {

class TSceneBaseText : public TMainObject {
public:
    TSceneBaseText();
    const char* ClassName() const override { return "TSceneBaseText"; }

    void LoadFromLoader(TResourceLoader& loader) override;
    void SaveToLoader(TResourceLoader& loader) override;

    void SetPosition(int32_t x, int32_t y) { X = x, Y = y; }
    void SetColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    void SetBackgroundColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a);

    int32_t X = 0, Y = 0;
    TPackedColor Color = 0xFFFFFFFF;
    TPackedColor BackgroundColor = 0;
    TSceneFont* Font = nullptr;  // not owned; without one nothing is drawn
    bool Enable3D = false;        // kept in the scene file only
    TTextOrigin OriginHorizontal = toLeft;
    TTextOrigin OriginVertical = toBottom;
};

// The origin keys' reading ("left"/"top" and "right"/"bottom" in any case,
// anything else the centre) and writing.
TTextOrigin StrToHorizontalOrigin(std::string_view text);
TTextOrigin StrToVerticalOrigin(std::string_view text);
std::string HorizontalOriginToString(TTextOrigin origin);
std::string VerticalOriginToString(TTextOrigin origin);

class TSceneString : public TSceneBaseText {
public:
    const char* ClassName() const override { return "TSceneString"; }
    void LoadFromLoader(TResourceLoader& loader) override;
    void SaveToLoader(TResourceLoader& loader) override;
    void RenderAlpha() override;

    std::string Text;
};

class TSceneText : public TSceneBaseText {
public:
    const char* ClassName() const override { return "TSceneText"; }
    void LoadFromLoader(TResourceLoader& loader) override;
    void SaveToLoader(TResourceLoader& loader) override;
    // Phase runs from 0 to 1 once a second.
    void Animate(float seconds) override;
    void RenderAlpha() override;

    // The highlighted line's colour at the present phase: 80 % brightness
    // rising to 100 % over the first half second and falling back over the second.
    TPackedColor PulsedColor() const;

    std::vector<std::string> Lines;
    int32_t StringIndex = -1;  // the highlighted line
    TPackedColor StringColor = 0xFFFFFFFF;
    float Phase = 0;
};

}  // namespace calidor
