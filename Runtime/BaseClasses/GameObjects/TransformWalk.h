#pragma once
// The frame and child step of WalkHierarchy (HierarchyWalk.h) over transforms: a transform with
// the index of its next child; children that are gone (null) are passed over.
#include "Runtime/BaseClasses/GameObjects/HierarchyWalk.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"

struct TransformWalkFrame
{
    Transform* transform;
    int nextChild;
};

inline bool NextChildTransform(TransformWalkFrame& parent, TransformWalkFrame& child)
{
    while (parent.nextChild < parent.transform->GetChildrenCount())
    {
        if (Transform* next = parent.transform->GetChild(parent.nextChild++))
        {
            child = TransformWalkFrame {next, 0};
            return true;
        }
    }
    return false;
}

inline void NothingAfterChildren(TransformWalkFrame&) {}
