#pragma once
// The kit's reports as the engine takes them: TriggerMessage, ContactMessage and
// BrokenJointMessage are installed on the main scene (PhysicsManager::InstallReports) and copy
// each report into a queue of the manager; nothing else happens inside a kit callback. The
// manager turns the queues into messages after the step's pose write-back. ControllerHitReport
// queues the character controllers' shape hits for their component (none exists in this player
// yet). Main thread only.
#include "Platform/PhysX/PhysicsKitScene.h"
#include "Runtime/Dynamics/CollisionRecord.h"

#include <cstdint>
#include <deque>
#include <vector>

class Collider;
class Component;

struct TriggerEventRecord
{
    int status;                 // kPhysicsTriggerEnter 1, kPhysicsTriggerLeave 2, kPhysicsTriggerStay 4
    Collider* triggerCollider;  // the trigger shape's user data
    Collider* otherCollider;
};

struct JointBreakRecord
{
    float breakImpulse;
    int32_t jointInstanceID;    // the engine joint object; 0 when the kit joint had no user data
};

struct ControllerColliderHitRecord
{
    Collider* collider;         // the shape hit
    Vector3f point;             // converted from the controller's double-precision point
    Vector3f normal;
    Vector3f motionDirection;
    float motionLength;
};

class TriggerMessage final : public PhysicsTriggerReport
{
public:
    explicit TriggerMessage(std::deque<TriggerEventRecord>& queue) : m_Queue(queue) {}
    void OnTrigger(PhysicsShape& triggerShape, PhysicsShape& otherShape, int status) override;

private:
    std::deque<TriggerEventRecord>& m_Queue;
};

class ContactMessage final : public PhysicsContactReport
{
public:
    explicit ContactMessage(std::deque<CollisionRecord>& queue) : m_Queue(queue) {}
    void OnContactNotify(const PhysicsContactPair& pair, uint32_t events) override;

private:
    std::deque<CollisionRecord>& m_Queue;
};

// The joint's user data is the engine joint object (an Object).
class BrokenJointMessage final : public PhysicsUserNotify
{
public:
    explicit BrokenJointMessage(std::deque<JointBreakRecord>& queue) : m_Queue(queue) {}
    bool OnJointBreak(float breakingImpulse, PhysicsJoint& joint) override;
    void OnWake(PhysicsActor**, int) override {}
    void OnSleep(PhysicsActor**, int) override {}

private:
    std::deque<JointBreakRecord>& m_Queue;
};

// A character controller's hit of a shape, as the controller reports it.
struct ControllerShapeHit
{
    Component* controller;      // the controller's component
    PhysicsShape* shape;
    double worldPosition[3];
    Vector3f worldNormal;
    Vector3f direction;
    float length;
};

class ControllerHitReport
{
public:
    // Queues the hit when the controller's game object handles "OnControllerColliderHit";
    // answers 0 ("no action").
    int OnShapeHit(const ControllerShapeHit& hit);
    // A controller meeting a controller records nothing.
    int OnControllerHit() { return 0; }
    std::vector<ControllerColliderHitRecord>& GetRecords() { return m_Records; }

private:
    std::vector<ControllerColliderHitRecord> m_Records;
};

// The one controller hit report of the process.
ControllerHitReport& GetControllerHitReport();
