#pragma once
// The stored form of a layer mask of the rendering components (a camera's or a light's culling
// mask): "BitField" version 2 of "m_Bits". Transfer a copy and take its bits back after.
#include "Runtime/Serialize/SerializeUtility.h"

#include <cstdint>

struct CullingMaskField
{
    uint32_t m_Bits;
    DECLARE_SERIALIZE_NO_PPTR(BitField)
};

template<class TransferFunction>
void CullingMaskField::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_Bits, "m_Bits");
}
