/*
 * Gives a reference the same eight bytes in either form, so the stream's layout does not depend on
 * conversion.
 */
#include "Runtime/Serialize/BinaryWriteTransfer.h"

void BinaryWriteTransfer::WritePPtrInstanceID(int32_t instanceID)
{
    int32_t pair[2] = {instanceID, 0};
    if (ConvertsFileLocalReferences())
    {
        const LocalIdentifier local = InstanceIDToLocalIdentifier(instanceID);
        pair[0] = local.fileID;
        pair[1] = local.pathID;
    }
    m_Writer.Write(pair, sizeof(pair));
}
