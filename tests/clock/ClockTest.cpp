// The digital clock at fixed times: which sprite each place shows in 24- and
// 12-hour mode, the AM/PM marks, the hidden leading zero, the month-first
// date and the weekday in the C locale and in German, the colon's blinking,
// the modes, the settings and the scene-file keys.
#include "clock/ClockFormat.h"
#include "clock/GLClock.h"
#include "core/Error.h"
#include "scene/SceneTestSupport.h"
#include "support/Locales.h"

#include <gtest/gtest.h>

namespace calidor {
namespace {

using platform::LocalDateTime;

// Stands in for the wall clock: Now returns whatever the time field holds, and ShowAt sets that
// field before each Render.
class FixedClock : public platform::WallClock {
public:
    LocalDateTime Now() override { return time; }
    LocalDateTime time;
};

// Builds a local time with the year fixed and the rest of the date defaulting to month 12, day 6
// and weekday 5, so most tests need only pass the hour and minute.
LocalDateTime At(int hour, int minute, int month = 12, int day = 6, int dayOfWeek = 5) {
    LocalDateTime t;
    t.Year = 2024, t.Month = month, t.Day = day, t.Hour = hour, t.Minute = minute, t.DayOfWeek = dayOfWeek;
    return t;
}

// A clock with every sprite and every place, as the shipped scene has them.
class ClockTest : public ::testing::Test {
protected:
    // The clock finds its sprites and its places by name, so the names added here are the ones the
    // clock is expected to look up.
    void SetUp() override {
        scene.Application = &host;
        sprites = static_cast<TResource*>(scene.AddChild(Named<TResource>("ClockSprites"), 0));
        // The colon, the backslash, the weekdays and am/pm sit among the digits so that one list
        // serves every place.
        for (const char* name : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", "\\", "sun", "mon", "tue",
                                 "wed", "thu", "fri", "sat", "am", "pm"})
            sprites->AddItem(Named<TMainObject>(name));
        objects = static_cast<TResource*>(scene.AddChild(Named<TResource>("ClockObjects"), 0));
        objects->SetVisible(true);
        for (const char* name : {"time1", "time2", "time3", "time4", "time5", "time6", "time7", "month1", "month2",
                                 "month3", "month4", "month5", "day"})
            objects->AddItem(Named<TMainVisualObject>(name));
        // The fixed places show their sprites from the scene file on.
        for (auto [place, sprite] : {std::pair{"time3", ":"}, {"time6", "am"}, {"time7", "pm"}, {"month3", "\\"}})
            static_cast<TMainVisualObject*>(objects->FindItem(place))->Visual = sprites->FindItem(sprite);
        // Both process options are passed; the blinking test reaches the colon only through
        // scene.Animate, while ShowAt calls Render directly.
        clock = static_cast<TGLClock*>(scene.AddChild(Named<TGLClock>("GLClock"), poRender | poAnimation));
        clock->Sprites = sprites;
        clock->Objects = objects;
        clock->Clock = &wall;
        clock->Locale = platform::TimeLocale{};  // C's conventions
        // Tests start in 24-hour mode and visible, unlike a clock loaded without a Mode key, which
        // stays at mode 0 and hidden.
        clock->SetMode(1);
    }
    // The object goes to AddChild or AddItem as a unique_ptr, so the scene holds it and the
    // fixture keeps only raw pointers.
    template <typename T>
    static std::unique_ptr<T> Named(const std::string& name) {
        auto object = std::make_unique<T>();
        object->Name = name;
        return object;
    }

    // What a place shows: its sprite's name, "-" when hidden, "?" with no sprite.
    std::string Shown(const std::string& place) const {
        auto* object = dynamic_cast<TMainVisualObject*>(objects->FindItem(place));
        if (!object->Visible()) return "-";
        return object->Visual ? object->Visual->Name : "?";
    }
    // The colon and the space are inserted here rather than read from time3, so blinking never
    // changes this text; am and pm come from time6 and time7.
    std::string Time() const {
        return Shown("time1") + Shown("time2") + ":" + Shown("time4") + Shown("time5") + " " + Shown("time6") +
               Shown("time7");
    }
    std::string Date() const { return Shown("month1") + Shown("month2") + "/" + Shown("month4") + Shown("month5"); }
    // Rendering right after setting the time lets each check read the places without running the
    // scene.
    void ShowAt(const LocalDateTime& time) {
        wall.time = time;
        clock->Render();
    }

    test::FakeSceneHost host;
    TMainScene scene;
    FixedClock wall;
    TResource* sprites = nullptr;
    TResource* objects = nullptr;
    TGLClock* clock = nullptr;
};

TEST_F(ClockTest, HoursAndMinutesInBothModes) {
    struct Case {
        int mode, hour, minute;
        const char* text;   // LastTime
        const char* shown;  // hours:minutes am pm ("-" hidden)
    };
    // In mode 2 LastTime carries an "a" or "p" prefix, and the hour runs 12, 1 to 11; for example
    // 13:07 gives "p01:07", and its hidden leading zero shows as "-1:07 -pm".
    const Case cases[] = {
        {1, 9, 5, "09:05", "-9:05 --"},     // no leading zero
        {1, 19, 5, "19:05", "19:05 --"},
        {1, 0, 0, "00:00", "-0:00 --"},
        {1, 12, 0, "12:00", "12:00 --"},
        {1, 23, 59, "23:59", "23:59 --"},
        {2, 0, 0, "a12:00", "12:00 am-"},   // midnight is 12 AM
        {2, 12, 0, "p12:00", "12:00 -pm"},  // noon is 12 PM
        {2, 0, 30, "a12:30", "12:30 am-"},
        {2, 13, 7, "p01:07", "-1:07 -pm"},
        {2, 9, 5, "a09:05", "-9:05 am-"},
        {2, 23, 59, "p11:59", "11:59 -pm"},
        {7, 21, 45, "21:45", "21:45 --"},   // other positive modes count 24 hours
    };
    for (const Case& c : cases) {
        clock->SetMode(c.mode);
        ShowAt(At(c.hour, c.minute));
        EXPECT_EQ(clock->LastTime, c.text);
        EXPECT_EQ(Time(), c.shown) << c.text;
    }
}

TEST_F(ClockTest, PlacesChangeOnlyWhenTheirTextDoes) {
    ShowAt(At(9, 5));
    auto* minutes = dynamic_cast<TMainVisualObject*>(objects->FindItem("time5"));
    // Clearing the sprite by hand shows whether a second Render with the same minute writes the
    // place again; the place only gets a sprite back once the minute becomes 6.
    minutes->Visual = nullptr;
    ShowAt(At(9, 5));
    EXPECT_EQ(minutes->Visual, nullptr) << "the same minute sets nothing again";
    ShowAt(At(9, 6));
    EXPECT_EQ(Shown("time5"), "6");
}

TEST_F(ClockTest, TheDateShowsTheMonthFirst) {
    ShowAt(At(9, 5, 12, 6));
    EXPECT_EQ(clock->LastDate, "12/06");
    EXPECT_EQ(Date(), "12/06");
    ShowAt(At(9, 5, 1, 31));
    EXPECT_EQ(Date(), "01/31");
}

TEST_F(ClockTest, WeekdaysInTheCLocale) {
    const char* sprites[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
    for (int day = 0; day < 7; ++day) {
        // Weekday index d is paired with day 1 + d, so day and weekday change together, and the
        // sprite is expected at the same index as the C locale's short name.
        ShowAt(At(12, 0, 12, 1 + day, day));
        EXPECT_EQ(Shown("day"), sprites[day]);
        EXPECT_EQ(clock->LastDay, platform::TimeLocale{}.ShortDayNames[size_t(day)]);
    }
    EXPECT_EQ(*platform::NamedTimeLocale("C")->ShortDayNames.begin(), "Sun");
}

TEST_F(ClockTest, AGermanLocaleShowsTheSameSprites) {
    ASSERT_TRUE(test::EnsureLocale("de_DE.UTF-8", "de_DE", "UTF-8"))
        << "the German locale cannot be made (is Debian's \"locales\" package installed?)";
    std::optional<platform::TimeLocale> german = platform::NamedTimeLocale("de_DE.UTF-8");
    ASSERT_TRUE(german);
    EXPECT_EQ(german->DateSeparator, ".");
    EXPECT_EQ(german->TimeSeparator, ":");
    EXPECT_EQ(german->ShortDayNames[5], "Fr");
    // German names such as "Fr" must still map to the English sprites, which the loop checks
    // through the weekday's position.
    clock->Locale = *german;
    const char* sprites[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
    for (int day = 0; day < 7; ++day) {
        ShowAt(At(9, 5, 12, 1 + day, day));
        EXPECT_EQ(Shown("day"), sprites[day]) << clock->LastDay;
    }
    EXPECT_EQ(clock->LastDay, "Sa");
    // LastDate follows the locale's separator, yet Date() still shows "/" because it inserts that
    // character itself instead of reading month3.
    EXPECT_EQ(clock->LastDate, "12.07") << "month first, with the locale's separator";
    EXPECT_EQ(Date(), "12/07");
    EXPECT_EQ(Time(), "-9:05 --");
}

TEST_F(ClockTest, TextsThatAreNotTimesLeaveThePlaces) {
    ShowAt(At(9, 5));
    // Each odd separator gives texts of the wrong length: "::" makes "10::06", six characters, and
    // "" makes "1107", four, so neither fits the five places.
    platform::TimeLocale odd;
    odd.TimeSeparator = "::";  // six characters: no time of five
    odd.DateSeparator = "";    // four: no date
    odd.ShortDayNames[6] = "Sa.";
    clock->Locale = odd;
    // After this Render LastTime and the places still hold the 9:05 values, while the weekday,
    // whose name is taken from the list, does change.
    ShowAt(At(10, 6, 11, 7, 6));
    EXPECT_EQ(clock->LastTime, "09:05");
    EXPECT_EQ(Time(), "-9:05 --");
    EXPECT_EQ(clock->LastDate, "12/06");
    EXPECT_EQ(Date(), "12/06");
    EXPECT_EQ(clock->LastDay, "Sa.") << "any name of the locale's list will do";
    EXPECT_EQ(Shown("day"), "sat");
}

TEST_F(ClockTest, TheColonBlinksOnceASecond) {
    ShowAt(At(9, 5));
    TMainObject* colon = objects->FindItem("time3");
    std::string phases;
    // Sixteen quarter-second frames would be four seconds; twelve are enough to see the colon
    // hidden from 1.0 s to 1.75 s and again from 3.0 s.
    for (int frame = 0; frame < 12; ++frame) {
        scene.Animate(0.25f);
        phases += colon->Visible() ? '1' : '0';
    }
    EXPECT_EQ(phases, "111000011110") << "it changes every fourth frame of a quarter second";
    // The colon is hidden by hand first, so the next frame proves the clock shows it again while
    // blinking is off.
    clock->BlinkingDots = false;
    colon->SetVisible(false);
    scene.Animate(0.25f);
    EXPECT_TRUE(colon->Visible()) << "without blinking it shows every frame";
}

TEST_F(ClockTest, ModesShowAndHideTheClock) {
    ShowAt(At(9, 5));
    EXPECT_TRUE(objects->Visible());
    // Mode 0 hides the clock itself; the following Render then hides the objects too, while still
    // updating their sprites.
    clock->SetMode(0);
    EXPECT_FALSE(clock->Visible());
    ShowAt(At(9, 6));
    EXPECT_FALSE(objects->Visible()) << "mode 0 hides the objects, so nothing is drawn";
    EXPECT_EQ(Shown("time5"), "6") << "the texts still follow the time";
    clock->SetMode(1);
    EXPECT_TRUE(clock->Visible());
    // Hiding the clock and then asking for the mode it already has leaves it hidden, and a
    // negative mode hides it like mode 0.
    clock->SetVisible(false);
    clock->SetMode(1);
    EXPECT_FALSE(clock->Visible()) << "the same mode twice changes nothing";
    clock->SetMode(-3);
    EXPECT_FALSE(clock->Visible());
}

TEST_F(ClockTest, MissingPlacesAndSpritesAreSkipped) {
    delete objects->FindItem("time1");
    delete objects->FindItem("day");
    delete sprites->FindItem("5");
    ShowAt(At(19, 5));
    EXPECT_EQ(Shown("time2"), "9");
    EXPECT_EQ(Shown("time5"), "?") << "a sprite that does not exist leaves the place empty";
    // With no objects and no sprites the test only checks that Render and Animate get through
    // without crashing.
    clock->Objects = nullptr;
    clock->Sprites = nullptr;
    ShowAt(At(20, 7));
    scene.Animate(2);
}

TEST_F(ClockTest, SettingsAreReadAndWritten) {
    clock->Color = 0xFF2878FF;
    host.settings["Clock Mode"] = "2";
    // Only two of the colour's entries are given; with "10,20" the low byte is 10, the next is 20,
    // and both missing bytes become 255, giving 0xFFFF140A.
    host.settings["Clock Color"] = "10,20";
    host.settings["Blinking Dots"] = "0";
    scene.LoadSettings();
    EXPECT_EQ(clock->Mode(), 2);
    EXPECT_EQ(clock->Color, 0xFFFF140Au) << "missing entries stay 255";
    EXPECT_FALSE(clock->BlinkingDots);

    clock->Color = 0xFF2878FF;
    clock->SetMode(1);
    clock->BlinkingDots = true;
    scene.SaveSettings();
    EXPECT_EQ(host.settings["Clock Mode"], "1");
    // 0xFF2878FF is written low byte first: 0xFF, 0x78, 0x28, 0xFF, which is "255,120,40,255";
    // true is stored as "-1".
    EXPECT_EQ(host.settings["Clock Color"], "255,120,40,255");
    EXPECT_EQ(host.settings["Blinking Dots"], "-1");

    // A colour entry that fails to parse must neither throw nor change the colour, and an empty
    // settings map must leave every value as it was.
    host.settings["Clock Color"] = "255,orange";
    EXPECT_NO_THROW(scene.LoadSettings());
    EXPECT_EQ(clock->Color, 0xFF2878FFu) << "a stored colour that is no colour keeps the present one";
    host.settings.clear();
    scene.LoadSettings();
    EXPECT_EQ(clock->Color, 0xFF2878FFu) << "absent settings keep the present values";
    EXPECT_EQ(clock->Mode(), 1);
}

TEST(ClockFile, KeysAreReadAndWritten) {
    test::LoadedScene loaded;
    // Color lists three entries here and is read as 0xFF2878FF, with 255 in the top byte; on
    // saving the fourth entry, 255, is written out.
    loaded.Load(R"([MainScene]
Count=2
[MainScene1]
Type=TResource
Name=ClockResource
Count=2
[ClockResource1]
Type=TResource
Name=ClockSprites
[ClockResource2]
Type=TMainSpriteList
Name=ClockObjects
[MainScene2]
Type=TGLClock
Name=GLClock
ProcessOptions=[Render,Animation]
Sprites=ClockResource/ClockSprites
Objects=ClockResource/ClockObjects
Color=255,120,40
Mode=2
BlinkingDots=0
)");
    auto* clock = loaded.Find<TGLClock>("GLClock");
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->Sprites, loaded.scene->FindObject("ClockResource/ClockSprites"));
    EXPECT_EQ(clock->Objects, loaded.scene->FindObject("ClockResource/ClockObjects"));
    EXPECT_EQ(clock->Color, 0xFF2878FFu);
    EXPECT_EQ(clock->Mode(), 2);
    EXPECT_TRUE(clock->Visible());
    EXPECT_FALSE(clock->BlinkingDots);

    std::string saved = loaded.SavedKeys({clock});
    for (const char* line : {"Sprites=ClockResource/ClockSprites", "Objects=ClockResource/ClockObjects",
                             "Color=255,120,40,255", "Mode=2", "BlinkingDots=0"})
        EXPECT_NE(saved.find(line), std::string::npos) << line;

    // Without "Mode" the clock is hidden; "BlinkingDots" defaults to on.
    loaded.Load("[MainScene]\nCount=1\n[MainScene1]\nType=tglclock\nName=Plain\n");
    auto* plain = loaded.Find<TGLClock>("Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Mode(), 0);
    EXPECT_FALSE(plain->Visible());
    EXPECT_TRUE(plain->BlinkingDots);
}

TEST(ClockTexts, TheFormatLanguage) {
    platform::TimeLocale locale;
    locale.TimeSeparator = ".";
    locale.DateSeparator = "-";
    // The ":" and "/" in a format are replaced by the locale's time and date separators.
    EXPECT_EQ(FormatDateTime("hh:nn", At(7, 3), locale), "07.03");
    // "a/p" writes "a" before noon and "p" from noon on; hour 0 is shown as 12.
    EXPECT_EQ(FormatDateTime("a/phh:nn", At(0, 0), locale), "a12.00");
    EXPECT_EQ(FormatDateTime("a/phh:nn", At(12, 59), locale), "p12.59");
    // "ddd" takes the short name from the default locale's list, so weekday 0 gives "Sun" even
    // though the separators were changed.
    EXPECT_EQ(FormatDateTime("mm/dd ddd", At(1, 1, 3, 9, 0), locale), "03-09 Sun");
}

}  // namespace
}  // namespace calidor
