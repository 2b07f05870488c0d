/*
 * Builds two player Data folders for audio tests, each one level plus a shared asset file holding
 * its clips. Clip bytes are synthesised in memory: tones go through libsndfile, whose virtual I/O
 * callbacks write into a growing vector, and the tracker module is assembled by hand. Each writer
 * first stores the finished images in clip assets, then assigns those to the shared file, adds the
 * level's managers and objects, and last writes the files to the folder. Any step that fails ends
 * the writer with false.
 */
#include "tools/databuilder/AudioLevelDataBuilder.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Utilities/File.h"
#include "tools/databuilder/LevelDataBuilder.h"
#include "tools/databuilder/LitSceneDataBuilder.h"
#include "tools/databuilder/PlayerDataBuilder.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace DataBuilder
{
    namespace
    {
        const float kAudioLevelAmbient[3] = { 0.0f, 0.0f, 0.0f };

        // Samples are interleaved at half amplitude, and channel c sounds at (c + 1) times hz. A
        // stereo tone at 440 therefore holds 440 Hz in the first channel and 880 Hz in the second,
        // so swapped or merged channels can be told apart.
        std::vector<float> Tone(int frames, int channels, int rate, float hz)
        {
            std::vector<float> samples(size_t(frames) * size_t(channels));
            for (int i = 0; i < frames; ++i)
                for (int c = 0; c < channels; ++c)
                    samples[size_t(i) * channels + c] = 0.5f * std::sin(6.2831853f * hz * (c + 1) * float(i) / float(rate));
            return samples;
        }

        // libsndfile writing into a growing byte vector.
        struct MemoryFile
        {
            std::vector<uint8_t> bytes;
            // Shared by reading, writing and seeking, as in an ordinary file. It may lie beyond
            // the end of bytes, because seeking clamps only at zero.
            sf_count_t position = 0;
        };
        sf_count_t FileLength(void* user) { return sf_count_t(static_cast<MemoryFile*>(user)->bytes.size()); }
        sf_count_t FileSeek(sf_count_t offset, int whence, void* user)
        {
            MemoryFile& f = *static_cast<MemoryFile*>(user);
            // Any whence other than SEEK_SET and SEEK_CUR counts from the end.
            const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f.position : sf_count_t(f.bytes.size());
            f.position = std::max<sf_count_t>(0, base + offset);
            return f.position;
        }
        sf_count_t FileRead(void* buffer, sf_count_t count, void* user)
        {
            MemoryFile& f = *static_cast<MemoryFile*>(user);
            // At or past the end the count comes out as 0, which libsndfile takes as end of file.
            const sf_count_t n = std::max<sf_count_t>(0, std::min<sf_count_t>(count, sf_count_t(f.bytes.size()) - f.position));
            std::memcpy(buffer, f.bytes.data() + f.position, size_t(n));
            f.position += n;
            return n;
        }
        sf_count_t FileWrite(const void* buffer, sf_count_t count, void* user)
        {
            MemoryFile& f = *static_cast<MemoryFile*>(user);
            // Grows only when the write passes the end, so going back to rewrite a header keeps
            // the data after it: 44 bytes at position 0 of a 1000-byte file leave 1000 bytes. A
            // gap left by an earlier seek is filled with zeros.
            if (size_t(f.position + count) > f.bytes.size())
                f.bytes.resize(size_t(f.position + count));
            std::memcpy(f.bytes.data() + f.position, buffer, size_t(count));
            f.position += count;
            return count;
        }
        sf_count_t FileTell(void* user) { return static_cast<MemoryFile*>(user)->position; }

        // The tone encoded by libsndfile in `format`; empty when it cannot.
        std::vector<uint8_t> Encode(const std::vector<float>& samples, int channels, int rate, int format)
        {
            MemoryFile file;
            SF_VIRTUAL_IO io{ &FileLength, &FileSeek, &FileRead, &FileWrite, &FileTell };
            SF_INFO info{};
            info.channels = channels;
            info.samplerate = rate;
            info.format = format;
            SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &file);
            // A libsndfile build without the requested encoder ends up here, and the empty result
            // makes the caller fail.
            if (sf == nullptr)
                return {};
            // The count is in frames, not single values: 44100 floats in two channels are 22050
            // frames.
            sf_writef_float(sf, samples.data(), sf_count_t(samples.size() / size_t(channels)));
            // Closing must come before the bytes are returned, since it flushes the encoder and
            // completes the header through the callbacks. It also needs file and io still alive.
            sf_close(sf);
            return file.bytes;
        }

        // A four-channel module ("M.K."): one pattern whose first row plays a looped square wave.
        std::vector<uint8_t> Module()
        {
            // The layout is positional: 20 title bytes, 31 headers of 30, 2 song bytes and 128
            // orders put the "M.K." tag at offset 1080, where players look for it. Adding or
            // dropping a byte before it breaks the module.
            std::vector<uint8_t> out(20, 0);
            std::memcpy(out.data(), "audio level", 11);
            const int sampleWords = 32;
            for (int s = 0; s < 31; ++s)
            {
                std::vector<uint8_t> header(30, 0);
                // All 31 headers must be present even though one sample is used. In the others the
                // length stays 0 and the loop length is one word, the format's way of saying no
                // loop.
                if (s == 0)
                {
                    std::memcpy(header.data(), "square", 6);
                    header[23] = sampleWords;      // length in words, big-endian
                    header[25] = 64;               // volume
                    header[29] = uint8_t(sampleWords);   // the loop is the whole sample
                }
                else
                    header[29] = 1;
                out.insert(out.end(), header.begin(), header.end());
            }
            out.push_back(1);     // song length
            out.push_back(127);
            out.insert(out.end(), 128, 0);   // orders
            out.insert(out.end(), { 'M', '.', 'K', '.' });
            // 64 rows of 4 channels with 4 bytes per note, 1024 bytes in all; zero bytes mean no
            // note.
            std::vector<uint8_t> pattern(64 * 4 * 4, 0);
            const int period = 428;
            // The period is split over two bytes: 428 is 0x1AC, giving 0x01 and 0xAC. The upper
            // half of the first byte belongs to the sample number and stays 0 here.
            pattern[0] = uint8_t(period >> 8);
            pattern[1] = uint8_t(period & 0xFF);
            pattern[2] = 0x10;    // sample 1
            out.insert(out.end(), pattern.begin(), pattern.end());
            // Signed 8-bit data: 32 bytes at +96, then 32 at -96, one cycle of the square wave.
            // The 64 bytes must match the 32 words declared in the header.
            for (int i = 0; i < sampleWords * 2; ++i)
                out.push_back(i < sampleWords ? 0x60 : 0xA0);
            return out;
        }

        // The module is picked first because its table entry has zero channels, rate and frames,
        // which no tone could be made from. Type 13 becomes MPEG and every other type a 16-bit
        // WAV, so the streamed clip is WAV too.
        std::vector<uint8_t> ClipImage(const AudioLevelClip& clip)
        {
            if (clip.soundType == 12)
                return Module();
            const std::vector<float> tone = Tone(clip.frames, clip.channels, clip.frequency, 440.0f);
            return clip.soundType == 13 ? Encode(tone, clip.channels, clip.frequency, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III)
                                        : Encode(tone, clip.channels, clip.frequency, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        }
    }

    bool WriteAudioLevelPlayerData(const std::string& folder)
    {
        ObjectStore store;
        FileSet files;
        const std::string level = "mainData", shared = "sharedassets0.assets";
        std::vector<Object*> assets;
        for (const AudioLevelClip& described : kAudioLevelClips)
        {
            AudioClip* clip = static_cast<AudioClip*>(store.MakeAsset(ClassID(AudioClip), described.name));
            const std::vector<uint8_t> image = ClipImage(described);
            // One clip that cannot be encoded fails the whole level, before the folder is written.
            if (clip == nullptr || image.empty())
                return false;
            clip->SetAudioData(image.data(), image.size(), described.soundType, 0, false, described.loadMode);
            assets.push_back(clip);
        }
        if (!WriteSceneAssets(store, files, shared, assets) || !AddLevelManagers(store, files, level, kAudioLevelAmbient, nullptr))
            return false;
        GameObject& cameraObject = store.MakeGameObject("Camera");
        Camera* camera = static_cast<Camera*>(store.AddComponent(cameraObject, ClassID(Camera)));
        if (camera == nullptr)
            return false;
        camera->SetClearFlags(Camera::kSolidColor);
        files.AddHierarchy(level, cameraObject);

        MainDataDescription mainData;
        mainData.levels = { "Levels/Audio.level" };
        // The shared file is written only once the folder has been. If that last write fails, the
        // files already there are left in place.
        return WritePlayerDataFolder(mainData, files.Describe(level), folder) && files.Write(shared, JoinPath(folder, shared));
    }

    bool WriteAudioSourceLevelPlayerData(const std::string& folder, float distance)
    {
        ObjectStore store;
        FileSet files;
        const std::string level = "mainData", shared = "sharedassets0.assets";
        std::vector<Object*> assets;
        AudioClip* clips[2] = {};
        // Runs parallel to clips: index 0 is the 2D clip and index 1 the 3D one, here and in the
        // sources below.
        const AudioSourceClip* described[2] = { &kAudioSource2DClip, &kAudioSource3DClip };
        for (int c = 0; c < 2; ++c)
        {
            std::vector<float> samples(size_t(described[c]->frames));
            // Uses the header's formula, already rounded to 16-bit steps, so a test can compute
            // the same expected values. Sample 0 of the 2D clip is 0.4 * 32767, rounded to 13107,
            // over 32768.
            for (int i = 0; i < described[c]->frames; ++i)
                samples[size_t(i)] = AudioSourceClipSample(*described[c], i);
            const std::vector<uint8_t> image = Encode(samples, 1, kAudioSourceRate, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
            clips[c] = static_cast<AudioClip*>(store.MakeAsset(ClassID(AudioClip), c == 0 ? "Source 2D" : "Source 3D"));
            if (clips[c] == nullptr || image.empty())
                return false;
            // The fifth argument is true only for the 3D clip; the last, load mode 0, has the clip
            // decoded at load.
            clips[c]->SetAudioData(image.data(), image.size(), 20, 0, c == 1, 0);
            assets.push_back(clips[c]);
        }
        if (!WriteSceneAssets(store, files, shared, assets) || !AddLevelManagers(store, files, level, kAudioLevelAmbient, nullptr))
            return false;
        GameObject& cameraObject = store.MakeGameObject("Camera");
        Camera* camera = static_cast<Camera*>(store.AddComponent(cameraObject, ClassID(Camera)));
        if (camera == nullptr || store.AddComponent(cameraObject, ClassID(AudioListener)) == nullptr)
            return false;
        camera->SetClearFlags(Camera::kSolidColor);
        files.AddHierarchy(level, cameraObject);

        GameObject& flat = store.MakeGameObject("Source 2D");
        AudioSource* source2D = static_cast<AudioSource*>(store.AddComponent(flat, ClassID(AudioSource)));
        GameObject& spatial = store.MakeGameObject("Source 3D");
        AudioSource* source3D = static_cast<AudioSource*>(store.AddComponent(spatial, ClassID(AudioSource)));
        if (source2D == nullptr || source3D == nullptr)
            return false;
        source2D->SetAudioClip(clips[0]);
        source2D->SetVolume(0.5f);
        source2D->SetPan(-1.0f);
        source2D->SetPlayOnAwake(true);
        source3D->SetAudioClip(clips[1]);
        source3D->SetMinDistance(1.0f);
        source3D->SetRolloffMode(0);
        source3D->SetPlayOnAwake(true);
        // Only this object is moved. The camera with the listener keeps its default place, so the
        // z coordinate is the listening distance.
        spatial.QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, 0.0f, distance));
        files.AddHierarchy(level, flat);
        files.AddHierarchy(level, spatial);

        MainDataDescription mainData;
        mainData.levels = { "Levels/AudioSources.level" };
        return WritePlayerDataFolder(mainData, files.Describe(level), folder) && files.Write(shared, JoinPath(folder, shared));
    }
}
