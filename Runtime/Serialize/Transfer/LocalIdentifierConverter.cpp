/*
 * Keeps one process-wide converter pointer and forwards reference conversions through it. The
 * pointer is borrowed, so whoever installs a converter must replace it or set null before
 * destroying that object.
 */
#include "Runtime/Serialize/Transfer/LocalIdentifierConverter.h"

namespace
{
    LocalIdentifierConverter* s_Converter = nullptr;
}

LocalIdentifierConverter* GetLocalIdentifierConverter()
{
    return s_Converter;
}

void SetLocalIdentifierConverter(LocalIdentifierConverter* converter)
{
    s_Converter = converter;
}

int32_t LocalIdentifierToInstanceID(int32_t fileID, int32_t pathID)
{
    return s_Converter != nullptr ? s_Converter->LocalIdentifierToInstanceID(fileID, pathID) : 0;
}

LocalIdentifier InstanceIDToLocalIdentifier(int32_t instanceID)
{
    return s_Converter != nullptr ? s_Converter->InstanceIDToLocalIdentifier(instanceID) : LocalIdentifier();
}
