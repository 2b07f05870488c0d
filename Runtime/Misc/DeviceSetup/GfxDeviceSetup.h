#pragma once
// Creating the device at start-up. Its own target (mirel_gfxdevice_setup): it stands above the
// player settings, which stand on the device's capabilities.

// Creates the device that matches the GL context (through the shell's CreateGfxDevice), makes it
// current and hands the player settings' colour space to the engine. False when no device could
// be created; start-up then ends.
bool InitializeGfxDevice();
// Destroys the current device (shut-down and tests).
void ShutdownGfxDevice();
