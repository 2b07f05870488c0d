/*
 * Installs the created graphics device at start-up, even when creation gave null, and takes it
 * down at shutdown.
 */
#include "Runtime/Misc/DeviceSetup/GfxDeviceSetup.h"

#include "Runtime/BaseClasses/ProcessHooks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ApplicationSurface.h"
#include "Runtime/Misc/PlayerSettings.h"

bool InitializeGfxDevice()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    GfxDevice* device = CreateGfxDevice();
    SetGfxDevice(device);
    if (device != nullptr && settings != nullptr)
        SetActiveColorSpace(settings->GetDesiredColorSpace());
    return device != nullptr;
}

void ShutdownGfxDevice()
{
    if (IsGfxDevicePresent())
    {
        GfxDevice* device = &GetGfxDevice();
        // Cleared before the delete, so code running in the destructor cannot find the dying
        // device through the global.
        SetGfxDevice(nullptr);
        delete device;
    }
}
