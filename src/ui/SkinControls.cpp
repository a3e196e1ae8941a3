// The skinned controls drawn with Dear ImGui (see SkinControls.h).
#include "ui/SkinControls.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Clock.h"
#include "platform/DialogSurface.h"
#include "platform/Fonts.h"
#include "platform/Messages.h"

namespace calidor {

namespace {

// The dialogs' font: Arial bold (a metric-compatible face where Arial is
// missing), drawn a little larger than Windows' 11 pixels because ImGui sizes
// by the whole line rather than the em.
constexpr const char* kFontFamily = "Arial";
constexpr float kFontPixels = 13.0f;
// Without input a dialog is painted this often.
constexpr uint32_t kRepaintMs = 250;

// Unpacks 0xRRGGBB into floats from 0 to 1; for example 0x261A14 gives 38/255, 26/255, 20/255.
ImVec4 Color(unsigned rgb, float alpha = 1.0f) {
    return ImVec4(float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f,
                  alpha);
}

// The 32-bit form that ImGui's draw-list calls take.
ImU32 Packed(unsigned rgb, float alpha = 1.0f) { return ImGui::ColorConvertFloat4ToU32(Color(rgb, alpha)); }

// The window's screen position: control places are relative to it.
ImVec2 Origin() { return ImGui::GetWindowPos(); }

// Turns a window-relative place into screen coordinates, because draw lists take screen positions
// while the layout cursor is window-relative.
ImVec2 At(int x, int y) {
    ImVec2 origin = Origin();
    return ImVec2(origin.x + float(x), origin.y + float(y));
}

// Moves the layout cursor to a place and sets the width of the next item.
void Place(const TBounds& bounds) {
    // The cursor position is window-relative, like the control bounds.
    ImGui::SetCursorPos(ImVec2(float(bounds.Left), float(bounds.Top)));
    ImGui::SetNextItemWidth(float(bounds.Width));
}

// Vertical padding that makes an ImGui frame as tall as the control.
float FramePaddingFor(int height) {
    // A height of 21 with a 13-pixel font gives 4 above and 4 below. Never less than 1, so a
    // control shorter than the font still keeps a frame.
    float pad = (float(height) - ImGui::GetFontSize()) / 2.0f;
    return std::max(pad, 1.0f);
}

// One style colour slot with its 0xRRGGBB value and opacity.
struct ColorEntry {
    ImGuiCol slot;
    unsigned rgb;
    float alpha;
};

// ApplySkin writes each entry into the style; any slot not listed keeps ImGui's default.
constexpr ColorEntry kSkin[] = {
    {ImGuiCol_Text, TSkinColors::Text, 1.0f},
    {ImGuiCol_TextDisabled, TSkinColors::Text, 0.45f},
    {ImGuiCol_WindowBg, TSkinColors::Background, 1.0f},
    {ImGuiCol_ChildBg, TSkinColors::Background, 1.0f},
    {ImGuiCol_PopupBg, 0x261A14, 0.98f},
    {ImGuiCol_Border, TSkinColors::GroupBorder, 1.0f},
    {ImGuiCol_BorderShadow, 0x000000, 0.0f},
    {ImGuiCol_FrameBg, TSkinColors::Frame, 1.0f},
    {ImGuiCol_FrameBgHovered, 0x3E2A20, 1.0f},
    {ImGuiCol_FrameBgActive, 0x4A3024, 1.0f},
    {ImGuiCol_SliderGrab, TSkinColors::Grab, 1.0f},
    {ImGuiCol_SliderGrabActive, TSkinColors::GrabActive, 1.0f},
    {ImGuiCol_Button, TSkinColors::Button, 1.0f},
    {ImGuiCol_ButtonHovered, TSkinColors::ButtonHovered, 1.0f},
    {ImGuiCol_ButtonActive, TSkinColors::ButtonActive, 1.0f},
    {ImGuiCol_Header, TSkinColors::Button, 1.0f},
    {ImGuiCol_HeaderHovered, TSkinColors::ButtonHovered, 1.0f},
    {ImGuiCol_HeaderActive, TSkinColors::ButtonActive, 1.0f},
    {ImGuiCol_NavHighlight, TSkinColors::Grab, 1.0f},
    {ImGuiCol_ScrollbarBg, TSkinColors::Frame, 1.0f},
    {ImGuiCol_ScrollbarGrab, TSkinColors::Button, 1.0f},
    {ImGuiCol_TitleBg, TSkinColors::Button, 1.0f},
    {ImGuiCol_TitleBgActive, TSkinColors::Button, 1.0f},
    {ImGuiCol_ModalWindowDimBg, TSkinColors::Background, 0.5f},
};

}  // namespace

// Left/Up lower the position and Right/Down raise it; PageUp and PageDown move by PageSize.
// Returns whether the position differs from before, so a key that leaves it where it was reports
// no change.
bool TTrackBar::HandleKey(uint32_t key) {
    using namespace platform;
    const int before = FPosition;
    switch (key) {
    case VK_LEFT:
    case VK_UP: SetPosition(FPosition - LineSize); break;
    case VK_RIGHT:
    case VK_DOWN: SetPosition(FPosition + LineSize); break;
    case VK_PRIOR: SetPosition(FPosition - PageSize); break;
    case VK_NEXT: SetPosition(FPosition + PageSize); break;
    case VK_HOME: SetPosition(Min); break;
    case VK_END: SetPosition(Max); break;
    default: break;
    }
    return FPosition != before;
}

// Moves within the list without wrapping; an empty list takes no key. From ItemIndex -1 (nothing
// chosen) both Up and Down land on item 0 and report a change.
bool TComboBox::HandleKey(uint32_t key) {
    using namespace platform;
    const int count = int(Items.size()), before = ItemIndex;
    if (count == 0) return false;
    switch (key) {
    case VK_LEFT:
    case VK_UP: ItemIndex = std::max(ItemIndex - 1, 0); break;
    case VK_RIGHT:
    case VK_DOWN: ItemIndex = std::min(ItemIndex + 1, count - 1); break;
    case VK_HOME: ItemIndex = 0; break;
    case VK_END: ItemIndex = count - 1; break;
    default: break;
    }
    return ItemIndex != before;
}

// Unlike the combo box, Left and Right do nothing here. Space toggles the current item only when
// one is selected, and it reports a check rather than a selection change.
TCheckListBox::TChange TCheckListBox::HandleKey(uint32_t key) {
    using namespace platform;
    const int count = int(Items.size()), before = ItemIndex;
    if (count == 0) return TChange::lcNone;
    switch (key) {
    case VK_UP: ItemIndex = std::max(ItemIndex - 1, 0); break;
    case VK_DOWN: ItemIndex = std::min(ItemIndex + 1, count - 1); break;
    case VK_HOME: ItemIndex = 0; break;
    case VK_END: ItemIndex = count - 1; break;
    case VK_SPACE:
        if (ItemIndex < 0 || ItemIndex >= count) return TChange::lcNone;
        Checked[size_t(ItemIndex)] = !Checked[size_t(ItemIndex)];
        return TChange::lcCheck;
    default: break;
    }
    return ItemIndex != before ? TChange::lcSelection : TChange::lcNone;
}

// The skin's colours, with ApplySkin as the style hook that BeginFrame calls.
TDialogLook SkinLook() {
    return {TSkinColors::Background, TSkinColors::Frame, TSkinColors::Frame, TSkinColors::Text, ApplySkin};
}

void ApplySkin(ImGuiStyle& style) {
    for (const ColorEntry& entry : kSkin) style.Colors[entry.slot] = Color(entry.rgb, entry.alpha);
    style.WindowPadding = ImVec2(0, 0);
    style.WindowBorderSize = 0;
    style.WindowRounding = 0;
    style.FrameRounding = 3;
    style.FrameBorderSize = 1;
    style.GrabRounding = 3;
    style.GrabMinSize = 12;
    style.PopupRounding = 2;
    style.PopupBorderSize = 1;
    style.ItemSpacing = ImVec2(4, 4);
    style.DisabledAlpha = 0.45f;
}

TDialogPainter::TDialogPainter() = default;
TDialogPainter::~TDialogPainter() = default;

// Keeps the larger count, so a short request never cuts a longer pending one: with 6 frames
// pending, Invalidate(2) leaves 6.
void TDialogPainter::Invalidate(int frames) { FDirtyFrames = std::max(FDirtyFrames, frames); }

// Paint, show, size and activate messages mark the dialog dirty and count as handled. Every other
// message goes to the surface, which marks the dialog dirty when it uses the message, but false is
// still returned so the caller goes on processing it.
bool TDialogPainter::HandleMessage(const platform::Message& msg) {
    using namespace platform;
    switch (msg.message) {
    case WM_PAINT:
    case WM_SHOWWINDOW:
    case WM_SIZE:
    case WM_ACTIVATE:
        Invalidate();
        return true;
    default:
        if (FSurface && FSurface->HandleMessage(msg)) Invalidate();
        return false;
    }
}

// Draws only while dirty frames remain, or when 250 ms have passed since the last paint; each
// frame drawn uses up one dirty frame. The unsigned subtraction stays correct when the millisecond
// clock wraps around. For example, 6 pending frames give the next 6 calls a frame, after which
// only one call in every 250 ms does.
bool TDialogPainter::BeginFrame(platform::WindowHandle window, const TDialogLook& look) {
    const uint32_t now = platform::TimeGetTime();
    if (FDirtyFrames <= 0 && now - FLastPaint < kRepaintMs) return false;
    FDirtyFrames = std::max(FDirtyFrames - 1, 0);
    FLastPaint = now;
    // The surface is made on the first frame drawn, for the window given then, and the style is
    // applied only at that point: the look's own hook, or ApplySkin when it has none.
    if (!FSurface) {
        FSurface = platform::DialogSurface::Create(window, platform::FindFontFile(kFontFamily, true), kFontPixels);
        FSurface->MakeCurrent();
        (look.Skin ? look.Skin : ApplySkin)(ImGui::GetStyle());
    }
    FSurface->NewFrame();
    return true;
}

// Must follow a BeginFrame that returned true, because it uses the surface. While a popup is open,
// a control is being dragged or input is waiting, it asks for two more frames, so these keep
// drawing without waiting for the 250 ms timer.
void TDialogPainter::EndFrame() {
    if (ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId) || ImGui::IsAnyItemActive() || FSurface->HasPendingInput())
        Invalidate(2);
    FSurface->Present();
}

// The next BeginFrame makes a new surface and applies the style again.
void TDialogPainter::Release() { FSurface.reset(); }

// The border starts half a font height below the top, so its top edge runs through the middle of
// the caption line.
void GroupBox(const char* caption, const TBounds& b) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    float lineY = float(b.Top) + ImGui::GetFontSize() / 2.0f;
    ImVec2 origin = Origin();
    draw->AddRect(ImVec2(origin.x + float(b.Left), origin.y + lineY),
                  ImVec2(origin.x + float(b.Left + b.Width), origin.y + float(b.Top + b.Height)),
                  Packed(TSkinColors::GroupBorder), 4.0f, 0, 1.0f);
    // The caption sits in a gap of the top edge.
    ImVec2 size = ImGui::CalcTextSize(caption);
    // The caption starts 10 pixels in, and a background-coloured strip 4 pixels wider on each side
    // hides the border behind it.
    ImVec2 textAt = At(b.Left + 10, b.Top);
    draw->AddRectFilled(ImVec2(textAt.x - 4, textAt.y), ImVec2(textAt.x + size.x + 4, textAt.y + size.y),
                        Packed(TSkinColors::Background));
    draw->AddText(textAt, Packed(TSkinColors::Caption), caption);
}

// Fills the area black before drawing the edges.
void Panel(const TBounds& b) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    ImVec2 topLeft = At(b.Left, b.Top);
    ImVec2 bottomRight = At(b.Left + b.Width, b.Top + b.Height);
    draw->AddRectFilled(topLeft, bottomRight, Packed(0x000000));
    // Dark upper-left edge and light lower-right edge: a sunken panel.
    draw->AddLine(topLeft, ImVec2(bottomRight.x - 1, topLeft.y), Packed(0x0A0604));
    draw->AddLine(topLeft, ImVec2(topLeft.x, bottomRight.y - 1), Packed(0x0A0604));
    draw->AddLine(ImVec2(topLeft.x, bottomRight.y - 1), ImVec2(bottomRight.x, bottomRight.y - 1),
                  Packed(TSkinColors::GroupBorder));
    draw->AddLine(ImVec2(bottomRight.x - 1, topLeft.y), ImVec2(bottomRight.x - 1, bottomRight.y),
                  Packed(TSkinColors::GroupBorder));
}

// align 0 starts the text at x, 1 centres it on x and 2 ends it at x. For example, with text 60
// wide, x = 100 and align 1, the text starts at 70.
void Label(const std::string& text, int x, int y, int align) {
    float width = ImGui::CalcTextSize(text.c_str()).x;
    float left = float(x) - (align == 1 ? width / 2.0f : align == 2 ? width : 0.0f);
    ImGui::SetCursorPos(ImVec2(left, float(y)));
    ImGui::TextUnformatted(text.c_str());
}

void WrappedText(const char* text, const TBounds& b) {
    ImGui::SetCursorPos(ImVec2(float(b.Left), float(b.Top)));
    // The wrap position is the window-relative right edge of the bounds.
    ImGui::PushTextWrapPos(float(b.Left + b.Width));
    ImGui::TextUnformatted(text);
    ImGui::PopTextWrapPos();
}

// The slider works on a copy of the position. SetPosition is called, and true returned, only when
// the slider reports a change and the value actually differs from the bar's.
bool TrackBar(const char* id, const TBounds& b, TTrackBar& bar, bool enabled) {
    Place(b);
    int value = bar.Position();
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4, FramePaddingFor(b.Height) - 2));
    ImGui::BeginDisabled(!enabled);
    bool changed = ImGui::SliderInt(id, &value, bar.Min, bar.Max, "", ImGuiSliderFlags_AlwaysClamp);
    ImGui::EndDisabled();
    ImGui::PopStyleVar();
    // Tick marks under the bar, every Frequency positions.
    if (bar.Frequency > 0 && bar.Max > bar.Min) {
        ImDrawList* draw = ImGui::GetWindowDrawList();
        float grab = ImGui::GetStyle().GrabMinSize;
        // Ticks are spread between the centres of the grab at either end. With GrabMinSize 12 and
        // a width of 200, they run from Left + 8 to Left + 192. A 50..100 bar with Frequency 5
        // gets 11 ticks; they are drawn whether or not the bar is enabled.
        float left = float(b.Left) + grab / 2.0f + 2, right = float(b.Left + b.Width) - grab / 2.0f - 2;
        for (int p = bar.Min; p <= bar.Max; p += bar.Frequency) {
            float x = left + (right - left) * float(p - bar.Min) / float(bar.Max - bar.Min);
            // Only the y of this point is used; the x comes from the window origin plus the tick
            // offset.
            ImVec2 top = At(0, b.Top + b.Height + 1);
            draw->AddLine(ImVec2(Origin().x + x, top.y), ImVec2(Origin().x + x, top.y + 4),
                          Packed(TSkinColors::GroupBorder));
        }
    }
    if (changed && value != bar.Position()) {
        bar.SetPosition(value);
        return true;
    }
    return false;
}

bool ComboBox(const char* id, const TBounds& b, TComboBox& box, bool enabled) {
    Place(b);
    // An index outside the list shows an empty box.
    const char* preview = box.ItemIndex >= 0 && box.ItemIndex < int(box.Items.size())
                              ? box.Items[size_t(box.ItemIndex)].c_str()
                              : "";
    bool changed = false;
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(6, FramePaddingFor(b.Height)));
    ImGui::BeginDisabled(!enabled);
    if (ImGui::BeginCombo(id, preview)) {
        for (int i = 0; i < int(box.Items.size()); ++i) {
            bool selected = i == box.ItemIndex;
            // Choosing the item that is already selected is not a change.
            if (ImGui::Selectable(box.Items[size_t(i)].c_str(), selected) && !selected) {
                box.ItemIndex = i;
                changed = true;
            }
            // When the list opens, keyboard navigation starts on the current item.
            if (selected) ImGui::SetItemDefaultFocus();
        }
        ImGui::EndCombo();
    }
    ImGui::EndDisabled();
    ImGui::PopStyleVar();
    return changed;
}

bool Button(const char* caption, const TBounds& b, const char* hint, bool enabled) {
    ImGui::SetCursorPos(ImVec2(float(b.Left), float(b.Top)));
    ImGui::BeginDisabled(!enabled);
    bool clicked = ImGui::Button(caption, ImVec2(float(b.Width), float(b.Height)));
    ImGui::EndDisabled();
    // The hint also shows over a disabled button.
    if (hint != nullptr && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", hint);
    return clicked;
}

bool CheckBox(const char* caption, const TBounds& b, bool& checked, bool enabled) {
    ImGui::SetCursorPos(ImVec2(float(b.Left), float(b.Top)));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(2, std::max(FramePaddingFor(b.Height) - 2, 1.0f)));
    ImGui::BeginDisabled(!enabled);
    // The caption is ImGui's label, so it is both the text shown and the box's id within the
    // window.
    const bool changed = ImGui::Checkbox(caption, &checked);
    ImGui::EndDisabled();
    ImGui::PopStyleVar();
    return changed;
}

TCheckListBox::TChange CheckListBox(const char* id, const TBounds& b, TCheckListBox& box, bool enabled) {
    using TChange = TCheckListBox::TChange;
    TChange change = TChange::lcNone;
    ImGui::SetCursorPos(ImVec2(float(b.Left), float(b.Top)));
    // One colour and two style values are pushed here and popped together at the end. The list's
    // background takes the frame colour.
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImGui::GetStyleColorVec4(ImGuiCol_FrameBg));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(3, 2));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 1));
    ImGui::BeginDisabled(!enabled);
    ImGui::BeginChild(id, ImVec2(float(b.Width), float(b.Height)), true);
    // The tick box is a square one font height plus 2 pixels on a side. `Checked` must have at
    // least as many entries as `Items`, since it is indexed by the same i.
    const float box_ = ImGui::GetFontSize() + 2;
    for (int i = 0; i < int(box.Items.size()); ++i) {
        ImGui::PushID(i);
        const ImVec2 line = ImGui::GetCursorScreenPos();
        const float width = ImGui::GetContentRegionAvail().x;
        // The tick box at the line's start ticks; the rest of the line selects.
        ImGui::InvisibleButton("tick", ImVec2(box_, box_));
        // A click on the tick box toggles the item, selects it and reports a check.
        if (ImGui::IsItemClicked()) {
            box.Checked[size_t(i)] = !box.Checked[size_t(i)];
            box.ItemIndex = i;
            change = TChange::lcCheck;
        }
        ImDrawList* draw = ImGui::GetWindowDrawList();
        draw->AddRectFilled(ImVec2(line.x + 2, line.y + 2), ImVec2(line.x + box_ - 2, line.y + box_ - 2),
                            Packed(TSkinColors::Background));
        draw->AddRect(ImVec2(line.x + 2, line.y + 2), ImVec2(line.x + box_ - 2, line.y + box_ - 2),
                      Packed(TSkinColors::GroupBorder));
        if (box.Checked[size_t(i)])
            draw->AddRectFilled(ImVec2(line.x + 5, line.y + 5), ImVec2(line.x + box_ - 5, line.y + box_ - 5),
                                Packed(TSkinColors::Grab));
        ImGui::SameLine(0, 2);
        // The selectable fills the rest of the line. Clicking the item that is already selected
        // changes nothing.
        if (ImGui::Selectable(box.Items[size_t(i)].c_str(), i == box.ItemIndex, 0, ImVec2(width - box_ - 2, box_)) &&
            i != box.ItemIndex) {
            box.ItemIndex = i;
            // A check made in the same frame is not downgraded to a selection change.
            if (change == TChange::lcNone) change = TChange::lcSelection;
        }
        ImGui::PopID();
    }
    ImGui::EndChild();
    ImGui::EndDisabled();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
    return change;
}

// Returns true on the frame the swatch is clicked; no colour tooltip is shown.
bool ColorSwatch(const char* id, const TBounds& b, unsigned rgb, bool enabled) {
    ImGui::SetCursorPos(ImVec2(float(b.Left), float(b.Top)));
    ImGui::BeginDisabled(!enabled);
    const bool clicked = ImGui::ColorButton(id, Color(rgb), ImGuiColorEditFlags_NoTooltip,
                                            ImVec2(float(b.Width), float(b.Height)));
    ImGui::EndDisabled();
    return clicked;
}

// Call this every frame while the chooser may be open; `open` is both read and written. crOk or
// crCancel comes back only on the frame its button is pressed, and `open` is cleared at the same
// time. `rgb` follows the picker while it moves, so a caller that wants Cancel to undo must keep
// the earlier colour itself.
TChooserResult ColorChooser(const char* title, bool& open, unsigned& rgb) {
    if (!open) {
        // Closed from outside (Escape): the window goes too.
        if (ImGui::IsPopupOpen(title) && ImGui::BeginPopupModal(title)) {
            ImGui::CloseCurrentPopup();
            ImGui::EndPopup();
        }
        return TChooserResult::crNone;
    }
    if (!ImGui::IsPopupOpen(title)) ImGui::OpenPopup(title);
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    // The chooser is placed at the centre of the display on every frame, and cannot be moved
    // because of NoMove.
    ImGui::SetNextWindowPos(ImVec2(size.x / 2, size.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 8));
    TChooserResult result = TChooserResult::crNone;
    if (ImGui::BeginPopupModal(title, nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove)) {
        ImVec4 chosen = Color(rgb);
        ImGui::SetNextItemWidth(200);
        // Each channel is rounded to 0..255 and packed as 0xRRGGBB; 0.5 becomes lround(127.5) =
        // 128.
        if (ImGui::ColorPicker3("##picker", &chosen.x, ImGuiColorEditFlags_NoSidePreview | ImGuiColorEditFlags_NoAlpha))
            rgb = (unsigned(std::lround(chosen.x * 255)) << 16) | (unsigned(std::lround(chosen.y * 255)) << 8) |
                  unsigned(std::lround(chosen.z * 255));
        if (ImGui::Button("OK", ImVec2(72, 25))) result = TChooserResult::crOk;
        ImGui::SameLine();
        if (ImGui::Button("Cancel", ImVec2(72, 25))) result = TChooserResult::crCancel;
        if (result != TChooserResult::crNone) {
            open = false;
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
    ImGui::PopStyleVar();
    return result;
}

// True only on the frame in which the last control drawn became active, for example when the mouse
// goes down on it.
bool ControlTaken() { return ImGui::IsItemActivated(); }

// Drawn 3 pixels outside the control's bounds, in the grab colour at 80 % opacity.
void FocusFrame(const TBounds& b) {
    ImGui::GetWindowDrawList()->AddRect(At(b.Left - 3, b.Top - 3), At(b.Left + b.Width + 3, b.Top + b.Height + 3),
                                        Packed(TSkinColors::Grab, 0.8f), 3.0f, 0, 1.0f);
}

}  // namespace calidor
