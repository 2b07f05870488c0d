// What the mixer gives a voice is worked out again only when something it depends on changed:
// a change made between two blocks is heard from the very next block, exactly as when every
// voice is worked out again before every block; a voice nothing changed sounds as it would
// alone, and a stream nothing changed is still refilled. Units read the clock of their block
// and may release groups while the submixes run; mix requests of any size return with all
// their frames mixed.
#include "Platform/FMOD/AudioKit.h"

#include "tests/Platform/FMOD/AudioFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace FMOD;

namespace
{
constexpr int kChangeRate = 44100;
constexpr unsigned kChangeBlock = 1024;

// A unit that halves what it is given.
Result HalvingUnit(DSPState*, float* in, float* out, unsigned length, int inChannels, int)
{
    for (size_t i = 0; i < size_t(length) * size_t(inChannels); ++i)
        out[i] = in[i] * 0.5f;
    return kOK;
}

// One system on the silent output, mixed on request in blocks, recording its mix on the master
// group. It plays two looping tones: `changed`, the one a case changes (2D or 3D, placed at
// distance 2 in front of the listener, in group `mid` at 0.8), and `steady`, which nothing
// changes.
// `touchEveryBlock` sets every setting of both channels again, to the value it has, before each
// block: the mixer then works every voice out again before every block, the reference a scene
// that sets only what changes must sound exactly like.
class ChangeScene
{
public:
    ChangeScene(bool threeD, bool touchEveryBlock, bool withChanged = true, bool withSteady = true) : m_Touch(touchEveryBlock)
    {
        EXPECT_EQ(System_Create(&system), kOK);
        system->setOutput(kOutputNoSound);
        system->setManualClock(true);
        EXPECT_EQ(system->init(8, 0, nullptr), kOK);
        system->getMasterChannelGroup(&master);
        DSPDescription recorder;
        recorder.read = &Record;
        recorder.userData = this;
        system->createDSP(&recorder, &m_Recorder);
        master->addDSP(m_Recorder);
        DSPDescription halving;
        halving.read = &HalvingUnit;
        system->createDSP(&halving, &halver);
        for (const char* name : {"mid", "quiet", "outer", "processed"})
        {
            ChannelGroup* group = nullptr;
            system->createChannelGroup(name, &group);
            master->addGroup(group);
            m_Groups.push_back(group);
        }
        mid = m_Groups[0];
        quiet = m_Groups[1];
        outer = m_Groups[2];
        processed = m_Groups[3];
        mid->setVolume(0.8f);
        quiet->setVolume(0.25f);
        outer->setVolume(0.5f);
        DSPDescription processing;
        processing.read = &HalvingUnit;
        system->createDSP(&processing, &m_ProcessedUnit);
        processed->addDSP(m_ProcessedUnit);

        const Vector listener{0, 0, 0}, forward{0, 0, 1}, up{0, 1, 0}, ahead{0, 0, 2};
        system->set3DListenerAttributes(0, &listener, nullptr, &forward, &up);
        m_Changed = MakeTone(330.0f, threeD ? kMode3D : kMode2D);
        m_Steady = MakeTone(550.0f, kMode2D);
        if (withChanged)
        {
            EXPECT_EQ(system->playSound(m_Changed, true, &changed), kOK);
            changed.setChannelGroup(mid);
            changed.set3DAttributes(&ahead, nullptr);
            changed.setPaused(false);
        }
        if (withSteady)
        {
            EXPECT_EQ(system->playSound(m_Steady, false, &steady), kOK);
        }
    }
    ~ChangeScene() { system->release(); }

    void Mix(unsigned frames)
    {
        if (m_Touch)
            for (Channel* channel : {&changed, &steady})
            {
                float volume = 0, frequency = 0;
                ChannelGroup* group = nullptr;
                if (channel->getVolume(&volume) != kOK)
                    continue;
                channel->getFrequency(&frequency);
                channel->getChannelGroup(&group);
                channel->setVolume(volume);
                channel->setFrequency(frequency);
                channel->setChannelGroup(group);
            }
        ASSERT_EQ(system->mixFrames(frames), kOK);
    }

    // Interleaved stereo samples of one block of the recording.
    std::vector<float> Block(size_t index) const
    {
        const size_t size = size_t(kChangeBlock) * 2;
        if (mixed.size() < (index + 1) * size)
            return {};
        return std::vector<float>(mixed.begin() + std::ptrdiff_t(index * size), mixed.begin() + std::ptrdiff_t((index + 1) * size));
    }

    System* system = nullptr;
    ChannelGroup* master = nullptr;
    ChannelGroup *mid = nullptr, *quiet = nullptr, *outer = nullptr, *processed = nullptr;
    DSP* halver = nullptr;
    Channel changed, steady;
    std::vector<float> mixed;

    // A mono sound of the samples, as a 32-bit float WAV in memory.
    Sound* MakeSound(const std::vector<float>& samples, uint32_t mode)
    {
        const std::vector<uint8_t> wav = AudioFixtures::Wav(samples, 1, kChangeRate, 32, true);
        CreateSoundInfo info;
        info.length = unsigned(wav.size());
        Sound* sound = nullptr;
        EXPECT_EQ(system->createSound(reinterpret_cast<const char*>(wav.data()), kModeOpenMemory | mode, &info, &sound), kOK);
        return sound;
    }

    // The largest sample of the last `frames` frames recorded.
    float PeakOfLast(size_t frames) const
    {
        float peak = 0;
        for (size_t i = mixed.size() - std::min(mixed.size(), frames * 2); i < mixed.size(); ++i)
            peak = std::max(peak, std::fabs(mixed[i]));
        return peak;
    }

private:
    Sound* MakeTone(float hz, uint32_t mode)
    {
        return MakeSound(AudioFixtures::Sine(kChangeRate, 1, kChangeRate, hz, 0.2f), kModeCreateSample | kModeLoopNormal | mode);
    }

    static Result Record(DSPState* state, float* in, float* out, unsigned length, int inChannels, int)
    {
        void* user = nullptr;
        state->instance->getUserData(&user);
        ChangeScene* self = static_cast<ChangeScene*>(user);
        self->mixed.insert(self->mixed.end(), in, in + size_t(length) * size_t(inChannels));
        std::memcpy(out, in, size_t(length) * size_t(inChannels) * sizeof(float));
        return kOK;
    }

    bool m_Touch;
    DSP* m_Recorder = nullptr;
    DSP* m_ProcessedUnit = nullptr;
    std::vector<ChannelGroup*> m_Groups;
    Sound* m_Changed = nullptr;
    Sound* m_Steady = nullptr;
};

float LargestDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    float largest = a.size() == b.size() ? 0.0f : 1e30f;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        largest = std::max(largest, std::fabs(a[i] - b[i]));
    return largest;
}

struct ChangeCase
{
    const char* name;
    bool threeD;
    std::function<void(ChangeScene&)> change;
    std::function<void(ChangeScene&)> before = nullptr;   // set up before the first block
};

TEST(AudioKitChanges, AChangeBetweenBlocksIsHeardFromTheNextBlock)
{
    const ChangeCase cases[] = {
        {"channel volume", false, [](ChangeScene& s) { s.changed.setVolume(0.3f); }},
        {"channel pitch", false, [](ChangeScene& s) { s.changed.setFrequency(kChangeRate * 1.5f); }},
        {"channel pan", false, [](ChangeScene& s) { s.changed.setPan(-1.0f); }},
        {"channel mute", false, [](ChangeScene& s) { s.changed.setMute(true); }},
        {"channel group", false, [](ChangeScene& s) { s.changed.setChannelGroup(s.quiet); }},
        {"channel to 3D", false, [](ChangeScene& s) { s.changed.setMode(kMode3D); }},
        {"channel to 2D", true, [](ChangeScene& s) { s.changed.setMode(kMode2D); }},
        {"group volume", false, [](ChangeScene& s) { s.mid->setVolume(0.25f); }},
        {"group moved under another", false, [](ChangeScene& s) { s.outer->addGroup(s.mid); }},
        {"group released", false, [](ChangeScene& s) { s.mid->release(); }},
        {"unit added to its group", false, [](ChangeScene& s) { s.mid->addDSP(s.halver); }},
        {"channel into a group with a unit", false, [](ChangeScene& s) { s.changed.setChannelGroup(s.processed); }},
        {"channel out of a group with a unit", false, [](ChangeScene& s) { s.changed.setChannelGroup(s.mid); },
         [](ChangeScene& s) { s.changed.setChannelGroup(s.processed); }},
        {"group with a unit released", false, [](ChangeScene& s) { s.processed->release(); },
         [](ChangeScene& s) { s.changed.setChannelGroup(s.processed); }},
        {"3D position", true, [](ChangeScene& s) { const Vector far{0, 0, 6}; s.changed.set3DAttributes(&far, nullptr); }},
        {"3D distances", true, [](ChangeScene& s) { s.changed.set3DMinMaxDistance(2.0f, 100.0f); }},
        {"3D cone", true, [](ChangeScene& s) { s.changed.set3DConeSettings(30.0f, 60.0f, 0.1f); }},
        {"rolloff scale", true, [](ChangeScene& s) { s.system->set3DSettings(1.0f, 1.0f, 3.0f); }},
    };
    for (const ChangeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Only what changes is set again (under test); everything before every block (the
        // reference); nothing (what the block would have been without the change).
        ChangeScene tested(c.threeD, false), reference(c.threeD, true), unchanged(c.threeD, false);
        for (ChangeScene* scene : {&tested, &reference, &unchanged})
        {
            if (c.before)
                c.before(*scene);
            scene->Mix(kChangeBlock);
            if (scene != &unchanged)
                c.change(*scene);
            scene->Mix(kChangeBlock);
            scene->Mix(kChangeBlock);
        }
        ASSERT_EQ(tested.mixed.size(), size_t(kChangeBlock) * 2 * 3);
        ASSERT_EQ(reference.mixed.size(), tested.mixed.size());
        for (size_t block = 0; block < 3; ++block)
        {
            SCOPED_TRACE(block);
            EXPECT_LE(LargestDifference(tested.Block(block), reference.Block(block)), 1e-6f);
        }
        EXPECT_LE(LargestDifference(tested.Block(0), unchanged.Block(0)), 1e-6f);
        EXPECT_GT(LargestDifference(tested.Block(1), unchanged.Block(1)), 0.01f) << "the change is heard in the block right after it";
    }
}

TEST(AudioKitChanges, AChannelNothingChangedSoundsAsItWouldAlone)
{
    // The other channel is silenced, or moved to a group whose unit then halves it: what is
    // left of the mix once that took hold is the steady channel as it sounds alone.
    const ChangeCase cases[] = {
        {"other muted", false, [](ChangeScene& s) { s.changed.setMute(true); }},
        {"other's group silenced", false, [](ChangeScene& s) { s.mid->setVolume(0.0f); }},
        {"other stopped", true, [](ChangeScene& s) { s.changed.stop(); }},
    };
    for (const ChangeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ChangeScene both(c.threeD, false), alone(c.threeD, false, false);
        for (ChangeScene* scene : {&both, &alone})
        {
            scene->Mix(kChangeBlock);
            c.change(*scene);
            for (int block = 0; block < 3; ++block)
                scene->Mix(kChangeBlock);
        }
        EXPECT_GT(LargestDifference(both.Block(0), alone.Block(0)), 0.01f) << "both play at first";
        EXPECT_LE(LargestDifference(both.Block(3), alone.Block(3)), 1e-6f);
        float peak = 0;
        for (float sample : alone.Block(3))
            peak = std::max(peak, std::fabs(sample));
        EXPECT_GT(peak, 0.05f);
    }
}

TEST(AudioKitChanges, AStreamNothingChangesIsRefilledEveryBlock)
{
    // Longer than what a stream has queued at a time: it plays on from its decoder while its
    // channel's settings stay as they are.
    const struct
    {
        const char* name;
        uint32_t loop;
        int frames;
        unsigned heardUntil;   // frames mixed block by block with the stream still heard
        bool endsAfter;        // finished some blocks later
    } cases[] = {
        {"to its end", kModeLoopOff, 40000, 38912, true},
        {"looping", kModeLoopNormal, 20000, 61440, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ChangeScene scene(false, false, false, false);
        Sound* stream = scene.MakeSound(std::vector<float>(size_t(c.frames), 0.5f), kModeCreateStream | c.loop);
        ASSERT_NE(stream, nullptr);
        Channel channel;
        ASSERT_EQ(scene.system->playSound(stream, false, &channel), kOK);
        for (unsigned mixedFrames = 0; mixedFrames < c.heardUntil; mixedFrames += kChangeBlock)
        {
            scene.Mix(kChangeBlock);
            ASSERT_GT(scene.PeakOfLast(kChangeBlock), 0.2f) << mixedFrames;
        }
        for (int block = 0; block < 8; ++block)
            scene.Mix(kChangeBlock);
        bool playing = false;
        EXPECT_EQ(channel.isPlaying(&playing), c.endsAfter ? kErrInvalidHandle : kOK);
    }
}

// The DSP clock as a unit reads it while it runs in a block.
struct ClockReadings
{
    System* system = nullptr;
    std::vector<uint64_t> clocks;
};
Result ClockReadingUnit(DSPState* state, float* in, float* out, unsigned length, int inChannels, int)
{
    void* user = nullptr;
    state->instance->getUserData(&user);
    ClockReadings& readings = *static_cast<ClockReadings*>(user);
    unsigned high = 0, low = 0;
    readings.system->getDSPClock(&high, &low);
    readings.clocks.push_back((uint64_t(high) << 32) | low);
    std::memcpy(out, in, size_t(length) * size_t(inChannels) * sizeof(float));
    return kOK;
}

TEST(AudioKitChanges, UnitsReadTheClockOfTheBlockTheyRunIn)
{
    // On the master group (the final mix) and on a group of its own (a submix), in requests
    // of one block and of several.
    for (bool onMaster : {true, false})
    {
        SCOPED_TRACE(onMaster ? "master" : "submix");
        ChangeScene scene(false, false);
        ClockReadings readings{scene.system, {}};
        DSPDescription description;
        description.read = &ClockReadingUnit;
        description.userData = &readings;
        DSP* unit = nullptr;
        ASSERT_EQ(scene.system->createDSP(&description, &unit), kOK);
        ASSERT_EQ((onMaster ? scene.master : scene.mid)->addDSP(unit), kOK);
        scene.Mix(kChangeBlock);
        scene.Mix(kChangeBlock * 3);
        scene.Mix(kChangeBlock);
        ASSERT_EQ(readings.clocks.size(), 5u);
        for (size_t block = 0; block < readings.clocks.size(); ++block)
            EXPECT_EQ(readings.clocks[block], block * kChangeBlock) << block;
        unit->release();
    }
}

// A unit that passes its mix through and, the first time it runs, releases a group.
struct GroupReleaser
{
    ChannelGroup* group = nullptr;
    int runs = 0;
};
Result ReleasingUnit(DSPState* state, float* in, float* out, unsigned length, int inChannels, int)
{
    void* user = nullptr;
    state->instance->getUserData(&user);
    GroupReleaser& releaser = *static_cast<GroupReleaser*>(user);
    std::memcpy(out, in, size_t(length) * size_t(inChannels) * sizeof(float));
    if (releaser.runs++ == 0)
        releaser.group->release();
    return kOK;
}

TEST(AudioKitChanges, AUnitMayReleaseAGroupWithAUnitWhileTheSubmixesRun)
{
    // Its own group, or another group with a unit of its own: what that group mixed in the
    // block still reaches the final mix, and its channel plays on in the master group.
    for (bool own : {true, false})
    {
        SCOPED_TRACE(own ? "its own group" : "another group");
        ChangeScene scene(false, false);
        if (!own)
            scene.changed.setChannelGroup(scene.processed);
        GroupReleaser releaser{own ? scene.mid : scene.processed, 0};
        DSPDescription description;
        description.read = &ReleasingUnit;
        description.userData = &releaser;
        DSP* unit = nullptr;
        ASSERT_EQ(scene.system->createDSP(&description, &unit), kOK);
        ASSERT_EQ((own ? scene.mid : scene.quiet)->addDSP(unit), kOK);
        for (int block = 0; block < 4; ++block)
        {
            SCOPED_TRACE(block);
            scene.Mix(kChangeBlock);
            bool playing = false;
            EXPECT_EQ(scene.changed.isPlaying(&playing), kOK);
            ChannelGroup* group = nullptr;
            scene.changed.getChannelGroup(&group);
            EXPECT_EQ(group, scene.master);
        }
        // The steady channel alone peaks at about 0.12: the released group's channel is heard
        // in every block.
        for (size_t block = 0; block < 4; ++block)
        {
            float peak = 0;
            for (float sample : scene.Block(block))
                peak = std::max(peak, std::fabs(sample));
            EXPECT_GT(peak, 0.16f) << block;
        }
        EXPECT_EQ(releaser.runs, own ? 1 : 4);
    }
}

TEST(AudioKitChanges, MixRequestsOfAnySizeReturnWithTheirFramesMixed)
{
    // Back to back and after a long one: each request returns once its last frame is mixed.
    ChangeScene scene(false, false);
    const unsigned sizes[] = {1, 63, 1024, 1025, 4096, 7, 441000, 1024, 1, 2048};
    uint64_t total = 0;
    for (unsigned frames : sizes)
    {
        SCOPED_TRACE(frames);
        scene.Mix(frames);
        total += frames;
        unsigned high = 0, low = 0;
        ASSERT_EQ(scene.system->getDSPClock(&high, &low), kOK);
        EXPECT_EQ((uint64_t(high) << 32) | low, total);
        EXPECT_EQ(scene.mixed.size(), total * 2);
    }
}
} // namespace
