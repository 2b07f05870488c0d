#pragma once
// Transfer of object references: PPtr<T> and LazyObjectReference<T> are "PPtr<ClassName>" with
// the two SInt32 "m_FileID" and "m_PathID" (see BinaryReadTransfer / BinaryWriteTransfer for
// the stream form). The type name is built once per class, from the class registry; type trees
// are built only once the classes are registered.
#include "Runtime/BaseClasses/LazyObjectReference.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <cassert>
#include <string>

namespace SerializeDetail
{
    template<class T>
    const char* PPtrTypeString()
    {
        static const std::string name = [] {
            const std::string& className = ClassIDToString(T::kClassID);
            assert(!className.empty() && "reference type names need the class registry");
            return "PPtr<" + className + ">";
        }();
        return name.c_str();
    }

    template<class T>
    struct ReferenceTraits : SerializeTraitsDefaults
    {
        static constexpr size_t kMinimumStreamSize = 8;
        static const char* GetTypeString() { return PPtrTypeString<T>(); }

        template<class Reference, class TransferFunction>
        static void Transfer(Reference& data, TransferFunction& transfer) { transfer.TransferPPtr(data); }
    };
}

template<class T>
struct SerializeTraits<PPtr<T>> : SerializeDetail::ReferenceTraits<T>
{
};

// Read as an unresolved instance ID; resolved on first use.
template<class T>
struct SerializeTraits<LazyObjectReference<T>> : SerializeDetail::ReferenceTraits<T>
{
};
