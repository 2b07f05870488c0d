// Internal calls of MirelEngine.Matrix4x4. The 64-byte result goes through the pointer the runtime
// passes before the arguments.
#include "Runtime/ExportGenerated/InternalCall.h"

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
void Matrix4x4_CUSTOM_INTERNAL_CALL_TRS(Matrix4x4f* result, const Vector3f* position, const Quaternionf* rotation, const Vector3f* scale)
{
    result->SetTRS(*position, *rotation, *scale);
}
}

MIREL_INTERNAL_CALL(Matrix4x4, INTERNAL_CALL_TRS, Matrix4x4_CUSTOM_INTERNAL_CALL_TRS)
