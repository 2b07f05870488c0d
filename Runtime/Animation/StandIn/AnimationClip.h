#pragma once
// Stand-in for the sampling of a clip onto a game object's hierarchy, which the script bindings
// call: clips have curves now, but the curve binding is still to come, so sampling binds
// nothing and moves nothing. The binding and sampling code replaces this file.
#include "Runtime/Animation/AnimationClip.h"

class GameObject;

// Samples the clip at `time` seconds, with the wrap mode, onto the game object's hierarchy,
// binding the clip's curves to transforms and properties by path.
void SampleAnimation(GameObject& gameObject, AnimationClip& clip, float time, int wrapMode);
