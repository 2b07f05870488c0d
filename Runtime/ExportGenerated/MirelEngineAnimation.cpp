// Internal calls of MirelEngine.Animation and MirelEngine.AnimationState over the legacy
// Animation component (Runtime/Animation). The animation comes first in every call and raises
// NullReferenceException when it is null or destroyed, before anything runs. States are no
// engine objects: a native state keeps a weak handle to its one managed state, whose m_Ptr is
// cleared when the native state goes, so that a script holding it gets the exception instead
// of a freed state.
#include "Runtime/ExportGenerated/AnimationBindings.h"
#include "Runtime/ExportGenerated/InternalCall.h"
#include "Runtime/ExportGenerated/ScriptingMarshalling.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/AnimationState.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstring>
#include <string>

namespace
{
// Looked up again on each call instead of being cached. Without a manager the class is null, and
// WrapState passes that null on unchecked.
MonoClass* AnimationStateClass()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses().animationState : nullptr;
}

// A native state going: its managed state (when still alive) no longer reaches it.
void ReleaseStateWrapper(uint32_t handle)
{
    // The handle is weak, so its target is null once the collector has taken the managed state.
    // Then there is no field left to clear and only the handle itself has to be freed.
    if (MonoObject* managed = ScriptingGCHandleGetTarget(handle))
        if (MonoClass* klass = mono_object_get_class(managed))
            if (MonoClassField* pointer = mono_class_get_field_from_name(klass, "m_Ptr"))
            {
                // The runtime copies a field's value from the address it is given, so the null
                // sits in a local and its address is passed. AnimationState_Get_Custom_PropClip
                // reads this same field and raises when it finds the null.
                void* none = nullptr;
                mono_field_set_value(managed, pointer, &none);
            }
    // Reached on every path, also when the target is gone or its class has no "m_Ptr"; otherwise
    // the handle would stay allocated after its state.
    ScriptingGCHandleFree(handle);
}

// The one managed state of a native state (null for none).
MonoObject* WrapState(AnimationState* state)
{
    // Callers hand the result of a lookup or a queue call straight in, so a null native state
    // reaches the script as a null reference and not as an exception.
    if (state == nullptr)
        return nullptr;
    // Set to the same function on every wrap, so it is in place before this state receives a
    // handle that will have to be released.
    AnimationState::SetWrapperReleaseFunction(&ReleaseStateWrapper);
    // The state's current handle goes in by address because the call may replace it. It has to be
    // stored back afterwards: with the old handle left in the state, the next wrap could not find
    // this managed object, and ReleaseStateWrapper could not clear its pointer.
    ScriptingGCHandle handle = state->GetWrapperHandle();
    MonoObject* managed = GetOrCreateTrackedScriptingObject(state, &handle, AnimationStateClass());
    state->SetWrapperHandle(handle);
    return managed;
}

// Gives the engine its own copy of the characters, so nothing native keeps pointing into the
// managed string.
std::string Text(MonoString* text)
{
    return ScriptingStringToStdString(text);
}

// Play mode 1 queues behind the others (no fade, queue mode 0, then play mode 0); any other
// mode cross-fades at once without a fade. Always true.
MonoBoolean Animation_CUSTOM_Play(MonoObject* self, MonoString* name, int playMode)
{
    // Resolved before the name is converted, so a null animation raises with no other work done.
    Animation& animation = ScriptingWrapperToAnimationOrRaise(self);
    const std::string clipName = Text(name);
    // The queued state that the first branch gets back is dropped. A script that wants to hold it
    // calls PlayQueued, which wraps it.
    if (playMode == Animation::kPlayQueued)
        animation.QueueCrossFadeByName(clipName, 0.0f, 0, 0);
    else
        animation.CrossFade(clipName, 0.0f, playMode);
    return 1;
}

// Unlike Play, whose result is fixed, this passes on the component's own answer about whether
// something started.
MonoBoolean Animation_CUSTOM_PlayDefaultAnimation(MonoObject* self, int playMode)
{
    return ScriptingWrapperToAnimationOrRaise(self).PlayDefault(playMode) ? 1 : 0;
}

// Play mode 1 is not diverted to the queue here as it is in Play; the fade length and the mode
// reach the component exactly as the script gave them. From C++17 on, the object expression runs
// before the arguments, so a null self raises before the name is converted.
void Animation_CUSTOM_CrossFade(MonoObject* self, MonoString* name, float fadeLength, int playMode)
{
    ScriptingWrapperToAnimationOrRaise(self).CrossFade(Text(name), fadeLength, playMode);
}

// The target weight is not clamped on this side: 1.5 arrives at the component as 1.5.
void Animation_CUSTOM_Blend(MonoObject* self, MonoString* name, float targetWeight, float fadeLength)
{
    ScriptingWrapperToAnimationOrRaise(self).Blend(Text(name), targetWeight, fadeLength);
}

// The same engine call as CrossFadeQueued with the fade length fixed at 0. Wrapping the result
// gives the script the one managed object that belongs to the queued state.
MonoObject* Animation_CUSTOM_PlayQueued(MonoObject* self, MonoString* name, int queueMode, int playMode)
{
    Animation& animation = ScriptingWrapperToAnimationOrRaise(self);
    return WrapState(animation.QueueCrossFadeByName(Text(name), 0.0f, queueMode, playMode));
}

// The queue mode comes before the play mode in both the managed and the engine call. Both are
// plain ints, so swapping them would still compile.
MonoObject* Animation_CUSTOM_CrossFadeQueued(MonoObject* self, MonoString* name, float fadeLength, int queueMode, int playMode)
{
    Animation& animation = ScriptingWrapperToAnimationOrRaise(self);
    return WrapState(animation.QueueCrossFadeByName(Text(name), fadeLength, queueMode, playMode));
}

void Animation_CUSTOM_INTERNAL_CALL_Stop(MonoObject* self)
{
    ScriptingWrapperToAnimationOrRaise(self).Stop();
}

// A separate entry from Stop, which takes no name and goes to a different engine method.
void Animation_CUSTOM_Internal_StopByName(MonoObject* self, MonoString* name)
{
    ScriptingWrapperToAnimationOrRaise(self).StopByName(Text(name));
}

void Animation_CUSTOM_INTERNAL_CALL_Rewind(MonoObject* self)
{
    ScriptingWrapperToAnimationOrRaise(self).Rewind();
}

void Animation_CUSTOM_Internal_RewindByName(MonoObject* self, MonoString* name)
{
    ScriptingWrapperToAnimationOrRaise(self).RewindByName(Text(name));
}

void Animation_CUSTOM_INTERNAL_CALL_Sample(MonoObject* self)
{
    ScriptingWrapperToAnimationOrRaise(self).Sample();
}

// Registered as get_isPlaying and takes no name; the method IsPlaying below asks about one name.
MonoBoolean Animation_Get_Custom_PropIsPlaying(MonoObject* self)
{
    return ScriptingWrapperToAnimationOrRaise(self).IsPlaying() ? 1 : 0;
}

MonoBoolean Animation_CUSTOM_IsPlaying(MonoObject* self, MonoString* name)
{
    Animation& animation = ScriptingWrapperToAnimationOrRaise(self);
    return animation.IsPlayingByName(Text(name)) ? 1 : 0;
}

// Frame numbers pass through unchecked, and any non-zero addLoopFrame byte counts as true.
void Animation_CUSTOM_AddClip(MonoObject* self, MonoObject* clip, MonoString* newName, int firstFrame, int lastFrame, MonoBoolean addLoopFrame)
{
    Animation& animation = ScriptingWrapperToAnimationOrRaise(self);
    // Both objects are resolved before AddClip runs, so a null or destroyed clip raises while the
    // animation is still unchanged.
    AnimationClip& source = ScriptingWrapperToAnimationClipOrRaise(clip);
    animation.AddClip(source, Text(newName), firstFrame, lastFrame, addLoopFrame != 0);
}

// A null clip raises here, whereas the clip property accepts null and stores 0.
void Animation_CUSTOM_RemoveClip(MonoObject* self, MonoObject* clip)
{
    Animation& animation = ScriptingWrapperToAnimationOrRaise(self);
    animation.RemoveClip(ScriptingWrapperToAnimationClipOrRaise(clip));
}

// Registration carries only a class and a method name, no argument types, so the variant that
// takes a name is entered under a managed name of its own.
void Animation_CUSTOM_RemoveClip2(MonoObject* self, MonoString* name)
{
    ScriptingWrapperToAnimationOrRaise(self).RemoveClipByName(Text(name));
}

int Animation_CUSTOM_GetClipCount(MonoObject* self)
{
    return ScriptingWrapperToAnimationOrRaise(self).GetClipCount();
}

// Asks the component directly; GetStateAtIndex reads the same count, but only after
// BuildAnimationStates.
int Animation_CUSTOM_GetStateCount(MonoObject* self)
{
    return ScriptingWrapperToAnimationOrRaise(self).GetStateCount();
}

MonoObject* Animation_CUSTOM_GetStateAtIndex(MonoObject* self, int index)
{
    Animation& animation = ScriptingWrapperToAnimationOrRaise(self);
    // Has to come before the count is read: the index is checked against, and then used on, the
    // list as it stands after building.
    animation.BuildAnimationStates();
    // With three states, 0 to 2 pass while -1 and 3 raise. The raise does not return, which is
    // what keeps a bad index away from GetStateAt. The message goes in as an argument of "%s" so
    // that its text is not read as a format.
    if (index < 0 || index >= animation.GetStateCount())
        RaiseMirelExceptionFormat("%s", "Animation State out of bounds!");
    return WrapState(animation.GetStateAt(index));
}

// A lookup that yields null gives the script null, while a bad index in GetStateAtIndex raises.
MonoObject* Animation_CUSTOM_GetState(MonoObject* self, MonoString* name)
{
    Animation& animation = ScriptingWrapperToAnimationOrRaise(self);
    return WrapState(animation.GetState(Text(name)));
}

void Animation_CUSTOM_INTERNAL_CALL_SyncLayer(MonoObject* self, int layer)
{
    ScriptingWrapperToAnimationOrRaise(self).SyncLayer(layer);
}

// A clip is an engine object and gets its managed side from GetScriptingWrapper; WrapState and its
// weak handle serve states only.
MonoObject* Animation_Get_Custom_PropClip(MonoObject* self)
{
    return GetScriptingWrapper(ScriptingWrapperToAnimationOrRaise(self).GetClip());
}

// The clip's instance ID straight from the managed object (0 for null).
void Animation_Set_Custom_PropClip(MonoObject* self, MonoObject* clip)
{
    Animation& animation = ScriptingWrapperToAnimationOrRaise(self);
    // The clip is not resolved to a native object as in AddClip; only its ID is taken and stored.
    animation.SetClipInstanceID(clip != nullptr ? ScriptingWrapperInstanceID(clip) : 0);
}

MonoBoolean Animation_Get_Custom_PropPlayAutomatically(MonoObject* self)
{
    return ScriptingWrapperToAnimationOrRaise(self).GetPlayAutomatically() ? 1 : 0;
}

// Compared with zero because MonoBoolean is a byte, and any non-zero value must count as true.
void Animation_Set_Custom_PropPlayAutomatically(MonoObject* self, MonoBoolean value)
{
    ScriptingWrapperToAnimationOrRaise(self).SetPlayAutomatically(value != 0);
}

int Animation_Get_Custom_PropWrapMode(MonoObject* self)
{
    return ScriptingWrapperToAnimationOrRaise(self).GetWrapMode();
}

// The wrap mode is a plain int in both directions, with no mapping or range check in between.
void Animation_Set_Custom_PropWrapMode(MonoObject* self, int value)
{
    ScriptingWrapperToAnimationOrRaise(self).SetWrapMode(value);
}

MonoBoolean Animation_Get_Custom_PropAnimatePhysics(MonoObject* self)
{
    return ScriptingWrapperToAnimationOrRaise(self).GetAnimatePhysics() ? 1 : 0;
}

void Animation_Set_Custom_PropAnimatePhysics(MonoObject* self, MonoBoolean value)
{
    ScriptingWrapperToAnimationOrRaise(self).SetAnimatePhysics(value != 0);
}

int Animation_Get_Custom_PropCullingType(MonoObject* self)
{
    return ScriptingWrapperToAnimationOrRaise(self).GetCullingType();
}

void Animation_Set_Custom_PropCullingType(MonoObject* self, int value)
{
    ScriptingWrapperToAnimationOrRaise(self).SetCullingType(value);
}

// True for this one culling type and false for the others, so the two types based on bounds also
// read as false.
MonoBoolean Animation_Get_Custom_PropAnimateOnlyIfVisible(MonoObject* self)
{
    return ScriptingWrapperToAnimationOrRaise(self).GetCullingType() == Animation::kCullingBasedOnRenderers ? 1 : 0;
}

// Replaces the whole culling type, so writing back the value just read is not neutral: an
// animation using user bounds reads false, and setting false switches it to always animate.
void Animation_Set_Custom_PropAnimateOnlyIfVisible(MonoObject* self, MonoBoolean value)
{
    ScriptingWrapperToAnimationOrRaise(self).SetCullingType(value != 0 ? Animation::kCullingBasedOnRenderers : Animation::kCullingAlwaysAnimate);
}

// The script's bounds with culling type 3, the clip's with 2, else zero bounds.
void Animation_CUSTOM_INTERNAL_get_localBounds(MonoObject* self, AABB* value)
{
    // Resolved before anything is written, so the caller's struct is untouched when this raises.
    Animation& animation = ScriptingWrapperToAnimationOrRaise(self);
    switch (animation.GetCullingType())
    {
        case Animation::kCullingBasedOnUserBounds: *value = animation.GetUserAABB(); break;
        case Animation::kCullingBasedOnClipBounds: *value = animation.GetClipBounds(); break;
        // Zeros are written explicitly, because the script's struct would otherwise keep whatever
        // it held before the call.
        default: *value = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)); break;
    }
}

// What the getter returns afterwards depends on the culling type at that time, not only on the
// value stored here.
void Animation_CUSTOM_INTERNAL_set_localBounds(MonoObject* self, const AABB* value)
{
    ScriptingWrapperToAnimationOrRaise(self).SetLocalBounds(*value);
}

// A null managed state or one whose native state is gone raises with an empty message.
MonoObject* AnimationState_Get_Custom_PropClip(MonoObject* self)
{
    // Starts as null and stays null for a null object or a class without "m_Ptr", so one check
    // below covers these cases together with a cleared pointer. The object is tested first because
    // the runtime needs a real one to give its class.
    AnimationState* state = nullptr;
    if (self != nullptr)
        if (MonoClassField* pointer = mono_class_get_field_from_name(mono_object_get_class(self), "m_Ptr"))
            mono_field_get_value(self, pointer, &state);
    if (state == nullptr)
        RaiseNullReferenceExceptionFormat("%s", "");
    // Reached only with a live pointer, since the raise above does not return.
    return GetScriptingWrapper(state->GetClip());
}
} // namespace

// Each entry ties a managed class and method name to a native function. The runtime calls it
// through a plain pointer without comparing signatures, so a change to a parameter's order or type
// has to be made on the managed side too.
MIREL_INTERNAL_CALL(Animation, Play, Animation_CUSTOM_Play)
MIREL_INTERNAL_CALL(Animation, PlayDefaultAnimation, Animation_CUSTOM_PlayDefaultAnimation)
MIREL_INTERNAL_CALL(Animation, CrossFade, Animation_CUSTOM_CrossFade)
MIREL_INTERNAL_CALL(Animation, Blend, Animation_CUSTOM_Blend)
MIREL_INTERNAL_CALL(Animation, PlayQueued, Animation_CUSTOM_PlayQueued)
MIREL_INTERNAL_CALL(Animation, CrossFadeQueued, Animation_CUSTOM_CrossFadeQueued)
MIREL_INTERNAL_CALL(Animation, INTERNAL_CALL_Stop, Animation_CUSTOM_INTERNAL_CALL_Stop)
MIREL_INTERNAL_CALL(Animation, Internal_StopByName, Animation_CUSTOM_Internal_StopByName)
MIREL_INTERNAL_CALL(Animation, INTERNAL_CALL_Rewind, Animation_CUSTOM_INTERNAL_CALL_Rewind)
MIREL_INTERNAL_CALL(Animation, Internal_RewindByName, Animation_CUSTOM_Internal_RewindByName)
MIREL_INTERNAL_CALL(Animation, INTERNAL_CALL_Sample, Animation_CUSTOM_INTERNAL_CALL_Sample)
MIREL_INTERNAL_CALL(Animation, get_isPlaying, Animation_Get_Custom_PropIsPlaying)
MIREL_INTERNAL_CALL(Animation, IsPlaying, Animation_CUSTOM_IsPlaying)
MIREL_INTERNAL_CALL(Animation, AddClip, Animation_CUSTOM_AddClip)
MIREL_INTERNAL_CALL(Animation, RemoveClip, Animation_CUSTOM_RemoveClip)
MIREL_INTERNAL_CALL(Animation, RemoveClip2, Animation_CUSTOM_RemoveClip2)
MIREL_INTERNAL_CALL(Animation, GetClipCount, Animation_CUSTOM_GetClipCount)
MIREL_INTERNAL_CALL(Animation, GetStateCount, Animation_CUSTOM_GetStateCount)
MIREL_INTERNAL_CALL(Animation, GetStateAtIndex, Animation_CUSTOM_GetStateAtIndex)
MIREL_INTERNAL_CALL(Animation, GetState, Animation_CUSTOM_GetState)
MIREL_INTERNAL_CALL(Animation, INTERNAL_CALL_SyncLayer, Animation_CUSTOM_INTERNAL_CALL_SyncLayer)
MIREL_INTERNAL_CALL(Animation, get_clip, Animation_Get_Custom_PropClip)
MIREL_INTERNAL_CALL(Animation, set_clip, Animation_Set_Custom_PropClip)
MIREL_INTERNAL_CALL(Animation, get_playAutomatically, Animation_Get_Custom_PropPlayAutomatically)
MIREL_INTERNAL_CALL(Animation, set_playAutomatically, Animation_Set_Custom_PropPlayAutomatically)
MIREL_INTERNAL_CALL(Animation, get_wrapMode, Animation_Get_Custom_PropWrapMode)
MIREL_INTERNAL_CALL(Animation, set_wrapMode, Animation_Set_Custom_PropWrapMode)
MIREL_INTERNAL_CALL(Animation, get_animatePhysics, Animation_Get_Custom_PropAnimatePhysics)
MIREL_INTERNAL_CALL(Animation, set_animatePhysics, Animation_Set_Custom_PropAnimatePhysics)
MIREL_INTERNAL_CALL(Animation, get_cullingType, Animation_Get_Custom_PropCullingType)
MIREL_INTERNAL_CALL(Animation, set_cullingType, Animation_Set_Custom_PropCullingType)
MIREL_INTERNAL_CALL(Animation, get_animateOnlyIfVisible, Animation_Get_Custom_PropAnimateOnlyIfVisible)
MIREL_INTERNAL_CALL(Animation, set_animateOnlyIfVisible, Animation_Set_Custom_PropAnimateOnlyIfVisible)
MIREL_INTERNAL_CALL(Animation, INTERNAL_get_localBounds, Animation_CUSTOM_INTERNAL_get_localBounds)
MIREL_INTERNAL_CALL(Animation, INTERNAL_set_localBounds, Animation_CUSTOM_INTERNAL_set_localBounds)
MIREL_INTERNAL_CALL(AnimationState, get_clip, AnimationState_Get_Custom_PropClip)
