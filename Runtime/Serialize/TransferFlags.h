#pragma once
// Flags of the transfer machinery.
//
// Meta flags describe one field: they are stored on its type-tree node (and inherited by the
// node's children) and, in the remap transfer, stacked while the field's references are visited.
// Transfer flags describe one whole transfer; the transfers read bit 0 and 0x20 themselves and
// pass every other bit through for the callers.
#include <cstdint>

enum TransferMetaFlags : uint32_t
{
    kNoTransferMetaFlags = 0,
    // An inner part of a field (a reference's identifiers, a string's characters).
    kTransferMetaHidden = 0x1,
    // Not numbered in the type tree when the transfer flags hold kTransferSkipUnnumbered.
    kTransferMetaUnnumbered = 0x1000,
    // After this field the stream is aligned to 4 bytes.
    kTransferMetaAlignBytes = 0x4000,
    // Some node below this one carries kTransferMetaAlignBytes.
    kTransferMetaAnyChildAligns = 0x8000,
    // References carrying this flag are followed by CollectReferencedInstanceIDs.
    kTransferMetaFollowReference = 0x40,
    // Set on the composite node of the vector and quaternion math values (not inherited).
    kTransferMetaVectorNode = 0x200000,
};

enum TransferFlags : uint32_t
{
    kNoTransferFlags = 0,
    // The stream belongs to a serialized file: references are (file ID, path ID) pairs, converted
    // through LocalIdentifierToInstanceID / InstanceIDToLocalIdentifier.
    kTransferFileLocalReferences = 0x1,
    // The type tree leaves nodes flagged kTransferMetaUnnumbered without an index.
    kTransferSkipUnnumbered = 0x20,
    // Set by CopySerializedData: the data is copied between two live objects.
    kTransferCopySerializedData = 0x4000,
    // The object is being read away from the main thread.
    kTransferLoadingThread = 0x800000,
};
