// The clocks over the fire. TGLClock, a digital clock, draws nothing itself:
// it picks for each place of a container of overlay objects the sprite that
// shows the right character (hours, minutes, month, day, weekday), shows the
// AM/PM marks and hides the leading zero, and blinks the colon. TWatchClock,
// an analogue watch, draws a face and three hands rotated by the time. Both
// join the scene class registry when the program starts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "gl/VectorMath.h"
#include "platform/LocalTime.h"
#include "scene/MainObject.h"
#include "scene/VisualObjects.h"

namespace calidor {

class TGLClock : public TMainObject {
public:
    TGLClock();
    const char* ClassName() const override { return "TGLClock"; }

    void LoadFromLoader(TResourceLoader& loader) override;
    void SaveToLoader(TResourceLoader& loader) override;
    // "Clock Mode", "Clock Color", "Blinking Dots".
    void LoadSettings() override;
    void SaveSettings() override;
    // Every frame, whatever Visible says: colours the sprites, sets the
    // objects from the time and draws them when the clock is visible.
    void Render() override;
    // Blinks the colon: a second on, a second off.
    void Animate(float seconds) override;

    // 0 none (hidden), 1 24-hour, 2 12-hour; any other positive mode is 24-hour.
    void SetMode(int32_t mode);
    int32_t Mode() const { return mode_; }
    // The object named objectName in Objects shows the sprite named
    // spriteName of Sprites (nothing when there is no such sprite).
    void SetObjectVisual(std::string_view objectName, std::string_view spriteName);
    void SetObjectVisible(std::string_view objectName, bool visible);

    TResource* Sprites = nullptr;  // sprites named "0".."9", ":", "\", "sun".."sat", "am", "pm"
    TResource* Objects = nullptr;  // "time1".."time7", "month1".."month5", "day"
    TPackedColor Color = 0xFFFFFFFF;
    bool BlinkingDots = true;
    // The texts shown now (empty until the first frame).
    std::string LastTime, LastDate, LastDay;
    float BlinkTime = 0;
    // Where the time comes from and how the locale writes it.
    platform::WallClock* Clock = &platform::SystemWallClock();
    platform::TimeLocale Locale = platform::UserTimeLocale();

private:
    void UpdateTime(const platform::LocalDateTime& now);
    void UpdateDay(const platform::LocalDateTime& now);
    void UpdateDate(const platform::LocalDateTime& now);
    TMainObject* Object(std::string_view name) const;

    int32_t mode_ = -1;  // so that the first SetMode always applies
};

// The watch's hands in degrees about (0, 0, -1) at a time of day.
struct TWatchHandAngles {
    int32_t Minute, Second, Hour;
};
TWatchHandAngles WatchHandAngles(int hours, int minutes, int seconds);

class TWatchClock : public TMainVisualObject {
public:
    const char* ClassName() const override { return "TWatchClock"; }

    void LoadFromLoader(TResourceLoader& loader) override;
    void SaveToLoader(TResourceLoader& loader) override;
    // "ClockVisible".
    void LoadSettings() override;
    void SaveSettings() override;
    void RenderOpaque() override;
    void RenderAlpha() override;

    // Each drawn under the watch's transform, or left out when empty (not owned).
    TMainObject* ClockFace = nullptr;
    TMainObject* HourHand = nullptr;
    TMainObject* MinHand = nullptr;
    TMainObject* SecHand = nullptr;
    platform::WallClock* Clock = &platform::SystemWallClock();
};

}  // namespace calidor
