#pragma once
// One-shot sampling of a clip onto a game object's hierarchy (the script call
// GameObject.SampleAnimation, with the clip's own wrap mode): each curve of more than one key is
// bound by path through the curve binder, evaluated at the wrapped time and written; what does
// not bind is left alone. Main thread only.
class AnimationClip;
class GameObject;

// time in seconds, wrapped into the clip's range by wrapMode (the animation state's modes).
void SampleAnimation(GameObject& gameObject, AnimationClip& clip, float time, int wrapMode);
