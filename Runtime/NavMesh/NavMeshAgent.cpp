/*
 * Connects an engine component to one agent slot of the Detour crowd. AddToManager finds a start
 * polygon and obtains the slot's handle, SetDestination and ResetPath steer the agent through it,
 * and RemoveFromManager gives it up. UpdateState then works on the crowd's results: it decides
 * whether to stop, may plan again, and writes position and heading to the Transform. Methods reach
 * the slot through GetCrowdAgent or GetEditableCrowdAgent, which return null when the handle no
 * longer belongs to this component. m_TargetPolygon and the stop flags hold what the crowd itself
 * does not record.
 */
#include "Runtime/NavMesh/NavMeshAgent.h"

#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    // Stands for two unknowns: a remaining distance that cannot be told, and a yaw not yet read
    // from the Transform.
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    constexpr float kTwoPi = 6.2831855f;
    constexpr float kPi = 3.1415927f;

    dtCrowd* CurrentCrowd()
    {
        NavMeshManager* manager = GetNavMeshManagerInstance();
        return manager != nullptr ? manager->GetCrowd() : nullptr;
    }

    // The error of a path operation off the mesh. It names the agent's module and a fixed line
    // for each operation, so the log line stays the same whatever this file's layout.
    void LogNotOnNavMesh(const char* operation, int line, int32_t instanceID)
    {
        const std::string text = FormatString("\"%s\" can only be called on an active agent that has been placed on a NavMesh.", operation);
        LogMessage(text.c_str(), 0, "Runtime/NavMesh/NavMeshAgent", line, kLogModeError, instanceID, 0);
    }
    constexpr int kSetDestinationLogLine = 155;
    constexpr int kRemainingDistanceLogLine = 605;
    constexpr int kResetPathLogLine = 681;

    float Distance(const float* a, const float* b)
    {
        return dtVdist(a, b);
    }
}

NavMeshAgent::NavMeshAgent(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_Destination(0.0f, 0.0f, 0.0f)
    , m_Yaw(kInfinity)
{
}

NavMeshAgent::~NavMeshAgent()
{
    // The crowd's slot refers to this object through userData, so it has to be given up before the
    // object is gone.
    RemoveFromManager();
}

dtCrowdAgent* NavMeshAgent::GetEditableCrowdAgent() const
{
    dtCrowd* crowd = CurrentCrowd();
    if (crowd == nullptr || m_CrowdHandle < 0 || m_CrowdHandle >= crowd->getAgentCount())
        return nullptr;
    dtCrowdAgent* agent = crowd->getEditableAgent(m_CrowdHandle);
    // A handle in range is not enough: the slot may be inactive or taken by another agent, so its
    // userData must be this component. Editing without that check could steer a different agent.
    return agent != nullptr && agent->active && agent->params.userData == this ? agent : nullptr;
}

const dtCrowdAgent* NavMeshAgent::GetCrowdAgent() const
{
    return GetEditableCrowdAgent();
}

Vector3f NavMeshAgent::GetVelocity() const
{
    const dtCrowdAgent* agent = GetCrowdAgent();
    return agent != nullptr ? Vector3f(agent->vel[0], agent->vel[1], agent->vel[2]) : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f NavMeshAgent::GetAgentPosition() const
{
    const dtCrowdAgent* agent = GetCrowdAgent();
    return agent != nullptr ? Vector3f(agent->npos[0], agent->npos[1], agent->npos[2]) : Vector3f(0.0f, 0.0f, 0.0f);
}

void NavMeshAgent::AddToManager()
{
    NavMeshManager* manager = GetNavMeshManagerInstance();
    dtCrowd* crowd = manager != nullptr ? manager->GetCrowd() : nullptr;
    // A handle of 0 or more means the agent is already in the crowd; adding it twice would lose
    // the first slot.
    if (crowd == nullptr || manager->GetNavMesh() == nullptr || m_CrowdHandle >= 0)
        return;
    Transform* transform = GetGameObject().QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    // The agent's mesh point lies base offset below the Transform's origin, in its local frame.
    const Vector3f origin = transform->TransformPoint(Vector3f(0.0f, -m_BaseOffset, 0.0f));
    const float center[3] = {origin.x, origin.y, origin.z};
    dtPolyRef polygon = 0;
    float nearest[3];
    const dtStatus status = crowd->getNavMeshQuery()->findNearestPoly(center, crowd->getQueryExtents(), crowd->getFilter(0), &polygon, nearest);
    // Detour reports success with polygon 0 when nothing lies within the search extents, so the
    // status alone does not prove a hit.
    if (dtStatusFailed(status) || polygon == 0)
    {
        WarningStringObject("Failed to create agent because it is not close enough to the NavMesh", GetInstanceID());
        return;
    }
    dtCrowdAgentParams params = {};
    params.radius = m_Radius;
    params.height = m_Height;
    params.maxAcceleration = m_Acceleration;
    params.maxSpeed = m_Speed;
    // Both ranges grow with the agent: a radius of 0.5 gives a collision query range of 6 and a
    // path optimisation range of 15.
    params.collisionQueryRange = m_Radius * 12.0f;
    params.pathOptimizationRange = m_Radius * 30.0f;
    params.separationWeight = 2.0f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    params.obstacleAvoidanceType = 3;
    params.queryFilterType = 0;
    m_CrowdHandle = manager->AddAgent(*this, nearest, params);
    // A fresh slot has no move target, whatever this component asked for in an earlier one.
    m_TargetPolygon = kNoPolygon;
}

void NavMeshAgent::RemoveFromManager()
{
    if (m_CrowdHandle < 0)
        return;
    if (NavMeshManager* manager = GetNavMeshManagerInstance())
        manager->RemoveAgent(m_CrowdHandle);
    // Cleared even when the manager is already gone, so the component never keeps a handle from a
    // crowd that no longer exists.
    m_CrowdHandle = -1;
    m_TargetPolygon = kNoPolygon;
}

bool NavMeshAgent::SetDestination(const Vector3f& point)
{
    dtCrowdAgent* agent = GetEditableCrowdAgent();
    if (agent == nullptr)
    {
        LogNotOnNavMesh("SetDestination", kSetDestinationLogLine, GetInstanceID());
        return false;
    }
    // NaN or infinite coordinates are refused quietly, before they reach Detour's search; the
    // current path stays as it was.
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
        return false;
    NavMeshManager& manager = *GetNavMeshManagerInstance();
    dtCrowd& crowd = *manager.GetCrowd();
    const float center[3] = {point.x, point.y, point.z};
    dtPolyRef polygon = 0;
    float nearest[3];
    // Searches with the agent's own filter, so the target lands on a polygon this agent may cross.
    const dtStatus status =
        crowd.getNavMeshQuery()->findNearestPoly(center, crowd.getQueryExtents(), crowd.getFilter(agent->params.queryFilterType), &polygon, nearest);
    if (dtStatusFailed(status) || polygon == 0)
        return false;
    if (m_TargetPolygon == kNoPolygon || m_TargetPolygon != polygon)
    {
        if (!crowd.requestMoveTarget(m_CrowdHandle, polygon, nearest))
            return false;
        m_TargetPolygon = polygon;
    }
    else if (!crowd.requestMoveTarget(m_CrowdHandle, polygon, nearest))
    {
        // Detour has no adjustment of a target on the same polygon: the same request moves the
        // target point, and the reference stays.
        return false;
    }
    // Records which mesh state the path was planned on; IsPathOutdated later compares this stamp
    // with the mesh's.
    manager.StampPath(m_CrowdHandle);
    // Keeps the point snapped to the mesh, not the one passed in, so a later automatic replan
    // starts from a point that was on the mesh.
    m_Destination = Vector3f(nearest[0], nearest[1], nearest[2]);
    // A new destination ends a requested stop. The stop by distance is left alone, because
    // UpdateStopping works it out afresh on each update.
    m_StateFlags &= static_cast<uint8_t>(~kAgentStoppedOnRequest);
    return true;
}

void NavMeshAgent::ResetPath()
{
    if (GetEditableCrowdAgent() == nullptr)
    {
        LogNotOnNavMesh("ResetPath", kResetPathLogLine, GetInstanceID());
        return;
    }
    // m_Destination is left as it is, and AutoRepath depends on that to ask for the same point
    // again.
    GetNavMeshManagerInstance()->GetCrowd()->resetMoveTarget(m_CrowdHandle);
    m_StateFlags &= static_cast<uint8_t>(~(kAgentStoppedByDistance | kAgentStoppedOnRequest));
    m_TargetPolygon = kNoPolygon;
}

float NavMeshAgent::GetRemainingDistance() const
{
    const dtCrowdAgent* agent = GetCrowdAgent();
    if (agent == nullptr)
    {
        LogNotOnNavMesh("GetRemainingDistance", kRemainingDistanceLogLine, GetInstanceID());
        return kInfinity;
    }
    if (agent->ncorners > 0)
    {
        const int last = agent->ncorners - 1;
        // The crowd keeps only the next few corners. Unless the last one carries the end flag, the
        // path goes on beyond them and its length is unknown.
        if ((agent->cornerFlags[last] & DT_STRAIGHTPATH_END) == 0)
            return kInfinity;
        // Measured in a straight line from the agent to the end corner, even when other corners
        // lie between.
        return Distance(agent->npos, &agent->cornerVerts[last * 3]);
    }
    // Without corners, a corridor of one polygon means agent and target share it, so the straight
    // distance holds.
    if (agent->corridor.getPathCount() == 1)
        return Distance(agent->npos, agent->corridor.getTarget());
    return kInfinity;
}

bool NavMeshAgent::HasPath() const
{
    const dtCrowdAgent* agent = GetCrowdAgent();
    // The polygon test is needed because a crowd agent has a corridor even without a target, and
    // resetMoveTarget does not shorten it. After ResetPath this is therefore false at once.
    return agent != nullptr && m_TargetPolygon != kNoPolygon && (agent->ncorners > 0 || agent->corridor.getPathCount() > 1);
}

bool NavMeshAgent::IsPathValid() const
{
    const dtCrowdAgent* agent = GetCrowdAgent();
    // An agent without any target also passes, since its state is not "failed"; this keeps
    // AutoRepath from replanning for idle agents.
    return agent != nullptr && agent->corridor.getPathCount() > 0 && agent->targetState != DT_CROWDAGENT_TARGET_FAILED;
}

bool NavMeshAgent::IsPathPartial() const
{
    const dtCrowdAgent* agent = GetCrowdAgent();
    return agent != nullptr && agent->partial;
}

bool NavMeshAgent::IsPathOutdated() const
{
    const dtCrowdAgent* agent = GetCrowdAgent();
    if (agent == nullptr)
        return false;
    // The manager cannot be null here: the crowd agent was just found through it.
    const NavMeshManager& manager = *GetNavMeshManagerInstance();
    const uint32_t stamp = manager.GetPathStamp(m_CrowdHandle);
    // A stamp of 0 counts as outdated, whatever the mesh's own stamp is.
    return stamp == 0 || stamp != manager.GetMeshStamp();
}

bool NavMeshAgent::IsOnOffMeshConnection() const
{
    const dtCrowdAgent* agent = GetCrowdAgent();
    return agent != nullptr && agent->state == DT_CROWDAGENT_STATE_OFFMESH;
}

const dtQueryFilter* NavMeshAgent::GetQueryFilter() const
{
    const dtCrowdAgent* agent = GetCrowdAgent();
    return agent != nullptr ? GetNavMeshManagerInstance()->GetCrowd()->getFilter(agent->params.queryFilterType) : nullptr;
}

void NavMeshAgent::UpdateState(float deltaTime)
{
    // Read once and shared by the next two steps. It logs an error when the agent is not in the
    // crowd, so call this only for placed agents.
    const float remaining = GetRemainingDistance();
    // Runs before AutoRepath, whose ResetPath would clear the target that HasPath looks at.
    UpdateStopping(remaining);
    if (m_AutoRepath)
        AutoRepath(remaining);
    UpdateTransform(deltaTime);
}

void NavMeshAgent::UpdateStopping(float remaining)
{
    // The comparison is strict: a stopping distance of 2 stops the agent at 1.5 but not at 2, and
    // a distance of 0 never does. An unknown, infinite remainder never stops it either.
    if (m_StoppingDistance > remaining && HasPath())
        m_StateFlags |= kAgentStoppedByDistance;
    else
        m_StateFlags &= static_cast<uint8_t>(~kAgentStoppedByDistance);
    // Held rotation lasts only as long as a requested stop.
    if ((m_StateFlags & kAgentStoppedOnRequest) == 0)
        m_StateFlags &= static_cast<uint8_t>(~kAgentRotationHeld);
    // Detour's crowd has no stop switch: a stopped agent keeps its path and gets no speed.
    dtCrowdAgent* agent = GetEditableCrowdAgent();
    if (agent == nullptr)
        return;
    const bool stopped = (m_StateFlags & (kAgentStoppedByDistance | kAgentStoppedOnRequest)) != 0;
    // Written on every update, so a changed m_Speed reaches the crowd and the speed returns once
    // the stop ends.
    agent->params.maxSpeed = stopped ? 0.0f : m_Speed;
    if (stopped)
    {
        // With the speed limit alone the agent could still coast; clearing the velocities halts it
        // at once, and UpdateRotation then finds no movement to turn towards.
        dtVset(agent->dvel, 0.0f, 0.0f, 0.0f);
        dtVset(agent->nvel, 0.0f, 0.0f, 0.0f);
        dtVset(agent->vel, 0.0f, 0.0f, 0.0f);
    }
}

void NavMeshAgent::AutoRepath(float remaining)
{
    const dtCrowdAgent* agent = GetCrowdAgent();
    if (agent == nullptr)
        return;
    // A failed path is replanned straight away. A partial one waits until the mesh has changed
    // since planning and the agent is within its radius of the path's end, as the same mesh would
    // give the same partial path. An agent crossing an off-mesh connection is not interrupted for
    // a partial path.
    const bool replan = !IsPathValid() ||
                        (!IsOnOffMeshConnection() && IsPathPartial() && IsPathOutdated() && remaining <= agent->params.radius);
    if (!replan)
        return;
    ResetPath();
    // If this request is refused, the agent stays without a path, because the old one was already
    // dropped.
    SetDestination(m_Destination);
}

void NavMeshAgent::UpdateTransform(float deltaTime)
{
    const dtCrowdAgent* agent = GetCrowdAgent();
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (agent == nullptr || transform == nullptr)
        return;
    // The agent's own move is not muted for agents in the message matrix around these writes:
    // this agent class handles no transform-changed message, so its bit is never set and there
    // is nothing to mute (setting the bit again afterwards would point the message at a class
    // without a handler).
    if ((m_StateFlags & kAgentUpdatePosition) != 0)
        transform->AlignLocalPointTo(Vector3f(agent->npos[0], agent->npos[1], agent->npos[2]), Vector3f(0.0f, -m_BaseOffset, 0.0f));
    if ((m_StateFlags & kAgentUpdateRotation) != 0 && (m_StateFlags & kAgentRotationHeld) == 0)
        UpdateRotation(*transform, deltaTime);
}

void NavMeshAgent::UpdateRotation(Transform& transform, float deltaTime)
{
    // The Transform's rotation is read just for the first heading. While m_Yaw is finite it is the
    // source, and a rotation set from elsewhere is overwritten below.
    if (m_Yaw == kInfinity)
    {
        Vector3f euler;
        QuaternionToEuler(euler, transform.GetRotation());
        m_Yaw = euler.y;
    }
    const Vector3f velocity = GetVelocity();
    const float speedSquared = velocity.x * velocity.x + velocity.z * velocity.z;
    // Below a horizontal speed of about 0.03 the direction is mostly noise, so the heading is
    // kept.
    if (speedSquared > 0.001f)
    {
        // Yaw 0 faces +z, hence x before z: a velocity along +x gives a quarter turn, about 1.57.
        const float target = std::atan2(velocity.x, velocity.z);
        float difference = target - m_Yaw;
        // Brings the difference into 0 to a full turn, then to the shorter side. From yaw -3 to
        // target 3 the raw 6 becomes about -0.28, a small turn back instead of nearly a whole
        // circle.
        difference = difference - std::floor(difference / kTwoPi) * kTwoPi;
        if (difference > kPi)
            difference = difference - kTwoPi;
        // Degrees per second to radians per second: 120 becomes about 2.09.
        const float limit = m_AngularSpeed / 360.0f * 2.0f * kPi;
        const float magnitude = std::fabs(difference);
        // Turns at the limit while far off and eases in when close: 0.1 radians off at speed 3,
        // the rate is 0.1 * 4 = 0.4 per second.
        const float step = deltaTime * std::min(limit, magnitude * (std::sqrt(speedSquared) + 1.0f));
        // Capped at the difference itself, so a long frame cannot overshoot: with the numbers
        // above and a deltaTime of 0.5, the step of 0.2 is cut to 0.1.
        m_Yaw += std::min(step, magnitude) * (difference >= 0.0f ? 1.0f : -1.0f);
    }
    // A rotation about y alone, so any pitch or roll of the Transform is dropped. Sine and cosine
    // of the same half angle already give unit length, so no normalising is needed.
    transform.SetRotationUnnormalized(Quaternionf(0.0f, std::sin(m_Yaw * 0.5f), 0.0f, std::cos(m_Yaw * 0.5f)));
}

void NavMeshAgent::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(Behaviour)) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Behaviour), "NavMeshAgent", sizeof(NavMeshAgent), &ProduceObject<NavMeshAgent>, false);
}
