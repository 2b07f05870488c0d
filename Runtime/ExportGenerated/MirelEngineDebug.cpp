// Internal calls of MirelEngine.Debug.
#include "Runtime/ExportGenerated/InternalCall.h"

#include "Runtime/Mono/ScriptingWrapper.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Utilities/Logging/Logging.h"

namespace
{
// level: 0 log, 1 warning, anything else an error. context: wrapper of the object the entry is
// about (null for none); only its instance ID is read, the object is not resolved.
void Debug_CUSTOM_Internal_Log(int level, MonoString* message, MonoObject* context)
{
    const int mode = level == 0 ? kLogModeScriptLog : level == 1 ? kLogModeScriptWarning : kLogModeScriptError;
    LogMessageString(ScriptingStringToStdString(message), 0, __FILE__, __LINE__, mode, ScriptingWrapperInstanceID(context), 0);
}
}

MIREL_INTERNAL_CALL(Debug, Internal_Log, Debug_CUSTOM_Internal_Log)
