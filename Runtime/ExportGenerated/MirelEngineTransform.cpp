// Internal calls of MirelEngine.Transform: pose, hierarchy and point conversions of a game
// object's transform.
#include "Runtime/ExportGenerated/InternalCall.h"
#include "Runtime/ExportGenerated/ScriptingMarshalling.h"

#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/BaseClasses/TransformInline.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"

#include <mono/metadata/object.h>

#include <string>

namespace
{
// The ordinary way from wrapper to transform: it raises when there is no native object, so the
// reference it gives needs no null test.
Transform& TransformOf(MonoObject* self)
{
    return *ScriptingWrapperToOrRaise<Transform>(self);
}

// Lets an absent transform reach the script as null, so GetScriptingWrapper is not asked to wrap a
// null pointer.
MonoObject* TransformWrapper(Transform* transform)
{
    return transform != nullptr ? GetScriptingWrapper(transform) : nullptr;
}

// The position accessors take the object and the answer without any call in their commonest
// cases (a kept world position; a write below a root or on one), the rest through the ordinary
// path, kept out of line so that the common one needs no stack frame.
Transform* CachedTransformOf(MonoObject* self)
{
    // Null stands for both a null wrapper and one without a cached pointer. It does not raise; the
    // callers fall back to TransformOf, which looks the object up or raises.
    return self != nullptr ? static_cast<Transform*>(GetCachedPtrFromScriptingWrapperFast(self)) : nullptr;
}

// Serves both misses of the getter below: no cached pointer, and a transform with no kept world
// position. Resolving the wrapper again through TransformOf is what raises for a null object.
[[gnu::noinline]] void GetPositionThroughTheWalk(MonoObject* self, Vector3f* value)
{
    *value = TransformOf(self).GetPositionInline();
}

[[gnu::noinline]] void SetPositionThroughTheFullPath(MonoObject* self, const Vector3f* value)
{
    TransformOf(self).SetPosition(*value);
}

// Tries the cached pointer, then the kept world position; if either is missing, the out-of-line
// path computes the answer. Any call added to the fast branch may bring back the stack frame it is
// meant to do without.
void Transform_CUSTOM_INTERNAL_get_position(MonoObject* self, Vector3f* value)
{
    if (Transform* transform = CachedTransformOf(self))
        if (const Vector3f* kept = transform->GetKeptWorldPosition())
        {
            *value = *kept;
            return;
        }
    GetPositionThroughTheWalk(self, value);
}

void Transform_CUSTOM_INTERNAL_set_position(MonoObject* self, const Vector3f* value)
{
    Transform* transform = CachedTransformOf(self);
    // The null test must stay first, as the direct write is called on the pointer. When the direct
    // write answers false, the full path sets the same value, so each call ends in one of the two
    // routes.
    if (transform == nullptr || !transform->TrySetPositionDirectly(*value))
        SetPositionThroughTheFullPath(self, value);
}

void Transform_CUSTOM_INTERNAL_get_localPosition(MonoObject* self, Vector3f* value)
{
    *value = TransformOf(self).GetLocalPosition();
}

void Transform_CUSTOM_INTERNAL_set_localPosition(MonoObject* self, const Vector3f* value)
{
    // The value is read through the pointer only after the wrapper is resolved, so a missing
    // object raises before the vector is touched.
    TransformOf(self).SetLocalPosition(*value);
}

void Transform_CUSTOM_INTERNAL_get_localEulerAngles(MonoObject* self, Vector3f* value)
{
    *value = TransformOf(self).GetLocalEulerAngles();
}

void Transform_CUSTOM_INTERNAL_set_localEulerAngles(MonoObject* self, const Vector3f* value)
{
    TransformOf(self).SetLocalEulerAngles(*value);
}

void Transform_CUSTOM_INTERNAL_get_rotation(MonoObject* self, Quaternionf* value)
{
    *value = TransformOf(self).GetRotation();
}

void Transform_CUSTOM_INTERNAL_set_rotation(MonoObject* self, const Quaternionf* value)
{
    // The same SetRotation that LookAt uses below, with the quaternion handed on as the script
    // gave it; nothing is normalised at this layer.
    TransformOf(self).SetRotation(*value);
}

void Transform_CUSTOM_INTERNAL_get_localRotation(MonoObject* self, Quaternionf* value)
{
    *value = TransformOf(self).GetLocalRotation();
}

void Transform_CUSTOM_INTERNAL_set_localRotation(MonoObject* self, const Quaternionf* value)
{
    TransformOf(self).SetLocalRotation(*value);
}

void Transform_CUSTOM_INTERNAL_get_localScale(MonoObject* self, Vector3f* value)
{
    *value = TransformOf(self).GetLocalScale();
}

// The local scale can be written, whereas the lossy world scale further down has only a getter.
void Transform_CUSTOM_INTERNAL_set_localScale(MonoObject* self, const Vector3f* value)
{
    TransformOf(self).SetLocalScale(*value);
}

MonoObject* Transform_Get_Custom_PropParent(MonoObject* self)
{
    // A root has no parent, and the script then gets null.
    return TransformWrapper(TransformOf(self).GetParent());
}

// A null or destroyed parent makes the transform a root; the world pose is kept.
void Transform_Set_Custom_PropParent(MonoObject* self, MonoObject* parent)
{
    Transform& transform = TransformOf(self);
    // The parent is resolved without raising, unlike self, since null is a valid argument here.
    // The answer of SetParent is not passed on, so a refused re-parenting raises nothing from this
    // call.
    transform.SetParent(ScriptingWrapperTo<Transform>(parent));
}

void Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = TransformOf(self).GetWorldToLocalMatrix();
}

void Transform_CUSTOM_INTERNAL_get_localToWorldMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = TransformOf(self).GetLocalToWorldMatrix();
}

// The look rotation towards the target; when the up vector is parallel to the direction, the
// rotation turning +z onto it; at the transform's own position nothing changes.
void Transform_CUSTOM_INTERNAL_CALL_LookAt(MonoObject* self, const Vector3f* worldPosition, const Vector3f* worldUp)
{
    Transform& transform = TransformOf(self);
    // World-space offset to the target, not normalised: its length is needed below to tell the two
    // failure cases apart.
    const Vector3f direction = *worldPosition - transform.GetPosition();
    Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
    // Fails when direction and up do not span a basis, which covers both a parallel up vector and
    // a target at the transform's own position.
    if (LookRotationToQuaternion(direction, *worldUp, rotation))
    {
        transform.SetRotation(rotation);
        return;
    }
    const float length = Magnitude(direction);
    // Separates the two failures. From (0,0,0) to (0,5,0) with up (0,1,0) the length is 5 and the
    // fallback runs with (0,1,0), turning +z onto +y. With the target at the transform's position
    // the length is 0, so there is no division and the rotation stays as it was.
    if (length > 0.00001f)
    {
        Matrix3x3f matrix;
        // Both arguments are unit vectors, hence the division by the length. The up vector plays
        // no part here, so the roll about the direction is whatever this shortest construction
        // gives.
        FromToRotationMatrix(matrix, Vector3f(0.0f, 0.0f, 1.0f), direction / length);
        Matrix3x3ToQuaternion(matrix, rotation);
        transform.SetRotation(rotation);
    }
}

// The vector comes in by pointer and the result goes back by value, unlike the property getters
// above, which write through an out pointer. The managed declarations have to agree with each
// form.
Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformDirection(MonoObject* self, const Vector3f* direction)
{
    return TransformOf(self).TransformDirection(*direction);
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection(MonoObject* self, const Vector3f* direction)
{
    return TransformOf(self).InverseTransformDirection(*direction);
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformPoint(MonoObject* self, const Vector3f* point)
{
    return TransformOf(self).TransformPoint(*point);
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint(MonoObject* self, const Vector3f* point)
{
    return TransformOf(self).InverseTransformPoint(*point);
}

MonoObject* Transform_Get_Custom_PropRoot(MonoObject* self)
{
    // GetRoot gives a reference, so the null test of TransformWrapper is not needed.
    return GetScriptingWrapper(&TransformOf(self).GetRoot());
}

// Bound twice in the table below, as get_childCount and as GetChildCount, so a change here affects
// both.
int Transform_Get_Custom_PropChildCount(MonoObject* self)
{
    return TransformOf(self).GetChildrenCount();
}

// Each child in turn becomes a root in its former order. A child whose re-parenting is refused
// (logged) stays, and the walk goes on with the next one, so the loop always ends.
void Transform_CUSTOM_DetachChildren(MonoObject* self)
{
    Transform& transform = TransformOf(self);
    int kept = 0;
    // The count is read afresh on each pass because a successful SetParent shortens the list. With
    // children A, B, C and B refused: A leaves, B raises kept to 1, C at index 1 leaves, and the
    // loop ends with one child and kept at 1.
    while (transform.GetChildrenCount() > kept)
    {
        // The refused children gather at the front, so index kept is the first one not yet tried.
        Transform* child = transform.GetChild(kept);
        if (child == nullptr || !child->SetParent(nullptr))
            ++kept;
    }
}

MonoObject* Transform_CUSTOM_Find(MonoObject* self, MonoString* name)
{
    Transform& transform = TransformOf(self);
    // The temporary string lives until the end of the full expression, so the character pointer
    // holds for the whole search. A path that matches nothing gives null, not an exception.
    return TransformWrapper(transform.FindChildByPath(ScriptingStringToStdString(name).c_str()));
}

void Transform_CUSTOM_INTERNAL_get_lossyScale(MonoObject* self, Vector3f* value)
{
    *value = TransformOf(self).GetWorldScaleLossy();
}

MonoBoolean Transform_CUSTOM_IsChildOf(MonoObject* self, MonoObject* parent)
{
    Transform& transform = TransformOf(self);
    // A transform counts as a child of itself here. A null parent raises, in contrast to
    // set_parent, where it means no parent.
    return IsSameOrDescendantTransform(&transform, ScriptingWrapperToOrRaise<Transform>(parent));
}

void Transform_CUSTOM_INTERNAL_CALL_RotateAround(MonoObject* self, const Vector3f* axis, float radians)
{
    // The angle is handed on unconverted, so the caller must supply it in the unit the transform
    // expects.
    TransformOf(self).RotateAround(*axis, radians);
}

void Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal(MonoObject* self, const Vector3f* axis, float radians)
{
    TransformOf(self).RotateAroundLocal(*axis, radians);
}

MonoObject* Transform_CUSTOM_GetChild(MonoObject* self, int index)
{
    Transform& transform = TransformOf(self);
    // Tested before the child is fetched: with 3 children the indices 0 to 2 pass, while -1 and 3
    // raise.
    if (index < 0 || index >= transform.GetChildrenCount())
        RaiseMirelExceptionFormat("Transform child out of bounds");
    return TransformWrapper(transform.GetChild(index));
}
}

MIREL_INTERNAL_CALL(Transform, INTERNAL_get_position, Transform_CUSTOM_INTERNAL_get_position)
MIREL_INTERNAL_CALL(Transform, INTERNAL_set_position, Transform_CUSTOM_INTERNAL_set_position)
MIREL_INTERNAL_CALL(Transform, INTERNAL_get_localPosition, Transform_CUSTOM_INTERNAL_get_localPosition)
MIREL_INTERNAL_CALL(Transform, INTERNAL_set_localPosition, Transform_CUSTOM_INTERNAL_set_localPosition)
MIREL_INTERNAL_CALL(Transform, INTERNAL_get_localEulerAngles, Transform_CUSTOM_INTERNAL_get_localEulerAngles)
MIREL_INTERNAL_CALL(Transform, INTERNAL_set_localEulerAngles, Transform_CUSTOM_INTERNAL_set_localEulerAngles)
MIREL_INTERNAL_CALL(Transform, INTERNAL_get_rotation, Transform_CUSTOM_INTERNAL_get_rotation)
MIREL_INTERNAL_CALL(Transform, INTERNAL_set_rotation, Transform_CUSTOM_INTERNAL_set_rotation)
MIREL_INTERNAL_CALL(Transform, INTERNAL_get_localRotation, Transform_CUSTOM_INTERNAL_get_localRotation)
MIREL_INTERNAL_CALL(Transform, INTERNAL_set_localRotation, Transform_CUSTOM_INTERNAL_set_localRotation)
MIREL_INTERNAL_CALL(Transform, INTERNAL_get_localScale, Transform_CUSTOM_INTERNAL_get_localScale)
MIREL_INTERNAL_CALL(Transform, INTERNAL_set_localScale, Transform_CUSTOM_INTERNAL_set_localScale)
MIREL_INTERNAL_CALL(Transform, get_parent, Transform_Get_Custom_PropParent)
MIREL_INTERNAL_CALL(Transform, set_parent, Transform_Set_Custom_PropParent)
MIREL_INTERNAL_CALL(Transform, INTERNAL_get_worldToLocalMatrix, Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix)
MIREL_INTERNAL_CALL(Transform, INTERNAL_get_localToWorldMatrix, Transform_CUSTOM_INTERNAL_get_localToWorldMatrix)
MIREL_INTERNAL_CALL(Transform, INTERNAL_CALL_LookAt, Transform_CUSTOM_INTERNAL_CALL_LookAt)
MIREL_INTERNAL_CALL(Transform, INTERNAL_CALL_TransformDirection, Transform_CUSTOM_INTERNAL_CALL_TransformDirection)
MIREL_INTERNAL_CALL(Transform, INTERNAL_CALL_InverseTransformDirection, Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection)
MIREL_INTERNAL_CALL(Transform, INTERNAL_CALL_TransformPoint, Transform_CUSTOM_INTERNAL_CALL_TransformPoint)
MIREL_INTERNAL_CALL(Transform, INTERNAL_CALL_InverseTransformPoint, Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint)
MIREL_INTERNAL_CALL(Transform, get_root, Transform_Get_Custom_PropRoot)
MIREL_INTERNAL_CALL(Transform, get_childCount, Transform_Get_Custom_PropChildCount)
MIREL_INTERNAL_CALL(Transform, DetachChildren, Transform_CUSTOM_DetachChildren)
MIREL_INTERNAL_CALL(Transform, Find, Transform_CUSTOM_Find)
MIREL_INTERNAL_CALL(Transform, INTERNAL_get_lossyScale, Transform_CUSTOM_INTERNAL_get_lossyScale)
MIREL_INTERNAL_CALL(Transform, IsChildOf, Transform_CUSTOM_IsChildOf)
MIREL_INTERNAL_CALL(Transform, INTERNAL_CALL_RotateAround, Transform_CUSTOM_INTERNAL_CALL_RotateAround)
MIREL_INTERNAL_CALL(Transform, INTERNAL_CALL_RotateAroundLocal, Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal)
MIREL_INTERNAL_CALL(Transform, GetChild, Transform_CUSTOM_GetChild)
MIREL_INTERNAL_CALL(Transform, GetChildCount, Transform_Get_Custom_PropChildCount)
