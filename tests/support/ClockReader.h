// Reads the shipped digital clock off a picture of the screen, as a person
// would: for each place of "ClockResource/ClockObjects" it compares what the
// screen shows with every sprite the place could show, drawn as the clock
// draws it (the picture's white core in the clock colour, its outline black),
// and names the one that matches, or "-" when none does. The places and the
// sprites' cells come from the shipped scene file, the sprites from clock.bmp
// and ClockA.bmp.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets/Bitmap.h"
#include "assets/BmpFile.h"
#include "core/Convert.h"
#include "scene/ResourceLoader.h"
#include "support/Sandbox.h"

namespace calidor::test {

class ClockReader {
public:
    // The colour the shipped clock is drawn in.
    static constexpr double kRed = 255, kGreen = 120, kBlue = 40;

    explicit ClockReader(const std::string& dataFolder) {
        TResourceLoader scene;
        scene.FileName = dataFolder + "/clock.gsc";  // the clock of both scenes
        scene.OpenForRead();
        for (int i = 1;; ++i) {  // the overlay's view and offset
            scene.Section = "ClockResource" + IntToStr(i);
            std::string name = scene.ReadString("Name", "");
            if (name.empty()) break;
            if (name != "ClockObjects") continue;
            viewWidth_ = scene.ReadFloat("ViewWidth", 1024);
            viewHeight_ = scene.ReadFloat("ViewHeight", 768);
            offset_ = scene.ReadVector("Position", {});
        }
        for (int i = 1;; ++i) {
            scene.Section = "ClockSprites" + IntToStr(i);
            std::string name = scene.ReadString("Name", "");
            if (name.empty()) break;
            sprites_[name] = {scene.ReadInteger("StartU", 0), scene.ReadInteger("StartV", 0),
                              scene.ReadInteger("Width", 256), scene.ReadInteger("Height", 256)};
        }
        for (int i = 1;; ++i) {
            scene.Section = "ClockObjects" + IntToStr(i);
            std::string name = scene.ReadString("Name", "");
            if (name.empty()) break;
            places_[name] = {scene.ReadVector("Position", {}), scene.ReadVector("Scale", {1, 1, 1})};
        }
        colour_ = Decode(dataFolder + "/clock.bmp");
        alpha_ = Decode(dataFolder + "/ClockA.bmp");
    }

    // What the place shows on the screen (rows from the top): the best of the
    // candidate sprites, or "-" when none matches.
    std::string Read(const TBitmap& screen, const std::string& place, const std::vector<std::string>& candidates) const {
        std::string best = "-";
        double bestError = kMatchLimit;
        for (const std::string& sprite : candidates) {
            double error = Mismatch(screen, place, sprite);
            if (error < bestError) bestError = error, best = sprite;
        }
        return best;
    }
    std::string Digit(const TBitmap& screen, const std::string& place) const {
        return Read(screen, place, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"});
    }
    // "-9:05" at 09:05 ("-" for the hidden leading zero, ":" or " " for the colon).
    std::string Time(const TBitmap& screen) const {
        return Digit(screen, "time1") + Digit(screen, "time2") + (Read(screen, "time3", {":"}) == ":" ? ":" : " ") +
               Digit(screen, "time4") + Digit(screen, "time5");
    }
    // "12/06", month first.
    std::string Date(const TBitmap& screen) const {
        return Digit(screen, "month1") + Digit(screen, "month2") + (Read(screen, "month3", {"\\"}) == "\\" ? "/" : " ") +
               Digit(screen, "month4") + Digit(screen, "month5");
    }
    std::string Day(const TBitmap& screen) const {
        return Read(screen, "day", {"sun", "mon", "tue", "wed", "thu", "fri", "sat"});
    }
    // "am", "pm" or "-".
    std::string Mark(const TBitmap& screen) const {
        std::string am = Read(screen, "time6", {"am"}), pm = Read(screen, "time7", {"pm"});
        return am != "-" ? am : pm;
    }

    // The root-mean-square difference, per colour component, between the
    // screen and the sprite drawn at the place, over the pixels the sprite
    // covers nearly fully: the larger of the differences over its core (the
    // clock colour) and over its outline (black), so that neither a dark nor
    // a bright background passes for a sprite; the little background that
    // shows through is allowed for. The sprite
    // is sampled as OpenGL samples its texture: its texture coordinates run
    // over the cell's texels in 255ths, filtered linearly.
    double Mismatch(const TBitmap& screen, const std::string& place, const std::string& spriteName) const {
        const Place& at = places_.at(place);
        const Cell& cell = sprites_.at(spriteName);
        const double sx = screen.Width() / viewWidth_, sy = screen.Height() / viewHeight_;
        const double left = offset_.x + at.position.x, bottom = offset_.y + at.position.y;
        const double right = left + at.scale.x * (cell.width - 1), top = bottom + at.scale.y * (cell.height - 1);
        double sum[2] = {0, 0};  // outline, core
        long count[2] = {0, 0};
        for (int y = std::max(0, int(screen.Height() - top * sy)); y < std::min(screen.Height(), int(screen.Height() - bottom * sy) + 1); ++y)
            for (int x = std::max(0, int(left * sx)); x < std::min(screen.Width(), int(right * sx) + 1); ++x) {
                const double qx = ((x + 0.5) / sx - left) / at.scale.x;
                const double qy = ((screen.Height() - y - 0.5) / sy - bottom) / at.scale.y;
                if (qx < 0 || qy < 0 || qx > cell.width - 1 || qy > cell.height - 1) continue;
                // Texel space: columns from the left, rows from the picture's bottom.
                const double s = (cell.u + qx) / 255.0 * 256.0;
                const double t = (255.0 - cell.v - cell.height + 1 + qy) / 255.0 * 256.0;
                const double alpha = Sample(alpha_, s, t) / 255.0;
                if (alpha < kSolid) continue;
                const double core = Sample(colour_, s, t) / 255.0;
                // What shows is the sprite's colour times its alpha plus at
                // most the rest of a white background.
                const TPaletteEntry shown = screen.Pixel(x, y);
                const double colour[3] = {kRed, kGreen, kBlue}, seen[3] = {double(shown.r), double(shown.g), double(shown.b)};
                const int part = core >= 0.5;
                for (int c = 0; c < 3; ++c) {
                    const double low = alpha * core * colour[c], high = low + (1 - alpha) * 255;
                    sum[part] += Square(seen[c] < low ? low - seen[c] : seen[c] > high ? seen[c] - high : 0);
                }
                ++count[part];
            }
        if (count[0] == 0 || count[1] == 0) return std::numeric_limits<double>::infinity();
        return std::sqrt(std::max(sum[0] / double(count[0]), sum[1] / double(count[1])) / 3.0);
    }

private:
    // Differences above this mean the sprite is not there.
    static constexpr double kMatchLimit = 40;
    // The pixels compared: where the sprite covers at least this much.
    static constexpr double kSolid = 0.75;

    struct Cell {
        int u, v, width, height;
    };
    struct Place {
        TVector position, scale;
    };

    static double Square(double value) { return value * value; }
    // A grey picture's value at a point of texel space, filtered linearly
    // between the four nearest texel centres (edges repeat the last texel).
    static double Sample(const TBitmap& picture, double s, double t) {
        const int side = picture.Width();
        const double fs = s - 0.5, ft = t - 0.5;
        const int s0 = int(std::floor(fs)), t0 = int(std::floor(ft));
        const double ws = fs - s0, wt = ft - t0;
        auto at = [&](int column, int row) {
            column = std::clamp(column, 0, side - 1), row = std::clamp(row, 0, side - 1);
            return double(picture.Pixel(column, side - 1 - row).r);  // row counted from the bottom
        };
        return (at(s0, t0) * (1 - ws) + at(s0 + 1, t0) * ws) * (1 - wt) +
               (at(s0, t0 + 1) * (1 - ws) + at(s0 + 1, t0 + 1) * ws) * wt;
    }
    static TBitmap Decode(const std::string& file) {
        std::string bytes = ReadText(file);
        if (bytes.empty()) throw std::runtime_error("cannot read " + file);
        return DecodeBmp(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }

    double viewWidth_ = 1024, viewHeight_ = 768;
    TVector offset_{};
    std::map<std::string, Cell> sprites_;
    std::map<std::string, Place> places_;
    TBitmap colour_, alpha_;
};

}  // namespace calidor::test
