#pragma once
// What the four transfer kinds have in common: the transfer flags and the questions a class
// routine may ask about the transfer it runs in. The answers are compile-time constants of each
// kind, so `if constexpr (TransferFunction::kIsReading)` removes the other kinds' code.
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"

#include <cstdint>

class TransferBase
{
public:
    explicit TransferBase(uint32_t flags) : m_Flags(flags) {}

    // TransferFlags of this transfer (the bits the transfers do not read are the callers').
    uint32_t GetFlags() const { return m_Flags; }
    // References are stored as file-local (file ID, path ID) pairs.
    bool ConvertsFileLocalReferences() const { return (m_Flags & kTransferFileLocalReferences) != 0; }

    // Only the type tree records versions.
    void SetVersion(int version) {}

protected:
    uint32_t m_Flags;
};
