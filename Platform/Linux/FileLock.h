#pragma once
// Advisory file locks.

namespace FileLock
{
    // True when a non-blocking exclusive advisory lock on the open file could be taken (it is
    // released at once); false when another holder has the file locked or it cannot be opened.
    bool CanLockExclusive(const char* path);
}
