// TMainSpriteList: a container drawn in a 2-D overlay projection of
// ViewWidth by ViewHeight units with y growing upwards from the bottom edge.
#pragma once

#include "gl/VectorMath.h"
#include "scene/MainObject.h"

namespace calidor {

class TMainSpriteList : public TResource {
public:
    TMainSpriteList();
    const char* ClassName() const override { return "TMainSpriteList"; }

    void LoadFromLoader(TResourceLoader& loader) override;
    void SaveToLoader(TResourceLoader& loader) override;
    // Sets lighting as Lighting says, switches off culling, depth test and
    // fog, and pushes the overlay projection and an identity model-view
    // moved by (Position.x, Position.y).
    void BeginRender() override;
    // Pops both matrices and switches depth test and culling on again.
    void EndRender() override;

    TVector Position{0, 0, 0};  // only x and y are used
    float ViewWidth = 1024;
    float ViewHeight = 768;
    bool Lighting = false;
};

}  // namespace calidor
