#pragma once
// Stand-in for the device queries of the iOS platform services that the graphics device uses.
// Linux has no device model or iOS version: the generation is 0 (unknown) and no version range
// matches, unless a test sets values. Replaced by the platform-services area.

// Device generation code from the model string (cached); 10 turns on the partial-colour-mask
// workaround of the OpenGL ES 2.0 device.
int GetDeviceGeneration();

// True when the system version is at least `from` and below `to`, comparing version texts
// such as "4.3" and "5.0" numerically, part by part.
bool IsIOSVersionInRange(const char* from, const char* to);

namespace SystemInfo
{
// Physical memory of the machine in megabytes.
int GetPhysicalMemoryMB();
}

// Test hooks: a generation, a system version text ("" = none) and a memory size (-1 = the
// machine's own) to answer instead of the machine's.
void SetDeviceQueriesForTests(int generation, const char* systemVersion, int physicalMemoryMB);
void ResetDeviceQueriesForTests();
