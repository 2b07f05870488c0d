/*
 * Tests how managed methods are looked up, cached, checked and invoked from native code. The
 * fixture loads the engine modules plus the test scripts, then builds a type registry and, on top
 * of it, a method registry whose factory counts each record made and released. A typical test
 * takes a ScriptingMethod from the registry, wraps it in a ScriptingInvocation, sets the target
 * and the arguments, and compares the boxed result, the exception slot and the captured log. Both
 * registries must go before the engine module is torn down.
 */
#include "Runtime/Mono/ScriptingInvocation.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingMethodRegistry.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Mono/EngineModuleTest.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/reflection.h>
#include <mono/metadata/object.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The runtime's factory, counting what it makes and releases.
class CountingMethodFactory : public ScriptingMethodFactory_Mono
{
public:
    // Counts the request before forwarding it. The registry tests compare this number before and
    // after a repeated lookup to show that the cache answered it.
    ScriptingMethod* CreateMethod(MonoMethod* method) override
    {
        ++created;
        return ScriptingMethodFactory_Mono::CreateMethod(method);
    }
    void ReleaseMethod(ScriptingMethod* method) override
    {
        // The map entry starts at 0 when a pointer is first seen, so a second release of the same
        // record shows as 2. The pointer serves only as a key here.
        ++released[method];
        ScriptingMethodFactory_Mono::ReleaseMethod(method);
    }

    int created = 0;
    std::map<ScriptingMethod*, int> released;
};

// Gives each test a loaded manager, the two probe classes and a pair of empty registries. Tests
// that need a cache without earlier answers build a second method registry on the same factory and
// type registry.
class ScriptingInvocationTest : public EngineModuleTest
{
protected:
    // The tests' module as a script assembly, so that lookups by name find its classes.
    ScriptingInvocationTest() : EngineModuleTest({"MirelEngine.dll", "MirelEditor.dll", "MirelTestScripts.dll"}) {}

    void SetUp() override
    {
        EngineModuleTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so it has to be asked for
        // here; otherwise the lines below would run without a loaded module.
        if (HasFatalFailure())
            return;
        probeClass = GetTestClass("RegistryProbe");
        derivedClass = GetTestClass("RegistryProbeDerived");
        ASSERT_NE(probeClass, nullptr);
        ASSERT_NE(derivedClass, nullptr);
        // The type registry comes first because the method registry is constructed with a pointer
        // to it.
        types = std::make_unique<ScriptingTypeRegistry>(manager.get());
        registry = std::make_unique<ScriptingMethodRegistry>(&factory, types.get());
    }

    void TearDown() override
    {
        // Reverse order of construction: the method registry goes before the type registry it was
        // given, and both go before the base class takes the engine module down.
        registry.reset();
        types.reset();
        EngineModuleTest::TearDown();
    }

    // Allocates without running a constructor, so the fields of the probe start at zero.
    MonoObject* NewProbe() { return ScriptingObjectNew(probeClass); }

    MonoClass* probeClass = nullptr;
    MonoClass* derivedClass = nullptr;
    // Declared before the registry that is given its address, so it is also destroyed after it.
    CountingMethodFactory factory;
    std::unique_ptr<ScriptingTypeRegistry> types;
    std::unique_ptr<ScriptingMethodRegistry> registry;
};
}

TEST_F(ScriptingInvocationTest, Registry_FindsThroughBaseClassesAndCachesEachAnswer)
{
    // One lookup per row. The filter narrows what may be found, and declaringClass tells which
    // class the found method must belong to, which can be a base of the class that was asked.
    struct Case
    {
        const char* name;
        const char* className;
        const char* method;
        int filter;
        const char* declaringClass;   // null: not found
    };
    // The two rows for OnlyInBase on the derived class differ only in the filter: the first climbs
    // to RegistryProbe, the second stops at the derived class and finds nothing. Shared exists in
    // the derived class, so the search must end there and not return a base declaration.
    const Case cases[] = {
        {"own method", "RegistryProbe", "OnlyInBase", kScriptingMethodAny, "RegistryProbe"},
        {"base-class method from the derived class", "RegistryProbeDerived", "OnlyInBase", kScriptingMethodAny, "RegistryProbe"},
        {"base classes not searched", "RegistryProbeDerived", "OnlyInBase", kScriptingMethodDontSearchBaseClasses, nullptr},
        {"the derived declaration wins", "RegistryProbeDerived", "Shared", kScriptingMethodAny, "RegistryProbeDerived"},
        {"static method, static filter", "RegistryProbe", "StaticTimesTwo", kScriptingMethodStaticOnly, "RegistryProbe"},
        {"instance method, static filter", "RegistryProbe", "TimesTwo", kScriptingMethodStaticOnly, nullptr},
        {"method with parameters, no-parameter filter", "RegistryProbe", "TimesTwo", kScriptingMethodNoParameters, nullptr},
        {"missing name", "RegistryProbe", "NoSuchMethod", kScriptingMethodAny, nullptr},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // A fresh registry per case, so that no earlier answer is in the cache.
        ScriptingMethodRegistry fresh(&factory, types.get());
        MonoClass* klass = GetTestClass(test.className);
        ScriptingMethod* method = fresh.GetMethod(klass, test.method, test.filter);
        if (test.declaringClass == nullptr)
        {
            EXPECT_EQ(method, nullptr);
            continue;
        }
        ASSERT_NE(method, nullptr);
        // The class of the method, not the class asked for, shows where the search ended: for
        // OnlyInBase asked of RegistryProbeDerived it is RegistryProbe.
        EXPECT_EQ(mono_method_get_class(method->monoMethod), GetTestClass(test.declaringClass));
        EXPECT_STREQ(ScriptingMethodGetName(method), test.method);
        // Cached: the same record, nothing new made.
        const int created = factory.created;
        EXPECT_EQ(fresh.GetMethod(klass, test.method, test.filter), method);
        // Asking by the runtime's own method handle must lead to the record that the lookup by
        // name made, so the two ways in share one record per method.
        EXPECT_EQ(fresh.GetRecordForMethod(method->monoMethod), method);
        EXPECT_EQ(factory.created, created);
    }
}

// The order of the two lookups matters: a narrow filter asked first hides the method from later
// lookups in the same registry until the cache is cleared or another registry is used.
TEST_F(ScriptingInvocationTest, Registry_AMissAnswersMissingWhateverTheNextFilter)
{
    // An instance-only lookup of a static method misses, and the miss is what later lookups of
    // the name get, also with the static filter that would have found it.
    EXPECT_EQ(registry->GetMethod(probeClass, "StaticOnly", kScriptingMethodInstanceOnly), nullptr);
    EXPECT_EQ(registry->GetMethod(probeClass, "StaticOnly", kScriptingMethodStaticOnly), nullptr);
    // Oracle: without the cached miss the static lookup finds it.
    ScriptingMethodRegistry fresh(&factory, types.get());
    EXPECT_NE(fresh.GetMethod(probeClass, "StaticOnly", kScriptingMethodStaticOnly), nullptr);
}

// Fills the registry along several paths that meet in the same records, then checks that Clear
// gives each record back once, however many cache entries lead to it.
TEST_F(ScriptingInvocationTest, Registry_ClearReleasesEveryRecordExactlyOnce)
{
    registry->GetMethod(derivedClass, "OnlyInBase");           // cached for the derived class and its base
    registry->GetMethod(probeClass, "OnlyInBase");             // the same record
    std::vector<ScriptingMethod*> all;
    registry->GetMethods(derivedClass, all, kScriptingMethodInstanceOnly);   // includes OnlyInBase again
    // Guards against a test that proves nothing: with only a few methods listed, the release
    // counts below would hardly exercise shared records.
    ASSERT_GT(all.size(), 3u);
    // The lookup by namespace and class name must end in the same record as the lookup by class,
    // so it adds no second record for TimesTwo.
    EXPECT_EQ(registry->GetMethodByNames("MirelTests", "RegistryProbe", "TimesTwo"), registry->GetMethod(probeClass, "TimesTwo"));
    EXPECT_EQ(registry->GetMethodByNames("MirelTests", "NoSuchClass", "TimesTwo"), nullptr);

    // Has to be read before Clear, which brings the count to 0.
    const size_t records = registry->GetRecordCount();
    factory.released.clear();   // the duplicates the registry gave back while looking up
    registry->Clear();
    EXPECT_EQ(registry->GetRecordCount(), 0u);
    // The size counts distinct records, so it shows that none was left out; the loop below shows
    // that none was released twice. Neither check is enough alone.
    EXPECT_EQ(factory.released.size(), records);
    for (const auto& entry : factory.released)
        EXPECT_EQ(entry.second, 1);
    // A lookup after the clear makes a new record.
    EXPECT_NE(registry->GetMethod(probeClass, "OnlyInBase"), nullptr);
}

// Covers both directions: names to classes, with null for an unknown name, and classes or
// System.Type objects back to the class.
TEST_F(ScriptingInvocationTest, TypeRegistry_CachesClassesByNameMissesIncluded)
{
    EXPECT_EQ(types->FindType("MirelTests", "RegistryProbe"), probeClass);
    // A class of the core library is found through the same call as one of the test scripts.
    EXPECT_EQ(types->FindType("System", "String"), mono_get_string_class());
    EXPECT_EQ(types->FindType("MirelTests", "NoSuchClass"), nullptr);
    EXPECT_EQ(types->GetType(probeClass), probeClass);
    // Builds the managed System.Type object for the class, the form in which managed code hands a
    // type to native code. Converting it back must give the identical class pointer.
    MonoReflectionType* systemType = mono_type_get_object(mono_domain_get(), mono_class_get_type(probeClass));
    EXPECT_EQ(GetScriptingTypeOfSystemType(reinterpret_cast<MonoObject*>(systemType)), probeClass);
    EXPECT_EQ(GetScriptingTypeOfSystemType(nullptr), nullptr);
}

// Runs an integer method and a boolean method on one probe. Each call gets its own invocation,
// because the arguments stay in an invocation once added.
TEST_F(ScriptingInvocationTest, Invoke_PassesArgumentsAndReturnsTheResult)
{
    MonoObject* probe = NewProbe();
    ScriptingInvocation invocation(registry->GetMethod(probeClass, "TimesTwo"));
    invocation.object = probe;
    invocation.arguments.AddInt(21);
    EXPECT_TRUE(invocation.CheckArguments());
    MonoObject* result = invocation.InvokeWithArgumentCheck();
    ASSERT_NE(result, nullptr);
    // A value-type result comes back boxed, so unboxing gives a pointer to the number: 21 goes in,
    // 42 comes out.
    EXPECT_EQ(*static_cast<int32_t*>(mono_object_unbox(result)), 42);

    ScriptingInvocation positive(registry->GetMethod(probeClass, "IsPositive"));
    positive.object = probe;
    positive.arguments.AddInt(3);
    // Shared by the two boolean calls and read after the second. A false answer alone could also
    // mean that the method threw, so the null slot shows that -3 was really judged not positive.
    MonoException* exception = nullptr;
    EXPECT_TRUE(positive.InvokeBool(&exception));
    ScriptingInvocation negative(registry->GetMethod(probeClass, "IsPositive"));
    negative.object = probe;
    negative.arguments.AddInt(-3);
    EXPECT_FALSE(negative.InvokeBool(&exception));
    EXPECT_EQ(exception, nullptr);
}

// A thrown exception and a plain false look the same in the return value; the exception slot is
// what tells them apart. Logging is a separate switch on the invocation and does not affect the
// slot.
TEST_F(ScriptingInvocationTest, InvokeBool_OfAThrowingMethodIsFalseWithOneLogEntry)
{
    LogCapture log;
    ScriptingInvocation invocation(registry->GetMethod(probeClass, "ThrowsBool"));
    invocation.object = NewProbe();
    MonoException* exception = nullptr;
    EXPECT_FALSE(invocation.InvokeBool(&exception));
    EXPECT_NE(exception, nullptr);
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.CountContaining("thrown by ThrowsBool"), 1u);

    // Logging off: the exception stays in the slot, nothing is logged.
    log.Clear();
    // The same invocation is used again with only this switch changed, so the missing log entry
    // can come from nothing else.
    invocation.logException = false;
    EXPECT_FALSE(invocation.InvokeBool(&exception));
    EXPECT_NE(exception, nullptr);
    EXPECT_EQ(log.Count(), 0u);
}

// Extra arguments are refused by the check but can be trimmed to the parameter count beforehand.
TEST_F(ScriptingInvocationTest, AdjustArgumentCount_PassesOnlyWhatTheMethodTakes)
{
    ScriptingInvocation invocation(registry->GetMethod(probeClass, "TimesTwo"));
    invocation.object = NewProbe();
    invocation.arguments.AddInt(21);
    invocation.arguments.AddInt(5);
    invocation.arguments.AddInt(7);
    EXPECT_FALSE(invocation.CheckArguments());   // three arguments, one parameter
    // Drops arguments from the end: of 21, 5 and 7 the first stays. The result 42 confirms it,
    // since keeping the 7 would give 14.
    invocation.AdjustArgumentCount();
    EXPECT_EQ(invocation.arguments.GetCount(), 1);
    MonoObject* result = invocation.InvokeWithArgumentCheck();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(mono_object_unbox(result)), 42);
}

// Each row sets up one call without running it and compares the verdict of CheckArguments with
// what was logged.
TEST_F(ScriptingInvocationTest, CheckArguments_RefusesWithTheirMessages)
{
    MonoObject* probe = NewProbe();
    // An object of a class that TakesProbe does not accept, for the row where only the type of the
    // argument is wrong.
    MonoObject* notAProbe = ScriptingObjectNew(GetTestClass("Counter"));
    struct Case
    {
        const char* name;
        const char* method;   // null: no method
        bool withTarget;
        MonoObject* objectArgument;
        // Separates passing a null object from passing no argument at all; objectArgument is null
        // in both cases.
        bool addObject;
        const char* message;  // null: refused silently or accepted
        bool accepted;
    };
    // The two target rows also pass no argument although their methods take one. They still expect
    // the message about the target, so the target has to be judged before the argument count,
    // whose mismatch is refused without a message.
    const Case cases[] = {
        {"no method", nullptr, false, nullptr, false, "Failed to call function because it was null", false},
        {"instance method without target", "TimesTwo", false, nullptr, false, "Failed to call instance function TimesTwo because the no object was provided", false},
        {"static method with target", "StaticTimesTwo", true, nullptr, false, "Failed to call static function StaticTimesTwo because an object was provided", false},
        {"too few arguments", "TimesTwo", true, nullptr, false, nullptr, false},
        {"object of the parameter's class", "TakesProbe", true, probe, true, nullptr, true},
        {"null object", "TakesProbe", true, nullptr, true, nullptr, true},
        {"object of another class", "TakesProbe", true, notAProbe, true, nullptr, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // A new capture for each row, so the counts below concern this row only.
        LogCapture log;
        ScriptingInvocation invocation(test.method != nullptr ? registry->GetMethod(probeClass, test.method) : nullptr);
        if (test.withTarget)
            invocation.object = probe;
        if (test.addObject)
            invocation.arguments.AddObject(test.objectArgument);
        EXPECT_EQ(invocation.CheckArguments(), test.accepted);
        if (test.message != nullptr)
        {
            // Must stop the test when it fails, because the next lines index the first entry.
            ASSERT_EQ(log.Count(), 1u);
            EXPECT_EQ(log.Entries()[0].message, test.message);
            EXPECT_EQ(log.Entries()[0].type, kLogTypeError);
        }
        else
        {
            EXPECT_EQ(log.Count(), 0u);
        }
    }
}

// A missing method is an ordinary error here: one log entry and an empty answer, the same for the
// plain, the checked and the boolean call.
TEST_F(ScriptingInvocationTest, InvokeWithoutAMethod_LogsAndAnswersNull)
{
    MonoObject* probe = NewProbe();
    // Only the checked form takes an exception slot, so the slot is examined just in that pass.
    for (bool checked : {false, true})
    {
        SCOPED_TRACE(checked ? "InvokeChecked" : "Invoke");
        LogCapture log;
        ScriptingInvocation invocation(nullptr);
        invocation.object = probe;
        // The probe serves merely as a pointer that is not null; it is never used as an exception.
        // Starting from null would not show whether the slot was written.
        MonoException* exception = reinterpret_cast<MonoException*>(probe);   // must be cleared
        EXPECT_EQ(checked ? invocation.InvokeChecked(&exception) : invocation.Invoke(), nullptr);
        if (checked)
        {
            EXPECT_EQ(exception, nullptr);
        }
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Entries()[0].message, "Failed to call function because it was null");
        EXPECT_EQ(log.Entries()[0].type, kLogTypeError);
    }
    // The boolean form answers false the same way.
    LogCapture log;
    ScriptingInvocation invocation(nullptr);
    invocation.object = probe;
    MonoException* exception = reinterpret_cast<MonoException*>(probe);
    EXPECT_FALSE(invocation.InvokeBool(&exception));
    EXPECT_EQ(exception, nullptr);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Failed to call function because it was null");
}

// These helpers find the method by name and invoke it in one step, so a failed lookup has to be
// reported by them. A missing class is reported as such, before any word about the method.
TEST_F(ScriptingInvocationTest, CallsByName_LogWhatIsMissing)
{
    LogCapture log;
    EXPECT_EQ(ScriptingInvokeMethodByName(probeClass, "NoSuchMethod", nullptr), nullptr);
    EXPECT_TRUE(log.Contains("Couldn't call method NoSuchMethod in class RegistryProbe because it wasn't found."));
    EXPECT_EQ(ScriptingInvokeEngineMethod("NoSuchClass", "Method", nullptr), nullptr);
    EXPECT_TRUE(log.Contains("Couldn't call method Method because the class NoSuchClass couldn't be found."));

    int32_t value = 8;
    // The runtime takes a value-type argument by address, so the array holds a pointer to the
    // integer and not the integer itself. With 8 the static method answers 16.
    void* arguments[] = {&value};
    MonoObject* result = ScriptingInvokeMethodByName(probeClass, "StaticTimesTwo", arguments);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(mono_object_unbox(result)), 16);
}

// Checks which methods get a direct entry, and then that calls to such methods still return the
// right result and reach the right object.
TEST_F(ScriptingInvocationTest, DirectEntry_IsUsedForParameterlessInstanceMethods)
{
    ScriptingMethod* onlyInBase = registry->GetMethod(probeClass, "OnlyInBase");
    ScriptingMethod* timesTwo = registry->GetMethod(probeClass, "TimesTwo");
    ScriptingMethod* staticOnly = registry->GetMethod(probeClass, "StaticOnly");
    ASSERT_NE(onlyInBase, nullptr);
    EXPECT_NE(onlyInBase->directEntry, nullptr);
    EXPECT_TRUE(onlyInBase->isInstance);
    // Having a parameter rules TimesTwo out, and being static rules StaticOnly out, although the
    // latter is found in the same class.
    EXPECT_EQ(timesTwo->directEntry, nullptr);
    EXPECT_EQ(staticOnly->directEntry, nullptr);
    EXPECT_FALSE(staticOnly->isInstance);
    EXPECT_EQ(onlyInBase->directEntryKind, kDirectEntryVoid);
    // Parameterless methods returning bool or a reference are entered directly too; others not.
    EXPECT_EQ(registry->GetMethod(probeClass, "ThrowsBool")->directEntryKind, kDirectEntryBool);
    EXPECT_EQ(registry->GetMethod(probeClass, "ToString")->directEntryKind, kDirectEntryObject);
    // Takes no parameter and is an instance method, but returns an integer, which none of the
    // direct kinds covers. Kind and entry must agree: none goes with null.
    EXPECT_EQ(registry->GetMethod(probeClass, "GetHashCode")->directEntryKind, kDirectEntryNone);
    EXPECT_EQ(registry->GetMethod(probeClass, "GetHashCode")->directEntry, nullptr);
    ScriptingInvocation toString(registry->GetMethod(probeClass, "ToString"));
    toString.object = NewProbe();
    // The reference returned by the direct entry is a managed string, so it can be cast and
    // converted as it is.
    EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<MonoString*>(toString.Invoke())), "MirelTests.RegistryProbe");

    MonoObject* probe = NewProbe();
    ScriptingInvocation invocation(onlyInBase);
    invocation.object = probe;
    // Called twice through one invocation, to show that it can be reused and that each call runs
    // the method once: the counter goes from 0 to 2.
    invocation.Invoke();
    invocation.Invoke();
    int32_t calls = 0;
    mono_field_get_value(probe, mono_class_get_field_from_name(probeClass, "calls"), &calls);
    EXPECT_EQ(calls, 2);
}

// Also fixes the limits of the length: 0 gives a real, empty array, while a negative length or a
// missing element class gives null.
TEST_F(ScriptingInvocationTest, ArrayNew_MakesZeroFilledArraysOfTheElementClass)
{
    MonoArray* floats = ScriptingArrayNew(mono_get_single_class(), 4);
    ASSERT_NE(floats, nullptr);
    EXPECT_EQ(ScriptingArrayLength(floats), 4);
    // The array's own class must be the one-dimensional array of the element class, not merely
    // something with the right length.
    EXPECT_EQ(mono_object_get_class(reinterpret_cast<MonoObject*>(floats)), mono_array_class_get(mono_get_single_class(), 1));
    const float* elements = static_cast<const float*>(ScriptingArrayElements(floats, sizeof(float)));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(elements[i], 0.0f);
    EXPECT_EQ(ScriptingArrayLength(ScriptingArrayNew(probeClass, 0)), 0);
    EXPECT_EQ(ScriptingArrayNew(nullptr, 3), nullptr);
    EXPECT_EQ(ScriptingArrayNew(probeClass, -1), nullptr);
}
