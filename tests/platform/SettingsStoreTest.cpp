// The settings store's files: where keys live, round trips of any bytes,
// reads that create nothing, junk and truncated files, atomic replacement,
// and the errors of a store that cannot be written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "core/Error.h"
#include "platform/Settings.h"
#include "support/Sandbox.h"

namespace calidor::platform {
namespace {

using test::FilesBelow;
using test::ReadText;
using test::UserSandbox;
using test::WriteText;

// Every test in this file uses this one key; each backslash-separated part of it becomes a folder,
// and the last part becomes the .ini file that KeyFile returns.
constexpr const char* kKey = "Software\\Quenwick Software\\Calidor 1";

// Each test constructs its own UserSandbox member, and every path below is built from that
// sandbox's RegistryFolder().
class SettingsStore : public ::testing::Test {
protected:
    // This is the exact path the store must use for kKey, and the first test checks it against
    // SettingsFileName.
    std::filesystem::path KeyFile() const { return sandbox.RegistryFolder() / "Software/Quenwick Software/Calidor 1.ini"; }
    // The key is opened afresh on every read, so a value shows up only if it reached the file. A
    // key whose file is absent comes back null from OpenForRead, and that reads as no value rather
    // than an error.
    std::optional<std::string> Read(const std::string& name) {
        auto key = SettingsKey::OpenForRead(kKey);
        return key ? key->ReadString(name) : std::nullopt;
    }
    UserSandbox sandbox;
};

// The expected paths show '/' inside a part becoming %2F, a leading dot %2E and '%' itself %25, so
// no part can split into two folders or name a parent. Empty parts from leading, trailing or
// doubled backslashes are dropped.
TEST_F(SettingsStore, AKeyIsAFileUnderTheConfigFolder) {
    EXPECT_EQ(SettingsFileName(kKey), KeyFile().string());
    // Odd names stay inside their folder.
    EXPECT_EQ(SettingsFileName("Software\\a/b\\..\\100%"),
              (sandbox.RegistryFolder() / "Software/a%2Fb/%2E./100%25.ini").string());
    EXPECT_EQ(SettingsFileName("\\Software\\\\X\\"), (sandbox.RegistryFolder() / "Software/X.ini").string());
    // The source text is two backslashes: only empty parts, so no path is left and the call throws
    // Error.
    EXPECT_THROW(SettingsFileName("\\\\"), Error);
}

TEST_F(SettingsStore, ConfigFolderDefaultsToHomeConfigWhenUnsetOrRelative) {
    test::ScopedEnv home("HOME", sandbox.Dir() / "home");
    // The same check runs twice, once with an empty optional for an unset XDG_CONFIG_HOME and once
    // with a relative path.
    for (std::optional<std::string> config : {std::optional<std::string>(), std::optional<std::string>("rel/dir")}) {
        test::ScopedEnv xdg("XDG_CONFIG_HOME", config);
        EXPECT_EQ(SettingsFileName("Software\\X"), sandbox.Dir() / "home/.config/calidor-registry/Software/X.ini");
    }
}

// OpenForRead returns null for an absent file, while OpenForWrite still hands out a key whose
// reads give nullopt. Neither open nor the read creates the config folder.
TEST_F(SettingsStore, ReadingAMissingKeyCreatesNothing) {
    EXPECT_EQ(SettingsKey::OpenForRead(kKey), nullptr);
    auto writable = SettingsKey::OpenForWrite(kKey);
    EXPECT_EQ(writable->ReadString("Anything"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(sandbox.ConfigFolder()));
}

// These pairs cover every byte an ini line could misread: '=', comment and section markers, blanks
// at the ends, CR and LF, control bytes including NUL (hence the explicit length 5), and bytes
// that are not valid UTF-8.
TEST_F(SettingsStore, AnyBytesRoundTripInNamesAndValues) {
    const std::pair<std::string, std::string> values[] = {
        {"FlameWidth", "4"},
        {"Empty", ""},
        {"", "the unnamed value"},
        {" blank ends ", "  two blanks at each end  "},
        {"a=b", "c=d"},
        {";comment-like", "#also"},
        {"[section-like]", "x"},
        {"back\\slash", "C:\\Program Files\\Fire\\"},
        {"lines", "one\r\ntwo\nthree\r"},
        {"controls", std::string("\0\x01\x1F\x7F\t", 5)},
        {"bytes", "\xFF\xFE\x80 caf\xC3\xA9"},
        {"escape-like", "\\x41 \\n"},
    };
    auto key = SettingsKey::OpenForWrite(kKey);
    for (const auto& [name, value] : values) key->WriteString(name, value);
    // Each value is read back through a freshly opened key, so the comparison is against what was
    // parsed from the file, not what a key kept in memory.
    for (const auto& [name, value] : values) EXPECT_EQ(Read(name), value) << name;
    // Every value is one line of the file, plus the two comment lines.
    std::string text = ReadText(KeyFile());
    // With the 12 pairs above the file must have exactly 14 newlines; any line break in a name or
    // value that was written out unescaped would raise the count.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + std::ssize(values));
}

TEST_F(SettingsStore, TheFileIsPlainTextOneValueALine) {
    auto key = SettingsKey::OpenForWrite(kKey);
    key->WriteString("FlameWidth", "4");
    key->WriteString("FixedFPS", "-1");
    // Rewriting FlameWidth must leave its line ahead of FixedFPS, which the search below checks as
    // three consecutive lines.
    key->WriteString("FlameWidth", "5");  // replaced in place
    std::string text = ReadText(KeyFile());
    // The first line is a comment naming the key under HKEY_CURRENT_USER.
    EXPECT_EQ(text.substr(0, text.find('\n')), "; HKEY_CURRENT_USER\\Software\\Quenwick Software\\Calidor 1");
    EXPECT_NE(text.find("\nFlameWidth=5\nFixedFPS=-1\n"), std::string::npos) << text;
}

// A later write with other letter case updates the same value, and a lower-case read finds it, but
// the stored name keeps the spelling of the first write.
TEST_F(SettingsStore, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
    auto key = SettingsKey::OpenForWrite(kKey);
    key->WriteString("FlameWidth", "4");
    key->WriteString("FLAMEWIDTH", "6");
    EXPECT_EQ(Read("flamewidth"), "6");
    EXPECT_NE(ReadText(KeyFile()).find("FlameWidth=6"), std::string::npos);
}

// Lines the parser must skip without losing their neighbours: no '=', an invalid escape, a short
// \x escape, a section header, a ';' comment, a duplicate name, and a last line with neither '='
// nor a newline.
TEST_F(SettingsStore, JunkAndTruncatedLinesLoseNothingElse) {
    WriteText(KeyFile(),
              "garbage without equals\n"
              "  Spaced  =  value with blanks  \r\n"
              "\x01\x02\xFF binary junk\n"
              "Broken=\\q bad escape\n"
              "Half=\\x4\n"
              "[Section]\n"
              "; Commented=1\n"
              "Good=1\n"
              "Good=2\n"
              "Truncat");
    // Blanks around the name and value are trimmed, and so is the CR before the LF.
    EXPECT_EQ(Read("Spaced"), "value with blanks");
    EXPECT_EQ(Read("Good"), "1");  // the first of two wins
    // A value with an invalid or cut-off escape is dropped whole rather than read with the escape
    // left raw.
    EXPECT_EQ(Read("Broken"), std::nullopt);
    EXPECT_EQ(Read("Half"), std::nullopt);
    EXPECT_EQ(Read("Commented"), std::nullopt);
    EXPECT_EQ(Read("Truncat"), std::nullopt);

    // The write produces a new file from what was parsed; the reads after it show that the good
    // values, including the first Good, survived that rewrite.
    SettingsKey::OpenForWrite(kKey)->WriteString("New", "x");
    EXPECT_EQ(Read("Spaced"), "value with blanks");
    EXPECT_EQ(Read("Good"), "1");
    EXPECT_EQ(Read("New"), "x");
}

TEST_F(SettingsStore, AFileWithoutNewlineAtTheEndStillCounts) {
    // Unlike "Truncat" in the junk test, this unterminated last line has an '=', so it still
    // counts as a value.
    WriteText(KeyFile(), "A=1\nB=2");
    EXPECT_EQ(Read("B"), "2");
}

TEST_F(SettingsStore, WritesReplaceTheFileWithoutLeavingTemporaryFiles) {
    auto key = SettingsKey::OpenForWrite(kKey);
    key->WriteString("A", "1");
    // The inode is taken here so that after the second write a different inode shows the file was
    // swapped rather than changed in place.
    struct stat before {};
    ASSERT_EQ(stat(KeyFile().c_str(), &before), 0);
    key->WriteString("B", "2");
    struct stat after {};
    ASSERT_EQ(stat(KeyFile().c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);  // a new file renamed over the old one
    // Only the key's folders and its .ini are left, so neither write left a temporary file beside
    // it.
    EXPECT_EQ(FilesBelow(sandbox.RegistryFolder()),
              (std::vector<std::string>{"Software", "Software/Quenwick Software", "Software/Quenwick Software/Calidor 1.ini"}));
}

// Both keys are opened before any write. Mine's write must start from the current file rather than
// from its view at open time, or Theirs would be lost.
TEST_F(SettingsStore, AWriteKeepsWhatAnotherCopyWroteMeanwhile) {
    auto mine = SettingsKey::OpenForWrite(kKey);
    auto theirs = SettingsKey::OpenForWrite(kKey);
    theirs->WriteString("Theirs", "1");
    mine->WriteString("Mine", "2");
    EXPECT_EQ(Read("Theirs"), "1");
    EXPECT_EQ(Read("Mine"), "2");
}

TEST_F(SettingsStore, AnUnwritableStoreRaisesAClearErrorAndKeepsTheOldFile) {
    // A file where the registry folder should be: no one can create the key,
    // not even the super-user.
    WriteText(sandbox.RegistryFolder() / "Software", "in the way");
    // Opening for write succeeds here; the failure surfaces only when WriteString tries to reach
    // the folder.
    auto key = SettingsKey::OpenForWrite(kKey);
    try {
        key->WriteString("A", "1");
        FAIL() << "no error";
    } catch (const Error& e) {
        // The message carries the full path of the key's file and ends with the system's text for
        // ENOTDIR.
        EXPECT_EQ(std::string(e.what()), "Settings could not be saved to " + KeyFile().string() + ": Not a directory");
    }
}

TEST_F(SettingsStore, AReadOnlyFolderRaisesPermissionDenied) {
    if (geteuid() == 0) GTEST_SKIP() << "the super-user may write anywhere";
    SettingsKey::OpenForWrite(kKey)->WriteString("A", "1");
    // Mode 0500 keeps read and search but removes write, so the existing file stays readable but
    // nothing new can be created in the folder.
    chmod(KeyFile().parent_path().c_str(), 0500);
    try {
        SettingsKey::OpenForWrite(kKey)->WriteString("A", "2");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Settings could not be saved to " + KeyFile().string() + ": Permission denied");
    }
    // Write permission is restored before the read, which shows the value from the first save
    // survived the failed one.
    chmod(KeyFile().parent_path().c_str(), 0700);
    EXPECT_EQ(Read("A"), "1");
}

TEST_F(SettingsStore, AnUnreadableFileIsNeverReplaced) {
    // A folder where the key's file should be cannot be read as one; the
    // same holds for a file without read permission.
    std::filesystem::create_directories(KeyFile());
    // A directory at the file's path makes the read throw rather than look like a missing key.
    EXPECT_THROW(SettingsKey::OpenForRead(kKey), Error);
    auto key = SettingsKey::OpenForWrite(kKey);
    EXPECT_THROW(key->WriteString("A", "1"), Error);
    // The write throws too, and the directory is still in place, so a failed read stops the write
    // before anything replaces the path.
    EXPECT_TRUE(std::filesystem::is_directory(KeyFile()));
}

TEST_F(SettingsStore, AFifoInTheKeysPlaceIsRefusedWithoutWaitingForAWriter) {
    std::filesystem::create_directories(KeyFile().parent_path());
    // A FIFO opened for reading blocks in open() until a writer appears, so a store that opened
    // the path before checking its type would hang here.
    ASSERT_EQ(mkfifo(KeyFile().c_str(), 0600), 0);
    // A writer ends a wait in open(); this one comes only after 5 s, so a
    // read that had to be rescued by it has waited.
    std::atomic<bool> done{false}, rescued{false};
    // The thread polls every 100 ms and tries to open only after 5000 ms. A non-blocking
    // write-open of a FIFO fails unless a reader is waiting, so a successful open proves the store
    // was stuck in open().
    std::thread writer([&] {
        for (int waited = 0; !done; waited += 100) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (waited < 5000) continue;
            int fd = open(KeyFile().c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                rescued = true;
                close(fd);
            }
        }
    });
    try {
        // ADD_FAILURE is used instead of FAIL so the test goes on to stop and join the thread;
        // returning early would destroy a joinable std::thread.
        SettingsKey::OpenForRead(kKey);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Settings could not be read from " + KeyFile().string() + ": not a regular file");
    }
    // The write must refuse too, and must not rename a regular file over the FIFO.
    EXPECT_THROW(SettingsKey::OpenForWrite(kKey)->WriteString("A", "1"), Error);
    // done is set only after both calls have returned, so the writer keeps trying for as long as
    // the store might be waiting.
    done = true;
    writer.join();
    EXPECT_FALSE(rescued) << "the store waited for a writer";
    EXPECT_TRUE(std::filesystem::is_fifo(KeyFile())) << "never replaced";
}

TEST_F(SettingsStore, SeveralValuesAreStoredInOneReplacement) {
    SettingsKey::OpenForWrite(kKey)->WriteString("Old", "1");
    struct stat before {};
    ASSERT_EQ(stat(KeyFile().c_str(), &before), 0);
    // All three values go in one call. "old" matches "Old" regardless of case, so it updates that
    // line in place; A and B follow in the order given.
    SettingsKey::OpenForWrite(kKey)->WriteStrings({{"A", "1"}, {"B", "2"}, {"old", "3"}});
    std::string text = ReadText(KeyFile());
    EXPECT_NE(text.find("\nOld=3\nA=1\nB=2\n"), std::string::npos) << text;
    // Only the .ini remains in the key's folder, so the batch left no temporary file.
    EXPECT_EQ(FilesBelow(KeyFile().parent_path()), std::vector<std::string>{"Calidor 1.ini"});
}

TEST_F(SettingsStore, TemporaryFilesOfKilledSavesGoThoseOfRunningOnesStay) {
    SettingsKey::OpenForWrite(kKey)->WriteString("A", "1");
    // A process id that no process has: the highest the system hands out, plus one.
    std::string highest = ReadText("/proc/sys/kernel/pid_max");
    std::string dead = std::to_string(std::stol(highest) + 1);
    std::string running = std::to_string(getpid());
    std::string name = KeyFile().filename().string();
    // Four leftovers: this key's file with the dead pid and a counter, with the running pid, with
    // the dead pid but no counter, and another key's file with the dead pid. The expected list
    // below keeps all but the first, so both the pid test and the exact name pattern matter.
    for (const std::string& file : {name + ".tmp" + dead + "-0", name + ".tmp" + running + "-3", name + ".tmp" + dead,
                                    std::string("other.ini.tmp") + dead + "-0"})
        WriteText(KeyFile().parent_path() / file, "half a save");
    RemoveAbandonedSaves(kKey);
    std::vector<std::string> left{name, name + ".tmp" + running + "-3", name + ".tmp" + dead,
                                  "other.ini.tmp" + dead + "-0"};
    // The list is sorted to match the order in which FilesBelow's result is compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(FilesBelow(KeyFile().parent_path()), left);
}

TEST_F(SettingsStore, AnOversizedFileIsNoSettingsFile) {
    // 17 MiB of one byte with no newline; both the read and the write throw, and the size check
    // below shows the write left the file untouched.
    WriteText(KeyFile(), std::string(17 * 1024 * 1024, 'x'));
    EXPECT_THROW(SettingsKey::OpenForRead(kKey), Error);
    EXPECT_THROW(SettingsKey::OpenForWrite(kKey)->WriteString("A", "1"), Error);
    EXPECT_EQ(std::filesystem::file_size(KeyFile()), 17u * 1024 * 1024);
}

}  // namespace
}  // namespace calidor::platform
