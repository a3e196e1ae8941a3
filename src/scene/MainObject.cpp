// TMainObject's default operations and TResource's ownership and passes (see
// MainObject.h). Loading and saving of items is in ResourceItems.cpp.
#include "scene/MainObject.h"

#include "core/Error.h"
#include "gl/DefViewport.h"
#include "scene/MainScene.h"
#include "scene/ResourceLoader.h"

#include <algorithm>
#include <iterator>

namespace calidor {

namespace {

// Reserving is only an optimisation: a hostile "Capacity" must not allocate.
constexpr int kMaxReserve = 4096;

}  // namespace

// --- TMainObject ---

TMainObject::~TMainObject() {
    // RemoveItem hands back a unique_ptr to this very object; release drops it without deleting
    // the object a second time.
    if (owner_) owner_->RemoveItem(this).release();  // already being destroyed
}

void TMainObject::SaveToLoader(TResourceLoader& loader) {
    loader.WriteBool("Visible", visible_);
    loader.WriteBool("Alpha", Alpha);
}

void TMainObject::LoadFromLoader(TResourceLoader& loader) {
    // Through the virtual SetVisible, so a subclass's override sees the loaded value; both keys
    // default to the current values.
    SetVisible(loader.ReadBool("Visible", visible_));
    Alpha = loader.ReadBool("Alpha", Alpha);
}

void TMainObject::HandleEvent(const TSceneEvent&) {}
void TMainObject::Animate(float) {}

void TMainObject::Render() {
    if (!visible_) return;
    BeginRender();
    RenderOpaque();
    if (Alpha) RenderAlpha();
    EndRender();
}

void TMainObject::RenderSelect() {
    // Selection goes through RenderNamed so that the drawing carries this object's name; without
    // poSelect in ProcessOptions nothing is drawn.
    if (!(ProcessOptions & poSelect) || !visible_) return;
    BeginRender();
    RenderNamed();
    EndRender();
}

void TMainObject::ResetAnimation() {}
void TMainObject::BeginRender() {}
void TMainObject::EndRender() {}
void TMainObject::RenderOpaque() {}
void TMainObject::RenderAlpha() {}

void TMainObject::RenderNamed() {
    LoadSelectionName();
    RenderOpaque();
    if (Alpha) RenderAlpha();
}

void TMainObject::RaisePassDepth(int depth) {
    // Walks up the owner chain, each owner needing one more than its item, and stops at the first
    // object already deep enough. Example: adding an item of depth 1 calls this with 2; a
    // container at 1 becomes 2, and its owner at 2 becomes 3.
    for (TMainObject* object = this; object != nullptr && object->passDepth_ < depth; object = object->owner_, ++depth)
        object->passDepth_ = depth;
}

void TMainObject::LoadSettings() {}
void TMainObject::SaveSettings() {}

void TMainObject::LoadSelectionName() {
    TDefViewport* viewport = scene_ ? scene_->DefaultViewport() : nullptr;
    if (viewport && viewport->GLViewport()) viewport->GLViewport()->LoadName(this);
}

// --- TResource ---

TResource::TResource() { SetVisible(false); }

// Clear destroys every item; the virtual calls inside it reach TResource's own versions here, as
// the derived part is already gone.
TResource::~TResource() { Clear(); }

void TResource::SetCapacity(int capacity) {
    // Never below Count; at most kMaxReserve slots are reserved, so SetCapacity(100000) records
    // 100000 but reserves 4096, and a negative value gives Count.
    capacity_ = std::max(capacity, Count());
    items_.reserve(size_t(std::min(capacity_, kMaxReserve)));
}

TMainObject* TResource::FindItem(std::string_view name) const {
    auto found = firstByName_.find(std::string(name));
    return found == firstByName_.end() ? nullptr : found->second;
}

TMainObject* TResource::AddItem(std::unique_ptr<TMainObject> object) {
    if (!object) throw Error("TResource.AddItem error: Add nil Object failed");
    object->owner_ = this;
    // The whole subtree joins this container's scene, also when it was built
    // before it was added.
    std::vector<TMainObject*> pending{object.get()};
    // An explicit stack instead of recursion, so a deep subtree costs no call depth.
    while (!pending.empty()) {
        TMainObject* next = pending.back();
        pending.pop_back();
        // Scene() is null while this container is in no scene, and the subtree then gets null as
        // well.
        next->scene_ = Scene();
        if (auto* container = dynamic_cast<TResource*>(next))
            for (auto& item : container->items_) pending.push_back(item.get());
    }
    TMainObject* added = object.get();
    items_.push_back(std::move(object));
    firstByName_.try_emplace(added->Name, added);
    capacity_ = std::max(capacity_, Count());
    // This container must be one deeper than the item it now holds.
    RaisePassDepth(added->passDepth_ + 1);
    return added;
}

TMainObject* TResource::AddChild(std::unique_ptr<TMainObject> object, TProcessOptions options) {
    if (object) object->ProcessOptions = options;
    return AddItem(std::move(object));
}

std::unique_ptr<TMainObject> TResource::RemoveItem(TMainObject* object) {
    // An object is an item once at most; the last items are the ones
    // most often taken out, so the search starts there.
    auto found = std::find_if(items_.rbegin(), items_.rend(), [&](const auto& item) { return item.get() == object; });
    if (found == items_.rend()) return nullptr;
    auto at = std::prev(found.base());
    std::unique_ptr<TMainObject> removed = std::move(*at);
    // erase returns the position after the removed item, which is where the search for the name's
    // next holder starts.
    at = items_.erase(at);
    auto indexed = firstByName_.find(removed->Name);
    if (indexed != firstByName_.end() && indexed->second == object) {
        // The next item of that name, if any, comes after the removed one.
        auto next = std::find_if(at, items_.end(), [&](const auto& item) { return item->Name == removed->Name; });
        if (next == items_.end()) firstByName_.erase(indexed);
        else indexed->second = next->get();
    }
    // Cleared so that destroying the returned object does not call back into RemoveItem.
    removed->owner_ = nullptr;
    return removed;
}

void TResource::DeleteLastItems(int n) {
    if (n <= 0) return;
    // Clamped: with 5 items, n = 2 keeps 3 and n = 7 keeps 0.
    size_t keep = items_.size() - std::min(items_.size(), size_t(n));
    // Taken out before it is destroyed, so its destructor finds no owner to call.
    while (items_.size() > keep) RemoveItem(items_.back().get());
}

// Goes through DeleteLastItems and so through the virtual RemoveItem, letting a derived container
// drop its own references as well.
void TResource::Clear() { DeleteLastItems(Count()); }

template <typename Op>
void TResource::ForEachItem(Op op) {
    // By index: an operation may remove items on the way.
    for (size_t i = 0; i < items_.size(); ++i) op(*items_[i]);
}

void TResource::SaveToLoader(TResourceLoader& loader) {
    TMainObject::SaveToLoader(loader);
    loader.WriteString("Path", Path);
    loader.WriteBool("PreloadItems", PreloadItems);
}

void TResource::LoadFromLoader(TResourceLoader& loader) {
    TMainObject::LoadFromLoader(loader);
    // Without a key, an item takes its owner's folder, and a container without an owner keeps its
    // own.
    Path = loader.ReadString("Path", Owner() ? Owner()->Path : Path);
    PreloadItems = loader.ReadBool("PreloadItems", PreloadItems);
}

void TResource::Animate(float seconds) {
    ForEachItem([&](TMainObject& item) { item.Animate(seconds); });
}

void TResource::RenderOpaque() {
    if (!Visible()) return;
    BeginRender();
    // Items are drawn through RenderOpaque directly, so a plain item's BeginRender and EndRender
    // are not called here; a nested container brackets itself.
    ForEachItem([](TMainObject& item) {
        if (item.Visible()) item.RenderOpaque();
    });
    EndRender();
}

void TResource::RenderAlpha() {
    if (!Visible()) return;
    BeginRender();
    // Every visible item's RenderAlpha is called, whatever its own Alpha flag.
    ForEachItem([](TMainObject& item) {
        if (item.Visible()) item.RenderAlpha();
    });
    EndRender();
}

void TResource::RenderSelect() {
    if (!Visible()) return;
    BeginRender();
    // No visibility test on the items here: each item's RenderSelect checks its own visibility and
    // poSelect.
    ForEachItem([](TMainObject& item) { item.RenderSelect(); });
    EndRender();
}

void TResource::ResetAnimation() {
    ForEachItem([](TMainObject& item) { item.ResetAnimation(); });
}

void TResource::LoadSettings() {
    ForEachItem([](TMainObject& item) { item.LoadSettings(); });
}

void TResource::SaveSettings() {
    ForEachItem([](TMainObject& item) { item.SaveSettings(); });
}

}  // namespace calidor
