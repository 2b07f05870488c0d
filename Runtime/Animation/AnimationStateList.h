#pragma once
// AnimationStateList: the Animation component's ordered list of its state pointers. The first
// kInlineCount pointers live inside the list itself (inside the component), so the per-frame
// pass reaches a component's states without a load through a separate heap array; a component
// with more states moves them all to one heap array that grows by doubling. It holds pointers
// only: the component creates and deletes the states. Neither copied nor moved (the inline
// storage is pointed at from the list itself). Main thread only.
#include <cstddef>
#include <cstdint>
#include <cstring>

class AnimationState;

class AnimationStateList
{
public:
    typedef AnimationState* value_type;
    typedef AnimationState** iterator;
    typedef AnimationState* const* const_iterator;
    static constexpr uint32_t kInlineCount = 4;

    AnimationStateList() = default;
    ~AnimationStateList() { FreeHeap(); }
    AnimationStateList(const AnimationStateList&) = delete;
    AnimationStateList& operator=(const AnimationStateList&) = delete;

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    size_t capacity() const { return m_Capacity; }
    // Whether the pointers are held in the list itself.
    bool IsInline() const { return m_Data == m_Inline; }
    iterator begin() { return m_Data; }
    iterator end() { return m_Data + m_Size; }
    const_iterator begin() const { return m_Data; }
    const_iterator end() const { return m_Data + m_Size; }
    AnimationState*& operator[](size_t index) { return m_Data[index]; }
    AnimationState* operator[](size_t index) const { return m_Data[index]; }

    void reserve(size_t count)
    {
        if (count > m_Capacity)
            Grow(count);
    }
    void push_back(AnimationState* state)
    {
        if (m_Size == m_Capacity)
            Grow(static_cast<size_t>(m_Capacity) * 2);
        m_Data[m_Size++] = state;
    }
    // Removes one pointer, keeping the order of the rest; the storage stays.
    iterator erase(iterator at)
    {
        std::memmove(at, at + 1, static_cast<size_t>(end() - (at + 1)) * sizeof(AnimationState*));
        --m_Size;
        return at;
    }
    // Empties the list; the storage stays.
    void clear() { m_Size = 0; }

private:
    void Grow(size_t capacity)
    {
        AnimationState** data = new AnimationState*[capacity];
        std::memcpy(data, m_Data, m_Size * sizeof(AnimationState*));
        FreeHeap();
        m_Data = data;
        m_Capacity = static_cast<uint32_t>(capacity);
    }
    void FreeHeap()
    {
        if (m_Data != m_Inline)
            delete[] m_Data;
    }

    AnimationState** m_Data = m_Inline;
    uint32_t m_Size = 0;
    uint32_t m_Capacity = kInlineCount;
    AnimationState* m_Inline[kInlineCount] = {};
};
