// The host's settings store: conversions, defaults without creating anything,
// encoded names stored as plain text, the retry mode, junk files, and a store
// that cannot be written making SaveOptions fail with a clear error.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "app/AppPro.h"
#include "app/AppTestSupport.h"
#include "core/Error.h"
#include "platform/Settings.h"

namespace calidor {
namespace {

using test::ReadText;
using test::WriteText;

// Every test gets a host whose title and company are set, so its RegistryKey points at one key
// file in the sandbox's registry folder, and the helpers below read and write that file directly.
class HostSettings : public test::AppTest {
protected:
    HostSettings() {
        host.Title = "Calidor";
        host.Company = "Quenwick Software";
    }
    // The file behind RegistryKey: the key's backslash-separated parts become folders and ".ini"
    // is added, as the key checked in the first test and this path show.
    std::filesystem::path KeyFile() const {
        return sandbox.RegistryFolder() / "Software/Quenwick Software/Calidor 1.ini";
    }
    // The value as the store holds it (plain name).
    std::optional<std::string> Stored(const std::string& name) {
        // Reads through a key of its own rather than the host's, so it sees only what has reached
        // the file; nullopt when the key cannot be opened.
        auto key = platform::SettingsKey::OpenForRead(host.RegistryKey());
        return key ? key->ReadString(name) : std::nullopt;
    }
    // Writes straight to the file and bypasses the host's buffered writes and open key. The tests
    // use this to stand for another copy of the program writing.
    void Store(const std::string& name, const std::string& value) {
        platform::SettingsKey::OpenForWrite(host.RegistryKey())->WriteString(name, value);
    }
    // A file where the registry folder belongs: no one can write the store.
    void MakeStoreUnwritable() { WriteText(sandbox.RegistryFolder(), "in the way"); }

    // Built on the fixture's application with no main form.
    TCustomApplicationPro host{app};
};

// An empty company drops that part of the key; the major version ends the last part.
TEST_F(HostSettings, TheKeyNamesCompanyTitleAndMajorVersion) {
    EXPECT_EQ(host.RegistryKey(), "Software\\Quenwick Software\\Calidor 1");
    host.Company.clear();
    host.MajorVersion = "2";
    EXPECT_EQ(host.RegistryKey(), "Software\\Calidor 2");
}

// Writes are buffered: a read sees the value at once, but the file holds nothing until
// CloseOptions stores the batch.
TEST_F(HostSettings, BooleansAreStoredAsMinusOneAndZero) {
    host.WriteOptionBool("On", true);
    host.WriteOptionBool("Off", false);
    host.WriteOptionInteger("Width", -12);
    host.WriteOptionString("Name", "Fire");
    EXPECT_EQ(host.ReadOptionInteger("Width", 0), -12);  // read as written before it is stored
    EXPECT_EQ(Stored("Width"), std::nullopt);
    host.CloseOptions();  // stores them
    EXPECT_EQ(Stored("On"), "-1");
    EXPECT_EQ(Stored("Off"), "0");
    EXPECT_EQ(Stored("Width"), "-12");
    EXPECT_EQ(Stored("Name"), "Fire");
    EXPECT_TRUE(host.ReadOptionBool("On", false));
    EXPECT_FALSE(host.ReadOptionBool("Off", true));
    EXPECT_EQ(host.ReadOptionInteger("Width", 0), -12);
    EXPECT_EQ(host.ReadOptionString("Name", ""), "Fire");
}

// Booleans go through the number conversion: any nonzero number is true, and "True" and "false"
// are accepted as words. An integer may be hexadecimal with '$', so "$10" reads 16. An empty text
// gives the default.
TEST_F(HostSettings, StoredTextsConvertAsNumbers) {
    struct Case {
        const char* stored;
        bool asBool;
    } bools[] = {{"5", true}, {"0", false}, {"-1", true}, {"True", true}, {"false", false}, {"", true}};
    for (const Case& c : bools) {
        Store("Flag", c.stored);
        EXPECT_EQ(host.ReadOptionBool("Flag", true), c.asBool) << c.stored;  // "" reads the default
        // Closing the key makes the next read reopen it and see the value Store just wrote;
        // otherwise the open key would keep the old one.
        host.CloseOptions();
    }
    struct IntCase {
        const char* stored;
        int32_t value;
    } ints[] = {{"42", 42}, {"-7", -7}, {"$10", 16}, {"", 99}};
    for (const IntCase& c : ints) {
        Store("Number", c.stored);
        EXPECT_EQ(host.ReadOptionInteger("Number", 99), c.value) << c.stored;
        host.CloseOptions();
    }
}

// A stored text that is not a number makes both the integer and the boolean read throw
// ConvertError, while the string read returns it unchanged.
TEST_F(HostSettings, ATextThatIsNoNumberRaisesAConversionError) {
    Store("Number", "abc");
    try {
        host.ReadOptionInteger("Number", 0);
        FAIL() << "no error";
    } catch (const ConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
    EXPECT_THROW(host.ReadOptionBool("Number", false), ConvertError);
    EXPECT_EQ(host.ReadOptionString("Number", ""), "abc");
}

// With nothing stored, reads and LoadOptions return defaults without making the config folder;
// only a write followed by CloseOptions creates the key file.
TEST_F(HostSettings, AMissingKeyGivesDefaultsAndCreatesNothing) {
    host.SetRetryOptions(true);
    EXPECT_EQ(host.ReadOptionString("Name", "dflt"), "dflt");
    EXPECT_TRUE(host.ReadOptionBool("Flag", true));
    EXPECT_EQ(host.ReadOptionInteger("Number", 5), 5);
    host.LoadOptions();
    EXPECT_FALSE(std::filesystem::exists(sandbox.ConfigFolder()));
    host.WriteOptionString("Name", "x");
    host.CloseOptions();  // the first write creates the key
    EXPECT_TRUE(std::filesystem::exists(KeyFile()));
}

// EncodeName is its own inverse and changes the name. With EncodedNames on, the host decodes a
// name before storing it, so the file and a read with EncodedNames off both use the plain name.
TEST_F(HostSettings, EncodedNamesAreStoredAsPlainText) {
    EXPECT_EQ(EncodeName(EncodeName("FixedFPS")), "FixedFPS");
    EXPECT_NE(EncodeName("FixedFPS"), "FixedFPS");
    host.EncodedNames = true;
    host.WriteOptionString(EncodeName("FixedFPS"), "-1");
    host.CloseOptions();
    EXPECT_NE(ReadText(KeyFile()).find("\nFixedFPS=-1\n"), std::string::npos);
    EXPECT_TRUE(host.ReadOptionBool(EncodeName("FixedFPS"), false));
    host.EncodedNames = false;
    EXPECT_TRUE(host.ReadOptionBool("FixedFPS", false));  // the same value by its plain name
}

// Outside the retry mode the key opened by the first read stays open and misses values written
// later. Switching the mode on reopens the key, and in that mode a name that is not found makes
// the host reopen the key and read again.
TEST_F(HostSettings, TheRetryModeRereadsAValueThatAppearedAfterTheKeyWasOpened) {
    Store("Other", "1");
    host.SetRetryOptions(false);
    EXPECT_EQ(host.ReadOptionString("Late", "none"), "none");  // opens the key
    Store("Late", "here");                                     // another copy writes
    EXPECT_EQ(host.ReadOptionString("Late", "none"), "none");  // the open key has not seen it
    host.SetRetryOptions(true);
    EXPECT_EQ(host.ReadOptionString("Other", ""), "1");        // reopened on the switch
    Store("Later", "too");
    EXPECT_EQ(host.ReadOptionString("Later", "none"), "too");  // the retry reopens the key
    EXPECT_TRUE(host.RetryOptions());
}

// Idle closes the key, so the read after it sees the value stored meanwhile; it also clears `done`
// to ask for more idle passes.
TEST_F(HostSettings, TheKeyIsClosedAtEveryIdlePass) {
    Store("Value", "1");
    EXPECT_EQ(host.ReadOptionString("Value", ""), "1");
    Store("Value", "2");
    bool done = true;
    host.Idle(done);
    EXPECT_FALSE(done);
    EXPECT_EQ(host.ReadOptionString("Value", ""), "2");
}

// LoadOptionInteger returns the default when the text is not a 32-bit number, and pulls numbers
// outside Min..Max to the nearer bound: -2147483648 becomes 1 and 2147483647 becomes 10. Each
// value it replaces is logged with the one used, and a NUL character shows as '?'. For a boolean
// the default is logged as -1 or 0.
TEST_F(HostSettings, LoadingTakesTheDefaultForWhatIsNoNumberAndKeepsNumbersInRange) {
    host.LogFileName = sandbox.Dir() / "calidor.log";
    host.SetLogFile(true);
    struct Case {
        std::string stored;
        int32_t loaded;
    } cases[] = {
        {"abc", 7}, {"99999999999", 7}, {std::string(1, '\0'), 7}, {"-2147483648", 1}, {"2147483647", 10},
        {"4", 4},   {"", 7},
    };
    for (const Case& c : cases) {
        Store("Rate", c.stored);
        EXPECT_EQ(host.LoadOptionInteger("Rate", 7, 1, 10), c.loaded) << c.stored;
        host.CloseOptions();
    }
    Store("Rate", "abc");
    // Only the Load functions fall back to the default; the plain read still throws.
    EXPECT_THROW(host.ReadOptionInteger("Rate", 7), ConvertError) << "the store's own read still says why";
    host.CloseOptions();
    Store("Flag", "maybe");
    EXPECT_TRUE(host.LoadOptionBool("Flag", true));
    EXPECT_FALSE(host.LoadOptionBool("Flag", false));
    std::string log = ReadText(host.LogFileName);
    for (const char* line : {"Setting Rate: 'abc' cannot be used; 7 is used instead\r\n",
                             "Setting Rate: '99999999999' cannot be used; 7 is used instead\r\n",
                             "Setting Rate: '?' cannot be used; 7 is used instead\r\n",
                             "Setting Rate: '-2147483648' cannot be used; 1 is used instead\r\n",
                             "Setting Rate: '2147483647' cannot be used; 10 is used instead\r\n",
                             "Setting Flag: 'maybe' cannot be used; -1 is used instead\r\n",
                             "Setting Flag: 'maybe' cannot be used; 0 is used instead\r\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_EQ(log.find("'4'"), std::string::npos) << "a good value is not logged";
}

// SaveOptions runs OnSaveOptions with the writes buffered, so the file is unchanged inside the
// callback. Afterwards one file holds the older values, the host's own fields and the last value
// written for each name.
TEST_F(HostSettings, ASaveStoresEveryValueInOneReplacementOfTheFile) {
    Store("Other", "kept");
    std::string before = ReadText(KeyFile());
    host.OnSaveOptions = [&] {
        EXPECT_EQ(ReadText(KeyFile()), before) << "a value was stored before the save ended";
        host.EncodedNames = false;
        host.WriteOptionInteger("FlameWidth", 4);
        host.WriteOptionInteger("FlameWidth", 5);  // the last write of a name counts
    };
    host.DataPath = "/srv/fire/";
    host.SaveOptions();
    std::string text = ReadText(KeyFile());
    for (const char* line : {"\nOther=kept\n", "\nDataPath=/srv/fire/\n", "\nNeedSystem=0\n", "\nFlameWidth=5\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

// Each round forks a child that saves generation after generation until the parent kills it at a
// random moment. The file left behind must then come from a single save: every Value and DataPath
// carry the same generation.
TEST_F(HostSettings, ASaveKilledAtAnyMomentLeavesAllOldOrAllNewValues) {
    constexpr int kValues = 20, kKills = 16;
    std::minstd_rand random(20240611);
    for (int round = 0; round < kKills; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves generation after generation until it is killed.
            int generation = 0;
            host.OnSaveOptions = [&] {
                host.EncodedNames = false;
                for (int i = 0; i < kValues; ++i) host.WriteOptionInteger("Value" + std::to_string(i), generation);
            };
            for (;; ++generation) {
                host.DataPath = "/generation/" + std::to_string(generation) + "/";
                try {
                    host.SaveOptions();
                } catch (...) {
                    // A failed save ends the child normally with status 1, which the WIFSIGNALED
                    // check below reports as a failure.
                    _exit(1);
                }
            }
        }
        // The kill comes below 40 000 microseconds after the fork.
        usleep(useconds_t(random() % 40000));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving copy failed";
        auto key = platform::SettingsKey::OpenForRead(host.RegistryKey());
        // Until the child's first save ends, no key file exists.
        if (!key) continue;  // killed before its first save
        std::optional<std::string> first = key->ReadString("Value0");
        ASSERT_TRUE(first);
        for (int i = 1; i < kValues; ++i) EXPECT_EQ(key->ReadString("Value" + std::to_string(i)), first) << i;
        EXPECT_EQ(key->ReadString("DataPath"), "/generation/" + *first + "/");
    }
    // The next start removes the temporary files that killed saves left.
    host.InstanceGuard = false;
    // Setup is run with the single-instance guard off; afterwards only the key file may remain in
    // its folder.
    host.Setup();
    EXPECT_EQ(test::FilesBelow(KeyFile().parent_path()), std::vector<std::string>{"Calidor 1.ini"});
}

TEST_F(HostSettings, AnUnreadableStoreReadsAsDefaults) {
    // A folder takes the key file's place, so the key cannot be read; reads still return their
    // defaults and do not throw.
    std::filesystem::create_directories(KeyFile());  // a folder where the file belongs
    host.SetRetryOptions(true);
    EXPECT_EQ(host.ReadOptionString("Name", "dflt"), "dflt");
    EXPECT_EQ(host.ReadOptionInteger("Number", 3), 3);
}

// Control bytes, a line without '=' and an unfinished last line are skipped, and the good lines
// around them still load.
TEST_F(HostSettings, JunkInTheFileLosesNoOtherValue) {
    WriteText(KeyFile(), "\x01\x02 junk\nDataPath=/srv/fire/\nno equals sign\nNeedSystem=-1\nTrunc");
    host.LoadOptions();
    EXPECT_EQ(host.DataPath, "/srv/fire/");
    EXPECT_TRUE(host.NeedSystem());
    // Puts NeedSystem back to off after the load switched it on.
    host.SetNeedSystem(false);
}

// OnSaveOptions and OnLoadOptions each run once per save or load. A second host with the same
// title and company opens the same key, so it loads what the first one saved. AppPath is only ever
// read and is never written.
TEST_F(HostSettings, SavedOptionsLoadBack) {
    int saved = 0, loaded = 0;
    host.OnSaveOptions = [&] {
        ++saved;
        host.EncodedNames = false;
        host.WriteOptionInteger("FlameWidth", 4);
    };
    host.DataPath = "/srv/fire/";
    host.SetNeedDisplay(true);
    host.SaveOptions();
    EXPECT_EQ(saved, 1);
    std::string text = ReadText(KeyFile());
    for (const char* line : {"\nDataPath=/srv/fire/\n", "\nNeedDisplay=-1\n", "\nNeedSystem=0\n", "\nFlameWidth=4\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.find("AppPath"), std::string::npos);  // read, never written

    TCustomApplicationPro other(app);
    other.Title = "Calidor";
    other.Company = "Quenwick Software";
    other.OnLoadOptions = [&] {
        ++loaded;
        other.EncodedNames = false;
        EXPECT_EQ(other.ReadOptionInteger("FlameWidth", 0), 4);
    };
    other.LoadOptions();
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(other.DataPath, "/srv/fire/");
    EXPECT_TRUE(other.NeedDisplay());
    // NeedDisplay is switched off on both hosts, since each one had it turned on.
    other.SetNeedDisplay(false);
    host.SetNeedDisplay(false);
}

// The stored version splits at its first '.' or ',': "4.1,2" gives 4 and "1,2". An empty text
// keeps the versions already set, and "6" gives 6 with minor 0.
TEST_F(HostSettings, TheVersionTextSplitsAtDotOrComma) {
    struct Case {
        const char* stored;
        const char *major, *minor;
    } cases[] = {
        {"2,5", "2", "5"}, {"3.7", "3", "7"}, {"4.1,2", "4", "1,2"}, {"", "1", "0"}, {"6", "6", "0"},
    };
    for (const Case& c : cases) {
        // The major version is part of RegistryKey, so it is reset to 1 before each case; this
        // keeps Store and the host on the same key after a load has changed it.
        host.MajorVersion = "1";
        host.MinorVersion = "0";
        Store("Version", c.stored);
        host.LoadOptions();
        EXPECT_EQ(host.MajorVersion, c.major) << c.stored;
        EXPECT_EQ(host.MinorVersion, c.minor) << c.stored;
        EXPECT_EQ(host.VersionText(), std::string(c.major) + "." + c.minor);
    }
}

// CloseOptions keeps a failed write instead of throwing, and switches the retry mode off.
// SaveOptions still runs OnSaveOptions, then throws the kept message and clears it. It fails again
// for as long as the store cannot be written.
TEST_F(HostSettings, AFailedWriteIsRetriedThenRaisedBySaveOptions) {
    MakeStoreUnwritable();
    // The message names the key file, plus the system's text for a path that runs through the
    // plain file placed where the registry folder belongs.
    std::string expected = "Settings could not be saved to " + KeyFile().string() + ": Not a directory";
    host.SetRetryOptions(true);
    host.WriteOptionString("Name", "x");
    EXPECT_NO_THROW(host.CloseOptions());  // kept, not raised here
    EXPECT_FALSE(host.RetryOptions());     // the retry mode stays off
    EXPECT_EQ(host.PendingWriteFailure(), expected);
    bool formSaved = false;
    host.OnSaveOptions = [&] { formSaved = true; };
    try {
        host.SaveOptions();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), expected);
    }
    EXPECT_TRUE(formSaved);  // every value was still tried
    EXPECT_EQ(host.PendingWriteFailure(), "");
    EXPECT_THROW(host.SaveOptions(), Error);  // and again, while the store stays unwritable
}

// With the config folder at mode 0500 the save cannot create anything under it. The super-user
// ignores the mode, so the test is skipped for that user.
TEST_F(HostSettings, AReadOnlyConfigFolderFailsWithPermissionDenied) {
    if (geteuid() == 0) GTEST_SKIP() << "the super-user may write anywhere";
    std::filesystem::create_directories(sandbox.ConfigFolder());
    chmod(sandbox.ConfigFolder().c_str(), 0500);
    try {
        host.SaveOptions();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Settings could not be saved to " + KeyFile().string() + ": Permission denied");
    }
    // Gives the owner write permission on the folder again.
    chmod(sandbox.ConfigFolder().c_str(), 0700);
}

// OptionOverrides replace stored values on reads only, and the later of two entries for one name
// wins. A leading '*' matches the end of a name, so "*Played" matches "Crackle SoundPlayed" but
// not "PlayedTimes". Reads with EncodedNames on ignore the overrides, and writes still reach the
// file.
TEST_F(HostSettings, OverridesAreReadInsteadAndTheStoreStaysAsItWas) {
    Store("FlameDecay", "2");
    Store("Snap SoundPlayed", "-1");
    const std::string before = ReadText(KeyFile());
    host.OptionOverrides = {{"FlameDecay", "4"}, {"*Played", "0"}, {"FlameDecay", "5"}};
    EXPECT_EQ(host.ReadOptionInteger("FlameDecay", 1), 5) << "the later of two counts";
    EXPECT_FALSE(host.ReadOptionBool("Snap SoundPlayed", true));
    EXPECT_FALSE(host.ReadOptionBool("Crackle SoundPlayed", true)) << "a pattern needs nothing stored";
    EXPECT_EQ(host.ReadOptionString("PlayedTimes", "7"), "7") << "a pattern matches the end of a name";
    EXPECT_EQ(host.ReadOptionInteger("FlameWidth", 170), 170);
    host.CloseOptions();
    EXPECT_EQ(ReadText(KeyFile()), before);
    // The host's own, encoded values come from the store only.
    host.EncodedNames = true;
    host.WriteOptionString("FlameDecay", "3");
    EXPECT_EQ(host.ReadOptionString("FlameDecay", ""), "3");
    // Saving still stores what it is given.
    host.EncodedNames = false;
    host.WriteOptionInteger("FlameDecay", 4);
    host.CloseOptions();
    EXPECT_EQ(Stored("FlameDecay"), "4");
    // The stored 4 is hidden again by the override once EncodedNames is off.
    EXPECT_EQ(host.ReadOptionInteger("FlameDecay", 1), 5);
}

}  // namespace
}  // namespace calidor
