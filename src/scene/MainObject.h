// TMainObject, the base of every scene object with its virtual operations, and
// TResource, the container that owns its items and loads them from scene files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace calidor {

class TMainScene;
class TResource;
class TResourceLoader;

// The per-frame lists of the root scene an object joins when it is added
// directly to the root ("ProcessOptions" in scene files).
enum TProcessOption : uint8_t { poRender = 1, poAnimation = 2, poEvents = 4, poSelect = 8 };
using TProcessOptions = uint8_t;  // a set of TProcessOption bits

// A message handed to the objects of the scene's event list.
struct TSceneEvent {
    uint32_t Message = 0;
    uintptr_t WParam = 0;
    intptr_t LParam = 0;
};

class TMainObject {
public:
    TMainObject() = default;
    // An object destroyed while it has an owner first leaves the owner.
    virtual ~TMainObject();
    TMainObject(const TMainObject&) = delete;
    TMainObject& operator=(const TMainObject&) = delete;

    // The name the class is registered under, written as "Type".
    virtual const char* ClassName() const { return "TMainObject"; }

    virtual void SetVisible(bool visible) { visible_ = visible; }
    bool Visible() const { return visible_; }
    // "Visible" and "Alpha" as booleans.
    virtual void SaveToLoader(TResourceLoader& loader);
    virtual void LoadFromLoader(TResourceLoader& loader);
    virtual void HandleEvent(const TSceneEvent& event);
    // seconds: the time since the previous frame.
    virtual void Animate(float seconds);
    // If visible: BeginRender, RenderOpaque, RenderAlpha when Alpha, EndRender.
    virtual void Render();
    virtual void RenderSelect();
    virtual void ResetAnimation();
    virtual void BeginRender();
    virtual void EndRender();
    virtual void RenderOpaque();
    virtual void RenderAlpha();
    // Loads this object's selection name, then draws it plainly.
    virtual void RenderNamed();
    // User settings, from and to the host's settings store.
    virtual void LoadSettings();
    virtual void SaveSettings();

    TResource* Owner() const { return owner_; }
    TMainScene* Scene() const { return scene_; }

    // How deeply the per-frame passes nest from this object down through its
    // items and the objects it refers to (1: neither). Loading keeps it
    // bounded, so that no scene file can run a frame out of stack.
    int PassDepth() const { return passDepth_; }
    // Raises it to at least `depth`, and each owner's to one more than its item's.
    void RaisePassDepth(int depth);

    // Set before the object joins a container and kept while it is in one:
    // containers find their items by name through an index.
    std::string Name;
    bool Alpha = false;
    TProcessOptions ProcessOptions = 0;

protected:
    // Loads the selection name that identifies this object (selection mode).
    void LoadSelectionName();

private:
    friend class TResource;
    friend class TMainScene;

    bool visible_ = true;
    TResource* owner_ = nullptr;
    TMainScene* scene_ = nullptr;
    int passDepth_ = 1;
};

class TResource : public TMainObject {
public:
    TResource();
    ~TResource() override;
    const char* ClassName() const override { return "TResource"; }

    int Count() const { return int(items_.size()); }
    TMainObject* Item(int index) const { return items_.at(size_t(index)).get(); }
    int Capacity() const { return capacity_; }
    // A hint for the number of items; never less than Count.
    void SetCapacity(int capacity);
    // The first item named exactly `name` (case-sensitive), or null.
    TMainObject* FindItem(std::string_view name) const;

    // Takes the object (its Scene and Owner become this container's) and
    // returns it; null raises "TResource.AddItem error: Add nil Object failed".
    virtual TMainObject* AddItem(std::unique_ptr<TMainObject> object);
    // Sets the object's ProcessOptions, then AddItem.
    TMainObject* AddChild(std::unique_ptr<TMainObject> object, TProcessOptions options);
    // Takes the object out of the items without destroying it and hands it
    // back (null when it is not an item).
    virtual std::unique_ptr<TMainObject> RemoveItem(TMainObject* object);
    // Destroys the last n items (all when n exceeds Count), each taken out
    // through RemoveItem first, so that it leaves whatever lists hold it.
    void DeleteLastItems(int n);
    // Destroys every item.
    virtual void Clear();
    virtual void Rebuild() {}
    // The container's keys and items from its own scene file, and back.
    virtual void LoadFromSource();
    virtual void SaveToSource();
    // The items listed in the loader's current section ("Count" of them in
    // sections Name1, Name2, ...), and back.
    void LoadItems(TResourceLoader& loader);
    void SaveItems(TResourceLoader& loader);

    void SaveToLoader(TResourceLoader& loader) override;
    void LoadFromLoader(TResourceLoader& loader) override;
    void Animate(float seconds) override;
    void RenderOpaque() override;
    void RenderAlpha() override;
    void RenderSelect() override;
    void ResetAnimation() override;
    void LoadSettings() override;
    void SaveSettings() override;

    // False for containers that generate their items instead of loading them.
    bool LoadsItems = true;
    // Base folder of the file names this container and its items hold.
    std::string Path = ".\\";
    // When set, the container's keys and items come from that scene file.
    std::string SourceName;
    bool PreloadItems = false;

private:
    friend class TMainObject;
    // Calls op on every item; items may be removed on the way.
    template <typename Op>
    void ForEachItem(Op op);

    std::vector<std::unique_ptr<TMainObject>> items_;
    // The first item of each name: scene files refer to objects by name, and
    // a file may hold very many.
    std::unordered_map<std::string, TMainObject*> firstByName_;
    int capacity_ = 0;
};

// A material container: a TResource under a name of its own.
class TSceneMaterialList : public TResource {
public:
    const char* ClassName() const override { return "TSceneMaterialList"; }
};

}  // namespace calidor
