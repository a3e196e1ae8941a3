// Helpers of the scene tests: a fake host (context, no viewport, settings in a
// map), a probe object that counts its calls and records the GL matrices it is
// drawn with, scene files written to a temporary folder, and a dump of a tree.
#pragma once

#include "assets/TempFolder.h"
#include "gl/CustomOpenGL.h"
#include "gl/GLApi.h"
#include "gl/GLLights.h"
#include "scene/MainLight.h"
#include "scene/MainScene.h"
#include "scene/ResourceLoader.h"
#include "scene/SceneHost.h"
#include "scene/SceneRegistry.h"
#include "scene/SpriteList.h"
#include "scene/VisualObjects.h"

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace calidor::test {

// Stands in for the application that owns a scene. Every option lives as text in the public map
// `settings`, so a test can preset options before loading and inspect them after saving. Booleans
// are stored as "-1" or "0", and integers as decimal text.
class FakeSceneHost : public ISceneHost {
public:
    // Without a context of its own it makes an inactive one (lights can be
    // loaded, nothing is drawn).
    explicit FakeSceneHost(TCustomOpenGL* context = nullptr)
        : owned_(context ? nullptr : std::make_unique<TCustomOpenGL>()), context_(context ? context : owned_.get()) {}

    TCustomOpenGL* Context() const override { return context_; }
    // No default viewport is ever offered, so code that draws through one gets null here.
    TDefViewport* DefaultViewport() const override { return nullptr; }
    std::string ReadOptionString(const std::string& name, const std::string& defaultValue) override {
        auto found = settings.find(name);
        return found == settings.end() ? defaultValue : found->second;
    }
    bool ReadOptionBool(const std::string& name, bool defaultValue) override {
        // Any stored text other than exactly "0" reads as true. For example, "1", "-1" and "yes"
        // are all true. A true default is passed down as "-1".
        return ReadOptionString(name, defaultValue ? "-1" : "0") != "0";
    }
    int32_t ReadOptionInteger(const std::string& name, int32_t defaultValue) override {
        // The stored text goes through std::stoi, so "42" gives 42. Text that does not start with
        // a number throws std::invalid_argument.
        return std::stoi(ReadOptionString(name, std::to_string(defaultValue)));
    }
    void WriteOptionString(const std::string& name, const std::string& value) override { settings[name] = value; }
    void WriteOptionBool(const std::string& name, bool value) override { settings[name] = value ? "-1" : "0"; }
    void WriteOptionInteger(const std::string& name, int32_t value) override { settings[name] = std::to_string(value); }

    // Keys are the option names exactly as the scene code asks for them, for example "Textures
    // Quality" or "T2 TextureName".
    std::map<std::string, std::string> settings;

private:
    // Set only when no context was passed in. It must be declared before context_, because
    // context_'s initializer reads owned_.get(), and members are initialized in declaration order.
    std::unique_ptr<TCustomOpenGL> owned_;
    // Whichever context is in use: the caller's, or the inactive one held in owned_.
    TCustomOpenGL* context_;
};

// Counts its operations and records the matrices current when it is drawn.
class TProbe : public TMainObject {
public:
    const char* ClassName() const override { return "TProbe"; }
    void Animate(float seconds) override {
        ++animated;
        lastSeconds = seconds;
    }
    // Counts first, then calls TMainObject::Render, so whatever the base class does when rendering
    // still happens.
    void Render() override {
        ++rendered;
        TMainObject::Render();
    }
    void RenderOpaque() override {
        ++opaque;
        // Copies the modelview and projection matrices in effect at draw time, so a test can check
        // which transform the scene applied to this object.
        glGetFloatv(GL_MODELVIEW_MATRIX, modelView.data());
        glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
    }
    void RenderAlpha() override {
        ++alpha;
        // Only the modelview matrix is kept for the alpha pass.
        glGetFloatv(GL_MODELVIEW_MATRIX, alphaModelView.data());
    }
    void HandleEvent(const TSceneEvent&) override { ++events; }
    void LoadSettings() override { ++settingsLoaded; }

    int animated = 0, rendered = 0, opaque = 0, alpha = 0, events = 0, settingsLoaded = 0;
    float lastSeconds = 0;
    TMatrix modelView{}, projection{}, alphaModelView{};
};

// The name must match ClassName() so that a scene file's "Type=TProbe" builds this class. It is
// called before loading any scene that contains a probe.
inline void RegisterProbeClass() { RegisterSceneClass("TProbe", ConstructSceneObject<TProbe>); }

// A scene loaded from one scene file on disk.
struct LoadedScene {
    testing::TempFolder folder;
    FakeSceneHost host;
    // The scene is created empty, and the constructor points it at the host and the folder.
    std::unique_ptr<TMainScene> scene = std::make_unique<TMainScene>();

    explicit LoadedScene(TCustomOpenGL* context = nullptr) : host(context) {
        scene->Application = &host;
        // The trailing "/" lets file names from the scene file be appended directly to the folder
        // path.
        scene->Path = folder.Path().string() + "/";
        scene->SourceName = "scene.gsc";
        scene->SourceMode = smDisk;
    }
    // Each call overwrites scene.gsc and loads again into the same scene object, so a test can
    // reload in a loop.
    void Load(const std::string& text) {
        folder.Write("scene.gsc", text);
        scene->LoadFromSource();
    }
    // What the objects' save operations write, each in a section of its own
    // named after the object.
    std::string SavedKeys(std::initializer_list<TMainObject*> objects) const {
        // A separate loader writes to its own file, saved-keys.gsc, so the scene file on disk is
        // left unchanged.
        TResourceLoader writer;
        writer.Scene = scene.get();
        writer.FileName = folder.File("saved-keys.gsc");
        writer.OpenForWrite();
        for (TMainObject* object : objects) {
            // The section is set before each save so that each object's keys land under its own
            // name.
            writer.Section = object->Name;
            object->SaveToLoader(writer);
        }
        // Closed before reading, so that everything written is on disk when ReadText opens it.
        writer.Close();
        return test::ReadText(writer.FileName);
    }
    template <typename T = TMainObject>
    T* Find(const std::string& path) const {
        // Gives null both when no object has that path and when the object is not a T.
        return dynamic_cast<T*>(scene->FindObject(path));
    }
};

// Uses the loader's float formatting, so the text matches what a scene file would hold, for
// example "1,0,0.5".
inline std::string ShowVector(const TVector& v) {
    return TResourceLoader::FormatFloat(v.x) + "," + TResourceLoader::FormatFloat(v.y) + "," +
           TResourceLoader::FormatFloat(v.z);
}
inline std::string ShowColor(const TColor& c) {
    return TResourceLoader::FormatFloat(c.r) + "," + TResourceLoader::FormatFloat(c.g) + "," +
           TResourceLoader::FormatFloat(c.b) + "," + TResourceLoader::FormatFloat(c.a);
}

// One line per object, depth-first: what a scene file can say about it.
inline void DumpTree(const TMainObject& object, TResourceLoader& paths, std::ostringstream& out, int depth = 0) {
    // Indents two spaces per level, so a child of the root starts with two spaces.
    out << std::string(size_t(depth) * 2, ' ') << object.ClassName() << " " << object.Name
        << " options=" << int(object.ProcessOptions) << " visible=" << object.Visible() << " alpha=" << object.Alpha;
    if (auto* resource = dynamic_cast<const TResource*>(&object))
        out << " path=" << resource->Path << " source=" << (resource->SourceName.empty() ? "-" : "set")
            << " preload=" << resource->PreloadItems << " count=" << resource->Count();
    if (auto* visual = dynamic_cast<const TMainVisualObject*>(&object))
        out << " vo=" << int(visual->VisualOptions) << " pos=" << ShowVector(visual->Position)
            << " scale=" << ShowVector(visual->Scale) << " angles=" << ShowVector(visual->Angles)
            << " visual=" << paths.RefferenceToStr(visual->Visual);
    if (auto* list = dynamic_cast<const TMainVisualObjectList*>(&object))
        out << " visual=" << paths.RefferenceToStr(list->Visual);
    if (auto* sprites = dynamic_cast<const TMainSpriteList*>(&object))
        out << " pos=" << ShowVector(sprites->Position) << " view=" << sprites->ViewWidth << "x"
            << sprites->ViewHeight << " lighting=" << sprites->Lighting;
    if (auto* light = dynamic_cast<const TMainLight*>(&object)) {
        out << " style=" << TMainLight::StyleName(light->LightStyle()) << " enabled=" << light->Enabled;
        // A light may have no GL light yet; in that case only its style and enabled flag are
        // dumped.
        if (const TGLLight* gl = light->GLLight())
            out << " ambient=" << ShowColor(gl->Ambient()) << " diffuse=" << ShowColor(gl->Diffuse())
                << " position=" << ShowVector(gl->Position()) << " infinite=" << gl->Infinite()
                << " cutoff=" << gl->SpotCutoff() << " linear=" << gl->LinearAttenuation();
    }
    out << "\n";
    // Children come after the parent's line, each one level deeper, which gives a depth-first,
    // pre-order listing.
    if (auto* resource = dynamic_cast<const TResource*>(&object))
        for (int i = 0; i < resource->Count(); ++i) DumpTree(*resource->Item(i), paths, out, depth + 1);
}

// The scene itself is the root, at depth 0.
inline std::string DumpScene(TMainScene& scene) {
    TResourceLoader paths;
    paths.Scene = &scene;
    std::ostringstream out;
    DumpTree(scene, paths, out);
    return out.str();
}

}  // namespace calidor::test
