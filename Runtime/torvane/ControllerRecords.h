#pragma once
// The per-animator records of a Pelmor and its controller: what the animator writes before each
// update (PelmorUpdateArgs), what lasts from update to update (PelmorRuntimeState,
// ControllerRuntimeState with one LayerBlendSlot per layer and one StateMachineRuntimeState per
// state machine), the scratch of the evaluation (PelmorScratch, ControllerScratch, BlendScratch),
// the pose result, and the animator's two layer leaf tables. Built from the read-only
// PelmorDefinition and ControllerDefinition through the animator's allocator.
//
// Calling order of the animator: at binding, after destroying any previous set, create the
// PelmorRuntimeState, PelmorUpdateArgs, PelmorScratch, PelmorPoseResult, ControllerScratch
// (stored in the PelmorScratch), the two layer leaf tables and the ControllerRuntimeState; at
// unbinding free the leaf tables' contents and the tables, the layer masks, then the
// PelmorRuntimeState, ControllerRuntimeState, PelmorUpdateArgs, PelmorPoseResult,
// ControllerScratch and PelmorScratch. Runtime records of one animator: one thread at a time.
#include "Runtime/torvane/Records.h"

#include <cstdint>

namespace torvane
{
    struct ClipEvalOutput;
    struct ClipEvalScratch;
    struct ClipMuscleConstant;
    struct StateMachineRuntimeState;
    struct StateMachineResult;
    struct StateMachineScratch;
    struct ControllerRuntimeState;
    struct ControllerScratch;

    // Written by the animator before every update.
    struct PelmorUpdateArgs
    {
        float m_DeltaTime;          // seconds, times the animator's speed
        int32_t m_TargetIndex;      // target matching goal; -1 none
        float m_TargetTime;
        float m_FeetPivotWeight;    // scales the feet pivot correction of the root motion
        uint8_t m_StabilizeFeet;
        uint8_t m_Request;          // one-shot: only the first state machine receives it
        float m_RequestedTime;      // normalised
        uint8_t m_CopyPose;         // the humanoid retarget starts from the full pose
    };

    struct alignas(16) PelmorRuntimeState
    {
        OffsetPtr<ControllerRuntimeState> m_Controller;   // null until the controller is bound
        xform m_RootX;
        xform m_LeftFootX;          // foot goals of the last update
        xform m_RightFootX;
        float4 m_PivotPosition;
        float m_PivotWeight;        // between the feet
        uint8_t m_FirstUpdate;      // cleared after the first update with a delta time
    };

    struct alignas(16) PelmorScratch
    {
        RigPose* m_Pose;            // the whole skeleton: working pose,
        RigPose* m_StartPose;       //   start and stop poses of the generic curve writer
        RigPose* m_StopPose;
        uint32_t* m_NodeChannels;   // one word per node of the whole skeleton
        RigPose* m_HumanPose;       // the human skeleton; null without a human of nodes
        RigPose* m_HumanStartPose;
        RigPose* m_HumanStopPose;
        ControllerScratch* m_Controller;   // not owned: destroyed on its own
        xform m_ExpectedRootX;
        float m_Speeds[6];          // root, left foot, right foot: translation and rotation each
        uint8_t m_Changed;          // a state asked for foot placement
    };

    struct alignas(16) PelmorPoseResult
    {
        HumanPose m_RootPose;       // the layers whose human mask includes the root
        HumanPose m_FullPose;       // all layers
        RigPose* m_Pose;            // the whole skeleton
        xform m_RootMotionX;
        xform m_TargetX;
        float m_GravityWeight;
    };

    // A layer's last result, from which an interrupted transition starts.
    struct alignas(16) LayerBlendSlot
    {
        OffsetPtr<HumanPose> m_HumanPose;
        OffsetPtr<RigPose> m_Pose;              // the whole skeleton
        OffsetPtr<uint32_t> m_NodeChannels;     // one word per node, left unwritten
        xform m_RootMotionX;
        xform m_TargetX;
        xform m_PreviousRootX;
        xform m_PreviousLeftFootX;
        xform m_PreviousRightFootX;
        float m_GravityWeight;
        float m_Floats[3];
        OffsetPtr<ValueSet> m_Values;           // of the controller's value layout
        OffsetPtr<uint32_t> m_ValueIndices;     // animated value indices, one slot per layout entry
        uint32_t m_ValueIndexCount;             // the layout's entry count, then the list's length
    };

    struct ControllerRuntimeState
    {
        uint32_t m_StateMachineCount;
        OffsetPtr<OffsetPtr<StateMachineRuntimeState>> m_StateMachines;
        uint32_t m_LayerCount;
        OffsetPtr<LayerBlendSlot> m_Layers;
        OffsetPtr<float> m_LayerWeights;            // 0; the animator sets them
        OffsetPtr<OffsetPtr<BoneMask>> m_Masks;     // null; the animator fills and frees them
        uint32_t m_ValueCount;                      // the parameter layout's entry count
        OffsetPtr<uint8_t> m_ClipDriven;            // per value: a clip curve drives it
        OffsetPtr<ValueSet> m_Values;               // the parameters, from the definition's defaults
    };

    // The slots blend-tree leaves are evaluated and combined in. One element per slot in each
    // array.
    struct BlendScratch
    {
        HumanPose** m_HumanPoses;                   // null links
        RigPose** m_Poses;                          // the whole skeleton
        uint32_t** m_NodeChannels;                  // one word per node, left unwritten
        xform* m_RootMotionX;
        xform* m_TargetX;
        xform* m_PreviousRootX;
        xform* m_PreviousLeftFootX;
        xform* m_PreviousRightFootX;
        float* m_GravityWeights;
        float* m_SlotWeights;
        const ValueArrayConstant** m_ClipLayouts;
        ValueSet** m_Values;
        const int32_t** m_AdditionalCurveIndices;
        uint32_t* m_AdditionalCurveCounts;
        uint32_t m_SlotCount;
    };

    struct ControllerScratch
    {
        StateMachineScratch** m_StateMachineScratch;    // per state machine
        StateMachineResult** m_StateMachineResults;     // per state machine
        ValueSet* m_Values;                             // of the controller's value layout
        float* m_ValueWeights;                          // one per layout entry
        uint32_t m_StateMachineCount;
        uint32_t m_LayerCount;
        ClipEvalOutput*** m_LayerOutputs;               // per layer, one link per leaf (the animator fills them)
        BlendScratch* m_Blend;
        uint8_t m_Flags[2];                             // read by the animator
    };

    // The first word of an entry of the first leaf table links the leaf's clip constant.
    struct LayerClipEntry
    {
        const ClipMuscleConstant* m_Constant;
        uint32_t m_Word;
    };

    // Per layer, one entry per leaf of the layer (left unwritten; null without leaves). Entry:
    // LayerClipEntry (the first table) or ClipEvalScratch* (the second).
    template<class Entry>
    struct LayerLeafTable
    {
        Entry** m_Layers;
        uint32_t m_LayerCount;
    };
    using LayerClipTable = LayerLeafTable<LayerClipEntry>;
    using LayerScratchTable = LayerLeafTable<ClipEvalScratch*>;

    // The leaves of a layer: over the states of its state machine, the leaf count of each
    // state's entry for the layer's motion set (0 without that state machine).
    uint32_t LayerLeafTotal(const ControllerDefinition& controller, uint32_t layer);

    // Builders take the allocator last and return null when an allocation fails, after giving
    // back what they took. Destroyers accept null and free the linked blocks before the record.
    PelmorUpdateArgs* CreatePelmorUpdateArgs(const PelmorDefinition& pelmor, memory::Allocator& allocator);
    PelmorRuntimeState* CreatePelmorRuntimeState(const PelmorDefinition& pelmor, memory::Allocator& allocator);
    PelmorScratch* CreatePelmorScratch(const PelmorDefinition& pelmor, memory::Allocator& allocator);
    void DestroyPelmorScratch(PelmorScratch* scratch, memory::Allocator& allocator);   // not its ControllerScratch
    PelmorPoseResult* CreatePelmorPoseResult(const PelmorDefinition& pelmor, memory::Allocator& allocator);
    void DestroyPelmorPoseResult(PelmorPoseResult* result, memory::Allocator& allocator);
    // Slots: 2 L, at least 2, L the most leaves any blend tree of the layers' state machines weights at once.
    ControllerScratch* CreateControllerScratch(const ControllerDefinition& controller, const PelmorDefinition& pelmor, memory::Allocator& allocator);
    void DestroyControllerScratch(ControllerScratch* scratch, memory::Allocator& allocator);
    BlendScratch* CreateBlendScratch(uint32_t slotCount, const PelmorDefinition& pelmor, memory::Allocator& allocator);
    void DestroyBlendScratch(BlendScratch* scratch, memory::Allocator& allocator);
    ControllerRuntimeState* CreateControllerRuntimeState(const ControllerDefinition& controller, const PelmorDefinition& pelmor,
                                                         memory::Allocator& allocator);
    // Not the masks, which the animator frees first.
    void DestroyControllerRuntimeState(ControllerRuntimeState* state, memory::Allocator& allocator);
    template<class Entry>
    LayerLeafTable<Entry>* CreateLayerLeafTable(const ControllerDefinition& controller, memory::Allocator& allocator);
    template<class Entry>
    void DestroyLayerLeafTable(LayerLeafTable<Entry>* table, memory::Allocator& allocator);
    // PelmorUpdateArgs and PelmorRuntimeState are freed with DeleteRecord.

    // ---- Defaults of the typed allocations ------------------------------------------------

    template<>
    struct RecordDefaults<PelmorUpdateArgs>
    {
        static constexpr bool kHasDefaults = true;
        static void Write(PelmorUpdateArgs& args) { args = PelmorUpdateArgs {0.0f, -1, 1.0f, 1.0f, 0, 0, 0.0f, 0}; }
    };
    template<>
    struct RecordDefaults<PelmorRuntimeState>
    {
        static constexpr bool kHasDefaults = true;
        static void Write(PelmorRuntimeState& state)
        {
            state.m_Controller.Set(nullptr);
            state.m_RootX = state.m_LeftFootX = state.m_RightFootX = kIdentityXform;
            state.m_PivotPosition = {0.0f, 0.0f, 0.0f, 0.0f};
            state.m_PivotWeight = 0.5f;
            state.m_FirstUpdate = 1;
        }
    };
    template<>
    struct RecordDefaults<PelmorScratch>
    {
        static constexpr bool kHasDefaults = true;
        static void Write(PelmorScratch& scratch)
        {
            scratch.m_Pose = scratch.m_StartPose = scratch.m_StopPose = nullptr;
            scratch.m_NodeChannels = nullptr;
            scratch.m_HumanPose = scratch.m_HumanStartPose = scratch.m_HumanStopPose = nullptr;
            scratch.m_Controller = nullptr;
            scratch.m_ExpectedRootX = kIdentityXform;
            for (float& speed : scratch.m_Speeds)
                speed = 0.0f;
            scratch.m_Changed = 0;
        }
    };
    template<>
    struct RecordDefaults<PelmorPoseResult>
    {
        static constexpr bool kHasDefaults = true;
        static void Write(PelmorPoseResult& result)
        {
            ResetHumanPose(result.m_RootPose);
            ResetHumanPose(result.m_FullPose);
            result.m_Pose = nullptr;
            result.m_RootMotionX = result.m_TargetX = kIdentityXform;
            result.m_GravityWeight = 0.0f;
        }
    };
    template<>
    struct RecordDefaults<LayerBlendSlot>
    {
        static constexpr bool kHasDefaults = true;
        static void Write(LayerBlendSlot& slot)
        {
            slot.m_HumanPose.Set(nullptr);
            slot.m_Pose.Set(nullptr);
            slot.m_NodeChannels.Set(nullptr);
            slot.m_RootMotionX = slot.m_TargetX = slot.m_PreviousRootX = slot.m_PreviousLeftFootX = slot.m_PreviousRightFootX = kIdentityXform;
            slot.m_GravityWeight = slot.m_Floats[0] = slot.m_Floats[1] = slot.m_Floats[2] = 0.0f;
            slot.m_Values.Set(nullptr);
            slot.m_ValueIndices.Set(nullptr);
            slot.m_ValueIndexCount = 0;
        }
    };
    template<>
    struct RecordDefaults<ControllerRuntimeState>
    {
        static constexpr bool kHasDefaults = true;
        static void Write(ControllerRuntimeState& state)
        {
            state.m_StateMachineCount = state.m_LayerCount = state.m_ValueCount = 0;
            state.m_StateMachines.Set(nullptr);
            state.m_Layers.Set(nullptr);
            state.m_LayerWeights.Set(nullptr);
            state.m_Masks.Set(nullptr);
            state.m_ClipDriven.Set(nullptr);
            state.m_Values.Set(nullptr);
        }
    };
    template<>
    struct RecordDefaults<ControllerScratch>
    {
        static constexpr bool kHasDefaults = true;
        static void Write(ControllerScratch& scratch) { scratch = ControllerScratch {nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, {0, 0}}; }
    };
    template<>
    struct RecordDefaults<BlendScratch>
    {
        static constexpr bool kHasDefaults = true;
        static void Write(BlendScratch& scratch) { scratch = BlendScratch {}; }   // the slot count is the builder's
    };
}
