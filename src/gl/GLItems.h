// TGLItem and TGLItemList: the GL objects that live in one rendering context
// and the lists of the context that own them.
#pragma once

#include <memory>
#include <vector>

namespace calidor {

class TCustomOpenGL;
class TGLItemList;

// One object of a rendering context. Its list owns it; destroying an item any
// other way (delete, or a TGLItemPtr going out of scope) removes it from its
// list first, so the list never frees it twice.
class TGLItem {
public:
    explicit TGLItem(TGLItemList* owner) : owner_(owner) {}
    virtual ~TGLItem();
    TGLItem(const TGLItem&) = delete;
    TGLItem& operator=(const TGLItem&) = delete;

    TGLItemList* Owner() const { return owner_; }
    // The owning list's rendering context (nullptr when detached).
    TCustomOpenGL* OpenGL() const;

private:
    friend class TGLItemList;
    TGLItemList* owner_;
};

// Holds an item whose lifetime another object controls (a scene texture's GL
// texture, say): resetting it destroys the item and removes it from its list.
// The list still frees whatever is left when it goes, so such holders must
// let go of their items before the rendering context is destroyed.
template <typename T>
using TGLItemPtr = std::unique_ptr<T>;

// Base of the lists a rendering context owns. Destroying the list destroys
// its items (each is detached first).
class TGLItemList {
public:
    TGLItemList(TCustomOpenGL* openGL, int capacity);
    virtual ~TGLItemList();
    TGLItemList(const TGLItemList&) = delete;
    TGLItemList& operator=(const TGLItemList&) = delete;

    // Called by the context after each creation of a GL context: queries
    // extensions and sets the list's initial GL state. Nothing in the base.
    virtual void ContextCreated() {}

    TCustomOpenGL* OpenGL() const { return openGL_; }
    int Count() const { return static_cast<int>(items_.size()); }
    TGLItem* Item(int index) const { return items_.at(static_cast<size_t>(index)).get(); }
    // Destroys every item.
    void Clear();

protected:
    // Takes the new item into the list and returns it.
    template <typename T>
    T* Adopt(std::unique_ptr<T> item) {
        T* raw = item.get();
        items_.push_back(std::move(item));
        return raw;
    }

private:
    friend class TGLItem;
    // Drops the list's ownership of an item that is being destroyed.
    void Detach(TGLItem* item);

    TCustomOpenGL* openGL_;
    bool clearing_ = false;
    std::vector<std::unique_ptr<TGLItem>> items_;
};

}  // namespace calidor
