#pragma once
// Rigidbody (class 54): puts its game object under the kit's simulation. It owns one dynamic kit
// actor, kept in the main scene while the game object is active and in the parking scene
// otherwise, mirrors its stored settings into the actor, keeps the Transform and the actor in
// step (pose write-back and interpolation are the manager's, in depth order). Main thread
// only.
#include "Runtime/BaseClasses/GameObjects/Component.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class PhysicsActor;

struct AnimatorMoveRecord;

class Rigidbody : public Component
{
public:
    static constexpr int kClassID = ClassID(Rigidbody);

    Rigidbody(MemLabelId label, ObjectCreationMode mode);
    // Releases the actor (colliders are not restored) and unlinks.
    ~Rigidbody() override;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    // The OnTransformChanged and OnAnimatorMoveBuiltin handlers.
    static void InitializeClass();
    static void CleanupClass() {}

    // Class version 2: "m_Mass", "m_Drag", "m_AngularDrag", "m_UseGravity", "m_IsKinematic",
    // "m_Interpolate", alignment, "m_Constraints", "m_CollisionDetection".
    DECLARE_OBJECT_SERIALIZE()
    void AfterLoad(AfterLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;
    void SupportedMessagesDidChange(uint32_t mask) override;

    // ---- The actor -----------------------------------------------------------------------------
    PhysicsActor* GetActor() const { return m_Actor; }
    bool IsInMainScene() const { return m_InMainScene; }
    // Creates the actor (in the main scene when active, else the parking scene); an existing
    // actor's body (velocities included) carries over. Nothing when it exists in that scene.
    void CreateActor(bool active);
    // Releases the actor; with restore its colliders make their shapes again on this body.
    void ReleaseActor(bool restore);

    Vector3f GetVelocity() const;
    Vector3f GetAngularVelocity() const;
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    bool IsSleeping() const;

    float GetMass() const { return m_Mass; }
    void SetMass(float mass);
    float GetDrag() const { return m_Drag; }
    void SetDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetUseGravity(bool use);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetIsKinematic(bool kinematic);
    int GetConstraints() const { return m_Constraints; }
    void SetConstraints(int constraints);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetCollisionDetectionMode(int mode);
    int GetInterpolation() const { return m_Interpolate; }
    void SetInterpolation(int mode);
    void SetVelocity(const Vector3f& velocity);
    void AddForceUnlessKinematic(const Vector3f& force, int mode);
    void MoveRotation(const Quaternionf& rotation);
    void UpdateMassDistribution();

    // ---- For the manager's step ----------------------------------------------------------------
    bool IsMovedByTransform() const { return m_MovedByTransform; }
    RigidbodyInterpolationNode* GetInterpolationNode() const { return m_InterpolationNode; }
    void UpdateInterpolationNode();
    void UpdateDepthOrdering();
    void PushTransformPose();
    // The OnTransformChanged handler: 0 when the change was ignored.
    int OnTransformChanged(int mask);
    // The animator's root motion of this frame drives the body: its velocity takes the animated
    // horizontal motion, its vertical part blends the body's own (gravity weight) with the
    // animated one, gravity is scaled down by the same weight, and the rotation is moved to the
    // record's. Marks the record used; nothing without an actor or for a record already used.
    void OnAnimatorMove(AnimatorMoveRecord& record);

private:
    void ApplyBodyFlag(uint32_t flag, bool raise);

    RigidbodyDepthLink m_DepthLink;
    PhysicsActor* m_Actor = nullptr;
    float m_Mass = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    bool m_InMainScene = true;
    bool m_MassFromShapes = true;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    int m_Constraints = 0;
    int m_CollisionDetection = 0;
    int m_AppliedCollisionDetection = 0;
    uint8_t m_Interpolate = 0;
    bool m_MovedByTransform = false;
    RigidbodyInterpolationNode* m_InterpolationNode = nullptr;
};
