#pragma once
// A player Data folder whose one level holds four audio clips made here: a WAV tone decoded at
// load, the same kind of tone encoded as MPEG (layer III, through libsndfile) kept compressed, a
// small four-channel tracker module decoded at load, and a stereo WAV tone streamed from memory.
// The level has a camera and nothing else. The player's fixed-step run prints each clip's shape.
#include <cmath>
#include <string>

namespace DataBuilder
{
    struct AudioLevelClip
    {
        const char* name;
        int soundType;    // the kit's sound type stored with the clip
        int loadMode;     // 0 decoded at load, 1 compressed in memory (type 14: streamed from it)
        int channels;     // of the tone (the module's is the mixer's choice)
        int frequency;
        int frames;       // of the tone (0 for the module)
    };
    inline constexpr AudioLevelClip kAudioLevelClips[] = {
        { "Tone WAV", 20, 0, 1, 22050, 5513 },
        { "Tone MPEG", 13, 1, 1, 22050, 11025 },
        { "Tracker module", 12, 0, 0, 0, 0 },
        { "Streamed WAV", 14, 1, 2, 44100, 22050 },
    };

    // False when a file could not be written or the MPEG encoder is missing.
    bool WriteAudioLevelPlayerData(const std::string& folder);

    // A level whose camera (at the origin, looking along +z) carries the listener, with two
    // sources that play on awake: a 2D source (volume 0.5, pan -1) of kAudioSource2DClip and a 3D
    // source `distance` units straight ahead (minimum distance 1, inverse rolloff) of
    // kAudioSource3DClip. Both clips are mono 16-bit WAV at 44100 Hz decoded at load.
    struct AudioSourceClip
    {
        float amplitude;
        float hz;         // a cosine, so that the first sample is the amplitude
        int frames;
    };
    inline constexpr AudioSourceClip kAudioSource2DClip = { 0.4f, 300.0f, 22050 };
    inline constexpr AudioSourceClip kAudioSource3DClip = { 0.3f, 700.0f, 22050 };
    inline constexpr int kAudioSourceRate = 44100;
    // The clip's sample i as the WAV holds it (16-bit).
    inline float AudioSourceClipSample(const AudioSourceClip& clip, int i)
    {
        const float value = clip.amplitude * std::cos(6.2831853f * clip.hz * float(i) / float(kAudioSourceRate));
        return float(std::lround(value * 32767.0f)) / 32768.0f;
    }
    bool WriteAudioSourceLevelPlayerData(const std::string& folder, float distance);
}
