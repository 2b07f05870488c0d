/*
 * Tests the running script runtime as a whole: how it starts, which compiled modules and plug-in
 * entry points it registers, how native and managed code call each other, and what happens on
 * faults, uncaught exceptions and collections. Most tests call a static method of a test class by
 * name and unbox its answer. The runtime and its tables of symbols and services are shared by the
 * process, so a test that replaces an entry puts the original back.
 */
#include "Runtime/Mono/ScriptingRuntime.h"

#include "Runtime/Misc/GameObjectUtility/ScriptComponentServices.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntimeAdapter.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>

#include <csignal>
#include <cstdlib>
#include <thread>

namespace
{
class ScriptingRuntimeTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureTestScriptingRuntime(); }
};

// Stands in for a registered entry point. Its 42 differs from the -1 that the original gives, so
// the result tells which one was called.
int ReplacedCheckRotation()
{
    return 42;
}
}

TEST_F(ScriptingRuntimeTest, StartsAheadOfTimeOnly)
{
    EXPECT_TRUE(IsScriptingRuntimeInitialized());
    EXPECT_TRUE(MonoRuntimeAdapter::IsAheadOfTimeOnly());
}

// Only the folder that directly holds the file counts: it must equal an assembly folder, so a
// deeper one is refused.
TEST_F(ScriptingRuntimeTest, IsPlatformAssembly_ComparesTheFolderWithTheAssemblyFolders)
{
    const std::string managed = TestManagedFolder();
    // All separators are turned round, those inside the folder name included, so the whole path
    // has to be read with slashes before comparing.
    std::string backslashed = managed + "/System.dll";
    for (char& c : backslashed)
        if (c == '/')
            c = '\\';
    struct Case
    {
        const char* name;
        std::string path;
        bool expected;
    };
    const Case cases[] = {
        {"directly inside", managed + "/mscorlib.dll", true},
        {"backslashes read as slashes", backslashed, true},
        {"subfolder", managed + "/Sub/Game.dll", false},
        {"other folder", "/tmp/Game.dll", false},
        {"no folder", "Game.dll", false},
        {"the folder's parent", TestDataFolder() + "/Managed.dll", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One capture per path, stopped after the call, so the output must be exactly the one
        // line.
        ConsoleCapture console;
        EXPECT_EQ(IsPlatformAssembly(c.path.c_str()), c.expected);
        // The line repeats the path as it was passed: the backslashes stay in the message although
        // the comparison reads them as slashes.
        const std::string expectedLine = std::string(c.expected ? "Platform assembly: " : "Non platform assembly: ") + c.path + " (this message is harmless)\n";
        EXPECT_EQ(console.Stop(), expectedLine);
    }
}

// Number formatting reaches the runtime's native library; without its mapping every
// float.ToString() of a script raised DllNotFoundException.
TEST_F(ScriptingRuntimeTest, ManagedCodeFormatsFloatsThroughTheRuntimesNativeLibrary)
{
    float value = 1.5f;
    // A float has to be boxed before it can be treated as an object with a ToString of its own.
    MonoObject* boxed = mono_value_box(mono_domain_get(), mono_get_single_class(), &value);
    MonoObject* exception = nullptr;
    // Calls the managed ToString. A failure inside it arrives in the slot, which is therefore
    // checked before the text is used.
    MonoString* text = mono_object_to_string(boxed, &exception);
    ASSERT_EQ(exception, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(ScriptingStringToStdString(text), "1.5");
}

// A fault on a thread the runtime does not know (as the GL driver's are) ends the process with
// its signal; the runtime's own handler used to end it with status 0 after its crash report.
// A fault in managed code stays the runtime's NullReferenceException.
TEST_F(ScriptingRuntimeTest, ANativeCrashEndsTheProcessWithItsSignalAndAManagedFaultStaysAnException)
{
    // In this style the child process runs the test program anew up to the death test, instead of
    // continuing from a fork of a process whose other threads are gone. The child then starts its
    // own runtime inside the statement.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            EnsureTestScriptingRuntime();
            std::thread([] {
                // Both the pointer and its target are volatile, so the compiler can neither assume
                // the null nor drop the store.
                volatile int* volatile nowhere = nullptr;
                *nowhere = 1;
            }).join();
            std::exit(0);
        },
        testing::KilledBySignal(SIGSEGV), "crashed in native code");

    // Passes a null string to managed code. A string length is never negative, so the -2 expected
    // below cannot be mistaken for one.
    void* arguments[] = {nullptr};
    MonoObject* length = InvokeTestStatic("StringProbe", "LengthOrFault", arguments, 1);
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(length)), -2);
}

// Both values are read back after the set-up call, through the getters that belong to them.
TEST_F(ScriptingRuntimeTest, SecuritySetUpTurnsSocketSecurityOff)
{
    InstallScriptingSecuritySettings();
    EXPECT_FALSE(GetSocketSecurityEnabled());
    EXPECT_STREQ(GetEmbeddingHostName(), "mono");
}

TEST_F(ScriptingRuntimeTest, InternalCall_ManagedLogReachesTheEngineLog)
{
    // Declared before the manager, which is given its assembly by bare file name. The manager is
    // also destroyed first, while the folder is still the working one.
    ScopedWorkingFolder working(TestDataFolder());
    MonoManager manager({"MirelEngine.dll"});
    ASSERT_EQ(manager.AfterLoad(), kReloadAssemblySuccess);
    // Starts after the assemblies are loaded, so only the entry from managed code is counted.
    LogCapture log;
    // The check mark takes three bytes in UTF-8, so the text shows that the conversion holds in
    // both directions and not just for ASCII.
    void* arguments[] = {ScriptingStringNew("logged from managed code \xE2\x9C\x93")};
    InvokeTestStatic("StringProbe", "Log", arguments, 1);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "logged from managed code \xE2\x9C\x93");
    EXPECT_EQ(log.Entries()[0].type, kLogTypeLog);
}

// Each managed probe method calls one native entry point by name, so these checks cover the
// lookup, the passing of texts and the returned values together.
TEST_F(ScriptingRuntimeTest, PlugInEntryPoints_AreFoundByNameAndAnswerThroughThePlugIns)
{
    LogCapture log;
    // No compose sheet has finished: n is 0; the device is in portrait: -1.
    MonoObject* unpaused = InvokeTestStatic("PluginProbe", "Unpause", nullptr, 0);
    ASSERT_NE(unpaused, nullptr);
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(unpaused)), 0);
    MonoObject* rotation = InvokeTestStatic("PluginProbe", "CheckRotation", nullptr, 0);
    ASSERT_NE(rotation, nullptr);
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(rotation)), -1);

    // Without an agent resource the agent is "0", a fresh copy each call that the marshalling
    // frees (twice, so that a copy freed early would show).
    for (int call = 0; call < 2; ++call)
    {
        MonoObject* agent = InvokeTestStatic("PluginProbe", "Agent", nullptr, 0);
        ASSERT_NE(agent, nullptr);
        EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<MonoString*>(agent)), "0");
    }

    // The texts arrive marshalled; without a key window nothing is covered.
    InvokeTestStatic("PluginProbe", "SendSms", nullptr, 0);
    // The capture was opened at the top of the test, so this covers all the plug-in calls above.
    EXPECT_EQ(log.Count(), 0u) << "the plug-ins answer without complaint";

    // The managed side turns the failure into the name of the exception and returns it as a
    // string.
    MonoObject* unregistered = InvokeTestStatic("PluginProbe", "CallUnregistered", nullptr, 0);
    EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<MonoString*>(unregistered)), "EntryPointNotFoundException");
}

extern "C" {
// Declared with C linkage to match the unmangled symbols of the compiled modules. Their values are
// what the registered list is compared with.
extern void* mono_aot_module_GameScripts_info;
extern void* mono_aot_module_System_info;
extern void* mono_aot_module_MirelEngine_info;
extern void* mono_aot_module_mscorlib_info;
}

TEST_F(ScriptingRuntimeTest, StartUpRegistersTheModulesAndThenTheEntryPointsInTheirOrder)
{
    // The game's scripts, the class library, the engine module, the core library first; the
    // modules they need follow.
    const std::vector<void*> modules = MonoRuntimeAdapter::GetRegisteredAotModules();
    // At least four, because further modules may follow. It must stop the test on a shorter list,
    // which is indexed below.
    ASSERT_GE(modules.size(), 4u);
    EXPECT_EQ(modules[0], mono_aot_module_GameScripts_info);
    EXPECT_EQ(modules[1], mono_aot_module_System_info);
    EXPECT_EQ(modules[2], mono_aot_module_MirelEngine_info);
    EXPECT_EQ(modules[3], mono_aot_module_mscorlib_info);
    EXPECT_TRUE(MonoRuntimeAdapter::IsAheadOfTimeOnly());

    const std::vector<std::string> expected = {"_SMSsend", "_unpause", "_checkRotation", "_back", "_Send", "_purchaseItem", "_getProvider", "_getAgent"};
    const std::vector<std::string> names = MonoRuntimeAdapter::GetNativeSymbolNames();
    ASSERT_GE(names.size(), expected.size());
    // Compares the leading names only, so later registrations do not disturb the test. The size
    // check above keeps the end of the range inside the list.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + static_cast<long>(expected.size())), expected);
}

// Registering a name that is already known changes its address for later lookups.
TEST_F(ScriptingRuntimeTest, PlugInEntryPoint_RegisteredAgainReplacesTheEarlierOne)
{
    // Kept so that the last line can restore it: the symbol table is shared by the process, and
    // other tests call the same entry point.
    void* const original = MonoRuntimeAdapter::FindNativeSymbol("_checkRotation");
    MonoRuntimeAdapter::RegisterNativeSymbol("_checkRotation", reinterpret_cast<void*>(&ReplacedCheckRotation));
    EXPECT_EQ(MonoRuntimeAdapter::FindNativeSymbol("_checkRotation"), reinterpret_cast<void*>(&ReplacedCheckRotation));
    // Uses a managed method of its own, because Mono keeps the address it has resolved for a
    // native call; a method that had already run would go on calling the earlier function.
    MonoObject* rotation = InvokeTestStatic("PluginProbe", "CheckRotationOnceReplaced", nullptr, 0);
    ASSERT_NE(rotation, nullptr);
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(rotation)), 42);
    EXPECT_EQ(MonoRuntimeAdapter::FindNativeSymbol("_neverRegistered"), nullptr);
    MonoRuntimeAdapter::RegisterNativeSymbol("_checkRotation", original);
}

// The answer is produced after the other thread has thrown, so receiving it at all shows that the
// process and the calling thread carried on.
TEST_F(ScriptingRuntimeTest, UnhandledExceptionOnASecondaryThreadEndsOnlyThatThread)
{
    MonoObject* survived = InvokeTestStatic("ThreadProbe", "ThrowOnSecondaryThread", nullptr, 0);
    ASSERT_NE(survived, nullptr);
    EXPECT_TRUE(*static_cast<MonoBoolean*>(mono_object_unbox(survived)));
}

TEST_F(ScriptingRuntimeTest, InstallsScriptComponentServicesThatCollectTheWholeHeap)
{
    ScriptComponentServices& installed = GetScriptComponentServices();
    // Null brings back the services used when none are installed. They are fetched, and the
    // installed ones are put back before the first assertion, so a failure there does not leave
    // the process without them.
    SetScriptComponentServices(nullptr);
    ScriptComponentServices& withoutRuntime = GetScriptComponentServices();
    SetScriptComponentServices(&installed);
    ASSERT_NE(&installed, &withoutRuntime);

    // The unloading of unused assets relies on a collection of every generation.
    const int generation = mono_gc_max_generation();
    const int64_t before = mono_gc_collection_count(generation);
    installed.CollectGarbage();
    // Exactly one more: neither skipped nor run twice.
    EXPECT_EQ(mono_gc_collection_count(generation), before + 1);
    // Without the runtime's services a collection does nothing.
    withoutRuntime.CollectGarbage();
    EXPECT_EQ(mono_gc_collection_count(generation), before + 1);
}
