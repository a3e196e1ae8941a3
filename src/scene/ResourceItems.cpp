// How containers load their items from scene files and write them back: the
// recursion down the tree of containers, and the one file per container that
// names a SourceName. Scene files are outside input, so the recursion is
// guarded against files and sections that include themselves and against
// trees too deep or too large to be a scene.
#include "core/Convert.h"
#include "core/Error.h"
#include "scene/MainObject.h"
#include "scene/MainScene.h"
#include "scene/ResourceLoader.h"

#include <algorithm>

namespace calidor {

namespace {

// Real scenes nest containers a few levels deep and hold hundreds of objects;
// these limits only stop hostile files before they exhaust stack or memory.
constexpr size_t kMaxNesting = 64;
constexpr int kMaxObjectsPerLoad = 1000000;

// Pushes a name on a stack of names in progress for the lifetime of a scope.
class InProgress {
public:
    InProgress(std::vector<std::string>& stack, std::string name) : stack_(stack) {
        stack_.push_back(std::move(name));
    }
    ~InProgress() { stack_.pop_back(); }
    InProgress(const InProgress&) = delete;
    InProgress& operator=(const InProgress&) = delete;

private:
    std::vector<std::string>& stack_;
};

bool Contains(const std::vector<std::string>& stack, const std::string& name) {
    return std::find(stack.begin(), stack.end(), name) != stack.end();
}

}  // namespace

void TResource::LoadItems(TResourceLoader& loader) {
    if (!LoadsItems) return;
    // Section names compare without case: [Things1] and [THINGS1] are one.
    std::string section = UpperCase(loader.Section);
    if (Contains(loader.activeSections_, section))
        throw Error("TResource.LoadItems error: Section " + loader.Section + " holds itself");
    if (loader.activeSections_.size() >= kMaxNesting)
        throw Error("TResource.LoadItems error: Containers nested too deeply at " + loader.Section);
    InProgress guard(loader.activeSections_, section);

    SetCapacity(loader.ReadInteger("Capacity", Capacity()));
    int32_t count = loader.ReadInteger("Count", 0);
    for (int32_t i = 1; i <= count; ++i) {
        loader.Section = Name + IntToStr(i);
        if (Scene() && ++Scene()->loadedObjects_ > kMaxObjectsPerLoad)
            throw Error("TResource.LoadItems error: Too many objects at " + loader.Section);
        TMainObject* object = AddItem(loader.CreateObject());
        {
            LoadingKeysOf keys(loader, *object);
            object->LoadFromLoader(loader);
        }
        auto* resource = dynamic_cast<TResource*>(object);
        if (!resource) continue;
        resource->SourceName = loader.ReadString("SourceName", "");
        if (!resource->SourceName.empty()) {
            resource->SourceName = CombinePath(resource->Path, resource->SourceName);
            resource->LoadFromSource();
        } else {
            resource->LoadItems(loader);
        }
    }
}

void TResource::SaveItems(TResourceLoader& loader) {
    if (!LoadsItems) return;
    loader.WriteInteger("Capacity", Capacity());
    loader.WriteInteger("Count", Count());
    for (int i = 0; i < Count(); ++i) {
        TMainObject* item = Item(i);
        loader.Section = Name + IntToStr(i + 1);
        loader.WriteObjectHeader(*item);
        auto* resource = dynamic_cast<TResource*>(item);
        if (resource && !resource->SourceName.empty()) {
            loader.WriteString("SourceName", resource->SourceName);
            resource->SaveToSource();
        } else {
            item->SaveToLoader(loader);
            if (resource) resource->SaveItems(loader);
        }
    }
}

void TResource::LoadFromSource() {
    TMainScene* scene = Scene();
    TSourceMode mode = scene ? scene->SourceMode : 0;
    if (mode == 0 || ((mode & smDisk) && SourceName.empty())) return;

    std::string fileName = CombinePath(Path, SourceName);
    // A file is entered once per container name; entering it again from
    // inside itself would never end.
    std::string source = UpperCase(fileName) + "|" + UpperCase(Name);
    if (Contains(scene->loadingSources_, source))
        throw Error("TResource.LoadFromSource error: " + fileName + " includes itself");
    if (scene->loadingSources_.size() >= kMaxNesting)
        throw Error("TResource.LoadFromSource error: Scene files nested too deeply at " + fileName);
    bool outermost = scene->loadingSources_.empty();
    if (outermost) scene->loadedObjects_ = 0;
    InProgress guard(scene->loadingSources_, source);

    Clear();
    auto makeLoader = [&](bool fromReader) {
        auto loader = std::make_unique<TResourceLoader>();
        loader->FromReader = fromReader;
        loader->FileName = fileName;
        loader->Section = Name;
        loader->Scene = scene;
        loader->OpenForRead();
        return loader;
    };
    std::unique_ptr<TResourceLoader> disk = (mode & smDisk) ? makeLoader(false) : nullptr;
    std::unique_ptr<TResourceLoader> reader = (mode & smReader) ? makeLoader(true) : nullptr;

    // The object's own keys: disk values win. The items: both files', disk first.
    if (reader) {
        LoadingKeysOf keys(*reader, *this);
        LoadFromLoader(*reader);
    }
    if (disk) {
        LoadingKeysOf keys(*disk, *this);
        LoadFromLoader(*disk);
    }
    if (disk) LoadItems(*disk);
    if (reader) LoadItems(*reader);
}

void TResource::SaveToSource() {
    TMainScene* scene = Scene();
    if (!scene || !(scene->SourceMode & smDisk) || SourceName.empty()) return;
    TResourceLoader loader;
    loader.FromReader = false;
    loader.FileName = CombinePath(Path, SourceName);
    loader.Section = Name;
    loader.Scene = scene;
    loader.OpenForWrite();
    loader.WriteObjectHeader(*this);
    SaveToLoader(loader);
    SaveItems(loader);
    loader.Close();
}

}  // namespace calidor
