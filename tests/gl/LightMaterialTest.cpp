// TGLLight and TGLMaterial: dirty masks, lazy Apply, light indices and the
// presets, checked against a real Mesa context.
#include <gtest/gtest.h>

#include "core/Error.h"
#include "gl/GLLights.h"
#include "gl/GLMaterials.h"
#include "support/GLTestContext.h"

namespace calidor {
namespace {

using test::GLContextTest;

std::array<float, 4> GLMaterial(GLenum face, GLenum name) {
    std::array<float, 4> v{};
    glGetMaterialfv(face, name, v.data());
    return v;
}

std::array<float, 4> GLLight(GLenum light, GLenum name) {
    std::array<float, 4> v{};
    glGetLightfv(light, name, v.data());
    return v;
}

TEST(Material, NewMaterialIsAllDirtyAndSettersMarkTheirBits) {
    TGLMaterialList list(nullptr);
    TGLMaterial* m = list.Add();
    // 0x3B is the OR of the five setter bits checked below (0x01 | 0x02 | 0x08 | 0x10 | 0x20), so
    // a new material starts with every parameter pending.
    EXPECT_EQ(m->DirtyMask(), 0x3B);
    EXPECT_EQ(m->Ambient(), (TColor{0.2f, 0.2f, 0.2f, 1}));
    EXPECT_EQ(m->Diffuse(), (TColor{0.8f, 0.8f, 0.8f, 1}));
    EXPECT_TRUE(m->Front());
    EXPECT_FALSE(m->Back());
    // There is no context, so Apply only clears the mask.
    m->Apply();  // no context: the calls go nowhere, the mask is cleared
    EXPECT_EQ(m->DirtyMask(), 0);
    struct Case {
        void (*set)(TGLMaterial&);
        int32_t bit;
    } cases[] = {
        {[](TGLMaterial& x) { x.SetAmbient({}); }, 0x01},  {[](TGLMaterial& x) { x.SetDiffuse({}); }, 0x02},
        {[](TGLMaterial& x) { x.SetSpecular({}); }, 0x08}, {[](TGLMaterial& x) { x.SetEmission({}); }, 0x10},
        {[](TGLMaterial& x) { x.SetShininess(5); }, 0x20}, {[](TGLMaterial& x) { x.SetFront(true); }, 0x3B},
        {[](TGLMaterial& x) { x.SetBack(true); }, 0x3B},
    };
    // Each case calls Apply first so the mask starts at zero, and afterwards holds only what that
    // one setter marked. SetFront and SetBack re-mark all five bits at once.
    for (const Case& c : cases) {
        m->Apply();
        c.set(*m);
        EXPECT_EQ(m->DirtyMask(), c.bit);
    }
}

// With neither flag set, Face() still yields GL_BACK, as the last case expects.
TEST_F(GLContextTest, MaterialFacesAndLazyApply) {
    struct Case {
        bool front, back;
        GLenum face;
    } cases[] = {{true, true, GL_FRONT_AND_BACK}, {true, false, GL_FRONT}, {false, true, GL_BACK}, {false, false, GL_BACK}};
    for (const Case& c : cases) {
        TGLMaterial* m = OpenGL().Materials().Add();
        m->SetFront(c.front);
        m->SetBack(c.back);
        EXPECT_EQ(m->Face(), c.face);
    }

    // This is OpenGL's initial diffuse material. None of the materials above was applied, so the
    // front face still holds it.
    const std::array<float, 4> grey{0.8f, 0.8f, 0.8f, 1};
    TGLMaterial* back = OpenGL().Materials().Add();
    back->SetFront(false);
    back->SetBack(true);
    back->SetDiffuse({1, 0, 0, 1});
    // Only the back face receives the pending parameters, because the face is back only.
    back->Apply();
    EXPECT_EQ(GLMaterial(GL_BACK, GL_DIFFUSE), (std::array<float, 4>{1, 0, 0, 1}));
    EXPECT_EQ(GLMaterial(GL_FRONT, GL_DIFFUSE), grey);  // untouched

    // Only dirty parameters are sent: a change made behind the material's
    // back survives an Apply that has nothing dirty for it.
    glMaterialfv(GL_BACK, GL_AMBIENT, std::array<float, 4>{0, 0, 1, 1}.data());
    // The Apply above cleared the mask, so shininess (0x20) is now the only dirty bit.
    back->SetShininess(10);
    back->Apply();
    EXPECT_EQ(GLMaterial(GL_BACK, GL_AMBIENT), (std::array<float, 4>{0, 0, 1, 1}));
    float shininess = 0;
    glGetMaterialfv(GL_BACK, GL_SHININESS, &shininess);
    EXPECT_EQ(shininess, 10);
    // ApplyAll ignores the mask and resends every parameter, so the default ambient overwrites the
    // one written directly to GL.
    back->ApplyAll();
    EXPECT_EQ(GLMaterial(GL_BACK, GL_AMBIENT), (std::array<float, 4>{0.2f, 0.2f, 0.2f, 1}));
}

// The list sets the light model up itself, so these values are present without any call from the
// test.
TEST_F(GLContextTest, MaterialListSetsUpTheLightModel) {
    EXPECT_TRUE(OpenGL().Materials().SetupLightModel);
    EXPECT_TRUE(OpenGL().Materials().SeparateSpecularSupported);
    EXPECT_EQ(OpenGL().GetInt(GL_LIGHT_MODEL_LOCAL_VIEWER), 1);
    EXPECT_EQ(OpenGL().GetInt(GL_LIGHT_MODEL_COLOR_CONTROL), GL_SEPARATE_SPECULAR_COLOR);
}

TEST_F(GLContextTest, NinthLightSharesIndexZeroWhenEightAreInUse) {
    TGLLightList& lights = OpenGL().Lights();
    // The index checks below depend on exactly eight GL lights.
    ASSERT_EQ(lights.MaxLights(), 8);  // Mesa's GL_MAX_LIGHTS
    std::vector<TGLLight*> all;
    // Nine lights are made, one more than there are GL light indices.
    for (int i = 0; i < 9; ++i) {
        all.push_back(lights.Add());
        EXPECT_EQ(all.back()->LightIndex(), i);  // its position in the list until enabled
    }
    // Enabling hands out the free indices in list order. The ninth light finds none free and falls
    // back to 0, sharing GL_LIGHT0 with the first light.
    for (TGLLight* light : all) light->Enable();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(all[static_cast<size_t>(i)]->LightIndex(), i);
        EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + static_cast<GLenum>(i)));
    }
    EXPECT_EQ(all[8]->LightIndex(), 0);
    // Bit i marks GL_LIGHTi as taken, so 0xFF means all eight are taken.
    EXPECT_EQ(lights.IndicesInUse(), 0xFFu);

    all[3]->Disable();
    EXPECT_FALSE(glIsEnabled(GL_LIGHT3));
    // Disabling releases the index: 0xFF with bit 3 (0x08) cleared gives 0xF7.
    EXPECT_EQ(lights.IndicesInUse(), 0xF7u);
    TGLLight* another = lights.Add();
    another->Enable();
    EXPECT_EQ(another->LightIndex(), 3);  // the freed index is taken again
}

TEST_F(GLContextTest, LightApplySendsEverythingOnceAnythingChanged) {
    TGLLight* light = OpenGL().Lights().Add();
    light->SetDirection({0, -1, 0});
    light->SetDiffuse({0.5f, 0.25f, 1, 1});
    light->Enable();
    // Enable also applied the light, which cleared every dirty bit.
    EXPECT_EQ(light->DirtyMask(), 0);
    const GLenum gl = GL_LIGHT0 + static_cast<GLenum>(light->LightIndex());
    EXPECT_EQ(GLLight(gl, GL_DIFFUSE), (std::array<float, 4>{0.5f, 0.25f, 1, 1}));
    EXPECT_EQ(GLLight(gl, GL_POSITION), (std::array<float, 4>{0, 1, 0, 0}));  // infinite: -Direction, w 0

    // The point preset and the new position dirty the light. The diffuse written straight to GL
    // below is not dirty in the object.
    light->SetPointStyle();
    light->SetPosition({1, 2, 3});
    glLightfv(gl, GL_DIFFUSE, std::array<float, 4>{0, 0, 0, 1}.data());
    light->Apply();  // one bit dirty, all parameters sent
    EXPECT_EQ(GLLight(gl, GL_POSITION), (std::array<float, 4>{1, 2, 3, 1}));
    EXPECT_EQ(GLLight(gl, GL_DIFFUSE), (std::array<float, 4>{0.5f, 0.25f, 1, 1}));
    float cutoff = 0;
    glGetLightfv(gl, GL_SPOT_CUTOFF, &cutoff);
    // The point preset's spot cutoff of 180 reached GL along with the rest.
    EXPECT_EQ(cutoff, 180);

    glLightfv(gl, GL_DIFFUSE, std::array<float, 4>{0, 0, 0, 1}.data());
    light->Apply();  // nothing dirty: nothing sent
    EXPECT_EQ(GLLight(gl, GL_DIFFUSE), (std::array<float, 4>{0, 0, 0, 1}));
}

TEST(Light, NothingReachesGLWithoutAnActiveContext) {
    TCustomOpenGL openGL;  // never activated
    TGLLight* light = openGL.Lights().Add();
    light->Enable();
    // Without an active context, Enable does not take effect, and Apply leaves every bit (kAll)
    // set in the mask.
    EXPECT_FALSE(light->Enabled());
    light->Apply();
    EXPECT_EQ(light->DirtyMask(), TGLLight::kAll);
    try {
        // MaxLights queries GL through GetInt, which throws Error with this message on a context
        // that was never activated.
        openGL.Lights().MaxLights();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "TCustomOpenGL.GetInt error: OpenGL is not activated!");
    }
}

TEST(Light, PresetsSetTheirParameters) {
    TCustomOpenGL openGL;
    TGLLight* light = openGL.Lights().Add();
    light->SetDirection({1, 0, 0});
    light->SetSpotExponent(4);
    light->SetSpotCutoff(30);
    light->SetLinearAttenuation(2);

    light->SetDirectionalStyle();  // only Infinite
    EXPECT_FALSE(light->Infinite());
    EXPECT_EQ(light->SpotCutoff(), 30);

    // The point preset resets the spot exponent and the cutoff.
    light->SetPointStyle();
    EXPECT_FALSE(light->Infinite());
    EXPECT_EQ(light->SpotExponent(), 0);
    EXPECT_EQ(light->SpotCutoff(), 180);
    EXPECT_EQ(light->LinearAttenuation(), 2);  // not part of the point preset

    // The parallel point preset sets Infinite, makes the constant attenuation 1 and the linear
    // attenuation 0, and puts the position at the origin.
    light->SetParallelPointStyle();
    EXPECT_TRUE(light->Infinite());
    EXPECT_EQ(light->LinearAttenuation(), 0);
    EXPECT_EQ(light->ConstantAttenuation(), 1);
    EXPECT_EQ(light->Position(), (TVector{0, 0, 0}));

    light->SetParallelStyle();
    EXPECT_EQ(light->Position(), (TVector{1e37f, 0, 0}));
    EXPECT_EQ(light->QuadraticAttenuation(), 0);
}

// SetAmbient writes to GL at once, with no Apply step.
TEST_F(GLContextTest, LightListSetsTheGlobalAmbient) {
    std::array<float, 4> ambient{};
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient.data());
    EXPECT_EQ(ambient, (std::array<float, 4>{0, 0, 0, 1}));  // set at context creation
    OpenGL().Lights().SetAmbient({0.25f, 0.5f, 0.75f, 1});
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient.data());
    EXPECT_EQ(ambient, (std::array<float, 4>{0.25f, 0.5f, 0.75f, 1}));
}

// TGLItemPtr owns the first light. Resetting it destroys the light, and destruction unlinks it, so
// the count drops and the other light moves to index 0.
TEST(GLItems, DestroyingAnItemRemovesItFromItsList) {
    TCustomOpenGL openGL;
    TGLLightList& lights = openGL.Lights();
    TGLItemPtr<TGLLight> owned(lights.Add());
    TGLLight* kept = lights.Add();
    ASSERT_EQ(lights.Count(), 2);
    owned.reset();
    ASSERT_EQ(lights.Count(), 1);
    EXPECT_EQ(lights.Item(0), kept);
    // Clear empties the list, including the light held only through the raw pointer.
    lights.Clear();
    EXPECT_EQ(lights.Count(), 0);
}

}  // namespace
}  // namespace calidor
