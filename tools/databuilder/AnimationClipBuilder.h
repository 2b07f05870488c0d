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
    // A clip of the store, filled.
    AnimationClip* MakeAnimationClip(ObjectStore& store, const AnimationClipDescription& description);
    // The level clips above, made and placed in the file after what it holds.
    void AddLevelAnimationClips(ObjectStore& store, FileSet& files, const std::string& file);
}
