#pragma once
// Stand-in for what the script bindings use of the animation system's clips: the clip class
// (AnimationClip, class 74, a Motion, 207), its wrap mode, and the sampling of a clip onto a game
// object's hierarchy. Clips have no curves until the animation area lands, so sampling binds
// nothing and moves nothing. The animation area replaces this file.
#include "Runtime/BaseClasses/NamedObject.h"

class GameObject;

class Motion : public NamedObject
{
public:
    static constexpr int kClassID = ClassID(Motion);
    using NamedObject::NamedObject;
    int GetClassID() const override { return kClassID; }
};

class AnimationClip : public Motion
{
public:
    static constexpr int kClassID = ClassID(AnimationClip);
    using Motion::Motion;
    int GetClassID() const override { return kClassID; }

    // How the clip continues past its end (the managed WrapMode numbers; 0 is the default).
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int wrapMode) { m_WrapMode = wrapMode; }

private:
    int m_WrapMode = 0;
};

// Samples the clip at `time` seconds, with the wrap mode, onto the game object's hierarchy,
// binding the clip's curves to transforms and properties by path.
void SampleAnimation(GameObject& gameObject, AnimationClip& clip, float time, int wrapMode);
