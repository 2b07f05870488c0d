#pragma once
// The stream records of script field values whose stored form differs from the engine's own
// math values: Vector4 ("Vector4f"), Color32 ("ColorRGBA" version 2 of one "rgba"), LayerMask
// ("BitField" version 2 of "m_Bits") and references staged as instance IDs. They need no managed
// runtime: the script field walks stage values in them, and the fuzz target of the stored forms
// reads them alone.
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"

#include <cstddef>
#include <cstdint>

// Plain records: their memory form is their stream form, so arrays of them move as one block.
template<class T>
struct ScriptPlainRecordTraits : SerializeTraitsDefaults
{
    static constexpr bool kMightContainPPtr = false;
    static constexpr bool kIsPlainData = true;
    static constexpr size_t kMinimumStreamSize = sizeof(T);
    static constexpr uint32_t kNodeMetaFlags = T::kNodeMetaFlags;
    static const char* GetTypeString() { return T::kTypeName; }

    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer) { data.Transfer(transfer); }
};

// Vector4: "Vector4f" of "x", "y", "z", "w".
struct ScriptVector4
{
    static constexpr const char* kTypeName = "Vector4f";
    static constexpr uint32_t kNodeMetaFlags = kTransferMetaVectorNode;
    float x, y, z, w;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

// Color32: "ColorRGBA" version 2 of one hidden "rgba" UInt32 holding the four bytes.
struct ScriptColor32
{
    static constexpr const char* kTypeName = "ColorRGBA";
    static constexpr uint32_t kNodeMetaFlags = 0;
    uint32_t rgba;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.TransferWithTypeString(rgba, "rgba", "UInt32", 1);
    }
};

// LayerMask: "BitField" version 2 of "m_Bits".
struct ScriptBitField
{
    static constexpr const char* kTypeName = "BitField";
    static constexpr uint32_t kNodeMetaFlags = 0;
    uint32_t bits;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.TransferWithTypeString(bits, "m_Bits", "UInt32", 0x400001);
    }
};

template<> struct SerializeTraits<ScriptVector4> : ScriptPlainRecordTraits<ScriptVector4> {};
template<> struct SerializeTraits<ScriptColor32> : ScriptPlainRecordTraits<ScriptColor32> {};
template<> struct SerializeTraits<ScriptBitField> : ScriptPlainRecordTraits<ScriptBitField> {};

// A reference to an engine object, held as its instance ID while it is staged.
struct ScriptPPtr
{
    int32_t instanceID;
};

template<>
struct SerializeTraits<ScriptPPtr> : SerializeTraitsDefaults
{
    static constexpr size_t kMinimumStreamSize = 8;
    static const char* GetTypeString() { return "PPtr<$>"; }

    template<class TransferFunction>
    static void Transfer(ScriptPPtr& data, TransferFunction& transfer) { transfer.TransferPPtr(data.instanceID); }
};
