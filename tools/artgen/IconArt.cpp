// The program's icon for desktop menus and screen-saver lists (calidor.svg):
// three nested flames, each outline traced from a formula with tongues of
// its own on either side, standing on two crossed logs. Drawn as a scalable
// picture, so one file serves every icon size.
#include "IconArt.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace calidor::artgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The centre of the flames' base and the view's size.
constexpr double kBaseX = 32, kBaseY = 50, kView = 64;

// One flame: its height and greatest width, the tongues that ripple its two
// sides (count along the height and how far they reach out) and a lean of
// the tip to the right (positive) or left.
struct Flame {
    double Height, Width;
    double LeftTongues, RightTongues, Reach;
    double Lean;
    const char* Gradient;  // id of its fill
};

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

// The half width at height s (0 at the base, 1 at the tip) on one side: a
// round belly narrowing to a point, with the side's tongues.
double HalfWidth(const Flame& f, double s, double tongues, double phase) {
    double body = f.Width / 2 * std::pow(std::sin(kPi * std::pow(s, 0.55)), 0.8) * std::pow(1 - s, 0.35);
    double tongue = f.Reach * f.Width * std::sin(tongues * kPi * s + phase) * s * (1 - s);
    return std::max(0.0, body + tongue);
}

// The outline from the tip down the right side, around the base and up the left.
std::string Outline(const Flame& f) {
    constexpr int kSteps = 48;
    std::string path;
    auto point = [&](double x, double y) {
        path += (path.empty() ? "M" : " L") + Number(x) + "," + Number(y);
    };
    auto center = [&](double s) { return kBaseX + f.Lean * s * s; };
    for (int i = kSteps; i >= 0; --i) {
        double s = double(i) / kSteps;
        point(center(s) + HalfWidth(f, s, f.RightTongues, 0.3), kBaseY - f.Height * s);
    }
    // The base: half an ellipse below the widest point's line.
    double base = f.Width * 0.22;
    for (int i = 1; i < kSteps / 2; ++i) {
        double a = kPi * i / (kSteps / 2);
        point(kBaseX + std::cos(a) * HalfWidth(f, 0.02, 0, 0), kBaseY + std::sin(a) * base);
    }
    for (int i = 0; i <= kSteps; ++i) {
        double s = double(i) / kSteps;
        point(center(s) - HalfWidth(f, s, f.LeftTongues, 1.9), kBaseY - f.Height * s);
    }
    return path + " Z";
}

std::string Gradient(const char* id, const char* bottom, const char* middle, const char* top) {
    return std::string("    <linearGradient id=\"") + id +
           "\" x1=\"0\" y1=\"1\" x2=\"0\" y2=\"0\">\n"
           "      <stop offset=\"0\" stop-color=\"" + bottom + "\"/>\n"
           "      <stop offset=\"0.5\" stop-color=\"" + middle + "\"/>\n"
           "      <stop offset=\"1\" stop-color=\"" + top + "\"/>\n"
           "    </linearGradient>\n";
}

// A log seen from the front at an angle: bark, and its lighter cut end with rings.
std::string Log(double angle, double endX) {
    std::string rotate = "rotate(" + Number(angle) + " 32 53)";
    return "  <g transform=\"" + rotate + "\">\n"
           "    <rect x=\"10\" y=\"49\" width=\"44\" height=\"8\" rx=\"4\" fill=\"url(#bark)\"/>\n"
           "    <ellipse cx=\"" + Number(endX) + "\" cy=\"53\" rx=\"2.6\" ry=\"4\" fill=\"#c08a55\"/>\n"
           "    <ellipse cx=\"" + Number(endX) + "\" cy=\"53\" rx=\"1.4\" ry=\"2.2\" fill=\"none\" "
           "stroke=\"#8a5a30\" stroke-width=\"0.5\"/>\n"
           "  </g>\n";
}

std::string IconSvg() {
    const Flame outer{44, 30, 3.0, 2.5, 0.35, 3, "outer"};
    const Flame middle{34, 22, 2.5, 3.2, 0.3, -2, "middle"};
    const Flame core{22, 12, 2.0, 2.0, 0.2, 1, "core"};
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(kView) + "\" height=\"" + Number(kView) +
        "\" viewBox=\"0 0 " + Number(kView) + " " + Number(kView) + "\">\n"
        "  <defs>\n" +
        Gradient("outer", "#f2641a", "#d8321a", "#a0141a") + Gradient("middle", "#ffc23a", "#ff8a1e", "#f0541a") +
        Gradient("core", "#fffbe6", "#ffe98a", "#ffc84a") +
        "    <linearGradient id=\"bark\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">\n"
        "      <stop offset=\"0\" stop-color=\"#7a4a26\"/>\n"
        "      <stop offset=\"1\" stop-color=\"#3e2412\"/>\n"
        "    </linearGradient>\n"
        "    <radialGradient id=\"glow\" cx=\"0.5\" cy=\"0.5\" r=\"0.5\">\n"
        "      <stop offset=\"0\" stop-color=\"#ff9a30\" stop-opacity=\"0.55\"/>\n"
        "      <stop offset=\"1\" stop-color=\"#ff6a10\" stop-opacity=\"0\"/>\n"
        "    </radialGradient>\n"
        "  </defs>\n"
        "  <ellipse cx=\"32\" cy=\"48\" rx=\"26\" ry=\"14\" fill=\"url(#glow)\"/>\n";
    for (const Flame* f : {&outer, &middle, &core})
        svg += "  <path d=\"" + Outline(*f) + "\" fill=\"url(#" + f->Gradient + ")\"/>\n";
    svg += Log(-12, 52) + Log(12, 12) + "</svg>\n";
    return svg;
}

}  // namespace

Assets MakeIcon() {
    std::string svg = IconSvg();
    return {{"calidor.svg", std::vector<std::uint8_t>(svg.begin(), svg.end())}};
}

}  // namespace calidor::artgen
