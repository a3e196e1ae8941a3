// The flame's model and its first picture (see Flame.h).
#include "Flame.h"

#include <cmath>

#include "File3dmWriter.h"
#include "fire/FlameClasses.h"
#include "Noise.h"
#include "Picture.h"

namespace calidor::artgen {

Material3dm FlameMaterial() {
    Material3dm material;
    material.Name = "Flame01";
    material.Ambient = {45.6662f, 16.6665f, 16.6665f};
    material.Diffuse = {129, 129, 129};
    material.Specular = {229.5f, 229.5f, 229.5f};
    material.SpecularLevel = 5;
    material.Glossiness = 25;
    material.DiffuseMap = "FLAME.jpg";
    material.OpacityMap = "FLAME.jpg";
    return material;
}

std::vector<uint8_t> FlameModel() {
    const Material3dm material = FlameMaterial();
    // A 200 x 200 square standing on the file's ground plane (Z up), facing
    // -Y, doubled by its transform.
    Object3dm quad;
    quad.Name = "Flame01";
    quad.MaterialName = "Flame01";
    quad.Matrix = {2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0};
    quad.Vertices = {{-100, 0, 200}, {-100, 0, 0}, {100, 0, 0}, {100, 0, 200}};
    quad.Normals = {{0, -1, 0}, {0, -1, 0}, {0, -1, 0}, {0, -1, 0}};
    quad.TexCoords = {{0.0f, 0.9995f}, {0.0f, 0.0f}, {0.9995f, 0.0f}, {0.9995f, 0.9995f}};
    quad.VertexFaces = {{1, 2, 3}, {1, 3, 4}};
    quad.TexFaces = {{1, 2, 3}, {1, 3, 4}};
    return Write3dm({material}, {quad});
}

Picture FlamePicture() {
    // Coloured through the fire simulation's own palette, in the settings
    // form's first colour ("Red Color").
    TFlame2D flame;
    flame.SetColorScheme(3);
    const auto colour = [&](float heat) {
        const TFlame2D::Pixel bgra = flame.Palette()[int32_t(Clamp01(heat) * float(TFlame2D::MaxHeat) + 0.5f)];
        return Rgb255(float((bgra >> 16) & 0xFF), float((bgra >> 8) & 0xFF), float(bgra & 0xFF));
    };
    Picture picture(flame.Width(), flame.Height());
    picture.Fill([&](float u, float v) {
        const float up = 1 - v;  // 0 at the bottom
        // Tongues of flame: heat falls with height, broken up by noise that
        // rises (stretched upwards) and sways sideways with height.
        const float sway = (Fractal(up * 2, 3.5f, 141, 2) - 0.5f) * 0.25f * up;
        const float tongues = Fractal((u + sway) * 9, up * 2.2f, 142, 4);
        const float edge = SmoothStep(0.0f, 0.12f, u) * SmoothStep(1.0f, 0.88f, u);
        float heat = (1.15f - 1.25f * up) * edge + (tongues - 0.5f) * 0.9f * up;
        heat *= SmoothStep(0.0f, 0.03f, up);  // the cooler fade at the very bottom
        return colour(heat);
    });
    return picture;
}

}  // namespace calidor::artgen
