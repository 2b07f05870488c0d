#pragma once
// NavMeshAgent: the component that moves a game object over the navigation mesh. While it is
// enabled on an active game object and a navigation mesh is loaded, it owns one agent of the
// navigation runtime's crowd, added at the mesh point nearest to the object (AddToManager) and
// removed when it is disabled (RemoveFromManager). Each frame the runtime steps the crowd and
// calls UpdateState: the agent stops within its stopping distance, re-plans an invalid or
// outdated path, and moves its Transform onto the crowd agent, turning it with the velocity.
// It has no stored form (a level cannot hold one); code adds it to a game object. Main thread
// only.
#include "Runtime/BaseClasses/GameObjects/Behaviour.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class Transform;
class dtQueryFilter;
struct dtCrowdAgent;

// Bits of NavMeshAgent::GetStateFlags.
enum NavMeshAgentStateFlags : uint8_t
{
    kAgentUpdatePosition = 1 << 0,   // the Transform follows the crowd agent
    kAgentUpdateRotation = 1 << 1,   // the Transform turns with the velocity
    kAgentStoppedByDistance = 1 << 2, // the remaining distance is below the stopping distance
    kAgentStoppedOnRequest = 1 << 3,
    kAgentRotationHeld = 1 << 4,     // the rotation update is skipped; kept only with bit 3
};

class NavMeshAgent : public Behaviour
{
public:
    static constexpr int kClassID = ClassID(NavMeshAgent);
    static constexpr uint32_t kNoPolygon = 0xffffffffu;

    NavMeshAgent(MemLabelId label, ObjectCreationMode mode);
    // Takes the agent off the mesh: the crowd must not keep a pointer to a deleted owner.
    ~NavMeshAgent() override;
    int GetClassID() const override { return kClassID; }
    // Places the agent on the mesh (a crowd agent at the nearest mesh point), when there is one.
    void AddToManager() override;
    // Takes the agent off the mesh.
    void RemoveFromManager() override;

    // The nearest mesh point of point becomes the destination; a path is planned to it. False
    // (destination and flags unchanged) without a crowd agent (logged), for a point with no
    // polygon within the crowd's query extents, or when the crowd refuses the target.
    bool SetDestination(const Vector3f& point);
    // Stops following the path (logged without a crowd agent).
    void ResetPath();
    // The straight-line distance to the path's end once that end is a corner of the straight
    // path (or the agent is on the last polygon); positive infinity before (and, logged, without
    // a crowd agent).
    float GetRemainingDistance() const;
    bool HasPath() const;
    bool IsPathValid() const;
    bool IsPathPartial() const;
    bool IsPathOutdated() const;
    bool IsOnOffMeshConnection() const;
    // The crowd's query filter of this agent; null without a crowd agent.
    const dtQueryFilter* GetQueryFilter() const;

    // The runtime's per-frame call for an active crowd agent.
    void UpdateState(float deltaTime);
    // Sets or clears bit 2 from remaining and the stopping distance, drops bit 4 without bit 3,
    // and stops or releases the crowd agent.
    void UpdateStopping(float remaining);
    // Re-plans to the stored destination when the path is invalid, or partial and outdated
    // within the agent's radius of its end (not on an off-mesh connection).
    void AutoRepath(float remaining);
    void UpdateTransform(float deltaTime);
    // Turns the yaw towards the velocity's heading, limited by the angular speed, and writes it
    // as the Transform's rotation.
    void UpdateRotation(Transform& transform, float deltaTime);

    const Vector3f& GetDestination() const { return m_Destination; }
    uint8_t GetStateFlags() const { return m_StateFlags; }
    void SetStateFlags(uint8_t flags) { m_StateFlags = flags; }
    float GetYaw() const { return m_Yaw; }
    void SetYaw(float yaw) { m_Yaw = yaw; }
    uint32_t GetTargetPolygon() const { return m_TargetPolygon; }
    int GetCrowdHandle() const { return m_CrowdHandle; }
    // The crowd agent, or null off the mesh.
    const dtCrowdAgent* GetCrowdAgent() const;
    Vector3f GetVelocity() const;
    Vector3f GetAgentPosition() const;

    float GetStoppingDistance() const { return m_StoppingDistance; }
    void SetStoppingDistance(float distance) { m_StoppingDistance = distance; }
    float GetAngularSpeed() const { return m_AngularSpeed; }
    void SetAngularSpeed(float degreesPerSecond) { m_AngularSpeed = degreesPerSecond; }
    float GetBaseOffset() const { return m_BaseOffset; }
    void SetBaseOffset(float offset) { m_BaseOffset = offset; }
    bool GetAutoRepath() const { return m_AutoRepath; }
    void SetAutoRepath(bool autoRepath) { m_AutoRepath = autoRepath; }
    // Crowd parameters, used when the crowd agent is added.
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius) { m_Radius = radius; }
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }
    float GetAcceleration() const { return m_Acceleration; }
    void SetAcceleration(float acceleration) { m_Acceleration = acceleration; }
    float GetHeight() const { return m_Height; }
    void SetHeight(float height) { m_Height = height; }

    // For the runtime: the crowd agent's index after the crowd was rebuilt, or -1.
    void SetCrowdHandleInternal(int handle) { m_CrowdHandle = handle; }

    static void RegisterClass();
    // No class callbacks of its own (and Behaviour's must not run again).
    static void InitializeClass() = delete;
    static void CleanupClass() = delete;

private:
    dtCrowdAgent* GetEditableCrowdAgent() const;

    Vector3f m_Destination;
    float m_BaseOffset = 0.0f;
    float m_AngularSpeed = 120.0f;    // degrees per second
    float m_Yaw;                      // radians about world up; +infinity until read from the Transform
    float m_StoppingDistance = 0.0f;
    int m_CrowdHandle = -1;
    uint32_t m_TargetPolygon = kNoPolygon;
    bool m_AutoRepath = true;
    uint8_t m_StateFlags = kAgentUpdatePosition | kAgentUpdateRotation;
    float m_Radius = 0.5f;
    float m_Height = 2.0f;
    float m_Speed = 3.5f;
    float m_Acceleration = 8.0f;
};
