// The build's table of internal calls, in the metadata order of the engine module.
#include "Runtime/ExportGenerated/InternalCallRegistrations.h"
#include "Runtime/Mono/ScriptingRuntime.h"

void RegisterAllInternalCalls()
{
    Register_MirelEngine_Debug_Internal_Log();
}
