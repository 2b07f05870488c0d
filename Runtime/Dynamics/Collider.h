#pragma once
// Collider (class 56, abstract): a component that owns one kit shape. The shape sits on the
// actor of the nearest rigidbody on its game object or above it, else on a static actor the
// collider owns. The concrete kinds say what shape they make (FillShapeDesc): CapsuleCollider
// (136) and, without class IDs of their own (they answer 56 and are made in code only: no level
// stores one), BoxCollider, SphereCollider and MeshCollider. Main thread only.
#include "Runtime/BaseClasses/GameObjects/Component.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class PhysicsActor;
class PhysicsShape;
class Rigidbody;
class Transform;
struct PhysicsShapeDesc;

class Collider : public Component
{
public:
    static constexpr int kClassID = ClassID(Collider);

    Collider(MemLabelId label, ObjectCreationMode mode);
    // Releases the shape (and its static actor).
    ~Collider() override;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    // The message handlers of class 56 (layers, forced re-creation, transform changes).
    static void InitializeClass();
    static void CleanupClass() {}

    // Creates the shape when the game object is active and the collider enabled.
    void AfterLoad(AfterLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;

    // ---- What the rest of the physics area relies on -----------------------------------------
    // Creates the shape on body (null: the nearest rigidbody up the hierarchy, else a static
    // actor of its own), replacing one it has. Nothing when the kind's shape description is
    // unusable (a mesh that cooks to nothing, say: the kind logs it).
    virtual void CreateShape(Rigidbody* body);
    virtual void ReleaseShape();
    virtual void RefreshContinuousCollision() {}
    virtual void TransformChanged(int changeMask);

    // The rigidbody whose actor holds the shape; null for none or a static actor.
    virtual Rigidbody* GetRigidbody();
    PhysicsShape* GetShape() const { return m_Shape; }
    // When the game object is active and the collider enabled: CreateShape(body).
    void RecreateWithRigidbody(Rigidbody* body);
    // With a shape on a rigidbody: that rigidbody's UpdateMassDistribution.
    void UpdateAttachedMass();

    bool GetEnabled() const { return m_Enabled != 0; }
    void SetEnabled(bool enabled);
    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);
    uint8_t GetFirstFlag() const { return m_FirstFlag; }

protected:
    // The kind's shape in the collider's own frame, its sizes already scaled by scale (the
    // Transform's world scale). False when there is nothing to collide with.
    virtual bool FillShapeDesc(PhysicsShapeDesc& desc, const Vector3f& scale) { return false; }
    void RecreateIfHasShape();

private:
    Rigidbody* FindBody();

    PhysicsShape* m_Shape = nullptr;
    PhysicsActor* m_StaticActor = nullptr;   // owned when the shape sits on no rigidbody
    uint8_t m_FirstFlag = 0;
    uint8_t m_Enabled = 1;
    bool m_IsTrigger = false;
};
