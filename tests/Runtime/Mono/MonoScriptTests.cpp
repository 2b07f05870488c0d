/*
 * Checks how a MonoScript turns a managed class into a script type, a cache of callable methods
 * and a serializable record of the class's names. The fixture creates scripts from classes of the
 * test assembly through MonoScript::CreateForClass, which also enters them in the manager's list.
 * The tests then read the method cache and the log, since a method with a wrong signature is left
 * out of the cache and reported as an error. Later tests resolve classes again from recorded
 * names, drop deleted scripts from the list, and send a script through a type tree and a binary
 * stream.
 */
#include "Runtime/Mono/MonoScript.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Serialize/Transfer/FileCache.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Mono/EngineModuleTest.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
class MonoScriptTest : public EngineModuleTest
{
protected:
    void SetUp() override
    {
        EngineModuleTest::SetUp();
        if (HasFatalFailure())
            return;
    }

    // The scripts are deleted while everything the base fixture set up still exists, so its
    // teardown has to come last.
    void TearDown() override
    {
        for (MonoScript* script : scripts)
            DeleteObjectWithLabel(script);
        EngineModuleTest::TearDown();
    }

    // Returns null, after a recorded failure, when the test assembly lacks the class, so callers
    // check the result with ASSERT_NE. A created script is added to the list that TearDown
    // deletes.
    MonoScript* Create(const char* className)
    {
        MonoClass* klass = GetTestClass(className);
        EXPECT_NE(klass, nullptr) << className;
        MonoScript* script = klass != nullptr ? MonoScript::CreateForClass(klass) : nullptr;
        if (script != nullptr)
            scripts.push_back(script);
        return script;
    }

    // Owns its entries. A test that deletes a script itself must take it out of here first, or
    // TearDown deletes it a second time.
    std::vector<MonoScript*> scripts;
};

// The filled cache slots as names: "#<slot>" for a fixed slot, the message name for a message.
std::set<std::string> FilledSlots(const MonoScript& script)
{
    std::set<std::string> filled;
    const std::vector<ScriptingMethod*>& cache = script.GetMethodCache();
    for (size_t slot = 0; slot < cache.size(); ++slot)
    {
        if (cache[slot] == nullptr)
            continue;
        // The cache has two parts: fixed slots below kMethodsForMessages, then one slot per
        // message. Subtracting the constant gives the message index, so slot kMethodsForMessages +
        // 3 belongs to message 3.
        if (slot < MonoScript::kMethodsForMessages)
            filled.insert("#" + std::to_string(slot));
        else
            filled.insert(GetMessageHandler().GetMessageName(static_cast<int>(slot) - MonoScript::kMethodsForMessages));
    }
    return filled;
}

struct CacheCase
{
    const char* name;
    const char* className;
    int scriptType;
    // A set, because only which slots are filled matters. The errors are a vector, because their
    // order is checked too.
    std::set<std::string> filled;
    std::vector<std::string> errors;   // in logging order
};

// Fixed slots are written as literal numbers, so renumbering them makes these cases fail. The two
// slots filled for DerivedScript are kUpdate and kLateUpdate, which the next test looks at one by
// one. Classes that are abstract or derive from neither base expect no methods and also no errors.
std::vector<CacheCase> CacheCases()
{
    return {
        {"every accepted form", "AcceptedScript", MonoScript::kScriptTypeMonoBehaviourDerived,
         {"#0", "#1", "#2", "#3", "#4", "#7", "#8", "#10", "#12", "#14", "#18", "#19", "OnBecameVisible", "OnApplicationPause",
          "OnLevelWasLoaded", "OnJointBreak", "OnCollisionEnter", "OnCollisionExit", "OnTriggerEnter", "OnControllerColliderHit"},
         {}},
        {"Start and Main as coroutines fill only the coroutine slots", "CoroutineStartScript", MonoScript::kScriptTypeMonoBehaviourDerived,
         {"#10", "#11"},
         {}},
        {"every rule broken once", "RejectedScript", MonoScript::kScriptTypeMonoBehaviourDerived,
         {},
         {"Script error: Update() can not be a coroutine.",
          "Script error: Awake() can not take parameters.",
          "Script error: OnRenderImage.\nThe function must have exactly 2 parameters.\nThe function will be ignored.",
          "Script error: OnAudioFilterRead.\nThe function parameters have to be of type: Single[] and Int32.\nThe function will be ignored.",
          "Script error: OnApplicationFocus\nThis message parameter has to be of type: bool\nThe message will be ignored.",
          "Script error: OnBecameInvisible\nThe message may not have any parameters.\nThe message will be ignored.",
          "Script error: OnCollisionStay\nThis message parameter has to be of type: Collision\nThe message will be ignored.",
          "Script error: OnTriggerExit\nThe message must have 0 or 1 parameters.\nThe message will be ignored."}},
        {"methods of the base class fill the rest", "DerivedScript", MonoScript::kScriptTypeMonoBehaviourDerived, {"#0", "#1"}, {}},
        {"script asset", "AssetScript", MonoScript::kScriptTypeScriptableObjectDerived, {"#7"}, {}},
        {"abstract class", "AbstractScript", MonoScript::kScriptTypeClassIsAbstract, {}, {}},
        {"neither a component nor an asset", "NotAScript", MonoScript::kScriptTypeNotDerived, {}, {}},
    };
}
}

TEST_F(MonoScriptTest, MethodCache_FillsSlotsAndLogsEveryRejectedSignature)
{
    for (const CacheCase& test : CacheCases())
    {
        SCOPED_TRACE(test.name);
        // One capture per class, opened before Create because creating the script is what builds
        // the cache and logs the rejected methods.
        LogCapture log;
        MonoScript* script = Create(test.className);
        ASSERT_NE(script, nullptr);
        EXPECT_EQ(script->GetScriptType(), test.scriptType);
        EXPECT_EQ(FilledSlots(*script), test.filled);

        // Every captured entry is collected, so an unexpected extra message fails the comparison
        // just as a missing one does.
        std::vector<std::string> errors;
        for (const CapturedLog& entry : log.Entries())
        {
            errors.push_back(entry.message);
            EXPECT_EQ(entry.type, kLogTypeError) << entry.message;
        }
        EXPECT_EQ(errors, test.errors);

        // Only components and script assets get caches and keep their class. For the other types
        // both caches are empty and GetClass returns null.
        const bool usable = test.scriptType == MonoScript::kScriptTypeMonoBehaviourDerived || test.scriptType == MonoScript::kScriptTypeScriptableObjectDerived;
        const size_t expectedSize = usable ? MonoScript::kMethodsForMessages + GetMessageHandler().GetMessageCount() : 0;
        // Both caches have the same length and use the same slot numbers, so a slot found in one
        // can be looked up in the other.
        EXPECT_EQ(script->GetMethodCache().size(), expectedSize);
        EXPECT_EQ(script->GetDirectEntryCache().size(), expectedSize);
        EXPECT_EQ(script->GetClass() != nullptr, usable);
    }
}

TEST_F(MonoScriptTest, MethodCache_TakesTheDerivedClassesMethodAndItsDirectEntry)
{
    MonoScript* script = Create("DerivedScript");
    ASSERT_NE(script, nullptr);
    ScriptingMethod* update = script->GetMethodCache()[MonoScript::kUpdate];
    ScriptingMethod* lateUpdate = script->GetMethodCache()[MonoScript::kLateUpdate];
    ASSERT_NE(update, nullptr);
    ASSERT_NE(lateUpdate, nullptr);
    // mono_method_get_class gives the class that declares the method. Update therefore comes from
    // DerivedScript itself, while LateUpdate is inherited from BaseScript.
    EXPECT_EQ(mono_method_get_class(update->monoMethod), GetTestClass("DerivedScript"));
    EXPECT_EQ(mono_method_get_class(lateUpdate->monoMethod), GetTestClass("BaseScript"));
    // Looking up by name returns the very record that the cache holds, not a second one for the
    // same method.
    EXPECT_EQ(script->FindMethodByName("Update"), update);
    // The player's mode: parameterless instance methods are entered directly.
    EXPECT_NE(script->GetDirectEntryCache()[MonoScript::kUpdate], nullptr);
    EXPECT_EQ(script->GetDirectEntryCache()[MonoScript::kUpdate], update->directEntry);
}

TEST_F(MonoScriptTest, CreateForClass_RecordsTheClassAndResolvesItAgainByItsAssemblyName)
{
    MonoScript* script = Create("AcceptedScript");
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->GetScriptClassName(), "AcceptedScript");
    EXPECT_EQ(script->GetNameSpace(), "MirelTests");
    EXPECT_EQ(script->GetScriptFullClassName(), "MirelTests.AcceptedScript");
    // The full display name is recorded, with version, culture and key token, and not the file
    // name that the manager's list uses.
    EXPECT_EQ(script->GetAssemblyName(), "MirelTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    EXPECT_EQ(script->GetPropertiesHash(), 0u);
    EXPECT_FALSE(script->IsEditorScript());
    EXPECT_NE(script->GetInstanceID(), 0);

    // The manager knows it by class and by name.
    EXPECT_EQ(manager->FindScriptForClass(GetTestClass("AcceptedScript")), script);
    EXPECT_EQ(manager->FindScriptByClassName("AcceptedScript"), script);
    EXPECT_EQ(manager->FindScriptByClassName("NoSuchScript"), nullptr);

    // Resolving again from the recorded names finds the same class.
    script->Rebuild();
    EXPECT_EQ(script->GetClass(), GetTestClass("AcceptedScript"));

    // A class that is not there: type 4, nothing cached.
    script->SetClassName("NoSuchClass");
    // Changing the name is not enough: Rebuild resolves it again. When that fails, the methods of
    // the former class are gone from the cache and a lookup by name returns null.
    script->Rebuild();
    EXPECT_EQ(script->GetScriptType(), MonoScript::kScriptTypeClassNotFound);
    EXPECT_TRUE(script->GetMethodCache().empty());
    EXPECT_EQ(script->FindMethodByName("Update"), nullptr);
}

TEST_F(MonoScriptTest, ScriptsThatAreGoneAreDroppedFromTheManagersList)
{
    MonoScript* first = Create("AcceptedScript");
    MonoScript* second = Create("AssetScript");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(manager->GetScripts().size(), 2u);
    // The first entry is the script deleted on the next line, so it is taken out before TearDown
    // can delete it again.
    scripts.erase(scripts.begin());
    DeleteObjectWithLabel(first);
    // A walk over the whole list drops the entry of the deleted script.
    EXPECT_EQ(manager->FindScriptByClassName("NoSuchScript"), nullptr);
    EXPECT_EQ(manager->GetScripts().size(), 1u);
    EXPECT_EQ(manager->FindScriptByClassName("AssetScript"), second);
}

TEST_F(MonoScriptTest, SerializedForm_RoundTripsTheClassRecord)
{
    MonoScript* written = Create("AcceptedScript");
    ASSERT_NE(written, nullptr);
    written->SetName("AcceptedScript");
    // A negative value, so the check after reading also shows that the sign is kept.
    written->SetExecutionOrder(-7);

    TypeTree tree;
    TypeTreeTransfer treeTransfer(tree, 0, written, sizeof(MonoScript));
    written->TransferTypeTree(treeTransfer);
    std::string lines;
    EXPECT_EQ(tree.m_Version, 4);
    // Lists only the direct children of the root. The mask removes the kTransferMetaAnyChildAligns
    // bit, so the number printed shows the remaining flags of the field.
    for (const TypeTree& child : tree.m_Children)
        lines += std::string(child.m_Name.c_str()) + " " + child.m_Type.c_str() + " " + std::to_string(child.m_MetaFlag & ~uint32_t(kTransferMetaAnyChildAligns)) + "\n";
    // The order of the lines is the order in which the fields are stored, so moving or adding a
    // field shows up here.
    EXPECT_EQ(lines, "m_Name string 1\n"
                     "m_ExecutionOrder SInt32 16\n"
                     "m_PropertiesHash UInt32 16\n"
                     "m_ClassName string 16\n"
                     "m_Namespace string 16\n"
                     "m_AssemblyName string 16\n"
                     "m_IsEditorScript bool 0\n");

    dynamic_array<uint8_t> stream;
    MemoryCacheWriter writer(stream);
    BinaryWriteTransfer write(0);
    write.GetCachedWriter().InitWrite(writer);
    written->TransferWrite(write);
    ASSERT_TRUE(write.GetCachedWriter().CompleteWriting());

    void* memory = MallocAlignedWithLabel(sizeof(MonoScript), static_cast<int>(alignof(MonoScript)), kMemBaseObject, 0, __FILE__, __LINE__);
    // Constructed directly and not through CreateForClass, so it starts without a class and its
    // names can only come from the stream.
    MonoScript* read = new (memory) MonoScript(kMemBaseObject, kCreateObjectDefault);
    // Handed to the fixture at once, so TearDown deletes it however the test ends.
    scripts.push_back(read);
    MemoryCacheReader reader(stream);
    BinaryReadTransfer readTransfer(0);
    readTransfer.GetCachedReader().InitRead(reader, 0, stream.size());
    read->TransferRead(readTransfer);
    EXPECT_EQ(readTransfer.GetCachedReader().EndRead(), stream.size());
    EXPECT_STREQ(read->GetName(), "AcceptedScript");
    EXPECT_EQ(read->GetExecutionOrder(), -7);
    EXPECT_EQ(read->GetScriptFullClassName(), written->GetScriptFullClassName());
    EXPECT_EQ(read->GetAssemblyName(), written->GetAssemblyName());

    // Its after-load resolves the class from what was read.
    read->AfterLoad(kAfterLoadFromDisk);
    EXPECT_EQ(read->GetClass(), GetTestClass("AcceptedScript"));
    EXPECT_EQ(read->GetScriptType(), MonoScript::kScriptTypeMonoBehaviourDerived);
}
