// Internal calls of MirelEngine.AnimationCurve: the engine curve the managed curve owns in its
// "m_Ptr" (made by Init, freed by Cleanup from the finaliser), its keys and wrap modes.
//
// Every call but Init and Cleanup raises NullReferenceException (empty message) for a null object
// or a missing engine curve. Calls that take a key index raise IndexOutOfRangeException for a
// negative index before anything else, then the null reference, then IndexOutOfRangeException
// for an index past the keys; all checks come before any change.
#include "Runtime/Animation/Curves/AnimationCurve.h"
#include "Runtime/ExportGenerated/GUIStyleBindings.h"
#include "Runtime/ExportGenerated/InternalCall.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjects.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

namespace
{
// The managed Keyframe is the engine's float key, byte for byte.
static_assert(sizeof(Keyframe) == 16);

AnimationCurve& CurveOrRaise(MonoObject* self)
{
    return GetNativeRecordOrRaise<AnimationCurve>(self);
}

AnimationCurve& CurveWithKeyOrRaise(MonoObject* self, int index)
{
    if (index < 0)
        RaiseIndexOutOfRangeExceptionFormat("%s", "");
    AnimationCurve& curve = CurveOrRaise(self);
    if (index >= curve.GetKeyCount())
        RaiseIndexOutOfRangeExceptionFormat("%s", "");
    return curve;
}

// MirelEngine.Keyframe, from the loaded modules' table, else from the curve's own module.
MonoClass* KeyframeClass(MonoObject* self)
{
    if (MonoManager* manager = GetMonoManagerPtr())
        if (MonoClass* keyframe = manager->GetCommonClasses().keyframe)
            return keyframe;
    return mono_class_from_name(mono_class_get_image(mono_object_get_class(self)), "MirelEngine", "Keyframe");
}

// Step 1 of SetKeys: the array's keys as they are; the caller sorts.
void AssignKeys(AnimationCurve& curve, MonoArray* keys)
{
    const int count = ScriptingArrayLength(keys);
    const Keyframe* elements = count > 0 ? static_cast<const Keyframe*>(ScriptingArrayElements(keys, sizeof(Keyframe))) : nullptr;
    curve.Assign(elements, elements + count);
}

void AnimationCurve_CUSTOM_SetKeys(MonoObject* self, MonoArray* keys);

// A new engine curve (no keys, Clamp at both ends); a key array goes through SetKeys. A curve
// the object already had is freed first.
void AnimationCurve_CUSTOM_Init(MonoObject* self, MonoArray* keys)
{
    if (self == nullptr)
        RaiseNullReferenceException();
    ReleaseNativeRecord<AnimationCurve>(self);
    SetNativeRecordPointer(self, new AnimationCurve(kMemDynamicArray));
    if (keys != nullptr)
        AnimationCurve_CUSTOM_SetKeys(self, keys);
}

// Run by the finaliser; frees the curve once and clears the pointer.
void AnimationCurve_CUSTOM_Cleanup(MonoObject* self)
{
    ReleaseNativeRecord<AnimationCurve>(self);
}

float AnimationCurve_CUSTOM_Evaluate(MonoObject* self, float time)
{
    return CurveOrRaise(self).Evaluate(time);
}

int AnimationCurve_CUSTOM_AddKey(MonoObject* self, float time, float value)
{
    return CurveOrRaise(self).AddKeySmoothTangents(time, value);
}

int AnimationCurve_CUSTOM_INTERNAL_CALL_AddKey_Internal(MonoObject* self, const Keyframe* key)
{
    AnimationCurve& curve = CurveOrRaise(self);
    return curve.AddKey(*key);
}

int AnimationCurve_CUSTOM_INTERNAL_CALL_MoveKey(MonoObject* self, int index, const Keyframe* key)
{
    return CurveWithKeyOrRaise(self, index).MoveKey(index, *key);
}

void AnimationCurve_CUSTOM_RemoveKey(MonoObject* self, int index)
{
    CurveWithKeyOrRaise(self, index).RemoveKey(index);
}

// 16 bytes: returned by value.
Keyframe AnimationCurve_CUSTOM_GetKey_Internal(MonoObject* self, int index)
{
    return CurveWithKeyOrRaise(self, index).GetKey(index);
}

int AnimationCurve_Get_Custom_PropLength(MonoObject* self)
{
    return CurveOrRaise(self).GetKeyCount();
}

// A copy of the keys; an empty array for none.
MonoArray* AnimationCurve_CUSTOM_GetKeys(MonoObject* self)
{
    const AnimationCurve& curve = CurveOrRaise(self);
    const int count = curve.GetKeyCount();
    MonoArray* array = ScriptingArrayNew(KeyframeClass(self), count);
    if (array != nullptr && count > 0)
        std::copy(curve.GetKeys().begin(), curve.GetKeys().end(), static_cast<Keyframe*>(ScriptingArrayElements(array, sizeof(Keyframe))));
    return array;
}

// The keys copied in, then sorted by time (keys of one time in no particular order; NaN times
// last). A null array raises NullReferenceException and changes nothing.
void AnimationCurve_CUSTOM_SetKeys(MonoObject* self, MonoArray* keys)
{
    AnimationCurve& curve = CurveOrRaise(self);
    if (keys == nullptr)
        RaiseNullReferenceException();
    AssignKeys(curve, keys);
    curve.Sort();
}

void AnimationCurve_CUSTOM_SmoothTangents(MonoObject* self, int index, float weight)
{
    CurveWithKeyOrRaise(self, index).SmoothTangents(index, weight);
}

int AnimationCurve_Get_Custom_PropPreWrapMode(MonoObject* self)
{
    return CurveOrRaise(self).GetPreInfinity();
}

void AnimationCurve_Set_Custom_PropPreWrapMode(MonoObject* self, int mode)
{
    CurveOrRaise(self).SetPreInfinity(mode);
}

int AnimationCurve_Get_Custom_PropPostWrapMode(MonoObject* self)
{
    return CurveOrRaise(self).GetPostInfinity();
}

void AnimationCurve_Set_Custom_PropPostWrapMode(MonoObject* self, int mode)
{
    CurveOrRaise(self).SetPostInfinity(mode);
}
}

MIREL_INTERNAL_CALL(AnimationCurve, Init, AnimationCurve_CUSTOM_Init)
MIREL_INTERNAL_CALL(AnimationCurve, Cleanup, AnimationCurve_CUSTOM_Cleanup)
MIREL_INTERNAL_CALL(AnimationCurve, Evaluate, AnimationCurve_CUSTOM_Evaluate)
MIREL_INTERNAL_CALL(AnimationCurve, AddKey, AnimationCurve_CUSTOM_AddKey)
MIREL_INTERNAL_CALL(AnimationCurve, INTERNAL_CALL_AddKey_Internal, AnimationCurve_CUSTOM_INTERNAL_CALL_AddKey_Internal)
MIREL_INTERNAL_CALL(AnimationCurve, INTERNAL_CALL_MoveKey, AnimationCurve_CUSTOM_INTERNAL_CALL_MoveKey)
MIREL_INTERNAL_CALL(AnimationCurve, RemoveKey, AnimationCurve_CUSTOM_RemoveKey)
MIREL_INTERNAL_CALL(AnimationCurve, GetKey_Internal, AnimationCurve_CUSTOM_GetKey_Internal)
MIREL_INTERNAL_CALL(AnimationCurve, get_length, AnimationCurve_Get_Custom_PropLength)
MIREL_INTERNAL_CALL(AnimationCurve, GetKeys, AnimationCurve_CUSTOM_GetKeys)
MIREL_INTERNAL_CALL(AnimationCurve, SetKeys, AnimationCurve_CUSTOM_SetKeys)
MIREL_INTERNAL_CALL(AnimationCurve, SmoothTangents, AnimationCurve_CUSTOM_SmoothTangents)
MIREL_INTERNAL_CALL(AnimationCurve, get_preWrapMode, AnimationCurve_Get_Custom_PropPreWrapMode)
MIREL_INTERNAL_CALL(AnimationCurve, set_preWrapMode, AnimationCurve_Set_Custom_PropPreWrapMode)
MIREL_INTERNAL_CALL(AnimationCurve, get_postWrapMode, AnimationCurve_Get_Custom_PropPostWrapMode)
MIREL_INTERNAL_CALL(AnimationCurve, set_postWrapMode, AnimationCurve_Set_Custom_PropPostWrapMode)
