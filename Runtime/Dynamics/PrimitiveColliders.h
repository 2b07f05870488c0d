#pragma once
// The colliders of simple shapes: CapsuleCollider (class 136; radius and full height along the
// local y axis), BoxCollider (size) and SphereCollider (radius), each with a centre in the
// collider's frame. Sizes follow the Transform's world scale.
#include "Runtime/Dynamics/Collider.h"

class CapsuleCollider : public Collider
{
public:
    static constexpr int kClassID = ClassID(CapsuleCollider);
    using Collider::Collider;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    // The handlers are the base class's (class 56): nothing of its own to set up.
    static void InitializeClass() {}
    static void CleanupClass() {}

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    // Stores the height; with a shape, the kit capsule takes the scaled cylinder height and the
    // attached mass is worked out again.
    virtual void SetHeight(float height);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);

    // The kit capsule's radius and cylinder height (the height between the caps) at scale s.
    static void GetScaledExtents(float radius, float height, const Vector3f& scale, float& scaledRadius, float& scaledHeight);

protected:
    bool FillShapeDesc(PhysicsShapeDesc& desc, const Vector3f& scale) override;

private:
    float m_Radius = 0.5f;
    float m_Height = 2.0f;
    Vector3f m_Center = Vector3f(0.0f, 0.0f, 0.0f);
};

class BoxCollider : public Collider
{
public:
    using Collider::Collider;

    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);

protected:
    bool FillShapeDesc(PhysicsShapeDesc& desc, const Vector3f& scale) override;

private:
    Vector3f m_Size = Vector3f(1.0f, 1.0f, 1.0f);
    Vector3f m_Center = Vector3f(0.0f, 0.0f, 0.0f);
};

class SphereCollider : public Collider
{
public:
    using Collider::Collider;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);

protected:
    bool FillShapeDesc(PhysicsShapeDesc& desc, const Vector3f& scale) override;

private:
    float m_Radius = 0.5f;
    Vector3f m_Center = Vector3f(0.0f, 0.0f, 0.0f);
};
