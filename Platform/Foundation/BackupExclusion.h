#pragma once
// Marks files that the device backup must skip (downloaded data that can be fetched again).
#include <string>

// Sets the extended attribute "com.apple.MobileBackup" to 1 on the file (on Linux in the user
// namespace, "user.com.apple.MobileBackup"). No result: a file system without extended
// attributes simply keeps the file in the backup.
void ExcludeFileFromBackup(const std::string& path);
