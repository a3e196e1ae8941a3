// TMainObject's default operations and TResource's ownership and passes (see
// MainObject.h). Loading and saving of items is in ResourceItems.cpp.
#include "scene/MainObject.h"

#include "core/Error.h"
#include "gl/DefViewport.h"
#include "scene/MainScene.h"
#include "scene/ResourceLoader.h"

#include <algorithm>

namespace calidor {

namespace {

// Reserving is only an optimisation: a hostile "Capacity" must not allocate.
constexpr int kMaxReserve = 4096;

}  // namespace

// --- TMainObject ---

TMainObject::~TMainObject() {
    if (owner_) owner_->RemoveItem(this).release();  // already being destroyed
}

void TMainObject::SaveToLoader(TResourceLoader& loader) {
    loader.WriteBool("Visible", visible_);
    loader.WriteBool("Alpha", Alpha);
}

void TMainObject::LoadFromLoader(TResourceLoader& loader) {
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

void TMainObject::LoadSettings() {}
void TMainObject::SaveSettings() {}

void TMainObject::LoadSelectionName() {
    TDefViewport* viewport = scene_ ? scene_->DefaultViewport() : nullptr;
    if (viewport && viewport->GLViewport()) viewport->GLViewport()->LoadName(this);
}

// --- TResource ---

TResource::TResource() { SetVisible(false); }

TResource::~TResource() { Clear(); }

void TResource::SetCapacity(int capacity) {
    capacity_ = std::max(capacity, Count());
    items_.reserve(size_t(std::min(capacity_, kMaxReserve)));
}

TMainObject* TResource::FindItem(std::string_view name) const {
    for (const auto& item : items_)
        if (item->Name == name) return item.get();
    return nullptr;
}

TMainObject* TResource::AddItem(std::unique_ptr<TMainObject> object) {
    if (!object) throw Error("TResource.AddItem error: Add nil Object failed");
    object->owner_ = this;
    // The whole subtree joins this container's scene, also when it was built
    // before it was added.
    std::vector<TMainObject*> pending{object.get()};
    while (!pending.empty()) {
        TMainObject* next = pending.back();
        pending.pop_back();
        next->scene_ = Scene();
        if (auto* container = dynamic_cast<TResource*>(next))
            for (auto& item : container->items_) pending.push_back(item.get());
    }
    items_.push_back(std::move(object));
    capacity_ = std::max(capacity_, Count());
    return items_.back().get();
}

TMainObject* TResource::AddChild(std::unique_ptr<TMainObject> object, TProcessOptions options) {
    if (object) object->ProcessOptions = options;
    return AddItem(std::move(object));
}

std::unique_ptr<TMainObject> TResource::RemoveItem(TMainObject* object) {
    auto found = std::find_if(items_.begin(), items_.end(), [&](const auto& item) { return item.get() == object; });
    if (found == items_.end()) return nullptr;
    std::unique_ptr<TMainObject> removed = std::move(*found);
    items_.erase(found);
    removed->owner_ = nullptr;
    return removed;
}

void TResource::DeleteLastItems(int n) {
    if (n <= 0) return;
    size_t keep = items_.size() - std::min(items_.size(), size_t(n));
    while (items_.size() > keep) {
        // Take the item out first, so its destructor finds no owner to call.
        std::unique_ptr<TMainObject> item = std::move(items_.back());
        items_.pop_back();
        item->owner_ = nullptr;
    }
}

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
    Path = loader.ReadString("Path", Owner() ? Owner()->Path : Path);
    PreloadItems = loader.ReadBool("PreloadItems", PreloadItems);
}

void TResource::Animate(float seconds) {
    ForEachItem([&](TMainObject& item) { item.Animate(seconds); });
}

void TResource::RenderOpaque() {
    if (!Visible()) return;
    BeginRender();
    ForEachItem([](TMainObject& item) {
        if (item.Visible()) item.RenderOpaque();
    });
    EndRender();
}

void TResource::RenderAlpha() {
    if (!Visible()) return;
    BeginRender();
    ForEachItem([](TMainObject& item) {
        if (item.Visible()) item.RenderAlpha();
    });
    EndRender();
}

void TResource::RenderSelect() {
    if (!Visible()) return;
    BeginRender();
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
