// Display modes: texts, lists by depth, and the system's mode list.
#include "app/VideoModeClass.h"

#include "core/Convert.h"
#include "platform/VideoModes.h"

#include <algorithm>

namespace calidor {

// Both fields are set before any notification, and the constructor never calls Changed.
TScreenMode::TScreenMode(int32_t width, int32_t height, int32_t depth)
    : FColorDepth(depth), FScreenSize(PackSize(width, height)) {}

// The width goes into the high 16 bits and the height into the low 16, and only the low 16 bits of
// each survive. For example, 1024 x 768 packs to 0x04000300, and Width and Height read those
// halves back.
int32_t TScreenMode::PackSize(int32_t width, int32_t height) {
    return int32_t((uint32_t(width) << 16) | (uint32_t(height) & 0xFFFF));
}

// Each setter stores first and then calls Changed, so an override sees the new values.
void TScreenMode::SetColorDepth(int32_t depth) {
    FColorDepth = depth;
    Changed();
}

void TScreenMode::SetScreenSize(int32_t size) {
    FScreenSize = size;
    Changed();
}

void TScreenMode::SetMode(int32_t width, int32_t height, int32_t depth) {
    FColorDepth = depth;
    FScreenSize = PackSize(width, height);
    Changed();
}

// Both fields are copied before the single Changed call, so an override never sees a half-copied
// mode.
void TScreenMode::Assign(const TScreenMode& other) {
    FColorDepth = other.FColorDepth;
    FScreenSize = other.FScreenSize;
    Changed();
}

std::string TScreenMode::SizeText() const {
    return std::to_string(Width()) + "x" + std::to_string(Height());
}

std::string TScreenMode::ModeText() const {
    return SizeText() + "x" + std::to_string(FColorDepth);
}

// Only 16 and 32 have fixed names, which match SetDepthName's text for 32. Any other depth is
// named by its colour count, so 8 gives "256 Color(8 bit)", and a depth outside 0..31 shows 0
// colours.
std::string TScreenMode::DepthNameOf(int32_t depth) {
    if (depth == 16) return "High Color(16 bit)";
    if (depth == 32) return "True Color(32 bit)";
    // The number of colours is 2^depth as an unsigned 32-bit value.
    uint32_t colours = depth >= 0 && depth < 32 ? uint32_t(1) << depth : 0;
    return std::to_string(colours) + " Color(" + std::to_string(depth) + " bit)";
}

std::string TScreenMode::DepthName() const { return DepthNameOf(FColorDepth); }

// The current depth is kept. "640x480" splits at the first "x" into 640 and 480, and StrToInt
// raises ConvertError on a part that is not a number.
void TScreenMode::SetSizeText(const std::string& text) {
    size_t x = text.find('x');
    if (x == std::string::npos) {
        SetMode(800, 600, FColorDepth);
        return;
    }
    int32_t width = StrToInt(text.substr(0, x));
    int32_t height = StrToInt(text.substr(x + 1));
    SetMode(width, height, FColorDepth);
}

// For "1024x768x32" the first "x" is at 4 and the second at 8, so the height is substr(5, 3),
// "768", and the depth is "32".
void TScreenMode::SetModeText(const std::string& text) {
    size_t x1 = text.find('x');
    if (x1 == std::string::npos) {
        SetMode(800, 600, 16);
        return;
    }
    size_t x2 = text.find('x', x1 + 1);
    int32_t width = StrToInt(text.substr(0, x1));
    int32_t height = StrToInt(text.substr(x1 + 1, x2 == std::string::npos ? std::string::npos : x2 - x1 - 1));
    // With only one "x" the depth is missing, which is a conversion error.
    int32_t depth = StrToInt(x2 == std::string::npos ? std::string() : text.substr(x2 + 1));
    SetMode(width, height, depth);
}

// Only the exact 32-bit name matches, so DepthName of an 8-bit mode read back here becomes 16.
void TScreenMode::SetDepthName(const std::string& text) {
    SetColorDepth(text == "True Color(32 bit)" ? 32 : 16);
}

// Duplicates are found by a linear search, so each Add costs time in proportion to the list's
// length.
void TScreenModes::Add(int32_t width, int32_t height, int32_t depth) {
    if (IndexOf(width, height, depth) < 0)
        FItems.push_back(std::make_unique<TScreenMode>(width, height, depth));
}

int TScreenModes::IndexOf(int32_t width, int32_t height, int32_t depth) const {
    for (size_t i = 0; i < FItems.size(); ++i) {
        const TScreenMode& m = *FItems[i];
        if (m.Width() == width && m.Height() == height && m.ColorDepth() == depth) return int(i);
    }
    return -1;
}

// A new depth is appended at the end, so the returned indices keep the order in which depths first
// appeared.
int TColorDepthModes::FindOrAdd(int32_t depth) {
    int i = IndexOf(depth);
    if (i >= 0) return i;
    FItems.push_back(std::make_unique<TColorDepthMode>(depth));
    return int(FItems.size()) - 1;
}

int TColorDepthModes::IndexOf(int32_t depth) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->Depth == depth) return int(i);
    return -1;
}

TVideoModesList::~TVideoModesList() {
    // Never leave the desktop in a mode that the program chose.
    Restore();
}

// Frequency is not compared, so the list holds one entry per size and depth.
int TVideoModesList::IndexOf(int32_t width, int32_t height, int32_t bits) const {
    for (size_t i = 0; i < FModes.size(); ++i) {
        const TVideoMode& m = FModes[i];
        if (m.Width == width && m.Height == height && m.BitsPerPixel == bits) return int(i);
    }
    return -1;
}

// A mode that is already listed only raises its frequency to the highest one offered, without a
// new TestMode. A new mode is kept only when TestMode passes, and a frequency of 0 is stored as 1.
void TVideoModesList::Offer(const TVideoMode& mode) {
    int i = IndexOf(mode.Width, mode.Height, mode.BitsPerPixel);
    if (i >= 0) {
        FModes[size_t(i)].Frequency = std::max(FModes[size_t(i)].Frequency, mode.Frequency);
        return;
    }
    if (!FSystem.TestMode(mode)) return;
    TVideoMode entry = mode;
    if (entry.Frequency == 0) entry.Frequency = 1;
    FModes.push_back(entry);
}

// The list is rebuilt from scratch. The desktop's own mode is then offered with frequency 0 when
// enumeration missed it; it still has to pass TestMode, and it is stored with frequency 1.
void TVideoModesList::Enumerate() {
    FModes.clear();
    TVideoMode mode;
    for (int i = 0; FSystem.EnumMode(i, mode); ++i) Offer(mode);
    ReadCurrent();
    if (IndexOf(FCurrent.Width, FCurrent.Height, FCurrent.BitsPerPixel) < 0)
        Offer(TVideoMode{FCurrent.Width, FCurrent.Height, FCurrent.BitsPerPixel, 0});
}

TVideoMode TVideoModesList::ReadCurrent() {
    FCurrent = FSystem.CurrentMode();
    return FCurrent;
}

// When the desktop is already in the asked mode, this succeeds without calling SetMode and leaves
// FChanged alone. Only listed modes can be set, and FLastSet records the attempt even when SetMode
// fails. FChanged stays true after any success, so Restore later undoes it.
bool TVideoModesList::SetDisplayMode(int32_t width, int32_t height, int32_t bits) {
    ReadCurrent();
    bool result;
    if (FCurrent.Width == width && FCurrent.Height == height && FCurrent.BitsPerPixel == bits) {
        result = true;
    } else {
        int i = IndexOf(width, height, bits);
        if (i < 0) {
            result = false;
        } else {
            result = FSystem.SetMode(FModes[size_t(i)]);
            FChanged = FChanged || result;
            FLastSet = FModes[size_t(i)];
        }
    }
    FSwitched = result;
    return result;
}

// RestoreMode is called only while FChanged is set, so a second call, such as the destructor's
// after an explicit Restore, does nothing more.
void TVideoModesList::Restore() {
    if (FChanged) {
        FSystem.RestoreMode();
        FChanged = false;
    }
    FSwitched = false;
}

namespace {

// The platform's display modes in the shape the mode list asks for.
class TSystemVideoModes : public IVideoModeSystem {
public:
    // Past the last index, mode is left untouched and false ends the loop in Enumerate.
    bool EnumMode(int index, TVideoMode& mode) override {
        platform::DisplayMode m;
        if (!platform::EnumDisplayMode(index, m)) return false;
        mode = FromPlatform(m);
        return true;
    }
    bool TestMode(const TVideoMode& mode) override { return platform::TestDisplayMode(ToPlatform(mode)); }
    TVideoMode CurrentMode() override { return FromPlatform(platform::CurrentDisplayMode()); }
    bool SetMode(const TVideoMode& mode) override { return platform::SetDisplayMode(ToPlatform(mode)); }
    void RestoreMode() override { platform::RestoreDisplayMode(); }

private:
    static TVideoMode FromPlatform(const platform::DisplayMode& m) {
        return {m.width, m.height, m.bitsPerPixel, m.frequency};
    }
    static platform::DisplayMode ToPlatform(const TVideoMode& m) {
        return {m.Width, m.Height, m.BitsPerPixel, m.Frequency};
    }
};

}  // namespace

// A function-local static, built on the first call and shared by every later caller.
IVideoModeSystem& SystemVideoModes() {
    static TSystemVideoModes system;
    return system;
}

}  // namespace calidor
