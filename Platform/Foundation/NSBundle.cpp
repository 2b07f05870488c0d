#include "Platform/Foundation/NSBundle.h"

#include <climits>
#include <unistd.h>

std::string GetMainBundlePath()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return ".";
    std::string executable(path, static_cast<size_t>(length));
    const size_t slash = executable.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : executable.substr(0, slash);
}
