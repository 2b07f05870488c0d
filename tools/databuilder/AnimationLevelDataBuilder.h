#pragma once
// A player Data folder of one level whose object plays a looping clip with events: the level
// ("mainData", its assets in "sharedassets0.assets") holds a camera and the game object
// kAnimationLevelObjectName with a script component of a class named by assembly, namespace and
// class name, then an Animation component that plays kAnimationLevelClip automatically. The
// clip (legacy, wrap mode loop, kAnimationLevelClipLength seconds: one position curve) calls the
// script's "Mark" at each of kAnimationLevelEvents with the event's int and string parameters.
// A player that loads the script's assembly at start-up runs the script in the first level.
//
// The class registry must be initialised.
#include <string>

namespace DataBuilder
{
    inline constexpr const char* kAnimationLevelObjectName = "Animated";
    inline constexpr const char* kAnimationLevelClip = "Clips/EventLoop";
    inline constexpr float kAnimationLevelClipLength = 0.517f;

    struct AnimationLevelEvent
    {
        float time;
        int intParameter;
        const char* stringParameter;
    };
    // In time order; the first sits on the loop's start.
    inline constexpr AnimationLevelEvent kAnimationLevelEvents[] = {
        {0.0f, 0, "start"},
        {0.13f, 1, "early"},
        {0.37f, 2, "late"},
    };

    // Writes the folder (it must exist). assemblyName: the assembly's full name as a script
    // asset records it ("Name, Version=..., Culture=..., PublicKeyToken=...").
    bool WriteAnimationLevelPlayerData(const std::string& folder, const std::string& assemblyName, const std::string& nameSpace,
                                       const std::string& className);
}
