#pragma once
// Advisory file locks.

namespace FileLock
{
    // True when a non-blocking exclusive advisory lock on the open file could be taken (it is
    // released at once); false when another holder has the file locked or it cannot be opened.
    bool CanLockExclusive(const char* path);

    // Creates (or opens) the file for writing and takes a non-blocking exclusive advisory
    // lock on it, held until Release. Returns the open descriptor, or -1 when the file cannot be
    // created or someone else holds the lock.
    int CreateLocked(const char* path);
    // Releases the lock and closes the descriptor (nothing for -1).
    void Release(int descriptor);
}
