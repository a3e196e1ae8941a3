// TGLItem and TGLItemList: ownership of a context's GL objects.
#include "gl/GLItems.h"

#include <algorithm>

namespace calidor {

TGLItem::~TGLItem() {
    if (owner_) owner_->Detach(this);
}

TCustomOpenGL* TGLItem::OpenGL() const { return owner_ ? owner_->OpenGL() : nullptr; }

TGLItemList::TGLItemList(TCustomOpenGL* openGL, int capacity) : openGL_(openGL) {
    items_.reserve(static_cast<size_t>(std::max(capacity, 0)));
}

TGLItemList::~TGLItemList() { Clear(); }

void TGLItemList::Clear() {
    // Take each item out before freeing it, from the last. While clearing, an
    // item's destructor still sees its list (to reach the context) but does
    // not search it.
    clearing_ = true;
    while (!items_.empty()) {
        std::unique_ptr<TGLItem> item = std::move(items_.back());
        items_.pop_back();
        item.reset();
    }
    clearing_ = false;
}

void TGLItemList::Detach(TGLItem* item) {
    if (clearing_) return;
    // Items are mostly destroyed in reverse order of creation: search from the end.
    auto found = std::find_if(items_.rbegin(), items_.rend(), [item](const auto& p) { return p.get() == item; });
    if (found == items_.rend()) return;
    found->release();
    items_.erase(std::next(found).base());
    item->owner_ = nullptr;
}

}  // namespace calidor
