// The audio clip's stored form (class version 4): the exact bytes after the name (format,
// type, the two flags, alignment, load mode, the encoded file image and alignment), the bytes
// kept through a read and a second write, a stream cut short read as far as it goes, the type
// tree's field names; and the clip and the source made by their classes' factories.
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"

#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"
#include "tools/databuilder/GameResourcesBuilder.h"

#include <string>

using namespace TransferTest;

namespace
{
class AudioClipTransferTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeEngineClassesOnce(); }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DeleteObjectWithLabel(object);
    }
    template<class T>
    T& Make()
    {
        Object* object = CreateObjectOfClass(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        EXPECT_NE(object, nullptr);
        object->Reset();
        m_Objects.push_back(object);
        return *static_cast<T*>(object);
    }
    static Bytes Write(AudioClip& clip)
    {
        dynamic_array<uint8_t> data;
        WriteObjectToVector(clip, data, 0);
        return ToBytes(data);
    }
    static void Read(AudioClip& clip, const Bytes& bytes) { ReadObjectFromVector(clip, ToArray(bytes), 0); }

private:
    std::vector<Object*> m_Objects;
};

const uint8_t kImage[] = {'R', 'I', 'F', 'F', 1, 2, 3, 4, 5};   // 9 bytes: padded to 12
}

TEST_F(AudioClipTransferTest, TheStoredFormIsTheNamedPartThenTheClipsFieldsWithTheirAlignment)
{
    AudioClip& clip = Make<AudioClip>();
    clip.SetName("Sounds/7");
    clip.SetAudioData(kImage, sizeof(kImage), 20, 2, false, 1);
    StreamBuilder expected;
    expected.Str("Sounds/7").I32(2).I32(20).U8(0).U8(0).Pad().I32(1).I32(sizeof(kImage)).Raw(kImage, sizeof(kImage)).Pad();
    EXPECT_TRUE(SameBytes(expected.Get(), Write(clip)));

    // A new clip: 3D, no hardware, decoded at load, no data.
    AudioClip& fresh = Make<AudioClip>();
    StreamBuilder empty;
    empty.Str("").I32(0).I32(0).U8(1).U8(0).Pad().I32(0).I32(0);
    EXPECT_TRUE(SameBytes(empty.Get(), Write(fresh)));
}

TEST_F(AudioClipTransferTest, ReadingKeepsEveryFieldAndTheBytes)
{
    AudioClip& source = Make<AudioClip>();
    source.SetName("Music");
    source.SetAudioData(kImage, sizeof(kImage), 13, 5, true, 2);
    const Bytes written = Write(source);
    AudioClip& copy = Make<AudioClip>();
    Read(copy, written);
    EXPECT_EQ(std::string(copy.GetName()), "Music");
    EXPECT_EQ(copy.GetSoundType(), 13);
    EXPECT_EQ(copy.GetSampleFormat(), 5);
    EXPECT_TRUE(copy.Is3D());
    EXPECT_FALSE(copy.UsesHardware());
    EXPECT_EQ(copy.GetLoadMode(), 2);
    EXPECT_EQ(Bytes(copy.GetAudioData().begin(), copy.GetAudioData().end()), Bytes(std::begin(kImage), std::end(kImage)));
    EXPECT_TRUE(SameBytes(written, Write(copy)));
}

// A byte count beyond the stream reads no data (logged by the reader); the fields before it
// are read.
TEST_F(AudioClipTransferTest, AStreamCutShortReadsWhatItHolds)
{
    AudioClip& source = Make<AudioClip>();
    source.SetAudioData(kImage, sizeof(kImage), 20, 2, false, 0);
    Bytes written = Write(source);
    written.resize(written.size() - 8);
    AudioClip& copy = Make<AudioClip>();
    Read(copy, written);
    EXPECT_EQ(copy.GetSoundType(), 20);
    EXPECT_TRUE(copy.GetAudioData().empty());
}

TEST_F(AudioClipTransferTest, TheTypeTreeNamesTheFieldsInOrder)
{
    AudioClip& clip = Make<AudioClip>();
    TypeTree tree;
    GenerateTypeTree(clip, tree, 0);
    EXPECT_EQ(tree.m_Type, "AudioClip");
    EXPECT_EQ(tree.m_Version, 4);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str());
    EXPECT_EQ(names, (std::vector<std::string>{"m_Name:string", "m_Format:SInt32", "m_Type:SInt32", "m_3D:bool", "m_UseHardware:bool",
                                                "m_Stream:int", "m_AudioData:vector"}));
    const TypeTree* data = FindTypeTreeNodeByPath(tree, "m_AudioData.Array.data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->m_Type, "UInt8");
}

// The game's sound files as the data builder makes them: a 44-byte WAV header (16-bit mono at
// the table's rate) and the samples, effects shorter than music.
TEST_F(AudioClipTransferTest, TheGamesSoundsAreWavFiles)
{
    const std::string effect = DataBuilder::MakeGameSoundWAV(7), music = DataBuilder::MakeGameSoundWAV(80);
    EXPECT_EQ(effect.size(), 44u + 2u * DataBuilder::kGameEffectFrames);
    EXPECT_EQ(music.size(), 44u + 2u * DataBuilder::kGameMusicFrames);
    EXPECT_EQ(effect.substr(0, 4), "RIFF");
    EXPECT_EQ(effect.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(effect.substr(36, 4), "data");
    auto u32 = [&effect](size_t at) {
        return uint32_t(uint8_t(effect[at])) | uint32_t(uint8_t(effect[at + 1])) << 8 | uint32_t(uint8_t(effect[at + 2])) << 16 |
               uint32_t(uint8_t(effect[at + 3])) << 24;
    };
    EXPECT_EQ(u32(4), effect.size() - 8);
    EXPECT_EQ(u32(24), uint32_t(DataBuilder::kGameSoundRate));
    EXPECT_EQ(u32(40), effect.size() - 44);
    EXPECT_NE(DataBuilder::MakeGameSoundWAV(8), effect) << "each id its own tone";
}

// The source is made by its factory (as AddComponent makes it) and keeps its one-shots until
// Stop.
TEST_F(AudioClipTransferTest, TheSourceIsMadeByItsClass)
{
    AudioSource& source = Make<AudioSource>();
    EXPECT_EQ(source.GetClassID(), ClassID(AudioSource));
    EXPECT_TRUE(source.IsDerivedFrom(ClassID(AudioBehaviour)));
    EXPECT_TRUE(source.GetOneShots().empty());
}
