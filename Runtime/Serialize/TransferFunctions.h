#pragma once
// Everything a class's transfer routine is instantiated with: the four transfer kinds and the
// traits of the primitives, containers and math values. Include it in the .cpp that implements
// a class's transfer (IMPLEMENT_OBJECT_SERIALIZE), not in headers.
#include "Runtime/Serialize/Transfer/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/Transfer/RemapTransfer.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"
