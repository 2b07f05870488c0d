// The registered internal calls against the engine module's declarations: every method the
// module declares as an internal call is registered under its name and resolves to a native
// function; every registered name is declared; the registration order is that of the engine
// API's class table and each class's method list (InternalCallRegistrationOrder.txt).
#include "Runtime/ExportGenerated/InternalCall.h"

#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Runtime/ExportGenerated/EngineCallTest.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// MethodImplAttributes.InternalCall (ECMA-335 II.23.1.11).
const uint32_t kMethodImplInternalCall = 0x1000;
// Table 0x06 (MethodDef) of a metadata token.
const uint32_t kMethodDefToken = 0x06000000;

struct DeclaredCall
{
    std::string name;
    MonoMethod* method;
};

// Every internal call the module declares, types and methods in metadata order.
std::vector<DeclaredCall> DeclaredInternalCalls(MonoImage* image)
{
    std::vector<DeclaredCall> calls;
    const int rows = mono_image_get_table_rows(image, MONO_TABLE_METHOD);
    for (int row = 1; row <= rows; ++row)
    {
        MonoMethod* method = mono_get_method(image, kMethodDefToken | static_cast<uint32_t>(row), nullptr);
        if (method == nullptr)
            continue;
        uint32_t implementationFlags = 0;
        mono_method_get_flags(method, &implementationFlags);
        if ((implementationFlags & kMethodImplInternalCall) == 0)
            continue;
        MonoClass* klass = mono_method_get_class(method);
        std::string className = mono_class_get_name(klass);
        for (MonoClass* outer = mono_class_get_nesting_type(klass); outer != nullptr; outer = mono_class_get_nesting_type(outer))
            className = std::string(mono_class_get_name(outer)) + "." + className;
        MonoClass* outermost = klass;
        while (mono_class_get_nesting_type(outermost) != nullptr)
            outermost = mono_class_get_nesting_type(outermost);
        const std::string nameSpace = mono_class_get_namespace(outermost);
        calls.push_back({(nameSpace.empty() ? "" : nameSpace + ".") + className + "::" + mono_method_get_name(method), method});
    }
    return calls;
}
}

class InternalCallRegistrationTest : public EngineCallTest
{
};

TEST_F(InternalCallRegistrationTest, EveryDeclaredCallIsRegisteredAndEveryRegisteredNameIsDeclared)
{
    const std::vector<DeclaredCall> declared = DeclaredInternalCalls(manager->GetEngineImage());
    const std::vector<const char*>& registered = GetRegisteredInternalCallNames();
    ASSERT_FALSE(declared.empty());

    std::set<std::string> declaredNames;
    std::vector<std::string> declaredOrder;
    for (const DeclaredCall& call : declared)
    {
        EXPECT_TRUE(declaredNames.insert(call.name).second) << "declared twice: " << call.name;
        declaredOrder.push_back(call.name);
    }
    std::set<std::string> registeredNames;
    std::vector<std::string> registeredOrder;
    for (const char* name : registered)
    {
        EXPECT_TRUE(registeredNames.insert(name).second) << "registered twice: " << name;
        registeredOrder.push_back(name);
    }

    for (const std::string& name : declaredNames)
        EXPECT_TRUE(registeredNames.count(name) != 0) << "declared but not registered: " << name;
    for (const std::string& name : registeredNames)
        EXPECT_TRUE(declaredNames.count(name) != 0) << "registered but not declared: " << name;

    // And the runtime resolves each declaration to a native function.
    for (const DeclaredCall& call : declared)
    {
        if (registeredNames.count(call.name) != 0)
        {
            EXPECT_NE(mono_lookup_internal_call(call.method), nullptr) << call.name;
        }
    }
}

// The calls are registered class by class in the order of the class table, each class's calls in
// the order of its list, and a class whose bindings exist registers as many calls as the table
// counts for it (the animation component's bindings come with the animation system: none yet).
TEST_F(InternalCallRegistrationTest, CallsAreRegisteredInTheOrderOfTheClassTableAndTheMethodLists)
{
    std::ifstream file(MIREL_INTERNAL_CALL_ORDER_FIXTURE);
    ASSERT_TRUE(file.is_open()) << MIREL_INTERNAL_CALL_ORDER_FIXTURE;
    std::vector<std::string> tableOrder;  // every call of the table, in order
    std::vector<std::string> classOrder;
    std::map<std::string, int> tableCounts, listedCounts;
    std::string line;
    while (std::getline(file, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string first, second, third;
        fields >> first >> second >> third;
        if (first == "=")
        {
            classOrder.push_back(second);
            tableCounts[second] = std::stoi(third);
            continue;
        }
        ASSERT_FALSE(classOrder.empty() || first != classOrder.back()) << "a method outside its class: " << line;
        ++listedCounts[first];
        tableOrder.push_back("MirelEngine." + first + "::" + second);
    }
    int tableTotal = 0;
    for (const std::string& name : classOrder)
    {
        EXPECT_EQ(listedCounts[name], tableCounts[name]) << "the list of " << name << " does not hold the table's count";
        tableTotal += tableCounts[name];
    }
    EXPECT_EQ(tableTotal, 523);
    EXPECT_EQ(classOrder.size(), 56u);

    std::vector<std::string> registered;
    std::map<std::string, int> registeredCounts;
    for (const char* name : GetRegisteredInternalCallNames())
    {
        registered.push_back(name);
        const std::string full(name);
        ++registeredCounts[full.substr(std::string("MirelEngine.").size(), full.find("::") - std::string("MirelEngine.").size())];
    }
    // The table's calls that are registered, in the table's order, are the registration order.
    const std::set<std::string> registeredSet(registered.begin(), registered.end());
    std::vector<std::string> expected;
    for (const std::string& name : tableOrder)
        if (registeredSet.count(name) != 0)
            expected.push_back(name);
    EXPECT_EQ(expected.size(), registered.size()) << "registered calls the table does not list";
    for (size_t i = 0; i < std::min(expected.size(), registered.size()); ++i)
        if (registered[i] != expected[i])
        {
            ADD_FAILURE() << "registration " << i << " is " << registered[i] << ", the table has " << expected[i] << " there";
            break;
        }

    for (const std::string& name : classOrder)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(registeredCounts[name], tableCounts[name]);
    }
}

// The module's own managed methods keep their compiled code however many internal calls it
// declares (the runtime's AOT compiler would otherwise give their slots to the calls' wrappers):
// the constructors of the classes that come last in the module run.
TEST_F(InternalCallRegistrationTest, TheModulesLastMethodsKeepTheirCompiledCode)
{
    const char* lastClasses[] = {"YieldInstruction", "WaitForEndOfFrame", "WaitForFixedUpdate", "Texture"};
    for (const char* className : lastClasses)
    {
        SCOPED_TRACE(className);
        MonoObject* object = mono_object_new(mono_domain_get(), EngineClass(className));
        Call(className, ".ctor", object, nullptr, 0);
        EXPECT_EQ(raised, "");
    }
    void* arguments[] = {ScriptingStringNew("at System.String.Concat ()")};
    EXPECT_TRUE(CallBool("StackTraceUtility", "IsSystemStacktraceType", nullptr, arguments, 1));
    EXPECT_EQ(raised, "");
}

// The reload's lookup of well-known classes and methods finds every one the bindings define.
TEST_F(InternalCallRegistrationTest, ReloadFindsTheBindingsTypesAndMethods)
{
    LogCapture log;
    MonoManager reloaded(std::vector<std::string>{"MirelEngine.dll"});
    ASSERT_EQ(reloaded.AfterLoad(), kReloadAssemblySuccess);
    const char* found[] = {
        "Unable to find type MirelEngine.Vector2\n",
        "Unable to find type MirelEngine.Vector3\n",
        "Unable to find type MirelEngine.Rect\n",
        "Unable to find type MirelEngine.Color\n",
        "Unable to find type MirelEngine.Vector4\n",
        "Unable to find type MirelEngine.Quaternion\n",
        "Unable to find type MirelEngine.Matrix4x4\n",
        "Unable to find type MirelEngine.Bounds\n",
        "Unable to find type MirelEngine.Color32\n",
        "Unable to find type MirelEngine.BoneWeight\n",
        "Unable to find type MirelEngine.Camera\n",
        "in StackTraceUtility",
    };
    for (const char* line : found)
    {
        SCOPED_TRACE(line);
        for (const CapturedLog& entry : log.Entries())
            EXPECT_EQ((entry.message + "\n").find(line), std::string::npos) << entry.message;
    }
    // Every required type and method is found.
    for (const CapturedLog& entry : log.Entries())
    {
        EXPECT_EQ(entry.message.find("Unable to find type "), std::string::npos) << entry.message;
        EXPECT_EQ(entry.message.find("Unable to find method "), std::string::npos) << entry.message;
    }
}
