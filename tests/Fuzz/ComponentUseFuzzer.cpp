// Fuzz target: the stored forms of the components and settings a level holds for animation,
// physics and navigation (Animation, Animator, CapsuleCollider, Rigidbody, NavMeshLayers,
// NavMeshSettings), read from the input and then used as the player uses them after a load:
// woken on a game object of the player's first level (or, for the two navigation managers, in
// their manager slots), driven through a few frames of the player loop (physics steps against a
// floor, animation and animator updates, the navigation runtime), asked a raycast and the
// animation's states, and destroyed. The box, sphere and mesh colliders have no stored form of
// their own (only the component's, which the capsule's covers); a body gets one of them made in
// code. The player's engine starts once over the data builder's Data folder with its first level
// (no managed runtime, a device that draws nothing).
//
// Input: the kind (a byte, modulo the six kinds above in that order), the options (a byte:
// bit 0 a rigidbody beside the capsule; for a body, bit 0 a mesh collider over a cube in place
// of a box collider and bit 3 that mesh collider convex; bit 1 the level's clips handed to an
// Animation, or for NavMeshSettings a reference to a transform in place of the stream's; bit 2
// play by name; bits 4..5 the frame count less one), then the object's stream.
//
// Properties: the sanitizers', every frame counted once, and the managers' start forms read back
// after each input.
#include "tests/Fuzz/FuzzSupport.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Clips/AnimationState.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/GameObjectUtility/ScriptComponentServices.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
    const int kKinds[] = {ClassID(Animation), ClassID(Animator),      ClassID(CapsuleCollider),
                          ClassID(Rigidbody), ClassID(NavMeshLayers), ClassID(NavMeshSettings)};
    constexpr int kFirstManagerKind = 4;
    constexpr int kKindCount = sizeof(kKinds) / sizeof(kKinds[0]);
    const int kManagerSlots[] = {kNavMeshLayersSlot, kNavMeshSettingsSlot};

    bool g_Started = false;
    GameObject* g_Floor = nullptr;
    Mesh* g_Cube = nullptr;
    std::vector<int32_t> g_ClipIDs;
    dynamic_array<uint8_t>* g_ManagerForms[2];

    // A unit cube centred on the origin, for the mesh collider.
    Mesh* MakeCube()
    {
        Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
        std::vector<Vector3f> vertices;
        for (int i = 0; i < 8; ++i)
            vertices.emplace_back((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
        const uint32_t faces[][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        std::vector<uint32_t> triangles;
        for (const auto& face : faces)
            triangles.insert(triangles.end(), {face[0], face[1], face[2], face[0], face[2], face[3]});
        mesh->SetVertices(vertices.data(), static_cast<uint32_t>(vertices.size()));
        mesh->SetIndices(triangles.data(), static_cast<uint32_t>(triangles.size()), 0, kMeshTopologyTriangles);
        mesh->AfterLoad(kAfterLoadFromCode);
        return mesh;
    }

    // A collider of a class without a stored form, made as code makes it.
    template<class T>
    T& AddCollider(GameObject& object)
    {
        T* collider = new (MIREL_MALLOC(kMemBaseObject, sizeof(T))) T(kMemBaseObject, kCreateObjectDefault);
        Object::AssignNewInstanceID(collider);
        object.AddComponentInternal(collider);
        return *collider;
    }

    // The managers' stored forms after start-up, read back after each input.
    void RestoreManagers()
    {
        for (int i = 0; i < 2; ++i)
            if (GameManager* manager = FindGameManager(kManagerSlots[i]))
            {
                ReadObjectFromVector(*manager, *g_ManagerForms[i], 0);
                manager->AfterLoad(kAfterLoadFromDisk);
            }
    }

    void UseManager(int slot, uint8_t options, const dynamic_array<uint8_t>& stream, const Transform& transform)
    {
        GameManager* manager = FindGameManager(slot);
        if (manager == nullptr)
            return;
        ReadObjectFromVector(*manager, stream, 0);
        if (slot == kNavMeshSettingsSlot && (options & 2) != 0)
            static_cast<NavMeshSettings&>(*manager).SetNavMeshInstanceID(transform.GetInstanceID());
        manager->CheckConsistency();
        manager->AfterLoad(kAfterLoadFromDisk);
        if (slot == kNavMeshLayersSlot)
        {
            const NavMeshLayers& layers = static_cast<NavMeshLayers&>(*manager);
            for (int i = 0; i < NavMeshLayers::kLayerCount; ++i)
                (void)layers.GetLayer(i).name.size();
        }
    }

    void UseAnimation(Animation& animation, uint8_t options)
    {
        if ((options & 2) != 0)
            for (int32_t id : g_ClipIDs)
                if (AnimationClip* clip = dynamic_cast<AnimationClip*>(Object::FindByInstanceID(id)))
                {
                    animation.AddClip(*clip, clip->GetName());
                    animation.SetClip(clip);
                }
        if ((options & 4) != 0 && animation.GetClip() != nullptr)
            animation.Play(animation.GetClip()->GetName(), 4);
        else
            animation.PlayDefault(4);
        for (const PPtr<AnimationClip>& clip : animation.GetClips())
            if (AnimationClip* live = clip)
                if (AnimationState* state = animation.GetState(live->GetName()))
                    (void)state->GetTime();
        animation.Sample();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string data = FuzzFolder() + "/Data";
    CreateDirectoryRecursive(data);
    const std::string command = std::string("'") + MIREL_DATABUILDER_PATH + "' '" + data + "' > /dev/null";
    if (std::system(command.c_str()) != 0)
    {
        std::fprintf(stderr, "fuzz_component_use: the data builder did not write %s\n", data.c_str());
        return 0;
    }
    new FakeScriptingBridge();
    SetScriptComponentServices(new NullScriptComponentServices());
    static GfxDeviceNull device;
    if (!PlayerInitEngineNoGraphics(data, FuzzFolder()))
        return 0;
    SetGfxDevice(&device);
    if (!PlayerInitEngineGraphics())
        return 0;
    PlayerLoadFirstLevel();
    std::atexit([] { DestroyPreloadManager(); });
    for (int i = 0; i < 2; ++i)
    {
        GameManager* manager = FindGameManager(kManagerSlots[i]);
        if (manager == nullptr)
        {
            Object* made = CreateObjectOfClass(kKinds[kFirstManagerKind + i], 0, kMemBaseObject, kCreateObjectDefault);
            made->Reset();
            manager = static_cast<GameManager*>(made);
            SetGameManager(kManagerSlots[i], manager);
        }
        g_ManagerForms[i] = new dynamic_array<uint8_t>(kMemDynamicArray);
        WriteObjectToVector(*manager, *g_ManagerForms[i], 0);
    }
    // A static floor whose top is at y = 0 under the objects, and the cube the mesh colliders get.
    g_Floor = &CreateGameObject("Floor", "Transform", nullptr);
    g_Floor->QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, -0.5f, 0.0f));
    AddCollider<BoxCollider>(*g_Floor).SetSize(Vector3f(20.0f, 1.0f, 20.0f));
    g_Cube = MakeCube();
    dynamic_array<int32_t> clips(kMemDynamicArray);
    Object::FindAllDerivedObjectIDs(ClassID(AnimationClip), &clips, true);
    g_ClipIDs.assign(clips.begin(), clips.end());
    g_Started = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MIREL_FUZZ_CHECK(g_Started, "the player's engine did not start");
    if (size < 2)
        return 0;
    const int kind = data[0] % kKindCount;
    const int classID = kKinds[kind];
    const uint8_t options = data[1];
    const int frames = ((options >> 4) & 3) + 1;
    dynamic_array<uint8_t> stream(kMemDynamicArray);
    stream.assign(data + 2, data + size);

    GameObject& object = CreateGameObject("Fuzzed", "Transform", nullptr);
    const int32_t objectID = object.GetInstanceID();
    Transform& transform = *object.QueryComponent<Transform>();
    transform.SetPosition(Vector3f(0.0f, 2.0f, 0.0f));
    std::string error;
    if (classID == ClassID(Rigidbody))
    {
        if ((options & 1) != 0)
        {
            MeshCollider& collider = AddCollider<MeshCollider>(object);
            collider.SetConvex((options & 8) != 0);
            collider.SetSharedMesh(g_Cube);
        }
        else
            AddCollider<BoxCollider>(object);
    }
    else if (classID == ClassID(CapsuleCollider) && (options & 1) != 0)
        AddComponentChecked(object, ClassID(Rigidbody), nullptr, &error);

    if (kind >= kFirstManagerKind)
        UseManager(kManagerSlots[kind - kFirstManagerKind], options, stream, transform);
    else
    {
        // As a load makes it: the stream read into a new object, which then joins its game
        // object and wakes there.
        Object* made = CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault);
        MIREL_FUZZ_CHECK(made != nullptr, "no object of class %d", classID);
        made->Reset();
        ReadObjectFromVector(*made, stream, 0);
        Component* component = static_cast<Component*>(made);
        const int32_t componentID = component->GetInstanceID();
        object.AddComponentInternal(component);
        if (Object::FindByInstanceID(componentID) == component && classID == ClassID(Animation))
            UseAnimation(static_cast<Animation&>(*component), options);
    }

    const int before = GetPlayerFrameCount();
    for (int frame = 0; frame < frames; ++frame)
        PlayerLoop(true);
    MIREL_FUZZ_CHECK(GetPlayerFrameCount() == before + frames, "%d frames counted for %d", GetPlayerFrameCount() - before, frames);
    if (PhysicsManager* physics = GetPhysicsManagerPtr())
    {
        RaycastHit hit;
        Ray ray;
        ray.origin = Vector3f(0.1f, 10.0f, 0.1f);
        ray.direction = Vector3f(0.0f, -1.0f, 0.0f);
        physics->RaycastClosest(ray, 100.0f, hit, ~0u);
    }

    if (Object::FindByInstanceID(objectID) == &object)
        DestroyGameObjectHierarchy(object);
    RestoreManagers();
    // A frame with the object gone (its shapes, bodies and animation states released).
    PlayerLoop(true);
    return 0;
}
