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

    // ---- The animated mesh level ------------------------------------------------------------
    // A player Data folder of one level ("mainData", its assets in "sharedassets0.assets"): an
    // orthographic camera at the origin looking along +z (screen right +x, screen up +y; its view
    // half kAnimatedMeshViewHalfHeight high) clearing to kAnimatedMeshBackground, and the game
    // object kAnimatedMeshObjectName at depth kAnimatedMeshDepth drawing the built-in cube (a
    // reference into the built-in resources file) with an unlit material whose "_Color" it shows
    // as it is; its Animation component plays kAnimatedMeshClip automatically: a legacy looping
    // clip through kAnimatedMeshKeys, each key with zero slopes, curves of the local position's x
    // and y, the local rotation about z (the four quaternion components), the local scale's x
    // and y and the material's "_Color" red, green and blue. Needs no script.
    inline constexpr const char* kAnimatedMeshObjectName = "Animated Cube";
    inline constexpr const char* kAnimatedMeshClip = "Clips/MeshLoop";
    inline constexpr float kAnimatedMeshViewHalfHeight = 2.0f;
    inline constexpr float kAnimatedMeshDepth = 5.0f;
    inline constexpr float kAnimatedMeshBackground[3] = { 0.05f, 0.05f, 0.3f };

    struct AnimatedMeshKey
    {
        float time;
        float x, y;          // local position (z stays kAnimatedMeshDepth)
        float degrees;       // local rotation about +z
        float scaleX, scaleY; // local scale (z stays 1)
        float color[3];      // the material's "_Color" (alpha stays 1)
    };
    // In time order; the last key's time is the clip's length, and its pose is the first's, so
    // that the loop is seamless.
    inline constexpr AnimatedMeshKey kAnimatedMeshKeys[] = {
        {0.0f, -1.0f, -0.5f, 0.0f, 1.0f, 1.0f, {0.9f, 0.15f, 0.1f}},
        {0.6f, 1.1f, 0.7f, 70.0f, 1.5f, 0.6f, {0.1f, 0.85f, 0.3f}},
        {1.2f, -1.0f, -0.5f, 0.0f, 1.0f, 1.0f, {0.9f, 0.15f, 0.1f}},
    };

    // Writes the folder (it must exist).
    bool WriteAnimatedMeshPlayerData(const std::string& folder);

    // ---- The animator level -----------------------------------------------------------------
    // The animated mesh level's camera and background, and a skinned character: the game object
    // kAnimatorCharacterName at (0, 0, kAnimatedMeshDepth) with an Animator (culling mode 0, root
    // motion applied) and its child kAnimatorBoneName at its origin, the one bone of a skinned
    // square (kAnimatorSquareSide wide, centred on the bone, identity bind pose, facing the
    // camera) drawn unlit in kAnimatorSquareColor by a renderer at the origin. A level cannot
    // hold the animator's rig or controller: the player's test build installs them.
    inline constexpr const char* kAnimatorCharacterName = "Animated Character";
    inline constexpr const char* kAnimatorBoneName = "Bone";
    inline constexpr float kAnimatorSquareSide = 1.0f;
    inline constexpr float kAnimatorSquareColor[3] = { 0.9f, 0.6f, 0.2f };
    bool WriteAnimatorPlayerData(const std::string& folder);

    // The same level for a script that animates the cube itself: the cube's Animation component
    // has no clip and plays nothing, and the cube carries, before it, a script component of the
    // class named by assembly, namespace and class name; its material keeps the shader's default
    // "_Color", white.
    bool WriteScriptedMeshPlayerData(const std::string& folder, const std::string& assemblyName, const std::string& nameSpace,
                                     const std::string& className);
}
