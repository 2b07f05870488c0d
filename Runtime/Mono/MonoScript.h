#pragma once
// MonoScript (class 115): the asset that stands for one managed script class. It records where
// the class lives (assembly, namespace, name), resolves it in the loaded assemblies, classifies
// it, and builds the per-class method cache through which script components reach their
// callbacks by slot: 20 fixed slots for the engine's own callbacks, then one per engine message
// (slot 20 + message ID). Methods whose signature breaks the rules are logged once per build and
// left out. Main thread only (the loading thread's after-load aside).
//
// A script is a text asset in memory (class 115 derives from 49), but the script text of the
// text-asset base is not part of a script's serialized form: its transfer starts from the
// NamedObject part.
#include "Runtime/Shaders/TextAssets/TextAsset.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/Mono/ScriptingTypes.h"

#include <map>
#include <string>
#include <vector>

class MonoScript : public TextAsset
{
public:
    static constexpr int kClassID = ClassID(MonoScript);

    enum ScriptType
    {
        kScriptTypeNotInitialized = -1,
        kScriptTypeMonoBehaviourDerived = 0,
        kScriptTypeScriptableObjectDerived = 1,
        kScriptTypeNotDerived = 2,          // neither MonoBehaviour nor ScriptableObject
        kScriptTypeClassNotFound = 4,
        kScriptTypeClassIsAbstract = 5,
    };

    // The fixed slots of the method cache.
    enum MethodSlot
    {
        kUpdate = 0,
        kLateUpdate,
        kFixedUpdate,
        kAwake,
        kStart,                 // plain Start only
        kMain,                  // plain Main only
        kRenderObject,
        kAddToManager,          // OnEnable
        kRemoveFromManager,     // OnDisable
        kRemoveFromManagerInternal,   // OnDisableINTERNAL
        kCoroutineStart,        // Start, plain or coroutine
        kCoroutineMain,         // Main, plain or coroutine
        kRenderImageFilter,     // OnRenderImage
        kDrawGizmos,
        kGUI,
        kValidateProperties,    // OnValidate
        kSerializeNetView,
        kNetworkInstantiate,
        kOnDestroy,
        kAudioFilterRead,
        kMethodsForMessages = 20,
    };

    typedef std::map<std::string, ScriptingMethod*> MethodNameMap;

    MonoScript(MemLabelId label, ObjectCreationMode mode);
    // Releases the instances of every live script component of this script.
    ~MonoScript() override;

    int GetClassID() const override { return kClassID; }
    // Rebuilds unless the loading thread did it already (mode bit 2).
    void AfterLoad(AfterLoadMode mode) override;
    void AfterLoadOnLoadingThread() override;

    // NamedObject part, "m_ExecutionOrder", "m_PropertiesHash", "m_ClassName", "m_Namespace",
    // "m_AssemblyName" (meta flag 16), "m_IsEditorScript"; version 4.
    DECLARE_OBJECT_SERIALIZE()

    // Resolves and classifies the class and rebuilds the name map and both caches; false for
    // types 2, 4 and 5 (the caches stay empty).
    bool Init(MonoClass* klass);
    // Finds the class through the script manager (assembly, namespace, class name), then Init.
    void Rebuild();
    // Fills both caches from the name map, logging every rejected method.
    void BuildMethodCache();
    ScriptingMethod* FindMethodByName(const char* name) const;

    // A new script asset for a class, registered with the script manager and resolved.
    static MonoScript* CreateForClass(MonoClass* klass);

    // Class 115, base TextAsset.
    static void RegisterClass();

    MonoClass* GetClass() const { return m_ScriptClass; }
    int GetScriptType() const { return m_ScriptType; }
    const std::vector<ScriptingMethod*>& GetMethodCache() const { return m_MethodCache; }
    const std::vector<void*>& GetDirectEntryCache() const { return m_DirectEntryCache; }
    const MethodNameMap& GetMethodNameMap() const { return m_MethodNameMap; }

    const std::string& GetScriptClassName() const { return m_ClassName; }
    const std::string& GetNameSpace() const { return m_Namespace; }
    const std::string& GetAssemblyName() const { return m_AssemblyName; }
    // m_ClassName, after m_Namespace and "." when there is a namespace.
    std::string GetScriptFullClassName() const;
    void SetClassName(const std::string& name) { m_ClassName = name; }
    void SetNameSpace(const std::string& nameSpace) { m_Namespace = nameSpace; }
    void SetAssemblyName(const std::string& name) { m_AssemblyName = name; }

    int GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int order) { m_ExecutionOrder = order; }
    uint32_t GetPropertiesHash() const { return m_PropertiesHash; }
    bool IsEditorScript() const { return m_IsEditorScript; }

private:
    // Logs one rejected method as the cache builder does.
    void LogScriptError(const std::string& message) const;
    // Checks a fixed slot whose parameters must accept given classes.
    bool CheckParameters(ScriptingMethod* method, MonoClass* const* expected, int count) const;
    ScriptingMethod* CheckFixedSlot(int slot, ScriptingMethod* method) const;
    ScriptingMethod* CheckMessageSlot(int messageID, ScriptingMethod* method) const;

    int32_t m_ExecutionOrder;
    uint32_t m_PropertiesHash;
    MonoClass* m_ScriptClass;                     // null when unresolved
    std::vector<ScriptingMethod*> m_MethodCache;  // 20 + message count; null = absent or rejected
    std::vector<void*> m_DirectEntryCache;        // the cached void methods' direct entries
    MethodNameMap m_MethodNameMap;
    std::string m_ClassName;
    std::string m_Namespace;
    std::string m_AssemblyName;
    int32_t m_ScriptType;
    bool m_IsEditorScript;
};

// The engine class ID a managed class stands for: the class or its nearest base class found in
// the script manager's reverse table; -1 when none.
int GetClassIDForScriptingClass(MonoClass* klass);
