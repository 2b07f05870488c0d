// A web download feeding a clip's sound through the kit's file callbacks: nothing received yet
// refuses the sound with 54; the open estimates the size from the received bytes and the
// progress (half the bytes at 0.5: twice their count); reads stop at what has arrived (22), a
// seek past the size or in a streaming clip is refused (20); a whole download makes the sound;
// a clip fed by a download that is not streaming is not ready before the download completes.
#include "Runtime/Audio/AudioWebStream.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "tests/Platform/FMOD/AudioFixtures.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace
{
// A download whose bytes the test hands over.
class FakeDownload final : public AudioWebStream
{
public:
    void Lock() override { m_Mutex.lock(); ++locks; }
    void Unlock() override { m_Mutex.unlock(); }
    const uint8_t* GetData() override { return bytes.data(); }
    size_t GetReceivedBytes() override { return received; }
    float GetProgress() override { return progress; }

    std::vector<uint8_t> bytes;
    size_t received = 0;
    float progress = 0.0f;
    int locks = 0;

private:
    std::mutex m_Mutex;
};

class AudioWebStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        AudioManager::SetOutputOptions(nullptr, true);
        m_Manager = static_cast<AudioManager*>(CreateObjectOfClass(ClassID(AudioManager), 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(m_Manager, nullptr);
        m_Manager->Reset();
        m_Manager->AfterLoad(kAfterLoadFromDisk);
        ASSERT_NE(m_Manager->GetFMODSystem(), nullptr);
        SetGameManager(kAudioManagerSlot, m_Manager);
    }
    void TearDown() override
    {
        SetGameManager(kAudioManagerSlot, nullptr);
        DeleteObjectWithLabel(m_Manager);
        AudioManager::SetOutputOptions(nullptr, false);
    }
    AudioManager* m_Manager = nullptr;
};
} // namespace

TEST_F(AudioWebStreamTest, NothingReceivedYetRefusesTheSoundWithNotReady)
{
    FakeDownload download;
    download.bytes = AudioFixtures::Wav(AudioFixtures::Sine(1000, 1, 22050, 440.0f), 1, 22050, 16);
    EXPECT_EQ(m_Manager->CreateFMODSoundFromWWW(&download, false, FMOD::kSoundTypeWAV, 0, 0, 0, false), nullptr);
    EXPECT_EQ(m_Manager->GetLastErrorCode(), FMOD::kErrNotReady);
    EXPECT_EQ(m_Manager->GetLastError(), FMOD::FMOD_ErrorString(FMOD::kErrNotReady));
    EXPECT_GT(download.locks, 0) << "read under the download's lock";

    // The whole download: a sample of the WAV's shape.
    download.received = download.bytes.size();
    download.progress = 1.0f;
    FMOD::Sound* sound = m_Manager->CreateFMODSoundFromWWW(&download, false, FMOD::kSoundTypeWAV, 0, 0, 0, false);
    ASSERT_NE(sound, nullptr) << m_Manager->GetLastError();
    unsigned frames = 0;
    sound->getLength(&frames, FMOD::kTimeUnitPCM);
    EXPECT_EQ(frames, 1000u);
    sound->release();
}

TEST_F(AudioWebStreamTest, TheCallbacksEstimateReadAndSeekOverWhatHasArrived)
{
    FakeDownload download;
    download.bytes.resize(200);
    for (size_t i = 0; i < download.bytes.size(); ++i)
        download.bytes[i] = uint8_t(i);
    download.received = 100;
    download.progress = 0.5f;
    void* userData = &download;
    unsigned size = 0;
    void* handle = nullptr;
    ASSERT_EQ(WWWStreamOpen(kWebStreamWholeName, 0, &size, &handle, &userData), FMOD::kOK);
    EXPECT_EQ(size, 200u) << "half the bytes at progress 0.5: twice their count";

    uint8_t buffer[64] = {};
    unsigned read = 0;
    EXPECT_EQ(WWWStreamRead(handle, buffer, 64, &read, nullptr), FMOD::kOK);
    EXPECT_EQ(read, 64u);
    EXPECT_EQ(buffer[63], 63);
    EXPECT_EQ(WWWStreamRead(handle, buffer, 64, &read, nullptr), FMOD::kErrEndOfFile) << "only 36 more have arrived";
    EXPECT_EQ(read, 36u);
    EXPECT_EQ(buffer[0], 64);
    EXPECT_EQ(WWWStreamSeek(handle, 150, nullptr), FMOD::kOK);
    EXPECT_EQ(WWWStreamRead(handle, buffer, 8, &read, nullptr), FMOD::kErrNotReady) << "position 150 has not arrived";
    EXPECT_EQ(WWWStreamSeek(handle, 201, nullptr), FMOD::kErrCannotSeek);
    EXPECT_EQ(WWWStreamClose(handle, nullptr), FMOD::kOK);

    // A streaming clip never seeks; without a stream or a handle the answer is 37.
    ASSERT_EQ(WWWStreamOpen(kWebStreamStreamingName, 0, &size, &handle, &userData), FMOD::kOK);
    EXPECT_EQ(WWWStreamSeek(handle, 0, nullptr), FMOD::kErrCannotSeek);
    EXPECT_EQ(WWWStreamClose(handle, nullptr), FMOD::kOK);
    void* none = nullptr;
    EXPECT_EQ(WWWStreamOpen(kWebStreamWholeName, 0, &size, &handle, &none), FMOD::kErrInvalidParam);
    EXPECT_EQ(WWWStreamRead(nullptr, buffer, 8, &read, nullptr), FMOD::kErrInvalidParam);
    EXPECT_EQ(WWWStreamSeek(nullptr, 0, nullptr), FMOD::kErrInvalidParam);
    EXPECT_EQ(WWWStreamClose(nullptr, nullptr), FMOD::kErrInvalidParam);
}

TEST_F(AudioWebStreamTest, AWholeWebClipIsReadyOnlyOnceTheDownloadIsComplete)
{
    FakeDownload download;
    download.bytes = AudioFixtures::Wav(AudioFixtures::Sine(1000, 2, 22050, 440.0f), 2, 22050, 16);
    download.received = download.bytes.size() / 2;
    download.progress = 0.5f;
    AudioClip* clip = static_cast<AudioClip*>(CreateObjectOfClass(ClassID(AudioClip), 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(clip, nullptr);
    clip->Reset();
    clip->SetWebStream(&download, false);
    EXPECT_EQ(clip->CalculateFMODMode() & FMOD::kModeCreateStream, FMOD::kModeCreateStream);
    EXPECT_FALSE(clip->ReadyToPlay());
    EXPECT_EQ(clip->GetLoadState(), 3);
    EXPECT_EQ(download.locks, 0) << "no sound is tried before the download is complete";

    download.received = download.bytes.size();
    download.progress = 1.0f;
    EXPECT_TRUE(clip->ReadyToPlay()) << m_Manager->GetLastError();
    EXPECT_EQ(clip->GetLoadState(), 0);
    EXPECT_EQ(clip->GetChannels(), 2);
    EXPECT_EQ(clip->GetFrequency(), 22050);
    EXPECT_TRUE(clip->CreateChannel());
    DeleteObjectWithLabel(clip);
}

// The movie's decoder queues 16-bit mono samples; the clip's endless stream takes exactly what it
// asks for from the front while enough is queued, and nothing otherwise.
TEST_F(AudioWebStreamTest, AMovieFedClipStreamsItsQueueFromTheFront)
{
    AudioClip* clip = static_cast<AudioClip*>(CreateObjectOfClass(ClassID(AudioClip), 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(clip, nullptr);
    clip->Reset();
    const int movie = 0;   // the movie itself is the decoder's; the clip only refers to it
    clip->SetMovie(&movie);
    EXPECT_TRUE(clip->IsExternallyFed());

    // The queue: exact takes from the front, the rest moved forward; too few bytes take nothing.
    const int16_t samples[] = {1, 2, 3, 4};
    clip->QueueMovieAudio(samples, sizeof(samples));
    int16_t taken[4] = {};
    EXPECT_FALSE(clip->TakeMovieAudio(taken, 10));
    ASSERT_TRUE(clip->TakeMovieAudio(taken, 4));
    EXPECT_EQ(taken[0], 1);
    EXPECT_EQ(taken[1], 2);
    ASSERT_TRUE(clip->TakeMovieAudio(taken, 4));
    EXPECT_EQ(taken[0], 3);
    EXPECT_EQ(taken[1], 4);
    EXPECT_FALSE(clip->TakeMovieAudio(taken, 2));

    ASSERT_TRUE(clip->ReadyToPlay()) << m_Manager->GetLastError();
    EXPECT_EQ(clip->GetFrequency(), 22050);
    EXPECT_EQ(clip->GetChannels(), 1);
    EXPECT_TRUE(clip->IsStream());
    EXPECT_EQ(clip->GetSampleCount(), 0) << "a movie-fed clip reports no length";
    EXPECT_EQ(clip->GetLengthSeconds(), 0.0f);

    // Played, the stream drains what the decoder queued.
    const std::vector<int16_t> second(22050, 100);
    clip->QueueMovieAudio(second.data(), second.size() * sizeof(int16_t));
    FMOD::Channel channel = clip->CreateChannel();
    ASSERT_TRUE(channel);
    ASSERT_EQ(channel.setPaused(false), FMOD::kOK);
    m_Manager->AdvanceMix(0.5);
    std::vector<int16_t> rest(second.size());
    EXPECT_FALSE(clip->TakeMovieAudio(rest.data(), rest.size() * sizeof(int16_t))) << "the stream took from the queue";

    clip->SetMovie(nullptr);
    EXPECT_FALSE(clip->IsExternallyFed());
    DeleteObjectWithLabel(clip);
}
