#pragma once
// The engine's growable array: contiguous elements on a memory label. Capacity doubles when full,
// starting at 1; reserve() sets it exactly.
//
// An array may also refer to elements it does not own (assign_external), e.g. bytes inside a
// loaded resource image: it then never frees them, and the first change of capacity copies them
// into storage of its own.
#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

template<class T>
class dynamic_array
{
public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;

    explicit dynamic_array(MemLabelId label = kMemDynamicArray) : m_Label(label) {}
    dynamic_array(const dynamic_array& other) : m_Label(other.m_Label) { assign(other.begin(), other.end()); }
    dynamic_array(dynamic_array&& other) noexcept
        : m_Data(other.m_Data), m_Size(other.m_Size), m_Capacity(other.m_Capacity), m_Label(other.m_Label), m_Owned(other.m_Owned)
    {
        other.m_Data = nullptr;
        other.m_Size = other.m_Capacity = 0;
        other.m_Owned = true;
    }
    ~dynamic_array() { clear_dealloc(); }

    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this != &other)
        {
            clear_dealloc();
            std::swap(m_Data, other.m_Data);
            std::swap(m_Size, other.m_Size);
            std::swap(m_Capacity, other.m_Capacity);
            std::swap(m_Owned, other.m_Owned);
            m_Label = other.m_Label;
        }
        return *this;
    }

    template<class It>
    void assign(It first, It last)
    {
        clear();
        reserve(static_cast<size_t>(std::distance(first, last)));
        for (; first != last; ++first)
            new (m_Data + m_Size++) T(*first);
    }

    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }
    T& front() { return m_Data[0]; }
    T& back() { return m_Data[m_Size - 1]; }
    const T& back() const { return m_Data[m_Size - 1]; }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    iterator begin() { return m_Data; }
    iterator end() { return m_Data + m_Size; }
    const_iterator begin() const { return m_Data; }
    const_iterator end() const { return m_Data + m_Size; }

    size_t size() const { return m_Size; }
    size_t capacity() const { return m_Capacity; }
    bool empty() const { return m_Size == 0; }
    MemLabelId get_memory_label() const { return m_Label; }

    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }

    template<class... Args>
    T& emplace_back(Args&&... args)
    {
        if (!m_Owned)
            own();
        if (m_Size == m_Capacity)
        {
            // Construct first: args may refer to an element of this array.
            T value(std::forward<Args>(args)...);
            grow(m_Capacity == 0 ? 1 : m_Capacity * 2);
            return *new (m_Data + m_Size++) T(std::move(value));
        }
        return *new (m_Data + m_Size++) T(std::forward<Args>(args)...);
    }

    // Inserts a copy of value before position; returns the new element's position.
    iterator insert(iterator position, const T& value)
    {
        const size_t index = static_cast<size_t>(position - m_Data);
        emplace_back(value);      // copies value first: it may be an element of this array
        std::rotate(m_Data + index, m_Data + m_Size - 1, m_Data + m_Size);
        return m_Data + index;
    }

    void pop_back()
    {
        if (!m_Owned)
            own();
        m_Data[--m_Size].~T();
    }

    iterator erase(iterator position)
    {
        if (!m_Owned)
        {
            const size_t index = static_cast<size_t>(position - m_Data);
            own();
            position = m_Data + index;
        }
        std::move(position + 1, end(), position);
        pop_back();
        return position;
    }

    void reserve(size_t capacity)
    {
        if (!m_Owned)
            own();
        if (capacity > m_Capacity)
            grow(capacity);
    }

    void resize(size_t size)
    {
        reserve(size);      // also takes ownership of external elements
        while (m_Size < size)
            new (m_Data + m_Size++) T();
        while (m_Size > size)
            pop_back();
    }

    // Sets the size without constructing new elements: for trivially constructible types only.
    void resize_uninitialized(size_t size)
    {
        static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);
        reserve(size);
        m_Size = size;
    }

    // Sets the size without constructing new elements, for a caller that overwrites every new
    // element at once (a block read): for trivially copyable types only.
    void resize_for_overwrite(size_t size)
    {
        static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
        reserve(size);
        m_Size = size;
    }

    void clear()
    {
        if (!m_Owned)
        {
            // Let go of external elements instead of writing into them later.
            m_Data = nullptr;
            m_Size = m_Capacity = 0;
            m_Owned = true;
            return;
        }
        std::destroy(begin(), end());
        m_Size = 0;
    }

    // Cuts the capacity down to the size (nothing for external elements).
    void shrink_to_fit()
    {
        if (m_Capacity == m_Size || !m_Owned)
            return;
        if (m_Size == 0)
        {
            clear_dealloc();
            return;
        }
        grow(m_Size);
    }

    // Empties the array and releases its storage (external elements are only let go).
    void clear_dealloc()
    {
        if (m_Owned)
        {
            clear();
            FreeWithLabel(m_Data, m_Label);
        }
        m_Data = nullptr;
        m_Size = 0;
        m_Capacity = 0;
        m_Owned = true;
    }

    // Makes the array refer to [begin, end) without owning or copying it; the elements must
    // outlive the array's use of them. For trivially copyable types only.
    void assign_external(T* begin, T* end)
    {
        static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
        clear_dealloc();
        if (begin == end)
            return;
        m_Data = begin;
        m_Size = m_Capacity = static_cast<size_t>(end - begin);
        m_Owned = false;
    }
    // False while the array refers to external elements.
    bool owns_data() const { return m_Owned; }

private:
    // Copies external elements into storage of the array's own, so that changes never write
    // into memory the array does not own.
    void own() { grow(m_Size); }

    void grow(size_t capacity)
    {
        const int alignment = alignof(T) > 16 ? alignof(T) : 16;
        if (!m_Owned)
        {
            // External elements (trivially copyable): copy them into storage of our own.
            T* fresh = static_cast<T*>(MallocAlignedWithLabel(capacity * sizeof(T), alignment, m_Label, 0, __FILE__, __LINE__));
            if (m_Size != 0)
                std::memcpy(static_cast<void*>(fresh), m_Data, (m_Size < capacity ? m_Size : capacity) * sizeof(T));
            m_Data = fresh;
            m_Owned = true;
        }
        else if constexpr (std::is_trivially_copyable_v<T>)
        {
            m_Data = static_cast<T*>(ReallocWithLabel(m_Data, capacity * sizeof(T), alignment, m_Label, 0, __FILE__, __LINE__));
        }
        else
        {
            T* fresh = static_cast<T*>(MallocAlignedWithLabel(capacity * sizeof(T), alignment, m_Label, 0, __FILE__, __LINE__));
            std::uninitialized_move(begin(), end(), fresh);
            std::destroy(begin(), end());
            FreeWithLabel(m_Data, m_Label);
            m_Data = fresh;
        }
        m_Capacity = capacity;
    }

    T* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
    MemLabelId m_Label;
    bool m_Owned = true;    // false: m_Data refers to elements the array must not free
};
