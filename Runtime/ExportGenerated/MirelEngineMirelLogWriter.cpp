// Internal call of MirelEngine.MirelLogWriter: what scripts write to the class library's
// standard output, printed on the engine's console.
#include "Runtime/ExportGenerated/InternalCall.h"

#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Utilities/Logging/Logging.h"

namespace
{
// A null string writes nothing.
void MirelLogWriter_CUSTOM_WriteStringToMirelLog(MonoString* text)
{
    if (text == nullptr)
        return;
    LogPrintf("%s", ScriptingStringToStdString(text).c_str());
}
}

MIREL_INTERNAL_CALL(MirelLogWriter, WriteStringToMirelLog, MirelLogWriter_CUSTOM_WriteStringToMirelLog)
