#pragma once
// Making GPU programs from program texts on the current device.
#include "Runtime/GfxDevice/GpuProgram.h"

#include <string>

namespace Quelvar { class ShaderErrors; }

// The factory behind GfxDevice::CreateGpuProgram: the program for `source` on the current device,
// or null (unsupported or unrecognised texts add errors to `outErrors` or log, as the tag says).
GpuProgram* CreateGpuProgram(const std::string& source, Quelvar::ShaderErrors& outErrors);

// Whether the main device can use a program text at all.
bool CheckGpuProgramUsable(const char* source);
