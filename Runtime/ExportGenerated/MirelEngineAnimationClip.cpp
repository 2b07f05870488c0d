// Internal calls of MirelEngine.AnimationClip: clips made by scripts, their range, rate, wrap
// mode and bounds, curves set by component type and property name, and events. The clip comes
// first in every call and raises NullReferenceException when it is null or destroyed.
#include "Runtime/ExportGenerated/AnimationBindings.h"
#include "Runtime/ExportGenerated/InternalCall.h"
#include "Runtime/ExportGenerated/ScriptingMarshalling.h"

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Curves/AnimationCurve.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <string>

namespace
{
template<class T>
T FieldValue(MonoObject* object, const char* name)
{
    T value{};
    if (MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), name))
        mono_field_get_value(object, field, &value);
    return value;
}

// A new engine clip for the managed object: a fresh instance ID, its reset, the wrapper
// attached, then its after-load as for an object made by code.
void AnimationClip_CUSTOM_Internal_CreateAnimationClip(MonoObject* self)
{
    AnimationClip* clip = static_cast<AnimationClip*>(CreateObjectOfClass(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
    if (clip == nullptr)
        RaiseNullReferenceException();
    clip->Reset();
    AttachScriptingWrapper(self, clip);
    clip->AfterLoad(kAfterLoadCopySerializedData);
}

// The end of the range, as stopTime.
float AnimationClip_Get_Custom_PropLength(MonoObject* self)
{
    return ScriptingWrapperToAnimationClipOrRaise(self).GetRange().second;
}

float AnimationClip_Get_Custom_PropStartTime(MonoObject* self)
{
    return ScriptingWrapperToAnimationClipOrRaise(self).GetRange().first;
}

float AnimationClip_Get_Custom_PropStopTime(MonoObject* self)
{
    return ScriptingWrapperToAnimationClipOrRaise(self).GetRange().second;
}

float AnimationClip_Get_Custom_PropFrameRate(MonoObject* self)
{
    return ScriptingWrapperToAnimationClipOrRaise(self).GetSampleRate();
}

int AnimationClip_Get_Custom_PropWrapMode(MonoObject* self)
{
    return ScriptingWrapperToAnimationClipOrRaise(self).GetWrapMode();
}

void AnimationClip_Set_Custom_PropWrapMode(MonoObject* self, int value)
{
    ScriptingWrapperToAnimationClipOrRaise(self).SetWrapMode(value);
}

void AnimationClip_CUSTOM_INTERNAL_get_localBounds(MonoObject* self, AABB* value)
{
    *value = ScriptingWrapperToAnimationClipOrRaise(self).GetBounds();
}

void AnimationClip_CUSTOM_INTERNAL_set_localBounds(MonoObject* self, const AABB* value)
{
    ScriptingWrapperToAnimationClipOrRaise(self).SetBounds(*value);
}

// The type's engine class (script types: class 114 with their script asset); a script type
// without a script asset logs and changes nothing. A null curve removes the curve.
void AnimationClip_CUSTOM_SetCurve(MonoObject* self, MonoString* relativePath, MonoObject* type, MonoString* propertyName, MonoObject* curve)
{
    AnimationClip& clip = ScriptingWrapperToAnimationClipOrRaise(self);
    if (type == nullptr)
        RaiseNullReferenceExceptionFormat("%s", "(null)");
    MonoClass* klass = GetScriptingTypeOfSystemType(type);
    const int classID = klass != nullptr ? GetClassIDForScriptingClass(klass) : -1;
    PPtr<CurveScript> script;
    if (classID == ClassID(MonoBehaviour))
    {
        MonoManager* manager = GetMonoManagerPtr();
        MonoScript* found = manager != nullptr ? manager->FindScriptForClass(klass) : nullptr;
        if (found == nullptr)
        {
            ErrorString("The script class couldn't be found");
            return;
        }
        script.SetInstanceID(found->GetInstanceID());
    }
    const AnimationCurve* native = curve != nullptr ? FieldValue<AnimationCurve*>(curve, "m_Ptr") : nullptr;
    clip.SetCurve(ScriptingStringToStdString(relativePath), classID, script, ScriptingStringToStdString(propertyName), native);
}

void AnimationClip_CUSTOM_INTERNAL_CALL_ClearCurves(MonoObject* self)
{
    ScriptingWrapperToAnimationClipOrRaise(self).ClearCurves();
}

void AnimationClip_CUSTOM_INTERNAL_CALL_EnsureQuaternionContinuity(MonoObject* self)
{
    ScriptingWrapperToAnimationClipOrRaise(self).EnsureQuaternionContinuity();
}

// The event's values as the script holds them (its managed fields: a script-made event carries
// no engine record of its own).
void AnimationClip_CUSTOM_AddEvent(MonoObject* self, MonoObject* managedEvent)
{
    AnimationClip& clip = ScriptingWrapperToAnimationClipOrRaise(self);
    if (managedEvent == nullptr)
        RaiseNullReferenceExceptionFormat("%s", "(null)");
    AnimationEvent event;
    event.time = FieldValue<float>(managedEvent, "m_Time");
    event.functionName = ScriptingStringToStdString(FieldValue<MonoString*>(managedEvent, "m_FunctionName"));
    event.data = ScriptingStringToStdString(FieldValue<MonoString*>(managedEvent, "m_StringParameter"));
    event.floatParameter = FieldValue<float>(managedEvent, "m_FloatParameter");
    event.intParameter = FieldValue<int>(managedEvent, "m_IntParameter");
    MonoObject* reference = FieldValue<MonoObject*>(managedEvent, "m_ObjectReferenceParameter");
    event.objectReferenceParameter.SetInstanceID(reference != nullptr ? ScriptingWrapperInstanceID(reference) : 0);
    clip.AddEvent(event);
}
} // namespace

MIREL_INTERNAL_CALL(AnimationClip, Internal_CreateAnimationClip, AnimationClip_CUSTOM_Internal_CreateAnimationClip)
MIREL_INTERNAL_CALL(AnimationClip, get_length, AnimationClip_Get_Custom_PropLength)
MIREL_INTERNAL_CALL(AnimationClip, get_startTime, AnimationClip_Get_Custom_PropStartTime)
MIREL_INTERNAL_CALL(AnimationClip, get_stopTime, AnimationClip_Get_Custom_PropStopTime)
MIREL_INTERNAL_CALL(AnimationClip, get_frameRate, AnimationClip_Get_Custom_PropFrameRate)
MIREL_INTERNAL_CALL(AnimationClip, get_wrapMode, AnimationClip_Get_Custom_PropWrapMode)
MIREL_INTERNAL_CALL(AnimationClip, set_wrapMode, AnimationClip_Set_Custom_PropWrapMode)
MIREL_INTERNAL_CALL(AnimationClip, INTERNAL_get_localBounds, AnimationClip_CUSTOM_INTERNAL_get_localBounds)
MIREL_INTERNAL_CALL(AnimationClip, INTERNAL_set_localBounds, AnimationClip_CUSTOM_INTERNAL_set_localBounds)
MIREL_INTERNAL_CALL(AnimationClip, SetCurve, AnimationClip_CUSTOM_SetCurve)
MIREL_INTERNAL_CALL(AnimationClip, INTERNAL_CALL_ClearCurves, AnimationClip_CUSTOM_INTERNAL_CALL_ClearCurves)
MIREL_INTERNAL_CALL(AnimationClip, INTERNAL_CALL_EnsureQuaternionContinuity, AnimationClip_CUSTOM_INTERNAL_CALL_EnsureQuaternionContinuity)
MIREL_INTERNAL_CALL(AnimationClip, AddEvent, AnimationClip_CUSTOM_AddEvent)
