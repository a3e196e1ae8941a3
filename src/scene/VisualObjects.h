// TMainVisualObject (a placed object that draws a visual defined elsewhere)
// and TMainVisualObjectList (one visual drawn at the place of every item).
#pragma once

#include "gl/VectorMath.h"
#include "scene/MainObject.h"

#include <cstdint>

namespace calidor {

enum TVisualOption : uint8_t { voPosition = 1, voRotation = 2, voScale = 4, voMatrix = 8 };
using TVisualOptions = uint8_t;  // a set of TVisualOption bits

class TMainVisualObject : public TMainObject {
public:
    TMainVisualObject();
    const char* ClassName() const override { return "TMainVisualObject"; }

    // The world placement point: the translation of Matrix when voMatrix is
    // set, else Position.
    TVector GetPosition() const;

    void LoadFromLoader(TResourceLoader& loader) override;
    void SaveToLoader(TResourceLoader& loader) override;
    // Pushes the model-view matrix and applies Matrix, Position, the
    // rotations about Y, X, Z and Scale, as VisualOptions say.
    void BeginRender() override;
    void EndRender() override;
    void RenderOpaque() override;
    void RenderAlpha() override;
    void RenderNamed() override;
    void Animate(float seconds) override;

    TVector Position{0, 0, 0};
    TVector Scale{1, 1, 1};
    TVector Angles{0, 0, 0};  // degrees
    TVisualOptions VisualOptions = voPosition | voRotation;
    TMatrix Matrix = IdentityMatrix();
    // What is drawn here (not owned), or null.
    TMainObject* Visual = nullptr;

private:
    // Whether each nested BeginRender pushed a matrix (bit per depth).
    uint32_t pushed_ = 0;
    int depth_ = 0;
    // Set while this object works through its Visual: a visual that leads
    // back here (a scene file can say so) is not entered again.
    bool busy_ = false;
};

class TMainVisualObjectList : public TResource {
public:
    TMainVisualObjectList();
    const char* ClassName() const override { return "TMainVisualObjectList"; }

    TMainObject* AddVisualObject(std::unique_ptr<TMainObject> object) { return AddItem(std::move(object)); }

    void LoadFromLoader(TResourceLoader& loader) override;
    void SaveToLoader(TResourceLoader& loader) override;
    // The visual once per frame when there are items; the items themselves
    // are not animated here.
    void Animate(float seconds) override;
    void Render() override;
    // The visual at the transform of every item.
    void RenderOpaque() override;
    void RenderAlpha() override;

    // Drawn at every item (not owned), or null.
    TMainObject* Visual = nullptr;

private:
    bool busy_ = false;
};

}  // namespace calidor
