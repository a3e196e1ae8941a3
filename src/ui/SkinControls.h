// The skinned controls of the dialogs: the state of track bars, drop-down
// lists and check lists, and their drawing with Dear ImGui in the dialogs'
// warm dark skin (group boxes, panels, labels, buttons with hints, check
// boxes, colour swatches). Places are client pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Messages.h"

struct ImGuiStyle;

namespace calidor {

namespace platform {
class DialogSurface;
}

struct TBounds {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    // The same size moved by (dx, dy): a control's place inside its group box.
    constexpr TBounds Offset(const TBounds& group) const { return {Left + group.Left, Top + group.Top, Width, Height}; }
};

// A track bar keeps its position within Min..Max, as the control does.
class TTrackBar {
public:
    TTrackBar(int min, int max, int position, int frequency = 1, int pageSize = 1)
        : Min(min), Max(max), Frequency(frequency), PageSize(pageSize), FPosition(min) {
        SetPosition(position);
    }
    int Position() const { return FPosition; }
    void SetPosition(int position) { FPosition = position < Min ? Min : position > Max ? Max : position; }
    // A key on the focused bar, as a horizontal track bar takes it: Left and
    // Up a line back, Right and Down a line on, Page Up and Page Down a page,
    // Home and End the ends. True when the position changed.
    bool HandleKey(uint32_t key);

    const int Min, Max;
    const int Frequency;  // tick marks every this many positions
    const int PageSize;
    const int LineSize = 1;

private:
    int FPosition;
};

struct TComboBox {
    std::vector<std::string> Items;
    int ItemIndex = -1;  // -1: nothing selected
    // A key on the focused list while it is closed: Up and Left the item
    // before, Down and Right the next, Home and End the first and the last.
    // True when the selection changed.
    bool HandleKey(uint32_t key);
};

// A list of lines, each with a check box (a check-list box).
struct TCheckListBox {
    std::vector<std::string> Items;
    std::vector<bool> Checked;  // one per item
    int ItemIndex = -1;         // the selected line; -1: none
    enum class TChange { lcNone, lcSelection, lcCheck };
    // A key on the focused list: Up and Down select the line before or
    // after, Home and End the first and the last, Space ticks or clears the
    // selected line.
    TChange HandleKey(uint32_t key);
};

// The skin's colours (0xRRGGBB), for the dialogs and the tests.
struct TSkinColors {
    static constexpr unsigned Background = 0x1C1410;
    static constexpr unsigned Text = 0xF2E2CF;
    static constexpr unsigned Caption = 0xFFB25E;
    static constexpr unsigned GroupBorder = 0x7A4A26;
    static constexpr unsigned Button = 0x5C2A14;
    static constexpr unsigned ButtonHovered = 0x8C3C18;
    static constexpr unsigned ButtonActive = 0xB8501C;
    static constexpr unsigned Frame = 0x2E201A;
    static constexpr unsigned Grab = 0xE07A28;
    static constexpr unsigned GrabActive = 0xFFA040;
};

// Sets the style's colours, roundings and paddings to the skin.
void ApplySkin(ImGuiStyle& style);

// What a dialog takes over from the main form when it opens: the colours of
// the form, its drop-down and check lists and its labels (0xRRGGBB), and the
// skin its controls are drawn with.
struct TDialogLook {
    unsigned FormColor = 0, ComboBoxColor = 0, CheckListBoxColor = 0, LabelColor = 0;
    void (*Skin)(ImGuiStyle&) = nullptr;
    bool operator==(const TDialogLook&) const = default;
};
// The look of the dialogs drawn in this skin.
TDialogLook SkinLook();

// How a dialog's window is painted: on a surface made at the first frame
// (Dear ImGui in the dialogs' font, Arial bold or a face of the same
// measures, styled by the look's skin), after input and otherwise every
// quarter of a second.
class TDialogPainter {
public:
    TDialogPainter();
    ~TDialogPainter();
    TDialogPainter(const TDialogPainter&) = delete;
    TDialogPainter& operator=(const TDialogPainter&) = delete;

    // The next `frames` frames are painted (ImGui needs a few to follow an input).
    void Invalidate(int frames = 6);
    // A message of the window: the ones that only ask for a repaint (true:
    // answered), and input, which goes to the surface (false: the window
    // passes it on).
    bool HandleMessage(const platform::Message& msg);
    // Starts a frame when one is due; false when none is.
    bool BeginFrame(platform::WindowHandle window, const TDialogLook& look);
    // Paints it; an open list, a held button or input still to be seen keeps
    // the frames coming.
    void EndFrame();
    void Release();

private:
    std::unique_ptr<platform::DialogSurface> FSurface;
    int FDirtyFrames = 0;
    uint32_t FLastPaint = 0;
};

// --- Drawing; call between ImGui's NewFrame and Render, inside one window
// that covers the client area from (0, 0) ---
// A frame with the caption set into its top edge.
void GroupBox(const char* caption, const TBounds& bounds);
// A sunken frame.
void Panel(const TBounds& bounds);
// Text with its left edge (align 0), centre (1) or right edge (2) at x.
void Label(const std::string& text, int x, int y, int align = 0);
// Text wrapped within the bounds' width.
void WrappedText(const char* text, const TBounds& bounds);
// True when the user moved the bar this frame.
bool TrackBar(const char* id, const TBounds& bounds, TTrackBar& bar, bool enabled = true);
// True when the user chose another item this frame.
bool ComboBox(const char* id, const TBounds& bounds, TComboBox& box, bool enabled = true);
// True when the user ticked or cleared the box this frame.
bool CheckBox(const char* caption, const TBounds& bounds, bool& checked, bool enabled = true);
// What the user changed this frame: the selected line or a tick.
TCheckListBox::TChange CheckListBox(const char* id, const TBounds& bounds, TCheckListBox& box, bool enabled = true);
// A swatch of the colour (0xRRGGBB); true when clicked.
bool ColorSwatch(const char* id, const TBounds& bounds, unsigned rgb, bool enabled = true);
// The colour chooser: a small modal window with a colour picker, "OK" and
// "Cancel", opened while `open` is true over the dialog's window. `rgb` is
// the colour being chosen (0xRRGGBB). Returns crOk or crCancel when the user
// closed it this frame (`open` turns false), else crNone; the chooser also
// goes when the caller clears `open`.
enum class TChooserResult { crNone, crOk, crCancel };
TChooserResult ColorChooser(const char* title, bool& open, unsigned& rgb);
// True when clicked; `hint` shows while the mouse rests on it.
bool Button(const char* caption, const TBounds& bounds, const char* hint = nullptr, bool enabled = true);
// Whether the mouse took hold of the control drawn last (it gets the keyboard then).
bool ControlTaken();
// The frame around the control that has the keyboard.
void FocusFrame(const TBounds& bounds);

}  // namespace calidor
