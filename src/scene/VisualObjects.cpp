// Placed visual objects and visual object lists (see VisualObjects.h).
#include "scene/VisualObjects.h"

#include "gl/GLApi.h"
#include "scene/ResourceLoader.h"

namespace calidor {

namespace {

// These are the names the flags have in a scene file's bracketed set. voMatrix has no entry here.
const TSetNames kVisualOptionNames = {{"Position", voPosition}, {"Rotation", voRotation}, {"Scale", voScale}};

// Marks an object busy for a scope; false when it already was.
class Reentry {
public:
    // entered_ records whether the flag was clear on entry. Only that owner clears it in the
    // destructor, so a nested Reentry on the same flag leaves it set for the outer scope.
    explicit Reentry(bool& busy) : busy_(busy), entered_(!busy) { busy_ = true; }
    ~Reentry() {
        if (entered_) busy_ = false;
    }
    Reentry(const Reentry&) = delete;
    Reentry& operator=(const Reentry&) = delete;
    explicit operator bool() const { return entered_; }

private:
    bool& busy_;
    bool entered_;
};

}  // namespace

// --- TMainVisualObject ---

TMainVisualObject::TMainVisualObject() { ProcessOptions = poRender | poSelect; }

// Matrix is handed to glMultMatrixf, so it is column-major and elements 12 to 14 hold its
// translation.
TVector TMainVisualObject::GetPosition() const {
    if (VisualOptions & voMatrix) return {Matrix[12], Matrix[13], Matrix[14]};
    return Position;
}

void TMainVisualObject::LoadFromLoader(TResourceLoader& loader) {
    TMainObject::LoadFromLoader(loader);
    // Selection is switched on after the base read, whatever that read set.
    ProcessOptions |= poSelect;
    // A missing key gives Position and Rotation, the same as the field's default.
    VisualOptions = TVisualOptions(
        TResourceLoader::ParseSet(loader.ReadString("VisualOptions", "[Position,Rotation]"), kVisualOptionNames));
    Position = loader.ReadVector("Position", Position);
    Scale = loader.ReadVector("Scale", Scale);
    Angles = loader.ReadVector("Angles", Angles);
    Visual = loader.ReadReference("Visual", Visual);
}

void TMainVisualObject::SaveToLoader(TResourceLoader& loader) {
    TMainObject::SaveToLoader(loader);
    // With voMatrix set, the set is not written, so reading the file back yields the default
    // Position and Rotation.
    if (!(VisualOptions & voMatrix))
        loader.WriteString("VisualOptions", TResourceLoader::SetToString(VisualOptions, kVisualOptionNames));
    loader.WriteVector("Position", Position);
    loader.WriteVector("Scale", Scale);
    loader.WriteVector("Angles", Angles);
    loader.WriteReference("Visual", Visual);
}

void TMainVisualObject::BeginRender() {
    // Each nesting level keeps one bit saying whether it pushed, so EndRender pops only what its
    // own BeginRender pushed, even if VisualOptions changed in between. For example, depth 0 with
    // options 0 clears bit 0, and depth 1 with voPosition sets bit 1. Past 32 levels no bit is
    // kept.
    bool push = VisualOptions != 0;
    if (depth_ < 32) {
        if (push) pushed_ |= 1u << depth_;
        else pushed_ &= ~(1u << depth_);
    }
    ++depth_;
    if (!push) return;
    glPushMatrix();
    // Each call multiplies on the right, so the vertices are scaled first, then rotated, then
    // translated, then taken through Matrix.
    if (VisualOptions & voMatrix) glMultMatrixf(Matrix.data());
    if (VisualOptions & voPosition) glTranslatef(Position.x, Position.y, Position.z);
    if (VisualOptions & voRotation) {
        glRotatef(Angles.y, 0, 1, 0);
        glRotatef(Angles.x, 1, 0, 0);
        glRotatef(Angles.z, 0, 0, 1);
    }
    if (VisualOptions & voScale) glScalef(Scale.x, Scale.y, Scale.z);
}

void TMainVisualObject::EndRender() {
    // An EndRender with no matching BeginRender does nothing.
    if (depth_ == 0) return;
    --depth_;
    // Past 32 levels the present VisualOptions decide, which matches only when they have not
    // changed since BeginRender.
    bool pushed = depth_ < 32 ? (pushed_ >> depth_ & 1u) != 0 : VisualOptions != 0;
    if (pushed) glPopMatrix();
}

void TMainVisualObject::RenderOpaque() {
    // The guard is taken before the null test. An object that is already busy returns without
    // drawing, so a visual that refers back here cannot recurse.
    Reentry entry(busy_);
    if (!Visual || !entry) return;
    BeginRender();
    Visual->RenderOpaque();
    EndRender();
}

void TMainVisualObject::RenderAlpha() {
    Reentry entry(busy_);
    if (!Visual || !entry) return;
    BeginRender();
    Visual->RenderAlpha();
    EndRender();
}

void TMainVisualObject::RenderNamed() {
    Reentry entry(busy_);
    if (!Visual || !entry) return;
    // The selection name is loaded, but no transform is applied for the named pass.
    LoadSelectionName();
    Visual->RenderNamed();
}

void TMainVisualObject::Animate(float seconds) {
    Reentry entry(busy_);
    if (Visual && entry) Visual->Animate(seconds);
}

// --- TMainVisualObjectList ---

TMainVisualObjectList::TMainVisualObjectList() {
    ProcessOptions = poRender | poSelect;
    SetVisible(true);
}

void TMainVisualObjectList::LoadFromLoader(TResourceLoader& loader) {
    TResource::LoadFromLoader(loader);
    Visual = loader.ReadReference("Visual", Visual);
}

void TMainVisualObjectList::SaveToLoader(TResourceLoader& loader) {
    TResource::SaveToLoader(loader);
    loader.WriteReference("Visual", Visual);
}

void TMainVisualObjectList::Animate(float seconds) {
    Reentry entry(busy_);
    // The shared visual is animated once per call, and only when there is at least one item.
    if (Visual && Count() > 0 && entry) Visual->Animate(seconds);
}

void TMainVisualObjectList::Render() {
    if (!Visible()) return;
    BeginRender();
    RenderOpaque();
    // Alpha is refreshed from the visual every frame, so the alpha pass runs only while the visual
    // has alpha.
    Alpha = Visual && Visual->Alpha;
    if (Alpha) RenderAlpha();
    EndRender();
}

void TMainVisualObjectList::RenderOpaque() {
    Reentry entry(busy_);
    if (!Visual || !entry) return;
    // Each item supplies only its transform through BeginRender and EndRender, and the list's
    // Visual is drawn in its place. The guard is held for the whole loop, so the visual is entered
    // once per item but never recursively through this list.
    for (int i = 0; i < Count(); ++i) {
        TMainObject* item = Item(i);
        item->BeginRender();
        Visual->RenderOpaque();
        item->EndRender();
    }
}

void TMainVisualObjectList::RenderAlpha() {
    Reentry entry(busy_);
    // The alpha test is repeated here because RenderAlpha is public and can be reached without
    // Render.
    if (!Visual || !Visual->Alpha || !entry) return;
    for (int i = 0; i < Count(); ++i) {
        TMainObject* item = Item(i);
        item->BeginRender();
        Visual->RenderAlpha();
        item->EndRender();
    }
}

}  // namespace calidor
