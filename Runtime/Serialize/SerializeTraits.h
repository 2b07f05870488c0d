#pragma once
// How each type is transferred: its type name, and which primitive of the transfer kind it
// comes down to. Every transfer kind (BinaryReadTransfer, BinaryWriteTransfer, RemapTransfer,
// TypeTreeTransfer) calls SerializeTraits<T>::Transfer for a field of type T, so one class
// routine serves all four.
//
// Records (structs and classes) are described by DECLARE_SERIALIZE(TypeName) and a member
//     template<class TransferFunction> void Transfer(TransferFunction& transfer);
// that transfers their fields in declaration order. Engine objects use the macros of
// SerializeUtility.h instead.
//
// Type names: "int" and "unsigned int" are the defaults of the 32-bit integers; fields that are
// described as "SInt32" or "UInt32" say so with TransferWithTypeString.
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// What every specialisation provides besides GetTypeString and Transfer.
struct SerializeTraitsDefaults
{
    // False when the type can hold no object reference: the remap transfer skips it.
    static constexpr bool kMightContainPPtr = true;
    // True when the stream form is exactly the memory form (no padding, no conversion): arrays
    // of it are read and written as one block.
    static constexpr bool kIsPlainData = false;
    // The fewest stream bytes one value takes; 0 when the transfer must work it out from the
    // type tree (records). Read transfers check container counts against it.
    static constexpr size_t kMinimumStreamSize = 0;
    // Meta flags the type-tree node of the type gets after its children (not inherited by them).
    static constexpr uint32_t kNodeMetaFlags = 0;
};

namespace SerializeDetail
{
    template<class T>
    constexpr bool RecordMightContainPPtr()
    {
        if constexpr (requires { T::kMightContainPPtr; })
            return T::kMightContainPPtr;
        else
            return true;
    }
}

// Records: a type with DECLARE_SERIALIZE and a Transfer member.
template<class T, class Enable = void>
struct SerializeTraits : SerializeTraitsDefaults
{
    static constexpr bool kMightContainPPtr = SerializeDetail::RecordMightContainPPtr<T>();

    static const char* GetTypeString() { return T::GetTypeString(); }

    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer) { data.Transfer(transfer); }
};

// Declares a record's type name and its transfer routine.
#define DECLARE_SERIALIZE(TypeName) \
    static const char* GetTypeString() { return #TypeName; } \
    template<class TransferFunction> \
    void Transfer(TransferFunction& transfer);

// The same for a record that holds no object reference (the remap transfer skips it).
#define DECLARE_SERIALIZE_NO_PPTR(TypeName) \
    static constexpr bool kMightContainPPtr = false; \
    DECLARE_SERIALIZE(TypeName)

// ---- Primitives -----------------------------------------------------------------------------

template<class T>
struct SerializeTraitsForBasicData : SerializeTraitsDefaults
{
    static constexpr bool kMightContainPPtr = false;
    static constexpr bool kIsPlainData = true;
    static constexpr size_t kMinimumStreamSize = sizeof(T);

    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer) { transfer.TransferBasicData(data); }
};

#define MIREL_SERIALIZE_BASIC_TYPE(Type, TypeName) \
    template<> \
    struct SerializeTraits<Type> : SerializeTraitsForBasicData<Type> \
    { \
        static const char* GetTypeString() { return TypeName; } \
    }

MIREL_SERIALIZE_BASIC_TYPE(int, "int");
MIREL_SERIALIZE_BASIC_TYPE(unsigned int, "unsigned int");
MIREL_SERIALIZE_BASIC_TYPE(uint16_t, "UInt16");
MIREL_SERIALIZE_BASIC_TYPE(uint8_t, "UInt8");
MIREL_SERIALIZE_BASIC_TYPE(char, "char");
MIREL_SERIALIZE_BASIC_TYPE(float, "float");
MIREL_SERIALIZE_BASIC_TYPE(double, "double");

// One byte, 0 or 1. Not plain data: a read turns any other byte into true instead of storing a
// value a bool cannot hold.
template<>
struct SerializeTraits<bool> : SerializeTraitsForBasicData<bool>
{
    static constexpr bool kIsPlainData = false;
    static const char* GetTypeString() { return "bool"; }
};

#undef MIREL_SERIALIZE_BASIC_TYPE

static_assert(sizeof(int) == 4 && sizeof(float) == 4 && sizeof(double) == 8 && sizeof(bool) == 1,
              "the stream widths of the primitives are their memory widths");

// ---- Containers -----------------------------------------------------------------------------

namespace SerializeDetail
{
    template<class Element>
    struct ArrayTraits : SerializeTraitsDefaults
    {
        static constexpr bool kMightContainPPtr = SerializeTraits<Element>::kMightContainPPtr;
        static constexpr size_t kMinimumStreamSize = 4;   // the element count

        template<class Container, class TransferFunction>
        static void Transfer(Container& data, TransferFunction& transfer) { transfer.TransferSTLStyleArray(data); }
    };
}

// SInt32 length, the characters, alignment to 4.
template<class CharTraits, class Allocator>
struct SerializeTraits<std::basic_string<char, CharTraits, Allocator>> : SerializeTraitsDefaults
{
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinimumStreamSize = 4;
    static const char* GetTypeString() { return "string"; }

    template<class TransferFunction>
    static void Transfer(std::basic_string<char, CharTraits, Allocator>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
        transfer.Align();
    }
};

template<class T, class Allocator>
struct SerializeTraits<std::vector<T, Allocator>> : SerializeDetail::ArrayTraits<T>
{
    static_assert(!std::is_same_v<T, bool>, "std::vector<bool> has no element storage to transfer");
    static const char* GetTypeString() { return "vector"; }
};

template<class T>
struct SerializeTraits<dynamic_array<T>> : SerializeDetail::ArrayTraits<T>
{
    static const char* GetTypeString() { return "vector"; }
};

template<class T, class Compare, class Allocator>
struct SerializeTraits<std::set<T, Compare, Allocator>> : SerializeDetail::ArrayTraits<T>
{
    static const char* GetTypeString() { return "set"; }
};

namespace SerializeDetail
{
    template<class Key, class Value>
    struct MapTraits : SerializeTraitsDefaults
    {
        static constexpr bool kMightContainPPtr = SerializeTraits<Key>::kMightContainPPtr || SerializeTraits<Value>::kMightContainPPtr;
        static constexpr size_t kMinimumStreamSize = 4;   // the pair count
        static const char* GetTypeString() { return "map"; }

        template<class Map, class TransferFunction>
        static void Transfer(Map& data, TransferFunction& transfer) { transfer.TransferSTLStyleMap(data); }
    };
}

// SInt32 count, then (first, second) pairs in the map's order.
template<class Key, class Value, class Compare, class Allocator>
struct SerializeTraits<std::map<Key, Value, Compare, Allocator>> : SerializeDetail::MapTraits<Key, Value>
{
};

// The same stream form and type name as a map. Pairs with equal keys are written in their
// stored order (the order they were inserted in) and read back in stream order: every insert
// goes after the equal keys already there.
template<class Key, class Value, class Compare, class Allocator>
struct SerializeTraits<std::multimap<Key, Value, Compare, Allocator>> : SerializeDetail::MapTraits<Key, Value>
{
};

template<class First, class Second>
struct SerializeTraits<std::pair<First, Second>> : SerializeTraitsDefaults
{
    static constexpr bool kMightContainPPtr = SerializeTraits<First>::kMightContainPPtr || SerializeTraits<Second>::kMightContainPPtr;
    static constexpr size_t kMinimumStreamSize =
        SerializeTraits<First>::kMinimumStreamSize != 0 && SerializeTraits<Second>::kMinimumStreamSize != 0
            ? SerializeTraits<First>::kMinimumStreamSize + SerializeTraits<Second>::kMinimumStreamSize : 0;
    static const char* GetTypeString() { return "pair"; }

    template<class TransferFunction>
    static void Transfer(std::pair<First, Second>& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, "first");
        transfer.Transfer(data.second, "second");
    }
};

namespace SerializeDetail
{
    // Containers whose elements are inserted rather than resized into.
    template<class Container>
    struct IsSetContainer : std::false_type {};
    template<class T, class Compare, class Allocator>
    struct IsSetContainer<std::set<T, Compare, Allocator>> : std::true_type {};

    // Byte arrays that may refer to a resource image's bytes instead of copying them.
    template<class Container>
    struct IsExternalByteArray : std::false_type {};
    template<>
    struct IsExternalByteArray<dynamic_array<uint8_t>> : std::true_type {};

    // Arrays of plain elements that may refer to a resource image's elements in place: byte
    // arrays, and the arrays whose element types specialise this (the keys of curves).
    template<class Container>
    struct IsExternalArray : IsExternalByteArray<Container> {};
}
