#pragma once
// Animation clips for levels, fixtures, seeds and benchmarks, filled here and written through
// the clip's own write transfer: rotation curves (plain, or compressed when the description
// says so), position, scale and float curves sampled from smooth functions, events, bounds and
// a clip constant whose dense clip samples the same curves and whose binding names them. The
// same description always gives the same clip.
#include <cstdint>
#include <string>

class AnimationClip;

namespace DataBuilder
{
    class FileSet;
    class ObjectStore;

    struct AnimationClipDescription
    {
        const char* name;
        int keysPerCurve;     // at least 1
        bool compressed;      // rotation curves stored compressed
        int animationType;    // 1 legacy, 3 humanoid
    };

    // The clips of the player's first level (last in its file).
    inline constexpr AnimationClipDescription kLevelAnimationClips[] = {
        {"Clips/Walk", 24, false, 1},
        {"Clips/Wave", 40, true, 1},
        {"Clips/Stride", 1000, false, 3},
    };

    // Fills an empty clip as described (name included).
    void FillAnimationClip(AnimationClip& clip, const AnimationClipDescription& description);
    // A level clip's keys lie at this rate from time 0; its clip constant's dense clip holds
    // them frame by frame, and its first motion slots (translation x, then y) name its two
    // float curves.
    inline constexpr float kLevelClipSampleRate = 30.0f;
    // The value of the level clips' float curve index (0 or 1) at a time.
    float LevelClipFloatCurveValue(int index, float time);
    // A clip of the store, filled.
    AnimationClip* MakeAnimationClip(ObjectStore& store, const AnimationClipDescription& description);
    // The level clips above, made and placed in the file after what it holds.
    void AddLevelAnimationClips(ObjectStore& store, FileSet& files, const std::string& file);

    // A clip that holds only a clip constant of curveCount curves over frameCount frames at
    // 30 frames per second from time 0, for sampling: streamed, a first block at time
    // -1/30 keying every curve, then one block per frame time keying every curve whose index
    // plus the frame is a multiple of (index mod 3) + 1 (each key a cubic of its own); dense,
    // the frames of those functions. Its binding lays out one float per curve, in curve order.
    // withDense gives a streamed clip a dense part of other values as well (which sampling
    // ignores).
    struct SampledClipDescription
    {
        const char* name;
        int curveCount;   // at least 1
        int frameCount;   // at least 1
        bool streamed;
        bool withDense;
    };
    inline constexpr float kSampledClipRate = 30.0f;
    void FillSampledAnimationClip(AnimationClip& clip, const SampledClipDescription& description);
}
