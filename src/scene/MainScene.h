// TMainScene, the root of the scene tree: its render, animation and event
// lists, the per-frame passes and the lookup of objects by path.
#pragma once

#include "scene/MainObject.h"

#include <string>
#include <vector>

namespace calidor {

class ISceneHost;
class TCustomOpenGL;
class TDefViewport;
class TSceneFont;
class TSceneString;

// How scene files and the files they name are opened.
enum TSourceModeFlag : uint8_t { smDisk = 1, smReader = 2 };
using TSourceMode = uint8_t;  // a set of TSourceModeFlag bits

class TMainScene : public TResource {
public:
    TMainScene();
    ~TMainScene() override;
    const char* ClassName() const override { return "TMainScene"; }

    // Animate(seconds), then Render; once per frame.
    void Frame(float seconds);
    // The object at a path of names from the root ("Meshes/Flame.3dm"), or null.
    TMainObject* FindObject(std::string_view path);
    void SetVisibleByPath(std::string_view path, bool visible);

    TCustomOpenGL* Context() const;
    TDefViewport* DefaultViewport() const;

    // Direct items join the lists their options name.
    TMainObject* AddItem(std::unique_ptr<TMainObject> object) override;
    std::unique_ptr<TMainObject> RemoveItem(TMainObject* object) override;
    void Clear() override;
    void Animate(float seconds) override;
    void HandleEvent(const TSceneEvent& event) override;
    void Render() override;
    void RenderSelect() override;
    void ResetAnimation() override;
    // "FPS" (the frame-rate display) from the settings store, then every item's settings.
    void LoadSettings() override;
    void SaveSettings() override;

    // The frame-rate display: the font "FpsFont" and the string "FpsStr",
    // made on first demand and drawn after everything added before them.
    void SetShowFPS(bool on);
    bool ShowFPS() const { return showFPS_; }
    // The text "<fps> fps", while the display is on.
    void SetFPS(int32_t fps);
    TSceneFont* FpsFont() const { return fpsFont_; }
    TSceneString* FpsString() const { return fpsString_; }

    const std::vector<TMainObject*>& RenderList() const { return renderList_; }
    const std::vector<TMainObject*>& AnimationList() const { return animationList_; }
    const std::vector<TMainObject*>& EventList() const { return eventList_; }

    // The host application; set by the host after construction.
    ISceneHost* Application = nullptr;
    TSourceMode SourceMode = smDisk;

private:
    friend class TResource;
    // Guards of the scene-file recursion (see ResourceItems.cpp).
    std::vector<std::string> loadingSources_;
    int loadedObjects_ = 0;

    std::vector<TMainObject*> renderList_, animationList_, eventList_;
    bool showFPS_ = false;
    TSceneFont* fpsFont_ = nullptr;      // items of this scene
    TSceneString* fpsString_ = nullptr;
};

}  // namespace calidor
