// The clock as the program ships it: the scene file's clock, its sprites and
// places agree with the clock's picture, and drawn by Mesa at fixed times its
// digits, marks, date and weekday read back as a person reads them.
#include "assets/ResourceFile.h"
#include "clock/GLClock.h"
#include "scene/SceneMeshes.h"
#include "scene/SceneTestSupport.h"
#include "scene/SceneTextures.h"
#include "sound/SoundClasses.h"
#include "support/ClockReader.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace calidor {
namespace {

// Every sprite name the clock's sprite list must hold: ten digits, the colon, the date separator
// (a single backslash once unescaped), the am and pm marks and seven weekdays, 21 in all.
const char* const kSprites[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", "\\", "am", "pm",
                                "sun", "mon", "tue", "wed", "thu", "fri", "sat"};
// The thirteen places the clock's object list must hold; time3, time6, time7 and month3 carry
// fixed sprites, as the first test checks.
const char* const kPlaces[] = {"time1", "time2", "time3", "time4", "time5", "time6", "time7",
                               "month1", "month2", "month3", "month4", "month5", "day"};

// With CALIDOR_TEST_DATA unset the result is "tests/../data"; with it set to /x it is
// "/x/../data".
std::string DataFolder() {
    const char* root = std::getenv("CALIDOR_TEST_DATA");
    return std::string(root ? root : "tests") + "/../data";
}

// Now returns whatever the test last stored in time, so each case sets the fields before drawing
// and the clock shows exactly them.
class FixedClock : public platform::WallClock {
public:
    platform::LocalDateTime Now() override { return time; }
    platform::LocalDateTime time;
};

// The shipped scene, read from the archive linked into the program as the
// program reads it.
struct ShippedScene {
    // The sound classes are registered and the shared reader is pointed at the archive and its
    // Scenes path before the load, since the load reads through that reader. clock stays null if
    // no object is named GLClock or that object is not a TGLClock.
    explicit ShippedScene(TCustomOpenGL* context = nullptr) : host(context) {
        RegisterSoundClasses();  // as the program does at its start
            TResourceFileReader& reader = ResourceFileReader();
        reader.SourceKind = skArchiveResource;
        reader.ArchiveName = "data.rfa";
        reader.SetPath(".\\Scenes\\");
        scene.Application = &host;
        scene.SourceName = "firedemo.gsc";
        scene.SourceMode = smReader;
        scene.LoadFromSource();
        clock = dynamic_cast<TGLClock*>(scene.FindObject("GLClock"));
    }
    // Clears the scene, then returns the shared reader to reading from folders with an empty path,
    // so later tests in the process do not read from the archive.
    ~ShippedScene() {
        scene.Clear();
        TResourceFileReader& reader = ResourceFileReader();
        reader.CloseArchive();
        reader.SourceKind = skFolder;
        reader.SetPath("");
    }
    // Declared before scene, so the host is built first and destroyed after the scene that points
    // at it.
    test::FakeSceneHost host;
    TMainScene scene;
    TGLClock* clock = nullptr;
};

TEST(ShippedClock, TheSceneHoldsEveryPlaceAndSprite) {
    ShippedScene shipped;
    TGLClock* clock = shipped.clock;
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->Owner(), &shipped.scene) << "the advanced dialog finds the item \"GLClock\"";
    EXPECT_EQ(clock->ProcessOptions, poRender | poAnimation);
    EXPECT_EQ(clock->Color, 0xFF2878FFu) << "255,120,40,255";
    EXPECT_EQ(clock->Mode(), 1);
    EXPECT_TRUE(clock->BlinkingDots);
    ASSERT_EQ(clock->Sprites, shipped.scene.FindObject("ClockResource/ClockSprites"));
    ASSERT_EQ(clock->Objects, shipped.scene.FindObject("ClockResource/ClockObjects"));
    for (const char* name : kSprites) {
        auto* sprite = dynamic_cast<TSceneSprite*>(clock->Sprites->FindItem(name));
        ASSERT_NE(sprite, nullptr) << name;
        ASSERT_NE(sprite->Texture, nullptr) << name;
        EXPECT_EQ(sprite->Texture->TextureName(), ".\\Scenes\\clock.bmp");
        EXPECT_EQ(sprite->Texture->AlphaName(), ".\\Scenes\\ClockA.bmp");
        EXPECT_NE(sprite->Material, nullptr) << name;
        // Each sprite's cell must lie inside the 256 by 256 picture.
        EXPECT_TRUE(sprite->StartU >= 0 && sprite->StartV >= 0 && sprite->StartU + sprite->Width <= 256 &&
                    sprite->StartV + sprite->Height <= 256)
            << name;
    }
    EXPECT_NE(dynamic_cast<TMainSpriteList*>(clock->Objects), nullptr);
    EXPECT_TRUE(clock->Objects->Alpha) << "the sprites draw in the blended pass";
    for (const char* name : kPlaces) EXPECT_NE(dynamic_cast<TMainVisualObject*>(clock->Objects->FindItem(name)), nullptr) << name;
    auto visualOf = [&](const char* place) {
        return static_cast<TMainVisualObject*>(clock->Objects->FindItem(place))->Visual;
    };
    EXPECT_EQ(visualOf("time3"), clock->Sprites->FindItem(":"));
    EXPECT_EQ(visualOf("time6"), clock->Sprites->FindItem("am"));
    EXPECT_EQ(visualOf("time7"), clock->Sprites->FindItem("pm"));
    EXPECT_EQ(visualOf("month3"), clock->Sprites->FindItem("\\"));
}

TEST(ShippedClock, TheSpritesCutThePictureAtItsCharacters) {
    ShippedScene shipped;
    ASSERT_NE(shipped.clock, nullptr);
    std::string bytes = test::ReadText(DataFolder() + "/ClockA.bmp");
    TBitmap alpha = DecodeBmp(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_EQ(alpha.PixelFormat(), TPixelFormat::pf8bit) << "an 8-bit picture";
    ASSERT_EQ(alpha.Width(), 256);
    ASSERT_EQ(alpha.Height(), 256);
    // Marks every pixel that some sprite's cell covers; every pixel left unmarked must be fully
    // transparent.
    std::vector<bool> covered(256 * 256, false);
    for (const char* name : kSprites) {
        auto* sprite = static_cast<TSceneSprite*>(shipped.clock->Sprites->FindItem(name));
        int ink = 0, rim = 0;
        for (int y = sprite->StartV; y < sprite->StartV + sprite->Height; ++y)
            for (int x = sprite->StartU; x < sprite->StartU + sprite->Width; ++x) {
                covered[size_t(y) * 256 + size_t(x)] = true;
                // The cell's outermost ring of pixels: a cell at StartU 10 with Width 8 spans x 10
                // to 17, and columns 10 and 17 count as rim.
                const bool edge = x == sprite->StartU || y == sprite->StartV ||
                                  x == sprite->StartU + sprite->Width - 1 || y == sprite->StartV + sprite->Height - 1;
                if (alpha.Pixel(x, y).r > 0) ++(edge ? rim : ink);
            }
        EXPECT_GT(ink, 40) << name << " shows its character";
        EXPECT_EQ(rim, 0) << name << ": nothing touches the cell's edge, so neighbours never bleed in";
    }
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (!covered[size_t(y) * 256 + size_t(x)]) {
                ASSERT_EQ(alpha.Pixel(x, y).r, 0) << x << "," << y;
            }
}

class ShippedClockDrawing : public test::GLContextTest {
protected:
    int Width() const override { return 1024; }
    int Height() const override { return 768; }

    // Draws the clock alone on black and reads the screen back.
    TBitmap Draw(TGLClock& clock) {
        // Clears colour and depth to black, so only what Render draws shows in the read-back.
        glViewport(0, 0, 1024, 768);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        clock.Render();
        std::vector<uint8_t> rgba(1024 * 768 * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 1024, 768, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        TBitmap screen(1024, 768, TPixelFormat::pf24bit);
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) {
                // glReadPixels returns rows bottom to top, so bitmap row y takes row 767 - y, and
                // the pixel's bytes are written blue, green, red into the 24-bit scan line.
                const uint8_t* p = &rgba[(size_t(767 - y) * 1024 + size_t(x)) * 4];
                uint8_t* q = screen.ScanLine(y) + x * 3;
                q[0] = p[2], q[1] = p[1], q[2] = p[0];
            }
        return screen;
    }
};

TEST_F(ShippedClockDrawing, DigitsMarksDateAndDayReadBack) {
    ShippedScene shipped(&OpenGL());
    TGLClock* clock = shipped.clock;
    ASSERT_NE(clock, nullptr);
    FixedClock wall;
    // The clock reads its time from the fixed clock, so each case draws an exact moment.
    clock->Clock = &wall;
    clock->Locale = platform::TimeLocale{};
    test::ClockReader reader(DataFolder());
    struct Case {
        int mode, hour, minute, month, day, dayOfWeek;
        const char *time, *mark, *date, *weekday;
    };
    // Mode 1 shows 24-hour time and no mark; mode 2 shows 12-hour time, so hour 0 reads 12 am,
    // hour 12 reads 12 pm and hour 13 reads 1 pm. A leading dash is a place where the reader finds
    // no sprite, as for hour 9. dayOfWeek 0 is Sunday and 5 is Friday.
    const Case cases[] = {
        {1, 9, 5, 12, 6, 5, "-9:05", "-", "12/06", "fri"},
        {1, 23, 48, 1, 30, 2, "23:48", "-", "01/30", "tue"},
        {2, 0, 0, 7, 14, 0, "12:00", "am", "07/14", "sun"},
        {2, 12, 0, 3, 1, 3, "12:00", "pm", "03/01", "wed"},
        {2, 13, 7, 11, 27, 6, "-1:07", "pm", "11/27", "sat"},
    };
    for (const Case& c : cases) {
        clock->SetMode(c.mode);
        wall.time.Hour = c.hour, wall.time.Minute = c.minute;
        wall.time.Month = c.month, wall.time.Day = c.day, wall.time.DayOfWeek = c.dayOfWeek;
        TBitmap screen = Draw(*clock);
        SCOPED_TRACE(c.time);
        EXPECT_EQ(reader.Time(screen), c.time);
        EXPECT_EQ(reader.Mark(screen), c.mark);
        EXPECT_EQ(reader.Date(screen), c.date);
        EXPECT_EQ(reader.Day(screen), c.weekday);
    }
    // The clock's colour shows in the digits' cores.
    TBitmap screen = Draw(*clock);
    // Counts pixels with red at 255 and green and blue within 2 of 120 and 40; the drawing after
    // the cases, still 13:07 in mode 2, must have more than 500 of them.
    int orange = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            TPaletteEntry p = screen.Pixel(x, y);
            orange += p.r == 255 && std::abs(p.g - 120) <= 2 && std::abs(p.b - 40) <= 2;
        }
    EXPECT_GT(orange, 500);
    // A second later the colon is gone; nothing is read where no sprite shows.
    clock->Animate(1.0f);
    EXPECT_EQ(reader.Time(Draw(*clock)), "-1 07");
    // Mode 0 draws no digits and no weekday, so every digit place and the day read as dashes.
    clock->SetMode(0);
    screen = Draw(*clock);
    EXPECT_EQ(reader.Time(screen), "-- --");
    EXPECT_EQ(reader.Day(screen), "-");
}

}  // namespace
}  // namespace calidor
