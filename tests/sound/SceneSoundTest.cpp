// The scene's sounds: the list's keys set the process's device up, the sounds
// load their waves through it and play while visible, the output is open
// exactly while something plays, the user's settings round trip under their
// names, and sounds placed at a visual object take volume and pan from the
// listener.
#include "sound/SoundClasses.h"

#include <gtest/gtest.h>

#include "core/Error.h"
#include "scene/SceneTestSupport.h"
#include "sound/FakeWaveOut.h"
#include "sound/WaveFiles.h"
#include "sound/WinSoundDevice.h"

namespace calidor {
namespace {

using namespace test;

// The process's device on a fake output, and a scene on disk whose sounds'
// files lie beside it.
class SceneSounds : public ::testing::Test {
protected:
    // Each test installs a fresh device built on the fake outputs' opener, so the sounds loaded
    // later open their output through `outputs` and the test can count openings and refuse them.
    // Both waves use the default format of 2 channels at 22050 Hz and 16 bits: 4000 samples of 100
    // make 2000 snap frames, and 6000 samples of 200 make 3000 crackle frames.
    void SetUp() override {
        RegisterSoundClasses();
        auto device = std::make_unique<TWinSoundDevice>(outputs.Opener());
        SetSoundDevice(std::move(device));
        scene = std::make_unique<LoadedScene>();
        scene->folder.Write("snap.wav", PcmWave(Samples16(std::vector<int16_t>(4000, 100))));
        scene->folder.Write("crackle.wav", PcmWave(Samples16(std::vector<int16_t>(6000, 200))));
    }
    // FreeSoundDevice runs on every test, so the next SetUp starts with no device left over from
    // this one.
    void TearDown() override {
        scene.reset();  // the scene goes before the device
        FreeSoundDevice();
    }

    // The cast holds only because SetUp installed a TWinSoundDevice as the process's device.
    TWinSoundDevice& Device() { return static_cast<TWinSoundDevice&>(SoundDevice()); }
    // The trailing slash lets file names be joined straight on, both in the list's Path key and in
    // the expected error text of the missing wave test.
    std::string Folder() const { return scene->folder.Path().string() + "/"; }

    // A root with the fireplace object and a sound list "Sounds" holding
    // "Snap Sound" and "Crackle Sound"; `list` and `sounds` add keys.
    void Load(const std::string& list = "", const std::string& snap = "", const std::string& crackle = "") {
        // Each extra key string is appended after its section's fixed keys, so it can add keys or
        // override them. The fireplace stands 60 down -z from the origin.
        scene->Load("[MainScene]\nCount=2\n"
                    "[MainScene1]\nType=TMainVisualObject\nName=Fireplace\nPosition=0,0,-60\n"
                    "[MainScene2]\nType=TSceneSoundList\nName=Sounds\nProcessOptions=[Render]\nVisible=1\n"
                    "Path=" + Folder() + "\nCount=2\n" + list +
                    "\n[Sounds1]\nType=TSceneSound\nName=Snap Sound\nFileName=snap.wav\nLooped=1\n" + snap +
                    "\n[Sounds2]\nType=TSceneSound\nName=Crackle Sound\nFileName=crackle.wav\nLooped=1\n" + crackle +
                    "\n");
        // The three pointers point into the scene. Each Load sets them again, and they are valid
        // only until the scene is reset or cleared.
        list_ = scene->Find<TSceneSoundList>("Sounds");
        ASSERT_NE(list_, nullptr);
        snap_ = list_->Sound(0);
        crackle_ = list_->Sound(1);
        ASSERT_TRUE(snap_ && crackle_);
    }

    // The fake outputs outlive the device, because TearDown frees the device before any member is
    // destroyed.
    FakeOutputs outputs;
    std::unique_ptr<LoadedScene> scene;
    TSceneSoundList* list_ = nullptr;
    TSceneSound *snap_ = nullptr, *crackle_ = nullptr;
};

// Device keys are coded: Rate=2 gives 44100 and Bits=0 gives 8. The list applies them before its
// sounds load, and the wave assertions below depend on that order.
TEST_F(SceneSounds, ListSetsTheDeviceUpBeforeTheSoundsLoad) {
    Load("InitDevice=1\nRate=2\nBits=0\nChannels=1\nSoundVolume=80\nMusicVolume=60\n"
         "ListenerPos=1,2,3\nListenerDir=0,0,-1",
         "Volume=30\nPan=-40\nMusic=1", "Enable3D=1\nMinDistance=10\nMaxDistance=110\nMinVolume=20\nMaxVolume=100\n"
                                        "VisualObject=Fireplace");
    TWinSoundDevice& device = Device();
    EXPECT_EQ(device.Rate(), 44100u);
    EXPECT_EQ(device.Bits(), 8);
    EXPECT_EQ(device.Channels, 1);
    EXPECT_EQ(device.SoundVolume(), 80);
    EXPECT_EQ(device.MusicVolume(), 60);
    EXPECT_FALSE(device.FromReader);
    EXPECT_EQ(ShowVector(list_->ListenerPos), "1,2,3");
    EXPECT_EQ(ShowVector(list_->ListenerDir), "0,0,-1");
    // Every wave was converted to the device's format as it was loaded.
    TWaveSound* wave = snap_->Sound()->Wave();
    EXPECT_EQ(wave->SamplesPerSec(), 44100u);
    EXPECT_EQ(wave->Channels(), 1);
    EXPECT_EQ(wave->BitsPerSample(), 8);
    // Mono 8-bit is one byte per frame, so 4000 frames give about 4000 bytes, within 2 either way.
    EXPECT_NEAR(double(wave->DataSize()), 4000, 2);  // 2000 stereo frames, twice as many at 44100
    EXPECT_EQ(snap_->FileName(), "snap.wav");
    EXPECT_TRUE(snap_->Sound()->Looped());
    EXPECT_TRUE(snap_->Sound()->Music());
    EXPECT_EQ(snap_->Sound()->Volume(), 30);
    EXPECT_EQ(snap_->Pan(), -40);
    EXPECT_TRUE(crackle_->Enable3D);
    EXPECT_EQ(crackle_->MinDistance, 10);
    EXPECT_EQ(crackle_->MaxDistance, 110);
    EXPECT_EQ(crackle_->MinVolume, 20);
    EXPECT_EQ(crackle_->MaxVolume, 100);
    EXPECT_EQ(crackle_->VisualObject, scene->Find("Fireplace"));
    EXPECT_EQ(device.WaveCount(), 2);
}

// Rate, Channels and ListenerDir are given in the scene, yet Bits=1 must also appear. The saved
// text carries the device's own value of a key the scene left out.
TEST_F(SceneSounds, KeysWrittenBackLoadTheSameScene) {
    Load("InitDevice=1\nRate=0\nChannels=2\nListenerDir=0,0,-1", "Volume=30\nPan=-40\nMusic=1",
         "Enable3D=1\nMinDistance=10.5\nMaxDistance=110\nMinVolume=20\nMaxVolume=90\nVisualObject=Fireplace");
    scene->scene->SaveToSource();
    std::string saved = ReadText(scene->folder.Path() / "scene.gsc");
    // The line endings are stripped so the whole-line search for "\n" key "\n" matches whichever
    // ending the writer used.
    std::erase(saved, '\r');
    for (const char* key : {"InitDevice=1", "Rate=0", "Bits=1", "Channels=2", "ListenerDir=0,0,-1", "FileName=snap.wav",
                            "Looped=1", "Music=1", "Volume=30", "Pan=-40", "Enable3D=1", "MinDistance=10.5",
                            "MaxDistance=110", "MinVolume=20", "MaxVolume=90", "VisualObject=Fireplace"})
        EXPECT_NE(saved.find(std::string("\n") + key + "\n"), std::string::npos) << key;
    std::string before = DumpScene(*scene->scene);
    auto again = std::make_unique<LoadedScene>();
    // SourceName and Path must be set before LoadFromSource, so the copy reads the saved file from
    // its own folder.
    again->folder.Write("scene.gsc", saved);
    again->scene->SourceName = "scene.gsc";
    again->scene->Path = again->folder.Path().string() + "/";
    again->scene->LoadFromSource();
    auto* list = dynamic_cast<TSceneSoundList*>(again->scene->FindObject("Sounds"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(DumpScene(*again->scene), before);
    EXPECT_EQ(list->Rate, 0);
    EXPECT_EQ(list->Sound(0)->Sound()->Volume(), 30);
    EXPECT_EQ(list->Sound(1)->MinDistance, 10.5f);
    EXPECT_EQ(list->Sound(1)->VisualObject, again->scene->FindObject("Fireplace"));
}

// Nothing plays before the first frame. That frame starts every visible sound and opens the
// output.
TEST_F(SceneSounds, OutputIsOpenExactlyWhileSomethingPlays) {
    Load();
    EXPECT_FALSE(snap_->IsPlaying());
    scene->scene->Frame(0.02f);
    EXPECT_TRUE(snap_->IsPlaying());
    EXPECT_TRUE(crackle_->IsPlaying());
    EXPECT_EQ(Device().PlayingCount(), 2);
    ASSERT_TRUE(Device().IsActive());
    // Both mixed (into the device's mono): 100 + 200 in every sample.
    const platform::WaveHeader& first = Device().Headers[0];
    // 256 bytes hold 128 mono 16-bit samples, and each is the snap's 100 plus the crackle's 200.
    ASSERT_EQ(first.bufferLength, 256u);
    EXPECT_EQ(ToSamples16(Bytes(first.data, first.data + first.bufferLength)), std::vector<int16_t>(128, 300));
    // Hiding a sound stops it at once. The output stays open while the crackle still plays.
    snap_->SetVisible(false);
    EXPECT_FALSE(snap_->IsPlaying());
    scene->scene->Frame(0.02f);
    EXPECT_TRUE(Device().IsActive());
    // The frame after the last sound stops closes the output, leaving no fake output alive.
    crackle_->SetVisible(false);
    scene->scene->Frame(0.02f);
    EXPECT_EQ(Device().PlayingCount(), 0);
    EXPECT_FALSE(Device().IsActive());
    EXPECT_EQ(outputs.alive, 0);
    // Shown again, it plays from its beginning at the next frame.
    snap_->SetVisible(true);
    scene->scene->Frame(0.02f);
    EXPECT_TRUE(snap_->IsPlaying());
    EXPECT_TRUE(Device().IsActive());
    EXPECT_EQ(outputs.opened, 2);
}

// The scene's Volume=30 holds only until the first frame, which replaces it with the base volume
// (100 by default). Base volumes above 100 are clamped to 100.
TEST_F(SceneSounds, WithoutPlacementEveryFrameSetsTheBaseVolume) {
    Load("", "Volume=30");
    EXPECT_EQ(snap_->Sound()->Volume(), 30);
    scene->scene->Frame(0.02f);
    EXPECT_EQ(snap_->Sound()->Volume(), 100);
    snap_->SetBaseVolume(140);
    EXPECT_EQ(snap_->BaseVolume(), 100);
    snap_->SetBaseVolume(45);
    scene->scene->Frame(0.02f);
    EXPECT_EQ(snap_->Sound()->Volume(), 45);
}

// Played is read as a flag, where "0" hides a sound and "-1" shows it. So the snap stays silent
// through the frame and the crackle plays at its stored volume.
TEST_F(SceneSounds, SettingsRoundTripUnderTheirNames) {
    Load();
    FakeSceneHost& host = scene->host;
    host.settings = {{"Sounds SoundVolume", "30"},   {"Sounds MusicVolume", "70"},  {"Sounds Active", "0"},
                     {"Snap SoundPlayed", "0"},      {"Snap SoundVolume", "55"},     {"Snap SoundPan", "-20"},
                     {"Crackle SoundPlayed", "-1"},  {"Crackle SoundVolume", "65"},  {"Crackle SoundPan", "35"}};
    scene->scene->LoadSettings();
    EXPECT_EQ(list_->SoundVolume(), 30);
    EXPECT_EQ(list_->MusicVolume(), 70);
    EXPECT_FALSE(snap_->Visible());
    EXPECT_EQ(snap_->BaseVolume(), 55);
    EXPECT_EQ(snap_->Pan(), -20);
    EXPECT_TRUE(crackle_->Visible());
    EXPECT_EQ(crackle_->BaseVolume(), 65);
    EXPECT_EQ(crackle_->Pan(), 35);
    scene->scene->Frame(0.02f);
    EXPECT_FALSE(snap_->IsPlaying());
    EXPECT_TRUE(crackle_->IsPlaying());
    EXPECT_EQ(crackle_->Sound()->Volume(), 65);

    // The loaded settings are kept, the host's settings are cleared, and the save must write back
    // the same keys and values, apart from the two entries changed below.
    auto saved = host.settings;
    host.settings.clear();
    scene->scene->SaveSettings();
    saved["Sounds Active"] = "-1";  // the crackle plays: the output is open now
    saved["FPS"] = "0";             // the root scene's own setting
    EXPECT_EQ(host.settings, saved);
}

// With no stored settings, each value falls back to the scene: the list's SoundVolume=90, the
// snap's Pan=25, visible, and base volume 100.
TEST_F(SceneSounds, SettingsDefaultToWhatTheSceneSays) {
    Load("SoundVolume=90", "Pan=25");
    scene->host.settings.clear();
    scene->scene->LoadSettings();
    EXPECT_EQ(list_->SoundVolume(), 90);
    EXPECT_TRUE(snap_->Visible());
    EXPECT_EQ(snap_->BaseVolume(), 100);
    EXPECT_EQ(snap_->Pan(), 25);
}

// The cases fit a percentage that runs linearly from MaxVolume at MinDistance to MinVolume at
// MaxDistance and is applied to the base volume. At 60, halfway, it gives 60% of 80 = 48. The
// percentage is held at 100% below 10 and at 20% beyond 110.
TEST_F(SceneSounds, DistanceSetsTheVolume) {
    Load("", "", "Enable3D=1\nMinDistance=10\nMaxDistance=110\nMinVolume=20\nMaxVolume=100");
    crackle_->SetBaseVolume(80);
    struct Case {
        float distance;
        int32_t volume;
    };
    for (Case c : {Case{5, 80}, Case{10, 80}, Case{60, 48}, Case{110, 16}, Case{200, 16}})
        EXPECT_EQ(crackle_->DistanceVolume({0, 0, c.distance}), c.volume) << c.distance;
    // With MinDistance equal to MaxDistance, every distance is expected to give the full base
    // volume of 80.
    crackle_->MinDistance = crackle_->MaxDistance = 50;
    for (float distance : {0.f, 50.f, 500.f}) EXPECT_EQ(crackle_->DistanceVolume({distance, 0, 0}), 80);
}

// The listener is at the origin looking down +x, so +z lies to its right. The cases fit a pan
// linear in the angle off that axis. For example, (5,0,5) is 45° off, half of 90°, giving 50. A
// source behind pans like its mirror in front, and a source at the listener pans 0.
TEST_F(SceneSounds, DirectionSetsThePan) {
    struct Case {
        TVector source;
        int32_t pan;
    };
    const Case cases[] = {
        {{0, 0, 5}, 100}, {{0, 0, -5}, -100}, {{5, 0, 0}, 0}, {{-5, 0, 0}, 0}, {{5, 0, 5}, 50},
        {{-5, 0, 5}, 50}, {{-5, 0, -5}, -50}, {{0, 0, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TSceneSound::DirectionPan(c.source, {0, 0, 0}, {1, 0, 0}), c.pan) << ShowVector(c.source);
}

// Both placements lie 60 from the origin, where the distance test gives 48. The scene's Pan=70 is
// overridden by direction: straight ahead gives 0, and moving the fireplace to +x puts it fully
// right.
TEST_F(SceneSounds, PlacedSoundFollowsItsVisualObject) {
    // The listener looks down -z; the fireplace is 60 ahead, then moves right.
    Load("ListenerDir=0,0,-1", "",
         "Enable3D=1\nMinDistance=10\nMaxDistance=110\nMinVolume=20\nMaxVolume=100\nVisualObject=Fireplace\nPan=70");
    crackle_->SetBaseVolume(80);
    scene->scene->Frame(0.02f);
    EXPECT_EQ(crackle_->Sound()->Volume(), 48);
    EXPECT_EQ(crackle_->Pan(), 0);
    auto* fireplace = scene->Find<TMainVisualObject>("Fireplace");
    fireplace->Position = {60, 0, 0};
    scene->scene->Frame(0.02f);
    EXPECT_EQ(crackle_->Pan(), 100);
    EXPECT_EQ(crackle_->Sound()->Volume(), 48);
    // Without a visual object volume and pan stay as they are.
    crackle_->VisualObject = nullptr;
    crackle_->SetPan(-10);
    scene->scene->Frame(0.02f);
    EXPECT_EQ(crackle_->Pan(), -10);
    EXPECT_EQ(crackle_->Sound()->Volume(), 48);
}

// The sound sits under a TResource rather than a TSceneSoundList, and loading its FileName throws
// with the exact text checked below. FAIL is reached only if nothing throws.
TEST_F(SceneSounds, SoundOutsideASoundListIsAnInvalidTypeConversion) {
    try {
        scene->Load("[MainScene]\nCount=1\n[MainScene1]\nType=TResource\nName=Box\nCount=1\n"
                    "[Box1]\nType=TSceneSound\nName=Lost\nFileName=snap.wav\n");
        FAIL() << "loaded";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "TSceneSound.SetFileName error: Invalid type conversion: Lost is not in a TSceneSoundList");
    }
}

// A missing wave aborts the whole scene load, and the message names the full path.
TEST_F(SceneSounds, MissingWaveFailsTheLoad) {
    std::filesystem::remove(scene->folder.Path() / "snap.wav");
    try {
        Load();
        FAIL() << "loaded";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "TWaveSound.LoadFromFile error: file " + Folder() + "snap.wav is not open");
    }
}

// With the opener refusing, the first frame's attempt to open the output fails and the device
// disables itself. The next frame does not retry.
TEST_F(SceneSounds, DisabledDeviceMakesNoSoundsAndTheSceneStillRuns) {
    outputs.refuse = true;
    Load();
    scene->scene->Frame(0.02f);  // the first frame finds no output
    EXPECT_FALSE(Device().Enabled());
    EXPECT_FALSE(Device().IsActive());
    scene->scene->Frame(0.02f);
    EXPECT_FALSE(Device().IsActive());
    // A scene loaded now gets no device sounds; its objects do nothing.
    Load("", "Pan=30");
    EXPECT_EQ(snap_->Sound(), nullptr);
    EXPECT_EQ(snap_->Pan(), 0);
    EXPECT_FALSE(snap_->IsPlaying());
    scene->scene->Frame(0.02f);
    scene->scene->SaveToSource();
    std::string saved = ReadText(scene->folder.Path() / "scene.gsc");
    EXPECT_NE(saved.find("FileName=snap.wav"), std::string::npos);
    EXPECT_EQ(saved.find("Looped="), std::string::npos);
}

// Reading `sound` after Clear works only because the device, not the scene, owns it, as the
// SoundCount of 2 confirms.
TEST_F(SceneSounds, SoundsOfAFreedSceneFallSilent) {
    Load();
    scene->scene->Frame(0.02f);
    TCustomSound* sound = snap_->Sound();
    scene->scene->Clear();
    EXPECT_FALSE(sound->Playing());
    EXPECT_EQ(Device().PlayingCount(), 0);
    EXPECT_EQ(Device().SoundCount(), 2);  // the device still owns them
}

}  // namespace
}  // namespace calidor
