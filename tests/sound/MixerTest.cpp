// The mixer on a fake output: buffer sizes of the ring, gains, exact mixed
// samples (clamping, truncation, 8-bit and mono output), looping across
// buffers, sounds that end inside a buffer, the eighth and ninth sound, the
// device's volumes, its wave cache and its life with and without an output.
#include "sound/WinSoundDevice.h"

#include <gtest/gtest.h>

#include "assets/ResourceFile.h"
#include "assets/TempFolder.h"
#include "core/Error.h"
#include "sound/FakeWaveOut.h"
#include "sound/WaveFiles.h"

namespace calidor {
namespace {

using namespace test;

// A wave already in the device's format, made in memory.
std::unique_ptr<TWaveSound> MemoryWave(const Bytes& data, uint16_t channels = 2, uint16_t bits = 16,
                                       uint32_t rate = 22050) {
    // No file is read: the wave carries its PCM format and data and is marked loaded, so the
    // device can mix it at once.
    auto wave = std::make_unique<TWaveSound>("memory.wav");
    wave->Format = std::make_unique<platform::WaveFormatEx>(platform::PcmWaveFormat(channels, rate, bits));
    wave->Data = data;
    wave->Loaded = true;
    return wave;
}

// Stereo frames of constant left and right samples.
Bytes Frames(int left, int right, size_t count) {
    // Interleaved left, right pairs: four bytes a frame, so Frames(100, 100, 50) is 200 bytes.
    std::vector<int16_t> samples;
    for (size_t i = 0; i < count; ++i) {
        samples.push_back(int16_t(left));
        samples.push_back(int16_t(right));
    }
    return Samples16(samples);
}

// Sample i is i: every byte of the output tells where it came from.
Bytes Ramp(size_t samples) {
    std::vector<int16_t> values(samples);
    // 500 samples stay below 32767, so no value wraps.
    for (size_t i = 0; i < samples; ++i) values[i] = int16_t(i);
    return Samples16(values);
}

// Bytes from index from up to, but not including, to.
Bytes Slice(const uint8_t* data, size_t from, size_t to) { return Bytes(data + from, data + to); }

struct Mixer {
    FakeOutputs outputs;
    // Built from outputs' opener, which captures outputs, so outputs must stay declared first.
    TWinSoundDevice device{outputs.Opener()};

    // The defaults (rate index 1, 16-bit, stereo) give 22050 Hz, as the first ring case shows.
    explicit Mixer(uint8_t rateIndex = 1, uint8_t bits16 = 1, int32_t channels = 2) {
        device.SetFormat(rateIndex, bits16, channels);
    }
    void Open() {
        device.SetActive(true);
        ASSERT_TRUE(device.IsActive());
    }
    // The last output opened; valid only after Open.
    FakeWaveOut& Output() { return *outputs.output; }
    const uint8_t* Buffer(int index) const { return device.Headers[size_t(index)].data; }
    std::vector<int16_t> Buffer16(int index) const {
        const auto& header = device.Headers[size_t(index)];
        return ToSamples16(Bytes(header.data, header.data + header.bufferLength));
    }
    // The sound is made on the device but left stopped; by default it is at full volume, centred
    // and looped.
    std::unique_ptr<TWinSound> Sound(TWaveSound& wave, int32_t volume = 100, int32_t pan = 0, bool looped = true) {
        auto sound = std::make_unique<TWinSound>(&wave, &device);
        sound->SetVolume(volume);
        sound->SetPan(pan);
        sound->SetLooped(looped);
        return sound;
    }
};

TEST(Mixer, RingOf33BuffersOf64FramesAt11025Hz) {
    struct Case {
        uint8_t rateIndex, bits16;
        int32_t channels;
        uint32_t rate, length;
    };
    // Each buffer is 64 frames at 11025 Hz, scaled with the rate: 128 stereo 16-bit frames at
    // 22050 are 512 bytes, 64 mono 8-bit frames 64 bytes, 256 stereo 16-bit frames at 44100 1024
    // bytes, and rate index 7 gives 22050 Hz like index 1, so 128 mono 16-bit frames are 256
    // bytes.
    const Case cases[] = {
        {1, 1, 2, 22050, 512}, {0, 0, 1, 11025, 64}, {2, 1, 2, 44100, 1024}, {2, 0, 1, 44100, 256}, {7, 1, 1, 22050, 256},
    };
    for (const Case& c : cases) {
        Mixer mixer(c.rateIndex, c.bits16, c.channels);
        mixer.Open();
        const platform::WaveFormatEx& format = mixer.Output().format;
        EXPECT_EQ(format.formatTag, 1);
        EXPECT_EQ(format.samplesPerSec, c.rate);
        EXPECT_EQ(format.channels, c.channels);
        EXPECT_EQ(format.bitsPerSample, c.bits16 ? 16 : 8);
        EXPECT_EQ(format.blockAlign * c.rate, format.avgBytesPerSec);
        // Opening writes all 33 headers of the ring in order.
        ASSERT_EQ(mixer.Output().written.size(), 33u);
        for (int i = 0; i < 33; ++i) {
            EXPECT_EQ(mixer.Output().written[size_t(i)], &mixer.device.Headers[size_t(i)]);
            EXPECT_EQ(mixer.device.Headers[size_t(i)].bufferLength, c.length);
        }
        EXPECT_EQ(mixer.device.CurrentBuffer(), 0);
        // Nothing plays: silence.
        uint8_t silence = c.bits16 ? 0 : 128;
        EXPECT_EQ(Slice(mixer.Buffer(5), 0, c.length), Bytes(c.length, silence));
    }
}

TEST(Mixer, GainsFollowVolumeAndPan) {
    struct Case {
        int32_t volume, pan, left, right, storedVolume, storedPan;
    };
    // The side the pan points to keeps the volume and the other loses the pan's share: volume 80,
    // pan -50 gives right 80 x 50 / 100 = 40; 33, 33 gives left 33 x 67 / 100 = 22 after
    // truncation; volume is kept to 0..100 and pan to -100..100.
    const Case cases[] = {
        {80, 0, 80, 80, 80, 0},       {80, -50, 80, 40, 80, -50},     {80, 100, 0, 80, 80, 100},
        {80, -100, 80, 0, 80, -100},  {150, 0, 100, 100, 100, 0},     {-5, 30, 0, 0, 0, 30},
        {90, 250, 0, 90, 90, 100},    {33, 33, 22, 33, 33, 33},
    };
    Mixer mixer;
    auto wave = MemoryWave(Frames(0, 0, 4));
    for (const Case& c : cases) {
        auto sound = mixer.Sound(*wave, c.volume, c.pan);
        EXPECT_EQ(sound->Volume(), c.storedVolume);
        EXPECT_EQ(sound->Pan(), c.storedPan);
        EXPECT_EQ(sound->LeftGain(), c.left) << c.volume << " " << c.pan;
        EXPECT_EQ(sound->RightGain(), c.right) << c.volume << " " << c.pan;
    }
}

TEST(Mixer, MixesEachSoundScaledTruncatedAndClamped) {
    struct Case {
        const char* what;
        std::vector<std::tuple<int, int, int32_t, int32_t>> sounds;  // left, right, volume, pan
        int left, right;
    };
    // Each term is sample x gain / 100, truncated toward zero before summing: in "each term
    // apart", -1 x 50 / 100 is 0 twice and 3 x 50 / 100 is 1, giving 1, while summing first would
    // give 0; "two sum" is 1000 - 150 = 850 and 2000 + 250 = 2250.
    const Case cases[] = {
        {"volume and pan", {{1000, -1000, 80, -50}}, 800, -400},
        {"pan right", {{1000, -1000, 80, 100}}, 0, -800},
        {"truncated toward zero", {{-7, 7, 50, 0}}, -3, 3},
        {"two sum", {{1000, 2000, 100, 0}, {-300, 500, 50, 0}}, 850, 2250},
        {"clamped high", {{30000, 30000, 100, 0}, {30000, 30000, 100, 0}}, 32767, 32767},
        {"clamped low", {{-30000, -30000, 100, 0}, {-30000, -30000, 100, 0}}, -32768, -32768},
        {"each term apart", {{-1, -1, 50, 0}, {-1, -1, 50, 0}, {3, 3, 50, 0}}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mixer mixer;
        std::vector<std::unique_ptr<TWaveSound>> waves;
        std::vector<std::unique_ptr<TWinSound>> sounds;
        for (auto [left, right, volume, pan] : c.sounds) {
            // 1000 frames outlast the first buffer, so every frame of buffer 0 is the same.
            waves.push_back(MemoryWave(Frames(left, right, 1000)));
            sounds.push_back(mixer.Sound(*waves.back(), volume, pan));
            sounds.back()->Play();
        }
        mixer.Open();
        std::vector<int16_t> out = mixer.Buffer16(0);
        // 128 frames of two samples each.
        ASSERT_EQ(out.size(), 256u);
        for (size_t i = 0; i < out.size(); i += 2) {
            ASSERT_EQ(out[i], c.left) << i;
            ASSERT_EQ(out[i + 1], c.right) << i;
        }
    }
}

TEST(Mixer, EightBitOutput) {
    Mixer mixer(0, 0, 1);
    auto low = MemoryWave(Bytes(500, 0), 1, 8, 11025);
    auto sound = mixer.Sound(*low, 50);
    sound->Play();
    mixer.Open();
    EXPECT_EQ(Slice(mixer.Buffer(0), 0, 64), Bytes(64, 64));  // 128 + (-128 x 50) div 100

    auto high = MemoryWave(Bytes(500, 255), 1, 8, 11025);
    // The half-volume low sound stops before the next buffer is mixed.
    sound->Stop();
    auto one = mixer.Sound(*high, 50), two = mixer.Sound(*high, 100), three = mixer.Sound(*high, 100);
    one->Play();
    mixer.Output().Complete();  // refills buffer 0: one sound at 50
    // 255 is 127 above the midpoint: 128 + 127 x 50 / 100 = 191.
    EXPECT_EQ(Slice(mixer.Buffer(0), 0, 64), Bytes(64, 191));
    two->Play();
    three->Play();
    mixer.Output().Complete();
    // 63 + 127 + 127 above 128 exceeds the 8-bit range and is clamped.
    EXPECT_EQ(Slice(mixer.Buffer(1), 0, 64), Bytes(64, 255));  // clamped
}

TEST(Mixer, MonoOutputGivesEverySampleTheSoundsVolume) {
    Mixer mixer(1, 1, 1);
    auto wave = MemoryWave(Samples16(std::vector<int16_t>(300, 1000)), 1);
    auto sound = mixer.Sound(*wave, 80, -50);
    sound->Play();
    mixer.Open();
    // In mono the pan is dropped: 1000 x 80 / 100 = 800 for all 128 samples of the 256-byte
    // buffer.
    EXPECT_EQ(mixer.Buffer16(0), std::vector<int16_t>(128, 800));
}

TEST(Mixer, LoopedSoundRunsOnAcrossTheRing) {
    Mixer mixer;
    Bytes ramp = Ramp(500);  // 1000 bytes
    auto wave = MemoryWave(ramp);
    auto sound = mixer.Sound(*wave);
    sound->Play();
    mixer.Open();
    // The second buffer: 488 bytes to the end of the sound, then 24 from its start.
    EXPECT_EQ(Slice(mixer.Buffer(1), 0, 488), Slice(ramp.data(), 512, 1000));
    EXPECT_EQ(Slice(mixer.Buffer(1), 488, 512), Slice(ramp.data(), 0, 24));
    // Around the ring and past it: the sound repeats without a gap.
    mixer.Output().Complete(40);
    const Bytes& played = mixer.Output().played;
    ASSERT_EQ(played.size(), 40u * 512);
    for (size_t i = 0; i < played.size(); ++i) ASSERT_EQ(played[i], ramp[i % ramp.size()]) << i;
    EXPECT_TRUE(sound->Playing());
    // 33 writes at open plus one for each of the 40 completions.
    EXPECT_EQ(mixer.Output().written.size(), 73u);
    // Write 68 is the 36th refill, and the ring has 33 headers, so it reuses header 35 % 33 = 2.
    EXPECT_EQ(mixer.Output().written[33 + 35], &mixer.device.Headers[35 % 33]);
}

TEST(Mixer, SoundEndingInsideABufferStopsAndTheOthersGoOn) {
    Mixer mixer;
    // Not looped: it ends after 100 samples, inside buffer 0.
    auto shortWave = MemoryWave(Frames(100, 100, 50));  // 200 bytes
    Bytes ramp = Ramp(500);
    auto longWave = MemoryWave(ramp);
    auto first = mixer.Sound(*shortWave, 100, 0, false);
    auto second = mixer.Sound(*longWave);
    int stops = 0;
    first->OnStop = [&](TCustomSound& sound) {
        EXPECT_EQ(&sound, first.get());
        ++stops;
    };
    first->Play();
    second->Play();
    EXPECT_EQ(mixer.device.PlayingCount(), 2);
    mixer.Open();
    // The short sound ended while the ring was first filled, and its stop handler ran once.
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(first->Playing());
    EXPECT_EQ(mixer.device.PlayingList(), std::vector<TWinSound*>{second.get()});
    EXPECT_EQ(mixer.device.PlayingCount(), 1);
    // The second sound advanced by the same chunks: it is 33 buffers in.
    EXPECT_EQ(second->PlayPosition(), 33u * 512 % 1000);
    std::vector<int16_t> out = mixer.Buffer16(0), ramp16 = ToSamples16(ramp);
    // For the short sound's 100 samples both sounds add; after that only the ramp remains.
    for (size_t i = 0; i < 100; ++i) ASSERT_EQ(out[i], ramp16[i] + 100) << i;
    for (size_t i = 100; i < 256; ++i) ASSERT_EQ(out[i], ramp16[i]) << i;
    // Alone, the rest of the buffer is silence.
    Mixer alone;
    auto only = alone.Sound(*shortWave, 100, 0, false);
    only->Play();
    alone.Open();
    std::vector<int16_t> silent = alone.Buffer16(0);
    EXPECT_EQ(std::vector<int16_t>(silent.begin(), silent.begin() + 100), std::vector<int16_t>(100, 100));
    EXPECT_EQ(std::vector<int16_t>(silent.begin() + 100, silent.end()), std::vector<int16_t>(156, 0));
    // Played again, it starts from the beginning.
    only->Play();
    alone.Output().Complete();
    EXPECT_EQ(alone.Buffer16(0), silent);
}

TEST(Mixer, EightSoundsPlayTheNinthStaysStopped) {
    Mixer mixer;
    auto wave = MemoryWave(Frames(1, 1, 100));
    std::vector<std::unique_ptr<TWinSound>> sounds;
    int played = 0;
    // Each sound gets an OnPlay counter, so a Play that is refused shows up as a missing count.
    for (int i = 0; i < 9; ++i) {
        sounds.push_back(mixer.Sound(*wave));
        sounds.back()->OnPlay = [&](TCustomSound&) { ++played; };
        sounds.back()->Play();
    }
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(sounds[size_t(i)]->Playing()) << i;
    EXPECT_FALSE(sounds[8]->Playing());
    EXPECT_EQ(played, 8);
    EXPECT_EQ(mixer.device.PlayingCount(), 8);
    mixer.Open();
    // Eight sounds of value 1 at full volume sum to 8.
    EXPECT_EQ(mixer.Buffer16(0), std::vector<int16_t>(256, 8));
    // One stops: the ninth gets its place.
    sounds[3]->Stop();
    sounds[8]->Play();
    EXPECT_TRUE(sounds[8]->Playing());
    mixer.device.StopAll();
    EXPECT_EQ(mixer.device.PlayingCount(), 0);
    EXPECT_TRUE(mixer.device.PlayingList().empty());
}

TEST(Mixer, SoundsWithoutSamplesPlaySilenceAndNeverHang) {
    Mixer mixer;
    auto empty = MemoryWave({});
    // Three bytes are less than one four-byte frame.
    auto partial = MemoryWave(Bytes{1, 2, 3});  // less than one frame
    auto music = MemoryWave(Frames(7, 7, 10));
    auto loopedEmpty = mixer.Sound(*empty), loopedPartial = mixer.Sound(*partial);
    auto once = mixer.Sound(*empty, 100, 0, false), tune = mixer.Sound(*music);
    for (auto* sound : {loopedEmpty.get(), loopedPartial.get(), once.get(), tune.get()}) sound->Play();
    mixer.Open();
    // 50 refills with looped sounds that have no whole frame must return.
    mixer.Output().Complete(50);
    EXPECT_TRUE(loopedEmpty->Playing());
    EXPECT_TRUE(loopedPartial->Playing());
    // Without samples and not looped, the sound stops at once.
    EXPECT_FALSE(once->Playing());
    // Only the tune's 7s reach the mix.
    EXPECT_EQ(mixer.Buffer16(7), std::vector<int16_t>(256, 7));
}

TEST(Mixer, DestroyedSoundLeavesTheMix) {
    Mixer mixer;
    auto wave = MemoryWave(Frames(5, 5, 100));
    auto kept = mixer.Sound(*wave), gone = mixer.Sound(*wave);
    kept->Play();
    gone->Play();
    mixer.Open();
    // Destroying a playing sound takes it off the device's playing list.
    gone.reset();
    EXPECT_EQ(mixer.device.PlayingList(), std::vector<TWinSound*>{kept.get()});
    EXPECT_EQ(mixer.device.PlayingCount(), 1);
    // The next refill of buffer 0 holds only the kept sound.
    mixer.Output().Complete();
    EXPECT_EQ(mixer.Buffer16(0), std::vector<int16_t>(256, 5));
}

TEST(Mixer, DeactivateHandsEveryBufferBackAndCloses) {
    Mixer mixer;
    mixer.Open();
    mixer.Output().Complete(3);
    FakeWaveOut& output = mixer.Output();
    // 33 writes at open and three refills.
    EXPECT_EQ(output.written.size(), 36u);
    // Deactivating hands back every queued buffer, destroys the output and clears the handle, but
    // leaves the device enabled.
    mixer.device.SetActive(false);
    EXPECT_FALSE(mixer.device.IsActive());
    EXPECT_TRUE(mixer.device.Enabled());
    EXPECT_TRUE(mixer.device.Closing());
    EXPECT_EQ(mixer.outputs.alive, 0);
    EXPECT_EQ(mixer.device.Handle(), nullptr);
    // Opened again: a fresh ring.
    mixer.Open();
    EXPECT_EQ(mixer.outputs.opened, 2);
    // Reopening writes a fresh ring of 33 buffers to the new output.
    EXPECT_EQ(mixer.Output().written.size(), 33u);
    EXPECT_FALSE(mixer.device.Closing());
}

TEST(Mixer, PauseAndResumeReachTheOutput) {
    Mixer mixer;
    // With no output open, Pause throws.
    EXPECT_THROW(mixer.device.Pause(), Error);  // nothing open
    mixer.Open();
    mixer.device.Pause();
    EXPECT_TRUE(mixer.Output().paused);
    mixer.device.Resume();
    EXPECT_FALSE(mixer.Output().paused);
}

TEST(Mixer, WithoutAnOutputTheDeviceDisablesItselfQuietly) {
    testing::TempFolder folder;
    folder.Write("fire.wav", PcmWave(Frames(1, 1, 10)));
    Mixer mixer;
    // The sound is created while the device is still enabled.
    TCustomSound* sound = mixer.device.CreateSound(folder.File("fire.wav"));
    ASSERT_NE(sound, nullptr);
    sound->Play();
    mixer.outputs.refuse = true;
    // The refusing opener makes activation fail and disables the device.
    mixer.device.SetActive(true);
    EXPECT_FALSE(mixer.device.Enabled());
    EXPECT_FALSE(mixer.device.Active());
    // A disabled device makes no new sounds and plays none.
    EXPECT_EQ(mixer.device.CreateSound(folder.File("fire.wav")), nullptr);
    sound->Stop();
    sound->Play();
    EXPECT_FALSE(sound->Playing());
    // Asked again every frame, it stays quiet.
    mixer.device.SetActive(true);
    mixer.device.SetActive(false);
    EXPECT_FALSE(mixer.device.IsActive());
    // A new format enables it again.
    mixer.outputs.refuse = false;
    // Setting a format enables the device again.
    mixer.device.SetFormat(1, 1, 2);
    EXPECT_TRUE(mixer.device.Enabled());
    mixer.Open();
    sound->Play();
    EXPECT_TRUE(sound->Playing());
}

TEST(Mixer, BufferThatCannotBePreparedClosesTheOutputAndDisables) {
    Mixer mixer;
    mixer.outputs.failPrepare = true;
    mixer.device.SetActive(true);
    // A header that cannot be prepared closes the output (alive is back to 0) and disables the
    // device after a single opening.
    EXPECT_FALSE(mixer.device.Enabled());
    EXPECT_EQ(mixer.outputs.opened, 1);
    EXPECT_EQ(mixer.outputs.alive, 0);
}

TEST(Mixer, DeviceVolumesReplaceTheSoundsVolumes) {
    testing::TempFolder folder;
    folder.Write("a.wav", PcmWave(Frames(1, 1, 10)));
    Mixer mixer;
    TCustomSound* effect = mixer.device.CreateSound(folder.File("a.wav"));
    TCustomSound* music = mixer.device.CreateSound(folder.File("a.wav"));
    // A new sound starts at full volume.
    EXPECT_EQ(effect->Volume(), 100);
    music->SetMusic(true);
    music->SetVolume(70);
    effect->SetVolume(90);
    // The sound volume overrides each effect's own volume but leaves music alone.
    mixer.device.SetSoundVolume(40);
    EXPECT_EQ(effect->Volume(), 40);
    EXPECT_EQ(music->Volume(), 70);
    // The music volume is kept to 100 and overrides the music's own 70.
    mixer.device.SetMusicVolume(120);
    EXPECT_EQ(mixer.device.MusicVolume(), 100);
    EXPECT_EQ(music->Volume(), 100);
    EXPECT_EQ(effect->Volume(), 40);
    // A new sound starts at the sound volume.
    EXPECT_EQ(mixer.device.CreateSound(folder.File("a.wav"))->Volume(), 40);
}

TEST(Mixer, OneWavePerFileNameWhateverTheFolder) {
    testing::TempFolder folder;
    std::filesystem::create_directories(folder.Path() / "a");
    std::filesystem::create_directories(folder.Path() / "b");
    folder.Write("a/fire.wav", PcmWave(Frames(1, 1, 10)));
    folder.Write("b/FIRE.WAV", PcmWave(Frames(2, 2, 20)));
    Mixer mixer;
    // File names are matched without regard to folder or case, so the second sound shares the
    // first wave.
    TCustomSound* first = mixer.device.CreateSound(folder.File("a/fire.wav"));
    TCustomSound* second = mixer.device.CreateSound(folder.File("b/FIRE.WAV"));
    EXPECT_EQ(first->Wave(), second->Wave());
    EXPECT_EQ(mixer.device.WaveCount(), 1);
    EXPECT_EQ(mixer.device.SoundCount(), 2);
    // 10 stereo 16-bit frames are 40 bytes: the wave is the first file's, not the 20-frame second.
    EXPECT_EQ(first->Wave()->DataSize(), 40u);
    // Removing a sound destroys it, the wave stays.
    mixer.device.RemoveSound(first);
    EXPECT_EQ(mixer.device.SoundCount(), 1);
    EXPECT_EQ(mixer.device.WaveCount(), 1);
    // A wave that does not load is not kept.
    EXPECT_THROW(mixer.device.CreateSound(folder.File("missing.wav")), Error);
    EXPECT_EQ(mixer.device.WaveCount(), 1);
}

TEST(Mixer, NewFormatConvertsEveryWaveAndReopensTheOutput) {
    testing::TempFolder folder;
    // 2205 frames at 22050 Hz last a tenth of a second.
    folder.Write("fire.wav", PcmWave(Frames(1000, -1000, 2205)));
    Mixer mixer;
    TCustomSound* sound = mixer.device.CreateSound(folder.File("fire.wav"));
    sound->SetLooped(true);
    sound->Play();
    mixer.Open();
    mixer.Output().Complete(2);
    // Changing the format converts the loaded waves and reopens the output.
    mixer.device.SetFormat(2, 0, 1);  // 44100 Hz, 8-bit, mono
    TWaveSound* wave = sound->Wave();
    EXPECT_EQ(wave->SamplesPerSec(), 44100u);
    EXPECT_EQ(wave->Channels(), 1);
    EXPECT_EQ(wave->BitsPerSample(), 8);
    // A tenth of a second at 44100 Hz, one byte a mono 8-bit frame, is about 4410 bytes.
    EXPECT_NEAR(double(wave->DataSize()), 4410, 2);
    ASSERT_TRUE(mixer.device.IsActive());
    EXPECT_EQ(mixer.outputs.opened, 2);
    EXPECT_EQ(mixer.Output().format.samplesPerSec, 44100u);
    EXPECT_EQ(mixer.Output().format.bitsPerSample, 8);
    EXPECT_TRUE(sound->Playing());
    // 256 frames of one byte each, matching the ring case for 44100 Hz 8-bit mono.
    EXPECT_EQ(mixer.device.Headers[0].bufferLength, 256u);
    // The left and right halves met in the middle.
    EXPECT_NEAR(mixer.Buffer(0)[100], 128, 1);
}

TEST(Mixer, WavesThroughTheSceneFileReader) {
    testing::TempFolder folder;
    folder.Write("reader.wav", PcmWave(Frames(3, 4, 10)));
    TResourceFileReader& reader = ResourceFileReader();
    // The reader is shared, so its path and kind are saved here and restored after loading.
    std::string oldPath = reader.Path();
    TSourceKind oldKind = reader.SourceKind;
    reader.SourceKind = skFolder;
    reader.SetPath(folder.Path().string() + "/");
    Mixer mixer;
    // With FromReader set, CreateSound loads its file through the reader rather than the file
    // system.
    mixer.device.FromReader = true;
    TCustomSound* found = mixer.device.CreateSound("reader.wav");
    // A name the reader cannot find still yields a sound.
    TCustomSound* missing = mixer.device.CreateSound("nowhere.wav");
    reader.SourceKind = oldKind;
    reader.SetPath(oldPath);
    reader.CloseStream();
    EXPECT_EQ(found->Wave()->Data, Frames(3, 4, 10));
    // Not in the archive: an empty wave that plays silence and stops at once.
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->Wave()->Loaded);
    missing->Play();
    mixer.Open();
    EXPECT_FALSE(missing->Playing());
}

}  // namespace
}  // namespace calidor
