// The digital clock and the watch (see GLClock.h).
#include "clock/GLClock.h"

#include <algorithm>
#include <array>
#include <utility>

#include "clock/ClockFormat.h"
#include "core/Error.h"
#include "gl/CustomOpenGL.h"
#include "gl/GLApi.h"
#include "scene/MainScene.h"
#include "scene/ResourceLoader.h"
#include "scene/SceneHost.h"
#include "scene/SceneMeshes.h"
#include "scene/SceneRegistry.h"

namespace calidor {

namespace {

// Indexed like Locale.ShortDayNames: the position at which UpdateDay finds the day's name picks
// the sprite at that position.
constexpr std::array<const char*, 7> kDaySprites = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the text has exactly `length` bytes with digits at the given places.
bool DigitsAt(std::string_view text, size_t length, std::initializer_list<size_t> places) {
    // The length is checked first, so every place in the list is a valid index.
    if (text.size() != length) return false;
    return std::all_of(places.begin(), places.end(), [&](size_t at) { return IsDigit(text[at]); });
}

ISceneHost* HostOf(const TMainObject& object) {
    // An object that is not in a scene has no host, and callers then skip the settings.
    return object.Scene() ? object.Scene()->Application : nullptr;
}

}  // namespace

// The clock's classes join the registry when the program starts, before any
// scene is loaded. Every program that links the libraries keeps this file
// (src/CMakeLists.txt names the symbol below to the linker).
extern "C" const bool calidor_clock_classes = [] {
    // The constructors are registered under the names that ClassName returns.
    RegisterSceneClass("TGLClock", ConstructSceneObject<TGLClock>);
    RegisterSceneClass("TWatchClock", ConstructSceneObject<TWatchClock>);
    return true;
}();

// --- TGLClock ---

TGLClock::TGLClock() = default;

void TGLClock::LoadFromLoader(TResourceLoader& loader) {
    TMainObject::LoadFromLoader(loader);
    // The current value is the default; a reference that is not a TResource becomes null through
    // the cast.
    Sprites = dynamic_cast<TResource*>(loader.ReadReference("Sprites", Sprites));
    Objects = dynamic_cast<TResource*>(loader.ReadReference("Objects", Objects));
    Color = loader.ReadPackedColor("Color", Color);
    // Goes through SetMode so that visibility follows the mode; mode_ starts at -1, so even a
    // loaded 0 applies and hides the clock.
    SetMode(loader.ReadInteger("Mode", 0));
    BlinkingDots = loader.ReadBool("BlinkingDots", true);
}

void TGLClock::SaveToLoader(TResourceLoader& loader) {
    TMainObject::SaveToLoader(loader);
    loader.WriteReference("Sprites", Sprites);
    loader.WriteReference("Objects", Objects);
    loader.WritePackedColor("Color", Color);
    loader.WriteInteger("Mode", mode_);
    loader.WriteBool("BlinkingDots", BlinkingDots);
}

void TGLClock::LoadSettings() {
    if (ISceneHost* host = HostOf(*this)) {
        // The present mode is the default, so a missing option leaves it as it is.
        SetMode(host->ReadOptionInteger("Clock Mode", mode_));
        // A stored colour that is no colour keeps the present one: no
        // setting may stop the start.
        const std::string stored = host->ReadOptionString("Clock Color", TResourceLoader::PackedColorToStr(Color));
        try {
            Color = TResourceLoader::StrToPackedColor(stored);
        } catch (const ConvertError&) {
            host->LogIgnoredOption("Clock Color", stored, TResourceLoader::PackedColorToStr(Color));
        }
        BlinkingDots = host->ReadOptionBool("Blinking Dots", BlinkingDots);
    }
    TMainObject::LoadSettings();
}

void TGLClock::SaveSettings() {
    if (ISceneHost* host = HostOf(*this)) {
        host->WriteOptionInteger("Clock Mode", mode_);
        host->WriteOptionString("Clock Color", TResourceLoader::PackedColorToStr(Color));
        host->WriteOptionBool("Blinking Dots", BlinkingDots);
    }
    TMainObject::SaveSettings();
}

void TGLClock::SetMode(int32_t mode) {
    // Setting the same mode again does nothing; 0 or a negative mode hides the clock.
    if (mode == mode_) return;
    mode_ = mode;
    SetVisible(mode > 0);
}

TMainObject* TGLClock::Object(std::string_view name) const { return Objects ? Objects->FindItem(name) : nullptr; }

void TGLClock::SetObjectVisual(std::string_view objectName, std::string_view spriteName) {
    // A missing place is skipped: the scene lacks that part of the clock.
    if (auto* object = dynamic_cast<TMainVisualObject*>(Object(objectName)))
        object->Visual = Sprites ? Sprites->FindItem(spriteName) : nullptr;
}

void TGLClock::SetObjectVisible(std::string_view objectName, bool visible) {
    if (TMainObject* object = Object(objectName)) object->SetVisible(visible);
}

void TGLClock::Render() {
    TMainObject::Render();
    // The colour is pushed to every sprite on each frame, so a changed Color shows on the next
    // frame.
    for (int i = 0; Sprites && i < Sprites->Count(); ++i)
        if (auto* sprite = dynamic_cast<TSceneSprite*>(Sprites->Item(i))) sprite->Color = Color;
    const platform::LocalDateTime now = Clock->Now();
    UpdateTime(now);
    UpdateDay(now);
    UpdateDate(now);
    if (Objects) {
        // Objects follows the clock's visibility, while the time is still updated on hidden
        // frames.
        Objects->SetVisible(Visible());
        Objects->Render();
    }
}

void TGLClock::UpdateTime(const platform::LocalDateTime& now) {
    const bool twelveHour = mode_ == 2;
    const std::string text = FormatDateTime(twelveHour ? "a/phh:nn" : "hh:nn", now, Locale);
    // Unchanged text skips all the work, so sprites are reassigned only when the minute changes.
    if (text == LastTime) return;
    // Any character may separate hours and minutes.
    const bool valid = twelveHour ? DigitsAt(text, 6, {1, 2, 4, 5}) && (text[0] == 'a' || text[0] == 'p')
                                  : DigitsAt(text, 5, {0, 1, 3, 4});
    // Text of another shape, such as a separator longer than one byte, leaves LastTime as it was,
    // so the next frame tries again.
    if (!valid) return;
    LastTime = text;
    const size_t first = twelveHour ? 1 : 0;
    // Skips the separator at first + 2.
    const char digits[4] = {text[first], text[first + 1], text[first + 3], text[first + 4]};
    SetObjectVisible("time6", twelveHour && text[0] == 'a');
    SetObjectVisible("time7", twelveHour && text[0] == 'p');
    SetObjectVisible("time1", digits[0] != '0');  // no leading zero on the hour
    const char* places[4] = {"time1", "time2", "time4", "time5"};
    // The sprite names are the digit characters themselves.
    for (size_t i = 0; i < 4; ++i) SetObjectVisual(places[i], std::string(1, digits[i]));
}

void TGLClock::UpdateDay(const platform::LocalDateTime& now) {
    const std::string text = FormatDateTime("ddd", now, Locale);
    if (text == LastDay) return;
    auto found = std::find(Locale.ShortDayNames.begin(), Locale.ShortDayNames.end(), text);
    // A day name not found in the locale's list changes nothing and is tried again on the next
    // frame.
    if (found == Locale.ShortDayNames.end()) return;
    LastDay = text;
    SetObjectVisual("day", kDaySprites[size_t(found - Locale.ShortDayNames.begin())]);
}

void TGLClock::UpdateDate(const platform::LocalDateTime& now) {
    // The month comes first whatever the locale's order.
    const std::string text = FormatDateTime("mm/dd", now, Locale);
    // The places month1 and month2 take the month and month4 and month5 take the day: 7 March
    // gives "03/07", which sets 0, 3, 0, 7. The separator place is left alone.
    if (text == LastDate || !DigitsAt(text, 5, {0, 1, 3, 4})) return;
    LastDate = text;
    const char* places[4] = {"month1", "month2", "month4", "month5"};
    const size_t at[4] = {0, 1, 3, 4};
    for (size_t i = 0; i < 4; ++i) SetObjectVisual(places[i], std::string(1, text[at[i]]));
}

void TGLClock::Animate(float seconds) {
    TMainObject::Animate(seconds);
    if (!BlinkingDots) {
        // Without blinking, the colon is shown on every frame.
        SetObjectVisible("time3", true);
        return;
    }
    BlinkTime += seconds;
    // BlinkTime resets to 0 instead of subtracting a second, so after a 1.5-second frame the extra
    // half second is dropped.
    if (BlinkTime >= 1.0f) {
        BlinkTime = 0;
        if (TMainObject* colon = Object("time3")) colon->SetVisible(!colon->Visible());
    }
}

// --- TWatchClock ---

TWatchHandAngles WatchHandAngles(int hours, int minutes, int seconds) {
    // Example: at 3:30:15 the minute hand is at 180, the second hand at 90 - 180 = -90, and the
    // hour hand at 90 - 90 + (30 / 12) * 6 = 12, because the hour hand moves in 6-degree steps
    // every 12 minutes.
    return {minutes * 6, seconds * 6 - 180, (hours * 30) % 360 - 90 + (minutes / 12) * 6};
}

// The watch's parts and their keys.
constexpr std::pair<const char*, TMainObject* TWatchClock::*> kWatchParts[] = {
    {"ClockFace", &TWatchClock::ClockFace},
    {"HourHand", &TWatchClock::HourHand},
    {"MinHand", &TWatchClock::MinHand},
    {"SecHand", &TWatchClock::SecHand}};

void TWatchClock::LoadFromLoader(TResourceLoader& loader) {
    TMainVisualObject::LoadFromLoader(loader);
    // Each part uses its current pointer as the default when its key is absent.
    for (auto [key, part] : kWatchParts) this->*part = loader.ReadReference(key, this->*part);
}

void TWatchClock::SaveToLoader(TResourceLoader& loader) {
    TMainVisualObject::SaveToLoader(loader);
    for (auto [key, part] : kWatchParts) loader.WriteReference(key, this->*part);
}

void TWatchClock::LoadSettings() {
    TMainVisualObject::LoadSettings();
    // The clock is visible when the option has not been stored.
    if (ISceneHost* host = HostOf(*this)) SetVisible(host->ReadOptionBool("ClockVisible", true));
}

void TWatchClock::SaveSettings() {
    TMainVisualObject::SaveSettings();
    if (ISceneHost* host = HostOf(*this)) host->WriteOptionBool("ClockVisible", Visible());
}

void TWatchClock::RenderOpaque() {
    TMainVisualObject::RenderOpaque();
    BeginRender();
    // Empty parts are skipped; the rest are drawn between BeginRender and EndRender.
    for (TMainObject* part : {ClockFace, HourHand, MinHand, SecHand})
        if (part) part->RenderOpaque();
    EndRender();
}

void TWatchClock::RenderAlpha() {
    TMainVisualObject::RenderAlpha();
    const platform::LocalDateTime now = Clock->Now();
    const TWatchHandAngles angles = WatchHandAngles(now.Hour, now.Minute, now.Second);
    // The face and hands are drawn without the depth test, so each one paints over those drawn
    // before it, and the hour hand ends up on top.
    if (TCustomOpenGL* context = Scene() ? Scene()->Context() : nullptr) context->SetDepthTest(false);
    BeginRender();
    if (ClockFace) ClockFace->RenderAlpha();
    const std::pair<TMainObject*, int32_t> hands[] = {
        {MinHand, angles.Minute}, {SecHand, angles.Second}, {HourHand, angles.Hour}};
    for (auto [hand, angle] : hands) {
        if (!hand) continue;
        // Pushing and popping the matrix keeps each hand's rotation from adding to the next one's.
        glPushMatrix();
        glRotatef(float(angle), 0, 0, -1);
        hand->RenderAlpha();
        glPopMatrix();
    }
    EndRender();
}

}  // namespace calidor
