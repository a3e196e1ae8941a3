// The RFA archive, the archive tool and the scene-file reader in its four
// source modes, including truncated, corrupt and hostile archives.
#include "assets/ResourceFile.h"
#include "assets/ZlibStream.h"
#include "assets/HeapPeak.h"
#include "assets/TempFolder.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "RfaTool.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

namespace calidor {
namespace {

using testing::TempFolder;
using tools::PackArchive;
using tools::PackedFile;
using Bytes = std::vector<unsigned char>;

// The string's bytes without any terminator.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A fixed seed gives the same bytes on every run; each generator value is cut to its low byte.
// 200000 of them make an entry that does not compress.
Bytes RandomBytes(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(count);
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
    return bytes;
}

// Inflates one entry into memory. Any Error from ExtractTo reaches the caller.
Bytes Inflated(TArchiveFile& file) {
    TMemoryStream out;
    file.ExtractTo(out);
    return out.Bytes();
}

// The root comes from CALIDOR_TEST_DATA when it is set, and otherwise from "tests" relative to the
// current folder.
std::string TestData(const std::string& relative) {
    const char* root = std::getenv("CALIDOR_TEST_DATA");
    return std::string(root ? root : "tests") + "/" + relative;
}

// Only Error is caught. Success returns "(no error)", which matches no expected message, and any
// other exception escapes and fails the test.
std::string ExpectError(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

// Archive files of the round trip: one bigger than the inflater's 64-KiB
// blocks and incompressible, an empty one, and names in mixed case.
std::vector<PackedFile> SampleFiles() {
    return {{"zeta.txt", Text("last by name")},
            {"Flame.3dm", Text(std::string(898, 'f'))},
            {"empty.dat", {}},
            {"BIG.bin", RandomBytes(200000, 7)},
            {"alpha.GSC", Text("[MainScene]\nCount=0\n")}};
}

TEST(ResourceArchive, RoundTripFindsEveryFileInAnyCaseAndInflatesItUnchanged) {
    std::vector<PackedFile> files = SampleFiles();
    TMemoryStream stream(PackArchive(files));
    TResourceFileArchive archive;
    archive.LoadFromStream(stream);
    ASSERT_EQ(archive.Count(), 5);
    EXPECT_EQ(stream.Position(), stream.Size()) << "the entries end the archive";

    for (const PackedFile& file : files) {
        // Each name must be found as given, in upper case and in lower case, and the entry keeps
        // the spelling it was packed with.
        for (std::string name : {file.name, UpperCase(file.name), LowerCase(file.name)}) {
            int index = -1;
            ASSERT_TRUE(archive.Find(name, index)) << name;
            EXPECT_EQ(archive.Entry(index).Name, file.name);
            EXPECT_EQ(Inflated(archive.Entry(index)), file.bytes) << name;
        }
    }
    int index = -1;
    // A prefix of a name, a name with a trailing space and the empty name are not found.
    EXPECT_FALSE(archive.Find("Flame", index)) << "whole names only";
    EXPECT_FALSE(archive.Find("Flame.3dm ", index));
    EXPECT_FALSE(archive.Find("", index));
}

TEST(ResourceArchive, ToolWritesDirectoryAndEntriesSortedWithoutCaseAsBestCompressedStreams) {
    Bytes archive = PackArchive(SampleFiles());
    ASSERT_GT(archive.size(), 8u);
    // Bytes 0 to 3 hold the directory size, so 4 and 5 start the directory's zlib stream. 0x78
    // 0xDA is the zlib header for the highest compression level.
    EXPECT_EQ(archive[4], 0x78);
    EXPECT_EQ(archive[5], 0xDA);

    // Walk the layout by hand: directory, then each entry's stream in order.
    TMemoryStream stream(archive);
    int32_t directorySize = stream.ReadInt32();
    TMemoryStream directory;
    // Inflates exactly directorySize bytes, leaving stream just past the directory's compressed
    // data, where the first entry begins.
    InflateExactly(stream, uint64_t(directorySize), directory);
    directory.Seek(0);
    std::vector<std::string> names;
    int32_t count = directory.ReadInt32();
    for (int32_t i = 0; i < count; ++i) {
        TArchiveFile file;
        // Each header holds a name length, the name, the compressed size and the inflated size, in
        // the order RawArchive writes them below.
        file.ReadHeader(directory);
        names.push_back(file.Name);
        // No offsets are stored: each entry's data starts where the previous one ended, so entries
        // must be read in directory order.
        uint64_t start = stream.Position();
        ASSERT_LE(start + 2, archive.size());
        EXPECT_EQ(archive[start], 0x78) << file.Name;
        EXPECT_EQ(archive[start + 1], 0xDA) << file.Name;
        TMemoryStream out;
        InflateExactly(stream, uint64_t(file.Size), out);
        // The bytes each entry uses up must equal its CompressedSize, or the next entry would
        // start in the wrong place.
        EXPECT_EQ(stream.Position() - start, uint64_t(file.CompressedSize)) << file.Name;
    }
    EXPECT_EQ(directory.Remaining(), 0u);
    EXPECT_EQ(stream.Remaining(), 0u);
    // Sorted without regard to case, which puts "BIG.bin" between "alpha.GSC" and "empty.dat".
    EXPECT_EQ(names, (std::vector<std::string>{"alpha.GSC", "BIG.bin", "empty.dat", "Flame.3dm", "zeta.txt"}));
}

TEST(ResourceArchive, LoadStartsAtTheStreamPositionAndStopsAfterTheLastEntry) {
    Bytes archive = PackArchive(SampleFiles());
    Bytes framed = Text("lead-in");
    framed.insert(framed.end(), archive.begin(), archive.end());
    Bytes trailer = Text("trailer");
    framed.insert(framed.end(), trailer.begin(), trailer.end());
    TMemoryStream stream(framed);
    // Skips the seven bytes of "lead-in". The load must then end exactly after the archive, at 7
    // plus its size, leaving the trailer unread.
    stream.Seek(7);
    TResourceFileArchive loaded;
    loaded.LoadFromStream(stream);
    EXPECT_EQ(loaded.Count(), 5);
    EXPECT_EQ(stream.Position(), 7 + archive.size());
}

TEST(ResourceArchive, ToolRejectsNamesThatDifferOnlyInCaseOrHoldAFolder) {
    // Names equal without case cannot both be packed, and a backslash in a name counts as a
    // folder.
    EXPECT_THROW(PackArchive({{"a.txt", {}}, {"A.TXT", {}}}), Error);
    EXPECT_THROW(PackArchive({{"Scenes\\a.txt", {}}}), Error);
}

TEST(ResourceArchive, ToolPacksListsAndExtractsThroughFiles) {
    TempFolder folder;
    std::filesystem::create_directory(folder.Path() / "in");
    for (const PackedFile& file : SampleFiles()) folder.Write("in/" + file.name, file.bytes);
    tools::PackFolder(folder.File("in"), folder.File("out.rfa"));

    std::ostringstream listing;
    tools::ListArchive(folder.File("out.rfa"), listing);
    // A listing line is the name, a tab, the inflated size and another tab; 898 is the size of
    // Flame.3dm.
    EXPECT_NE(listing.str().find("Flame.3dm\t898\t"), std::string::npos) << listing.str();
    EXPECT_NE(listing.str().find("empty.dat\t0\t"), std::string::npos) << listing.str();

    for (const PackedFile& file : SampleFiles()) {
        // Names are given in upper case, so extraction also finds entries without regard to case.
        tools::ExtractEntry(folder.File("out.rfa"), UpperCase(file.name), folder.File("extracted"));
        EXPECT_EQ(folder.Read("extracted"), file.bytes) << file.name;
    }
    EXPECT_THROW(tools::ExtractEntry(folder.File("out.rfa"), "missing", folder.File("x")), Error);

    std::filesystem::create_directory(folder.Path() / "in" / "sub");
    EXPECT_THROW(tools::PackFolder(folder.File("in"), folder.File("bad.rfa")), Error) << "sub-folders would be lost";
}

TEST(ResourceArchive, ToolPackingIntoTheFolderItPacksLeavesItsOwnOutputOut) {
    TempFolder folder;
    for (const PackedFile& file : SampleFiles()) folder.Write(file.name, file.bytes);
    tools::PackFolder(folder.Path().string(), folder.File("self.rfa"));
    Bytes first = folder.Read("self.rfa");
    // Again, now that the archive lies among the files, through another name for it.
    tools::PackFolder(folder.Path().string(), folder.File("./self.rfa"));
    EXPECT_EQ(folder.Read("self.rfa"), first);
    std::ostringstream listing;
    tools::ListArchive(folder.File("self.rfa"), listing);
    EXPECT_EQ(listing.str().find("self.rfa"), std::string::npos) << listing.str();
}

// --- broken archives ---

// Builds an archive from a hand-made directory and entry data.
struct RawArchive {
    // The directory as it will be deflated. Count must be written before any Entry, to match the
    // layout the reader expects.
    TMemoryStream directory;
    Bytes entryData;
    std::optional<int32_t> statedDirectorySize;  // none: the true size

    RawArchive& Count(int32_t n) { directory.WriteInt32(n); return *this; }
    RawArchive& Entry(const std::string& name, int32_t compressed, int32_t size) {
        return Entry(int32_t(name.size()), name, compressed, size);
    }
    // The stated name length is separate from the name bytes, so a case can state a length that
    // disagrees with them.
    RawArchive& Entry(int32_t nameLength, const std::string& name, int32_t compressed, int32_t size) {
        directory.WriteInt32(nameLength);
        directory.WriteBuffer(name.data(), name.size());
        directory.WriteInt32(compressed);
        directory.WriteInt32(size);
        return *this;
    }
    RawArchive& Data(const Bytes& bytes) { entryData.insert(entryData.end(), bytes.begin(), bytes.end()); return *this; }
    RawArchive& StateDirectorySize(int32_t size) { statedDirectorySize = size; return *this; }

    // Writes the stated size (or the true one), the best-compressed directory, and then the entry
    // data as given, with no framing; each entry must already be deflated, as Packed does.
    Bytes Build() const {
        TMemoryStream out;
        out.WriteInt32(statedDirectorySize.value_or(int32_t(directory.Size())));
        Bytes packed = DeflateBest(directory.Bytes().data(), directory.Bytes().size());
        out.WriteBuffer(packed.data(), packed.size());
        out.WriteBuffer(entryData.data(), entryData.size());
        return out.Bytes();
    }
};

Bytes Packed(const std::string& text) { return DeflateBest(reinterpret_cast<const unsigned char*>(text.data()), text.size()); }

// The archive's entry of that name, inflated (raises Error when it is not there).
Bytes InflatedEntry(TResourceFileArchive& archive, const std::string& name) {
    int index = -1;
    // A missing name raises Error, so it fails a test just as a failed inflation would.
    if (!archive.Find(name, index)) throw Error("not in the archive: " + name);
    return Inflated(archive.Entry(index));
}

std::string LoadError(const Bytes& archive) {
    return ExpectError([&] {
        // A fresh stream and archive for each attempt, so no earlier case affects the next.
        TMemoryStream stream(archive);
        TResourceFileArchive loaded;
        loaded.LoadFromStream(stream);
    });
}

TEST(ResourceArchive, BrokenArchivesFailWithTheLoadMessage) {
    const std::string kMessage = "TResourceFileArchive.LoadFromStream error";
    Bytes hello = Packed("hello");
    int32_t helloSize = int32_t(hello.size());
    struct Case {
        const char* what;
        Bytes archive;
    };
    const Case cases[] = {
        {"empty stream", {}},
        {"directory size only", Bytes{4, 0, 0, 0}},
        {"directory size larger than the inflated directory", RawArchive().Count(0).StateDirectorySize(5).Build()},
        {"directory size smaller than the inflated directory", RawArchive().Count(1).Entry("a", helloSize, 5).Data(hello).StateDirectorySize(4).Build()},
        {"negative directory size", RawArchive().Count(0).StateDirectorySize(-4).Build()},
        {"directory size beyond any inflation of the data", RawArchive().Count(0).StateDirectorySize(0x7FFFFFFF).Build()},
        {"directory not zlib", Bytes{4, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"negative entry count", RawArchive().Count(-1).Build()},
        {"entry count beyond the directory", RawArchive().Count(0x10000000).Build()},
        {"negative name length", RawArchive().Count(1).Entry(-5, "", 0, 0).Build()},
        {"name length beyond the directory", RawArchive().Count(1).Entry(0x7FFFFFF0, "a", helloSize, 5).Data(hello).Build()},
        {"negative compressed size", RawArchive().Count(1).Entry("a", -1, 5).Build()},
        {"negative size", RawArchive().Count(1).Entry("a", helloSize, -5).Data(hello).Build()},
        {"size beyond any inflation of the entry", RawArchive().Count(1).Entry("a", helloSize, 0x7FFFFFFF).Data(hello).Build()},
        {"entry data cut short", RawArchive().Count(1).Entry("a", helloSize + 100, 5).Data(hello).Build()},
        {"names equal without case", RawArchive().Count(2).Entry("a", helloSize, 5).Entry("A", helloSize, 5).Data(hello).Data(hello).Build()},
        // Plain lower case puts "_" before letters; the reader's order (and so
        // the order of the entries' data) puts it after them.
        {"names not in the reader's order", RawArchive().Count(2).Entry("_a", helloSize, 5).Entry("B", helloSize, 5).Data(hello).Data(hello).Build()},
        {"name longer than any file name", RawArchive().Count(1).Entry(std::string(5000, 'n'), helloSize, 5).Data(hello).Build()},
    };
    // Exact equality: every kind of breakage must give the same message, with no detail added.
    for (const Case& c : cases) EXPECT_EQ(LoadError(c.archive), kMessage) << c.what;
}

TEST(ResourceArchive, EntryWithNoDataAtAllIsAnEmptyFile) {
    Bytes hello = Packed("hello");
    // The empty entry states 0 compressed bytes and uses up no data, so hello's data, placed
    // first, still belongs to the second entry.
    Bytes archive = RawArchive()
                        .Count(2)
                        .Entry("empty.txt", 0, 0)
                        .Entry("hello.txt", int32_t(hello.size()), 5)
                        .Data(hello)
                        .Build();
    TMemoryStream stream(archive);
    TResourceFileArchive loaded;
    loaded.LoadFromStream(stream);
    EXPECT_EQ(InflatedEntry(loaded, "EMPTY.TXT"), Bytes{});
    EXPECT_EQ(InflatedEntry(loaded, "hello.txt"), Text("hello"));
}

TEST(ResourceArchive, MemoryFollowsTheRecordsNotTheDirectorySizeTheArchiveClaims) {
    // 32 MiB of directory that inflate from 32 KiB: an entry count of 0 and
    // zeros after it. Only the records are kept.
    constexpr size_t kClaimed = 32 << 20;
    Bytes zeros(kClaimed);
    TMemoryStream archive;
    // The stated size is the true inflated size, so the load passes the size checks and has to
    // read all 32 MiB of directory.
    archive.WriteInt32(int32_t(kClaimed));
    Bytes packed = DeflateBest(zeros.data(), zeros.size());
    archive.WriteBuffer(packed.data(), packed.size());
    // Drops the 32 MiB source; only its packed form stays, inside the archive stream.
    zeros = Bytes();
    archive.Seek(0);
    TResourceFileArchive loaded;
    // HeapPeak counts only bytes above what is held at this reset, so the archive stream and its
    // data are not counted.
    test::ResetHeapPeak();
    loaded.LoadFromStream(archive);
    size_t peak = test::HeapPeak();
    EXPECT_EQ(loaded.Count(), 0);
    EXPECT_LT(peak, size_t(1) << 20) << "bytes held at once while loading";
}

TEST(ResourceArchive, EveryTruncationAndSingleByteCorruptionOfTheDirectoryFailsCleanly) {
    Bytes archive = PackArchive({{"one.txt", Text("first file")}, {"two.txt", Text("second file")}});
    // Every prefix shorter than the whole archive must fail with the load message; the whole
    // archive itself is not among them.
    for (size_t length = 0; length < archive.size(); ++length)
        EXPECT_EQ(LoadError(Bytes(archive.begin(), archive.begin() + long(length))),
                  "TResourceFileArchive.LoadFromStream error")
            << "cut at " << length;
    // Flipping any byte of the size or the directory stream either fails the
    // load or (never) loads something else; it must not crash or read wild.
    TMemoryStream original(archive);
    int32_t directorySize = original.ReadInt32();
    TMemoryStream directory;
    // Inflates once only to find where the directory stream ends; the flips below cover the size
    // field and the directory, not the entry data.
    InflateExactly(original, uint64_t(directorySize), directory);
    for (uint64_t at = 0; at < original.Position(); ++at) {
        Bytes broken = archive;
        // XOR with 0x55 changes four bits of the chosen byte.
        broken[size_t(at)] ^= 0x55;
        EXPECT_EQ(LoadError(broken), "TResourceFileArchive.LoadFromStream error") << "flipped byte " << at;
    }
}

TEST(ResourceArchive, CorruptEntryLoadsButFailsWhenInflated) {
    Bytes good = Packed("good");
    Bytes bad = Packed("bad data");
    bad[bad.size() - 1] ^= 1;  // Adler-32 no longer matches
    Bytes archive = RawArchive()
                        .Count(2)
                        .Entry("bad.txt", int32_t(bad.size()), 8)
                        .Entry("good.txt", int32_t(good.size()), 4)
                        .Data(bad)
                        .Data(good)
                        .Build();
    TMemoryStream stream(archive);
    TResourceFileArchive loaded;
    // The load must succeed with a bad entry. Its data is checked only when inflated, and the good
    // entry after it is still found by the compressed sizes.
    loaded.LoadFromStream(stream);
    EXPECT_THROW(InflatedEntry(loaded, "bad.txt"), Error);
    EXPECT_EQ(InflatedEntry(loaded, "good.txt"), Text("good"));

    // "good" inflates to 4 bytes but is stated as 3. The same archive object is loaded again from
    // this second stream.
    Bytes wrongSize = RawArchive().Count(1).Entry("short.txt", int32_t(good.size()), 3).Data(good).Build();
    TMemoryStream second(wrongSize);
    loaded.LoadFromStream(second);
    int index = -1;
    ASSERT_TRUE(loaded.Find("short.txt", index));
    EXPECT_THROW(Inflated(loaded.Entry(index)), Error) << "inflates to more than its stated size";
}

// --- the reader ---

// Restores the process-wide reader after each test.
class ReaderTest : public ::testing::Test {
protected:
    // The reader is process-wide, so each test's mode, path, archive and open stream are reset
    // here before the next test runs.
    void TearDown() override {
        TResourceFileReader& reader = ResourceFileReader();
        reader.CloseStream();
        reader.CloseArchive();
        reader.SetPath("");
        reader.ArchiveName.clear();
        reader.SourceKind = skFolder;
    }
    TResourceFileReader& reader = ResourceFileReader();
    TempFolder folder;

    // Expects a stream freshly opened at position 0 and reads it whole. It returns empty when
    // there is none, so the test can go on and report the failure.
    Bytes StreamBytes() {
        EXPECT_NE(reader.Stream(), nullptr);
        if (!reader.Stream()) return {};
        EXPECT_EQ(reader.Stream()->Position(), 0u);
        return reader.Stream()->ReadAll();
    }
    // Packs the files into test.rfa and points the reader at it in archive-file mode.
    void UseArchiveFile(const std::vector<PackedFile>& files) {
        folder.Write("test.rfa", PackArchive(files));
        reader.ArchiveName = folder.File("test.rfa");
        reader.SourceKind = skArchiveFile;
    }
};

TEST_F(ReaderTest, SetPathAppendsOneBackslashOnlyWhereNeeded) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {".\\Scenes", ".\\Scenes\\"}, {".\\Scenes\\", ".\\Scenes\\"}, {"C:", "C:\\"}, {"\\", "\\"}};
    for (auto [given, stored] : cases) {
        reader.SetPath(given);
        EXPECT_EQ(reader.Path(), stored) << given;
    }
}

TEST_F(ReaderTest, ArchiveFileFindsTheFileNamePartOfAFolderName) {
    UseArchiveFile(SampleFiles());
    reader.SetPath(".\\Scenes\\");
    // In archive mode only the file-name part is looked up, without regard to case:
    // ".\\Scenes\\Flame.3dm" finds Flame.3dm and "C:alpha.gsc" finds alpha.GSC.
    ASSERT_TRUE(reader.CreateStream(".\\Scenes\\Flame.3dm"));
    EXPECT_EQ(StreamBytes().size(), 898u);
    ASSERT_TRUE(reader.CreateStream("C:alpha.gsc")) << "a drive part ends at the colon";
    EXPECT_EQ(StreamBytes(), Text("[MainScene]\nCount=0\n"));
    ASSERT_TRUE(reader.CreateStream("EMPTY.DAT"));
    EXPECT_TRUE(StreamBytes().empty());
}

TEST_F(ReaderTest, ArchiveLooksUpForwardSlashNamesWhole) {
    UseArchiveFile(SampleFiles());
    // A forward slash is not a separator here, so "Scenes/Flame.3dm" is looked up as a whole name
    // and is not found. A failed request leaves no stream.
    EXPECT_FALSE(reader.CreateStream("Scenes/Flame.3dm"));
    EXPECT_EQ(reader.Stream(), nullptr);
    EXPECT_FALSE(reader.CreateStream("missing.txt"));
    EXPECT_EQ(reader.Stream(), nullptr);
}

TEST_F(ReaderTest, BrokenArchiveIsReportedWithTheRequestedNameAndNotKept) {
    // The directory inflates to 4 bytes but states 5, so the load fails.
    folder.Write("test.rfa", RawArchive().Count(0).StateDirectorySize(5).Build());
    reader.ArchiveName = folder.File("test.rfa");
    reader.SourceKind = skArchiveFile;
    EXPECT_EQ(ExpectError([&] { reader.CreateStream(".\\Scenes\\Flame.3dm"); }),
              "TResourceFileReader.CreateStream error: .\\Scenes\\Flame.3dm");
    // The load's own message is what the reader turns into its message.
    EXPECT_EQ(LoadError(folder.Read("test.rfa")), "TResourceFileArchive.LoadFromStream error");
    EXPECT_EQ(reader.Archive(), nullptr);

    folder.Write("test.rfa", PackArchive(SampleFiles()));
    // No broken archive was kept, so rewriting the file is enough for the next request to succeed.
    EXPECT_TRUE(reader.CreateStream("Flame.3dm")) << "the next request loads the mended file";
}

TEST_F(ReaderTest, MissingArchiveFileAndUninflatableEntryRaiseTheCreateStreamError) {
    reader.ArchiveName = folder.File("nothing.rfa");
    reader.SourceKind = skArchiveFile;
    EXPECT_EQ(ExpectError([&] { reader.CreateStream("a.txt"); }), "TResourceFileReader.CreateStream error: a.txt");

    Bytes bad = Packed("bad data");
    // Damages the deflated data, so the entry loads but fails to inflate when requested.
    bad[3] ^= 0xFF;
    folder.Write("bad.rfa", RawArchive().Count(1).Entry("bad.txt", int32_t(bad.size()), 8).Data(bad).Build());
    reader.ArchiveName = folder.File("bad.rfa");
    EXPECT_EQ(ExpectError([&] { reader.CreateStream("bad.txt"); }), "TResourceFileReader.CreateStream error: bad.txt");
    EXPECT_EQ(reader.Stream(), nullptr);
}

#if !defined(_WIN32)  // named pipes in the file system are POSIX's
TEST_F(ReaderTest, ArchiveFileThatIsNoRegularFileFailsAtOnce) {
    // A pipe would keep the open waiting for a writer: if it does, a helper
    // becomes that writer after a while (so the test ends) and says so.
    std::string pipe = folder.File("archive.pipe");
    // Makes a named pipe readable and writable by the owner only.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false, rescued = false;
    // Waits up to five seconds for done. If CreateStream is still blocked by then, it opens the
    // write end without blocking, which lets a blocked open for reading return. With no reader
    // waiting, that open fails and fd stays negative.
    std::thread rescuer([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (finished.wait_for(lock, std::chrono::seconds(5), [&] { return done; })) return;
        rescued = true;
        int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
    });
    reader.SourceKind = skArchiveFile;
    reader.ArchiveName = pipe;
    std::string error = ExpectError([&] { reader.CreateStream("firedemo.gsc"); });
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    finished.notify_one();
    rescuer.join();
    EXPECT_FALSE(rescued) << "opening the pipe waited for a writer";
    EXPECT_EQ(error, "TResourceFileReader.CreateStream error: firedemo.gsc");

    // A folder given as the archive name must fail in the same way.
    reader.ArchiveName = folder.Path().string();
    EXPECT_EQ(ExpectError([&] { reader.CreateStream("firedemo.gsc"); }),
              "TResourceFileReader.CreateStream error: firedemo.gsc")
        << "a folder is no archive";
}
#endif

TEST_F(ReaderTest, LoadedArchiveIsKeptUntilClosed) {
    UseArchiveFile({{"first.txt", Text("1")}});
    ASSERT_TRUE(reader.CreateStream("first.txt"));
    folder.Write("second.rfa", PackArchive({{"second.txt", Text("2")}}));
    reader.ArchiveName = folder.File("second.rfa");
    // Changing ArchiveName alone keeps serving the archive already loaded, so second.txt is not
    // found until CloseArchive.
    EXPECT_TRUE(reader.CreateStream("first.txt")) << "a new ArchiveName waits for CloseArchive";
    EXPECT_FALSE(reader.CreateStream("second.txt"));
    reader.CloseArchive();
    // After CloseArchive the next request loads second.rfa, which has no first.txt.
    EXPECT_FALSE(reader.CreateStream("first.txt"));
    ASSERT_TRUE(reader.CreateStream("second.txt"));
    EXPECT_EQ(StreamBytes(), Text("2"));
}

TEST_F(ReaderTest, FolderModeUsesPathOnlyForBareNames) {
    folder.Write("bare.txt", Text("in path"));
    std::filesystem::create_directory(folder.Path() / "other");
    folder.Write("other/bare.txt", Text("named whole"));
    reader.SetPath(folder.File("other"));

    // A bare name is looked up in Path, which is the "other" folder.
    ASSERT_TRUE(reader.CreateStream("bare.txt"));
    EXPECT_EQ(StreamBytes(), Text("named whole"));
    ASSERT_TRUE(reader.CreateStream(folder.File("bare.txt")));
    EXPECT_EQ(StreamBytes(), Text("in path")) << "a name with a folder part ignores Path";

    // Windows-style names: backslashes are folder separators.
    std::string windowsStyle = folder.File("other");
    // The same folder written with backslashes must still open, so backslashes act as separators
    // in folder mode.
    std::replace(windowsStyle.begin(), windowsStyle.end(), '/', '\\');
    ASSERT_TRUE(reader.CreateStream(windowsStyle + "\\bare.txt"));
    EXPECT_EQ(StreamBytes(), Text("named whole"));

    EXPECT_FALSE(reader.CreateStream("missing.txt"));
    EXPECT_EQ(reader.Stream(), nullptr);
    EXPECT_FALSE(reader.CreateStream(folder.File("other"))) << "a folder is no file";
}

TEST_F(ReaderTest, FolderModeMapsDotBackslashNamesToTheCurrentFolder) {
    std::filesystem::path previous = std::filesystem::current_path();
    // Changes the process's current folder so ".\\Scenes" resolves inside the temporary folder.
    std::filesystem::current_path(folder.Path());
    std::filesystem::create_directory("Scenes");
    folder.Write("Scenes/scene.gsc", Text("relative"));
    reader.SetPath(".\\Scenes");
    bool found = reader.CreateStream("scene.gsc");
    Bytes bytes = found ? StreamBytes() : Bytes{};
    // The stream is closed and the old current folder restored before the ASSERT, so a failed
    // lookup still puts the process back as it was.
    reader.CloseStream();
    std::filesystem::current_path(previous);
    ASSERT_TRUE(found);
    EXPECT_EQ(bytes, Text("relative"));
}

TEST_F(ReaderTest, SceneFolderModeFindsFileNamePartsInItsFolderAndNotesWhatIsMissing) {
    folder.Write("Stone.jpg", Text("stone"));
    std::filesystem::create_directory(folder.Path() / "Scenes");
    folder.Write("Scenes/Stone.jpg", Text("elsewhere"));
    reader.SetPath(folder.Path().string());
    reader.SourceKind = skSceneFolder;
    reader.ClearMisses();
    // Each name is cut to its file-name part and looked up in Path, so Scenes/Stone.jpg
    // ("elsewhere") is never used.
    for (const char* name : {"Stone.jpg", ".\\Scenes\\Stone.jpg", "C:\\Art\\Stone.jpg"}) {
        ASSERT_TRUE(reader.CreateStream(name)) << name;
        EXPECT_EQ(StreamBytes(), Text("stone")) << name << ": as in an archive, the folder part is not looked at";
    }
    EXPECT_TRUE(reader.Misses().empty());
    EXPECT_FALSE(reader.CreateStream(".\\Scenes\\Logs.jpg"));
    EXPECT_FALSE(reader.CreateStream("Scenes")) << "a folder is no file";
    // Misses are recorded in request order, exactly as they were requested, including a request
    // that named a folder.
    EXPECT_EQ(reader.Misses(), (std::vector<std::string>{".\\Scenes\\Logs.jpg", "Scenes"}));
    reader.ClearMisses();
    EXPECT_TRUE(reader.Misses().empty());
}

TEST_F(ReaderTest, WriterCreatesOrTruncatesInPathOrWhereNamed) {
    TResourceFileWriter writer;
    writer.SetPath(folder.Path().string());
    folder.Write("out.txt", Text("old and longer"));
    // Opening an existing file cuts it to nothing, so "old and longer" becomes exactly "new".
    ASSERT_TRUE(writer.CreateStream("out.txt"));
    writer.Stream()->WriteBuffer("new", 3);
    writer.CloseStream();
    EXPECT_EQ(folder.Read("out.txt"), Text("new"));

    // A name with a folder part is written where it names, not in Path.
    ASSERT_TRUE(writer.CreateStream(folder.File("named.txt")));
    writer.CloseStream();
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "named.txt"));

    // A missing folder gives false and no stream, without raising an Error.
    EXPECT_FALSE(writer.CreateStream(folder.File("no-such-folder/x.txt")));
    EXPECT_EQ(writer.Stream(), nullptr);
}

TEST_F(ReaderTest, ResourceModeOpensOneProgramResourcePerFile) {
    reader.SourceKind = skResource;
    // In resource mode the file-name part chooses a program resource; the expected bytes are the
    // files under the test-data resources folder.
    ASSERT_TRUE(reader.CreateStream(".\\Scenes\\sample.gsc")) << "resource SAMPLE_GSC";
    Bytes sample = StreamBytes();
    EXPECT_EQ(sample, TempFolder::ReadFile(TestData("assets/resources/sample.gsc")));
    ASSERT_TRUE(reader.CreateStream("FLAME.3DM"));
    EXPECT_EQ(StreamBytes(), TempFolder::ReadFile(TestData("assets/resources/Flame.3dm")));
    ASSERT_TRUE(reader.CreateStream("empty.txt"));
    EXPECT_TRUE(StreamBytes().empty());
    EXPECT_FALSE(reader.CreateStream("missing.gsc"));
    EXPECT_EQ(reader.Stream(), nullptr);
}

TEST_F(ReaderTest, ProgramCarriesItsArchiveAsResourceDataRfa) {
    // The archive itself comes from the program's resources under the name given in ArchiveName.
    // Entries are looked up by their file-name part, whatever Path holds.
    reader.SourceKind = skArchiveResource;
    reader.ArchiveName = "data.rfa";
    reader.SetPath(".\\Scenes\\");
    ASSERT_TRUE(reader.CreateStream("firedemo.gsc"));
    EXPECT_EQ(StreamBytes(), TempFolder::ReadFile(TestData("../data/firedemo.gsc")));
    ASSERT_NE(reader.Archive(), nullptr);
    for (const char* name : {"firedemo.gsc", "FIREDEMO.GSC", "FireDemo.Gsc", "fIrEdEmO.gSc"}) {
        int index = -1;
        // The loaded archive finds the entry under any mix of case.
        EXPECT_TRUE(reader.Archive()->Find(name, index)) << name;
    }
    EXPECT_TRUE(reader.CreateStream(".\\Scenes\\FIREDEMO.gsc"));
}

TEST_F(ReaderTest, MissingArchiveResourceRaisesTheCreateStreamError) {
    reader.SourceKind = skArchiveResource;
    reader.ArchiveName = "nothing.rfa";
    EXPECT_EQ(ExpectError([&] { reader.CreateStream("firedemo.gsc"); }),
              "TResourceFileReader.CreateStream error: firedemo.gsc");
}

TEST(ResourceNames, FileNamePartWithFirstDotReplaced) {
    // Folder and drive parts are dropped and only the first dot becomes an underscore: "C:a.b.c"
    // gives "a_b.c". A forward slash is kept as part of the name, and a name without a dot is
    // unchanged.
    const std::pair<const char*, const char*> cases[] = {{"data.rfa", "data_rfa"},
                                                         {".\\Scenes\\Flame.3dm", "Flame_3dm"},
                                                         {"C:a.b.c", "a_b.c"},
                                                         {"Scenes/x.txt", "Scenes/x_txt"},
                                                         {"noext", "noext"}};
    for (auto [name, resource] : cases) EXPECT_EQ(ResourceNameOf(name), resource) << name;
}

}  // namespace
}  // namespace calidor
