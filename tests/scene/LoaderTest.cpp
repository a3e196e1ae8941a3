// The scene-file loader: INI rules, value syntaxes, object creation, the
// class registry, paths of objects, loading from one or two sources, and
// saving a tree and loading it back.
#include "SceneTestSupport.h"

#include "assets/ResourceFile.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "RfaTool.h"
#include "sound/SoundClasses.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace calidor {
namespace {

using test::LoadedScene;
using test::TProbe;

// Turns an Error into "error: " plus its message, or "(no error)" when nothing is thrown. Other
// exception types pass through.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        return std::string("error: ") + e.what();
    }
    return "(no error)";
}

// A loader over the given text, addressing Section.
struct TextLoader {
    // Members are built in declaration order, so the folder exists before the loader opens its
    // file and is destroyed after it.
    testing::TempFolder folder;
    TResourceLoader loader;
    explicit TextLoader(const std::string& text, const std::string& section = "S") {
        folder.Write("t.gsc", text);
        loader.FileName = folder.File("t.gsc");
        loader.Section = section;
        // The file is opened right away, so each test reads the text written here.
        loader.OpenForRead();
    }
};

// --- the INI rules ---

TEST(SceneFile, IniLinesAreTrimmedAndFirstSectionAndFirstKeyWin) {
    std::string text =
        "Orphan=before any section\r\n"
        "  [ S ]  \r\n"
        "\tKey = first \t\r"
        "KEY=second\n"
        "; Commented=1\n"
        "no equals sign here\n"
        "Empty=\n"
        "With=Equals=Inside\n"
        "\n"
        "[s]\n"
        "Key=from the second section\n"
        "Other=only in the second section\n";
    TextLoader t(text);
    const TResourceLoader& l = t.loader;
    // The section "[ S ]" is trimmed and matched without case. The key is trimmed and matched
    // without case, a lone CR ends its line, and the first "Key" wins over "KEY".
    EXPECT_EQ(l.ReadString("key", "-"), "first");
    // A key before any section belongs to none.
    EXPECT_EQ(l.ReadString("Orphan", "-"), "-");
    EXPECT_EQ(l.ReadString("; Commented", "-"), "-");
    EXPECT_EQ(l.ReadString("no equals sign here", "-"), "-");
    // The value starts after the first '='.
    EXPECT_EQ(l.ReadString("With", "-"), "Equals=Inside");
    EXPECT_EQ(l.ReadString("Other", "-"), "-") << "a repeated section is never found";
    // ReadString turns a present but empty value into one blank, while ReadRaw keeps it empty.
    EXPECT_EQ(l.ReadString("Empty", "-"), " ");
    EXPECT_EQ(l.ReadRaw("Empty", "-"), "");
}

TEST(SceneFile, LongLinesAndNulBytesAreJustText) {
    std::string longValue(200000, 'x');
    // The 200000-character value, the NUL inside a value and a line of NULs must not stop the
    // reader from finding Count.
    std::string text = "[S]\nLong=" + longValue + "\nNul=a" + std::string(1, '\0') + "b\n" +
                       std::string(3, '\0') + "\nCount=2\n";
    TextLoader t(text);
    EXPECT_EQ(t.loader.ReadString("Long", ""), longValue);
    EXPECT_EQ(t.loader.ReadString("Nul", ""), std::string("a\0b", 3));
    EXPECT_EQ(t.loader.ReadInteger("Count", 0), 2);
}

TEST(SceneFile, MissingFileAndUnopenedLoaderGiveDefaults) {
    TResourceLoader none;
    none.Section = "S";
    // Without a FileName nothing opens, and every read gives its default.
    none.OpenForRead();
    EXPECT_FALSE(none.Opened());
    EXPECT_EQ(none.ReadInteger("Count", 7), 7);

    TResourceLoader missing;
    missing.FileName = "/no/such/folder/scene.gsc";
    // A missing file still counts as opened, but it holds no keys.
    missing.OpenForRead();
    EXPECT_TRUE(missing.Opened());
    EXPECT_EQ(missing.ReadString("Type", "dflt"), "dflt");

    testing::TempFolder folder;
    TResourceLoader notAFile;
    notAFile.FileName = folder.Path().string();
    notAFile.OpenForRead();
    EXPECT_EQ(notAFile.ReadString("Type", "dflt"), "dflt") << "a folder reads as an empty file";
}

// --- the value syntaxes ---

std::string Show(bool v) { return v ? "true" : "false"; }
std::string Show(int32_t v) { return std::to_string(v); }
// Floats are shown in the loader's own format, so the expected texts match what it writes.
std::string Show(double v) { return TResourceLoader::FormatFloat(v); }
std::string Show(const std::string& v) { return "'" + v + "'"; }
std::string Show(const TColor& v) { return test::ShowColor(v); }
std::string Show(const TVector& v) { return test::ShowVector(v); }
// The low byte comes first: red, green, blue, alpha.
std::string ShowPacked(TPackedColor v) {
    return std::to_string(v & 0xFF) + "," + std::to_string(v >> 8 & 0xFF) + "," + std::to_string(v >> 16 & 0xFF) +
           "," + std::to_string(v >> 24);
}

TEST(SceneFile, ValueSyntaxes) {
    // The objects references can name.
    test::RegisterProbeClass();
    // The reference rows resolve against this scene: Meshes/Flame.3dm, and Current as the default.
    TMainScene scene;
    auto* meshes = static_cast<TResource*>(scene.AddItem(CreateSceneObject("TResource", "Meshes")));
    meshes->AddItem(CreateSceneObject("TProbe", "Flame.3dm"));
    TMainObject* current = scene.AddItem(CreateSceneObject("TProbe", "Current"));

    using Read = std::function<std::string(const TResourceLoader&)>;
    struct Row {
        // A row without a value writes a section with no K key, so the read gives its default.
        std::optional<std::string> value;  // none: the key is absent
        Read read;
        std::string expected;
    };
    const TColor red{0.5f, 0.25f, 0, 0.75f};
    const TVector v123{1, 2, 3};
    // Each helper binds its default into the read, so a row holds both the key's type and its
    // fallback.
    auto boolean = [](bool d) { return Read([=](auto& l) { return Show(l.ReadBool("K", d)); }); };
    auto integer = [](int32_t d) { return Read([=](auto& l) { return Show(l.ReadInteger("K", d)); }); };
    auto real = [](double d) { return Read([=](auto& l) { return Show(l.ReadFloat("K", d)); }); };
    auto text = [](std::string d) { return Read([=](auto& l) { return Show(l.ReadString("K", d)); }); };
    auto color = [&] { return Read([=](auto& l) { return Show(l.ReadColor("K", red)); }); };
    auto packed = [] { return Read([](auto& l) { return ShowPacked(l.ReadPackedColor("K", 0x04030201)); }); };
    auto vector = [&] { return Read([=](auto& l) { return Show(l.ReadVector("K", v123)); }); };
    auto options = [] {
        return Read([](auto& l) {
            return std::to_string(TResourceLoader::ParseSet(
                l.ReadString("K", ""), {{"Render", 1}, {"Animation", 2}, {"Events", 4}, {"Select", 8}}));
        });
    };
    auto reference = [&] {
        return Read([=](auto& l) {
            TMainObject* found = l.ReadReference("K", current);
            // The default is reported as "current", a found object by its path, and null as
            // "none".
            return found == current ? std::string("current") : found ? l.RefferenceToStr(found) : "none";
        });
    };
    auto fileName = [](std::string d) {
        return Read([=](auto& l) { return Show(l.ReadFileName("K", ".\\Scenes\\", d)); });
    };

    const Row rows[] = {
        // Booleans: integers, anything else keeps the default.
        {"1", boolean(false), "true"},
        {"-3", boolean(false), "true"},
        {"0", boolean(true), "false"},
        {"$0", boolean(true), "false"},
        {"yes", boolean(true), "true"},
        {"yes", boolean(false), "false"},
        {"True", boolean(false), "false"},
        {"", boolean(true), "true"},
        {std::nullopt, boolean(true), "true"},
        // Integers: decimal with sign, "$" and "0x"/"0X" hexadecimal.
        {"42", integer(0), "42"},
        {"-42", integer(0), "-42"},
        {"+7", integer(0), "7"},
        {"$10", integer(0), "16"},
        {"0x10", integer(0), "16"},
        {"0XfF", integer(0), "255"},
        {"0x", integer(5), "5"},
        {"12abc", integer(5), "5"},
        {"1.5", integer(5), "5"},
        {"99999999999", integer(5), "5"},
        {std::nullopt, integer(5), "5"},
        // Floats: '.' whatever the locale, optional exponent.
        {"2.5", real(0), "2.5"},
        {"-1e3", real(0), "-1000"},
        {".5", real(0), "0.5"},
        {"2,5", real(9), "9"},
        {"abc", real(9), "9"},
        {std::nullopt, real(9), "9"},
        // Strings: unchanged; present but empty is one blank.
        {"a value with  blanks", text("d"), "'a value with  blanks'"},
        {"", text("d"), "' '"},
        {std::nullopt, text("d"), "'d'"},
        // Colours: up to four floats, missing ones 1; blanks separate too.
        {"1,0,0", color(), "1,0,0,1"},
        {"0.1 0.2 , 0.3 0.4", color(), "0.1,0.2,0.3,0.4"},
        {"0.5,0.5,0.5,0.5,9", color(), "0.5,0.5,0.5,0.5"},
        {"", color(), "1,1,1,1"},
        {std::nullopt, color(), "0.5,0.25,0,0.75"},
        {"1,x,0", color(), "error: 'x' is not a valid floating point value"},
        // Packed colours: integers, each its low byte; missing ones 255.
        {"1,2", packed(), "1,2,255,255"},
        {"256,$1FF,-1,0x10", packed(), "0,255,255,16"},
        {"", packed(), "255,255,255,255"},
        {std::nullopt, packed(), "1,2,3,4"},
        {"1,two", packed(), "error: 'two' is not a valid integer value"},
        // Vectors: up to three floats, missing ones 0.
        {"5", vector(), "5,0,0"},
        {"1.5, -2 ,3e1", vector(), "1.5,-2,30"},
        {"", vector(), "0,0,0"},
        {std::nullopt, vector(), "1,2,3"},
        {"1 2", vector(), "error: '1 2' is not a valid floating point value"},
        // Sets: members found anywhere by case-sensitive substring.
        {"[Render,Animation]", options(), "3"},
        {"[Animation]", options(), "2"},
        {"render", options(), "0"},
        {"EventsSelect", options(), "12"},
        {std::nullopt, options(), "0"},
        // References: resolved at once, case-sensitive; empty names nothing.
        {"Meshes/Flame.3dm", reference(), "Meshes/Flame.3dm"},
        {"meshes/Flame.3dm", reference(), "none"},
        {"Meshes/Missing/Deeper", reference(), "none"},
        {"Meshes/", reference(), "Meshes"},
        {"", reference(), "none"},
        {std::nullopt, reference(), "current"},
        {"Meshes/Flame.3dm/Inside", reference(), "error: TResourceLoader.FindObject error: Invalid type conversion: "
                                                 "Flame.3dm holds no objects (in Meshes/Flame.3dm/Inside)"},
        // File names: trimmed; a bare name goes into the base path.
        {"Flame.3dm", fileName("x"), "'.\\Scenes\\Flame.3dm'"},
        {"C:\\Data\\Flame.3dm", fileName("x"), "'C:\\Data\\Flame.3dm'"},
        {"other/Flame.3dm", fileName("x"), "'other/Flame.3dm'"},
        {"", fileName("x"), "''"},
        {std::nullopt, fileName("dflt.bmp"), "'.\\Scenes\\dflt.bmp'"},
        {std::nullopt, fileName(""), "''"},
    };

    // Each row gets its own section, RowN, holding at most the one key K.
    std::string file;
    for (size_t i = 0; i < std::size(rows); ++i) {
        file += "[Row" + std::to_string(i) + "]\n";
        if (rows[i].value) file += "K=" + *rows[i].value + "\n";
    }
    TextLoader t(file);
    // References are resolved in this scene.
    t.loader.Scene = &scene;
    for (size_t i = 0; i < std::size(rows); ++i) {
        // Changing Section alone switches to the next row in the same open file.
        t.loader.Section = "Row" + std::to_string(i);
        std::string got;
        // Rows that throw are compared by their message.
        try {
            got = rows[i].read(t.loader);
        } catch (const Error& e) {
            got = std::string("error: ") + e.what();
        }
        EXPECT_EQ(got, rows[i].expected) << "row " << i << ": K=" << rows[i].value.value_or("(absent)");
    }
}

// Written values take their canonical forms: B=1, floats in short form with exponents for 1E37 and
// 1E-5, packed colours low byte first, and file names under the base path made relative. The empty
// string is not written at all. Lines end in CRLF and a blank line follows each section.
TEST(SceneFile, WrittenValuesUseTheirTextForms) {
    testing::TempFolder folder;
    {
        TResourceLoader out;
        out.FileName = folder.File("w.gsc");
        out.Section = "S";
        out.OpenForWrite();
        out.WriteBool("B", true);
        out.WriteInteger("I", -12);
        out.WriteFloat("F", 0.1f);
        out.WriteFloat("Big", 1e37);
        out.WriteFloat("Small", 0.00001);
        out.WriteString("Empty", "");
        out.WriteColor("C", {1, 0.5f, 0, 1});
        out.WritePackedColor("P", 0x80FF0001);
        out.WriteVector("V", {0, -3, -25});
        out.WriteFileName("Same", ".\\Scenes\\", ".\\Scenes\\Flame.3dm");
        out.WriteFileName("Other", ".\\Scenes\\", "C:\\Flame.3dm");
        // The rewritten key keeps its first place but takes the new value.
        out.WriteInteger("I", 5);  // rewriting keeps the first place
        out.Section = "T";
        out.WriteString("X", "y");
        // The file is written on Close.
        out.Close();
    }
    // folder.Read is called twice, once for the data and once for the size.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(folder.Read("w.gsc").data()), folder.Read("w.gsc").size()),
              "[S]\r\nB=1\r\nI=5\r\nF=0.1\r\nBig=1E37\r\nSmall=1E-5\r\nC=1,0.5,0,1\r\nP=1,0,255,128\r\n"
              "V=0,-3,-25\r\nSame=Flame.3dm\r\nOther=C:\\Flame.3dm\r\n\r\n[T]\r\nX=y\r\n\r\n");
}

TEST(SceneFile, LoaderOpenedForWriteWritesWhenDestroyedButNotWhileAnErrorUnwinds) {
    testing::TempFolder folder;
    folder.Write("keep.gsc", "[Old]\nA=1\n");
    {
        TResourceLoader out;
        out.FileName = folder.File("new.gsc");
        out.Section = "S";
        out.OpenForWrite();
        // The loader is destroyed here without a Close, and its destructor writes the file.
        out.WriteInteger("A", 1);
    }
    EXPECT_FALSE(folder.Read("new.gsc").empty());
    try {
        TResourceLoader out;
        out.FileName = folder.File("keep.gsc");
        out.Section = "S";
        out.OpenForWrite();
        out.WriteInteger("Half", 1);
        // The destructor runs while this Error unwinds and does not write, so keep.gsc keeps its
        // old contents.
        throw Error("save failed half way");
    } catch (const Error&) {
    }
    TextLoader kept(std::string(reinterpret_cast<const char*>(folder.Read("keep.gsc").data()),
                                folder.Read("keep.gsc").size()),
                    "Old");
    EXPECT_EQ(kept.loader.ReadInteger("A", 0), 1) << "the old file stays whole";

    TResourceLoader nowhere;
    nowhere.FileName = folder.File("no-such-folder/x.gsc");
    // Opening for writing into a missing folder does not fail; the error only comes when writing.
    nowhere.OpenForWrite();
    nowhere.Section = "S";
    nowhere.WriteInteger("A", 1);
    EXPECT_EQ(ErrorOf([&] { nowhere.Close(); }),
              "error: TResourceLoader.Flush error: Cannot write " + folder.File("no-such-folder/x.gsc"));
}

// --- creating objects ---

TEST(SceneFile, CreateObjectMessagesAndCaseRules) {
    // The sections cover a missing Type, an empty Type, a missing Name, an unknown type and a
    // lower-case type name.
    std::string text =
        "[NoType]\nName=x\n"
        "[EmptyType]\nType=\nName=x\n"
        "[NoName]\nType=TResource\n"
        "[Meshes2]\nType=TFoo\nName=Flame.3dm\n"
        "[Lower]\nType=tmainvisualobject\nName=Fire\n";
    TextLoader t(text);
    auto create = [&](const char* section) {
        return ErrorOf([&] {
            t.loader.Section = section;
            t.loader.CreateObject();
        });
    };
    EXPECT_EQ(create("NoType"), "error: TResourceLoader.CreateObject error: Unknown Object Type! for NoType");
    EXPECT_EQ(create("EmptyType"), "error: TResourceLoader.CreateObject error: Unknown Object Type! for EmptyType");
    EXPECT_EQ(create("NoName"), "error: TResourceLoader.CreateObject error: Empty Object Name! for NoName");
    EXPECT_EQ(create("Meshes2"),
              "error: TResourceLoader.CreateObject error: Object not created! for Meshes2 Type: TFoo Name: Flame.3dm");
    // A section that does not exist reads as having no Type.
    EXPECT_EQ(create("Missing"), "error: TResourceLoader.CreateObject error: Unknown Object Type! for Missing");

    t.loader.Section = "Lower";
    std::unique_ptr<TMainObject> object = t.loader.CreateObject();
    ASSERT_NE(object, nullptr);
    // Type names are looked up without case, and the object reports its registered name.
    EXPECT_STREQ(object->ClassName(), "TMainVisualObject");
    EXPECT_EQ(object->Name, "Fire");
    // With no ProcessOptions key the set read is empty, replacing what the constructor set.
    EXPECT_EQ(object->ProcessOptions, 0) << "no ProcessOptions key: the empty set, not the constructor's";
}

TEST(SceneClassRegistry, NamesIgnoreCaseAndTheFirstRegistrationWins) {
    struct First : TMainObject {
        const char* ClassName() const override { return "First"; }
    };
    struct Second : TMainObject {
        const char* ClassName() const override { return "Second"; }
    };
    // A name registered again, in another case or over a built-in, keeps its first constructor.
    RegisterSceneClass("TRegistryTest", ConstructSceneObject<First>);
    RegisterSceneClass("tregistrytest", ConstructSceneObject<Second>);
    RegisterSceneClass("TResource", ConstructSceneObject<Second>);
    EXPECT_STREQ(CreateSceneObject("TREGISTRYTEST", "a")->ClassName(), "First");
    EXPECT_STREQ(CreateSceneObject("tresource", "a")->ClassName(), "TResource");
    EXPECT_EQ(CreateSceneObject("TNothing", "a"), nullptr);
    // The built-in classes are registered without any call in the test.
    for (const char* name : {"TMainScene", "TResource", "TSceneMaterialList", "TMainVisualObject",
                             "TMainVisualObjectList", "TMainLight", "TMainSpriteList"}) {
        std::unique_ptr<TMainObject> object = CreateSceneObject(name, "n");
        ASSERT_NE(object, nullptr) << name;
        EXPECT_STREQ(object->ClassName(), name);
    }
    const auto& classes = SceneClasses();
    // The registry is kept in CompareText order.
    EXPECT_TRUE(std::is_sorted(classes.begin(), classes.end(),
                               [](const auto& a, const auto& b) { return CompareText(a.Name, b.Name) < 0; }));
}

// --- loading a tree ---

TEST(SceneLoading, ItemsComeFromSectionsNamedAfterTheContainer) {
    test::RegisterProbeClass();
    std::string items;
    // The container named Things takes its items from [Things1] to [Things16].
    for (int i = 1; i <= 16; ++i) items += "[Things" + std::to_string(i) + "]\nType=TProbe\nName=T" + std::to_string(i) + "\n";
    // Count is read in each integer syntax, and each one must give 16.
    for (const char* count : {"0x10", "$10", "16"}) {
        LoadedScene s;
        s.Load(
            "[MainScene]\nType=ignored\nName=ignored\nAlpha=0\nCount=2\n"
            "[MainScene1]\nType=TResource\nName=Things\nCount=" +
            std::string(count) +
            "\n"
            "[MainScene2]\nType=TProbe\nName=After\nProcessOptions=[Render,Animation]\n" +
            items);
        // The root keeps the name MainScene, and the Type and Name keys in its section are
        // ignored.
        EXPECT_EQ(s.scene->Name, "MainScene");
        EXPECT_FALSE(s.scene->Alpha);
        ASSERT_EQ(s.scene->Count(), 2);
        auto* things = s.Find<TResource>("Things");
        ASSERT_NE(things, nullptr);
        EXPECT_EQ(things->Count(), 16) << "Count=" << count;
        EXPECT_EQ(things->Item(15)->Name, "T16");
        // Loaded items know their scene and their owner.
        EXPECT_EQ(things->Item(15)->Scene(), s.scene.get());
        EXPECT_EQ(things->Item(15)->Owner(), things);
        // All of Things' items are created inside Things, so MainScene2 is still the root's second
        // item.
        EXPECT_EQ(s.scene->Item(1)->Name, "After") << "items of later sections load after all of an earlier one's";
    }
}

TEST(SceneLoading, ReferencesResolveAtOnceSoOnlyEarlierObjectsAreFound) {
    LoadedScene s;
    test::RegisterProbeClass();
    // "//Visual" is an ordinary key, so the following Visual line sets the reference. Count=3
    // stops before [MainScene4], so Later is never created and Early's reference stays null.
    s.Load(
        "[MainScene]\nCount=3\n"
        "[MainScene1]\nType=TResource\nName=Meshes\nCount=1\n"
        "[Meshes1]\nType=TProbe\nName=Flame.3dm\n"
        "[MainScene2]\nType=TMainVisualObject\nName=Fireplace\n"
        "//Visual=Meshes/Fireplace1\nVisual=Meshes/Flame.3dm\n"
        "[MainScene3]\nType=TMainVisualObject\nName=Early\nVisual=Later\n"
        "[MainScene4]\nType=TProbe\nName=Later\n");
    auto* fireplace = s.Find<TMainVisualObject>("Fireplace");
    ASSERT_NE(fireplace, nullptr);
    EXPECT_EQ(fireplace->Visual, s.scene->FindObject("Meshes/Flame.3dm")) << "//Visual is just another key";
    EXPECT_EQ(s.Find<TMainVisualObject>("Early")->Visual, nullptr);
    EXPECT_EQ(s.scene->Count(), 3) << "Count=3 loads three items";
}

TEST(SceneLoading, ObjectPathsWalkNamesCaseSensitively) {
    TMainScene scene;
    auto* a = static_cast<TResource*>(scene.AddItem(CreateSceneObject("TResource", "A")));
    auto* b = static_cast<TResource*>(a->AddItem(CreateSceneObject("TResource", "B")));
    TMainObject* c = b->AddItem(CreateSceneObject("TMainVisualObject", "c.jpg"));
    TMainObject* unnamed = a->AddItem(CreateSceneObject("TResource", ""));
    static_cast<TResource*>(unnamed)->AddItem(CreateSceneObject("TResource", "Deep"));

    // Names are compared with case. A trailing '/' gives the container itself, and an empty name
    // in "A//Deep" matches the unnamed item. An empty path finds nothing.
    const std::pair<const char*, TMainObject*> cases[] = {
        {"A", a}, {"A/B/c.jpg", c}, {"A/B/", b}, {"a", nullptr}, {"A/b", nullptr},
        {"", nullptr}, {"A//Deep", static_cast<TResource*>(unnamed)->Item(0)}, {"A/X/c.jpg", nullptr}};
    for (auto [path, expected] : cases) EXPECT_EQ(scene.FindObject(path), expected) << path;
    // A path that goes on past an object that holds no items throws instead of returning null.
    EXPECT_THROW(scene.FindObject("A/B/c.jpg/more"), Error);

    TResourceLoader paths;
    paths.Scene = &scene;
    EXPECT_EQ(paths.RefferenceToStr(a), "A");
    EXPECT_EQ(paths.RefferenceToStr(c), "A/B/c.jpg");
    // A null reference is written as the empty string.
    EXPECT_EQ(paths.RefferenceToStr(nullptr), "");
    TResource outside;
    TMainObject* stray = outside.AddItem(CreateSceneObject("TResource", "Stray"));
    // An object whose owner chain ends outside the scene cannot be written as a path.
    EXPECT_EQ(ErrorOf([&] { paths.RefferenceToStr(stray); }), "error: RefferenceToStr error: Owner is nil!");

    scene.SetVisibleByPath("A/B/c.jpg", false);
    EXPECT_FALSE(c->Visible());
    // A path that finds nothing is ignored.
    scene.SetVisibleByPath("A/B/none", false);  // nothing happens
}

TEST(SceneLoading, BadInputFailsWithMessagesAndKeepsWhatWasLoaded) {
    struct Case {
        std::string file;
        std::string error;
    };
    // The cases are: an unknown type, Count beyond the sections there are, bad colour and vector
    // numbers, and containers that reach their own section. An item named MainScene reads items
    // from [MainScene1], [MainScene2] and so on, and meets itself in [MainScene2]. In the last
    // case A to B to A reaches [A1] again.
    const Case cases[] = {
        {"[MainScene]\nCount=2\n[MainScene1]\nType=TResource\nName=Ok\n[MainScene2]\nType=TFoo\nName=x\n",
         "TResourceLoader.CreateObject error: Object not created! for MainScene2 Type: TFoo Name: x"},
        {"[MainScene]\nCount=5\n[MainScene1]\nType=TResource\nName=Ok\n",
         "TResourceLoader.CreateObject error: Unknown Object Type! for MainScene2"},
        {"[MainScene]\nCount=2\n[MainScene1]\nType=TResource\nName=Ok\n[MainScene2]\nType=TMainLight\nName=L\n"
         "Ambient=1,0,zero\n",
         "'zero' is not a valid floating point value"},
        {"[MainScene]\nCount=2\n[MainScene1]\nType=TResource\nName=Ok\n[MainScene2]\nType=TMainVisualObject\n"
         "Name=V\nPosition=1;2\n",
         "'1;2' is not a valid floating point value"},
        // Item sections that hold themselves, directly or further down.
        {"[MainScene]\nCount=2\n[MainScene1]\nType=TResource\nName=Ok\n[MainScene2]\nType=TResource\n"
         "Name=MainScene\nCount=2\n",
         "TResource.LoadItems error: Section MainScene2 holds itself"},
        {"[MainScene]\nCount=2\n[MainScene1]\nType=TResource\nName=Ok\n[MainScene2]\nType=TResource\nName=A\n"
         "Count=1\n[A1]\nType=TResource\nName=B\nCount=1\n[B1]\nType=TResource\nName=A\nCount=1\n",
         "TResource.LoadItems error: Section A1 holds itself"},
    };
    for (const Case& c : cases) {
        LoadedScene s;
        EXPECT_EQ(ErrorOf([&] { s.Load(c.file); }), "error: " + c.error) << c.file;
        // Each failure leaves the items loaded before it in the scene.
        EXPECT_NE(s.Find("Ok"), nullptr) << "objects loaded before the failure stay";
    }
}

TEST(SceneLoading, SharedItemSectionsThatEndAreNoCycle) {
    // Containers with one Name share item sections; here the inner "X" only
    // reaches [X1], which is no container, so the file is finite.
    LoadedScene s;
    s.Load(
        "[MainScene]\nCount=1\n[MainScene1]\nType=TResource\nName=X\nCount=2\n"
        "[X1]\nType=TMainVisualObject\nName=Leaf\n[X2]\nType=TResource\nName=X\nCount=1\n");
    auto* outer = s.Find<TResource>("X");
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(outer->Count(), 2);
    auto* inner = dynamic_cast<TResource*>(outer->Item(1));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->Count(), 1);
    EXPECT_EQ(inner->Item(0)->Name, "Leaf");
}

TEST(SceneLoading, DeepNestingIsRefusedBeforeTheStackRunsOut) {
    std::string file = "[MainScene]\nCount=1\n";
    // Each level's container is the single item of the previous one, 5000 levels deep.
    for (int i = 0; i < 5000; ++i)
        file += "[" + std::string(i ? "N" + std::to_string(i - 1) : "MainScene") + "1]\nType=TResource\nName=N" +
                std::to_string(i) + "\nCount=1\n";
    LoadedScene s;
    EXPECT_NE(ErrorOf([&] { s.Load(file); }).find("nested too deeply"), std::string::npos);
}

// Root-level visual objects each drawing the one before it: the passes of a
// frame go as deep as the chain is long.
std::string ReferenceChain(int length) {
    // V1 is a probe, and each later Vi draws V(i-1) through Visual, so the last object heads a
    // chain as long as the file.
    std::string file = "[MainScene]\nCount=" + std::to_string(length) + "\n[MainScene1]\nType=TProbe\nName=V1\n";
    for (int i = 2; i <= length; ++i)
        file += "[MainScene" + std::to_string(i) + "]\nType=TMainVisualObject\nName=V" + std::to_string(i) +
                "\nProcessOptions=[Render,Animation]\nVisual=V" + std::to_string(i - 1) + "\n";
    return file;
}

TEST(SceneLoading, ReferenceChainsTooDeepForAFrameAreRefusedWhenLoaded) {
    test::RegisterProbeClass();
    {
        LoadedScene s;
        // A chain of exactly kMaxPassDepth is accepted, and its last object has that pass depth.
        s.Load(ReferenceChain(TResourceLoader::kMaxPassDepth));
        ASSERT_EQ(s.scene->Count(), TResourceLoader::kMaxPassDepth);
        EXPECT_EQ(s.scene->Item(TResourceLoader::kMaxPassDepth - 1)->PassDepth(), TResourceLoader::kMaxPassDepth);
        s.scene->Frame(0.1f);  // every link of the longest chain allowed
        // The probe is expected to be animated once for each of the kMaxPassDepth - 1 objects that
        // draw it.
        EXPECT_EQ(s.Find<TProbe>("V1")->animated, TResourceLoader::kMaxPassDepth - 1);
    }
    {
        LoadedScene s;
        // Loading stops at the first object whose reference would go past the limit, kMaxPassDepth
        // + 1.
        EXPECT_EQ(ErrorOf([&] { s.Load(ReferenceChain(5000)); }),
                  "error: TResourceLoader.ReadReference error: References nested too deeply at MainScene" +
                      std::to_string(TResourceLoader::kMaxPassDepth + 1));
        EXPECT_EQ(s.scene->Count(), TResourceLoader::kMaxPassDepth + 1) << "what loaded before stays";
        // A frame must still run over what was loaded.
        s.scene->Frame(0.1f);
    }
    {
        // The chain runs through containers as well: each visual object
        // draws a container that holds the previous one.
        std::string file = "[MainScene]\nCount=400\n";
        // Each container Ci holds a V that draws C(i-1), so the chain runs through containers, 400
        // links long.
        for (int i = 1; i <= 400; ++i)
            file += "[MainScene" + std::to_string(i) + "]\nType=TResource\nName=C" + std::to_string(i) +
                    "\nVisible=1\nProcessOptions=[Render]\nCount=1\n[C" + std::to_string(i) +
                    "1]\nType=TMainVisualObject\nName=V\n" + (i > 1 ? "Visual=C" + std::to_string(i - 1) + "\n" : "");
        LoadedScene s;
        EXPECT_NE(ErrorOf([&] { s.Load(file); }).find("References nested too deeply at C"), std::string::npos);
        s.scene->Frame(0.1f);
    }
}

TEST(SceneLoading, SourceFilesLoadTheirContainerAndMayNotIncludeThemselves) {
    LoadedScene s;
    s.folder.Write("sub.gsc", "[Sub]\nVisible=1\nCount=1\n[Sub1]\nType=TMainVisualObject\nName=InSub\n");
    // With SourceName, the container's keys and items come from that file's section of the same
    // name, so its Count=1 replaces the 9 given here.
    s.Load("[MainScene]\nCount=1\n[MainScene1]\nType=TResource\nName=Sub\nSourceName=sub.gsc\nCount=9\n");
    auto* sub = s.Find<TResource>("Sub");
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->Visible());
    // The stored SourceName is joined to the scene's Path.
    EXPECT_EQ(sub->SourceName, s.scene->Path + "sub.gsc");
    ASSERT_EQ(sub->Count(), 1);
    EXPECT_EQ(sub->Item(0)->Name, "InSub");

    LoadedScene loop;
    // a.gsc's A names a.gsc again, and the load is refused.
    loop.folder.Write("a.gsc", "[A]\nCount=1\n[A1]\nType=TResource\nName=A\nSourceName=a.gsc\n");
    EXPECT_NE(ErrorOf([&] {
                  loop.Load("[MainScene]\nCount=1\n[MainScene1]\nType=TResource\nName=A\nSourceName=a.gsc\n");
              }).find("includes itself"),
              std::string::npos);
}

TEST(SceneLoading, DiskKeysWinAndDiskItemsComeFirstWhenBothSourcesAreUsed) {
    LoadedScene s;
    s.folder.Write("scene.gsc", "[MainScene]\nAlpha=0\nCount=1\n[MainScene1]\nType=TResource\nName=FromDisk\n");
    // The archive holds a second scene.gsc with other keys and items.
    s.folder.Write("in.rfa", tools::PackArchive({{"scene.gsc", [] {
                                                      std::string t =
                                                          "[MainScene]\nAlpha=1\nVisible=0\nCount=1\n"
                                                          "[MainScene1]\nType=TResource\nName=FromReader\n";
                                                      return std::vector<unsigned char>(t.begin(), t.end());
                                                  }()}}));
    // The reader is shared by all tests, so the archive is closed and SourceKind reset after
    // loading.
    TResourceFileReader& reader = ResourceFileReader();
    reader.SourceKind = skArchiveFile;
    reader.ArchiveName = s.folder.File("in.rfa");
    // A Windows-style scene path: the disk finds the file through it, the
    // archive by the name after the last backslash.
    std::string windowsPath = s.folder.Path().string();
    std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
    s.scene->Path = windowsPath + "\\";
    // Both sources are read: a key found on disk wins, keys only the reader has are still applied,
    // and the disk's items come before the reader's.
    s.scene->SourceMode = smDisk | smReader;
    s.scene->LoadFromSource();
    reader.CloseArchive();
    reader.SourceKind = skFolder;

    EXPECT_FALSE(s.scene->Alpha) << "the disk's value wins";
    EXPECT_FALSE(s.scene->Visible()) << "keys only the reader has are kept";
    ASSERT_EQ(s.scene->Count(), 2);
    EXPECT_EQ(s.scene->Item(0)->Name, "FromDisk");
    EXPECT_EQ(s.scene->Item(1)->Name, "FromReader");

    s.scene->SourceMode = smReader;
    reader.SourceKind = skFolder;
    s.scene->SourceName = "missing.gsc";
    s.scene->LoadFromSource();
    // An unreadable source gives an empty scene, not an error.
    EXPECT_EQ(s.scene->Count(), 0) << "an unreadable source is an empty scene";
}

TEST(SceneLoading, ProgramSceneLoadsFromTheEmbeddedArchive) {
    // The sound classes must be registered before the scene's sound objects can be created.
    RegisterSoundClasses();  // as the program does at its start
    TResourceFileReader& reader = ResourceFileReader();
    reader.SourceKind = skArchiveResource;
    reader.ArchiveName = "data.rfa";
    reader.SetPath(".\\Scenes\\");
    test::FakeSceneHost host;
    TMainScene scene;
    scene.Application = &host;
    scene.SourceName = "firedemo.gsc";
    scene.SourceMode = smReader;
    scene.LoadFromSource();
    reader.CloseArchive();
    reader.SourceKind = skFolder;
    reader.SetPath("");
    EXPECT_GT(scene.Count(), 0);
    EXPECT_NE(scene.FindObject("Fireplace"), nullptr);
    EXPECT_FALSE(scene.RenderList().empty());
    EXPECT_NE(scene.FindObject("Sounds/Crackle Sound"), nullptr);
}

TEST(SceneSaving, SavedTreeLoadsBackTheSame) {
    LoadedScene original;
    test::RegisterProbeClass();
    original.folder.Write("overlay.gsc",
                          "[Overlay]\nVisible=1\nPosition=16,732\nViewWidth=1024\nViewHeight=768\nLighting=1\n"
                          "Count=1\n[Overlay1]\nType=TMainVisualObject\nName=Digit\nVisualOptions=[Position,Scale]\n"
                          "Scale=2,2,1\nPosition=10,20\n");
    original.Load(
        "[MainScene]\nAlpha=1\nCount=6\n"
        "[MainScene1]\nType=TMainLight\nName=Room\nProcessOptions=[Render]\nLightStyle=Ambient\n"
        "Ambient=0.25,0.125,0.5,1\nEnabled=1\n"
        "[MainScene2]\nType=TMainLight\nName=Fire\nProcessOptions=[Render]\nLightStyle=Point\nPosition=0,-2,-22\n"
        "Diffuse=1,0.625,0.25,1\nLinearAttenuation=0.02\nEnabled=0\n"
        "[MainScene3]\nType=TSceneMaterialList\nName=Meshes\nPath=.\\Scenes\\\nPreloadItems=1\nCount=1\n"
        "[Meshes1]\nType=TProbe\nName=Flame.3dm\nAlpha=1\n"
        "[MainScene4]\nType=TMainVisualObject\nName=Fireplace\nProcessOptions=[Render,Animation]\nAlpha=1\n"
        "VisualOptions=[Position,Rotation]\nPosition=0,-3,-25\nAngles=0,90,0\nVisual=Meshes/Flame.3dm\n"
        "[MainScene5]\nType=TMainVisualObjectList\nName=Logs\nProcessOptions=[Render]\nVisual=Meshes/Flame.3dm\n"
        "Count=2\n[Logs1]\nType=TMainVisualObject\nName=Log1\nVisualOptions=[]\n"
        "[Logs2]\nType=TMainVisualObject\nName=Log2\nPosition=1,2,3\nVisible=0\n"
        "[MainScene6]\nType=TMainSpriteList\nName=Overlay\nProcessOptions=[Render,Events]\nSourceName=overlay.gsc\n");
    // Save everything into another folder, the sub-file included.
    testing::TempFolder saved;
    // The scene and its sub-file are both pointed at the new folder, so saving writes nothing over
    // the originals.
    original.scene->Path = saved.Path().string() + "/";
    auto* overlay = original.Find<TResource>("Overlay");
    overlay->SourceName = saved.File("overlay.gsc");
    // The reloaded scene is compared to this dump.
    std::string before = test::DumpScene(*original.scene);
    ASSERT_NE(before.find("Digit"), std::string::npos) << before;
    original.scene->SaveToSource();

    LoadedScene reloaded;
    reloaded.scene->Path = saved.Path().string() + "/";
    reloaded.scene->LoadFromSource();
    std::string after = test::DumpScene(*reloaded.scene);
    EXPECT_EQ(after, before);

    // Saving the reloaded tree writes the same file again.
    std::vector<unsigned char> firstSave = saved.Read("scene.gsc");
    reloaded.scene->SaveToSource();
    // A second save of the reloaded tree must write the same bytes as the first.
    EXPECT_EQ(saved.Read("scene.gsc"), firstSave);
}

}  // namespace
}  // namespace calidor
