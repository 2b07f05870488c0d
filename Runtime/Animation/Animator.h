#pragma once
// Animator (95): drives the animation library for one game object. It binds its Pelmor's
// skeleton nodes to the transforms below its game object (by node name, depth first), makes the
// library's records for its controller on that Pelmor (PelmorRuntimeState, PelmorUpdateArgs,
// PelmorScratch, PelmorPoseResult, ControllerScratch, the two layer leaf tables, the
// ControllerRuntimeState, the layer bone masks and one ClipEvalOutput / ClipEvalScratch pair per
// layer leaf), binds the controller's clips to the skeleton, and is advanced by the animator
// manager in two passes per frame or fixed step (BatchUpdate): the first evaluates the
// controller and moves the game object by the root motion, the second writes the pose into the
// bound transforms. The passes' heavy work runs as one job per animator on the job scheduler;
// messages and scene changes happen on the main thread between the job groups.
//
// The Pelmor and the controller are objects code makes (Pelmor.h, AnimatorController.h): the
// stored references "m_Pelmor" and "m_Controller" name classes this player does not have, so a
// stored Animator stays unbound until code hands it both (SetPelmor, SetController).
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/CullingRenderers.h"
#include "Runtime/Animation/Clips/MirelTorvaneAllocator.h"
#include "Runtime/BaseClasses/GameObjects/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <vector>

class Pelmor;
class Renderer;
class Transform;

namespace torvane
{
    struct PelmorDefinition;
    struct ControllerDefinition;
    struct PelmorUpdateArgs;
    struct PelmorRuntimeState;
    struct PelmorScratch;
    struct PelmorPoseResult;
    struct ControllerRuntimeState;
    struct ControllerScratch;
    struct LayerClipEntry;
    struct ClipEvalScratch;
    template<class Entry> struct LayerLeafTable;
}

// "OnAnimatorMoveBuiltin"'s record (parameter class 100006): the root motion of the first pass.
struct AnimatorMoveRecord
{
    Vector3f deltaPosition;
    Quaternionf rotation;      // the target rotation of the game object
    float gravityWeight;
    uint8_t handled;           // false when sent; a receiver that moves the object sets it
};

// A stored reference to an object of a class this player does not register ("PPtr<Pelmor>",
// "PPtr<AnimatorController>"): read, written and remapped as an instance ID, never resolved.
template<int kTag>
struct ForeignReference : PPtr<Object>
{
};

// The animator's allocator for its library records: the engine's, counting the blocks it holds
// (one animator's records are made and freed on the main thread only).
class AnimatorAllocator : public MirelTorvaneAllocator
{
public:
    explicit AnimatorAllocator(MemLabelId label) : MirelTorvaneAllocator(label) {}
    void* Allocate(size_t size, size_t alignment) override
    {
        void* block = MirelTorvaneAllocator::Allocate(size, alignment);
        m_LiveBlocks += block != nullptr ? 1 : 0;
        return block;
    }
    void Deallocate(void* block) override
    {
        m_LiveBlocks -= block != nullptr ? 1 : 0;
        MirelTorvaneAllocator::Deallocate(block);
    }
    // Blocks handed out and not given back.
    int64_t GetLiveBlockCount() const { return m_LiveBlocks; }

private:
    int64_t m_LiveBlocks = 0;
};

class Animator : public Behaviour
{
public:
    static constexpr int kClassID = ClassID(Animator);
    enum CullingMode { kCullingAlwaysAnimate = 0, kCullingBasedOnRenderers = 1 };

    Animator(MemLabelId label, ObjectCreationMode mode);
    // Releases the bindings, leaves the controller and the manager.
    ~Animator() override;
    int GetClassID() const override { return kClassID; }

    // Behaviour's step, then Initialize when the game object is active.
    void AfterLoad(AfterLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The Behaviour fields, "m_Pelmor", "m_Controller", "m_CullingMode", "m_ApplyRootMotion",
    // "m_AnimatePhysics" (no alignment after the two bools).
    DECLARE_OBJECT_SERIALIZE()

    // ---- References (code-made objects; they must outlive their use here) --------------------

    // Each releases the bindings; the next update binds again.
    void SetPelmor(const Pelmor* pelmor);
    void SetController(AnimatorController* controller);
    const Pelmor* GetPelmor() const { return m_PelmorObject; }
    AnimatorController* GetController() const { return m_ControllerObject; }
    // Called by a controller that goes away.
    void ForgetController(AnimatorController* controller);
    int32_t GetStoredPelmorID() const { return m_Pelmor.GetInstanceID(); }
    int32_t GetStoredControllerID() const { return m_Controller.GetInstanceID(); }

    // ---- Binding (Animator_Binding.cpp) -------------------------------------------------------

    // Releases, then binds the skeleton, makes the records and binds the clips; the visibility
    // of the culling. False (the animator stays unbound) for a missing Pelmor, skeleton or
    // controller description, or a skeleton binding that failed.
    bool Initialize();
    // Initialize first when a record is missing; whether the controller's records exist.
    bool IsBound();
    // Bound now (no attempt to bind).
    bool HasBindings() const { return m_RuntimeState != nullptr && m_ControllerState != nullptr; }
    // Frees every library record of the component and leaves the controller's list.
    void ReleaseBindings();
    // The game object's transform with node 0, then each further skeleton node's first
    // transform of its name below the game object (depth first). False (both lists empty) for a
    // node identifier without a name; "Pelmor binding is not valid" without a skeleton.
    bool BindSkeleton();
    const dynamic_array<int32_t>& GetBoundTransforms() const { return m_BoundTransforms; }
    const dynamic_array<int32_t>& GetBoundNodes() const { return m_BoundNodes; }
    bool IsHumanoid() const { return m_Humanoid; }
    uint32_t GetLayerCount() const { return m_LayerCount; }
    // Leaves of layer (0 for a layer past the bound ones).
    uint32_t GetLeafCount(uint32_t layer) const { return layer < m_LeafCounts.size() ? m_LeafCounts[layer] : 0; }
    void SetLayerWeight(uint32_t layer, float weight);

    // The records (null while unbound), for the passes and tests.
    torvane::PelmorUpdateArgs* GetUpdateArgs() const { return m_UpdateArgs; }
    torvane::PelmorRuntimeState* GetRuntimeState() const { return m_RuntimeState; }
    torvane::PelmorScratch* GetPelmorScratch() const { return m_PelmorScratch; }
    torvane::PelmorPoseResult* GetPoseResult() const { return m_PoseResult; }
    torvane::ControllerRuntimeState* GetControllerState() const { return m_ControllerState; }
    torvane::ControllerScratch* GetControllerScratch() const { return m_ControllerScratch; }
    torvane::LayerLeafTable<torvane::LayerClipEntry>* GetClipTable() const { return m_ClipTable; }
    torvane::LayerLeafTable<torvane::ClipEvalScratch*>* GetScratchTable() const { return m_ScratchTable; }
    AnimatorAllocator& GetAllocator() { return m_Allocator; }

    // ---- Culling ---------------------------------------------------------------------------

    int GetCullingMode() const { return m_CullingMode; }
    void SetCullingMode(int mode) { m_CullingMode = mode; }
    bool IsVisible() const { return m_Visible; }
    const std::vector<Renderer*>& GetCullingRenderers() const { return m_CullingRenderers.Get(); }
    // Stores the flag; on a change to visible while the world runs, runs one update of this
    // animator with the frame's delta time (the first pass only when the force-evaluation flag
    // was set, which stays set for a delta time of 0).
    void SetVisible(bool visible);

    // ---- Root motion and the passes (Animator_Update.cpp) -----------------------------------

    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool apply) { m_ApplyRootMotion = apply; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    // Moves a listed animator to the other list of the manager.
    void SetAnimatePhysics(bool animatePhysics);
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }
    const Vector3f& GetDeltaPosition() const { return m_DeltaPosition; }
    const Quaternionf& GetDeltaRotation() const { return m_DeltaRotation; }
    int GetFrameListIndex() const { return m_FrameListIndex; }
    int GetFixedListIndex() const { return m_FixedListIndex; }

    // "OnTransformChanged": with the records, flag 1 copies the world position into the root
    // transform of the runtime state, flag 2 the world rotation.
    virtual void OnTransformChanged(int flags);

    // One update of count animators: the first pass (binding those not bound yet, one
    // controller-evaluation job each, then the root motion on the main thread, in list order)
    // and the second (for the bound, visible ones: the humanoid steps and one IK step per layer
    // index up to the largest layer count, then one pose-write job each and the transform-changed
    // messages; the force-evaluation flags cleared unless deltaTime is 0).
    static void BatchUpdate(Animator* const* animators, int count, float deltaTime, bool firstPass, bool secondPass);

    static void RegisterClass();
    // Message handlers, the animator manager and the name-hash table.
    static void InitializeClass();
    static void CleanupClass();

private:
    friend class AnimatorManager;
    friend struct AnimatorPasses;

    // Animator_Binding.cpp
    void CreateEvaluationStructures();
    void BindLeaf(uint32_t layer, uint32_t leaf, AnimationClip* clip);
    void ReleaseLeaves();
    // Culling
    bool EvaluateCulling();
    // Animator_Update.cpp
    void ApplyRootMotion();
    void SendTransformChangedToRootChildren();

    int m_FrameListIndex = -1;
    int m_FixedListIndex = -1;
    bool m_Visible = false;
    int m_CullingMode = kCullingBasedOnRenderers;
    ForeignReference<0> m_Pelmor;
    ForeignReference<1> m_Controller;
    const Pelmor* m_PelmorObject = nullptr;
    AnimatorController* m_ControllerObject = nullptr;
    AnimatorAllocator m_Allocator;

    const torvane::PelmorDefinition* m_PelmorDefinition = nullptr;
    torvane::PelmorUpdateArgs* m_UpdateArgs = nullptr;
    torvane::PelmorPoseResult* m_PoseResult = nullptr;
    torvane::PelmorRuntimeState* m_RuntimeState = nullptr;
    torvane::PelmorScratch* m_PelmorScratch = nullptr;
    const torvane::ControllerDefinition* m_ControllerDefinition = nullptr;
    torvane::ControllerScratch* m_ControllerScratch = nullptr;
    torvane::ControllerRuntimeState* m_ControllerState = nullptr;
    torvane::LayerLeafTable<torvane::LayerClipEntry>* m_ClipTable = nullptr;
    torvane::LayerLeafTable<torvane::ClipEvalScratch*>* m_ScratchTable = nullptr;
    std::vector<uint32_t> m_LeafCounts;
    uint32_t m_LayerCount = 0;
    bool m_Humanoid = false;

    Vector3f m_DeltaPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf m_DeltaRotation = Quaternionf::identity;
    bool m_ApplyRootMotion = true;
    bool m_AnimatePhysics = false;
    float m_Speed = 1.0f;

    dynamic_array<int32_t> m_BoundTransforms;    // instance IDs; entry 0 the game object's own
    dynamic_array<int32_t> m_BoundNodes;         // skeleton node of each bound transform
    std::vector<Transform*> m_WriteTargets;      // the bound transforms resolved for the pose writes
    // The instance-ID map and its erasure count when m_WriteTargets were resolved, all found: they
    // stay valid until the map loses an entry or the skeleton is bound again.
    const InstanceIDMap* m_WriteTargetsMap = nullptr;
    uint64_t m_WriteTargetsErasures = 0;
    bool m_WriteTargetsValid = false;
    CullingRenderers m_CullingRenderers { [](void* owner, bool visible) { static_cast<Animator*>(owner)->SetVisible(visible); }, this };
    AnimatorControllerLink m_ControllerLink;
};

// Makes the class registry take Animator's registration, initialisation and clean-up: call
// before the engine registers its classes.
void InstallAnimatorClassRegistration();
