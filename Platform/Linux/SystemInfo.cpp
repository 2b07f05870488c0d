#include "Platform/Linux/SystemInfo.h"

#include <unistd.h>

int SystemInfo::GetProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    if (count <= 0)
        return 0;
    return count > 0x7fffffff ? 0x7fffffff : static_cast<int>(count);
}
