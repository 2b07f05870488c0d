/*
 * Turns the stored radius, height, size and centre of each simple collider into a kit shape
 * description at a given world scale. FillShapeDesc does the conversion and answers false for
 * sizes that are not finite. Most setters store the value and have an existing shape built again;
 * only the capsule's height is changed on the live shape.
 */
#include "Runtime/Dynamics/PrimitiveColliders.h"

#include "Platform/PhysX/PhysicsKitScene.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"

#include <algorithm>
#include <cmath>

namespace
{
// Floor for scaled sizes, so a zero scale or size still gives the kit a shape with a positive
// extent.
constexpr float kMinimumExtent = 0.00001f;
}

// ---- CapsuleCollider -----------------------------------------------------------------------------

void CapsuleCollider::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(Collider)) == nullptr)
        Collider::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Collider), "CapsuleCollider", sizeof(CapsuleCollider), &ProduceObject<CapsuleCollider>, false);
}

void CapsuleCollider::GetScaledExtents(float radius, float height, const Vector3f& scale, float& scaledRadius, float& scaledHeight)
{
    const float r = std::max(std::fabs(scale.x), std::fabs(scale.z)) * radius;
    scaledRadius = std::max(kMinimumExtent, r);
    scaledHeight = std::max(kMinimumExtent, std::max(kMinimumExtent, std::fabs(scale.y * height)) - 2.0f * r);
}

bool CapsuleCollider::FillShapeDesc(PhysicsShapeDesc& desc, const Vector3f& scale)
{
    desc.type = kPhysicsShapeCapsule;
    GetScaledExtents(m_Radius, m_Height, scale, desc.radius, desc.height);
    // The centre keeps the sign of the scale, so a negative axis mirrors the offset while the
    // extents stay positive.
    desc.localPose.position = Scale(m_Center, scale);
    return std::isfinite(desc.radius) && std::isfinite(desc.height);
}

void CapsuleCollider::SetHeight(float height)
{
    m_Height = height;
    if (PhysicsShape* shape = GetShape())
    {
        float radius, scaledHeight;
        // Without a Transform the height is taken at scale 1.
        Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryComponent<Transform>() : nullptr;
        GetScaledExtents(m_Radius, m_Height, transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1.0f, 1.0f, 1.0f), radius, scaledHeight);
        shape->SetCapsuleHeight(scaledHeight);
        UpdateAttachedMass();
    }
}

void CapsuleCollider::SetRadius(float radius)
{
    m_Radius = radius;
    RecreateIfHasShape();
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    RecreateIfHasShape();
}

// ---- BoxCollider ---------------------------------------------------------------------------------

bool BoxCollider::FillShapeDesc(PhysicsShapeDesc& desc, const Vector3f& scale)
{
    desc.type = kPhysicsShapeBox;
    const Vector3f half = Abs(Scale(m_Size, scale)) * 0.5f;
    desc.halfExtents = Vector3f(std::max(kMinimumExtent, half.x), std::max(kMinimumExtent, half.y), std::max(kMinimumExtent, half.z));
    desc.localPose.position = Scale(m_Center, scale);
    // The test reads the unclamped values, because std::max(kMinimumExtent, NaN) returns the
    // minimum and would hide a NaN.
    return std::isfinite(half.x) && std::isfinite(half.y) && std::isfinite(half.z);
}

void BoxCollider::SetSize(const Vector3f& size)
{
    m_Size = size;
    RecreateIfHasShape();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    RecreateIfHasShape();
}

// ---- SphereCollider ------------------------------------------------------------------------------

bool SphereCollider::FillShapeDesc(PhysicsShapeDesc& desc, const Vector3f& scale)
{
    desc.type = kPhysicsShapeSphere;
    const Vector3f s = Abs(scale);
    // A sphere cannot stretch, so the largest axis decides: radius 0.5 at scale (1, -3, 2) gives
    // 1.5.
    desc.radius = std::max(kMinimumExtent, std::fabs(m_Radius) * std::max(s.x, std::max(s.y, s.z)));
    desc.localPose.position = Scale(m_Center, scale);
    return std::isfinite(desc.radius);
}

void SphereCollider::SetRadius(float radius)
{
    m_Radius = radius;
    RecreateIfHasShape();
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    RecreateIfHasShape();
}
