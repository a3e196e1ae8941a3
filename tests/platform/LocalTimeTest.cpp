// The user's date and time conventions come from the locale the environment
// names for dates and times, and fall back to C's when it is not installed.
#include "platform/LocalTime.h"
#include "support/Locales.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

namespace calidor {
namespace {

// LC_ALL is cleared and LANG set to C so that in the first two blocks only LC_TIME decides. Each
// ScopedEnv puts its variable back when its block ends, so the blocks do not leak into one
// another.
TEST(TimeConventions, TheEnvironmentChoosesTheLocale) {
    ASSERT_TRUE(test::EnsureLocale("de_DE.UTF-8", "de_DE", "UTF-8"))
        << "the German locale cannot be made (is Debian's \"locales\" package installed?)";
    test::ScopedEnv all("LC_ALL", std::nullopt);
    test::ScopedEnv lang("LANG", "C");
    {
        test::ScopedEnv time("LC_TIME", "de_DE.UTF-8");
        platform::TimeLocale german = platform::UserTimeLocale();
        EXPECT_EQ(german.DateSeparator, ".");
        EXPECT_EQ(german.TimeSeparator, ":");
        // Index 0 is Sunday and index 3 is Wednesday, so the short day names are stored starting
        // from Sunday.
        EXPECT_EQ(german.ShortDayNames[0], "So");
        EXPECT_EQ(german.ShortDayNames[3], "Mi");
    }
    {
        // A locale name that is not installed must not fail the call. It falls back to C's
        // conventions, which have "/" between date parts and English day names.
        test::ScopedEnv time("LC_TIME", "xx_NOWHERE.UTF-8");
        platform::TimeLocale fallback = platform::UserTimeLocale();
        EXPECT_EQ(fallback.DateSeparator, "/");
        EXPECT_EQ(fallback.ShortDayNames[3], "Wed");
    }
    {
        // LC_TIME names the working C locale here, so the German "Sa" can only come from LC_ALL.
        test::ScopedEnv time("LC_TIME", "C");
        test::ScopedEnv everything("LC_ALL", "de_DE.UTF-8");
        EXPECT_EQ(platform::UserTimeLocale().ShortDayNames[6], "Sa") << "LC_ALL comes first";
    }
    // Unlike UserTimeLocale, NamedTimeLocale does not fall back. An unknown name gives a result
    // that converts to false.
    EXPECT_FALSE(platform::NamedTimeLocale("xx_NOWHERE.UTF-8"));
}

TEST(TimeConventions, TheWallClockKeepsItsFieldsInRange) {
    platform::LocalDateTime now = platform::SystemWallClock().Now();
    // The lower bound on Year expects the system clock to be set no earlier than 2024.
    EXPECT_GE(now.Year, 2024);
    EXPECT_TRUE(now.Month >= 1 && now.Month <= 12);
    EXPECT_TRUE(now.Day >= 1 && now.Day <= 31);
    EXPECT_TRUE(now.Hour >= 0 && now.Hour <= 23);
    EXPECT_TRUE(now.DayOfWeek >= 0 && now.DayOfWeek <= 6);
    EXPECT_TRUE(now.Millisecond >= 0 && now.Millisecond <= 999);
}

}  // namespace
}  // namespace calidor
