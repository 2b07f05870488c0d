// The audio source over the kit: its setters on the main channel and every one-shot (clamps,
// non-finite values refused), the consistency check, playback (resume, restart, disabled, no
// clip with a filter first, a start delay exact to the sample, the manager's pause and resume,
// play on awake), the rolloff formulas and the 3D update (pan level only with a listener, the
// update mode from a rigidbody up the hierarchy, non-finite positions kept from the kit).
#include "tests/Runtime/Audio/AudioSourceTestSupport.h"

#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/BuiltinAudioFilter.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "tests/Support/LogCapture.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

using namespace AudioSourceTest;

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

float ChannelVolume(FMOD::Channel channel)
{
    // Starts at −1, which no clamped volume can be, so a call that writes nothing does not pass
    // for a real volume.
    float volume = -1.0f;
    channel.getVolume(&volume);
    return volume;
}

uint32_t ChannelMode(FMOD::Channel channel)
{
    uint32_t mode = 0;
    channel.getMode(&mode);
    return mode;
}

class AudioSourceTest : public AudioFixture
{
};

TEST_F(AudioSourceTest, SettersClampAndReachTheMainChannelAndEveryOneShot)
{
    GameObject& object = MakeObject("Source");
    AudioSource& source = MakeSource(object);
    AudioClip& clip = ToneClip(false);
    source.SetAudioClip(&clip);
    source.Play();
    source.PlayOneShot(clip, 0.5f);
    ASSERT_TRUE(source.GetChannel());
    ASSERT_EQ(source.GetOneShots().size(), 1u);
    // The handles are copied once and used to the end, which works because the setters act on
    // running channels and do not restart them.
    FMOD::Channel main = source.GetChannel(), oneShot = source.GetOneShots()[0]->channel;

    // 1.5 is held at 1. A one-shot's channel gets the source's volume times its own scale, here
    // 1.0 × 0.5 = 0.5, while the main channel gets the 1.0 as it is.
    source.SetVolume(1.5f);
    EXPECT_EQ(source.GetVolume(), 1.0f);
    EXPECT_EQ(ChannelVolume(main), 1.0f);
    EXPECT_EQ(ChannelVolume(oneShot), 0.5f);

    const struct
    {
        int in, stored;
    } priorities[] = {{-3, 0}, {300, 255}, {77, 77}};
    for (const auto& row : priorities)
    {
        SCOPED_TRACE(row.in);
        source.SetPriority(row.in);
        EXPECT_EQ(source.GetPriority(), row.stored);
        EXPECT_EQ(VoiceOf(main)->priority, row.stored);
        EXPECT_EQ(VoiceOf(oneShot)->priority, row.stored);
    }
    source.SetPan(2.0f);
    EXPECT_EQ(source.GetPan(), 1.0f);
    EXPECT_EQ(VoiceOf(main)->pan, 1.0f);
    EXPECT_EQ(VoiceOf(oneShot)->pan, 1.0f);

    source.SetMinDistance(4.0f);
    // The maximum cannot go below the minimum, so 2 becomes 4. Checking the maximum on one channel
    // and the minimum on the other shows that both distances travel to main channel and one-shot
    // alike.
    source.SetMaxDistance(2.0f);
    EXPECT_EQ(source.GetMaxDistance(), 4.0f);
    EXPECT_EQ(VoiceOf(main)->maxDistance, 4.0f);
    EXPECT_EQ(VoiceOf(oneShot)->minDistance, 4.0f);

    // Looping belongs to the main channel alone. The one-shot carries an explicit loop-off, so it
    // plays once and can finish and be dropped.
    source.SetLoop(true);
    EXPECT_NE(ChannelMode(main) & FMOD::kModeLoopNormal, 0u);
    EXPECT_EQ(ChannelMode(oneShot) & FMOD::kModeLoopNormal, 0u);
    EXPECT_NE(ChannelMode(oneShot) & FMOD::kModeLoopOff, 0u);

    source.SetDopplerLevel(9.0f);
    EXPECT_EQ(source.GetDopplerLevel(), 5.0f);
    EXPECT_EQ(VoiceOf(oneShot)->dopplerLevel, 5.0f);
}

TEST_F(AudioSourceTest, TheConsistencyCheckKeepsTheMaximumAboveTheMinimumAndFillsTheCurves)
{
    GameObject& object = MakeObject("Source");
    AudioSource& source = MakeSource(object);
    source.SetMinDistance(3.0f);
    // The setter accepts a maximum equal to the minimum; only the consistency check separates
    // them, by 0.000001. Floats near 3 lie about 0.00000024 apart, so the sum really is larger
    // than 3.
    source.SetMaxDistance(3.0f);
    source.CheckConsistency();
    EXPECT_EQ(source.GetMaxDistance(), 3.0f + 0.000001f);
    // Reset supplies the default curves: two keys for the rolloff, which gives 0.5 halfway, and a
    // single key for pan level and for spread.
    source.Reset();
    EXPECT_EQ(source.GetRolloffCustomCurve().GetKeyCount(), 2);
    EXPECT_EQ(source.GetPanLevelCustomCurve().GetKeyCount(), 1);
    EXPECT_EQ(source.GetSpreadCustomCurve().GetKeyCount(), 1);
    EXPECT_EQ(source.GetRolloffCustomCurve().Evaluate(0.5f), 0.5f);
}

TEST_F(AudioSourceTest, NonFiniteSettingsKeepTheStoredValue)
{
    GameObject& object = MakeObject("Source");
    AudioSource& source = MakeSource(object);
    source.SetVolume(0.25f);
    source.SetPitch(1.5f);
    source.SetPan(-0.5f);
    source.SetMinDistance(2.0f);
    source.SetMaxDistance(40.0f);
    // Infinity is refused like NaN and not clamped: a volume of +infinity leaves 0.25 rather than
    // becoming the upper limit of 1.
    for (float bad : {kNaN, kInf, -kInf})
    {
        SCOPED_TRACE(bad);
        source.SetVolume(bad);
        source.SetPitch(bad);
        source.SetPan(bad);
        source.SetMinDistance(bad);
        source.SetMaxDistance(bad);
        EXPECT_EQ(source.GetVolume(), 0.25f);
        EXPECT_EQ(source.GetPitch(), 1.5f);
        EXPECT_EQ(source.GetPan(), -0.5f);
        EXPECT_EQ(source.GetMinDistance(), 2.0f);
        EXPECT_EQ(source.GetMaxDistance(), 40.0f);
    }
}

TEST_F(AudioSourceTest, PlayOnAPausedChannelResumesItWithoutReschedulingAndPlayTwiceRestarts)
{
    GameObject& object = MakeObject("Source");
    AudioSource& source = MakeSource(object);
    AudioClip& clip = ToneClip(false);
    source.SetAudioClip(&clip);
    // Play() only puts the source in the scheduled list. The manager's next update moves it to the
    // playing list, and that is why the counts go from 1 to 0 across the call.
    source.Play();
    EXPECT_EQ(Manager().CountScheduledSources(), 1);
    Manager().Update();
    EXPECT_EQ(Manager().CountScheduledSources(), 0);
    EXPECT_TRUE(Manager().IsSourcePlayingListed(&source));
    FMOD::Channel first = source.GetChannel();

    // Play() after Pause() keeps the same channel and stays out of the scheduled list, so the
    // sound goes on where it was and is not given a new start time.
    source.Pause();
    source.Play();
    EXPECT_EQ(source.GetChannel(), first);
    EXPECT_EQ(Manager().CountScheduledSources(), 0);
    // Set to true beforehand, so a getPaused() that wrote nothing would fail the check below.
    bool paused = true;
    first.getPaused(&paused);
    EXPECT_FALSE(paused);

    source.PlayOneShot(clip, 1.0f);
    FMOD::Channel oneShot = source.GetOneShots()[0]->channel;
    // The main channel is running now, so this Play() is a restart: the old channel and the
    // one-shots are stopped, and a new channel waits in the scheduled list.
    source.Play();
    EXPECT_NE(source.GetChannel(), first);
    EXPECT_TRUE(source.GetOneShots().empty());
    bool playing = true;
    // A stopped channel's handle must report an invalid handle, not merely "not playing", so that
    // copies of it held elsewhere cannot act on a later sound.
    EXPECT_EQ(first.isPlaying(&playing), FMOD::kErrInvalidHandle);
    EXPECT_EQ(oneShot.isPlaying(&playing), FMOD::kErrInvalidHandle);
    EXPECT_EQ(Manager().CountScheduledSources(), 1);
}

TEST_F(AudioSourceTest, ADisabledSourceDoesNotPlay)
{
    GameObject& object = MakeObject("Source");
    AudioSource& source = MakeSource(object);
    AudioClip& clip = ToneClip(false);
    source.SetAudioClip(&clip);
    source.SetEnabled(false);
    LogCapture log;
    source.Play();
    source.PlayOneShot(clip, 1.0f);
    // One message for each of the two calls; neither may leave a channel or a one-shot behind.
    EXPECT_EQ(log.CountContaining("Can not play a disabled audio source"), 2u);
    EXPECT_FALSE(source.GetChannel());
    EXPECT_TRUE(source.GetOneShots().empty());
}

// A built-in filter whose DSP a test hook may call a script filter's.
class TestAudioFilter : public BuiltinAudioFilter
{
public:
    TestAudioFilter(MemLabelId label, ObjectCreationMode mode) : BuiltinAudioFilter(label, mode) { SetDSPType(1); }
    int GetClassID() const override { return kTestClassID; }
    // Must differ from the ID of each other registered class, including the 220 of the low-pass
    // test class below.
    static constexpr int kTestClassID = 219;
    static void RegisterRecords()
    {
        // The base class is registered first because the record made next names it as the parent.
        BuiltinAudioFilter::RegisterClass();
        Object::RegisterClassInfo(kTestClassID, ClassID(BuiltinAudioFilter), "TestAudioFilter", sizeof(TestAudioFilter), &ProduceObject<TestAudioFilter>,
                                  false);
    }
    static void RegisterOnce()
    {
        // A function-local static runs its initialiser once in the process, so tests that call
        // this repeatedly do not register the class twice.
        static const bool registered = [] {
            // A late class: the registry runs its register callback and updates what derives from what.
            ::RegisterClass(kTestClassID, &RegisterRecords, nullptr, nullptr, nullptr);
            return true;
        }();
        (void)registered;
    }
};

TestAudioFilter& AddTestFilter(GameObject& object)
{
    TestAudioFilter::RegisterOnce();
    // The filter is built by hand: memory under the same label the constructor is given, then an
    // instance ID, and only then the attachment to the object, which makes it a component with its
    // identity already set.
    TestAudioFilter& filter = *new (MIREL_MALLOC(kMemBaseObject, sizeof(TestAudioFilter))) TestAudioFilter(kMemBaseObject, kCreateObjectDefault);
    Object::AssignNewInstanceID(&filter);
    object.AddComponentInternal(&filter);
    return filter;
}

TEST_F(AudioSourceTest, AFilterAddedBesideASourceOrAListenerConnectsAtOnce)
{
    GameObject& sourceObject = MakeObject("Source");
    AudioSource& source = MakeSource(sourceObject);
    source.SetAudioClip(&ToneClip(false));
    source.Play();
    ASSERT_NE(source.GetWetGroup(), nullptr);
    // The source is already playing when the filter arrives. The filter must have its DSP and sit
    // on the source's wet group straight after being added, without waiting for an update.
    TestAudioFilter& sourceFilter = AddTestFilter(sourceObject);
    ASSERT_NE(sourceFilter.GetDSP(), nullptr);
    EXPECT_EQ(sourceFilter.GetDSP()->GetState()->group, source.GetWetGroup());

    GameObject& ears = MakeObject("Ears");
    Add<AudioListener>(ears);
    // Beside a listener the filter goes on the master group, so it works on the whole mix and not
    // on one source.
    TestAudioFilter& listenerFilter = AddTestFilter(ears);
    ASSERT_NE(listenerFilter.GetDSP(), nullptr);
    EXPECT_EQ(listenerFilter.GetDSP()->GetState()->group, Manager().GetMasterGroup());
    // Stopping the source takes its filters out of the network.
    source.Stop();
    // The DSP itself survives the stop; it just belongs to no group any more.
    EXPECT_EQ(sourceFilter.GetDSP()->GetState()->group, nullptr);
}

// The hook is a plain function pointer and cannot capture, so what it compares with and what it
// records live in statics.
FMOD::DSP* s_ScriptLikeDSP = nullptr;
AudioSource* s_PlayingSource = nullptr;
bool ScriptLikeFilter(FMOD::DSP* dsp, AudioSource* source)
{
    // False means that the DSP is not a script's filter, so the source may not play it. For the
    // DSP it accepts, the hook stores the source it is told of, which is null once playing stops.
    if (dsp != s_ScriptLikeDSP)
        return false;
    s_PlayingSource = source;
    return true;
}

TEST_F(AudioSourceTest, WithoutAClipOnlyACustomFilterFirstIsPlayed)
{
    TestAudioFilter::RegisterOnce();
    GameObject& object = MakeObject("Filtered thing");
    AudioSource& source = MakeSource(object);
    TestAudioFilter& filter = *new (MIREL_MALLOC(kMemBaseObject, sizeof(TestAudioFilter))) TestAudioFilter(kMemBaseObject, kCreateObjectDefault);
    Object::AssignNewInstanceID(&filter);
    object.AddComponentInternal(&filter);
    // The DSP is created before Play(), so the refusal below is about the kind of filter and not
    // about a missing DSP.
    ASSERT_NE(filter.GetOrCreateDSP(), nullptr);

    {
        LogCapture log;
        source.Play();
        EXPECT_TRUE(log.Contains("Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource (Filtered thing)."));
        EXPECT_FALSE(source.GetChannel());
    }

    // The hooks are shared by the whole process. They are saved here and put back at the end, or
    // later tests would run with this one's function.
    const AudioManager::ScriptHooks saved = AudioManager::GetScriptHooks();
    AudioManager::ScriptHooks hooks = saved;
    hooks.setFilterPlayingSource = &ScriptLikeFilter;
    AudioManager::SetScriptHooks(hooks);
    // Set before Play(), as the hook recognises the filter by this pointer.
    s_ScriptLikeDSP = filter.GetDSP();
    source.Play();
    EXPECT_TRUE(source.GetChannel());
    EXPECT_EQ(source.GetPlayedDSP(), filter.GetDSP());
    EXPECT_EQ(s_PlayingSource, &source);
    // The channel plays the filter's DSP as its sound source, with no clip behind it.
    EXPECT_EQ(VoiceOf(source.GetChannel())->dsp, filter.GetDSP());
    // Stopping calls the hook once more with a null source, which clears s_PlayingSource, and the
    // source forgets the DSP it played.
    source.Stop();
    EXPECT_EQ(s_PlayingSource, nullptr);
    EXPECT_EQ(source.GetPlayedDSP(), nullptr);
    AudioManager::SetScriptHooks(saved);
    s_ScriptLikeDSP = nullptr;
}

// A filter on the source's wet group that silences what it is given.
FMOD::Result SilenceFilter(FMOD::DSPState*, float*, float* out, unsigned length, int channels, int)
{
    std::fill(out, out + size_t(length) * size_t(channels), 0.0f);
    return FMOD::kOK;
}

TEST_F(AudioSourceTest, BypassEffectsPlaysDryUntouchedByTheFilters)
{
    MixCapture& capture = CaptureMix();
    GameObject& object = MakeObject("Filtered");
    AudioSource& source = MakeSource(object);
    source.SetAudioClip(&ConstantClip(0.5f, kRate, false));
    source.SetLoop(true);
    source.Play();
    ASSERT_NE(source.GetWetGroup(), nullptr);
    ASSERT_NE(source.GetDryGroup(), nullptr);
    FMOD::DSPDescription description;
    description.read = &SilenceFilter;
    FMOD::DSP* filter = nullptr;
    ASSERT_EQ(Kit().createDSP(&description, &filter), FMOD::kOK);
    // The silencing unit sits on the wet group only. Sound that still gets through must have taken
    // the dry path.
    ASSERT_EQ(source.GetWetGroup()->addDSP(filter), FMOD::kOK);
    Manager().Update();
    // The third row goes back to no bypass, so the switch must work in both directions on a
    // running channel.
    const struct
    {
        bool bypass;
        bool heard;
    } rows[] = {{false, false}, {true, true}, {false, false}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.bypass);
        source.SetBypassEffects(row.bypass);
        Mix(2048);
        {
            // The inner block ends the guard before the next Mix(). The read callback takes the
            // same mutex, so mixing while it is held would not finish.
            std::lock_guard<std::mutex> guard(capture.lock);
            capture.samples.clear();
        }
        // Only this second stretch is measured. The 2048 frames before it absorb the change of
        // path, since the silent rows demand a peak of exactly 0.
        Mix(2048);
        std::lock_guard<std::mutex> guard(capture.lock);
        float peak = 0.0f;
        for (float sample : capture.samples)
            peak = std::max(peak, std::fabs(sample));
        if (row.heard)
            EXPECT_GT(peak, 0.2f);
        else
            EXPECT_EQ(peak, 0.0f);
    }
    // The source stops before the filter on its group is released. The test made this unit itself,
    // and TearDown knows only of the capture's.
    source.Stop();
    filter->release();
}

TEST_F(AudioSourceTest, ADelayStartsTheClipExactlyThatManySamplesAfterTheClockRead)
{
    MixCapture& capture = CaptureMix();
    GameObject& object = MakeObject("Source");
    AudioSource& source = MakeSource(object);
    source.SetAudioClip(&ConstantClip(0.5f, kRate, false));
    Mix(300);   // the clock is not at 0 any more
    for (uint64_t delay : {uint64_t(0), uint64_t(1), uint64_t(777)})
    {
        SCOPED_TRACE(delay);
        source.Stop();
        // Lets the stopped sound leave the mix before the recording is cleared, so that the next
        // non-zero sample comes from the new start.
        Mix(64);
        {
            std::lock_guard<std::mutex> guard(capture.lock);
            capture.samples.clear();
        }
        source.Play(delay);
        // Nothing is mixed between Play() and here, so the clock still has the value the start was
        // counted from, and the first captured frame corresponds to it.
        const uint64_t clock = Clock();
        Manager().Update();
        Mix(2048);
        std::lock_guard<std::mutex> guard(capture.lock);
        // Starts as the number of captured samples, which is larger than the tested delays, so
        // silence fails the comparison below.
        size_t first = capture.samples.size();
        for (size_t i = 0; i < capture.samples.size(); ++i)
            if (capture.samples[i] != 0.0f)
            {
                // Samples are interleaved: with two channels the first non-zero one for a delay of
                // 777 is at index 1554, and 1554 ÷ 2 = 777.
                first = i / size_t(capture.channels);
                break;
            }
        EXPECT_EQ(first, size_t(delay)) << "clock " << clock;
    }
}

TEST_F(AudioSourceTest, PauseAndResumeReturnExactlyThePlayingSources)
{
    AudioClip& clip = ToneClip(false);
    AudioSource& a = MakeSource(MakeObject("A"));
    AudioSource& b = MakeSource(MakeObject("B"));
    AudioSource& stopped = MakeSource(MakeObject("Stopped"));
    AudioSource& shots = MakeSource(MakeObject("Shots"));
    for (AudioSource* source : {&a, &b, &stopped})
        source->SetAudioClip(&clip);
    a.Play();
    b.Play();
    shots.PlayOneShot(clip, 1.0f);
    // Pausing takes sources from the playing list, so the two scheduled ones must be started by an
    // update first.
    Manager().Update();
    FMOD::Channel shot = shots.GetOneShots()[0]->channel;

    Manager().SetPause(true);
    EXPECT_EQ(Manager().CountPausedSources(), 2);
    EXPECT_TRUE(Manager().IsSourcePausedListed(&a));
    EXPECT_TRUE(Manager().IsSourcePausedListed(&b));
    EXPECT_FALSE(Manager().IsSourcePausedListed(&stopped));
    // A source with one-shots alone stays in the playing list during the pause, although its
    // channel is paused. That is why two sources count as paused, and three as playing after the
    // resume.
    EXPECT_TRUE(Manager().IsSourcePlayingListed(&shots));
    bool paused = false;
    shot.getPaused(&paused);
    EXPECT_TRUE(paused);

    Manager().SetPause(false);
    EXPECT_EQ(Manager().CountPausedSources(), 0);
    EXPECT_EQ(Manager().CountPlayingSources(), 3);
    EXPECT_TRUE(a.IsPlaying());
    EXPECT_TRUE(b.IsPlaying());
    EXPECT_FALSE(stopped.IsPlaying());
    shot.getPaused(&paused);
    EXPECT_FALSE(paused);
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsTheSourceWhenItsGameObjectBecomesActive)
{
    GameObject& object = MakeObject("Awake");
    // Deactivated before the source is added, so the source cannot start until the object is
    // activated.
    object.Deactivate();
    // Add() is used and not MakeSource(), which would turn off the play-on-awake setting under
    // test.
    AudioSource& source = Add<AudioSource>(object);
    source.SetAudioClip(&ToneClip(false));
    EXPECT_FALSE(source.GetChannel());
    object.Activate();
    EXPECT_TRUE(source.GetChannel());
    EXPECT_EQ(Manager().CountScheduledSources(), 1);
    // Already playing: another activation does not restart it.
    const FMOD::Channel channel = source.GetChannel();
    source.AddToManager();
    EXPECT_EQ(source.GetChannel(), channel);
}

TEST_F(AudioSourceTest, RolloffFormulas)
{
    GameObject& object = MakeObject("Source");
    AudioSource& source = MakeSource(object);
    // Fills the default curves, without which the row for mode 2 would have no keys to evaluate.
    source.Reset();
    // The inverse rows fit minimum ÷ (minimum + scale × (distance − minimum)): at distance 2 that
    // is 1 ÷ 2, and with scale 2 it is 1 ÷ (1 + 2) = 1/3. The curve is read at distance ÷ maximum,
    // 250 ÷ 500 = 0.5. With maximum equal to minimum the linear span is 0, and the gain is 1
    // instead of a division by zero. A NaN distance gives silence, not a NaN gain.
    const struct
    {
        const char* name;
        int mode;
        float minDistance, maxDistance, scale, distance, gain;
    } rows[] = {
        {"inverse, twice the minimum", 0, 1.0f, 500.0f, 1.0f, 2.0f, 0.5f},
        {"inverse, inside the minimum", 0, 1.0f, 500.0f, 1.0f, 0.5f, 1.0f},
        {"inverse, scale 2", 0, 1.0f, 500.0f, 2.0f, 2.0f, 1.0f / 3.0f},
        {"linear at the maximum", 1, 1.0f, 500.0f, 1.0f, 500.0f, 0.0f},
        {"linear past the maximum", 1, 1.0f, 500.0f, 1.0f, 900.0f, 0.0f},
        {"linear, maximum = minimum", 1, 5.0f, 5.0f, 1.0f, 3.0f, 1.0f},
        {"curve at half the maximum", 2, 1.0f, 500.0f, 1.0f, 250.0f, 0.5f},
        {"no attenuation", 7, 1.0f, 500.0f, 1.0f, 250.0f, 1.0f},
        {"inverse, distance NaN", 0, 1.0f, 500.0f, 1.0f, kNaN, 0.0f},
        {"linear, distance NaN", 1, 1.0f, 500.0f, 1.0f, kNaN, 0.0f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The scale belongs to the manager, not the source, so each row sets it again to be free
        // of the one before.
        Manager().SetRolloffScale(row.scale);
        source.SetRolloffMode(row.mode);
        source.SetMinDistance(row.minDistance);
        source.SetMaxDistance(row.maxDistance);
        EXPECT_NEAR(source.CalculateRolloff(row.distance), row.gain, 1e-6f);
    }
}

TEST_F(AudioSourceTest, TheRolloffCallbackAnswersForTheChannelsOwner)
{
    GameObject& object = MakeObject("Source");
    AudioSource& source = MakeSource(object);
    AudioClip& clip = ToneClip(true);
    source.SetAudioClip(&clip);
    source.Play();
    source.PlayOneShot(clip, 1.0f);
    // The kit hands the callback only a channel, so the owner must be found from the main channel
    // and from a one-shot's alike.
    EXPECT_EQ(AudioSource::GetChannelOwner(source.GetChannel()), &source);
    EXPECT_EQ(AudioSource::GetChannelOwner(source.GetOneShots()[0]->channel), &source);
    // With the source's default settings the gain is 1 ÷ distance: 1 ÷ 4 here and 1 ÷ 2 on the
    // next line. A channel without an owner gets 0.
    EXPECT_FLOAT_EQ(AudioSource::RolloffCallback(source.GetChannel(), 4.0f), 0.25f);
    EXPECT_FLOAT_EQ(AudioSource::RolloffCallback(source.GetOneShots()[0]->channel, 2.0f), 0.5f);
    EXPECT_EQ(AudioSource::RolloffCallback(FMOD::Channel(), 2.0f), 0.0f);
}

// The rolloff curve changes on the main thread while the mixer thread asks for gains: every
// answer comes from one whole curve, the old or the new.
TEST_F(AudioSourceTest, TheRolloffCallbackNeverSeesHalfAChangedCurve)
{
    GameObject& object = MakeObject("Source");
    AudioSource& source = MakeSource(object);
    source.SetAudioClip(&ToneClip(true));
    source.SetRolloffMode(2);
    // The thread asks at distance 3, so the curves are read at 3 ÷ 10 = 0.3, the same point at
    // which fallingGain is evaluated.
    source.SetMaxDistance(10.0f);
    source.Play();
    const FMOD::Channel channel = source.GetChannel();
    AnimationCurve falling, flat;
    falling.AddKey(Keyframe(0.0f, 1.0f));
    falling.AddKey(Keyframe(1.0f, 0.0f));
    // Five keys against the falling curve's two, so each swap changes the number of keys as well
    // as their values, and an answer mixed from both would match neither gain.
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
        flat.AddKey(Keyframe(t, 0.2f));
    source.SetRolloffCustomCurve(falling);
    // Evaluated on the local curve before the thread starts, so the expected value does not depend
    // on the source while it is changing.
    const float fallingGain = falling.Evaluate(0.3f);
    std::atomic<bool> done{false};
    // The thread only counts mismatches, and the check is made after the join, on the test's own
    // thread.
    std::atomic<int> wrong{0};
    std::thread mixer([&] {
        for (int i = 0; i < 20000; ++i)
        {
            const float gain = AudioSource::RolloffCallback(channel, 3.0f);
            if (std::fabs(gain - fallingGain) > 1e-5f && std::fabs(gain - 0.2f) > 1e-5f)
                ++wrong;
        }
        done = true;
    });
    // Swaps go on until the thread has asked its 20000 questions, so changes and queries overlap
    // for as long as it runs.
    for (int i = 0; !done; ++i)
        source.SetRolloffCustomCurve(i % 2 == 0 ? flat : falling);
    mixer.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(AudioSourceTest, PanLevelAndSpreadFollowTheCurvesOnlyWithAListener)
{
    GameObject& object = MakeObject("Source", Vector3f(3.0f, 0.0f, 0.0f));
    AudioSource& source = MakeSource(object);
    source.SetAudioClip(&ToneClip(true));
    // A curve with one key has the same value everywhere, so the expected results do not depend on
    // the source being 3 units away.
    Keyframe key(0.0f, 0.25f);
    source.GetPanLevelCustomCurve().Assign(&key, &key + 1);
    Keyframe spread(0.0f, 0.5f);
    source.GetSpreadCustomCurve().Assign(&spread, &spread + 1);
    source.Play();
    FMOD::Voice* voice = VoiceOf(source.GetChannel());
    ASSERT_NE(voice, nullptr);
    // Play() has already run one 3D set-up, but without a listener there is no distance to read
    // the curves at, and the kit's 1 and 0 remain.
    EXPECT_EQ(voice->panLevel, 1.0f);
    EXPECT_EQ(voice->spread, 0.0f);

    GameObject& ears = MakeObject("Ears");
    Add<AudioListener>(ears);
    source.UpdateChannel3D(source.GetChannel());
    EXPECT_EQ(voice->panLevel, 0.25f);
    // The curve gives a fraction of a full turn and the kit takes degrees: 0.5 × 360 = 180. The
    // pan level is handed over as it is.
    EXPECT_EQ(voice->spread, 180.0f);
}

TEST_F(AudioSourceTest, NonFinitePositionsReachNoChannel)
{
    GameObject& object = MakeObject("Source", Vector3f(1.0f, 2.0f, 3.0f));
    AudioSource& source = MakeSource(object);
    source.SetAudioClip(&ToneClip(true));
    source.Play();
    FMOD::Voice* voice = VoiceOf(source.GetChannel());
    ASSERT_NE(voice, nullptr);
    // Play() has already sent the good position, which the later checks expect to find again.
    EXPECT_EQ(voice->position.y, 2.0f);
    object.QueryComponent<Transform>()->SetPosition(Vector3f(kNaN, 0.0f, kInf));
    source.UpdateChannel3D(source.GetChannel());
    // The bad position is dropped before it reaches the kit, so the voice keeps x = 1 and z = 3
    // from the last good update.
    EXPECT_EQ(voice->position.x, 1.0f);
    EXPECT_EQ(voice->position.z, 3.0f);
    // The velocity is worked out from the move since the last position, so a bad position would
    // spoil it too unless it is held back there as well.
    EXPECT_TRUE(std::isfinite(voice->velocity.x) && std::isfinite(voice->velocity.z));
}

TEST_F(AudioSourceTest, ARigidbodyUpTheHierarchyMeansTheFixedStep)
{
    GameObject& grandparent = MakeObject("Grandparent");
    GameObject& parent = MakeObject("Parent", Vector3f(0.0f, 0.0f, 0.0f), &grandparent);
    GameObject& child = MakeObject("Child", Vector3f(0.0f, 0.0f, 0.0f), &parent);
    GameObject& alone = MakeObject("Alone");
    EXPECT_EQ(AudioManager::GetAutomaticUpdateMode(child), 2);
    // Two levels above the child, so the search cannot stop at the direct parent. The unrelated
    // object still answers 2, as only an object's own line of ancestors counts.
    Add<Rigidbody>(grandparent);
    EXPECT_EQ(AudioManager::GetAutomaticUpdateMode(child), 1);
    EXPECT_EQ(AudioManager::GetAutomaticUpdateMode(alone), 2);
    AudioSource& source = MakeSource(child);
    // The update turns the source's automatic setting into the mode found, 1 here because of the
    // grandparent's body.
    source.AudioUpdate();
    EXPECT_EQ(source.GetVelocityUpdateMode(), 1);
}
} // namespace

namespace
{
// A low-pass filter that records the cutoff its per-frame hook found each time it ran.
class TestLowPassFilter : public AudioLowPassFilter
{
public:
    using AudioLowPassFilter::AudioLowPassFilter;
    int GetClassID() const override { return kTestClassID; }
    static constexpr int kTestClassID = 220;
    // Takes the place of the filter's own hook and notes the cutoff at the moment of the call,
    // which makes the order visible: the cutoff has to be set already when the hook runs.
    void AudioUpdate() override { cutoffsSeen.push_back(GetCutoffFrequency()); }
    std::vector<float> cutoffsSeen;

    static void RegisterRecords()
    {
        AudioLowPassFilter::RegisterClass();
        Object::RegisterClassInfo(kTestClassID, ClassID(AudioLowPassFilter), "TestLowPassFilter", sizeof(TestLowPassFilter),
                                  &ProduceObject<TestLowPassFilter>, false);
    }
    static void RegisterOnce()
    {
        static const bool registered = [] {
            ::RegisterClass(kTestClassID, &RegisterRecords, nullptr, nullptr, nullptr);
            return true;
        }();
        (void)registered;
    }
};

TestLowPassFilter& AddLowPassFilter(GameObject& object)
{
    TestLowPassFilter::RegisterOnce();
    TestLowPassFilter& filter = *new (MIREL_MALLOC(kMemBaseObject, sizeof(TestLowPassFilter))) TestLowPassFilter(kMemBaseObject, kCreateObjectDefault);
    Object::AssignNewInstanceID(&filter);
    object.AddComponentInternal(&filter);
    return filter;
}

// The low-pass filter beside a source closes with the distance to the listener: cutoff = 22000 −
// 21990 × its level curve at distance ÷ maximum distance (held inside the curve's keys), set
// before the filter's own hook runs. A curve of one key, or no listener, leaves the filter alone.
TEST_F(AudioSourceTest, TheLowPassCutoffFollowsItsCurveOverTheDistance)
{
    GameObject& object = MakeObject("Source", Vector3f(5.0f, 0.0f, 0.0f));
    AudioSource& source = MakeSource(object);
    source.SetAudioClip(&ToneClip(true));
    source.SetMaxDistance(10.0f);
    TestLowPassFilter& filter = AddLowPassFilter(object);
    source.Play();
    const FMOD::Channel channel = source.GetChannel();
    ASSERT_TRUE(channel);

    source.UpdateChannel3D(channel);
    EXPECT_TRUE(filter.cutoffsSeen.empty()) << "no listener";

    GameObject& ears = MakeObject("Ears");
    Add<AudioListener>(ears);
    Keyframe rising[] = {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)};
    // With both slopes at 1 the curve equals its input, so the expected cutoffs can be worked out
    // by hand.
    for (Keyframe& key : rising)
        key.inSlope = key.outSlope = 1.0f;   // a straight line
    const Keyframe single(0.0f, 0.5f);
    // Halfway is 5 ÷ 10 = 0.5, which gives 22000 − 10995 = 11005. At x = 20 the ratio of 2 is held
    // at the last key, 1, which gives 22000 − 21990 = 10. The cutoff column is not read where runs
    // is false.
    const struct
    {
        const char* name;
        const Keyframe* keys;
        int keyCount;
        float x;          // the source's distance along x; the maximum distance is 10
        bool runs;
        float cutoff;
    } rows[] = {
        {"halfway", rising, 2, 5.0f, true, 22000.0f - 21990.0f * 0.5f},
        {"at the listener", rising, 2, 0.0f, true, 22000.0f},
        {"twice the maximum: held at the last key", rising, 2, 20.0f, true, 10.0f},
        {"one key: untouched", &single, 1, 5.0f, false, 0.0f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        filter.GetLowpassLevelCustomCurve().Assign(row.keys, row.keys + row.keyCount);
        // The formula gives 10 to 22000 for these rows, so −1 marks a cutoff that was left alone.
        filter.SetCutoffFrequency(-1.0f);
        filter.cutoffsSeen.clear();
        object.QueryComponent<Transform>()->SetPosition(Vector3f(row.x, 0.0f, 0.0f));
        ASSERT_TRUE(source.UpdateChannel3D(channel));
        if (!row.runs)
        {
            EXPECT_TRUE(filter.cutoffsSeen.empty());
            EXPECT_EQ(filter.GetCutoffFrequency(), -1.0f);
            continue;
        }
        ASSERT_EQ(filter.cutoffsSeen.size(), 1u);
        EXPECT_NEAR(filter.cutoffsSeen[0], row.cutoff, 0.5f) << "the hook runs after the cutoff is set";
    }
}

// A source's channels move with their own velocity: the move over the step without a body, the
// body's velocity with one on the GameObject itself, the move again for a child of that body.
TEST_F(AudioSourceTest, ChannelVelocityIsTheMoveOverTheStepOrTheBodysOwn)
{
    PhysicsManager* physics = static_cast<PhysicsManager*>(CreateObjectOfClass(ClassID(PhysicsManager), 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(physics, nullptr);
    physics->Reset();
    // The manager is in its slot and loaded before a Rigidbody is added, because bodies live in
    // its world.
    SetGameManager(kPhysicsManagerSlot, physics);
    physics->AfterLoad(kAfterLoadFromCode);

    TimeManager& time = GetTimeManager();
    time.ResetTime();
    time.SetTime(1.0);
    time.SetTime(1.02);
    ASSERT_NEAR(time.GetInvDeltaTime(), 50.0f, 0.01f);

    GameObject& moving = MakeObject("Moving", Vector3f(1.0f, 0.0f, 0.0f));
    GameObject& body = MakeObject("Body", Vector3f(0.0f, 10.0f, 0.0f));
    Rigidbody& rigidbody = Add<Rigidbody>(body);
    // Without gravity the body keeps exactly the 3 units per second along z given next.
    rigidbody.SetUseGravity(false);
    rigidbody.SetVelocity(Vector3f(0.0f, 0.0f, 3.0f));
    // The child has no Rigidbody of its own. It must report its own move, −0.5 × 50 = −25 along y,
    // and not its parent's 3 along z.
    GameObject& child = MakeObject("Child", Vector3f(0.0f, 10.0f, 0.0f), &body);
    const struct
    {
        const char* name;
        GameObject* object;
        Vector3f move;
        Vector3f velocity;
    } rows[] = {
        {"no body: one unit along x in 0.02 s", &moving, Vector3f(1.0f, 0.0f, 0.0f), Vector3f(50.0f, 0.0f, 0.0f)},
        {"no body, still", &moving, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)},
        {"a body of its own: the body's velocity", &body, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 3.0f)},
        {"the child of a body: its own move", &child, Vector3f(0.0f, -0.5f, 0.0f), Vector3f(0.0f, -25.0f, 0.0f)},
    };
    std::vector<AudioSource*> sources;
    for (GameObject* object : {&moving, &body, &child})
    {
        AudioSource& source = MakeSource(*object);
        source.SetAudioClip(&ToneClip(true));
        source.Play();
        ASSERT_TRUE(source.GetChannel());
        sources.push_back(&source);
    }
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        AudioSource& source = *row.object->QueryComponent<AudioSource>();
        source.UpdateChannel3D(source.GetChannel());   // the last position is where it is now
        Transform& transform = *row.object->QueryComponent<Transform>();
        transform.SetPosition(transform.GetPosition() + row.move);
        // This second update measures the move from the position the first one stored, divided by
        // the 0.02 s step.
        ASSERT_TRUE(source.UpdateChannel3D(source.GetChannel()));
        FMOD::Voice* voice = VoiceOf(source.GetChannel());
        ASSERT_NE(voice, nullptr);
        EXPECT_NEAR(voice->velocity.x, row.velocity.x, 0.05f);
        EXPECT_NEAR(voice->velocity.y, row.velocity.y, 0.05f);
        EXPECT_NEAR(voice->velocity.z, row.velocity.z, 0.05f);
        EXPECT_EQ(voice->position.x, transform.GetPosition().x);
        EXPECT_EQ(voice->position.y, transform.GetPosition().y);
    }

    // The body goes before its manager does.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), &body));
    // The body was taken out of m_Objects above, otherwise TearDown would destroy the same
    // hierarchy again. The child and its source go with it.
    DestroyGameObjectHierarchy(body);
    SetGameManager(kPhysicsManagerSlot, nullptr);
    DeleteObjectWithLabel(physics);
}

// At the update of its mode a one-shot whose channel finished is stopped and dropped, the ones
// after it move up and one still playing stays; a main channel that finished is forgotten.
TEST_F(AudioSourceTest, FinishedOneShotsAndAFinishedMainChannelAreDroppedAtTheNextUpdate)
{
    GameObject& object = MakeObject("Source");
    AudioSource& source = MakeSource(object);
    // 256 frames at 22050 last 512 mixed frames at 44100, well under the 4096 mixed below, whereas
    // the tone needs 44100.
    AudioClip& shortClip = ConstantClip(0.5f, 256, true);
    AudioClip& longClip = ToneClip(true);
    source.SetAudioClip(&shortClip);
    source.Play();
    Manager().Update();   // the scheduled main channel starts
    source.PlayOneShot(shortClip, 1.0f);
    source.PlayOneShot(longClip, 1.0f);
    // The long shot stands between two short ones, so the clean-up has to drop entries on both
    // sides of it without skipping one as the list closes up.
    source.PlayOneShot(shortClip, 1.0f);
    ASSERT_EQ(source.GetOneShots().size(), 3u);
    const FMOD::Channel longChannel = source.GetOneShots()[1]->channel;

    // Nothing was mixed since the shots began, so this update must leave the three and the main
    // channel alone.
    source.UpdateChannels();
    EXPECT_EQ(source.GetOneShots().size(), 3u) << "nothing has finished yet";
    EXPECT_TRUE(source.GetChannel());

    Mix(4096);   // the short clip has run out everywhere; the long one plays for a second
    source.UpdateChannels();
    ASSERT_EQ(source.GetOneShots().size(), 1u);
    // The survivor moved from index 1 to 0 and still has its own channel and clip.
    EXPECT_EQ(source.GetOneShots()[0]->channel, longChannel);
    EXPECT_EQ(source.GetOneShots()[0]->clip, PPtr<AudioClip>(&longClip));
    EXPECT_FALSE(source.GetChannel()) << "the finished main channel is forgotten";
    EXPECT_TRUE(source.IsPlaying() == false);
}
} // namespace

namespace
{
// A source that already plays one-shots is in the playing list; its Play moves it to the
// scheduled list alone until the next update starts it, so a pause meanwhile does not take it.
TEST_F(AudioSourceTest, PlayMovesASourceFromThePlayingToTheScheduledListUntilTheUpdate)
{
    GameObject& object = MakeObject("Source");
    AudioSource& source = MakeSource(object);
    AudioClip& clip = ToneClip(false);
    source.SetAudioClip(&clip);
    // A one-shot starts at once and lists the source as playing, without a main channel and
    // without an update.
    source.PlayOneShot(clip, 1.0f);
    ASSERT_TRUE(Manager().IsSourcePlayingListed(&source));

    source.Play();
    EXPECT_FALSE(Manager().IsSourcePlayingListed(&source));
    EXPECT_EQ(Manager().CountPlayingSources(), 0);
    EXPECT_EQ(Manager().CountScheduledSources(), 1);
    // Pausing looks only at the playing list, which the source has just left, so it stays
    // scheduled through the pause and its end.
    Manager().SetPause(true);
    EXPECT_EQ(Manager().CountPausedSources(), 0) << "a source not started yet is not paused";
    Manager().SetPause(false);

    // With the pause lifted, this update starts the scheduled channel and puts the source back in
    // the playing list.
    Manager().Update();
    EXPECT_TRUE(Manager().IsSourcePlayingListed(&source));
    EXPECT_EQ(Manager().CountScheduledSources(), 0);
    EXPECT_TRUE(source.IsPlaying());
}
} // namespace
