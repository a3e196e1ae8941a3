// The platform's wave output on a real SDL audio device (SDL's "disk" driver,
// which plays into a file in real time): buffers come back in the order they
// were written, on the audio thread, and the file holds them back to back.
// Then the whole mixer on that device while the main thread plays, stops and
// adjusts sounds and reopens the output, which the ThreadSanitizer build
// checks for races.
#include "platform/WaveOut.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>

#include "assets/TempFolder.h"
#include "sound/WaveFiles.h"
#include "sound/WinSoundDevice.h"

namespace calidor {
namespace {

using namespace test;
using platform::WaveHeader;
using platform::WaveOut;

// A ring of four buffers: each one handed back is filled with the next
// number and written again.
struct CountingRing {
    static constexpr size_t kCount = 4, kBytes = 512;
    std::array<WaveHeader, kCount> headers{};
    std::array<std::vector<uint8_t>, kCount> blocks;
    std::unique_ptr<WaveOut> output;
    std::mutex mutex;
    std::vector<size_t> returned;  // header indices in the order they came back
    std::vector<std::thread::id> threads;
    int next = 1;
    std::atomic<bool> closing{false};

    void Fill(WaveHeader& header) {
        std::vector<int16_t> samples(kBytes / 2, int16_t(next++));
        Bytes bytes = Samples16(samples);
        std::copy(bytes.begin(), bytes.end(), header.data);
    }

    static void Done(void* instance, WaveHeader& header) {
        auto& ring = *static_cast<CountingRing*>(instance);
        std::lock_guard lock(ring.mutex);
        ring.returned.push_back(size_t(&header - ring.headers.data()));
        ring.threads.push_back(std::this_thread::get_id());
        if (ring.closing) return;
        ring.Fill(header);
        ring.output->Write(header);
    }
};

TEST(WaveOutSdl, BuffersComeBackInOrderOnTheAudioThreadAndPlayBackToBack) {
    testing::TempFolder folder;
    std::string file = folder.File("out.raw");
    ScopedEnv driver("SDL_AUDIODRIVER", "disk"), target("SDL_DISKAUDIOFILE", file);
    CountingRing ring;
    ring.output = WaveOut::Open(platform::PcmWaveFormat(2, 22050, 16), &CountingRing::Done, &ring);
    ASSERT_NE(ring.output, nullptr);
    {
        std::lock_guard lock(ring.mutex);
        for (size_t i = 0; i < CountingRing::kCount; ++i) {
            ring.blocks[i].assign(CountingRing::kBytes, 0);
            ring.headers[i].data = ring.blocks[i].data();
            ring.headers[i].bufferLength = CountingRing::kBytes;
            ASSERT_TRUE(ring.output->PrepareHeader(ring.headers[i]));
            ring.Fill(ring.headers[i]);
            ASSERT_TRUE(ring.output->Write(ring.headers[i]));
            EXPECT_FALSE(ring.output->UnprepareHeader(ring.headers[i]));  // still queued
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ring.closing = true;
    ASSERT_TRUE(ring.output->Reset());
    for (WaveHeader& header : ring.headers) EXPECT_TRUE(ring.output->UnprepareHeader(header));
    ASSERT_TRUE(ring.output->Close());
    ring.output.reset();

    // Handed back in ring order, from SDL's thread (but those Reset returned).
    ASSERT_GT(ring.returned.size(), 20u);
    for (size_t i = 0; i < ring.returned.size(); ++i) EXPECT_EQ(ring.returned[i], i % CountingRing::kCount) << i;
    EXPECT_NE(ring.threads.front(), std::this_thread::get_id());

    // The file: silence until the first buffer, then 1, 2, 3, ... with no gap.
    std::vector<int16_t> samples = ToSamples16(testing::TempFolder::ReadFile(file));
    size_t at = 0;
    while (at < samples.size() && samples[at] == 0) ++at;
    ASSERT_LT(at, samples.size());
    int expected = 1;
    for (; at + 256 <= samples.size() && samples[at] != 0; at += 256, ++expected)
        for (size_t i = at; i < at + 256; ++i) ASSERT_EQ(samples[i], expected) << i;
    EXPECT_GT(expected, 20);
}

TEST(WaveOutSdl, NoDriverNoOutput) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    CountingRing ring;
    EXPECT_EQ(WaveOut::Open(platform::PcmWaveFormat(2, 22050, 16), &CountingRing::Done, &ring), nullptr);
    TWinSoundDevice device;
    device.SetActive(true);
    EXPECT_FALSE(device.Enabled());
    EXPECT_FALSE(device.IsActive());
}

TEST(WaveOutSdl, MixerOnTheAudioThreadWhileTheMainThreadPlays) {
    testing::TempFolder folder;
    for (int i = 0; i < 3; ++i) {
        std::vector<int16_t> samples(size_t(200 + 700 * i) * 2, int16_t(1000 * (i + 1)));
        folder.Write("wave" + std::to_string(i) + ".wav", PcmWave(Samples16(samples)));
    }
    ScopedEnv driver("SDL_AUDIODRIVER", "disk"), target("SDL_DISKAUDIOFILE", "/dev/null"),
        delay("SDL_DISKAUDIODELAY", "1");
    std::atomic<int> stopsElsewhere{0};
    std::thread::id main = std::this_thread::get_id();
    {
        TWinSoundDevice device;
        device.SetFormat(1, 1, 2);
        std::vector<TCustomSound*> sounds;
        for (int i = 0; i < 10; ++i) {
            TCustomSound* sound = device.CreateSound(folder.File("wave" + std::to_string(i % 3) + ".wav"));
            ASSERT_NE(sound, nullptr);
            sound->SetLooped(i % 2 == 0);
            sound->OnStop = [&](TCustomSound&) {
                if (std::this_thread::get_id() != main) ++stopsElsewhere;
            };
            sounds.push_back(sound);
        }
        device.SetActive(true);
        ASSERT_TRUE(device.IsActive());
        std::mt19937 random(7);
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
        for (int step = 0; std::chrono::steady_clock::now() < end; ++step) {
            TCustomSound* sound = sounds[random() % sounds.size()];
            switch (random() % 6) {
            case 0: sound->Play(); break;
            case 1: sound->Stop(); break;
            case 2: sound->SetVolume(int32_t(random() % 101)); break;
            case 3: sound->SetPan(int32_t(random() % 201) - 100); break;
            case 4: EXPECT_LE(device.PlayingCount(), 8); break;
            case 5: sound->Playing(); break;
            }
            if (step % 500 == 250) {
                device.SetActive(false);
                device.SetActive(true);
            }
            if (step % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(device.IsActive());
        // Consistent however the two threads met.
        {
            std::lock_guard lock(device.MixLock());
            int playing = 0;
            for (TCustomSound* sound : sounds) playing += sound->Playing();
            EXPECT_EQ(device.PlayingCount(), playing);
            EXPECT_EQ(int(device.PlayingList().size()), playing);
        }
    }
    EXPECT_GT(stopsElsewhere, 0);
}

}  // namespace
}  // namespace calidor
