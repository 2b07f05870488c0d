#pragma once
// Inside the plug-name table: how often it was built (once per process, whatever the number
// of callers). For tests.
#include <cstdint>

namespace torvane
{
    uint32_t PlugNameTableBuildCount();
}
