// Internal calls of MirelEngine.Debug.
#include "Runtime/ExportGenerated/InternalCallRegistrations.h"

#include "Runtime/Mono/ScriptingWrapper.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Utilities/Logging.h"

#include <mono/metadata/loader.h>

namespace
{
// level: 0 log, 1 warning, anything else an error. context: wrapper of the object the entry is
// about (null for none); only its instance ID is read.
void Debug_CUSTOM_Internal_Log(int level, MonoString* message, MonoObject* context)
{
    const int mode = level == 0 ? kLogModeScriptLog : level == 1 ? kLogModeScriptWarning : kLogModeScriptError;
    LogMessageString(ScriptingStringToStdString(message), 0, __FILE__, __LINE__, mode, ScriptingWrapperInstanceID(context), 0);
}
}

void Register_MirelEngine_Debug_Internal_Log()
{
    mono_add_internal_call("MirelEngine.Debug::Internal_Log", reinterpret_cast<const void*>(&Debug_CUSTOM_Internal_Log));
}
