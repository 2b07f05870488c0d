#pragma once
// WalkHierarchy: the depth-first walk over a hierarchy (transforms, or the game objects holding
// them) with its stack in memory instead of on the call stack, so a hierarchy of any depth (a
// file can store one 100,000 levels deep) is walked without exhausting the thread's stack. It
// visits in exactly the order of the recursive walk it replaces:
//
//   Walk(node): if enter(node) { for each child c of node: Walk(c); leave(node) }
//
// where the children are asked for one at a time after the previous child's whole subtree was
// walked (a callback on the way may add or remove children; what the recursive walk saw then is
// what this one sees). Main thread, like the walks that use it.
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <type_traits>

// The walk's stack: the first kInline frames inside the walk's own frame (a hierarchy of a few
// levels allocates nothing), deeper ones in one array on the temporary label. Frames are small
// records of pointers and counters, copied in and out.
template<class Frame, size_t kInline = 32>
class HierarchyWalkStack
{
    static_assert(std::is_trivially_copyable_v<Frame>, "walk frames are copied as bytes");

public:
    bool Empty() const { return m_Size == 0; }
    size_t Size() const { return m_Size; }
    // Valid until the next Push.
    Frame& Top() { return m_Size <= kInline ? m_Inline[m_Size - 1] : m_Deeper[m_Size - 1 - kInline]; }
    void Push(const Frame& frame)
    {
        if (m_Size < kInline)
            m_Inline[m_Size] = frame;
        else
            m_Deeper.push_back(frame);
        ++m_Size;
    }
    void Pop()
    {
        if (m_Size > kInline)
            m_Deeper.pop_back();
        --m_Size;
    }

private:
    Frame m_Inline[kInline];
    dynamic_array<Frame> m_Deeper {kMemTempOverflow};
    size_t m_Size = 0;
};

// enter(Frame&) -> bool: the node's step before its children (it may fill the frame, for
//   instance with the node's transform); false leaves the node out: no children, no leave.
// nextChild(Frame& parent, Frame& child) -> bool: the parent's next child (the parent's frame
//   keeps its place among its children); false when none is left.
// leave(Frame&): the node's step after all its children.
template<class Frame, class Enter, class NextChild, class Leave>
void WalkHierarchy(const Frame& root, Enter&& enter, NextChild&& nextChild, Leave&& leave)
{
    Frame first = root;
    if (!enter(first))
        return;
    HierarchyWalkStack<Frame> stack;
    stack.Push(first);
    while (!stack.Empty())
    {
        Frame child;
        if (nextChild(stack.Top(), child))
        {
            if (enter(child))
                stack.Push(child);
            continue;
        }
        leave(stack.Top());
        stack.Pop();
    }
}
