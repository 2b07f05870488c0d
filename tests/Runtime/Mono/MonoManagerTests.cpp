/*
 * Runs MonoManager against real assembly files on disk and checks what a load leaves behind. The
 * usual path is to switch the working folder to one with a "Managed" subfolder, construct a
 * manager from a list of file names, call AfterLoad, then compare its result code, console output,
 * log entries and lookup tables with what Mono itself reports for the same images. Position in the
 * list matters: entry 0 is the engine module, entry 1 is the editor entry that stays unloaded, and
 * later entries are scripts. Further tests cover a second load in the same process and the
 * serialized form of the manager.
 */
#include "Runtime/Mono/MonoManager.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "Runtime/Serialize/Transfer/FileCache.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Mono/ScriptingFrameStep.h"

#include "tests/Runtime/Mono/MonoTestRuntime.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>

namespace
{
// A data folder of its own: "Managed" holds the named files, copied from the build's managed
// folder (or written from `content` when given).
struct PrivateDataFolder
{
    // Tests declare this struct before their ScopedWorkingFolder, so the working folder object is
    // destroyed first and the directory is removed after it.
    TemporaryFolder folder;

    // copy_file throws when the target already exists, so a name can be copied once per folder.
    // create_directories accepts a folder that is already there, which lets Copy and Write be
    // mixed freely.
    void Copy(const std::string& name)
    {
        std::filesystem::create_directories(folder.Path() + "/Managed");
        std::filesystem::copy_file(TestManagedFolder() + "/" + name, folder.Path() + "/Managed/" + name);
    }

    // Binary mode keeps the bytes exactly as given. The stream is a temporary, so it is flushed
    // and closed at the end of the statement and the file is complete when Write returns. Empty
    // content still leaves a file of zero length.
    void Write(const std::string& name, const std::string& content)
    {
        std::filesystem::create_directories(folder.Path() + "/Managed");
        std::ofstream(folder.Path() + "/Managed/" + name, std::ios::binary) << content;
    }
};

// The tests address these by index: 0 is the engine module, 1 the editor entry, 2 the game's
// scripts.
const std::vector<std::string> kPlayerAssemblies = {"MirelEngine.dll", "MirelEditor.dll", "GameScripts.dll"};

// Compares whole messages, where CountContaining accepts a substring. A longer message that merely
// includes the text is not counted, so an expected count of 1 also pins the exact wording.
size_t CountExactly(const LogCapture& log, const std::string& message)
{
    size_t count = 0;
    for (const CapturedLog& entry : log.Entries())
        count += entry.message == message ? 1 : 0;
    return count;
}

// The scripting runtime is shared by the tests, while each test makes its own manager after
// choosing its working folder.
class MonoManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureTestScriptingRuntime(); }
};
}

TEST_F(MonoManagerTest, AfterLoad_LoadsEngineAndGameButNeverTheEditorEntry)
{
    // Assembly paths are relative ("Managed/<name>"), so the working folder decides which files
    // are found and has to be set before AfterLoad.
    ScopedWorkingFolder working(TestDataFolder());
    // Entry 1 names a file that exists: it is still never loaded.
    MonoManager manager({"MirelEngine.dll", "GameScripts.dll", "MirelTestScripts.dll"});
    // The progress lines of a reload are checked in the console output, apart from the log entries
    // that LogCapture collects. Capturing stops before the checks so that the whole output is in
    // the string.
    ConsoleCapture console;
    EXPECT_EQ(manager.AfterLoad(), kReloadAssemblySuccess);
    const std::string output = console.Stop();

    EXPECT_NE(manager.GetAssemblyImage(0), nullptr);
    // Entry 1 is passed over because of its position, not its name: the same GameScripts.dll loads
    // when it stands at index 2 in the other tests.
    EXPECT_EQ(manager.GetAssemblyImage(1), nullptr);
    EXPECT_NE(manager.GetAssemblyImage(2), nullptr);
    EXPECT_STREQ(mono_image_get_name(manager.GetEngineImage()), "MirelEngine");
    EXPECT_NE(output.find("Begin MonoManager ReloadAssembly"), std::string::npos);
    EXPECT_NE(output.find("Loading " + TestDataFolder() + "/Managed/MirelEngine.dll into Mirel Child Domain"), std::string::npos);
    // The search text is the tail of the "Loading ... into" line, so its absence shows that no
    // load was even announced for entry 1.
    EXPECT_EQ(output.find("GameScripts.dll into"), std::string::npos);
    EXPECT_NE(output.find("- Completed reload, in "), std::string::npos);
    // A manager made from a list is reachable through the global pointer after loading, although
    // it does not occupy the slot in the game manager table.
    EXPECT_EQ(GetMonoManagerPtr(), &manager);
}

TEST_F(MonoManagerTest, AfterLoad_SkipsMissingScriptAssemblies)
{
    PrivateDataFolder data;
    data.Copy("MirelEngine.dll");
    ScopedWorkingFolder working(data.folder.Path());
    MonoManager manager({"MirelEngine.dll", "MirelEditor.dll", "Missing.dll"});
    LogCapture log;
    // An entry whose file does not exist is not an error: the result is still success and no
    // failure is logged. Compare the damaged file below, which exists and therefore turns the
    // result into a failure.
    EXPECT_EQ(manager.AfterLoad(), kReloadAssemblySuccess);
    EXPECT_EQ(manager.GetAssemblyImage(2), nullptr);
    EXPECT_FALSE(log.Contains("Loading script assembly"));
}

TEST_F(MonoManagerTest, OneEntryLoadsOnlyTheEngineModule)
{
    ScopedWorkingFolder working(TestDataFolder());
    MonoManager manager({"MirelEngine.dll"});
    EXPECT_EQ(manager.AfterLoad(), kReloadAssemblySuccess);
    EXPECT_NE(manager.GetEngineImage(), nullptr);
    // Index 1 lies past the end of a list of one entry, and the answer is null.
    EXPECT_EQ(manager.GetAssemblyImage(1), nullptr);
}

TEST_F(MonoManagerTest, DamagedScriptAssembly_FailsOnlyThatAssembly)
{
    PrivateDataFolder data;
    data.Copy("MirelEngine.dll");
    // The file exists and begins with the letters MZ, so neither a check for existence nor one for
    // the first two bytes rejects it; opening it as an assembly has to fail.
    data.Write("Broken.dll", std::string("MZ this is not an assembly") + std::string(512, '\x7f'));
    ScopedWorkingFolder working(data.folder.Path());
    MonoManager manager({"MirelEngine.dll", "MirelEditor.dll", "Broken.dll"});
    manager.SetInstanceID(-42);

    LogCapture log;
    ConsoleCapture console;
    // A bad script assembly gives kReloadAssemblyFailed, while a bad engine module gives
    // kReloadAssemblyEngineMissing. Only the first still leaves usable tables.
    EXPECT_EQ(manager.AfterLoad(), kReloadAssemblyFailed);
    const std::string output = console.Stop();

    // The failure is reported twice, as a console line and as a log entry, with different wording.
    EXPECT_NE(output.find("Failed loading assembly Managed/Broken.dll\n"), std::string::npos) << output;
    EXPECT_EQ(log.CountContaining("Loading script assembly \"Managed/Broken.dll\" failed!"), 1u);
    EXPECT_NE(manager.GetEngineImage(), nullptr);
    EXPECT_EQ(manager.GetAssemblyImage(2), nullptr);
    // The tables were still built from the engine module.
    EXPECT_NE(manager.GetCommonClasses().engineObject, nullptr);
}

TEST_F(MonoManagerTest, MissingEngineModule_LeavesEveryTableEmpty)
{
    PrivateDataFolder data;
    // The scripts are present and intact, so entry 2 staying null further down is caused by the
    // absent engine module alone.
    data.Copy("GameScripts.dll");
    ScopedWorkingFolder working(data.folder.Path());
    MonoManager manager(kPlayerAssemblies);

    LogCapture log;
    EXPECT_EQ(manager.AfterLoad(), kReloadAssemblyEngineMissing);
    EXPECT_EQ(log.CountContaining("Loading script assembly \"Managed/MirelEngine.dll\" failed!"), 1u);
    EXPECT_EQ(manager.GetEngineImage(), nullptr);
    EXPECT_EQ(manager.GetAssemblyImage(2), nullptr);
    EXPECT_EQ(manager.GetCommonClassByIndex(0), nullptr);
    EXPECT_EQ(manager.GetCommonClasses().engineObject, nullptr);
    EXPECT_EQ(manager.GetCommonClasses().systemObject, nullptr);
    // This list is reached through a free function, so null here also means that no table from an
    // earlier manager is still being handed out.
    EXPECT_EQ(GetClassIDToVTableList(), nullptr);
}

TEST_F(MonoManagerTest, WithoutTheEngineModuleTheScriptsThatNeedItAreNotLoaded)
{
    // Loading the game's scripts without the engine module they reference would end the process
    // in AOT-only mode: they stay unloaded, with the load-failure lines, and the answer is 2.
    struct Case
    {
        const char* name;
        // Runs after GameScripts.dll has been copied and puts the faulty engine module in place.
        // The "missing" case does nothing, which leaves the folder without one.
        std::function<void(PrivateDataFolder&)> damage;
    };
    const Case cases[] = {
        { "missing", [](PrivateDataFolder&) {} },
        { "truncated", [](PrivateDataFolder& data) {
              std::ifstream intact(TestManagedFolder() + "/MirelEngine.dll", std::ios::binary);
              // The extra parentheses around the first argument keep the line from being parsed as
              // a function declaration. istreambuf_iterator reads raw bytes and skips no
              // whitespace, so the copy is exact before it is cut to its first third; 3000 bytes
              // would become 1000.
              std::string bytes((std::istreambuf_iterator<char>(intact)), std::istreambuf_iterator<char>());
              data.Write("MirelEngine.dll", bytes.substr(0, bytes.size() / 3));
          } },
        { "empty", [](PrivateDataFolder& data) { data.Write("MirelEngine.dll", ""); } },
        { "a folder in its place", [](PrivateDataFolder& data) {
              // The path exists but is a directory, so a test for existence alone would wrongly
              // take the module as present.
              std::filesystem::create_directories(data.folder.Path() + "/Managed/MirelEngine.dll");
          } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Folder, working folder and manager are made anew in every round, so damage from one case
        // cannot reach the next.
        PrivateDataFolder data;
        data.Copy("GameScripts.dll");
        c.damage(data);
        ScopedWorkingFolder working(data.folder.Path());
        MonoManager manager(kPlayerAssemblies);

        LogCapture log;
        ConsoleCapture console;
        EXPECT_EQ(manager.AfterLoad(), kReloadAssemblyEngineMissing);
        const std::string output = console.Stop();

        // The engine's line has the path without quotes and the scripts' line has it in single
        // quotes, so the two searches cannot match each other's line.
        const size_t engine = output.find("Failed loading assembly Managed/MirelEngine.dll\n");
        const size_t scripts = output.find("Failed loading assembly 'Managed/GameScripts.dll'\n");
        EXPECT_NE(engine, std::string::npos) << output;
        EXPECT_NE(scripts, std::string::npos) << output;
        // The engine module is dealt with first, since its outcome decides whether the scripts are
        // tried. npos is the largest size_t, so this comparison would also pass if the scripts'
        // line were absent; the two checks against npos above rule that out.
        EXPECT_LT(engine, scripts) << output;
        EXPECT_EQ(output.find("GameScripts.dll into Mirel Child Domain"), std::string::npos) << output;
        EXPECT_EQ(output.find("- Completed reload"), std::string::npos) << output;
        // This entry names the reference that could not be met. It comes in addition to the
        // general failure entry, which is expected once for the engine and once for the scripts.
        EXPECT_EQ(CountExactly(log, "Managed/GameScripts.dll is not loaded: it references the assembly MirelEngine, which is not loaded"), 1u);
        EXPECT_EQ(log.CountContaining("Loading script assembly \"Managed/MirelEngine.dll\" failed!"), 1u);
        EXPECT_EQ(log.CountContaining("Loading script assembly \"Managed/GameScripts.dll\" failed!"), 1u);
        EXPECT_EQ(manager.GetEngineImage(), nullptr);
        EXPECT_EQ(manager.GetAssemblyImage(2), nullptr);
        EXPECT_EQ(GetClassIDToVTableList(), nullptr);
    }
}

TEST_F(MonoManagerTest, SecondReloadLogsThatItMayNotBeRepeated)
{
    ScopedWorkingFolder working(TestDataFolder());
    MonoManager manager({"MirelEngine.dll"});
    ASSERT_EQ(manager.AfterLoad(), kReloadAssemblySuccess);
    // Created after the first load, so the message below can only come from the second call. That
    // call logs the complaint but still completes and leaves an engine image.
    LogCapture log;
    EXPECT_EQ(manager.AfterLoad(), kReloadAssemblySuccess);
    EXPECT_TRUE(log.Contains("Reload Assembly may not be called multiple times in the player"));
    EXPECT_NE(manager.GetEngineImage(), nullptr);
}

TEST_F(MonoManagerTest, CommonClasses_MatchTheModulesAndMissingRequiredOnesAreLogged)
{
    ScopedWorkingFolder working(TestDataFolder());
    MonoManager manager(kPlayerAssemblies);
    LogCapture log;
    ASSERT_EQ(manager.AfterLoad(), kReloadAssemblySuccess);

    // Oracle: each entry looked up directly in the image it belongs to.
    int count = 0;
    const CommonScriptingEntry* entries = GetCommonScriptingEntries(&count);
    // Guards against a loop that passes because the table is empty or cut short.
    ASSERT_GT(count, 90);
    const CommonScriptingClasses& classes = manager.GetCommonClasses();
    for (int i = 0; i < count; ++i)
    {
        const CommonScriptingEntry& entry = entries[i];
        SCOPED_TRACE(std::string(entry.nameSpace) + "." + entry.className + (entry.methodName ? std::string("::") + entry.methodName : ""));
        // The two core kinds belong to Mono's core library; the other kinds use the engine image
        // unless the next statement chooses the class in another way.
        MonoImage* image = entry.kind == kCommonCoreClass || entry.kind == kCommonCoreMethod ? mono_get_corlib() : manager.GetEngineImage();
        // The array entry has no name to look up: its class is built from the element type with
        // rank 1, that is float[]. For kCommonAnyImageClass the expected value comes from the
        // manager's own search, so there the test shows agreement between the two rather than an
        // independent result.
        MonoClass* klass = entry.kind == kCommonSingleArrayClass ? mono_array_class_get(mono_get_single_class(), 1)
                         : entry.kind == kCommonAnyImageClass ? manager.FindClassInAnyImage(entry.nameSpace, entry.className)
                         : mono_class_from_name(image, entry.nameSpace, entry.className);
        // An entry fills either a class slot or a method slot, and a null methodSlot marks the
        // first kind. The slots are pointers to members, so classes.*slot reads the field that the
        // entry describes.
        if (entry.methodSlot == nullptr)
        {
            EXPECT_EQ(classes.*entry.classSlot, klass);
            const std::string message = std::string("Unable to find type ") + entry.nameSpace + "." + entry.className;
            // A required class that is absent must be logged once. An optional one that is absent,
            // or one that was found, must not be logged at all.
            EXPECT_EQ(CountExactly(log, message), entry.required && klass == nullptr ? 1u : 0u);
        }
        else
        {
            // A parameter count of -1 tells Mono to match by name whatever the number of
            // parameters. With no class there is no method, so a required method of an absent
            // class is expected to be logged as well.
            MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, entry.methodName, -1) : nullptr;
            EXPECT_EQ(classes.*entry.methodSlot, method);
            const std::string message = std::string("Unable to find method ") + entry.methodName + " in " + entry.className;
            EXPECT_EQ(CountExactly(log, message), entry.required && method == nullptr ? 1u : 0u);
        }
    }
    // Classes the modules are known to have.
    EXPECT_NE(classes.engineObject, nullptr);
    EXPECT_NE(classes.monoBehaviour, nullptr);
    EXPECT_NE(classes.systemObject, nullptr);
    EXPECT_NE(classes.iEnumeratorMoveNext, nullptr);
    EXPECT_NE(classes.floatSingleArray, nullptr);
}

namespace
{
// A small engine hierarchy: Object <- Component <- Behaviour <- MonoBehaviour, Component <-
// Transform, Object <- GameObject, plus an engine class whose name is a managed class that is not
// an engine object (MirelEngine.Debug).
class FakeEngineClasses : public ScriptingEngineClasses
{
public:
    // The map is ordered, so the IDs come out ascending: 0, 1, 2, 4, 5, 8, 114, 300. The gaps,
    // such as 3, are IDs that no class has.
    void GetAllClassIDs(std::vector<int>& classIDs) const override
    {
        for (const auto& entry : m_Classes)
            classIDs.push_back(entry.first);
    }
    const char* ClassIDToString(int classID) const override
    {
        auto it = m_Classes.find(classID);
        return it != m_Classes.end() ? it->second.first : nullptr;
    }
    // Object has ID 0 and also names 0 as its base, so a walk towards the base has to end at 0
    // instead of waiting for a different value. MonoBehaviour goes 114, 8, 2, 0.
    int GetSuperClassID(int classID) const override
    {
        auto it = m_Classes.find(classID);
        return it != m_Classes.end() ? it->second.second : 0;
    }

private:
    // Maps an ID to its class name and the ID of its base. 300 is the highest ID, which makes 301
    // the first one out of range in the test below.
    std::map<int, std::pair<const char*, int>> m_Classes = {
        {0, {"Object", 0}},      {1, {"GameObject", 0}}, {2, {"Component", 0}},
        {4, {"Transform", 2}},   {8, {"Behaviour", 2}},  {114, {"MonoBehaviour", 8}},
        {300, {"Debug", 2}},     {5, {"SbNoManagedClass", 0}},
    };
};
}

TEST_F(MonoManagerTest, ClassTables_WalkToTheNearestManagedBaseClass)
{
    ScopedWorkingFolder working(TestDataFolder());
    FakeEngineClasses engineClasses;
    MonoManager manager(kPlayerAssemblies);
    // Has to come before AfterLoad, which builds the class tables from it. The manager is given a
    // pointer, and engineClasses is declared first so that it outlives the manager.
    manager.SetEngineClasses(&engineClasses);
    ASSERT_EQ(manager.AfterLoad(), kReloadAssemblySuccess);

    MonoImage* engine = manager.GetEngineImage();
    MonoClass* object = mono_class_from_name(engine, "MirelEngine", "Object");
    MonoClass* component = mono_class_from_name(engine, "MirelEngine", "Component");
    MonoClass* behaviour = mono_class_from_name(engine, "MirelEngine", "Behaviour");
    MonoClass* monoBehaviour = mono_class_from_name(engine, "MirelEngine", "MonoBehaviour");
    MonoClass* transform = mono_class_from_name(engine, "MirelEngine", "Transform");
    MonoClass* gameObject = mono_class_from_name(engine, "MirelEngine", "GameObject");
    // If a class were not found, its expected value would be null and the vtable checks for that
    // case would be skipped unnoticed, so the test stops here.
    ASSERT_TRUE(object && component && behaviour && monoBehaviour && transform && gameObject);

    struct Case
    {
        const char* name;
        int classID;
        MonoClass* expectedClass;
        // False where the expected class was reached through a base. ID 5 resolves to Object, yet
        // Object maps back to 0, so the reverse lookup cannot return 5.
        bool inReverseTable;
    };
    // Two cases need the walk. ID 5 has no managed class, so its base 0 gives Object. ID 300 finds
    // a managed Debug, but that does not derive from the engine's Object, so its base 2 gives
    // Component.
    const Case cases[] = {
        {"Object", 0, object, true},
        {"GameObject", 1, gameObject, true},
        {"an engine class without a managed class: its base", 5, object, false},
        {"Component", 2, component, true},
        {"Transform", 4, transform, true},
        {"Behaviour", 8, behaviour, true},
        {"MonoBehaviour", 114, monoBehaviour, true},
        {"a managed class that is no engine object is passed over", 300, component, false},
        {"unregistered ID", 3, nullptr, false},
        {"out of range", 301, nullptr, false},
        {"negative", -1, nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(manager.GetCommonClassByIndex(c.classID), c.expectedClass);
        // The vtable list is a plain array, and an ID such as -1 would read outside it, so it is
        // indexed only for IDs that are expected to resolve.
        if (c.expectedClass != nullptr)
        {
            EXPECT_NE(manager.GetClassVTable(c.classID), nullptr);
            EXPECT_EQ(GetClassIDToVTableList()[c.classID], manager.GetClassVTable(c.classID));
        }
        if (c.inReverseTable)
        {
            EXPECT_EQ(manager.ClassIDOfScriptingClass(c.expectedClass), c.classID);
        }
    }
    // System.Object stands above the engine hierarchy and has no ID. The answer is -1 because 0 is
    // a valid ID, that of the engine's Object.
    EXPECT_EQ(manager.ClassIDOfScriptingClass(mono_get_object_class()), -1);
    EXPECT_EQ(manager.ClassIDOfScriptingClass(nullptr), -1);
}

TEST_F(MonoManagerTest, ClassLookups)
{
    ScopedWorkingFolder working(TestDataFolder());
    MonoManager manager(kPlayerAssemblies);
    ASSERT_EQ(manager.AfterLoad(), kReloadAssemblySuccess);

    // The core library is searched first.
    EXPECT_EQ(manager.FindClassInAnyImage("System", "Object"), mono_get_object_class());
    EXPECT_EQ(manager.FindClassInAnyImage("Game.Foundation", "ScriptHost"),
              mono_class_from_name(manager.GetAssemblyImage(2), "Game.Foundation", "ScriptHost"));
    EXPECT_EQ(manager.FindClassInAnyImage("Nowhere", "Nothing"), nullptr);

    // By list entry, by full assembly name, and a list entry that is not loaded.
    EXPECT_NE(manager.FindClassInAssembly("GameScripts.dll", "Game.Foundation", "ScriptHost"), nullptr);
    // "mscorlib" is not in the manager's list and is found by assembly name. The editor entry
    // below is in the list but not loaded, and the search does not fall back to the engine module,
    // which does have MirelEngine.Object.
    EXPECT_EQ(manager.FindClassInAssembly("mscorlib", "System", "String"), mono_get_string_class());
    EXPECT_EQ(manager.FindClassInAssembly("MirelEditor.dll", "MirelEngine", "Object"), nullptr);

    EXPECT_EQ(manager.GetAssemblyPath(2), "Managed/GameScripts.dll");
    // Index 3 is one past the last entry and gives an empty path.
    EXPECT_EQ(manager.GetAssemblyPath(3), "");

    LogCapture log;
    EXPECT_NE(GetEngineClass("Object"), nullptr);
    // Passing true accepts an absent class silently, as the log count of 0 confirms. Without it
    // the same lookup returns null too, but logs an error text.
    EXPECT_EQ(GetEngineClass("NoSuchClass", true), nullptr);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(GetEngineClass("NoSuchClass"), nullptr);
    EXPECT_TRUE(log.Contains("Mono Class NoSuchClass couldn't be found! This might lead to random crashes later on!"));

    EXPECT_NE(GetEngineMethod("StackTraceUtility", "SetProjectFolder"), nullptr);
    EXPECT_EQ(GetEngineMethod("StackTraceUtility", "Missing"), nullptr);
    EXPECT_TRUE(log.Contains("Mono Class StackTraceUtility and method Missing couldn't be found! This might lead to random crashes later on!"));
    EXPECT_NE(FindEngineMethod("Debug", "Log"), nullptr);
    EXPECT_EQ(FindEngineMethod("Debug", "Missing"), nullptr);
}

namespace
{
// The hook is a plain function without arguments, so its count has to live outside the test and be
// reset before use.
int g_LogReloadHookCalls = 0;
void CountLogReloadHook()
{
    ++g_LogReloadHookCalls;
}
}

TEST_F(MonoManagerTest, Reload_CallsTheLogHookReleasesScriptInstancesAndClearsTheRegistries)
{
    // Needed before native engine objects are made; the tests here that construct a MonoBehaviour
    // or a MonoScript begin with it.
    InitializeEngineClassesOnce();
    ScopedWorkingFolder working(TestDataFolder());
    MonoManager manager({"MirelEngine.dll"});
    ASSERT_EQ(manager.AfterLoad(), kReloadAssemblySuccess);
    // Made from a list, it belongs to its maker: the engine's teardown, which deletes the
    // managers of the table, must not delete it too.
    EXPECT_NE(FindGameManager(kMonoManagerSlot), &manager);

    // A script component with an instance and a running coroutine, and cached method records.
    ScriptingFrameStep frames;
    // The object is constructed in memory taken under kMemBaseObject, so it must be given back
    // with DeleteObjectWithLabel and not with a plain delete.
    void* memory = MallocAlignedWithLabel(sizeof(MonoBehaviour), static_cast<int>(alignof(MonoBehaviour)), kMemBaseObject, 0, __FILE__, __LINE__);
    MonoBehaviour* behaviour = new (memory) MonoBehaviour(kMemBaseObject, kCreateObjectDefault);
    Object::AssignNewInstanceID(behaviour);
    AttachScriptingWrapper(ScriptingObjectNew(GetTestClass("CoroutineProbe")), behaviour);
    ASSERT_NE(behaviour->GetInstance(), nullptr);
    ScriptingMethod* forever = manager.GetScriptingMethodRegistry().GetMethod(GetTestClass("CoroutineProbe"), "Forever");
    // Invoking an iterator method runs none of its body and only returns the enumerator, which
    // StartCoroutine then drives. The coroutine has to be still active at the reload for the later
    // checks to mean anything.
    ScriptingInvocation start(forever);
    start.object = behaviour->GetInstance();
    ASSERT_NE(behaviour->StartCoroutine(start.Invoke(), forever), nullptr);
    // These lookups fill the registries, so a record count of 0 after the reload shows that they
    // were cleared and not that they were never used.
    ASSERT_NE(manager.GetScriptingMethodRegistry().GetMethod(manager.GetCommonClasses().engineObject, "GetInstanceID"), nullptr);
    ASSERT_GT(manager.GetScriptingMethodRegistry().GetRecordCount(), 0u);
    ASSERT_EQ(manager.GetScriptingTypeRegistry().FindType("MirelEngine", "Object"), manager.GetCommonClasses().engineObject);

    g_LogReloadHookCalls = 0;
    // Set for the second load alone and removed right after it, so other loads are not counted.
    SetLogReloadHook(&CountLogReloadHook);
    EXPECT_EQ(manager.AfterLoad(), kReloadAssemblySuccess);
    SetLogReloadHook(nullptr);

    EXPECT_EQ(g_LogReloadHookCalls, 1);
    // The native component survives the reload and loses only its managed instance, its coroutines
    // and their pending calls. The test still owns it and deletes it at the end.
    EXPECT_EQ(behaviour->GetInstance(), nullptr);
    EXPECT_FALSE(behaviour->HasActiveCoroutines());
    EXPECT_EQ(frames.GetCalls().GetCallCount(), 0u);
    EXPECT_EQ(manager.GetScriptingMethodRegistry().GetRecordCount(), 0u);
    DeleteObjectWithLabel(behaviour);
}

namespace
{
// One line per node: indent, name, type, and the version when it is not 1.
void AppendTreeLines(const TypeTree& node, int depth, std::string& out)
{
    out += std::string(depth, ' ') + node.m_Name.c_str() + " " + node.m_Type.c_str() + (node.m_Version != 1 ? " v" + std::to_string(node.m_Version) : "") + "\n";
    // Children follow their parent in stored order, one space deeper, so the indentation alone
    // shows the nesting.
    for (const TypeTree& child : node.m_Children)
        AppendTreeLines(child, depth + 1, out);
}

std::string TreeLines(const TypeTree& tree)
{
    std::string out;
    AppendTreeLines(tree, 0, out);
    return out;
}
}

TEST_F(MonoManagerTest, SerializedForm_ScriptsAndAssemblyNamesRoundTrip)
{
    InitializeEngineClassesOnce();
    const std::vector<std::string> names = {"MirelEngine.dll", "MirelEditor.dll", "GameScripts.dll"};
    // Held by pointer so that it can be destroyed before the reading manager is made.
    std::unique_ptr<MonoManager> written(new MonoManager(names));
    EXPECT_NE(FindGameManager(kMonoManagerSlot), written.get());
    void* memory = MallocAlignedWithLabel(sizeof(MonoScript), static_cast<int>(alignof(MonoScript)), kMemBaseObject, 0, __FILE__, __LINE__);
    MonoScript* script = new (memory) MonoScript(kMemBaseObject, kCreateObjectDefault);
    Object::AssignNewInstanceID(script);
    written->AddScript(script);

    TypeTree tree;
    TypeTreeTransfer treeTransfer(tree, 0, written.get(), sizeof(MonoManager));
    written->TransferTypeTree(treeTransfer);
    // The expected text fixes field order, types and nesting. A change here means that the stored
    // layout has changed.
    EXPECT_EQ(TreeLines(tree), std::string("Base MonoManager v2\n"
                                           " m_Scripts set\n"
                                           "  Array Array\n"
                                           "   size SInt32\n"
                                           "   data PPtr<MonoScript>\n"
                                           "    m_FileID SInt32\n"
                                           "    m_PathID SInt32\n"
                                           " m_AssemblyNames vector\n"
                                           "  Array Array\n"
                                           "   size SInt32\n"
                                           "   data string\n"
                                           "    Array Array\n"
                                           "     size SInt32\n"
                                           "     data char\n"));

    dynamic_array<uint8_t> stream;
    MemoryCacheWriter writer(stream);
    BinaryWriteTransfer write(0);
    write.GetCachedWriter().InitWrite(writer);
    written->TransferWrite(write);
    // Writing has to be completed before the stream is used, since the cached writer may still
    // hold bytes that have not reached it.
    ASSERT_TRUE(write.GetCachedWriter().CompleteWriting());

    const int32_t scriptID = script->GetInstanceID();
    // With the writing manager gone, what the second one holds can only have come from the stream.
    written.reset();
    // As the global managers file makes it: it takes slot 5 (and leaves it when it goes).
    MonoManager read(kMemScriptManager, kCreateObjectDefault);
    EXPECT_EQ(FindGameManager(kMonoManagerSlot), &read);
    MemoryCacheReader reader(stream);
    BinaryReadTransfer readTransfer(0);
    readTransfer.GetCachedReader().InitRead(reader, 0, stream.size());
    read.TransferRead(readTransfer);
    // The end position equals the stream size, so reading consumed exactly what was written, with
    // no bytes left over.
    EXPECT_EQ(readTransfer.GetCachedReader().EndRead(), stream.size());
    EXPECT_EQ(read.GetAssemblyNames(), names);
    ASSERT_EQ(read.GetScripts().size(), 1u);
    // References are stored as IDs and not as addresses, so the entry read back is compared by
    // instance ID.
    EXPECT_EQ(read.GetScripts().begin()->GetInstanceID(), scriptID);
    DeleteObjectWithLabel(script);
}
