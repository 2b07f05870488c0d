#pragma once
// BuildSettings: what the built player consists of. The list of levels (the path each was built
// from), the data file that holds each level, a few build flags, the engine version the data was
// built with and a table of class hashes (only stored). A global game manager in manager-table
// slot 11, read from "mainData" with the other global managers. Main thread only.
//
// Level i's objects live in "mainData" for i = 0 and in "level<i - 1>" for i >= 1; a build
// without levels has one level with an empty path, stored in "mainData".
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class BuildSettings : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID(BuildSettings);

    typedef std::vector<std::string> StringList;
    // Class ID to class hash.
    typedef std::map<int32_t, uint32_t> ClassHashMap;

    BuildSettings(MemLabelId label, ObjectCreationMode mode);
    ~BuildSettings() override;

    int GetClassID() const override { return kClassID; }
    // Rebuilds the level file names (and gives an empty build its one level) and the version
    // number.
    void AfterLoad(AfterLoadMode mode) override;

    // Version 2. "levels", twelve bytes of flags (eight of them reserved: read and ignored,
    // written as 0), "m_Version", a reserved string (read and ignored, written empty),
    // "runtimeClassHashes". The reference remapping visits nothing.
    DECLARE_OBJECT_SERIALIZE()

    // The stored level path, or "" for an index out of range.
    std::string GetLevelPathName(int index) const;
    // The level path's file name without folder and extension, or "" out of range.
    std::string GetLevelName(int index) const;
    // The first index whose level name equals name ignoring ASCII case; -1 when none.
    int GetLevelIndexByName(const std::string& name) const;

    const StringList& GetLevels() const { return m_Levels; }
    // For the data tools that build the manager; the level file names follow at AfterLoad.
    void SetLevels(const StringList& levels) { m_Levels = levels; }
    // The data file of each level ("mainData", "level0", ...); valid after AfterLoad.
    const StringList& GetLevelFileNames() const { return m_LevelFileNames; }
    int GetLevelCount() const { return static_cast<int>(m_Levels.size()); }
    const ClassHashMap& GetRuntimeClassHashes() const { return m_RuntimeClassHashes; }
    bool GetEnableDynamicBatching() const { return m_EnableDynamicBatching; }
    // For the data tools that build the manager.
    void SetEnableDynamicBatching(bool enable) { m_EnableDynamicBatching = enable; }
    bool GetIsEmbedded() const { return m_IsEmbedded; }
    bool GetIsDebugBuild() const { return m_IsDebugBuild; }
    bool GetUsesOnMouseEvents() const { return m_UsesOnMouseEvents; }
    const std::string& GetVersion() const { return m_Version; }
    // VersionStringToNumber of the version; follows the version at construction and AfterLoad.
    int32_t GetVersionNumber() const { return m_VersionNumber; }

    static void RegisterClass();

private:
    StringList m_Levels;
    StringList m_LevelFileNames;        // not serialized
    ClassHashMap m_RuntimeClassHashes;
    bool m_EnableDynamicBatching;
    bool m_IsEmbedded;
    bool m_IsDebugBuild;
    bool m_UsesOnMouseEvents;
    std::string m_Version;
    int32_t m_VersionNumber;            // not serialized
};

// The build settings of the manager table; the caller knows they exist.
BuildSettings& GetBuildSettings();
// The build settings, or null when slot 11 is empty.
BuildSettings* GetBuildSettingsPtr();
