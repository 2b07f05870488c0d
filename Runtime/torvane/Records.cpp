/*
 * Creates, resets and frees records whose arrays hang from them by self-relative links. A creating
 * call takes the record first and then its arrays, and gives back what it took if an allocation
 * fails, so the caller gets a complete object or null. The destroy calls free the arrays first,
 * because the links to them are stored in the record.
 */
#include "Runtime/torvane/Records.h"

#include <cstring>
#include <initializer_list>

namespace torvane
{
void ResetHumanPose(HumanPose& pose)
{
    pose.m_RootX = kIdentityXform;
    pose.m_LookAtPosition = {0.0f, 0.0f, 0.0f, 0.0f};
    pose.m_LookAtWeight = {0.0f, 0.0f, 0.0f, 0.0f};
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_X = kIdentityXform;
        goal.m_WeightT = 0.0f;
        goal.m_WeightR = 0.0f;
    }
    for (HandPose* hand : {&pose.m_LeftHandPose, &pose.m_RightHandPose})
    {
        hand->m_GrabX = kIdentityXform;
        for (float& value : hand->m_DoFArray)
            value = 0.0f;
        hand->m_Override = hand->m_CloseOpen = hand->m_InOut = hand->m_Grab = 0.0f;
    }
    for (float& value : pose.m_DoFArray)
        value = 0.0f;
}

namespace
{
    // Keeps count and link in agreement: a failed allocation puts the count back to 0 and leaves
    // the link as it was. A count of 0 succeeds even when no array comes back.
    template<class T>
    bool AllocateZeroed(uint32_t count, size_t alignment, uint32_t& countField, OffsetPtr<T>& link, memory::Allocator& allocator)
    {
        countField = count;
        T* values = NewRecordArray<T>(allocator, count, alignment);
        if (count != 0 && values == nullptr)
        {
            countField = 0;
            return false;
        }
        if (values != nullptr)
            std::memset(static_cast<void*>(values), 0, sizeof(T) * count);
        link.Set(values);
        return true;
    }
}

ValueSet* CreateValueSet(const ValueArrayConstant* layout, memory::Allocator& allocator)
{
    // One counter per type number from 0 to kLastType, so the check below keeps the index in
    // bounds. Two floats and one bool give counts[1] = 2 and counts[4] = 1.
    uint32_t counts[kLastType + 1] = {};
    if (layout != nullptr)
    {
        const ValueConstant* values = layout->m_ValueArray.Get();
        for (uint32_t i = 0; i < layout->m_Count && values != nullptr; ++i)
            if (values[i].m_Type <= kLastType)
                ++counts[values[i].m_Type];
    }
    ValueSet* set = NewRecord<ValueSet>(allocator, 4);
    if (set == nullptr)
        return nullptr;
    // The chain stops at the first failure; later arrays keep the null links and zero counts of a
    // new set, so DestroyValueSet can take the partly filled record.
    const bool made = AllocateZeroed(counts[kBoolType], 1, set->m_BoolCount, set->m_BoolValues, allocator) &&
                      AllocateZeroed(counts[kIntType], 4, set->m_IntCount, set->m_IntValues, allocator) &&
                      AllocateZeroed(counts[kFloatType], 4, set->m_FloatCount, set->m_FloatValues, allocator) &&
                      AllocateZeroed(counts[kVectorType], 16, set->m_VectorCount, set->m_VectorValues, allocator);
    if (!made)
    {
        DestroyValueSet(set, allocator);
        return nullptr;
    }
    return set;
}

void DestroyValueSet(ValueSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    DeleteRecord(set->m_VectorValues.Get(), allocator);
    DeleteRecord(set->m_FloatValues.Get(), allocator);
    DeleteRecord(set->m_IntValues.Get(), allocator);
    DeleteRecord(set->m_BoolValues.Get(), allocator);
    DeleteRecord(set, allocator);
}

RigPose* CreateRigPose(uint32_t nodeCount, memory::Allocator& allocator)
{
    RigPose* pose = NewRecord<RigPose>(allocator, 4);
    if (pose == nullptr)
        return nullptr;
    xform* nodes = NewRecordArray<xform>(allocator, nodeCount, 16);
    // Null is a failure only when nodes were asked for; a pose of 0 nodes is valid.
    if (nodeCount != 0 && nodes == nullptr)
    {
        DeleteRecord(pose, allocator);
        return nullptr;
    }
    pose->m_Count = nodeCount;
    pose->m_X.Set(nodes);
    return pose;
}

void DestroyRigPose(RigPose* pose, memory::Allocator& allocator)
{
    if (pose == nullptr)
        return;
    DeleteRecord(pose->m_X.Get(), allocator);
    DeleteRecord(pose, allocator);
}
}
