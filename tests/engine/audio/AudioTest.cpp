/*
 * Plays clips through SDL_mixer and compares three views of them: what each source says of itself,
 * what the audio system recorded, and what the mixer reports for the channel. In the fixture's
 * tests sources are made inactive with their settings filled in, so that activating them is what
 * starts playback; their time then moves with the harness's frames. The fixture adds the audio
 * system to the engine before any source exists and takes it off at the end; the last test runs
 * without one.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/resources/Resources.h"

#include "support/SceneHarness.h"

#include <SDL_mixer.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace fs = std::filesystem;
using engine::AudioClip;
using engine::AudioSource;

namespace {

std::string SoundFile(const std::string& name) {
    return (fs::path(engine::Resources::Root()) / "Sound" / (name + ".wav")).string();
}

class AudioTest : public ::testing::Test {
protected:
    AudioTest() {
        h.engine.AddSystem(&audio);
        h.Frame();  // the scene runs: objects made from now on get their life-cycle calls at once
    }
    // The body runs before the members are destroyed, so the engine lets go of the system while
    // both still exist. Members go in reverse order, audio before h, and the engine would
    // otherwise be left holding a dead system.
    ~AudioTest() override { h.engine.RemoveSystem(&audio); }

    AudioSource* MakeSource(const std::string& name, std::shared_ptr<AudioClip> clip, bool loop = false) {
        auto* g = h.Create(name);
        // Switched off before the component is added: on an active object the source would be
        // enabled at once, with no clip and no loop set yet.
        g->SetActive(false);
        auto* s = g->AddComponent<AudioSource>();
        s->clip = std::move(clip);
        s->loop = loop;
        return s;
    }
    // A file of `bytes` in the data folder; its path.
    std::string write(const char* file, const std::string& bytes) {
        const std::string path = (fs::path(h.DataDir()) / file).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    testing_support::SceneHarness h;
    engine::AudioSystem audio;
};

TEST_F(AudioTest, TheShippedClipsLoadAndPlayThroughTheDevice) {
    ASSERT_TRUE(engine::AudioDevice::IsOpen()) << h.log.Text();
    struct Case { const char* name; float seconds; };
    std::vector<AudioSource*> sources;
    for (auto [name, seconds] : {Case{"water_pour", 2.0f}, Case{"human_swallow_gulp_drink", 0.55f},
                                 Case{"btn_click", 0.06f}}) {
        SCOPED_TRACE(name);
        auto clip = AudioClip::Load(SoundFile(name));
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name(), name);
        EXPECT_NEAR(clip->length(), seconds, 0.002);
        EXPECT_NE(clip->Chunk(), nullptr);
        sources.push_back(MakeSource(name, clip));
    }
    for (auto* s : sources) s->gameObject().SetActive(true);  // play on enable
    ASSERT_EQ(audio.PlayedClips().size(), 3u);
    std::set<int> channels;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(audio.PlayedClips()[i].mixed);
        EXPECT_TRUE(sources[i]->isPlaying());
        // Asks the mixer itself, so a source that only keeps time without sounding would fail
        // here.
        EXPECT_EQ(Mix_Playing(sources[i]->Channel()), 1);
        channels.insert(sources[i]->Channel());
    }
    EXPECT_EQ(channels.size(), 3u);
    EXPECT_EQ(audio.PlayCount("btn_click"), 1);
    EXPECT_EQ(h.log.Count("", engine::LogLevel::Error), 0) << h.log.Text();
}

TEST_F(AudioTest, MissingOrCorruptFilesGiveAnErrorLineAndSilence) {
    const fs::path dir = h.DataDir();
    // A WAV header whose data chunk is empty.
    std::string emptyWav("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x22\x56\0\0\x44\xac\0\0\x02\0\x10\0data\0\0\0\0", 44);
    // The length 44 given with emptyWav keeps the zero bytes in its header; without it the string
    // would end at the first one, after five characters.
    const std::vector<std::string> paths = {
        (dir / "missing.wav").string(),
        write("garbage.wav", "RIFF but then nothing a WAV would hold, just words"),
        write("garbage.ogg", "OggS" + std::string(200, '\x7f')),
        write("zero.wav", ""),
        write("empty.wav", emptyWav),
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        h.log.Clear();
        auto clip = AudioClip::Load(path);
        EXPECT_EQ(clip, nullptr);
        EXPECT_EQ(h.log.Count(path, engine::LogLevel::Error), 1) << h.log.Text();
        // The clip is null here: activating the source and calling Play must both do nothing and,
        // as checked after the loop, leave no record of a start.
        AudioSource* s = MakeSource("broken", clip);
        s->gameObject().SetActive(true);
        s->Play();
        EXPECT_FALSE(s->isPlaying());
    }
    EXPECT_TRUE(audio.PlayedClips().empty());
    EXPECT_EQ(audio.Voices(), 0);
}

// Clips decoded on a thread of their own: what Load gives, without the caller waiting for it.
using AudioConcurrency = AudioTest;

TEST_F(AudioConcurrency, ClipsLoadedInTheBackgroundMatchTheirLoadAndPlay) {
    const std::vector<std::string> names = {"water_pour", "human_swallow_gulp_drink", "btn_click"};
    std::vector<std::string> paths;
    for (const auto& n : names) paths.push_back(SoundFile(n));
    // Let go of at once, while still being decoded.
    AudioClip::LoadInBackground(paths);
    auto clips = AudioClip::LoadInBackground(paths);
    ASSERT_EQ(clips.size(), names.size());
    std::vector<AudioSource*> sources;
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(clips[i]->name(), names[i]);  // known before the samples are
        auto loaded = AudioClip::Load(paths[i]);
        ASSERT_TRUE(loaded);
        // Asked before Ready(), which must be true right after it: asking for the length has to
        // wait until the decoding is done.
        EXPECT_EQ(clips[i]->length(), loaded->length());
        EXPECT_TRUE(clips[i]->Ready());
        ASSERT_NE(clips[i]->Chunk(), nullptr);
        EXPECT_EQ(clips[i]->Chunk()->alen, loaded->Chunk()->alen);
        EXPECT_NE(clips[i]->DecodedOn(), std::this_thread::get_id());
        EXPECT_EQ(loaded->DecodedOn(), std::this_thread::get_id());
        sources.push_back(MakeSource(names[i], clips[i]));
    }
    for (auto* s : sources) s->gameObject().SetActive(true);
    ASSERT_EQ(audio.PlayedClips().size(), 3u);
    for (const auto& p : audio.PlayedClips()) EXPECT_TRUE(p.mixed) << p.clip;
    EXPECT_EQ(h.log.Count("", engine::LogLevel::Error), 0) << h.log.Text();
}

TEST_F(AudioConcurrency, BadFilesInTheBackgroundGiveAnErrorLineAndASilentClip) {
    const fs::path dir = h.DataDir();
    const std::string missing = (dir / "missing.wav").string();
    const std::vector<std::string> broken = {write("garbage.wav", "RIFF but then nothing a WAV would hold"),
                                             write("zero.wav", "")};
    auto clips = AudioClip::LoadInBackground({missing, broken[0], SoundFile("btn_click"), broken[1]});
    // The missing file is known at once and gives no clip; the others are found out by decoding.
    EXPECT_EQ(h.log.Count(missing, engine::LogLevel::Error), 1) << h.log.Text();
    // Four paths, three clips: the missing one leaves no gap, so from there on the clips no longer
    // line up with the paths given. The button click is path 2 but clip 1.
    ASSERT_EQ(clips.size(), 3u);
    EXPECT_EQ(clips[0]->name(), "garbage");
    EXPECT_EQ(clips[1]->name(), "btn_click");
    EXPECT_EQ(clips[2]->name(), "zero");
    for (const auto& clip : {clips[0], clips[2]}) {
        SCOPED_TRACE(clip->path());
        EXPECT_EQ(clip->Chunk(), nullptr);
        EXPECT_EQ(clip->length(), 0.0f);
        EXPECT_EQ(h.log.Count(clip->path(), engine::LogLevel::Error), 1) << h.log.Text();
        AudioSource* s = MakeSource("broken", clip);
        s->gameObject().SetActive(true);
        EXPECT_FALSE(s->isPlaying());
    }
    EXPECT_NE(clips[1]->Chunk(), nullptr);
    // Unlike a null clip, a clip that failed to decode is still recorded as played, but with mixed
    // false.
    ASSERT_EQ(audio.PlayedClips().size(), 2u);
    for (const auto& p : audio.PlayedClips()) EXPECT_FALSE(p.mixed) << p.clip;
    EXPECT_TRUE(AudioClip::LoadInBackground({}).empty());
}

TEST_F(AudioTest, OneShotsEndOnTheGameClockAndLoopsPlayUntilStopped) {
    AudioSource* click = MakeSource("click", AudioClip::Load(SoundFile("btn_click")));
    AudioSource* pour = MakeSource("pour", AudioClip::Load(SoundFile("water_pour")), true);
    click->gameObject().SetActive(true);
    pour->gameObject().SetActive(true);
    EXPECT_EQ(audio.Voices(), 2);
    // The click lasts 0.06 s: at 0.05 s it still plays, and the 0.02 s after that bring it to 0.07
    // s, past its end, which also gives its channel back.
    h.Frame(0.05);
    EXPECT_TRUE(click->isPlaying());
    EXPECT_NEAR(click->time(), 0.05f, 1e-4);
    h.Frame(0.02);
    EXPECT_FALSE(click->isPlaying());
    EXPECT_EQ(click->Channel(), -1);
    EXPECT_EQ(audio.Voices(), 1);

    h.RunFrames(30, 0.2);  // 6 s: three times round the pouring loop
    EXPECT_TRUE(pour->isPlaying());
    // The time wraps at the clip's length: after about 6.07 s in a loop of 2 s it stands near 0.07
    // s.
    EXPECT_LT(pour->time(), 2.0f);
    pour->Stop();
    EXPECT_FALSE(pour->isPlaying());
    EXPECT_EQ(audio.Voices(), 0);

    // Play restarts a clip that is still going; it is recorded each time.
    click->Play();
    h.Frame(0.03);
    click->Play();
    h.Frame(0.03);
    // The clip was started again at 0.03 s, so it is now 0.03 s in; without the restart it would
    // have reached 0.06 s, its full length.
    EXPECT_TRUE(click->isPlaying());
    EXPECT_EQ(audio.PlayCount("btn_click"), 3);

    // A long run keeps only the latest starts in memory, and still counts every one.
    const std::size_t before = audio.PlayedClips().size();
    for (std::size_t i = before; i < engine::AudioSystem::kKeptPlayed + 5; ++i) click->Play();
    EXPECT_EQ(audio.PlayedClips().size(), engine::AudioSystem::kKeptPlayed);
    // Before the loop there were 3 clicks and 1 pour, so before is 4 and the loop runs kKeptPlayed
    // + 1 times. That makes kKeptPlayed + 4 clicks counted, more than the list holds.
    EXPECT_EQ(audio.PlayCount("btn_click"), static_cast<int>(engine::AudioSystem::kKeptPlayed + 5 - before + 3));
    EXPECT_EQ(audio.PlayedClips().back().clip, "btn_click");
}

TEST_F(AudioTest, DeactivatingOrDestroyingStopsMuteAndVolumeReachTheMixer) {
    AudioSource* s = MakeSource("pour", AudioClip::Load(SoundFile("water_pour")), true);
    s->gameObject().SetActive(true);
    const int ch = s->Channel();
    ASSERT_GE(ch, 0);
    s->volume = 0.5f;
    h.Frame();
    // A volume of -1 only asks Mix_Volume for the present value. The source's volume and mute are
    // plain fields, and the frame run after each change carries them to the mixer.
    EXPECT_EQ(Mix_Volume(ch, -1), MIX_MAX_VOLUME / 2);
    s->mute = true;
    h.Frame();
    EXPECT_EQ(Mix_Volume(ch, -1), 0);
    EXPECT_TRUE(s->isPlaying());  // muted, still playing

    s->gameObject().SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(Mix_Playing(ch), 0);
    EXPECT_EQ(audio.Voices(), 0);
    s->Play();  // not active: ignored with a warning
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(h.log.Contains("Play ignored"));

    s->gameObject().SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    // In the background nothing is heard; back in front the loop sounds again.
    h.engine.SetPaused(true);
    EXPECT_EQ(Mix_Paused(s->Channel()), 1);
    h.engine.SetPaused(false);
    EXPECT_EQ(Mix_Paused(s->Channel()), 0);
    EXPECT_TRUE(s->isPlaying());
    engine::Destroy(&s->gameObject());
    h.Frame();
    EXPECT_EQ(audio.Voices(), 0);
}

// SDL_mixer starts with 8 channels by default, so the device has to set aside more of them for 40
// voices to sound together; a source left without one would show as channel -1.
TEST_F(AudioTest, FortySourcesSoundAtOnce) {
    auto gulp = AudioClip::Load(SoundFile("human_swallow_gulp_drink"));
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 40; ++i) sources.push_back(MakeSource(fmt::format("s{}", i), gulp, true));
    for (auto* s : sources) s->gameObject().SetActive(true);
    std::set<int> channels;
    for (auto* s : sources) {
        EXPECT_TRUE(s->isPlaying());
        channels.insert(s->Channel());
    }
    EXPECT_EQ(channels.size(), 40u);
    EXPECT_EQ(channels.count(-1), 0u);
    EXPECT_GE(engine::AudioDevice::Channels(), 40);
    EXPECT_EQ(audio.Voices(), 40);
    for (const auto& p : audio.PlayedClips()) EXPECT_TRUE(p.mixed);
}

TEST(AudioWithoutSystemTest, SourcesKeepTheirTimingWithoutAnAudioSystem) {
    testing_support::SceneHarness h;
    h.Frame();
    auto* g = h.Create("quiet");
    auto* s = g->AddComponent<AudioSource>();
    s->clip = AudioClip::Silent("pause", 0.5f);
    // The object was already active when the source was added without a clip, so playback has to
    // be started by hand.
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    // At 0.4 s the 0.5 s clip still runs; at 0.6 s it has ended, though no audio system was there
    // to end it.
    h.Frame(0.4);
    EXPECT_TRUE(s->isPlaying());
    h.Frame(0.2);
    EXPECT_FALSE(s->isPlaying());
    // A copy takes the settings, not the playback.
    s->loop = true;
    s->Play();
    auto* copy = engine::Instantiate(s);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->loop);
    EXPECT_EQ(copy->clip, s->clip);
    EXPECT_TRUE(copy->isPlaying());  // play on awake: the active copy starts on its own
}

} // namespace
