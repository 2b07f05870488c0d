#pragma once
// The shared records of the library: poses, value layouts and value sets, and the catalogue of
// definitions (read-only records built once per asset and shared by every animator that uses
// the asset). Arrays inside records are a 32-bit count followed by an OffsetPtr to the first
// element. The fields given here are those that several parts of the library read; the code
// that evaluates a record adds the fields only it reads.
#include "Runtime/torvane/OffsetPtr.h"
#include "Runtime/torvane/Xform.h"

#include <cstdint>

namespace torvane
{
    // ---- Poses ----------------------------------------------------------------------------

    // A skeleton's pose: one xform per node (identity when made).
    struct RigPose
    {
        uint32_t m_Count = 0;
        OffsetPtr<xform> m_X;
    };

    struct alignas(16) HumanGoal
    {
        xform m_X;
        float m_WeightT;
        float m_WeightR;
    };

    inline constexpr int kHandDoFCount = 20;
    inline constexpr int kBodyDoFCount = 52;
    inline constexpr int kGoalCount = 4;

    struct alignas(16) HandPose
    {
        xform m_GrabX;
        float m_DoFArray[kHandDoFCount];
        float m_Override;
        float m_CloseOpen;
        float m_InOut;
        float m_Grab;
    };

    // A humanoid's pose in muscle space.
    struct alignas(16) HumanPose
    {
        xform m_RootX;
        float4 m_LookAtPosition;
        float4 m_LookAtWeight;
        HumanGoal m_GoalArray[kGoalCount];
        HandPose m_LeftHandPose;
        HandPose m_RightHandPose;
        float m_DoFArray[kBodyDoFCount];
    };

    // Transforms identity, every other value zero.
    void ResetHumanPose(HumanPose& pose);

    // ---- Value layouts and values ---------------------------------------------------------

    // Value types that take a slot in a ValueSet.
    enum ValueType : uint32_t
    {
        kVectorType = 0,
        kFloatType = 1,
        kIntType = 3,
        kBoolType = 4,
        kLastType = 6,   // the default: no slot
    };

    // One animated or parameter value: four 32-bit words.
    struct ValueConstant
    {
        uint32_t m_ID;       // name hash
        uint32_t m_TypeID;   // plug identifier of the bound property
        uint32_t m_Type;     // ValueType; other values take no slot
        uint32_t m_Index;    // slot in the ValueSet array of that type
    };
    static_assert(sizeof(ValueConstant) == 16);

    struct ValueArrayConstant
    {
        uint32_t m_Count = 0;
        OffsetPtr<ValueConstant> m_ValueArray;
    };

    // The values a ValueArrayConstant lays out, one array per type.
    struct ValueSet
    {
        uint32_t m_BoolCount = 0;
        OffsetPtr<uint8_t> m_BoolValues;     // one byte each
        uint32_t m_IntCount = 0;
        OffsetPtr<int32_t> m_IntValues;
        uint32_t m_FloatCount = 0;
        OffsetPtr<float> m_FloatValues;
        uint32_t m_VectorCount = 0;
        OffsetPtr<float4> m_VectorValues;    // 16-byte aligned
    };

    // A ValueSet with as many zeroed slots of each type as the layout has entries of it; null
    // when an allocation fails (what was taken is given back).
    ValueSet* CreateValueSet(const ValueArrayConstant* layout, memory::Allocator& allocator);
    // Frees the arrays, then the set; nothing for null.
    void DestroyValueSet(ValueSet* set, memory::Allocator& allocator);

    // ---- Definitions ----------------------------------------------------------------------

    struct SkeletonNode
    {
        int32_t m_ParentId;   // -1 for a root; a parent always comes before its children
        int32_t m_AxesId;     // index into the axes array; -1 for a node without axes
    };

    // How up to three muscle values of a node become its local rotation (NodeAxes.h).
    struct alignas(16) NodeAxes
    {
        float4 m_PreQ;      // pre-rotation
        float4 m_PostQ;     // post-rotation
        float4 m_Sgn;       // only the sign bits of the first three components are read
        float4 m_LimitMin;  // radians, first three used
        float4 m_LimitMax;  // radians, first three used
        float m_Length;
        uint32_t m_Type;    // 1 swing after twist, 2 twist after swing, 3 Euler angles, other: plain sum
    };

    // A node hierarchy.
    struct SkeletonDefinition
    {
        uint32_t m_Count = 0;
        OffsetPtr<SkeletonNode> m_Node;
        OffsetPtr<uint32_t> m_ID;            // name hash (of the node's path) per node
        uint32_t m_AxesCount = 0;
        OffsetPtr<NodeAxes> m_AxesArray;
    };

    inline constexpr int kHumanBoneCount = 24;
    inline constexpr int kHandBoneCount = 15;

    // The skeleton nodes of one hand's phalanges, finger-major (finger f, phalanx k at 3f + k).
    struct HandDefinition
    {
        int32_t m_HandBoneIndex[kHandBoneCount];   // -1 for a missing phalanx
    };

    // The humanoid part of a Pelmor.
    struct alignas(16) HumanDefinition
    {
        xform m_RootX;                                  // its rotation: the body's rest orientation
        OffsetPtr<SkeletonDefinition> m_Skeleton;       // a node count of 0: no usable human
        OffsetPtr<RigPose> m_SkeletonPose;              // the default local pose of that skeleton
        OffsetPtr<HandDefinition> m_LeftHand;
        OffsetPtr<HandDefinition> m_RightHand;
        int32_t m_HumanBoneIndex[kHumanBoneCount];      // skeleton node by human bone; -1 missing
        float m_HumanBoneMass[kHumanBoneCount];
        float m_Scale;                                  // size factor of root and goal translations
        float m_ArmTwist;                               // twist factors: upper arm, lower arm,
        float m_ForeArmTwist;                           //   upper leg, lower leg
        float m_UpperLegTwist;
        float m_LegTwist;
        float m_ArmStretch;
        float m_LegStretch;
        float m_FeetSpacing;
        uint8_t m_HasLeftHand;
        uint8_t m_HasRightHand;
    };

    // The rig an animator animates.
    struct PelmorDefinition
    {
        OffsetPtr<SkeletonDefinition> m_AvatarSkeleton;
        OffsetPtr<RigPose> m_DefaultPose;
        OffsetPtr<HumanDefinition> m_Human;          // null for a generic Pelmor
        uint32_t m_HumanSkeletonIndexCount = 0;
        OffsetPtr<uint32_t> m_HumanSkeletonIndexArray;
        int32_t m_RootMotionBoneIndex = -1;
    };

    struct BoneMaskDefinition;
    struct BlendTreeDefinition;
    struct StateDefinition;
    struct StateMachineDefinition;

    struct LayerDefinition
    {
        uint32_t m_StateMachineIndex;
        uint32_t m_MotionSetIndex;
        uint64_t m_HumanMask;
        OffsetPtr<BoneMaskDefinition> m_BoneMask;
        uint32_t m_LayerBlendingMode;               // 0 override, 1 additive
        uint8_t m_IKPass = 0;                       // the animator runs an IK step for this layer
    };

    struct ControllerDefinition
    {
        uint32_t m_LayerCount = 0;
        OffsetPtr<OffsetPtr<LayerDefinition>> m_LayerArray;
        uint32_t m_StateMachineCount = 0;
        OffsetPtr<OffsetPtr<StateMachineDefinition>> m_StateMachineArray;
        OffsetPtr<ValueArrayConstant> m_Values;
        OffsetPtr<ValueSet> m_DefaultValues;
    };

    struct TransitionDefinition;

    struct StateMachineDefinition
    {
        uint32_t m_StateCount = 0;
        OffsetPtr<OffsetPtr<StateDefinition>> m_StateArray;
        uint32_t m_AnyStateTransitionCount = 0;             // transitions that start from any state
        OffsetPtr<OffsetPtr<TransitionDefinition>> m_AnyStateTransitionArray;
        uint32_t m_DefaultState = 0;
        uint32_t m_MotionSetCount = 0;
    };

    // The leaves (clips) a state uses in one motion set; its first word is their number.
    struct LeafEntry
    {
        uint32_t m_Count = 0;
        OffsetPtr<uint32_t> m_ClipIDs;                      // m_Count clip identifiers
        uint32_t m_BaseIndex = 0;                           // leaf index of the first of them
    };

    // Condition modes of a transition.
    enum ConditionMode : uint32_t
    {
        kConditionIf = 1,          // the boolean parameter is true
        kConditionIfNot = 2,       // the boolean parameter is false
        kConditionGreater = 3,     // the numeric parameter is greater than the threshold
        kConditionLess = 4,        // the numeric parameter is less than the threshold
        kConditionExitTime = 5,    // the state's normalised time crosses the exit time
        kConditionEquals = 6,      // the integer parameter, as a float, equals the threshold
        kConditionNotEqual = 7,    // the integer parameter, as a float, differs from the threshold
    };

    // Four 32-bit words.
    struct ConditionDefinition
    {
        uint32_t m_ConditionMode = 0;                       // ConditionMode; other values never pass
        uint32_t m_EventID = 0;                             // the m_ID of a controller parameter
        float m_Threshold = 0.0f;
        float m_ExitTime = 0.0f;
    };
    static_assert(sizeof(ConditionDefinition) == 16);

    struct TransitionDefinition
    {
        uint32_t m_ConditionCount = 0;
        OffsetPtr<OffsetPtr<ConditionDefinition>> m_ConditionArray;
        uint32_t m_DestinationState = 0;
        float m_TransitionDuration = 0.0f;                  // in normalised time of the source state
        float m_TransitionOffset = 0.0f;                    // the destination state's start time
        uint8_t m_Atomic = 0;                               // uninterruptible
    };

    // One node of a blend tree: a blend along one float parameter, or a leaf (a clip).
    struct BlendTreeNodeDefinition
    {
        uint32_t m_ParameterID = 0;                 // the m_ID of the parameter in the tree's layout
        uint32_t m_ChildCount = 0;
        OffsetPtr<uint32_t> m_ChildIndices;         // node indices, each after this node's own
        OffsetPtr<float> m_Thresholds;              // one per child, increasing (no count of its own)
        int32_t m_ClipIndex = -1;                   // the leaf's clip in the state's motion set; -1: a blend
        float m_Duration = 0.0f;                    // the leaf clip's length (s); its sign is a flag
    };

    // Node 0 is the root; every node comes after its parent.
    struct BlendTreeDefinition
    {
        uint32_t m_NodeCount = 0;
        OffsetPtr<OffsetPtr<BlendTreeNodeDefinition>> m_NodeArray;
        OffsetPtr<ValueArrayConstant> m_Parameters;   // the float parameters; may be null
    };

    struct StateDefinition
    {
        uint32_t m_TransitionCount = 0;
        OffsetPtr<OffsetPtr<TransitionDefinition>> m_TransitionArray;
        uint32_t m_MotionSetCount = 0;
        OffsetPtr<int32_t> m_BlendTreeIndex;                // per motion set; -1 for none
        uint32_t m_LeafCount = 0;                           // one entry per motion set
        OffsetPtr<LeafEntry> m_LeafArray;
        uint32_t m_BlendTreeCount = 0;
        OffsetPtr<OffsetPtr<BlendTreeDefinition>> m_BlendTreeArray;
        float m_Speed = 1.0f;
        uint8_t m_FootIK = 0;                               // asks the humanoid pass for foot placement
    };

    struct BoneWeight
    {
        uint32_t m_Index;   // path hash (definition) or skeleton node index (runtime)
        float m_Weight;
    };

    struct BoneMaskDefinition
    {
        uint32_t m_Count = 0;
        OffsetPtr<BoneWeight> m_Data;
    };

    struct BoneMask
    {
        uint32_t m_Count = 0;
        OffsetPtr<BoneWeight> m_Data;
    };

    // ---- Defaults of the typed allocations ------------------------------------------------

    template<>
    struct RecordDefaults<HumanPose>
    {
        static constexpr bool kHasDefaults = true;
        static void Write(HumanPose& pose) { ResetHumanPose(pose); }
    };
    template<>
    struct RecordDefaults<RigPose>
    {
        static constexpr bool kHasDefaults = true;
        static void Write(RigPose& pose) { pose.m_Count = 0; pose.m_X.Set(nullptr); }
    };
    template<>
    struct RecordDefaults<BoneMask>
    {
        static constexpr bool kHasDefaults = true;
        static void Write(BoneMask& mask) { mask.m_Count = 0; mask.m_Data.Set(nullptr); }
    };
    template<>
    struct RecordDefaults<ValueSet>
    {
        static constexpr bool kHasDefaults = true;
        static void Write(ValueSet& set)
        {
            set.m_BoolCount = set.m_IntCount = set.m_FloatCount = set.m_VectorCount = 0;
            set.m_BoolValues.Set(nullptr);
            set.m_IntValues.Set(nullptr);
            set.m_FloatValues.Set(nullptr);
            set.m_VectorValues.Set(nullptr);
        }
    };
    template<>
    struct RecordDefaults<BoneWeight>   // pairs of 32-bit words
    {
        static constexpr bool kHasDefaults = true;
        static void Write(BoneWeight& pair) { pair.m_Index = 0; pair.m_Weight = 0.0f; }
    };
    template<>
    struct RecordDefaults<ValueArrayConstant>
    {
        static constexpr bool kHasDefaults = true;
        static void Write(ValueArrayConstant& layout) { layout.m_Count = 0; layout.m_ValueArray.Set(nullptr); }
    };
    template<>
    struct RecordDefaults<ValueConstant>
    {
        static constexpr bool kHasDefaults = true;
        static void Write(ValueConstant& value) { value = ValueConstant {0, 0, kLastType, 0}; }
    };

    // RigPose of a skeleton: nodeCount identity transforms; null when an allocation fails.
    RigPose* CreateRigPose(uint32_t nodeCount, memory::Allocator& allocator);
    void DestroyRigPose(RigPose* pose, memory::Allocator& allocator);
}
