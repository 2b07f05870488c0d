#pragma once
// The first arguments of the Animation and AnimationClip internal calls: the engine object behind
// the wrapper, raising NullReferenceException for a null or destroyed one before anything runs.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/ExportGenerated/ScriptingMarshalling.h"

inline Animation& ScriptingWrapperToAnimationOrRaise(MonoObject* animation)
{
    return *ScriptingWrapperToOrRaise<Animation>(animation);
}

inline AnimationClip& ScriptingWrapperToAnimationClipOrRaise(MonoObject* clip)
{
    return *ScriptingWrapperToOrRaise<AnimationClip>(clip);
}
