// Internal calls of MirelEngine.SystemInfo: the device's identifier and operating system.
#include "Runtime/ExportGenerated/InternalCall.h"

#include "PlatformDependent/iPhonePlayer/DeviceInformation.h"
#include "Runtime/Mono/ScriptingStrings.h"

namespace
{
// Answers two device queries from scripts: each getter asks the platform layer for native text and
// makes a new managed string from it on every call, keeping nothing cached here.
MonoString* SystemInfo_Get_Custom_PropDeviceUniqueIdentifier()
{
    return ScriptingStringNewFromStdString(GetDeviceUniqueIdentifier());
}

MonoString* SystemInfo_Get_Custom_PropOperatingSystem()
{
    return ScriptingStringNewFromStdString(SystemInfo::GetOperatingSystem());
}
}

MIREL_INTERNAL_CALL(SystemInfo, get_deviceUniqueIdentifier, SystemInfo_Get_Custom_PropDeviceUniqueIdentifier)
MIREL_INTERNAL_CALL(SystemInfo, get_operatingSystem, SystemInfo_Get_Custom_PropOperatingSystem)
