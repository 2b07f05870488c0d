/*
 * Sets a one-byte extended attribute; flags 0 create or replace it.
 */
#include "Platform/Foundation/BackupExclusion.h"

#include <sys/xattr.h>

void ExcludeFileFromBackup(const std::string& path)
{
    const unsigned char value = 1;
    setxattr(path.c_str(), "user.com.apple.MobileBackup", &value, sizeof(value), 0);
}
