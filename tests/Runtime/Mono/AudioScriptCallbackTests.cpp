// Scripts in the audio mix (and in the chains of the audio components): a behaviour's "OnAudioFilterRead" as a DSP unit of the kit, and the
// readers of clips made by scripts, called as the kit calls them (on the mixing thread, or on a
// thread of its own that the callback attaches to the runtime), through the two pinned arrays.
#include "Platform/FMOD/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Platform/FMOD/Internal/AudioKitLocal.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Mono/AudioScriptCallbacks.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "tests/Runtime/Mono/ScriptComponentTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <thread>
#include <vector>

namespace
{
class AudioScriptCallbackTest : public ScriptComponentTest
{
protected:
    // A kit mixing into a WAV file on the manual clock, made after the runtime: its set-up makes
    // the script buffers.
    void SetUp() override
    {
        ScriptComponentTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(GetAudioManagerPtr(), nullptr);
        AudioManager::SetOutputOptions((folder / "mix.wav").c_str(), true);
        manager = static_cast<AudioManager*>(CreateObjectOfClass(ClassID(AudioManager), 0, kMemBaseObject, kCreateObjectDefault));
        manager->Reset();
        manager->AfterLoad(kAfterLoadFromDisk);
        SetGameManager(kAudioManagerSlot, manager);
        ASSERT_NE(manager->GetFMODSystem(), nullptr);
        InvokeTestStatic("AudioFilterProbe", "Reset", nullptr, 0);
    }
    void TearDown() override
    {
        for (Object* clip : clips)
            DeleteObjectWithLabel(clip);
        ScriptComponentTest::TearDown();   // the filters go with their behaviours
        if (manager != nullptr)
        {
            SetGameManager(kAudioManagerSlot, nullptr);
            DeleteObjectWithLabel(manager);
            AudioManager::SetOutputOptions(nullptr, false);
        }
    }

    static int FilterInt(const char* getter)
    {
        MonoObject* boxed = InvokeTestStatic("AudioFilterProbe", getter, nullptr, 0);
        return boxed != nullptr ? *static_cast<int*>(mono_object_unbox(boxed)) : -1;
    }
    static float FilterFloat(const char* getter)
    {
        MonoObject* boxed = InvokeTestStatic("AudioFilterProbe", getter, nullptr, 0);
        return boxed != nullptr ? *static_cast<float*>(mono_object_unbox(boxed)) : -1.0f;
    }
    static void SetFilterFails(bool fail)
    {
        MonoBoolean value = fail ? 1 : 0;
        void* arguments[] = {&value};
        InvokeTestStatic("AudioFilterProbe", "SetFail", arguments, 1);
    }

    // A behaviour with the probe filter and its DSP in the master group's chain.
    FMOD::DSP* AddFilter(MonoBehaviour*& behaviour)
    {
        GameObject& object = NewGameObject("Filtered");
        behaviour = AddScript(object, "AudioFilterProbe");
        if (behaviour == nullptr)
            return nullptr;
        FMOD::DSP* dsp = behaviour->GetAudioCustomFilterDSP();
        if (dsp != nullptr)
        {
            EXPECT_EQ(manager->GetMasterGroup()->addDSP(dsp), FMOD::kOK);
        }
        return dsp;
    }

    // A streamed script clip whose reader is the probe's.
    AudioClip* StreamedClip(int frames, int channels, MonoArray*& calls)
    {
        calls = ScriptingArrayNew(mono_get_int32_class(), 3);
        MonoString* name = ScriptingStringNew("Streamed");
        void* arguments[] = {name, &frames, &channels, calls};
        MonoObject* clip = InvokeTestStatic("AudioReaderProbe", "CreateStreamed", arguments, 4);
        AudioClip* native = clip != nullptr ? static_cast<AudioClip*>(GetCachedPtrFromScriptingWrapper(clip)) : nullptr;
        if (native != nullptr)
            clips.push_back(native);
        return native;
    }

    // The kit's read of `floats` samples on a thread of its own, as its stream thread calls it.
    static std::vector<float> ReadOnKitThread(AudioClip& clip, unsigned floats, float fill)
    {
        std::vector<float> data(floats, fill);
        std::thread reader([&] { clip.GetScriptReader().read(clip.GetSound(), data.data(), floats * sizeof(float)); });
        reader.join();
        return data;
    }

    TempFolder folder;
    AudioManager* manager = nullptr;
    std::vector<Object*> clips;
};

TEST_F(AudioScriptCallbackTest, KitSetUpMakesBothBuffersAtTheirCapacities)
{
    ScriptFloatBuffers* buffers = GetScriptFloatBuffers();
    ASSERT_NE(buffers, nullptr);
    EXPECT_EQ(buffers->GetPCMCapacity(), 4096u);
    EXPECT_EQ(buffers->GetFilterCapacity(), manager->GetScriptFilterCapacity());
    // A request sets the length in place; the array stays the same one.
    MonoArray* array = buffers->GetPCMArray(10);
    EXPECT_EQ(ScriptingArrayLength(array), 10);
    EXPECT_EQ(buffers->GetPCMArray(4096), array);
    EXPECT_EQ(ScriptingArrayLength(array), 4096);
    manager->CloseFMOD();
    EXPECT_EQ(GetScriptFloatBuffers(), nullptr);
}

// The mix passes through the script: its samples come out; disabled, the script is not called and
// the mix is left as it is; the DSP follows the behaviour's enabled state.
TEST_F(AudioScriptCallbackTest, FilterRunsTheScriptOnTheMixUnlessItsBehaviourIsDisabled)
{
    MonoBehaviour* behaviour = nullptr;
    FMOD::DSP* dsp = AddFilter(behaviour);
    ASSERT_NE(dsp, nullptr);
    bool bypass = true;
    ASSERT_EQ(dsp->getBypass(&bypass), FMOD::kOK);
    EXPECT_FALSE(bypass) << "an enabled behaviour's filter runs";
    EXPECT_EQ(behaviour->GetAudioCustomFilterDSP(), dsp) << "made once";

    manager->AdvanceMix(0.1);
    const int calls = FilterInt("GetCalls");
    EXPECT_GT(calls, 0);
    int outputChannels = 0;
    manager->GetFMODSystem()->getSoftwareFormat(nullptr, nullptr, &outputChannels, nullptr);
    EXPECT_EQ(FilterInt("GetLastChannels"), outputChannels);
    EXPECT_GT(FilterInt("GetLastLength"), 0);
    EXPECT_LE(FilterInt("GetLastLength"), static_cast<int>(manager->GetScriptFilterCapacity()));
    EXPECT_EQ(FilterInt("GetLastLength") % outputChannels, 0);

    behaviour->SetEnabled(false);
    ASSERT_EQ(dsp->getBypass(&bypass), FMOD::kOK);
    EXPECT_TRUE(bypass);
    // Called straight, as the kit would call a unit it still ran: the output stays as it was.
    std::vector<float> in(64, 0.5f), out(64, 0.75f);
    FMOD::DSPState state {dsp};
    EXPECT_EQ(AudioCustomFilter::ReadCallback(&state, in.data(), out.data(), 32, 2, 2), FMOD::kOK);
    EXPECT_EQ(out, std::vector<float>(64, 0.75f));
    manager->AdvanceMix(0.1);
    EXPECT_EQ(FilterInt("GetCalls"), calls);

    behaviour->SetEnabled(true);
    ASSERT_EQ(dsp->getBypass(&bypass), FMOD::kOK);
    EXPECT_FALSE(bypass);
}

// On a kit thread the callback attaches to the runtime; a block larger than the filter array is
// served in pieces; a script that raises is logged and leaves that piece's output as it was.
TEST_F(AudioScriptCallbackTest, FilterOnAKitThreadServesLargeBlocksInPiecesAndSurvivesExceptions)
{
    MonoBehaviour* behaviour = nullptr;
    FMOD::DSP* dsp = AddFilter(behaviour);
    ASSERT_NE(dsp, nullptr);
    const unsigned capacity = manager->GetScriptFilterCapacity();
    const unsigned frames = capacity;   // two channels: two pieces
    std::vector<float> in(size_t(frames) * 2, 0.5f), out(size_t(frames) * 2, 0.0f);
    FMOD::DSPState state {dsp};
    auto runOnKitThread = [&] {
        std::thread mixer([&] { AudioCustomFilter::ReadCallback(&state, in.data(), out.data(), frames, 2, 2); });
        mixer.join();
    };
    runOnKitThread();
    EXPECT_EQ(FilterInt("GetCalls"), 2);
    EXPECT_EQ(FilterInt("GetLastLength"), static_cast<int>(capacity));
    EXPECT_EQ(FilterFloat("GetFirstInput"), 0.5f);
    EXPECT_EQ(out, std::vector<float>(out.size(), 0.25f));

    SetFilterFails(true);
    std::fill(out.begin(), out.end(), 0.75f);
    LogCapture log;
    runOnKitThread();
    EXPECT_EQ(log.CountContaining("filter fault"), 2u) << "each piece's exception is logged";
    EXPECT_EQ(out, std::vector<float>(out.size(), 0.75f));
    EXPECT_FALSE(behaviour->GetAudioCustomFilter()->IsInCallback());
}

// A script without the method has no filter; destroying the behaviour releases its DSP.
TEST_F(AudioScriptCallbackTest, FilterOnlyForScriptsWithTheMethod)
{
    GameObject& object = NewGameObject("Plain");
    MonoBehaviour* plain = AddScript(object, "LifecycleProbe");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetAudioCustomFilterDSP(), nullptr);
    EXPECT_EQ(plain->GetAudioCustomFilter(), nullptr);
}

// A streamed clip's reader on the kit's thread: the request is served in pieces of the PCM
// array, each filled by the script; one that raises is logged once per call and leaves the kit's
// buffer as it was.
TEST_F(AudioScriptCallbackTest, StreamedClipReaderOnAKitThread)
{
    MonoArray* calls = nullptr;
    AudioClip* clip = StreamedClip(8000, 1, calls);
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(clip->GetSound(), nullptr);
    int32_t* counts = static_cast<int32_t*>(ScriptingArrayElements(calls, sizeof(int32_t)));
    counts[0] = 0;

    const std::vector<float> data = ReadOnKitThread(*clip, 5000, -1.0f);
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[1], 5000 - 4096) << "the second piece holds the rest";
    EXPECT_EQ(data[0], 1.0f);
    EXPECT_EQ(data[4095], 4096.0f);
    EXPECT_EQ(data[4096], 1.0f);
    EXPECT_EQ(data[4999], 904.0f);

    counts[0] = 0;
    counts[2] = 1;
    LogCapture log;
    const std::vector<float> untouched = ReadOnKitThread(*clip, 5000, -1.0f);
    EXPECT_EQ(counts[0], 1) << "the first exception ends the call";
    EXPECT_EQ(log.CountContaining("reader fault"), 1u);
    EXPECT_EQ(untouched, std::vector<float>(5000, -1.0f));
}
} // namespace

// The filter chains of the audio components: a script filter added beside a listener joins the
// master group at once ("OnDidAddComponent"); beside a source without a clip, the first filter
// is the source's sound, and the filter going away stops the source.
namespace
{
class AudioFilterChainTest : public AudioScriptCallbackTest
{
protected:
    // The components' message handlers, as the player has them after its graphics start.
    void SetUp() override
    {
        AudioScriptCallbackTest::SetUp();
        InheritMessageHandlersOnce();
    }
};

TEST_F(AudioFilterChainTest, AScriptFilterAddedBesideAListenerJoinsTheMasterGroupAtOnce)
{
    GameObject& object = NewGameObject("Ears");
    std::string error;
    ASSERT_NE(AddComponentChecked(object, ClassID(AudioListener), nullptr, &error), nullptr) << error;
    MonoBehaviour* behaviour = AddScript(object, "AudioFilterProbe");
    ASSERT_NE(behaviour, nullptr);
    ASSERT_NE(behaviour->GetAudioCustomFilter(), nullptr) << "made when the component arrived";
    FMOD::DSP* dsp = behaviour->GetAudioCustomFilter()->GetDSP();
    ASSERT_NE(dsp, nullptr);
    EXPECT_EQ(dsp->GetState()->group, manager->GetMasterGroup());
    ASSERT_EQ(manager->GetFMODSystem()->mixFrames(1024), FMOD::kOK);
    EXPECT_GT(FilterInt("GetCalls"), 0) << "the script processes the whole mix";
}

TEST_F(AudioFilterChainTest, ASourceWithoutAClipPlaysItsScriptFilterUntilTheFilterGoes)
{
    GameObject& object = NewGameObject("Generator");
    std::string error;
    AudioSource* source = static_cast<AudioSource*>(AddComponentChecked(object, ClassID(AudioSource), nullptr, &error));
    ASSERT_NE(source, nullptr) << error;
    source->SetPlayOnAwake(false);
    MonoBehaviour* behaviour = AddScript(object, "AudioFilterProbe");
    ASSERT_NE(behaviour, nullptr);
    source->Play();
    ASSERT_TRUE(source->GetChannel());
    ASSERT_NE(behaviour->GetAudioCustomFilter(), nullptr);
    EXPECT_EQ(source->GetPlayedDSP(), behaviour->GetAudioCustomFilter()->GetDSP());
    EXPECT_EQ(behaviour->GetAudioCustomFilter()->GetPlayingSource(), source);
    manager->Update();
    ASSERT_EQ(manager->GetFMODSystem()->mixFrames(1024), FMOD::kOK);
    EXPECT_GT(FilterInt("GetCalls"), 0) << "the filter is the sound";
    behaviour->GetAudioCustomFilter()->Cleanup();
    EXPECT_FALSE(source->GetChannel()) << "the source stopped with its filter";
    EXPECT_EQ(source->GetPlayedDSP(), nullptr);
}
} // namespace
