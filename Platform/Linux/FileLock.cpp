/*
 * Takes whole-file flock locks without waiting for another holder; a lock from CreateLocked lasts
 * while its descriptor stays open, so the caller keeps that descriptor and hands it to Release.
 */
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

int FileLock::CreateLocked(const char* path)
{
    // Without O_TRUNC, a failed attempt leaves the current holder's contents intact.
    const int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        close(fd);
        return -1;
    }
    return fd;
}

void FileLock::Release(int descriptor)
{
    if (descriptor < 0)
        return;
    flock(descriptor, LOCK_UN);
    close(descriptor);
}
