#pragma once
// RemapTransfer: visits every object reference of an object and hands its instance ID, with the
// meta flags in effect, to a GenerateIDFunctor; with write-back the functor's answer replaces
// the reference. Fields that hold no reference (primitives, strings, records declared without
// references) are skipped without being walked.
//
// Lives on the caller's stack for one object.
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cassert>
#include <cstdint>
#include <utility>
#include <vector>

// The visitor of a remap transfer.
class GenerateIDFunctor
{
public:
    // The instance ID the reference should hold from now on (ignored without write-back).
    virtual int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) = 0;
    virtual ~GenerateIDFunctor() = default;
};

class RemapTransfer : public TransferBase
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = false;
    static constexpr bool kIsRemapPPtrTransfer = true;
    static constexpr bool kIsTypeTreeTransfer = false;

    RemapTransfer(uint32_t flags, bool writeBack);

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_Functor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_Functor; }
    bool IsWritingBack() const { return m_WriteBack; }

    // Pushes flags OR the current meta flags; PopMetaFlag restores the previous ones.
    void PushMetaFlag(uint32_t flags);
    void PopMetaFlag();
    uint32_t GetMetaFlags() const { return m_CachedMetaFlags; }

    // A field: bracketed by push and pop when it has meta flags of its own.
    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        if constexpr (SerializeTraits<T>::kMightContainPPtr)
        {
            if (metaFlags != 0)
                PushMetaFlag(metaFlags);
            SerializeTraits<T>::Transfer(data, *this);
            if (metaFlags != 0)
                PopMetaFlag();
        }
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, uint32_t metaFlags = 0)
    {
        Transfer(data, name, metaFlags);
    }

    template<class T>
    void TransferBasicData(T& data) {}

    // Reference is anything with GetInstanceID and SetInstanceID.
    template<class Reference>
    void TransferPPtr(Reference& reference)
    {
        assert(m_Functor != nullptr && "a remap transfer needs its functor");
        const int32_t remapped = m_Functor->GenerateInstanceID(reference.GetInstanceID(), m_CachedMetaFlags);
        if (m_WriteBack)
            reference.SetInstanceID(remapped);
    }
    void TransferPPtr(int32_t& instanceID)
    {
        assert(m_Functor != nullptr && "a remap transfer needs its functor");
        const int32_t remapped = m_Functor->GenerateInstanceID(instanceID, m_CachedMetaFlags);
        if (m_WriteBack)
            instanceID = remapped;
    }

    template<class Container>
    void TransferSTLStyleArray(Container& data, uint32_t metaFlags = 0);
    template<class Map>
    void TransferSTLStyleMap(Map& data, uint32_t metaFlags = 0);

    void Align() {}
    void TransferTypelessData(const char* name, int32_t& size, uint32_t metaFlags = 0) {}
    void TransferTypelessDataBody(int32_t size, const void* bytes) {}

private:
    GenerateIDFunctor* m_Functor = nullptr;   // borrowed
    bool m_WriteBack;
    dynamic_array<uint32_t> m_MetaFlagStack;  // label SerializationTemp; bottom entry 0
    uint32_t m_CachedMetaFlags = 0;           // the top of the stack
};

template<class Container>
void RemapTransfer::TransferSTLStyleArray(Container& data, uint32_t metaFlags)
{
    typedef typename Container::value_type Element;
    if constexpr (!SerializeTraits<Element>::kMightContainPPtr)
    {
        return;
    }
    else if constexpr (SerializeDetail::IsSetContainer<Container>::value)
    {
        // Elements of a set are its keys: remapped ones are put back in order.
        Container remapped;
        for (const Element& element : data)
        {
            Element copy = element;
            SerializeTraits<Element>::Transfer(copy, *this);
            remapped.insert(std::move(copy));
        }
        if (m_WriteBack)
            data.swap(remapped);
    }
    else
    {
        for (Element& element : data)
            SerializeTraits<Element>::Transfer(element, *this);
    }
}

template<class Map>
void RemapTransfer::TransferSTLStyleMap(Map& data, uint32_t metaFlags)
{
    typedef typename Map::key_type Key;
    typedef typename Map::mapped_type Value;
    if constexpr (SerializeTraits<Key>::kMightContainPPtr)
    {
        // Keys may change: rebuild the map from remapped pairs.
        Map remapped;
        for (auto& element : data)
        {
            std::pair<Key, Value> pair(element.first, element.second);
            SerializeTraits<std::pair<Key, Value>>::Transfer(pair, *this);
            remapped.emplace(std::move(pair.first), std::move(pair.second));
        }
        if (m_WriteBack)
            data.swap(remapped);
    }
    else if constexpr (SerializeTraits<Value>::kMightContainPPtr)
    {
        for (auto& element : data)
            SerializeTraits<Value>::Transfer(element.second, *this);
    }
}
