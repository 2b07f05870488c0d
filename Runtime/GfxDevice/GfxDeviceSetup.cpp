/*
 * Creates the graphics device, makes it current and applies the player's colour space; shutdown
 * undoes this.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/StandIn/AppShell.h"

bool InitializeGfxDevice()
{
    PlayerSettingsStandIn* settings = GetPlayerSettingsPtr();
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
        // Cleared before the delete, so the device pointer is not left referring to freed memory.
        SetGfxDevice(nullptr);
        delete device;
    }
}
