// The platform services of the screen saver: atomic file replacement, the
// XScreenSaver files and programs, X windows, and the services X11 lacks.
#include "platform/Files.h"
#include "platform/ScreenSaver.h"
#include "core/Error.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

using namespace calidor;
using namespace calidor::platform;
using calidor::test::ReadText;
using calidor::test::ScopedEnv;
using calidor::test::TempDir;
using calidor::test::WriteText;

namespace {

mode_t Permissions(const std::string& file) {
    struct stat info {};
    stat(file.c_str(), &info);
    return info.st_mode & 07777;
}

void MakeProgram(const std::string& file) {
    WriteText(file, "#!/bin/sh\nexit 0\n");
    chmod(file.c_str(), 0755);
}

}  // namespace

TEST(SaverFiles, ReplaceKeepsPermissionsAndLeavesNoTemporaries) {
    TempDir dir;
    std::string file = dir / "settings";
    ReplaceFileAtomically(file, "first\n");
    EXPECT_EQ(ReadText(file), "first\n");
    chmod(file.c_str(), 0600);
    ReplaceFileAtomically(file, "second\n");
    EXPECT_EQ(ReadText(file), "second\n");
    EXPECT_EQ(Permissions(file), 0600u);
    EXPECT_EQ(calidor::test::FilesBelow(dir.Path()), std::vector<std::string>{"settings"});
}

TEST(SaverFiles, FailuresLeaveTheOldFileAndSayWhy) {
    TempDir dir;
    // A folder in the file's place cannot be replaced by a file, not even by root.
    std::string file = dir / "settings";
    WriteText(dir / "settings/kept", "old\n");
    try {
        ReplaceFileAtomically(file, "new\n");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot write " + file + ": ", 0), 0u) << e.what();
    }
    EXPECT_EQ(ReadText(dir / "settings/kept"), "old\n");
    EXPECT_EQ(calidor::test::FilesBelow(dir.Path()), (std::vector<std::string>{"settings", "settings/kept"}));
    EXPECT_THROW(ReplaceFileAtomically(dir / "no/such/folder/file", "x"), Error);
}

TEST(SaverFiles, ReadWholeFile) {
    TempDir dir;
    EXPECT_FALSE(ReadWholeFile(dir / "missing"));
    WriteText(dir / "present", std::string("a\0b", 3));
    EXPECT_EQ(ReadWholeFile(dir / "present"), std::string("a\0b", 3));
    EXPECT_THROW(ReadWholeFile(dir.Path().string()), Error);  // a folder is no file
}

TEST(SaverXScreenSaverFiles, UserFileFollowsLinksAndHome) {
    TempDir dir;
    ScopedEnv home("HOME", dir.Path().string());
    EXPECT_EQ(XScreenSaverUserFile(), dir / ".xscreensaver");
    // A settings file kept elsewhere and linked in is changed where it lives.
    WriteText(dir / "dotfiles/xscreensaver", "mode: random\n");
    std::filesystem::create_symlink(dir / "dotfiles/xscreensaver", dir / ".xscreensaver");
    EXPECT_EQ(XScreenSaverUserFile(), std::filesystem::canonical(dir / "dotfiles/xscreensaver").string());
}

TEST(SaverXScreenSaverFiles, ProgramsAreFoundOnThePath) {
    TempDir dir;
    MakeProgram(dir / "bin/xscreensaver");
    WriteText(dir / "bin/not-executable", "");
    ScopedEnv path("PATH", (dir / "empty") + ":" + (dir / "bin"));
    EXPECT_EQ(FindProgramOnPath("xscreensaver"), dir / "bin/xscreensaver");
    EXPECT_EQ(FindProgramOnPath("not-executable"), "");
    EXPECT_EQ(FindProgramOnPath("missing"), "");
    EXPECT_EQ(FindProgramOnPath("bin/xscreensaver"), "") << "names with a folder are not looked up";
}

TEST(SaverSystemServices, WhatX11Offers) {
    // No desktop password service: the rules for a missing library apply.
    EXPECT_FALSE(ScreenSaverPasswordAvailable());
    EXPECT_EQ(VerifyScreenSaverPassword(0), PasswordAnswer::NoService);
    EXPECT_FALSE(ChangeScreenSaverPassword(0));
    SetScreenSaverRunning(true);  // nothing to tell X11
    SetScreenSaverRunning(false);
    uint32_t root = DesktopRootWindow();
    ASSERT_NE(root, 0u) << "tests run under an X server";
    EXPECT_TRUE(NativeWindowExists(root));
    EXPECT_FALSE(NativeWindowExists(0));
    EXPECT_FALSE(NativeWindowExists(0x1fffff7)) << "no such window";
    // Xvfb has no DPMS: switching the monitors off reports that it could not,
    // and there are no power settings to give back.
    EXPECT_EQ(SwitchMonitorsOff(), std::nullopt);
    SetMonitorPower({false, 600, 900, 1200});
}
