// The scene object model: ownership and the root's lists, the per-frame
// passes, lights, the transforms of visual objects and sprite lists read back
// from a real OpenGL context (Mesa), and the render-state cache.
#include "SceneTestSupport.h"

#include "core/Error.h"
#include "scene/RenderState.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cmath>

namespace calidor {
namespace {

using test::LoadedScene;
using test::TProbe;

// Creates a TProbe with the given name and hands ownership to the container through AddChild with
// the given options. The raw pointer it returns stays valid only while the container still owns
// the probe.
TProbe* AddProbe(TResource& container, const std::string& name, TProcessOptions options) {
    auto probe = std::make_unique<TProbe>();
    probe->Name = name;
    return static_cast<TProbe*>(container.AddChild(std::move(probe), options));
}

// --- ownership and lists ---

TEST(SceneObjects, RootListsFollowTheOptionsOfDirectItems) {
    // A TProbe counts each render, animate, event and settings call it gets. The counters show
    // which root list each probe joined: poRender joins the render list, poAnimation the animation
    // list and poEvents the event list.
    TMainScene scene;
    TProbe* drawn = AddProbe(scene, "drawn", poRender);
    TProbe* animated = AddProbe(scene, "animated", poAnimation);
    TProbe* both = AddProbe(scene, "both", poRender | poAnimation | poEvents);
    // The container is added with default options. Its child "deep" asks for render and animation,
    // but it sits one level below the root.
    auto* container = static_cast<TResource*>(scene.AddItem(std::make_unique<TResource>()));
    TProbe* deep = AddProbe(*container, "deep", poRender | poAnimation);

    // Frame(0.25) drives the render and animation lists and hands the seconds to each animated
    // item. HandleEvent reaches only event-list items, so "both" is the only probe whose events
    // count is 1.
    scene.Frame(0.25f);
    scene.HandleEvent(TSceneEvent{});
    EXPECT_EQ(drawn->rendered, 1);
    EXPECT_EQ(drawn->animated, 0);
    EXPECT_EQ(animated->rendered, 0);
    EXPECT_EQ(animated->animated, 1);
    EXPECT_FLOAT_EQ(animated->lastSeconds, 0.25f);
    EXPECT_EQ(both->rendered, 1);
    EXPECT_EQ(both->animated, 1);
    EXPECT_EQ(both->events, 1);
    EXPECT_EQ(deep->rendered + deep->animated, 0) << "only direct items of the root join its lists";
    // The render list keeps the order in which items were added, drawn then both; the
    // animation-only probe and the container are not in it.
    EXPECT_EQ(scene.RenderList(), (std::vector<TMainObject*>{drawn, both}));

    // Unlike the lists, LoadSettings walks the whole tree, so "deep" gets it even though it is in
    // no list.
    scene.LoadSettings();
    EXPECT_EQ(deep->settingsLoaded, 1) << "settings reach every item";
}

TEST(SceneObjects, DestroyedItemsLeaveTheirOwnerAndEveryList) {
    TMainScene scene;
    // "gone" sits in all three lists. Deleting it through plain delete must unhook it from the
    // owner and from each list without any call on the scene.
    TProbe* gone = AddProbe(scene, "gone", poRender | poAnimation | poEvents);
    TProbe* stays = AddProbe(scene, "stays", poRender | poAnimation);
    TProbe* changed = AddProbe(scene, "changed", poRender | poAnimation);
    delete gone;  // an item destroyed any way removes itself
    // With options cleared before deletion, removal cannot use the current options to decide which
    // lists to leave. The asserts below show "changed" still left both the render and the
    // animation lists.
    changed->ProcessOptions = 0;  // options changed after joining the lists
    delete changed;
    EXPECT_EQ(scene.Count(), 1);
    EXPECT_EQ(scene.RenderList(), std::vector<TMainObject*>{stays});
    EXPECT_EQ(scene.AnimationList(), std::vector<TMainObject*>{stays});
    EXPECT_TRUE(scene.EventList().empty());
    scene.Frame(0.1f);  // would touch freed objects otherwise (ASan)
    EXPECT_EQ(stays->animated, 1);

    // RemoveItem hands ownership back as a unique_ptr. It also detaches the item (Owner becomes
    // null) and clears its options, so no list keeps it. A second removal of an item the scene no
    // longer owns returns null.
    std::unique_ptr<TMainObject> removed = scene.RemoveItem(stays);
    ASSERT_EQ(removed.get(), stays);
    EXPECT_EQ(stays->Owner(), nullptr);
    EXPECT_EQ(stays->ProcessOptions, 0);
    EXPECT_TRUE(scene.RenderList().empty());
    EXPECT_EQ(scene.RemoveItem(stays), nullptr);
}

TEST(SceneObjects, DeletingTheRootsLastItemsTakesThemOutOfEveryList) {
    TMainScene scene;
    TProbe* stays = AddProbe(scene, "stays", poRender | poAnimation | poEvents);
    AddProbe(scene, "drawn", poRender);
    AddProbe(scene, "animated", poAnimation | poEvents);
    // Items are numbered by order of adding, so DeleteLastItems(2) destroys "drawn" and
    // "animated", the last two, and keeps only "stays".
    scene.DeleteLastItems(2);
    EXPECT_EQ(scene.Count(), 1);
    EXPECT_EQ(scene.RenderList(), std::vector<TMainObject*>{stays});
    EXPECT_EQ(scene.AnimationList(), std::vector<TMainObject*>{stays});
    EXPECT_EQ(scene.EventList(), std::vector<TMainObject*>{stays});
    scene.Frame(0.1f);  // would call freed objects otherwise (ASan)
    scene.HandleEvent(TSceneEvent{});
    // One frame and one event give one render, one animate and one event to the survivor: 1 + 1 +
    // 1 = 3.
    EXPECT_EQ(stays->rendered + stays->animated + stays->events, 3);
    // Asking for 5 deletions with one item left deletes that one and does not fail. The Frame
    // after it runs on three empty lists.
    scene.DeleteLastItems(5);
    EXPECT_TRUE(scene.RenderList().empty() && scene.AnimationList().empty() && scene.EventList().empty());
    scene.Frame(0.1f);
}

TEST(SceneObjects, ContainersOwnTheirItems) {
    TMainScene scene;
    // The lambda returns the message of the Error thrown for a null item, or an empty string if
    // nothing was thrown, so a missing throw fails the comparison instead of escaping.
    EXPECT_EQ([&] {
        try {
            scene.AddItem(nullptr);
        } catch (const Error& e) {
            return std::string(e.what());
        }
        return std::string();
    }(),
              "TResource.AddItem error: Add nil Object failed");

    auto* container = static_cast<TResource*>(scene.AddItem(std::make_unique<TResource>()));
    // The names sit at indexes a=0, b=1, c=2, b=3, d=4. FindItem matches case-sensitively, which
    // is why "B" is not found.
    for (const char* name : {"a", "b", "c", "b", "d"}) AddProbe(*container, name, 0);
    EXPECT_EQ(container->FindItem("b"), container->Item(1)) << "the first of a name";
    EXPECT_EQ(container->FindItem("B"), nullptr);
    TMainObject* secondB = container->Item(3);
    // Removing index 1 takes out the first "b", leaving a, c, b, d, so the lookup now reaches the
    // second "b", now at index 2.
    container->RemoveItem(container->Item(1));  // the next of the name is found now
    EXPECT_EQ(container->FindItem("b"), secondB);
    // Index 1 is now "c". Removing it leaves a, b, d.
    container->RemoveItem(container->Item(1));  // another name: "b" stays found
    EXPECT_EQ(container->FindItem("b"), secondB);
    AddProbe(*container, "b", 0);  // a later one does not hide the first
    EXPECT_EQ(container->FindItem("b"), secondB);
    // The list is a, b, d, b. Deleting the last three removes both "b" entries and "d" and leaves
    // only "a".
    container->DeleteLastItems(3);
    EXPECT_EQ(container->Count(), 1);
    EXPECT_EQ(container->FindItem("b"), nullptr);
    EXPECT_EQ(container->FindItem("d"), nullptr);
    EXPECT_EQ(container->FindItem("a"), container->Item(0));
    container->DeleteLastItems(10);
    EXPECT_EQ(container->Count(), 0);
    EXPECT_EQ(container->FindItem("a"), nullptr);

    // A tree built apart joins the scene when it is added.
    auto built = std::make_unique<TResource>();
    // While the tree is unattached, its items have no scene. Adding the tree passes the scene down
    // to nested children, not only to the item added.
    TProbe* inner = AddProbe(*built, "inner", 0);
    EXPECT_EQ(inner->Scene(), nullptr);
    scene.AddItem(std::move(built));
    EXPECT_EQ(inner->Scene(), &scene);

    container->SetCapacity(0x7FFFFFFF);  // a hint, never an allocation
    EXPECT_EQ(container->Capacity(), 0x7FFFFFFF);
}

TEST(SceneObjects, HiddenContainersAreStillAnimated) {
    // Load reads INI-style text. The root's items are the sections MainScene1..Count, and a
    // container's children are the sections named after it plus an index, such as Hidden1.
    // RegisterProbeClass lets Type=TProbe resolve.
    LoadedScene s;
    test::RegisterProbeClass();
    s.Load(
        "[MainScene]\nCount=2\n"
        "[MainScene1]\nType=TResource\nName=Hidden\nProcessOptions=[Render,Animation]\nCount=1\n"
        "[Hidden1]\nType=TProbe\nName=P\n"
        "[MainScene2]\nType=TResource\nName=Shown\nProcessOptions=[Render,Animation]\nVisible=1\nCount=1\n"
        "[Shown1]\nType=TProbe\nName=Q\n");
    auto* hidden = s.Find<TProbe>("Hidden/P");
    auto* shown = s.Find<TProbe>("Shown/Q");
    ASSERT_TRUE(hidden && shown);
    EXPECT_FALSE(s.Find("Hidden")->Visible()) << "a plain container is invisible unless its section says so";
    // Both containers carry the Animation option, so both probes animate. Only Shown, whose
    // section sets Visible=1, passes the opaque draw on to its child.
    s.scene->Frame(0.5f);
    EXPECT_EQ(hidden->animated, 1);
    EXPECT_EQ(hidden->opaque, 0);
    EXPECT_EQ(shown->animated, 1);
    EXPECT_EQ(shown->opaque, 1);

    // With the root hidden, the second frame still animates (animated becomes 2), while the opaque
    // count stays at 1.
    s.scene->SetVisible(false);
    s.scene->Frame(0.5f);
    EXPECT_EQ(shown->opaque, 1) << "an invisible root draws nothing";
    EXPECT_EQ(shown->animated, 2);
}

TEST(SceneObjects, VisualReferenceCyclesDrawAndAnimateOnce) {
    // A scene file may point a visual back at its own container.
    LoadedScene s;
    test::RegisterProbeClass();
    s.Load(
        "[MainScene]\nCount=1\n"
        "[MainScene1]\nType=TMainVisualObjectList\nName=Loop\nProcessOptions=[Render,Animation]\nCount=2\n"
        "[Loop1]\nType=TProbe\nName=P\n"
        "[Loop2]\nType=TMainVisualObject\nName=Self\nVisual=Loop/Self\n");
    auto* self = s.Find<TMainVisualObject>("Loop/Self");
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->Visual, self);
    s.Find<TMainVisualObjectList>("Loop")->Visual = self;
    s.scene->Frame(0.1f);
    self->Render();
    self->Animate(0.1f);
}

// --- lights ---

TEST(SceneLights, StyleIsFoundBySubstring) {
    // "ParallelPoint" contains "Parallel" and "Point", yet it yields lsParallelPoint. Matching is
    // case-sensitive, as "parallel" shows, and a text matching no style gives lsAmbient.
    const std::pair<const char*, TLightStyle> cases[] = {
        {"ParallelPoint", lsParallelPoint}, {"Parallel", lsParallel}, {"MyPointLight", lsPoint},
        {"Directional", lsDirectional},     {"Spot", lsAmbient},      {"parallel", lsAmbient}};
    for (auto [text, style] : cases) EXPECT_EQ(TMainLight::StyleFromText(text), style) << text;
}

TEST(SceneLights, LightOutsideASceneFails) {
    // This light has no owning scene. FAIL runs only if CreateGLLight returns without throwing.
    TMainLight light;
    try {
        light.CreateGLLight(lsPoint);
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "TMainLight.CreateGLLight error: MainScene is nil!");
    }
}

// Each test gets a fresh GL context, the probe class and a LoadedScene bound to that OpenGL
// object. Both matrices start as identity, so matrices read back hold only what the scene applied.
class SceneGLTest : public test::GLContextTest {
protected:
    void SetUp() override {
        test::GLContextTest::SetUp();
        test::RegisterProbeClass();
        s = std::make_unique<LoadedScene>(&OpenGL());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override {
        // The scene is dropped first, while the context still exists.
        s.reset();
        test::GLContextTest::TearDown();
    }
    // A depth of 1 means only the base matrix is left on that stack, so every push was popped.
    static int StackDepth(GLenum which) {
        GLint depth = 0;
        glGetIntegerv(which, &depth);
        return depth;
    }
    std::unique_ptr<LoadedScene> s;
};

TEST_F(SceneGLTest, LightsSwitchOnOffAndSetTheAmbientColour) {
    s->Load(
        "[MainScene]\nCount=3\n"
        "[MainScene1]\nType=TMainLight\nName=Fire\nProcessOptions=[Render]\nLightStyle=Point\n"
        "Diffuse=1,0.5,0.25,1\nPosition=0,-2,-22\n"
        "[MainScene2]\nType=TMainLight\nName=Room\nProcessOptions=[Render]\nLightStyle=Ambient\n"
        "Ambient=0.25,0.125,0.5,1\n"
        "[MainScene3]\nType=TMainLight\nName=Off\nProcessOptions=[Render]\nLightStyle=Parallel\nEnabled=0\n");
    auto* fire = s->Find<TMainLight>("Fire");
    auto* off = s->Find<TMainLight>("Off");
    ASSERT_TRUE(fire && off && fire->GLLight() && off->GLLight());
    EXPECT_FALSE(fire->GLLight()->Infinite()) << "Point preset";
    EXPECT_TRUE(off->GLLight()->Infinite()) << "Parallel preset";

    s->scene->Render();
    // The light's index is an offset from GL_LIGHT0. Its diffuse green of 0.5 comes from
    // Diffuse=1,0.5,0.25,1.
    const GLenum fireLight = GL_LIGHT0 + GLenum(fire->GLLight()->LightIndex());
    EXPECT_TRUE(glIsEnabled(fireLight));
    float diffuse[4];
    glGetLightfv(fireLight, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[1], 0.5f);
    float ambient[4];
    // The light-model ambient comes from the "Room" light's Ambient=0.25,0.125,0.5,1: red 0.25,
    // blue 0.5.
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
    EXPECT_FLOAT_EQ(ambient[0], 0.25f);
    EXPECT_FLOAT_EQ(ambient[2], 0.5f);
    EXPECT_FALSE(off->GLLight()->Enabled());
    // The ambient light drew after the point light: its colour is the scene colour.
    EXPECT_FLOAT_EQ(RenderState().SceneColor.b, 0.5f);

    // Clearing Enabled and drawing again switches the GL light off.
    fire->Enabled = false;
    s->scene->Render();
    EXPECT_FALSE(glIsEnabled(fireLight));
}

TEST_F(SceneGLTest, RootLevelVisualObjectAppliesItsTransformTwiceNested) {
    // Mesh has no ProcessOptions line, and after one Render its opaque count is exactly 1.
    s->Load(
        "[MainScene]\nCount=2\n"
        "[MainScene1]\nType=TProbe\nName=Mesh\nAlpha=1\n"
        "[MainScene2]\nType=TMainVisualObject\nName=Placed\nProcessOptions=[Render]\nAlpha=1\n"
        "VisualOptions=[Position]\nPosition=1,2,3\nVisual=Mesh\n");
    auto* mesh = s->Find<TProbe>("Mesh");
    s->scene->Render();
    ASSERT_EQ(mesh->opaque, 1);
    ASSERT_EQ(mesh->alpha, 1);
    // The Position is 1,2,3, but the translation read back is 2,4,6, double the position. The
    // alpha pass records the same z of 6.
    EXPECT_FLOAT_EQ(mesh->modelView[12], 2);
    EXPECT_FLOAT_EQ(mesh->modelView[13], 4);
    EXPECT_FLOAT_EQ(mesh->modelView[14], 6);
    EXPECT_FLOAT_EQ(mesh->alphaModelView[14], 6);
    EXPECT_EQ(StackDepth(GL_MODELVIEW_STACK_DEPTH), 1) << "every push popped";
}

TEST_F(SceneGLTest, VisualOptionsApplyRotationAndScaleInOrder) {
    s->Load(
        "[MainScene]\nCount=2\n"
        "[MainScene1]\nType=TProbe\nName=Mesh\n"
        "[MainScene2]\nType=TResource\nName=Group\nVisible=1\nProcessOptions=[Render]\nCount=2\n"
        "[Group1]\nType=TMainVisualObject\nName=Turned\nVisualOptions=[Position,Rotation,Scale]\n"
        "Position=10,0,0\nAngles=0,90,0\nScale=2,3,4\nVisual=Mesh\n"
        "[Group2]\nType=TMainVisualObject\nName=Plain\nVisualOptions=[]\nPosition=5,5,5\nVisual=Mesh\n");
    auto* mesh = s->Find<TProbe>("Mesh");
    auto* turned = s->Find<TMainVisualObject>("Group/Turned");
    // The counter is reset and Turned is drawn directly, so the matrix read back is Turned's
    // alone.
    mesh->opaque = 0;
    turned->RenderOpaque();
    // x' = R_y(90) * (2x, 3y, 4z) + (10, 0, 0): the x axis goes to -z scaled by 2.
    EXPECT_NEAR(mesh->modelView[0], 0, 1e-6);
    EXPECT_NEAR(mesh->modelView[2], -2, 1e-6);
    EXPECT_NEAR(mesh->modelView[5], 3, 1e-6);
    EXPECT_NEAR(mesh->modelView[8], 4, 1e-6);
    EXPECT_NEAR(mesh->modelView[12], 10, 1e-6);

    // Group draws Turned and then Plain, so the probe last records Plain's matrix. Its empty
    // VisualOptions ignore Position=5,5,5.
    s->scene->Render();  // the container draws each item once
    EXPECT_NEAR(mesh->modelView[12], 0, 1e-6) << "[] pushes no matrix and moves nothing";
    EXPECT_EQ(StackDepth(GL_MODELVIEW_STACK_DEPTH), 1);
}

TEST_F(SceneGLTest, SpriteListDrawsInItsOverlayProjection) {
    s->Load(
        "[MainScene]\nCount=2\n"
        "[MainScene1]\nType=TProbe\nName=Mesh\n"
        "[MainScene2]\nType=TMainSpriteList\nName=Overlay\nProcessOptions=[Render]\nPosition=16,32,99\n"
        "ViewWidth=800\nViewHeight=600\nCount=1\n"
        "[Overlay1]\nType=TMainVisualObject\nName=Digit\nVisualOptions=[Position]\nPosition=1,2,3\nVisual=Mesh\n");
    auto* mesh = s->Find<TProbe>("Mesh");
    // Depth test, culling and a camera translation of 100 are set before the render, so the checks
    // afterwards show the overlay restored them.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(100, 100, 100);  // the camera: replaced inside the overlay
    s->scene->Render();
    ASSERT_EQ(mesh->opaque, 1);
    // x and y add the list's origin to the item's position (16+1, 32+2), while z holds only the
    // item's 3; the list's 99 does not appear.
    EXPECT_FLOAT_EQ(mesh->modelView[12], 17) << "once relative to the list's origin";
    EXPECT_FLOAT_EQ(mesh->modelView[13], 34);
    EXPECT_FLOAT_EQ(mesh->modelView[14], 3);
    // These are orthographic terms: 2/800 and 2/600 scale the view to clip space, -2/200 gives a
    // depth span of 200, and the -1 translations put the left and bottom edges at 0.
    EXPECT_FLOAT_EQ(mesh->projection[0], 2.0f / 800);
    EXPECT_FLOAT_EQ(mesh->projection[5], 2.0f / 600);
    EXPECT_FLOAT_EQ(mesh->projection[10], -2.0f / 200);
    EXPECT_FLOAT_EQ(mesh->projection[12], -1);
    EXPECT_FLOAT_EQ(mesh->projection[13], -1);

    // Both matrices are back, the model-view one selected, depth and culling on.
    float modelView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    EXPECT_FLOAT_EQ(modelView[12], 100);
    EXPECT_EQ(StackDepth(GL_PROJECTION_STACK_DEPTH), 1);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GLint(GL_MODELVIEW));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}

// --- the render-state cache ---

// Counts the GL calls the cache makes, passing them on to the real driver.
struct CountingGL {
    // The counters are static and never reset, so each check compares a difference from a saved
    // "before".
    static inline const GLEntryPoints* real = nullptr;
    static inline int enable = 0, disable = 0, depthMask = 0, blendFunc = 0, alphaFunc = 0, color = 0;
    static void Enable(GLenum cap) { ++enable, real->glEnable(cap); }
    static void Disable(GLenum cap) { ++disable, real->glDisable(cap); }
    static void DepthMask(GLboolean on) { ++depthMask, real->glDepthMask(on); }
    static void BlendFunc(GLenum s, GLenum d) { ++blendFunc, real->glBlendFunc(s, d); }
    static void AlphaFunc(GLenum f, GLclampf r) { ++alphaFunc, real->glAlphaFunc(f, r); }
    static void Color4fv(const GLfloat* c) { ++color, real->glColor4fv(c); }
    static int Calls() { return enable + disable + depthMask + blendFunc + alphaFunc + color; }
};

// Counts BindTexture calls, so the cache's skipping of repeated binds can be seen.
struct FakeTexture : IRenderTexture {
    void BindTexture() override { ++binds; }
    int binds = 0;
};

// MaterialApplied reports the "applied" flag, which the test can clear to mark the material as
// changed. DiffuseAlpha is a fixed 0.5, read back as the alpha of the current colour.
struct FakeMaterial : IRenderMaterial {
    void ApplyMaterial() override { ++applies, applied = true; }
    bool MaterialApplied() const override { return applied; }
    float DiffuseAlpha() const override { return 0.5f; }
    int applies = 0;
    bool applied = false;
};

class RenderStateTest : public test::GLContextTest {
protected:
    // Copies the real entry table, swaps six entries for the counting wrappers and makes the copy
    // current, so calls made through it are counted and still reach the driver. The cache is reset
    // so that it starts from its known state.
    void SetUp() override {
        test::GLContextTest::SetUp();
        counting = OpenGL().Entries();
        CountingGL::real = &OpenGL().Entries();
        counting.glEnable = CountingGL::Enable;
        counting.glDisable = CountingGL::Disable;
        counting.glDepthMask = CountingGL::DepthMask;
        counting.glBlendFunc = CountingGL::BlendFunc;
        counting.glAlphaFunc = CountingGL::AlphaFunc;
        counting.glColor4fv = CountingGL::Color4fv;
        SetCurrentGL(&counting);
        RenderState().ResetRenderState();
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_TEXTURE_2D);
    }
    void TearDown() override {
        // The real table is restored before the context is torn down, so the counting copy is no
        // longer current.
        SetCurrentGL(&OpenGL().Entries());
        RenderState().ResetRenderState();
        test::GLContextTest::TearDown();
    }
    GLEntryPoints counting;
};

TEST_F(RenderStateTest, RepeatedRequestsCostNoGLCalls) {
    TRenderState& state = RenderState();
    int before = CountingGL::Calls();
    // From the reset state, blending without alpha test costs three calls and turns depth writes
    // off.
    state.SetBlendMode(true, false);
    EXPECT_EQ(CountingGL::Calls() - before, 3);  // depth mask, blend function, enable
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_FALSE(depthMask);

    before = CountingGL::Calls();
    state.SetBlendMode(true, false);
    EXPECT_EQ(CountingGL::Calls(), before);

    state.SetBlendMode(true, true);
    EXPECT_EQ(CountingGL::Calls() - before, 3);  // depth mask, alpha function, enable
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    // The alpha test compares against a fixed reference of 0.05.
    GLfloat reference = 0;
    glGetFloatv(GL_ALPHA_TEST_REF, &reference);
    EXPECT_FLOAT_EQ(reference, 0.05f);

    before = CountingGL::Calls();
    state.SetBlendMode(false, false);
    EXPECT_EQ(CountingGL::Calls() - before, 3);  // depth mask and two disables
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));

    // Reset forgets the cache without touching GL: the next request is sent.
    glEnable(GL_BLEND);
    before = CountingGL::Calls();
    state.ResetRenderState();
    EXPECT_EQ(CountingGL::Calls(), before);
    state.SetBlendMode(false, false);
    EXPECT_EQ(CountingGL::Calls(), before) << "false is what a reset cache holds";
    // Going to true and back makes the cache send a disable again, which brings GL back in line.
    state.SetBlendMode(true, false);
    state.SetBlendMode(false, false);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(RenderStateTest, TexturesAndMaterialsAreSentOnlyWhenTheyChange) {
    TRenderState& state = RenderState();
    FakeTexture first, second;
    int before = CountingGL::enable;
    // Binding the same texture twice binds it once and enables texturing once. A different texture
    // is bound without another enable, and null turns texturing off.
    state.BindSceneTexture(&first);
    state.BindSceneTexture(&first);
    EXPECT_EQ(first.binds, 1);
    EXPECT_EQ(CountingGL::enable - before, 1);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    state.BindSceneTexture(&second);
    EXPECT_EQ(second.binds, 1);
    EXPECT_EQ(CountingGL::enable - before, 1) << "texturing was on already";
    state.BindSceneTexture(nullptr);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

    FakeMaterial material;
    // The colour sent is the SceneColor's RGB with the material's diffuse alpha: (1, 0.5, 0.25,
    // 0.5), sent once for two identical requests.
    state.SceneColor = {1, 0.5f, 0.25f, 1};
    before = CountingGL::color;
    state.ApplyGroupMaterial(&material);
    state.ApplyGroupMaterial(&material);
    EXPECT_EQ(material.applies, 1);
    EXPECT_EQ(CountingGL::color - before, 1);
    float current[4];
    glGetFloatv(GL_CURRENT_COLOR, current);
    EXPECT_FLOAT_EQ(current[1], 0.5f);
    EXPECT_FLOAT_EQ(current[3], 0.5f) << "the material's diffuse alpha";

    material.applied = false;  // changed since: sent again
    state.ApplyGroupMaterial(&material);
    EXPECT_EQ(material.applies, 2);
    // With no material, the SceneColor's own alpha of 1 is sent.
    state.ApplyGroupMaterial(nullptr);
    glGetFloatv(GL_CURRENT_COLOR, current);
    EXPECT_FLOAT_EQ(current[3], 1.0f);
}

TEST_F(RenderStateTest, SceneResetsTheCacheEveryFrame) {
    TRenderState& state = RenderState();
    // The cache is left with blending and alpha test on. A FakeSceneHost bound to the OpenGL
    // object serves as the scene's Application. After one Render the cache reports both off and
    // culling is enabled.
    state.SetBlendMode(true, true);
    test::FakeSceneHost host(&OpenGL());
    TMainScene scene;
    scene.Application = &host;
    scene.Render();
    EXPECT_FALSE(state.Blend());
    EXPECT_FALSE(state.AlphaTest());
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
}

}  // namespace
}  // namespace calidor
