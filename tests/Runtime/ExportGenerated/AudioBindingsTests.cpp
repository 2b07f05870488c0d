// The AudioClip and AudioSource bindings over the audio system,
// area lands), called through the runtime as scripts call them: clips made by scripts, their
// samples (an array holds length / channels frames), one-shot plays and the volume.
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "tests/Runtime/BaseClasses/GameObjectTestSupport.h"
#include "tests/Runtime/ExportGenerated/BindingsProbeTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
class AudioBindingsTest : public BindingsProbeTest
{
protected:
    // Script clips are kit sounds: an audio manager mixing into a WAV file on the manual clock
    // (no device), unless the engine already has one.
    void SetUp() override
    {
        BindingsProbeTest::SetUp();
        if (GetAudioManagerPtr() == nullptr)
        {
            AudioManager::SetOutputOptions((folder / "mix.wav").c_str(), true);
            manager = static_cast<AudioManager*>(CreateObjectOfClass(ClassID(AudioManager), 0, kMemBaseObject, kCreateObjectDefault));
            ASSERT_NE(manager, nullptr);
            manager->Reset();
            manager->AfterLoad(kAfterLoadFromDisk);
            SetGameManager(kAudioManagerSlot, manager);
        }
        ASSERT_NE(GetAudioManager().GetFMODSystem(), nullptr);
    }
    void TearDown() override
    {
        for (Object* object : made)
            DeleteObjectWithLabel(object);
        made.clear();
        if (gameObject != nullptr)
            DestroyHierarchy(gameObject);
        if (manager != nullptr)
        {
            SetGameManager(kAudioManagerSlot, nullptr);
            DeleteObjectWithLabel(manager);
            AudioManager::SetOutputOptions(nullptr, false);
            manager = nullptr;
        }
        BindingsProbeTest::TearDown();
    }

    // AudioClip.Create(name, frames, channels, frequency, false, stream) from managed code.
    MonoObject* CreateClip(const char* name, int frames, int channels, int frequency, bool stream)
    {
        MonoBoolean is3D = 0;
        MonoBoolean streamed = stream ? 1 : 0;
        void* arguments[] = {name != nullptr ? ScriptingStringNew(name) : nullptr, &frames, &channels, &frequency, &is3D, &streamed};
        MonoObject* clip = Call("AudioClip", "Create", arguments, 6);
        if (AudioClip* native = clip != nullptr ? static_cast<AudioClip*>(GetCachedPtrFromScriptingWrapper(clip)) : nullptr)
            made.push_back(native);
        return clip;
    }

    int IntProperty(MonoObject* self, const char* getter)
    {
        MonoObject* boxed = Call("AudioClip", getter, self, nullptr, 0);
        return boxed != nullptr ? *static_cast<int*>(mono_object_unbox(boxed)) : -1;
    }

    void SetData(MonoObject* clip, MonoArray* data, int offset)
    {
        void* arguments[] = {data, &offset};
        Call("AudioClip", "SetData", clip, arguments, 2);
    }

    std::vector<float> GetData(MonoObject* clip, int count, int offset)
    {
        MonoArray* data = Floats(count);
        void* arguments[] = {data, &offset};
        Call("AudioClip", "GetData", clip, arguments, 2);
        return Read(data);
    }

    // An AudioSource on an active game object, and its wrapper.
    MonoObject* NewSource()
    {
        gameObject = NewGameObjectWithTransform("AbSourceHolder");
        gameObject->Activate();
        void* memory = MIREL_MALLOC(kMemBaseObject, sizeof(AudioSource));
        source = new (memory) AudioSource(kMemBaseObject, kCreateObjectDefault);
        Object::AssignNewInstanceID(source);
        gameObject->AddComponentInternal(source);
        return GetScriptingWrapper(source);
    }

    void PlayOneShot(MonoObject* sourceWrapper, MonoObject* clip, float scale)
    {
        void* arguments[] = {clip, &scale};
        Call("AudioSource", "PlayOneShot", sourceWrapper, arguments, 2);
    }

    std::vector<Object*> made;
    GameObject* gameObject = nullptr;
    AudioSource* source = nullptr;
    TempFolder folder;
    AudioManager* manager = nullptr;   // made here, or null when the engine has one
};
}

TEST_F(AudioBindingsTest, ScriptClip_HasTheGivenShape)
{
    MonoObject* clip = CreateClip("AbShape", 8, 2, 8000, false);
    ASSERT_NE(clip, nullptr) << raised;
    EXPECT_EQ(IntProperty(clip, "get_samples"), 8);
    EXPECT_EQ(IntProperty(clip, "get_channels"), 2);
    EXPECT_EQ(IntProperty(clip, "get_frequency"), 8000);
    EXPECT_TRUE(CallBool("AudioClip", "get_isReadyToPlay", clip));
    MonoObject* length = Call("AudioClip", "get_length", clip, nullptr, 0);
    ASSERT_NE(length, nullptr);
    EXPECT_FLOAT_EQ(*static_cast<float*>(mono_object_unbox(length)), 0.001f);
    EXPECT_EQ(CallString("Object", "get_name", clip), "AbShape");
    EXPECT_EQ(GetData(clip, 16, 0), std::vector<float>(16, 0.0f)) << "a new clip is silent";

    const int32_t before = Object::FindAllDerivedObjects(ClassID(AudioClip), nullptr, false);
    CreateClip(nullptr, 8, 2, 8000, false);
    EXPECT_EQ(raised.rfind("System.NullReferenceException", 0), 0u) << raised;
    EXPECT_EQ(Object::FindAllDerivedObjects(ClassID(AudioClip), nullptr, false), before) << "a null name creates nothing";
}

// The frames written and read are the array's length over the channel count; more frames than
// the clip holds are cut to its length (reported), a range past the end continues at the start,
// an offset beyond the clip writes nothing (the kit's refusal reported), and the rest of the clip
// is left as it was.
TEST_F(AudioBindingsTest, SetAndGetData_FramesAreLengthOverChannels)
{
    struct Case
    {
        const char* name;
        int channels;
        int floats;
        int offset;
        const char* logged;   // "" for nothing
    };
    const Case cases[] = {
        {"10 floats on 2 channels write 5 frames", 2, 10, 1, ""},
        {"an odd float is no frame", 2, 9, 0, ""},
        {"4 channels", 4, 16, 2, ""},
        {"past the end continues at the start", 2, 10, 6, ""},
        {"more frames than the clip are cut", 1, 11, 0, "Data too long to fit the audioclip: AbData. 3 sample(s) discarded"},
        {"past the end and cut", 1, 10, 5, "Data too long to fit the audioclip: AbData. 2 sample(s) discarded"},
        {"at the end nothing is written", 1, 4, 8, "An invalid parameter was passed to this function. "},
        {"a negative offset writes nothing", 2, 4, -1, "Cannot set data of the AudioClip AbData: negative offset (-1)"},
    };
    const int frames = 8;
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        MonoObject* clip = CreateClip("AbData", frames, each.channels, 44100, false);
        ASSERT_NE(clip, nullptr) << raised;
        std::vector<float> values;
        for (int i = 0; i < each.floats; ++i)
            values.push_back(static_cast<float>(i + 1));
        MonoArray* data = Floats(each.floats);
        std::copy(values.begin(), values.end(), static_cast<float*>(ScriptingArrayElements(data, sizeof(float))));

        LogCapture log;
        SetData(clip, data, each.offset);
        EXPECT_EQ(raised, "");
        if (each.logged[0] != '\0')
            EXPECT_TRUE(log.Contains(each.logged)) << (log.Count() > 0 ? log.Entries()[0].message : "nothing logged");
        else
            EXPECT_EQ(log.Count(), 0u);

        // The oracle: the clip as interleaved floats, written frame by frame.
        std::vector<float> expected(frames * each.channels, 0.0f);
        const int whole = std::min(each.floats / each.channels, frames);
        for (int frame = 0; frame < whole && each.offset >= 0 && each.offset < frames; ++frame)
            for (int c = 0; c < each.channels; ++c)
                expected[((each.offset + frame) % frames) * each.channels + c] = values[frame * each.channels + c];
        EXPECT_EQ(GetData(clip, frames * each.channels, 0), expected);
    }
}

// A read that runs past the end continues at the clip's start; an array longer than the clip
// gets the clip's frames (reported) and keeps the rest.
TEST_F(AudioBindingsTest, GetDataPastTheEnd_WrapsAndALongerArrayGetsTheClip)
{
    MonoObject* clip = CreateClip("AbRead", 4, 1, 8000, false);
    ASSERT_NE(clip, nullptr) << raised;
    SetData(clip, Floats({0.125f, 0.25f, 0.375f, 0.5f}), 0);
    {
        LogCapture log;
        EXPECT_EQ(GetData(clip, 4, 2), (std::vector<float>{0.375f, 0.5f, 0.125f, 0.25f}));
        EXPECT_EQ(log.Count(), 0u);
    }
    LogCapture log;
    MonoArray* longer = Floats({9, 9, 9, 9, 9, 9});
    void* arguments[] = {longer, nullptr};
    int offset = 0;
    arguments[1] = &offset;
    Call("AudioClip", "GetData", clip, arguments, 2);
    EXPECT_EQ(Read(longer), (std::vector<float>{0.125f, 0.25f, 0.375f, 0.5f, 9, 9}));
    EXPECT_TRUE(log.Contains("Data longer than the AudioClip: AbRead. 4 sample(s) copied"));
}

TEST_F(AudioBindingsTest, StreamedAndUnmadeClips_RefuseTheirData)
{
    MonoObject* streamed = CreateClip("AbStream", 8, 1, 8000, true);
    ASSERT_NE(streamed, nullptr) << raised;
    {
        LogCapture log;
        SetData(streamed, Floats(4), 0);
        GetData(streamed, 4, 0);
        EXPECT_TRUE(log.Contains("Cannot set data on streamed sample"));
        EXPECT_TRUE(log.Contains("Cannot get data from streamed sample"));
    }

    // A clip without its sound (never initialised) has no channels: its arrays hold no frames.
    MonoObject* bare = Call("AudioClip", "Construct_Internal");
    ASSERT_NE(bare, nullptr) << raised;
    made.push_back(static_cast<AudioClip*>(GetCachedPtrFromScriptingWrapper(bare)));
    EXPECT_FALSE(CallBool("AudioClip", "get_isReadyToPlay", bare));
    {
        LogCapture log;
        MonoArray* data = Floats({5, 6});
        SetData(bare, data, 0);
        EXPECT_EQ(raised, "");
        EXPECT_TRUE(log.Contains("it has no sound yet"));
        EXPECT_EQ(Read(data), (std::vector<float>{5, 6}));
    }

    // Counts that are not positive make no sound.
    LogCapture log;
    MonoObject* invalid = CreateClip("AbInvalid", 8, 0, 8000, false);
    ASSERT_NE(invalid, nullptr) << raised;
    EXPECT_FALSE(CallBool("AudioClip", "get_isReadyToPlay", invalid));
    EXPECT_TRUE(log.Contains("Could not create the AudioClip AbInvalid"));

    // A channel layout the kit cannot mix makes no sound either, with the kit's reason.
    LogCapture refused;
    MonoObject* threeChannels = CreateClip("AbThree", 8, 3, 8000, false);
    ASSERT_NE(threeChannels, nullptr) << raised;
    EXPECT_FALSE(CallBool("AudioClip", "get_isReadyToPlay", threeChannels));
    EXPECT_TRUE(refused.Contains("Could not create the AudioClip AbThree: An invalid parameter was passed to this function. "));

    SetData(streamed, nullptr, 0);
    EXPECT_EQ(raised, "System.NullReferenceException");
}

TEST_F(AudioBindingsTest, Source_OneShotsVolumeAndStop)
{
    MonoObject* sourceWrapper = NewSource();
    MonoObject* clip = CreateClip("AbShot", 8, 1, 8000, false);
    ASSERT_NE(clip, nullptr) << raised;

    void* shortForm[] = {clip};
    Call("AudioSource", "PlayOneShot", sourceWrapper, shortForm, 1);
    EXPECT_EQ(raised, "");
    PlayOneShot(sourceWrapper, clip, 0.5f);
    ASSERT_EQ(source->GetOneShots().size(), 2u);
    EXPECT_EQ(source->GetOneShots()[0]->volumeScale, 1.0f) << "the short form plays at scale 1";
    EXPECT_EQ(source->GetOneShots()[1]->volumeScale, 0.5f);
    EXPECT_EQ(source->GetOneShots()[0]->clip.GetInstanceID(), GetCachedPtrFromScriptingWrapper(clip)->GetInstanceID());

    struct Case
    {
        float set;
        float expected;
    };
    const Case volumes[] = {{0.25f, 0.25f}, {1.5f, 1.0f}, {-2.0f, 0.0f}, {1.0f, 1.0f}};
    for (const Case& each : volumes)
    {
        SCOPED_TRACE(each.set);
        float value = each.set;
        void* arguments[] = {&value};
        Call("AudioSource", "set_volume", sourceWrapper, arguments, 1);
        MonoObject* boxed = Call("AudioSource", "get_volume", sourceWrapper, nullptr, 0);
        ASSERT_NE(boxed, nullptr);
        EXPECT_EQ(*static_cast<float*>(mono_object_unbox(boxed)), each.expected);
        float channelVolume = -1.0f;
        source->GetOneShots()[1]->channel.getVolume(&channelVolume);
        EXPECT_EQ(channelVolume, each.expected * 0.5f) << "the one-shot's channel plays at volume x scale";
    }

    Call("AudioSource", "Stop", sourceWrapper, nullptr, 0);
    EXPECT_EQ(raised, "");
    EXPECT_TRUE(source->GetOneShots().empty()) << "Stop ends every one-shot";

    // A null or destroyed clip plays nothing and raises nothing.
    PlayOneShot(sourceWrapper, nullptr, 1.0f);
    EXPECT_EQ(raised, "");
    AudioClip* native = static_cast<AudioClip*>(GetCachedPtrFromScriptingWrapper(clip));
    made.erase(std::find(made.begin(), made.end(), native));
    DeleteObjectWithLabel(native);
    PlayOneShot(sourceWrapper, clip, 1.0f);
    EXPECT_EQ(raised, "");
    EXPECT_TRUE(source->GetOneShots().empty());
}

TEST_F(AudioBindingsTest, DisabledSource_PlaysNothing_AndShortcutsFindIt)
{
    MonoObject* sourceWrapper = NewSource();
    MonoObject* clip = CreateClip("AbOff", 8, 1, 8000, false);
    ASSERT_NE(clip, nullptr) << raised;
    source->SetEnabled(false);
    LogCapture log;
    PlayOneShot(sourceWrapper, clip, 1.0f);
    EXPECT_TRUE(log.Contains("Can not play a disabled audio source"));
    EXPECT_TRUE(source->GetOneShots().empty());

    MonoObject* holder = GetScriptingWrapper(gameObject);
    EXPECT_EQ(Call("GameObject", "get_audio", holder, nullptr, 0), sourceWrapper);
    MonoObject* transform = GetScriptingWrapper(gameObject->QueryComponent<Transform>());
    EXPECT_EQ(Call("Component", "get_audio", transform, nullptr, 0), sourceWrapper);

    // A source on an inactive game object is as good as disabled.
    source->SetEnabled(true);
    gameObject->Deactivate();
    log.Clear();
    PlayOneShot(sourceWrapper, clip, 1.0f);
    EXPECT_TRUE(log.Contains("Can not play a disabled audio source"));
    EXPECT_TRUE(source->GetOneShots().empty());
}

// Create installs the callbacks before the engine makes the sound: a clip that is not streamed
// is filled by its reader right then; a streamed one is read later, so its reader waits. Both
// callbacks answer the engine's calls by name afterwards.
TEST_F(AudioBindingsTest, ScriptClip_CallbacksAreInPlaceWhenTheSoundIsMade)
{
    for (bool stream : {false, true})
    {
        SCOPED_TRACE(stream ? "streamed" : "not streamed");
        MonoArray* calls = ScriptingArrayNew(mono_get_int32_class(), 3);
        int frames = 3;
        int channels = 2;
        MonoBoolean streamed = stream ? 1 : 0;
        void* arguments[] = {ScriptingStringNew("AbCallbacks"), &frames, &channels, &streamed, calls};
        MonoObject* clip = InvokeTestStatic("AudioClipProbe", "CreateWithCallbacks", arguments, 5);
        ASSERT_NE(clip, nullptr);
        ASSERT_EQ(mono_object_get_class(clip), EngineClass("AudioClip")) << DescribeManagedException(clip);
        made.push_back(static_cast<AudioClip*>(GetCachedPtrFromScriptingWrapper(clip)));
        const int32_t* counts = static_cast<const int32_t*>(ScriptingArrayElements(calls, sizeof(int32_t)));
        EXPECT_EQ(counts[0], stream ? 0 : 1);
        if (!stream)
        {
            EXPECT_EQ(GetData(clip, 6, 0), (std::vector<float> {1, 2, 3, 4, 5, 6})) << "all frames of both channels";
        }

        MonoArray* more = Floats(2);
        void* reader[] = {more};
        Call("AudioClip", "InvokePCMReaderCallback_Internal", clip, reader, 1);
        EXPECT_EQ(raised, "");
        EXPECT_EQ(Read(more), (std::vector<float> {1, 2}));
        int position = 5;
        void* setPosition[] = {&position};
        Call("AudioClip", "InvokePCMSetPositionCallback_Internal", clip, setPosition, 1);
        EXPECT_EQ(counts[0], stream ? 1 : 2);
        EXPECT_EQ(counts[1], 1);
        EXPECT_EQ(counts[2], 5);
    }
}
