#include "Platform/Linux/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

bool FileLock::CanLockExclusive(const char* path)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (locked)
        flock(fd, LOCK_UN);
    close(fd);
    return locked;
}
