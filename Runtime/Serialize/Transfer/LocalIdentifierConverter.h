#pragma once
// How transfers turn object references into file-local identifiers and back. A reference in a
// serialized file is a (file ID, path ID) pair: file ID 0 is the file itself, file ID k the k-th
// entry of its external list. The persistent manager knows the file that is being read or
// written and does the conversion; it installs itself here. Tests install a double.
#include <cstdint>

struct LocalIdentifier
{
    int32_t fileID = 0;
    int32_t pathID = 0;
};

class LocalIdentifierConverter
{
public:
    virtual ~LocalIdentifierConverter() = default;

    // During a read transfer: the instance ID a pair of the file being read stands for.
    virtual int32_t LocalIdentifierToInstanceID(int32_t fileID, int32_t pathID) = 0;
    // During a write transfer: the pair that stands for an instance ID in the file being written.
    virtual LocalIdentifier InstanceIDToLocalIdentifier(int32_t instanceID) = 0;
};

// The installed converter, or null. Not owned. Install on the main thread before any transfer
// that converts references runs.
LocalIdentifierConverter* GetLocalIdentifierConverter();
void SetLocalIdentifierConverter(LocalIdentifierConverter* converter);

// Through the installed converter; without one every reference is null: 0, and (0, 0).
int32_t LocalIdentifierToInstanceID(int32_t fileID, int32_t pathID);
LocalIdentifier InstanceIDToLocalIdentifier(int32_t instanceID);
