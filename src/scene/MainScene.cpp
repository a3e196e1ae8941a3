// The root scene's lists and per-frame passes (see MainScene.h).
#include "scene/MainScene.h"

#include "core/Convert.h"
#include "gl/CustomOpenGL.h"
#include "scene/RenderState.h"
#include "scene/ResourceLoader.h"
#include "scene/SceneFont.h"
#include "scene/SceneHost.h"
#include "scene/SceneText.h"

#include <algorithm>

namespace calidor {

namespace {

// The option key under which ShowFPS is kept in the host's option store.
constexpr const char* kShowFPSName = "FPS";

// An object is in a list once at most, and the last ones added are the ones
// most often taken out.
void Erase(std::vector<TMainObject*>& list, TMainObject* object) {
    // Removes only the last match; an object not in the list leaves it unchanged.
    auto found = std::find(list.rbegin(), list.rend(), object);
    if (found != list.rend()) list.erase(std::prev(found.base()));
}

// Calls op on every object of a list; by index, since an object may leave
// the scene on the way.
template <typename Op>
void ForEachIn(const std::vector<TMainObject*>& list, Op op) {
    for (size_t i = 0; i < list.size(); ++i) op(*list[i]);
}

}  // namespace

TMainScene::TMainScene() {
    Name = "MainScene";
    Alpha = true;
    SetVisible(true);
    // The root is its own scene, so AddItem hands this scene to every object added under it.
    scene_ = this;
}

// Cleared here, since the Clear that ~TResource calls is TResource's own, which leaves these lists
// and FPS pointers alone.
TMainScene::~TMainScene() { Clear(); }

void TMainScene::Frame(float seconds) {
    // Animation first, so the frame draws the state of the same time step.
    Animate(seconds);
    Render();
}

TMainObject* TMainScene::FindObject(std::string_view path) { return TResourceLoader::FindObject(this, path); }

void TMainScene::SetVisibleByPath(std::string_view path, bool visible) {
    if (TMainObject* object = FindObject(path)) object->SetVisible(visible);
}

TCustomOpenGL* TMainScene::Context() const { return Application ? Application->Context() : nullptr; }

TDefViewport* TMainScene::DefaultViewport() const { return Application ? Application->DefaultViewport() : nullptr; }

TMainObject* TMainScene::AddItem(std::unique_ptr<TMainObject> object) {
    // The lists follow ProcessOptions as they are when the object is added; setting them later
    // moves it into or out of no list. Objects added deeper in the tree join no list.
    TMainObject* added = TResource::AddItem(std::move(object));
    if (added->ProcessOptions & poRender) renderList_.push_back(added);
    if (added->ProcessOptions & poAnimation) animationList_.push_back(added);
    if (added->ProcessOptions & poEvents) eventList_.push_back(added);
    return added;
}

std::unique_ptr<TMainObject> TMainScene::RemoveItem(TMainObject* object) {
    std::unique_ptr<TMainObject> removed = TResource::RemoveItem(object);
    // Every list, whatever the options say now: options changed after the
    // object joined must not leave a pointer to it behind.
    Erase(renderList_, object);
    Erase(animationList_, object);
    Erase(eventList_, object);
    if (object == fpsFont_) fpsFont_ = nullptr;
    if (object == fpsString_) fpsString_ = nullptr;
    // Only poSelect is kept, so an object added back through AddItem joins no list until its
    // options are set again, for example by AddChild.
    if (removed) removed->ProcessOptions &= TProcessOptions(~(poRender | poAnimation | poEvents));
    return removed;
}

void TMainScene::Clear() {
    // Emptied before the items go, so each RemoveItem in the base Clear finds nothing left to
    // erase.
    renderList_.clear();
    animationList_.clear();
    eventList_.clear();
    fpsFont_ = nullptr;
    fpsString_ = nullptr;
    TResource::Clear();
}

void TMainScene::Animate(float seconds) {
    ForEachIn(animationList_, [&](TMainObject& object) { object.Animate(seconds); });
}

void TMainScene::HandleEvent(const TSceneEvent& event) {
    ForEachIn(eventList_, [&](TMainObject& object) { object.HandleEvent(event); });
}

void TMainScene::Render() {
    if (!Visible()) return;
    // Back faces culled and the shared render state reset before each frame; objects then draw in
    // the order they were added with poRender.
    if (TCustomOpenGL* context = Context()) context->SetCullFace(true);
    RenderState().ResetRenderState();
    ForEachIn(renderList_, [](TMainObject& object) { object.Render(); });
}

void TMainScene::RenderSelect() {
    if (TCustomOpenGL* context = Context()) {
        // Blending, texturing and lighting off, so that selection draws plain shapes; the scene's
        // own Visible is not tested here.
        context->SetBlend(false);
        context->SetTexture2D(false);
        context->SetLighting(false);
    }
    ForEachIn(renderList_, [](TMainObject& object) { object.RenderSelect(); });
}

void TMainScene::ResetAnimation() {
    ForEachIn(animationList_, [](TMainObject& object) { object.ResetAnimation(); });
}

void TMainScene::LoadSettings() {
    if (Application) SetShowFPS(Application->ReadOptionBool(kShowFPSName, false));
    TResource::LoadSettings();
}

void TMainScene::SaveSettings() {
    if (Application) Application->WriteOptionBool(kShowFPSName, showFPS_);
    TResource::SaveSettings();
}

void TMainScene::SetShowFPS(bool on) {
    showFPS_ = on;
    // Font and string are built once; turning the display off later only hides the string. If the
    // string is removed, RemoveItem clears its pointer and the next call with on builds both anew.
    if (on && !fpsString_) {
        auto font = std::make_unique<TSceneFont>();
        font->Name = "FpsFont";
        font->FontOptions |= foSoften | foFixedView;
        font->DisableAll();
        // Only the characters that SetFPS writes are enabled: the digits, the blank and "fps".
        font->EnableString(" fps0123456789");
        font->FontCellSize = 32;
        font->ViewWidth = 1024;
        font->ViewHeight = 768;
        // Options 0: the font joins none of the scene's per-frame lists; only the string is
        // rendered.
        fpsFont_ = static_cast<TSceneFont*>(AddChild(std::move(font), 0));
        auto text = std::make_unique<TSceneString>();
        text->Name = "FpsStr";
        text->Font = fpsFont_;
        text->SetVisible(false);
        text->SetPosition(16, 732);
        fpsString_ = static_cast<TSceneString*>(AddChild(std::move(text), poRender));
    }
    if (fpsString_) fpsString_->SetVisible(on);
}

void TMainScene::SetFPS(int32_t fps) {
    // Updated only while shown; a value of 60 gives "60 fps".
    if (fpsString_ && fpsString_->Visible()) fpsString_->Text = IntToStr(fps) + " fps";
}

}  // namespace calidor
