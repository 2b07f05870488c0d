// Internal calls of MirelEngine.Physics and MirelEngine.Collider over the physics manager, and the
// managed form of a collision that collision messages hand to scripts.
#include "Runtime/ExportGenerated/InternalCall.h"
#include "Runtime/ExportGenerated/PhysicsBindings.h"
#include "Runtime/ExportGenerated/ScriptingMarshalling.h"

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/CollisionRecord.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Mono/CollisionMessageConverter.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrapper.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cmath>
#include <cstddef>
#include <limits>

static_assert(offsetof(ScriptingRaycastHit, collider) == 40, "the scripts' RaycastHit keeps its collider after 40 bytes of values");
static_assert(offsetof(ScriptingContactPoint, thisCollider) == 24, "the scripts' ContactPoint keeps its colliders after point and normal");

namespace
{
// A reference stored into managed memory (a field, an array element, an out argument) goes
// through the collector's write barrier.
void StoreManagedReference(MonoObject** slot, MonoObject* value)
{
    mono_gc_wbarrier_generic_store(slot, value);
}

MonoObject* Collider_Get_Custom_PropAttachedRigidbody(MonoObject* self)
{
    return GetScriptingWrapper(ScriptingWrapperToOrRaise<Collider>(self)->GetRigidbody());
}

MonoBoolean Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector3f* origin, const Vector3f* direction, ScriptingRaycastHit* hitInfo, float distance, int layerMask)
{
    StoreManagedReference(&hitInfo->collider, nullptr);
    const float length = Magnitude(*direction);
    if (!(length > 0.00001f) || !std::isfinite(length))
        return 0;
    const Ray ray {*origin, *direction / length};
    const float range = std::isinf(distance) ? std::numeric_limits<float>::max() : distance;
    PhysicsManager* physics = GetPhysicsManagerPtr();
    RaycastHit hit {};
    if (physics == nullptr || !physics->RaycastClosest(ray, range, hit, static_cast<uint32_t>(layerMask)))
        return 0;
    hitInfo->point = hit.point;
    hitInfo->normal = hit.normal;
    hitInfo->faceID = hit.faceID;
    hitInfo->distance = hit.distance;
    hitInfo->uv = hit.uv;
    StoreManagedReference(&hitInfo->collider, GetScriptingWrapper(hit.collider));
    return 1;
}

void SetObjectField(MonoObject* object, const char* name, void* value)
{
    if (MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), name))
        mono_field_set_value(object, field, value);
}
}

MonoObject* ConvertCollisionToScripting(const CollisionRecord& collision)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return nullptr;
    const CommonScriptingClasses& classes = manager->GetCommonClasses();
    if (classes.collision == nullptr || classes.contactPoint == nullptr)
        return nullptr;

    // The side byte says who receives the message: side 0 is A (the other body is B and the
    // relative velocity, A's minus B's, is negated), side 1 is B (the other body is A, the
    // velocity as stored). Each contact starts from the receiver.
    const int receiver = collision.side == 0 ? 0 : 1;
    const int other = 1 - receiver;
    const int contactCount = static_cast<int>(collision.contacts.size());
    MonoArray* contacts = ScriptingArrayNew(classes.contactPoint, contactCount);
    if (contacts == nullptr)
        return nullptr;
    for (int i = 0; i < contactCount; ++i)
    {
        const ContactPointRecord& source = collision.contacts[static_cast<size_t>(i)];
        auto* target = static_cast<ScriptingContactPoint*>(ScriptingArrayElements(contacts, sizeof(ScriptingContactPoint))) + i;
        target->point = source.point;
        target->normal = receiver == 1 ? source.normal * -1.0f : source.normal;
        StoreManagedReference(&target->thisCollider, GetScriptingWrapper(source.colliders[receiver]));
        StoreManagedReference(&target->otherCollider, GetScriptingWrapper(source.colliders[other]));
    }

    MonoObject* result = ScriptingObjectNew(classes.collision);
    if (result == nullptr)
        return nullptr;
    Vector3f velocity = receiver == 0 ? collision.relativeVelocity * -1.0f : collision.relativeVelocity;
    SetObjectField(result, "m_RelativeVelocity", &velocity);
    SetObjectField(result, "m_Rigidbody", GetScriptingWrapper(collision.rigidbodies[other]));
    SetObjectField(result, "m_Collider", GetScriptingWrapper(collision.colliders[other]));
    SetObjectField(result, "m_Contacts", contacts);
    return result;
}

MIREL_INTERNAL_CALL(Collider, get_attachedRigidbody, Collider_Get_Custom_PropAttachedRigidbody)
// The Physics calls' registration also installs the conversion that collision messages use (the
// message dispatch in Runtime/Mono sits below this API and calls it through the port).
void RegisterIcall_Physics_INTERNAL_CALL_Internal_Raycast()
{
    RegisterInternalCall("MirelEngine.Physics::INTERNAL_CALL_Internal_Raycast", reinterpret_cast<const void*>(&Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast));
    SetCollisionMessageConverter(&ConvertCollisionToScripting);
}
