#pragma once
// Two name-to-asset lookups over serialized files.
//
// ResourceManager: the global game manager (manager-table slot 14, read from the global settings
// file) that maps lower-case asset paths to objects, for the scripts' load-by-path call, and
// records per such asset the assets it depends on, so that loading one asset by path can load
// its dependencies first.
//
// BuiltinResourceManager: the table of the objects in the engine's built-in resources file
// (default shaders, the default font, primitive meshes, default materials, GUI skin textures),
// filled once at graphics start-up; engine code asks it for a resource by class and name.
//
// Main thread only: lookups load objects through the persistent manager.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

// One path-loadable asset and the assets it depends on (in load order).
struct ResourceManager_Dependency
{
    PPtr<Object> m_Object;
    std::vector<PPtr<Object>> m_Dependencies;

    DECLARE_SERIALIZE(ResourceManager_Dependency)
};

class ResourceManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID(ResourceManager);

    // Asset path (lower case) to object. One path may name several objects; entries with equal
    // paths keep their insertion order.
    typedef std::multimap<std::string, PPtr<Object>> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> PathRange;
    typedef std::vector<ResourceManager_Dependency> DependentAssets;

    ResourceManager(MemLabelId label, ObjectCreationMode mode);
    ~ResourceManager() override;

    int GetClassID() const override { return kClassID; }
    // The references are for loading by path, not ownership: the unused-asset walk must not
    // keep path-loadable assets alive through the manager.
    bool HasNoObjectReferences() const override { return true; }

    // "m_Container" (map of string to PPtr<Object>), then "m_DependentAssets" (vector of
    // ResourceManager_Dependency). Reading sorts the dependency records by their object's
    // instance ID.
    DECLARE_OBJECT_SERIALIZE()

    // The entries [first, last) whose path equals path, compared byte by byte (callers pass
    // lower-case paths), in insertion order.
    PathRange GetPathRange(const std::string& path) const;

    // Loads every asset the object of instanceID depends on, transitively: depth first, in the
    // stored order of each dependency list, each record expanded once (cycles end). A
    // dependency that is not in memory is loaded through the persistent manager; one that
    // cannot be loaded is skipped, and its own record is still followed.
    void PreloadDependencies(int32_t instanceID);

    // The tables, for the data tools that build the manager. m_DependentAssets must stay sorted
    // by m_Object's instance ID for PreloadDependencies (as a read leaves it).
    Container& GetContainer() { return m_Container; }
    const Container& GetContainer() const { return m_Container; }
    DependentAssets& GetDependentAssets() { return m_DependentAssets; }
    const DependentAssets& GetDependentAssets() const { return m_DependentAssets; }

    static void RegisterClass();

private:
    // The record of instanceID's object, or null.
    const ResourceManager_Dependency* FindDependencies(int32_t instanceID) const;

    DependentAssets m_DependentAssets;   // sorted by m_Object's instance ID after every read
    Container m_Container;
};

// The manager in slot 14; the caller knows it exists.
ResourceManager& GetResourceManager();

// One object of the built-in resources file: its path ID there, its name and its class.
struct BuiltinResourceRow
{
    int32_t localFileID;
    const char* name;
    const char* className;
};

// The objects the engine expects in its built-in resources file, grouped by class. The data
// builder writes the file from these rows.
std::span<const BuiltinResourceRow> GetBuiltinResourceRows();

struct BuiltinResourceEntry
{
    const char* name;      // a string that outlives the table (the rows' literals); not owned
    int32_t classID;       // from the class name; -1 when the class is not registered
    int32_t localFileID;   // the object's path ID in the built-in resources file
    int32_t instanceID;    // 0 when there was no persistent manager to ask
    bool failureReported = false;   // the entry's load failure was logged (it is logged once)
};

class BuiltinResourceManager
{
public:
    BuiltinResourceManager();

    // Registers every row of GetBuiltinResourceRows under the built-in resources path and
    // marks all resources available. Run once, by the engine's graphics start-up.
    void RegisterBuiltinResources();

    // Adds one entry: the class ID from className, the instance ID of (built-in resources path,
    // localFileID) from the persistent manager. name must outlive the manager. The entries stay
    // sorted by (name byte by byte, class ID); an entry with the key of an earlier one goes after
    // it. Returns the instance ID.
    int32_t RegisterResource(int32_t localFileID, const char* name, const char* className);

    // The object registered under exactly (name, classID), loaded when it is not in memory.
    // Null without a message for a name that is not registered under that class ID (a base
    // class ID does not match), and, until the table is registered, for every name but the two
    // internal GUI-texture and halo shaders. Null for a registered entry whose object cannot be
    // loaded or is not of classID, with the error "The resource <name> could not be loaded from
    // the resource file!" the first time that entry fails (engine code asks every frame).
    Object* GetResource(int classID, const char* name);

    // Sorted by (name byte by byte, class ID).
    const std::vector<BuiltinResourceEntry>& GetEntries() const { return m_Entries; }
    // "Library/mirel default resources": the path the persistent manager knows the file by.
    const std::string& GetResourcePath() const { return m_ResourcePath; }
    bool AreAllResourcesAvailable() const { return m_AllResourcesAvailable; }

private:
    std::vector<BuiltinResourceEntry> m_Entries;
    std::string m_ResourcePath;
    bool m_AllResourcesAvailable;
};

// The engine's one table. Empty and unavailable until RegisterBuiltinResources; never emptied
// before the process ends.
BuiltinResourceManager& GetBuiltinResourceManager();
