#pragma once
// The registry of the device's system fonts: (family, engine style) -> (font file, face index),
// built once at start-up by InitializeFontSystem from the files of the system font folder
// "/System/Library/Fonts/Cache". Files known by name (KnownSystemFontTable) are registered
// from a built-in table without being opened; every other file is opened with FreeType and all of
// its faces are registered. A host without that folder gets an empty registry. Main thread only.
#include "Runtime/Filters/Misc/DynamicFontFreeType.h"

#include <map>
#include <string>
#include <vector>

struct SystemFontLocation
{
    std::string path;
    int faceIndex = 0;
};

typedef std::map<FontFaceKey, SystemFontLocation> SystemFontRegistry;

// The process-wide registry (empty until BuildSystemFontRegistry ran).
const SystemFontRegistry& GetSystemFontRegistry();
// Fills the process-wide registry from the system font folder (called once, by
// InitializeFontSystem).
void BuildSystemFontRegistry();
// Replaces the process-wide registry (tests).
void SetSystemFontRegistry(const SystemFontRegistry& registry);
// The folder ListSystemFontFiles lists: "/System/Library/Fonts/Cache" unless a test names
// another (an empty name restores it).
void SetSystemFontFolder(const std::string& folder);
// Fills `registry` from the font files of `folders` (the registry's own steps; the process-wide
// build passes the system font folder, tests a fixture folder).
void BuildSystemFontRegistry(SystemFontRegistry& registry, const std::vector<std::string>& folders);

// The system font folder list, reset to "/System/Library/Fonts/Cache" at every listing, and the
// paths of its entries ending in "ttf", "ttc", "otf" or "dfont" (case-sensitive, no dot needed).
void ListSystemFontFiles(std::vector<std::string>& paths);
void ListFontFiles(const std::vector<std::string>& folders, std::vector<std::string>& paths);

// A file's face: from the known-file table by the file's name without folder and extension
// (faceIndex unchanged), else opened with FreeType (faceIndex set to the file's face count).
// False when the file does not open or the face has no family name.
bool GetFaceInfo(const std::string& path, int& faceIndex, std::string& family, std::string& styleName, long& styleFlags, long& faceFlags);
// The known-file table: family, style name, FreeType style flags (1 italic, 2 bold) and face flags.
bool LookupKnownSystemFont(const std::string& fileName, std::string& family, std::string& styleName, long& styleFlags, long& faceFlags);
// Number of file names the known-file table holds (117).
size_t GetKnownSystemFontCount();

// The families every dynamic font tries last, in order (11 names).
const std::vector<std::string>& GetDefaultFallbackFontNames();
