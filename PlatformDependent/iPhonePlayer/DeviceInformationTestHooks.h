#pragma once
// What tests set and read of DeviceInformation beyond its product interface; only tests and the
// implementation include this.
#include "PlatformDependent/iPhonePlayer/DeviceInformation.h"

// Tests: forgets every cached answer (model, generation, language, identifier, memory), and
// answers physicalMemoryMB instead of the machine's (-1: the machine's own).
void ResetDeviceInformationForTests(int physicalMemoryMB = -1);
