#pragma once
// Files that must survive a crash: the whole text goes to a temporary name beside the file
// (created and kept at mode 0600, so that no one else can read it even for a moment), is flushed
// to the disk and renamed over the old file, and the folder is flushed for the rename. A crash
// at any point leaves either the old or the new file. False (the old file untouched, the
// temporary removed) when any step fails.
#include <string>

bool WriteFileAtomically(const std::string& path, const std::string& text);
