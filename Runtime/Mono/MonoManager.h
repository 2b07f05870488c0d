#pragma once
// The script manager: owns the loaded script assemblies, the table of well-known managed classes
// and the tables that map engine classes to managed classes. Main thread only.
//
// One manager exists at a time; its constructor makes it the one GetMonoManager answers.
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingTypes.h"

#include <string>
#include <utility>
#include <vector>

// The engine classes as the class registry knows them; the class tables are built from it.
class ScriptingEngineClasses
{
public:
    virtual ~ScriptingEngineClasses() {}
    // Every registered class ID, in any order.
    virtual void GetAllClassIDs(std::vector<int>& classIDs) const = 0;
    // The registered name of a class; nullptr when the ID is not registered.
    virtual const char* ClassIDToString(int classID) const = 0;
    // The base class's ID; the root class (ID 0) answers 0.
    virtual int GetSuperClassID(int classID) const = 0;
};

// Which entries of the assembly list to load: bit i for entry i.
typedef std::vector<bool> AssemblyMask;

enum ReloadAssemblyStatus
{
    kReloadAssemblySuccess = 0,      // every requested assembly loaded
    kReloadAssemblyFailed = 1,       // at least one requested assembly failed
    kReloadAssemblyEngineMissing = 2 // the engine module is missing: nothing usable
};

class ScriptingManager
{
public:
    ScriptingManager();
    virtual ~ScriptingManager();

    // The engine classes the class tables are built from; not owned, must outlive the manager.
    // Null (the default) means the engine's class registry.
    void SetEngineClasses(const ScriptingEngineClasses* classes) { m_EngineClasses = classes; }

    const CommonScriptingClasses& GetCommonClasses() const { return m_CommonScriptingClasses; }

    // The managed class that represents an engine class ID; null when none or out of range.
    MonoClass* GetCommonClassByIndex(int classID) const;
    // Engine class ID of a managed class whose name is exactly an engine class name; -1 if none.
    int ClassIDOfScriptingClass(MonoClass* klass) const;

    // Builds the class-ID table and the reverse table.
    virtual void RebuildClassIDToScriptingClass();

protected:
    // The managed class of an engine class: found by name in the engine module.
    virtual MonoClass* FindEngineClassByName(const char* name) = 0;
    virtual MonoClass* GetEngineObjectClass() = 0;

    const ScriptingEngineClasses* m_EngineClasses;
    CommonScriptingClasses m_CommonScriptingClasses;
    std::vector<MonoClass*> m_ClassIDToScriptingClass;
    // Sorted by class pointer; searched by bisection.
    std::vector<std::pair<MonoClass*, int>> m_ScriptingClassToClassID;
};

class MonoManager : public ScriptingManager
{
public:
    // assemblyNames: file names of the script assemblies, in build order. Entry 0 is the engine
    // module (always loaded), entry 1 the editor module (never loaded in the player).
    explicit MonoManager(const std::vector<std::string>& assemblyNames);
    ~MonoManager() override;

    // The after-load step: loads entry 0, every further entry except 1 whose file exists.
    int AfterLoad();

    // Loads the requested assemblies and rebuilds the tables. See ReloadAssemblyStatus.
    int ReloadAssembly(const AssemblyMask& assemblies);

    // "Managed/<name of entry index>", relative to the working folder.
    std::string GetAssemblyPath(int index) const;
    const std::vector<std::string>& GetAssemblyNames() const { return m_AssemblyNames; }
    int GetAssemblyCount() const { return static_cast<int>(m_AssemblyNames.size()); }
    // Image of entry index; null when not loaded or out of range.
    MonoImage* GetAssemblyImage(int index) const;
    MonoImage* GetEngineImage() const { return GetAssemblyImage(0); }

    MonoClass* FindClassInAnyImage(const char* nameSpace, const char* name) const;
    MonoClass* FindClassInAssembly(const char* assemblyName, const char* nameSpace, const char* name) const;

    // Managed class of a class ID and its runtime vtable (null when none).
    MonoVTable* GetClassVTable(int classID) const;

    void RebuildClassIDToScriptingClass() override;

    // Instance ID this manager reports with its log entries (0 until the object layer sets it).
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }

protected:
    MonoClass* FindEngineClassByName(const char* name) override;
    MonoClass* GetEngineObjectClass() override;

private:
    void LoadAssemblies(const AssemblyMask& assemblies);
    void AfterReloadHook();
    void ClearTables();

    std::vector<MonoImage*> m_ScriptImages;
    std::vector<std::string> m_AssemblyNames;
    std::vector<MonoVTable*> m_ClassIDToVTable;
    int m_InstanceID;
};

// The current script manager; null before one exists.
MonoManager* GetMonoManagerPtr();
MonoManager& GetMonoManager();
ScriptingManager& GetScriptingManager();

// First vtable of the class-ID vtable list (wrapper creation allocates from it); null while the
// list is empty.
MonoVTable* const* GetClassIDToVTableList();

// Engine-module lookups of the current manager.
// The class <name> of namespace MirelEngine in the engine module; when missing and not optional
// logs "Mono Class <name> couldn't be found! ...".
MonoClass* GetEngineClass(const char* name, bool optional = false);
// A method (any parameter count) of MirelEngine.<className>, searched in every image.
MonoMethod* GetEngineMethod(const char* className, const char* methodName);
// The method of the first class of that name in MirelEngine, MirelEditor, MirelEditorInternal.
MonoMethod* FindEngineMethod(const char* className, const char* methodName);
