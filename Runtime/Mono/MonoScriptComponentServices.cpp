/*
 * Answers the engine's questions about scripts and script components, which arrive here as plain
 * Object and Component references. A call first narrows its argument with a dynamic cast or
 * fetches the script manager, then forwards to MonoScript, MonoBehaviour, MonoManager or the Mono
 * metadata API. An argument of the wrong type, a null class or a missing manager gives a neutral
 * answer instead of a failure. The service object has no fields of its own; the state lives in the
 * objects it asks.
 */
#include "Runtime/Mono/MonoScriptComponentServices.h"

#include "Runtime/Misc/GameObjectUtility/ScriptComponentServices.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include <cstdint>
#include <cstring>

namespace
{
// ECMA-335 TypeAttributes.Interface.
constexpr uint32_t kTypeAttributeInterface = 0x20;

// Null when the object is some other kind of asset. Callers turn that null into a default answer
// or pass it on as "no script".
MonoScript* AsScript(Object& script)
{
    return dynamic_cast<MonoScript*>(&script);
}

MonoBehaviour* AsBehaviour(Component& component)
{
    return dynamic_cast<MonoBehaviour*>(&component);
}

class MonoScriptComponentServices final : public ScriptComponentServices
{
public:
    Object* FindScriptByClassName(const char* className) override
    {
        MonoManager* manager = GetMonoManagerPtr();
        // Without a manager there is nothing to search, so that case and a null name both read as
        // "not found".
        return manager != nullptr && className != nullptr ? manager->FindScriptByClassName(className) : nullptr;
    }
    Object* FindScriptForClass(ScriptingClassPtr scriptClass) override
    {
        MonoManager* manager = GetMonoManagerPtr();
        return manager != nullptr && scriptClass != nullptr ? manager->FindScriptForClass(scriptClass) : nullptr;
    }

    int32_t GetScriptState(Object& script) override
    {
        MonoScript* each = AsScript(script);
        // An object that is no MonoScript reports -1, the value the enum keeps for an
        // uninitialized script, so this result alone does not tell the two apart.
        return each != nullptr ? each->GetScriptType() : MonoScript::kScriptTypeNotInitialized;
    }
    bool IsEditorScript(Object& script) override
    {
        MonoScript* each = AsScript(script);
        return each != nullptr && each->IsEditorScript();
    }
    ScriptingClassPtr GetScriptClass(Object& script) override
    {
        MonoScript* each = AsScript(script);
        return each != nullptr ? each->GetClass() : nullptr;
    }
    std::string GetScriptName(Object& script) override { return script.GetName(); }

    bool IsInterface(ScriptingClassPtr scriptClass) override
    {
        // The flag is one bit among others: a public abstract interface has 0xA1, and 0xA1 & 0x20
        // is 0x20; a public abstract class has 0x81, which gives 0.
        return scriptClass != nullptr && (mono_class_get_flags(scriptClass) & kTypeAttributeInterface) != 0;
    }
    bool IsGeneric(ScriptingClassPtr scriptClass) override
    {
        // A definition's name carries its arity ("Name`1"); an instance is a generic type.
        if (scriptClass == nullptr)
            return false;
        // The type test is needed beside the name test because a class nested in a generic one has
        // no backquote in its own name: an instance of Outer`1/Inner is called just "Inner".
        return std::strchr(mono_class_get_name(scriptClass), '`') != nullptr
            || mono_type_get_type(mono_class_get_type(scriptClass)) == MONO_TYPE_GENERICINST;
    }
    std::string GetClassNamespace(ScriptingClassPtr scriptClass) override
    {
        // Mono returns a pointer into the class's metadata; building the std::string copies the
        // text. A class in the global namespace gives the empty string too, so the result does not
        // tell it from a null class.
        return scriptClass != nullptr ? mono_class_get_namespace(scriptClass) : "";
    }
    std::string GetClassName(ScriptingClassPtr scriptClass) override
    {
        return scriptClass != nullptr ? mono_class_get_name(scriptClass) : "";
    }
    bool IsSubclassOf(ScriptingClassPtr scriptClass, ScriptingClassPtr baseClass) override
    {
        // Two nulls count as equal and give true; one null gives false. Mono is not called with a
        // null class.
        if (scriptClass == nullptr || baseClass == nullptr)
            return scriptClass == baseClass;
        // A class counts as a subclass of itself. The 0 leaves implemented interfaces out, so a
        // class that merely implements baseClass gives false.
        return scriptClass == baseClass || mono_class_is_subclass_of(scriptClass, baseClass, 0);
    }
    // AttributeHelperEngine.GetRequiredComponents of the class's System.Type, when the engine
    // module has it: an array of System.Type (null entries skipped).
    void GetRequiredComponentsOfScriptClass(ScriptingClassPtr scriptClass, std::vector<ScriptingClassPtr>& out) override
    {
        MonoManager* manager = GetMonoManagerPtr();
        MonoMethod* method = manager != nullptr ? manager->GetCommonClasses().attributeHelperEngineGetRequiredComponents : nullptr;
        if (method == nullptr || scriptClass == nullptr)
            return;
        // System.Type is a reference type, so the argument slot holds the object pointer itself,
        // not the address of a variable as it would for an int.
        void* arguments[] = {mono_type_get_object(mono_domain_get(), mono_class_get_type(scriptClass))};
        MonoException* exception = nullptr;
        MonoArray* types = reinterpret_cast<MonoArray*>(InvokeStaticMethodLogged(method, arguments, &exception));
        const int count = ScriptingArrayLength(types);
        for (int i = 0; i < count; ++i)
        {
            // Results are appended in array order: out is not cleared first, and duplicates are
            // kept.
            if (MonoClass* required = GetScriptingTypeOfSystemType(mono_array_get(types, MonoObject*, i)))
                out.push_back(required);
        }
    }

    Object* GetScript(Component& scriptComponent) override
    {
        MonoBehaviour* behaviour = AsBehaviour(scriptComponent);
        return behaviour != nullptr ? behaviour->GetScript() : nullptr;
    }
    ScriptingClassPtr GetInstanceClass(Component& scriptComponent) override
    {
        MonoBehaviour* behaviour = AsBehaviour(scriptComponent);
        MonoObject* instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
        // This is the class of the live managed object, not the one the component's script names;
        // without an instance there is no answer.
        return instance != nullptr ? mono_object_get_class(instance) : nullptr;
    }
    void SetScript(Component& scriptComponent, Object* script) override
    {
        // A null script and an object that is no MonoScript both reach the component as null. A
        // component that is no MonoBehaviour is left alone.
        if (MonoBehaviour* behaviour = AsBehaviour(scriptComponent))
            behaviour->CheckScriptMissing(script != nullptr ? AsScript(*script) : nullptr, nullptr);
    }
    bool IsBeingDestroyed(Component& scriptComponent) override
    {
        MonoBehaviour* behaviour = AsBehaviour(scriptComponent);
        return behaviour != nullptr && behaviour->IsDestroying();
    }

    // Every generation: wrappers held only by weak handles are collected now.
    // The collector scans native stacks conservatively: stale managed pointers that the calls
    // just made left in the dead stack (the caller made the handles weak there) would keep
    // objects alive that nothing references. This frame covers that stack and clears it first.
    __attribute__((noinline)) void CollectGarbage() override
    {
        // Element by element through the volatile array: a plain memset of a dying array
        // would be dropped as a dead store.
        volatile uintptr_t scratch[4096];
        // 4096 words are 32 KB with 8-byte pointers and 16 KB with 4-byte ones. Stale pointers
        // deeper in the stack than that are not cleared by this loop.
        for (size_t i = 0; i < sizeof(scratch) / sizeof(scratch[0]); ++i)
            scratch[i] = 0;
        mono_gc_collect(mono_gc_max_generation());
    }
    void RebuildScriptInstance(Component& scriptComponent) override
    {
        if (MonoBehaviour* behaviour = AsBehaviour(scriptComponent))
            behaviour->RebuildScriptInstance(nullptr);
    }
    bool PrepareUnload(Component& scriptComponent) override
    {
        MonoBehaviour* behaviour = AsBehaviour(scriptComponent);
        // A component that is no MonoBehaviour has nothing to prepare and gives true; otherwise
        // the behaviour decides.
        return behaviour == nullptr || behaviour->WillUnloadScriptableObject();
    }
};

MonoScriptComponentServices g_Services;
}

void InstallMonoScriptComponentServices()
{
    SetScriptComponentServices(&g_Services);
}

void RemoveMonoScriptComponentServices()
{
    // Comparing addresses keeps this from unregistering another implementation that was set in the
    // meantime.
    if (&GetScriptComponentServices() == &g_Services)
        SetScriptComponentServices(nullptr);
}
