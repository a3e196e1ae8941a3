// Display modes: a screen mode with its texts, the lists of modes grouped by
// colour depth, and the list of the system's modes that can be set and restored.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace calidor {

// A colour depth and a screen size; ScreenSize packs the width into the high
// 16 bits and the height into the low 16 bits (640 x 480 is 0x028001E0).
class TScreenMode {
public:
    TScreenMode() = default;
    TScreenMode(int32_t width, int32_t height, int32_t depth);
    virtual ~TScreenMode() = default;
    TScreenMode(const TScreenMode&) = delete;
    TScreenMode& operator=(const TScreenMode&) = delete;

    int32_t ColorDepth() const { return FColorDepth; }
    int32_t ScreenSize() const { return FScreenSize; }
    int32_t Width() const { return int32_t(uint32_t(FScreenSize) >> 16); }
    int32_t Height() const { return FScreenSize & 0xFFFF; }
    void SetColorDepth(int32_t depth);
    void SetScreenSize(int32_t size);
    void SetMode(int32_t width, int32_t height, int32_t depth);
    // Copies depth and size, then notifies once.
    void Assign(const TScreenMode& other);

    std::string SizeText() const;   // "1024x768"
    std::string ModeText() const;   // "1024x768x32"
    std::string DepthName() const;  // "True Color(32 bit)"
    // Texts without a lower-case "x" give 800 x 600 (at 16 bits for a mode
    // text); malformed numbers raise ConvertError.
    void SetSizeText(const std::string& text);
    void SetModeText(const std::string& text);
    // "True Color(32 bit)" gives 32, every other text 16.
    void SetDepthName(const std::string& text);

    static int32_t PackSize(int32_t width, int32_t height);
    static std::string DepthNameOf(int32_t depth);

protected:
    // Called after every change.
    virtual void Changed() {}
    // Stores without notifying (for validation inside Changed).
    void Store(int32_t width, int32_t height, int32_t depth) {
        FColorDepth = depth;
        FScreenSize = PackSize(width, height);
    }

private:
    int32_t FColorDepth = 0;
    int32_t FScreenSize = 0;
};

// An owned list of distinct modes.
class TScreenModes {
public:
    // Appends only when the same width, height and depth are not present.
    void Add(int32_t width, int32_t height, int32_t depth);
    int IndexOf(int32_t width, int32_t height, int32_t depth) const;
    int Count() const { return int(FItems.size()); }
    const TScreenMode& Item(int i) const { return *FItems.at(size_t(i)); }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TScreenMode>> FItems;
};

// One colour depth and the sizes offered at it.
struct TColorDepthMode {
    explicit TColorDepthMode(int32_t depth) : Depth(depth) {}
    int32_t Depth;
    TScreenModes Modes;
};

// The depths in order of first appearance.
class TColorDepthModes {
public:
    int FindOrAdd(int32_t depth);
    int IndexOf(int32_t depth) const;
    int Count() const { return int(FItems.size()); }
    TColorDepthMode& Item(int i) { return *FItems.at(size_t(i)); }
    const TColorDepthMode& Item(int i) const { return *FItems.at(size_t(i)); }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TColorDepthMode>> FItems;
};

struct TVideoMode {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BitsPerPixel = 0;
    int32_t Frequency = 0;
    bool operator==(const TVideoMode&) const = default;
};

// What the operating system offers for display modes. The platform layer
// implements it; tests give a fake.
class IVideoModeSystem {
public:
    virtual ~IVideoModeSystem() = default;
    // The i-th mode of the primary display; false past the last one.
    virtual bool EnumMode(int index, TVideoMode& mode) = 0;
    // Whether the mode could be set full screen.
    virtual bool TestMode(const TVideoMode& mode) = 0;
    // The desktop's mode now (frequency may be 0).
    virtual TVideoMode CurrentMode() = 0;
    // Switches the display; true on success.
    virtual bool SetMode(const TVideoMode& mode) = 0;
    // Puts the desktop's own mode back.
    virtual void RestoreMode() = 0;
};

// The system's display modes through the platform layer (platform/VideoModes.h);
// one object for the process.
IVideoModeSystem& SystemVideoModes();

// The system's modes that passed the test, the desktop's mode, and the
// switch state (switched: the last switch succeeded; changed: the system's
// mode was changed and must be restored).
class TVideoModesList {
public:
    explicit TVideoModesList(IVideoModeSystem& system) : FSystem(system) {}
    ~TVideoModesList();

    void Enumerate();
    int Count() const { return int(FModes.size()); }
    const TVideoMode& Item(int i) const { return FModes.at(size_t(i)); }
    int IndexOf(int32_t width, int32_t height, int32_t bits) const;
    const TVideoMode& Current() const { return FCurrent; }
    const TVideoMode& LastSet() const { return FLastSet; }
    bool Switched() const { return FSwitched; }
    bool Changed() const { return FChanged; }
    TVideoMode ReadCurrent();

    bool SetDisplayMode(int32_t width, int32_t height, int32_t bits);
    void Restore();

private:
    void Offer(const TVideoMode& mode);

    IVideoModeSystem& FSystem;
    std::vector<TVideoMode> FModes;
    TVideoMode FCurrent;
    TVideoMode FLastSet;
    bool FSwitched = false;
    bool FChanged = false;
};

}  // namespace calidor
