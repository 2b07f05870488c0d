#pragma once
// Intrusive doubly linked list: objects embed a ListElement, so linking allocates nothing.
// An element belongs to at most one list; linking it elsewhere first unlinks it. A List is a
// root element; the list is circular through the root, and an empty root points to itself.

class ListElement
{
public:
    ListElement() = default;
    ~ListElement() { RemoveFromList(); }
    // Copies are not in any list.
    ListElement(const ListElement&) {}
    ListElement& operator=(const ListElement&) { return *this; }

    bool IsInList() const { return m_Next != nullptr; }

    void RemoveFromList()
    {
        if (m_Next == nullptr)
            return;
        m_Previous->m_Next = m_Next;
        m_Next->m_Previous = m_Previous;
        m_Previous = m_Next = nullptr;
    }

    ListElement* GetPrevious() const { return m_Previous; }
    ListElement* GetNext() const { return m_Next; }

private:
    template<class T> friend class List;

    // Links this element right before position (which is in a list or is a root).
    void InsertBefore(ListElement* position)
    {
        m_Previous = position->m_Previous;
        m_Next = position;
        m_Previous->m_Next = this;
        position->m_Previous = this;
    }

    ListElement* m_Previous = nullptr;
    ListElement* m_Next = nullptr;
};

// T derives from ListElement.
template<class T = ListElement>
class List
{
public:
    class iterator
    {
    public:
        explicit iterator(ListElement* element) : m_Element(element) {}
        T& operator*() const { return static_cast<T&>(*m_Element); }
        T* operator->() const { return static_cast<T*>(m_Element); }
        // Read the successor before the element is unlinked when removing while iterating.
        iterator& operator++() { m_Element = m_Element->GetNext(); return *this; }
        iterator& operator--() { m_Element = m_Element->GetPrevious(); return *this; }
        bool operator==(const iterator& other) const { return m_Element == other.m_Element; }
        bool operator!=(const iterator& other) const { return m_Element != other.m_Element; }
        ListElement* element() const { return m_Element; }

    private:
        ListElement* m_Element;
    };

    List() { MakeEmpty(); }
    ~List() { clear(); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    iterator begin() { return iterator(m_Root.m_Next); }
    iterator end() { return iterator(&m_Root); }
    bool empty() const { return m_Root.m_Next == &m_Root; }
    T& front() { return static_cast<T&>(*m_Root.m_Next); }
    T& back() { return static_cast<T&>(*m_Root.m_Previous); }

    void push_back(T& element) { insert(end(), element); }
    void push_front(T& element) { insert(begin(), element); }

    // Links element right before position; nothing when they are the same element.
    void insert(iterator position, T& element)
    {
        ListElement* target = position.element();
        ListElement* node = &element;
        if (target == node)
            return;
        node->RemoveFromList();
        node->InsertBefore(target);
    }

    // Moves every element of other, in order, to the end of this list; other ends empty.
    void append(List& other)
    {
        if (&other == this || other.empty())
            return;
        ListElement* first = other.m_Root.m_Next;
        ListElement* last = other.m_Root.m_Previous;
        ListElement* tail = m_Root.m_Previous;
        tail->m_Next = first;
        first->m_Previous = tail;
        last->m_Next = &m_Root;
        m_Root.m_Previous = last;
        other.MakeEmpty();
    }

    // Unlinks every element.
    void clear()
    {
        ListElement* element = m_Root.m_Next;
        while (element != &m_Root)
        {
            ListElement* next = element->m_Next;
            element->m_Previous = element->m_Next = nullptr;
            element = next;
        }
        MakeEmpty();
    }

    // Counted by walking the list.
    int size() const
    {
        int count = 0;
        for (const ListElement* element = m_Root.m_Next; element != &m_Root; element = element->m_Next)
            ++count;
        return count;
    }

    void swap(List& other)
    {
        if (&other == this)
            return;
        List temporary;
        temporary.append(*this);
        append(other);
        other.append(temporary);
    }

private:
    void MakeEmpty() { m_Root.m_Previous = m_Root.m_Next = &m_Root; }

    ListElement m_Root;
};
