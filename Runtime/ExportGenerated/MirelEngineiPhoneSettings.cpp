// Internal calls of MirelEngine.iPhoneSettings: the device generation.
#include "Runtime/ExportGenerated/InternalCall.h"

#include "PlatformDependent/iPhonePlayer/DeviceInformation.h"

namespace
{
int iPhoneSettings_Get_Custom_PropGeneration()
{
    return GetDeviceGeneration();
}
}

MIREL_INTERNAL_CALL(iPhoneSettings, get_generation, iPhoneSettings_Get_Custom_PropGeneration)
