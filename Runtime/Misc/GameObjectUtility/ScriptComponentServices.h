#pragma once
// The interface of what the game-object utility and the unloading of unused assets use of the
// scripting runtime bridge: the script manager's lookups of scripts, the fields of a script
// asset, the managed class queries, the operations of script components and the managed
// garbage collection. The bridge installs its own implementation with
// SetScriptComponentServices when the runtime starts; until then a null implementation answers
// that no script exists, so every script component add is refused for a missing script. Main
// thread only.
#include <cstdint>
#include <string>
#include <vector>

class Component;
class Object;

// A managed class; owned by the managed runtime, valid while its module is loaded.
typedef struct _MonoClass MonoClass;
typedef MonoClass* ScriptingClassPtr;

// Values of a script's state (what a script asset says of the class it holds).
enum ScriptState
{
    kScriptStateUsable = 0,
    kScriptStateClassNameMismatch = 4,   // the file name does not match the class name
    kScriptStateAbstractOrInterface = 5,
    kScriptStateCompiling = -1,          // compilation not finished
    // Any other value: the class does not derive from MonoBehaviour.
};

class ScriptComponentServices
{
public:
    virtual ~ScriptComponentServices() = default;

    // The script manager: the script asset whose class has this name / is this class, or null.
    virtual Object* FindScriptByClassName(const char* className) = 0;
    virtual Object* FindScriptForClass(ScriptingClassPtr scriptClass) = 0;

    // Fields of a script asset.
    virtual int32_t GetScriptState(Object& script) = 0;
    virtual bool IsEditorScript(Object& script) = 0;
    // The managed class the script defines, or null.
    virtual ScriptingClassPtr GetScriptClass(Object& script) = 0;
    virtual std::string GetScriptName(Object& script) = 0;

    // Managed classes.
    virtual bool IsInterface(ScriptingClassPtr scriptClass) = 0;
    // A generic class definition or an instance of one.
    virtual bool IsGeneric(ScriptingClassPtr scriptClass) = 0;
    virtual std::string GetClassNamespace(ScriptingClassPtr scriptClass) = 0;
    virtual std::string GetClassName(ScriptingClassPtr scriptClass) = 0;
    // scriptClass is baseClass or derives from it.
    virtual bool IsSubclassOf(ScriptingClassPtr scriptClass, ScriptingClassPtr baseClass) = 0;
    // The managed classes of the types named by the class's required-component attributes, in
    // declaration order (none when it has no such attribute).
    virtual void GetRequiredComponentsOfScriptClass(ScriptingClassPtr scriptClass, std::vector<ScriptingClassPtr>& out) = 0;

    // Script components (class 114).
    // The component's script asset, or null.
    virtual Object* GetScript(Component& scriptComponent) = 0;
    // The class of the component's managed instance, or null when it has none.
    virtual ScriptingClassPtr GetInstanceClass(Component& scriptComponent) = 0;
    // Gives the component its script and builds its managed instance. Script callbacks may
    // destroy the component: callers look its instance ID up again afterwards.
    virtual void SetScript(Component& scriptComponent, Object* script) = 0;
    // The component's will-destroy hook has already run.
    virtual bool IsBeingDestroyed(Component& scriptComponent) = 0;

    // Unloading unused assets. The defaults are those of a process without a managed runtime.
    // A full collection of the managed heap (every generation).
    virtual void CollectGarbage() {}
    // Builds the component's managed instance again from its script (after it was collected
    // while the component still belongs to a game object).
    virtual void RebuildScriptInstance(Component& /*scriptComponent*/) {}
    // Runs the component's disable handlers before it is unloaded; true when it may go (it has
    // no script or no managed instance, or the instance still exists afterwards).
    virtual bool PrepareUnload(Component& /*scriptComponent*/) { return true; }
};

// The services of a process without a managed runtime: no script exists. Fakes in tests derive
// from it and override what they need.
class NullScriptComponentServices : public ScriptComponentServices
{
public:
    Object* FindScriptByClassName(const char*) override { return nullptr; }
    Object* FindScriptForClass(ScriptingClassPtr) override { return nullptr; }
    int32_t GetScriptState(Object&) override { return kScriptStateUsable; }
    bool IsEditorScript(Object&) override { return false; }
    ScriptingClassPtr GetScriptClass(Object&) override { return nullptr; }
    std::string GetScriptName(Object&) override { return std::string(); }
    bool IsInterface(ScriptingClassPtr) override { return false; }
    bool IsGeneric(ScriptingClassPtr) override { return false; }
    std::string GetClassNamespace(ScriptingClassPtr) override { return std::string(); }
    std::string GetClassName(ScriptingClassPtr) override { return std::string(); }
    bool IsSubclassOf(ScriptingClassPtr scriptClass, ScriptingClassPtr baseClass) override { return scriptClass == baseClass; }
    void GetRequiredComponentsOfScriptClass(ScriptingClassPtr, std::vector<ScriptingClassPtr>&) override {}
    Object* GetScript(Component&) override { return nullptr; }
    ScriptingClassPtr GetInstanceClass(Component&) override { return nullptr; }
    void SetScript(Component&, Object*) override {}
    bool IsBeingDestroyed(Component&) override { return false; }
};

// The installed implementation, or the null one.
ScriptComponentServices& GetScriptComponentServices();
// Installs an implementation; null puts the null one back. Not owned.
void SetScriptComponentServices(ScriptComponentServices* services);

// The class name of the component's script; empty without a script or class.
std::string GetScriptClassName(Component& scriptComponent);
