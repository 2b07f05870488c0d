#pragma once
// A test tool: controller, state machine and Pelmor definitions written as short descriptions
// and laid out as OffsetPtr records in one block that the builder owns (so the records never
// move and their links stay valid). A test states its controller in a few lines:
//
//     DefinitionBuilder b;
//     const auto* machine = b.StateMachine({.states = {{.trees = {Tree1D(kSpeed, {0, 1}, {10, 11})}},
//                                                      {.transitions = {{.destination = 0, .conditions = {ExitTime(0.9f)}}}}}});
//
// Leaf entries are derived from the trees: in each motion set a state's clips are its tree's
// leaves in node order, and the base leaf indices run on over the states of the machine.
#include "Runtime/torvane/Records.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace TorvaneTest
{
    // Parameter identifiers the tests share.
    inline constexpr uint32_t kSpeed = 11, kFlag = 12, kCount = 13, kBlend = 14, kTurn = 15, kAim = 16;
    inline constexpr uint32_t kA0 = 20, kA1 = 21, kA2 = 22, kGo = 23;

    struct ConditionDesc
    {
        uint32_t mode = 0;
        uint32_t parameter = 0;
        float threshold = 0.0f;
        float exitTime = 0.0f;
    };
    inline ConditionDesc ExitTime(float e) { return {torvane::kConditionExitTime, 0, 0.0f, e}; }
    inline ConditionDesc If(uint32_t parameter) { return {torvane::kConditionIf, parameter, 0.0f, 0.0f}; }
    inline ConditionDesc Condition(uint32_t mode, uint32_t parameter, float threshold) { return {mode, parameter, threshold, 0.0f}; }

    struct TransitionDesc
    {
        uint32_t destination = 0;
        float duration = 0.25f;
        float offset = 0.0f;
        bool uninterruptible = false;
        std::vector<ConditionDesc> conditions;
    };

    // One node of a blend tree: a leaf (clip >= 0) or a 1D blend of later nodes.
    struct NodeDesc
    {
        int32_t clip = -1;
        float duration = 1.0f;                  // of a leaf; a negative one plays reversed
        uint32_t parameter = 0;                 // of a blend
        std::vector<uint32_t> children;
        std::vector<float> thresholds;
    };
    struct TreeDesc
    {
        std::vector<NodeDesc> nodes;            // node 0 is the root
    };
    // A blend of one leaf per threshold: clip ids[i] at thresholds[i], each of the duration.
    TreeDesc Tree1D(uint32_t parameter, std::vector<float> thresholds, std::vector<int32_t> clips, float duration = 1.0f);
    // A single clip.
    TreeDesc SingleClip(int32_t clip, float duration = 1.0f);

    struct StateDesc
    {
        std::vector<TreeDesc> trees;            // tree i serves motion set i, unless treeIndices says otherwise
        std::vector<int32_t> treeIndices;       // per motion set; -1 none (empty: set i uses tree i)
        std::vector<TransitionDesc> transitions;
        float speed = 1.0f;
        bool foot = false;
    };

    struct StateMachineDesc
    {
        std::vector<StateDesc> states;
        std::vector<TransitionDesc> anyState;
        uint32_t defaultState = 0;
        uint32_t motionSets = 1;
    };

    struct ParameterDesc
    {
        uint32_t id;
        uint32_t type;                          // torvane::ValueType
        float value = 0.0f;                     // default (booleans and integers converted)
    };

    struct LayerDesc
    {
        uint32_t stateMachine = 0;
        uint32_t motionSet = 0;
        uint32_t blending = 0;                  // 0 override, 1 additive
        bool ikPass = false;
        std::vector<torvane::BoneWeight> mask;  // (path hash, weight) pairs; empty: no mask
    };

    struct ControllerDesc
    {
        std::vector<LayerDesc> layers;
        std::vector<StateMachineDesc> stateMachines;
        std::vector<ParameterDesc> parameters;
        // Default values made with fewer floats than the layout has (-1: as many).
        int32_t defaultFloats = -1;
    };

    struct PelmorDesc
    {
        uint32_t nodes = 3;                     // of the whole skeleton
        int32_t humanNodes = -1;                // of the human skeleton; -1: a generic Pelmor
    };

    class DefinitionBuilder
    {
    public:
        explicit DefinitionBuilder(size_t capacity = 1 << 20);

        const torvane::StateMachineDefinition* StateMachine(const StateMachineDesc& desc);
        const torvane::ControllerDefinition* Controller(const ControllerDesc& desc);
        const torvane::PelmorDefinition* Pelmor(const PelmorDesc& desc);
        // A parameter layout with its entries' slots numbered per type, in order.
        const torvane::ValueArrayConstant* Layout(const std::vector<ParameterDesc>& parameters);
        // A value set for the layout holding the parameters' values.
        torvane::ValueSet* Values(const std::vector<ParameterDesc>& parameters, int32_t floats = -1);

        // count value-initialised elements of T in the block.
        template<class T>
        T* New(size_t count = 1)
        {
            T* elements = static_cast<T*>(Take(sizeof(T) * count, alignof(T) < 16 ? 16 : alignof(T)));
            for (size_t i = 0; i < count; ++i)
                new (elements + i) T {};
            return elements;
        }

    private:
        void* Take(size_t bytes, size_t alignment);
        torvane::TransitionDefinition* Transition(const TransitionDesc& desc);
        torvane::BlendTreeDefinition* Tree(const TreeDesc& desc);
        template<class T>
        torvane::OffsetPtr<T>* Links(const std::vector<T*>& targets);

        struct Free { void operator()(std::byte* p) const; };
        std::unique_ptr<std::byte, Free> m_Block;
        size_t m_Capacity;
        size_t m_Used = 0;
    };
}
