/*
 * Owns the physics kit and its scenes, runs the fixed step and turns the results into transform
 * writes and messages. InitializeClass creates the kit and scenes, which live in file statics
 * shared by the manager objects; a manager itself holds settings, rigidbody lists and event
 * queues. FixedUpdate simulates, writes poses back from shallow to deep, then drains the trigger,
 * collision and joint queues that the installed reports fill. InterpolateRigidbodies places
 * transforms between or beyond steps, and ResetInterpolations puts the simulated poses back. A
 * null s_Kit means there is no physics, and the step methods then return at once.
 */
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsManagerTestHooks.h"

#include "Platform/Linux/SystemInfo.h"
#include "Platform/PhysX/PhysicsKitScene.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysXRaycast.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Deformation/RaycastSegments.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Serialize/Transfer/FieldRenameRegistry.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

// The stored material reference: "PPtr<PhysicMaterial>" (the asset class is not part of this
// player, so no reference resolves).
template<>
struct SerializeTraits<PhysicMaterialReference> : SerializeTraitsDefaults
{
    static constexpr size_t kMinimumStreamSize = 8;
    static const char* GetTypeString() { return "PPtr<PhysicMaterial>"; }
    template<class TransferFunction>
    static void Transfer(PhysicMaterialReference& data, TransferFunction& transfer)
    {
        transfer.TransferPPtr(data.instanceID);
    }
};

namespace
{
constexpr uint32_t kSettingsMetaFlags = 2048;
constexpr int kMinPenetrationParameter = 1;
// Kit parameters with no named role here: set as the manager always sets them (this kit stores
// them and reads none of them).
constexpr int kStartupParameter = 98;
constexpr int kConstructionParameterA = 8;
constexpr int kConstructionParameterB = 73;
constexpr float kDefaultMinPenetration = 1.0f;

// Kit memory on the "Physics" label, 16-byte aligned.
class NovodexAllocator final : public PhysicsAllocator
{
public:
    void* Allocate(size_t size, int alignment) override
    {
        return MallocAlignedWithLabel(size, std::max(alignment, 16), kMemPhysics, 0, __FILE__, __LINE__);
    }
    void Free(void* memory) override
    {
        if (memory != nullptr)
            FreeWithLabel(memory, kMemPhysics);
    }
};

// The kit's messages through the engine log; code 206 is dropped.
class ErrorStream final : public PhysicsErrorStream
{
public:
    void ReportError(int code, const char* message, const char* file, int line) override
    {
        if (code == 206)
            return;
        // The entry names the kit's file and line, not this adapter's.
        LogMessage(message != nullptr ? message : "", 0, file != nullptr ? file : "", line, kLogModeError, 0, 0);
    }
    void Print(const char* message) override { LogString(message); }
};

NovodexAllocator s_Allocator;
ErrorStream s_ErrorStream;
PhysicsKit* s_Kit = nullptr;
PhysicsScene* s_MainScene = nullptr;
PhysicsScene* s_ParkingScene = nullptr;
std::vector<PhysicsScene*> s_SecondaryScenes;
int s_LiveBodies = 0;
PhysXRaycast* s_Raycast = nullptr;
PhysicsManager* s_ReportsOwner = nullptr;   // whose queues the installed reports fill
PhysicsManager::DestroyObjectFunction s_DestroyObject = nullptr;

// How a kit-held key is stored in its parameter.
enum KitHeldKind
{
    kStoredNegated,
    kStoredSquared,
    kStoredAsIs,
};

// A bounce threshold of 2 is held in the kit as -2, and a sleep velocity of 0.5 as its square,
// 0.25. FromKit undoes both, though a negative velocity comes back positive, since squaring loses
// the sign.
float ToKit(float value, int kind)
{
    return kind == kStoredNegated ? -value : kind == kStoredSquared ? value * value : value;
}

float FromKit(float value, int kind)
{
    return kind == kStoredNegated ? -value : kind == kStoredSquared ? std::sqrt(std::max(0.0f, value)) : value;
}

void SetPoseOf(Rigidbody& body, const Vector3f& position, const Quaternionf& rotation)
{
    if (GameObject* gameObject = body.GetGameObjectPtr())
        if (Transform* transform = gameObject->QueryComponent<Transform>())
            transform->SetPositionAndRotation(position, rotation);
}
} // namespace

// ---- Class start-up ------------------------------------------------------------------------------

void PhysicsManager::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(GlobalGameManager)) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(GlobalGameManager), "PhysicsManager", sizeof(PhysicsManager), &ProduceObject<PhysicsManager>, false);
}

void PhysicsManager::InitializeClass()
{
    // Registered ahead of the early return, so the old spelling of the key is still accepted when
    // the kit exists already or fails to load.
    RegisterFieldRename("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    if (s_Kit != nullptr)
        return;
    s_Kit = CreatePhysicsKit(&s_Allocator, &s_ErrorStream);
    if (s_Kit == nullptr)
    {
        ErrorString("Couldn't load physics");
        return;
    }
    s_Kit->SetParameter(kStartupParameter, 0.0f);
    CreatePhysicsScene();
    // The raycast gets a getter and not the scene pointer, because RecreateSceneIfEmpty replaces
    // the main scene while the raycast object lives on.
    s_Raycast = CreatePhysXRaycast(&PhysicsManager::GetMainScene);
    SetRaycastInterface(s_Raycast);
}

void PhysicsManager::CleanupClass()
{
    if (s_Kit == nullptr)
        return;
    // Unhooked before the object is deleted, and just when it is still the installed one; another
    // implementation is left in place.
    if (GetRaycastInterface() == s_Raycast)
        SetRaycastInterface(nullptr);
    DestroyPhysXRaycast(s_Raycast);
    s_Raycast = nullptr;
    // Needs s_MainScene to be still set, as the report objects are fetched from the scene and
    // deleted. Clearing the pointers first would leak them.
    ReleasePhysicsReports();
    // Scenes go with the kit.
    ReleasePhysicsKit(s_Kit);
    s_Kit = nullptr;
    s_MainScene = nullptr;
    s_ParkingScene = nullptr;
    s_SecondaryScenes.clear();
}

void RestartPhysicsKitForTests()
{
    if (s_LiveBodies != 0)
    {
        ErrorString("RestartPhysicsKitForTests: rigidbodies still hold actors");
        return;
    }
    PhysicsManager::CleanupClass();
    PhysicsManager::InitializeClass();
}

void PhysicsManager::CreatePhysicsScene()
{
    // Made once per kit: RecreateSceneIfEmpty comes back through here and keeps the parking scene
    // there is.
    if (s_ParkingScene == nullptr)
        s_ParkingScene = s_Kit->CreateScene();
    s_MainScene = s_Kit->CreateScene();
    s_MainScene->SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
    // Variable steps: the engine steps with its own fixed delta.
    s_MainScene->SetTiming(1.0f, 8, 1);
    const int processors = SystemInfo::GetProcessorCount();
    // One slot on a single processor, else four per processor up to 32: 4 processors give 16
    // slots, 12 give 32. The assignment overwrites old entries with null, so scenes in them have
    // to be released beforehand, as RecreateSceneIfEmpty does.
    s_SecondaryScenes.assign(processors < 2 ? 1 : std::min(4 * processors, 32), nullptr);
    // A pair gets the union of its two groups' flags: groups 0 and 1 get 0 | 6 = 6, groups 1 and 2
    // get 6 | 14 = 14, and two actors of group 0 get no flags.
    const uint32_t reportFlags[3] = {0, 6, 14};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            s_MainScene->SetActorGroupPairFlags(i, j, reportFlags[i] | reportFlags[j]);
    // ApplyLayerCollisionMatrix writes this same pair from bit 3 of row 3, so the setting holds
    // until a manager applies its matrix.
    s_MainScene->SetGroupCollisionFlag(3, 3, false);
    PhysicsMaterialDesc none;
    s_MainScene->CreateMaterial(none);
    none.flags = 16;
    s_MainScene->CreateMaterial(none);
}

PhysicsKit* PhysicsManager::GetKit() { return s_Kit; }
PhysicsScene* PhysicsManager::GetMainScene() { return s_MainScene; }
PhysicsScene* PhysicsManager::GetParkingScene() { return s_ParkingScene; }
int PhysicsManager::GetSecondarySceneSlotCount() { return static_cast<int>(s_SecondaryScenes.size()); }

// Null when the slot is empty or holds a manager of another class; the class check is what makes
// the cast valid.
PhysicsManager* GetPhysicsManagerPtr()
{
    GameManager* manager = FindGameManager(kPhysicsManagerSlot);
    return manager != nullptr && manager->GetClassID() == ClassID(PhysicsManager) ? static_cast<PhysicsManager*>(manager) : nullptr;
}

// ---- The manager ---------------------------------------------------------------------------------

PhysicsManager::PhysicsManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_Gravity(0.0f, -9.81f, 0.0f)
    , m_RaycastsHitTriggers(true)
    , m_ColliderTransformMessages(true)
    , m_RigidbodyTransformMessages(true)
    , m_SolverIterationCount(6)
    , m_SmoothedClothDelta(0.0f)
    , m_LayerCollisionMatrix(32, 0xFFFFFFFFu)
{
    if (s_Kit != nullptr)
    {
        s_Kit->SetParameter(kPhysicsSkinWidth, 0.01f);
        s_Kit->SetParameter(kConstructionParameterA, 1.0f);
        s_Kit->SetParameter(kConstructionParameterB, 0.01f);
        ApplyDefaultMaterial();
    }
}

PhysicsManager::~PhysicsManager()
{
    // The installed reports refer to this object's queues, so they have to go before the queues
    // do. Reports installed by another manager stay.
    if (s_ReportsOwner == this)
        ReleasePhysicsReports();
    m_InterpolationList.clear();
    for (List<RigidbodyDepthLink>& list : m_DepthLists)
        list.clear();
}

void PhysicsManager::Reset()
{
    GlobalGameManager::Reset();
    if (s_Kit == nullptr)
        return;
    m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
    m_LayerCollisionMatrix.assign(32, 0xFFFFFFFFu);
    m_SolverIterationCount = 6;
    s_Kit->SetParameter(kPhysicsSkinWidth, 0.01f);
}

void PhysicsManager::ReadKitHeldValue(float value, int parameter, int kind)
{
    if (s_Kit != nullptr)
        s_Kit->SetParameter(parameter, ToKit(value, kind));
}

template<class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity", kSettingsMetaFlags);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", kSettingsMetaFlags);

    // The settings in this table have no member of their own. Writing fetches them from the kit
    // and converts them back, reading hands them to the kit through ReadKitHeldValue. The table's
    // order is the order in which they are transferred.
    struct KitHeldKey
    {
        const char* name;
        int parameter;
        int kind;
    };
    static constexpr KitHeldKey kKeys[] = {
        {"m_BounceThreshold", kPhysicsBounceThreshold, kStoredNegated},
        {"m_SleepVelocity", kPhysicsDefaultSleepLinVelSquared, kStoredSquared},
        {"m_SleepAngularVelocity", kPhysicsDefaultSleepAngVelSquared, kStoredSquared},
        {"m_MaxAngularVelocity", kPhysicsMaxAngularVelocity, kStoredAsIs},
        {"m_MinPenetrationForPenalty", kMinPenetrationParameter, kStoredAsIs},
    };
    for (const KitHeldKey& key : kKeys)
    {
        float value = 0.0f;
        // Without a kit the values are written as 0, apart from the minimum penetration, which
        // gets its default of 1.
        if constexpr (!TransferFunction::kIsReading)
        {
            if (s_Kit != nullptr)
                value = FromKit(s_Kit->GetParameter(key.parameter), key.kind);
            else if (key.parameter == kMinPenetrationParameter)
                value = kDefaultMinPenetration;
        }
        transfer.Transfer(value, key.name);
        if constexpr (TransferFunction::kIsReading)
            ReadKitHeldValue(value, key.parameter, key.kind);
    }

    // Goes through a local, so the field is transferred with or without a kit, but a value read is
    // kept just with one. It is clamped then: 0 becomes 1 and 250 becomes 100.
    int iterations = m_SolverIterationCount;
    transfer.Transfer(iterations, "m_SolverIterationCount");
    if constexpr (TransferFunction::kIsReading)
        if (s_Kit != nullptr)
            m_SolverIterationCount = std::clamp(iterations, 1, 100);
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
    // Stored data may have another number of rows, while ApplyLayerCollisionMatrix indexes 32.
    // Missing rows are added with all bits set, so their layers collide, and surplus rows are cut.
    if constexpr (TransferFunction::kIsReading)
        m_LayerCollisionMatrix.resize(32, 0xFFFFFFFFu);
}

IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)

void PhysicsManager::AfterLoad(AfterLoadMode mode)
{
    GlobalGameManager::AfterLoad(mode);
    if (s_Kit == nullptr)
        return;
    // Gravity and the layer pairs are applied by whichever manager is loaded; the default material
    // and the reports are left to the one in the manager slot.
    s_MainScene->SetGravity(m_Gravity);
    ApplyLayerCollisionMatrix();
    if (FindGameManager(kPhysicsManagerSlot) == this)
    {
        ApplyDefaultMaterial();
        InstallReports();
    }
}

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    m_Gravity = gravity;
    if (s_MainScene != nullptr)
        s_MainScene->SetGravity(gravity);
}

void PhysicsManager::SetLayerCollisionMatrix(const std::vector<uint32_t>& rows)
{
    m_LayerCollisionMatrix = rows;
    m_LayerCollisionMatrix.resize(32, 0xFFFFFFFFu);
    ApplyLayerCollisionMatrix();
}

// Whether layers 3 and 8 collide is bit 8 of row 3; bit 3 of row 8 is not looked at. A matrix that
// is not symmetric therefore follows its upper half, diagonal included.
void PhysicsManager::ApplyLayerCollisionMatrix()
{
    if (s_MainScene == nullptr)
        return;
    // Only row min(i, j) counts.
    for (int i = 0; i < 32; ++i)
        for (int j = i; j < 32; ++j)
            s_MainScene->SetGroupCollisionFlag(i, j, ((m_LayerCollisionMatrix[i] >> j) & 1u) != 0);
}

void PhysicsManager::ApplyDefaultMaterial()
{
    if (s_MainScene == nullptr)
        return;
    // No physic material asset resolves in this player: material 0 takes the defaults.
    PhysicsMaterialDesc desc;
    desc.dynamicFriction = 0.6f;
    desc.staticFriction = 0.6f;
    desc.restitution = 0.0f;
    s_MainScene->SetMaterial(0, desc);
}

// Replaces the main scene when it holds no actor, joint or cloth, since other objects keep raw
// pointers to such things, a collider's m_StaticActor for one. Gravity, layer pairs, the default
// material and the reports are lost with the old scene and come back through the AfterLoad call at
// the end.
void PhysicsManager::RecreateSceneIfEmpty()
{
    if (s_Kit == nullptr || s_MainScene->GetActorCount() != 0 || s_MainScene->GetJointCount() != 0 || s_MainScene->GetClothCount() != 0)
        return;
    // Every material by its index, so that indices held elsewhere stay valid.
    std::vector<PhysicsMaterialDesc> materials;
    std::vector<bool> held;
    // The count covers existing materials while their indices may have gaps, so the walk goes on
    // until that many are found. Materials at 0, 1 and 4 give a count of 3 and five entries, with
    // held false at 2 and 3.
    for (int index = 0, found = 0, count = s_MainScene->GetMaterialCount(); found < count; ++index)
    {
        PhysicsMaterialDesc desc;
        const bool exists = s_MainScene->GetMaterial(index, desc);
        materials.push_back(desc);
        held.push_back(exists);
        found += exists ? 1 : 0;
    }
    for (PhysicsScene*& scene : s_SecondaryScenes)
    {
        if (scene != nullptr)
            s_Kit->ReleaseScene(*scene);
        scene = nullptr;
    }
    ReleasePhysicsReports();
    s_Kit->ReleaseScene(*s_MainScene);
    s_MainScene = nullptr;
    CreatePhysicsScene();
    for (size_t index = 0; index < materials.size(); ++index)
    {
        if (!held[index])
            continue;
        // Materials are created until the index exists. For index 4 in a scene that has two, three
        // are added, and those at 2 and 3 stay as default fillers.
        while (s_MainScene->GetMaterialCount() <= static_cast<int>(index))
            s_MainScene->CreateMaterial(PhysicsMaterialDesc());
        s_MainScene->SetMaterial(static_cast<int>(index), materials[index]);
    }
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->AfterLoad(kAfterLoadFromCode);
}

// FixedUpdate walks the lists from index 0 up, which is what puts parents before nested bodies. A
// negative depth is treated as 0.
void PhysicsManager::AddToDepthList(int depth, RigidbodyDepthLink& link)
{
    // The last list holds every depth from 63 on, so ordering there is no longer parent first:
    // each body linked into it is reported.
    if (depth >= kDepthListCount - 1)
    {
        ErrorString("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
        depth = kDepthListCount - 1;
    }
    m_DepthLists[std::max(depth, 0)].push_back(link);
}

// ---- The step --------------------------------------------------------------------------------

void PhysicsManager::FixedUpdate()
{
    if (s_Kit == nullptr)
        return;
    // Taken before Simulate, so a node in mode 1 keeps the pose the step starts from, the earlier
    // end of the blend in InterpolateRigidbodies. Clearing the mark lets a teleported body be
    // interpolated again.
    for (RigidbodyInterpolationNode& node : m_InterpolationList)
    {
        node.teleported = 0;
        if (node.body->GetInterpolation() == 1)
        {
            node.previousPosition = node.body->GetPosition();
            node.previousRotation = node.body->GetRotation();
        }
    }
    if (s_ReportsOwner != this)
        InstallReports();
    s_ParkingScene->FlushCaches();
    // The results have to be fetched before poses are read and queues are drained: contact records
    // are filled during the fetch.
    s_MainScene->Simulate(GetTimeManager().GetFixedDeltaTime());
    s_MainScene->FlushStream();
    s_MainScene->FetchResults();

    // Writing a body's pose also moves the colliders below it. With the messages on,
    // TransformChanged would rebuild the shapes of those on child objects.
    SetColliderTransformMessages(false);
    // A parent is placed before the bodies nested under it, whose own world poses are then set
    // after it. In the reverse order the parent's move would carry them off their simulated poses.
    for (List<RigidbodyDepthLink>& list : m_DepthLists)
    {
        for (auto it = list.begin(); it != list.end();)
        {
            // The body is taken and the iterator moved on before the velocity message goes out,
            // since a handler may take this body off the list.
            Rigidbody& body = *(it->body);
            ++it;
            PhysicsActor* actor = body.GetActor();
            if (actor == nullptr || actor->IsSleeping() || body.IsMovedByTransform())
                continue;
            const PhysicsPose pose = actor->GetGlobalPose();
            SetPoseOf(body, pose.position, pose.rotation);
            GameObject* gameObject = body.GetGameObjectPtr();
            if (gameObject != nullptr && (gameObject->GetSupportedMessages() & kSupportsVelocityChanged) != 0)
            {
                // The message carries a pointer to this local, so a receiver that needs the
                // velocity later has to copy it.
                const Vector3f velocity = actor->GetLinearVelocity();
                MessageData data;
                data.SetPointer(&velocity, kVelocityMessageParameter);
                gameObject->SendMessageToComponents(kOnDidVelocityChange, data);
            }
        }
    }
    SetColliderTransformMessages(true);

    // The step's reports become messages; a handler may not destroy anything immediately.
    const bool wasDisabled = GetDisableImmediateDestruction();
    SetDisableImmediateDestruction(true);
    ProcessTriggers();
    ProcessCollisions();
    ProcessJointBreaks();
    SetDisableImmediateDestruction(wasDisabled);
}

void PhysicsManager::InterpolateRigidbodies()
{
    if (s_Kit == nullptr)
        return;
    SetColliderTransformMessages(false);
    m_RigidbodyTransformMessages = false;
    const TimeManager& time = GetTimeManager();
    // s is the time from the last fixed step to this frame, t the same as a share of a step. With
    // a step of 0.02 and s = 0.005, t is 0.25, and a mode 1 body is shown at 0.75 of its previous
    // pose plus 0.25 of the current one. A zero step length gives t = 1, the current pose.
    const float s = static_cast<float>(time.GetDynamicTime().m_CurFrameTime - time.GetFixedTime().m_CurFrameTime);
    const float fixedDelta = time.GetFixedDeltaTime();
    const float t = std::clamp(fixedDelta > 0.0f ? s / fixedDelta : 1.0f, 0.0f, 1.0f);
    for (RigidbodyInterpolationNode& node : m_InterpolationList)
    {
        Rigidbody& body = *node.body;
        PhysicsActor* actor = body.GetActor();
        // A teleported body is left where it was put until the next FixedUpdate clears the mark;
        // blending would drag it back towards its old place.
        if (node.teleported != 0 || actor == nullptr || actor->IsSleeping())
            continue;
        const PhysicsPose pose = actor->GetGlobalPose();
        Vector3f position;
        Quaternionf rotation;
        if (body.GetInterpolation() == 2)
        {
            // Mode 2 runs ahead of the simulation with the unclamped s: 4 units per second over
            // 0.005 seconds add 0.02 units.
            position = pose.position + actor->GetLinearVelocity() * s;
            const Vector3f omega = actor->GetAngularVelocity();
            const float length = Magnitude(omega);
            rotation = pose.rotation;
            if (length > 0.00001f)
            {
                // The turn made in s seconds as a quaternion, which takes half the angle: 2
                // radians per second over 0.01 seconds turn by 0.02, so half is 0.01. Dividing by
                // length makes omega a unit axis, which is why very slow spins are left out above.
                // Multiplying on the left applies the turn in world space, where omega is given.
                const float half = length * s * 0.5f;
                const Vector3f axis = omega * (std::sin(half) / length);
                Quaternionf step(axis.x, axis.y, axis.z, std::cos(half));
                const float stepLength = Magnitude(step);
                step = stepLength < 0.00001f ? Quaternionf::identity : Quaternionf(step.x / stepLength, step.y / stepLength, step.z / stepLength, step.w / stepLength);
                rotation = step * pose.rotation;
            }
        }
        else
        {
            position = node.previousPosition * (1.0f - t) + pose.position * t;
            QuaternionSlerp(rotation, node.previousRotation, pose.rotation, t);
        }
        SetPoseOf(body, position, rotation);
    }
    m_RigidbodyTransformMessages = true;
    SetColliderTransformMessages(true);
}

// Overwrites the poses InterpolateRigidbodies left in the transforms with the actors' own. Unlike
// the step it covers just the bodies in the interpolation list, and it uses the silent setter, so
// the message flags are not touched.
void PhysicsManager::ResetInterpolations()
{
    if (s_Kit == nullptr)
        return;
    for (RigidbodyInterpolationNode& node : m_InterpolationList)
    {
        PhysicsActor* actor = node.body->GetActor();
        if (actor == nullptr || actor->IsSleeping())
            continue;
        GameObject* gameObject = node.body->GetGameObjectPtr();
        Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
        if (transform == nullptr)
            continue;
        const PhysicsPose pose = actor->GetGlobalPose();
        transform->SetPositionAndRotationSilently(pose.position, pose.rotation);
    }
}

// Unlike FixedUpdate this writes no pose back and dispatches no message; a record queued meanwhile
// waits for the next FixedUpdate.
void PhysicsManager::SimulateZeroStep()
{
    if (s_Kit == nullptr)
        return;
    s_MainScene->Simulate(0.0f);
    s_MainScene->FlushCaches();
    s_MainScene->FlushStream();
    s_MainScene->FetchResults();
}

void PhysicsManager::SimulateClothScenes()
{
    if (s_Kit == nullptr)
        return;
    const float frameDelta = GetTimeManager().GetDeltaTime();
    // A running average that starts with the first frame's delta, 0 meaning no value yet. From
    // 0.016 a frame of 0.026 moves it to 0.01584 + 0.00026 = 0.0161, so a single slow frame hardly
    // shows.
    m_SmoothedClothDelta = m_SmoothedClothDelta == 0.0f ? frameDelta : 0.99f * m_SmoothedClothDelta + 0.01f * frameDelta;
    if (s_SecondaryScenes.empty())
        return;
    // No cloth component exists in this player, so no secondary scene is ever filled: an empty
    // slot holds nothing to step, a scene without cloths is released.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(false);
    for (PhysicsScene*& scene : s_SecondaryScenes)
    {
        if (scene != nullptr && scene->GetClothCount() == 0)
        {
            s_Kit->ReleaseScene(*scene);
            scene = nullptr;
        }
    }
    SkinnedMeshRenderer::UploadCPUSkinnedVertices();
}

// ---- Raycasts --------------------------------------------------------------------------------

namespace
{

// The kit's ray and distance for a query, false when the query can hit nothing.
bool KitRay(const Ray& ray, float distance, PhysicsRay& kitRay, float& kitDistance)
{
    // The test for not-a-number is needed because such a distance is not below 0 either. Minus
    // infinity is caught as negative, so an infinite distance further down is the positive one.
    if (!IsFinite(ray.origin) || !IsFinite(ray.direction) || std::isnan(distance) || distance < 0.0f)
        return false;
    kitRay.origin = ray.origin;
    kitRay.direction = ray.direction;
    // +infinity is passed as the largest finite float.
    kitDistance = std::isinf(distance) ? FLT_MAX : distance;
    return true;
}
}

// On false hit is left untouched. The collider comes from the shape's user data, which
// Collider::CreateShape sets to the collider itself.
bool PhysicsManager::RaycastClosest(const Ray& ray, float distance, RaycastHit& hit, uint32_t layerMask)
{
    PhysicsRay kitRay;
    float kitDistance;
    if (s_MainScene == nullptr || !KitRay(ray, distance, kitRay, kitDistance))
        return false;
    PhysicsRaycastHit found;
    if (!s_MainScene->RaycastClosestShape(kitRay, kPhysicsAllShapes, layerMask, kitDistance, found))
        return false;
    hit.point = found.point;
    hit.normal = found.normal;
    hit.faceID = found.faceID;
    hit.distance = found.distance;
    hit.uv = Vector2f(found.u, found.v);
    hit.collider = static_cast<Collider*>(found.shape->GetUserData());
    return true;
}

bool PhysicsManager::RaycastAny(const Ray& ray, float distance, int layerMask)
{
    PhysicsRay kitRay;
    float kitDistance;
    if (s_MainScene == nullptr || !KitRay(ray, distance, kitRay, kitDistance))
        return false;
    return s_MainScene->RaycastAnyShape(kitRay, kPhysicsAllShapes, static_cast<uint32_t>(layerMask), kitDistance);
}

// ---- Reports ---------------------------------------------------------------------------------

void PhysicsManager::InstallReports()
{
    ReleasePhysicsReports();
    if (s_MainScene == nullptr)
        return;
    s_MainScene->SetUserTriggerReport(new TriggerMessage(m_TriggerQueue));
    s_MainScene->SetUserContactReport(new ContactMessage(m_CollisionQueue));
    s_MainScene->SetUserNotify(new BrokenJointMessage(m_JointBreakQueue));
    s_ReportsOwner = this;
}

// A report is taken off the scene before it is deleted, so the scene does not hold a dangling
// pointer in between. With no report installed the delete gets null and does nothing.
void PhysicsManager::ReleasePhysicsReports()
{
    s_ReportsOwner = nullptr;
    if (s_MainScene == nullptr)
        return;
    PhysicsTriggerReport* trigger = s_MainScene->GetUserTriggerReport();
    s_MainScene->SetUserTriggerReport(nullptr);
    delete trigger;
    PhysicsContactReport* contact = s_MainScene->GetUserContactReport();
    s_MainScene->SetUserContactReport(nullptr);
    delete contact;
    PhysicsUserNotify* notify = s_MainScene->GetUserNotify();
    s_MainScene->SetUserNotify(nullptr);
    delete notify;
}

void PhysicsManager::SetDestroyObjectFunction(DestroyObjectFunction destroy)
{
    s_DestroyObject = destroy;
}

namespace
{
// A collider's target: its attached rigidbody, else the collider itself.
Component* TargetOf(Collider* collider)
{
    // Null for a collider on a static actor and for one without a shape; the collider then stands
    // for itself.
    Rigidbody* body = collider->GetRigidbody();
    return body != nullptr ? static_cast<Component*>(body) : collider;
}

void SendToGameObjectOf(Component& component, const MessageIdentifier& message, Collider* parameter)
{
    MessageData data;
    data.SetPointer(parameter, ClassID(Collider));
    component.SendMessageToGameObject(message, data);
}
}

void PhysicsManager::ProcessTriggers()
{
    // The length is read again after every record: records a handler queues are handled too.
    for (size_t i = 0; i < m_TriggerQueue.size(); ++i)
    {
        // Copied, because a handler may queue more records and the growing queue could move this
        // one.
        const TriggerEventRecord record = m_TriggerQueue[i];
        Collider* trigger = record.triggerCollider;
        Collider* other = record.otherCollider;
        if (trigger == nullptr || other == nullptr)
            continue;
        const MessageIdentifier& message = record.status == kPhysicsTriggerEnter ? kOnTriggerEnter : record.status == kPhysicsTriggerLeave ? kOnTriggerExit : kOnTriggerStay;
        // Both targets are settled before the first message: a handler that disables a collider
        // releases its shape, and GetRigidbody would then no longer find the body.
        Component* otherTarget = TargetOf(other);
        Component* triggerTarget = TargetOf(trigger);
        // For a trigger on a child of a body's object and a plain collider as the other, the
        // trigger's object gets the collider, the collider's object gets the trigger, and the
        // body's object gets the collider. The comparisons below keep an object that holds both
        // body and collider from being told twice.
        if (GameObject* gameObject = trigger->GetGameObjectPtr())
        {
            MessageData data;
            data.SetPointer(other, ClassID(Collider));
            gameObject->SendMessageToComponents(message, data);
        }
        SendToGameObjectOf(*otherTarget, message, trigger);
        if (otherTarget->GetGameObjectPtr() != other->GetGameObjectPtr() && other->GetFirstFlag() != 0)
            SendToGameObjectOf(*other, message, trigger);
        if (triggerTarget->GetGameObjectPtr() != trigger->GetGameObjectPtr())
            SendToGameObjectOf(*triggerTarget, message, other);
    }
    m_TriggerQueue.clear();
}

void PhysicsManager::ProcessCollisions()
{
    struct EventMessage
    {
        uint32_t event;
        const MessageIdentifier* message;
    };
    const EventMessage kEvents[] = {
        {kPhysicsContactStartTouch, &kOnCollisionEnter},
        {kPhysicsContactEndTouch, &kOnCollisionExit},
        {kPhysicsContactTouch, &kOnCollisionStay},
    };
    for (size_t i = 0; i < m_CollisionQueue.size(); ++i)
    {
        // A deque keeps the record in place while handlers queue more.
        CollisionRecord& record = m_CollisionQueue[i];
        // The events are bits, so one record can send several messages: 10 is 2 | 8 and sends
        // Enter to both sides, then Stay to both.
        for (const EventMessage& event : kEvents)
        {
            if ((record.events & event.event) == 0)
                continue;
            for (uint8_t side = 0; side < 2; ++side)
            {
                record.side = side;
                // A static actor has null user data and so no rigidbody here; its collider
                // receives the message instead. A side with neither is skipped.
                Component* target = record.rigidbodies[side] != nullptr ? static_cast<Component*>(record.rigidbodies[side]) : record.colliders[side];
                if (target == nullptr)
                    continue;
                MessageData data;
                data.SetPointer(&record, kCollisionMessageParameter);
                target->SendMessageToGameObject(*event.message, data);
            }
        }
    }
    m_CollisionQueue.clear();
}

void PhysicsManager::ProcessJointBreaks()
{
    for (size_t i = 0; i < m_JointBreakQueue.size(); ++i)
    {
        const JointBreakRecord record = m_JointBreakQueue[i];
        // The record names the joint by instance ID because it may be gone since the step; the
        // class check comes before the cast.
        Object* object = InstanceIDToObject(record.jointInstanceID);
        Component* joint = object != nullptr && object->IsDerivedFrom(ClassID(Component)) ? static_cast<Component*>(object) : nullptr;
        if (joint == nullptr)
            continue;
        GameObject* gameObject = joint->GetGameObjectPtr();
        // An inactive game object gets no message, but its joint is still destroyed below.
        if (gameObject != nullptr && gameObject->IsActive())
        {
            MessageData data;
            data.SetFloat(record.breakImpulse);
            gameObject->SendMessageToComponents(kOnJointBreak, data);
        }
        // The handlers may have destroyed it: looked up again.
        object = InstanceIDToObject(record.jointInstanceID);
        joint = object != nullptr && object->IsDerivedFrom(ClassID(Component)) ? static_cast<Component*>(object) : nullptr;
        if (joint != nullptr && joint->GetGameObjectPtr() != nullptr && s_DestroyObject != nullptr)
        {
            // The broken joint itself is the one object destroyed at once.
            const bool wasDisabled = GetDisableImmediateDestruction();
            // FixedUpdate has turned immediate destruction off for the handlers. It is allowed for
            // this one call and then put back, so the remaining records are handled under the same
            // rule.
            SetDisableImmediateDestruction(false);
            s_DestroyObject(joint);
            SetDisableImmediateDestruction(wasDisabled);
        }
    }
    m_JointBreakQueue.clear();
}
