#pragma once
// The script manager: the global game manager of slot 5 (class 116 "MonoManager"). It owns the
// loaded script assemblies, the script assets made for classes (m_Scripts), the table of
// well-known managed classes, the tables that map engine classes to managed classes and the
// caches of method and class lookups. Main thread only.
//
// One manager exists at a time; its constructor makes it the one GetMonoManager answers. The
// manager read from the global managers file also stores itself in slot 5 of the manager table
// (whose teardown deletes it); one made from an assembly list belongs to its maker and stays
// out of the table.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingMethodRegistry.h"
#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class MonoScript;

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

// Script-asset references ordered by instance ID.
struct ScriptReferenceLess
{
    bool operator()(const PPtr<MonoScript>& a, const PPtr<MonoScript>& b) const { return a.GetInstanceID() < b.GetInstanceID(); }
};
typedef std::set<PPtr<MonoScript>, ScriptReferenceLess> ScriptReferenceSet;

class ScriptingManager : public GlobalGameManager
{
public:
    // typeProvider: the derived manager, which answers the type registry's misses.
    ScriptingManager(MemLabelId label, ObjectCreationMode mode, IScriptingTypeProvider* typeProvider);
    ~ScriptingManager() override;

    // The script assets made for classes at run time (and read with the manager).
    void AddScript(MonoScript* script);
    // Walk m_Scripts in instance-ID order; entries whose object is neither in memory nor
    // loadable are dropped on the way. Null when none matches.
    MonoScript* FindScriptForClass(MonoClass* klass);
    MonoScript* FindScriptByClassName(const char* className);
    const ScriptReferenceSet& GetScripts() const { return m_Scripts; }

    ScriptingMethodRegistry& GetScriptingMethodRegistry() { return *m_MethodRegistry; }
    ScriptingTypeRegistry& GetScriptingTypeRegistry() { return *m_TypeRegistry; }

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

    ScriptReferenceSet m_Scripts;
    const ScriptingEngineClasses* m_EngineClasses;
    CommonScriptingClasses m_CommonScriptingClasses;
    std::vector<MonoClass*> m_ClassIDToScriptingClass;
    // Sorted by class pointer; searched by bisection.
    std::vector<std::pair<MonoClass*, int>> m_ScriptingClassToClassID;
    // Created by the constructor; the method registry releases its records through the factory.
    std::unique_ptr<ScriptingMethodFactory_Mono> m_MethodFactory;
    std::unique_ptr<ScriptingTypeRegistry> m_TypeRegistry;
    std::unique_ptr<ScriptingMethodRegistry> m_MethodRegistry;
};

class MonoManager : public ScriptingManager, public IScriptingTypeProvider
{
public:
    static constexpr int kClassID = ClassID(MonoManager);

    // The manager as the global managers file makes it (no assemblies until it is read).
    MonoManager(MemLabelId label, ObjectCreationMode mode);
    // assemblyNames: file names of the script assemblies, in build order. Entry 0 is the engine
    // module (always loaded), entry 1 the editor module (never loaded in the player). Owned by
    // the caller; not stored in the manager table.
    explicit MonoManager(const std::vector<std::string>& assemblyNames);
    // Clears the global vtable-list pointer, removes the log preprocess hook.
    ~MonoManager() override;

    int GetClassID() const override { return kClassID; }

    // The after-load step: loads entry 0, every further entry except 1 whose file exists.
    void AfterLoad(AfterLoadMode mode) override;
    int AfterLoad();

    // GlobalGameManager part, "m_Scripts" (a "set" of "PPtr<MonoScript>"), "m_AssemblyNames"
    // (a vector of strings); version 2.
    DECLARE_OBJECT_SERIALIZE()

    // IScriptingTypeProvider
    MonoClass* FindClassInAnyLoadedImage(const char* nameSpace, const char* name) override;
    MonoClass* ScriptingTypeOfClass(MonoClass* klass) override { return klass; }
    void ReleaseScriptingType(MonoClass* type) override {}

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

protected:
    MonoClass* FindEngineClassByName(const char* name) override;
    MonoClass* GetEngineObjectClass() override;

private:
    void LoadAssemblies(const AssemblyMask& assemblies);
    void AfterReloadHook();
    void ReleaseScriptInstances();
    void ClearTables();

    std::vector<MonoImage*> m_ScriptImages;
    std::vector<std::string> m_AssemblyNames;
    std::vector<MonoVTable*> m_ClassIDToVTable;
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
