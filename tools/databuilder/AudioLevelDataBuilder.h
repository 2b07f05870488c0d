#pragma once
// A player Data folder whose one level holds four audio clips made here: a WAV tone decoded at
// load, the same kind of tone encoded as MPEG (layer III, through libsndfile) kept compressed, a
// small four-channel tracker module decoded at load, and a stereo WAV tone streamed from memory.
// The level has a camera and nothing else. The player's fixed-step run prints each clip's shape.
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
}
