/*
 * Checks the link between native objects and their managed wrappers: creation on request, lookup
 * in both directions, release, reload and races between threads. An object caches its wrapper, and
 * the wrapper holds a pointer to the object and its instance ID; the tests look at both ends after
 * each operation. The fixture finds the managed Component class and deletes the native objects it
 * made at the end of a test. Tests that need a wrapper to outlive its object, or to be collected,
 * control that through GC handles.
 */
#include "Runtime/Mono/ScriptingWrapper.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingDirectInvoke.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingThreadAttach.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Mono/EngineModuleTest.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <atomic>
#include <barrier>
#include <memory>
#include <thread>
#include <vector>

namespace
{
class ScriptingWrapperTest : public EngineModuleTest
{
protected:
    void SetUp() override
    {
        EngineModuleTest::SetUp();
        // A fatal assertion in the base SetUp leaves that function only, so it has to be checked
        // here before the manager is used.
        if (HasFatalFailure())
            return;
        componentClass = mono_class_from_name(manager->GetEngineImage(), "MirelEngine", "Component");
        ASSERT_NE(componentClass, nullptr);
        // The name lookup and the class table must agree, since the tests compare wrapper classes
        // with componentClass.
        ASSERT_EQ(manager->GetCommonClassByIndex(ClassID(Component)), componentClass);
    }

    void TearDown() override
    {
        // Objects go before the base fixture is torn down. A test that deletes one itself has to
        // take it out of the list first, or it would be deleted twice.
        for (Object* object : objects)
            DeleteObjectWithLabel(object);
        EngineModuleTest::TearDown();
    }

    FakeObject* NewComponent()
    {
        FakeObject* object = NewRegisteredFakeObject(ClassID(Component));
        objects.push_back(object);
        return object;
    }

    // A managed object of the engine class, not bound to anything.
    MonoObject* NewUnboundWrapper() { return mono_object_new(mono_domain_get(), componentClass); }

    MonoClass* componentClass = nullptr;
    std::vector<Object*> objects;
};
}

// The first request creates the wrapper and fills the cache, the pointer, the ID and the script
// handle. Every later route, by object, thunk or instance ID, must return that same managed
// object.
TEST_F(ScriptingWrapperTest, IsMadeOnFirstRequestAndCached)
{
    FakeObject* object = NewComponent();
    EXPECT_EQ(object->GetCachedScriptingObject(), nullptr);

    MonoObject* wrapper = GetScriptingWrapper(object);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(mono_object_get_class(wrapper), componentClass);
    EXPECT_EQ(ScriptingWrapperInstanceID(wrapper), object->GetInstanceID());
    EXPECT_EQ(GetCachedPtrFromScriptingWrapper(wrapper), object);
    EXPECT_EQ(object->GetCachedScriptingObject(), wrapper);
    EXPECT_NE(object->GetScriptHandle(), 0u);

    EXPECT_EQ(GetScriptingWrapper(object), wrapper);
    EXPECT_EQ(GetScriptingWrapperThunk(object), wrapper);
    EXPECT_EQ(GetScriptingWrapperForInstanceID(object->GetInstanceID()), wrapper);
    EXPECT_EQ(ScriptingWrapperToObject(wrapper), object);
}

// A script component gets no wrapper on request, unlike an engine component. Null inputs, ID 0 and
// an ID that belongs to no object give null or 0 instead of failing.
TEST_F(ScriptingWrapperTest, NoWrapperForNullScriptComponentsAndClassesWithoutManagedCounterpart)
{
    EXPECT_EQ(GetScriptingWrapper(nullptr), nullptr);

    FakeObject* script = NewRegisteredFakeObject(ClassID(MonoBehaviour));
    objects.push_back(script);
    EXPECT_EQ(GetScriptingWrapper(script), nullptr);

    FakeObject* unknown = NewRegisteredFakeObject(4000);   // no class registered under this ID
    objects.push_back(unknown);
    EXPECT_EQ(GetScriptingWrapper(unknown), nullptr);
    // A failed request leaves the cache empty.
    EXPECT_EQ(unknown->GetCachedScriptingObject(), nullptr);

    EXPECT_EQ(ScriptingWrapperInstanceID(nullptr), 0);
    EXPECT_EQ(ScriptingWrapperToObject(nullptr), nullptr);
    EXPECT_EQ(GetScriptingWrapperForInstanceIDThreaded(0, true), nullptr);
    EXPECT_EQ(GetScriptingWrapperForInstanceID(-123456), nullptr);
}

// Attaching to an object that already has a wrapper returns the existing one, so a caller has to
// go on with the return value and not with the object it passed in.
TEST_F(ScriptingWrapperTest, AttachKeepsTheFirstWrapperAndLeavesTheOtherUnbound)
{
    FakeObject* object = NewComponent();
    MonoObject* first = NewUnboundWrapper();
    MonoObject* second = NewUnboundWrapper();
    EXPECT_EQ(AttachScriptingWrapper(first, object), first);
    EXPECT_EQ(AttachScriptingWrapper(second, object), first);
    EXPECT_EQ(ScriptingWrapperInstanceID(second), 0);
    EXPECT_EQ(GetCachedPtrFromScriptingWrapper(second), nullptr);
    EXPECT_EQ(ScriptingWrapperToObject(second), nullptr);
}

TEST_F(ScriptingWrapperTest, ThreadsRacingForOneObjectGetOneWrapper)
{
    // One thread per attach slot; with more, some threads would be refused and could not use
    // managed objects.
    const int kThreads = kScriptingAttachSlots;
    const int kRounds = 20;
    for (int round = 0; round < kRounds; ++round)
    {
        SCOPED_TRACE(round);
        FakeObject* object = NewComponent();
        // Holds the threads back until all have attached and made their candidates, so that the
        // calls under test start close together.
        std::barrier start(kThreads);
        // Sized before the threads start: each writes its own element and nothing is reallocated,
        // so the vectors need no lock.
        std::vector<MonoObject*> results(kThreads, nullptr);
        std::vector<MonoObject*> candidates(kThreads, nullptr);
        std::vector<int> candidateIDs(kThreads, -1);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            threads.emplace_back([&, t] {
                AttachCurrentThreadToScripting(mono_get_root_domain());
                // Half of the threads race through GetScriptingWrapper, half bind their own object.
                MonoObject* own = t % 2 == 0 ? mono_object_new(mono_domain_get(), componentClass) : nullptr;
                start.arrive_and_wait();
                results[t] = own != nullptr ? AttachScriptingWrapper(own, object) : GetScriptingWrapper(object);
                candidates[t] = own;
                // Read while this thread still holds its own object on its stack.
                candidateIDs[t] = own != nullptr ? ScriptingWrapperInstanceID(own) : -1;
                DetachCurrentThreadFromScripting();
            });
        }
        for (std::thread& thread : threads)
            thread.join();

        MonoObject* wrapper = object->GetCachedScriptingObject();
        ASSERT_NE(wrapper, nullptr);
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(results[t], wrapper) << "thread " << t;
        // Every object a thread made is either the one wrapper or left unbound.
        for (int t = 0; t < kThreads; t += 2)
            EXPECT_EQ(candidateIDs[t], candidates[t] == wrapper ? object->GetInstanceID() : 0) << "thread " << t;
        EXPECT_EQ(ScriptingWrapperInstanceID(wrapper), object->GetInstanceID());
    }
}

// Resolving a wrapper has three stages, tried in order: the cached pointer, a search for the
// instance ID among live objects, and a load of the stored object.
TEST_F(ScriptingWrapperTest, ToObject_CachedPointerThenLiveIDThenLoad)
{
    FakePersistentManager persistent;
    FakeObject* live = NewComponent();
    MonoObject* wrapper = GetScriptingWrapper(live);

    // Without the cached pointer, the instance ID finds the live object.
    SetCachedPtrOfScriptingWrapper(wrapper, nullptr);
    EXPECT_EQ(ScriptingWrapperToObject(wrapper), live);
    SetCachedPtrOfScriptingWrapper(wrapper, live);

    // A wrapper of a stored object that is not in memory loads it.
    persistent.stored[20002] = ClassID(Component);
    MonoObject* stored = GetScriptingWrapperForInstanceID(20002);
    ASSERT_NE(stored, nullptr);
    // Asking for the wrapper by ID already loaded the object, exactly once.
    ASSERT_EQ(persistent.loaded.size(), 1u);
    EXPECT_EQ(ScriptingWrapperToObject(stored), persistent.loaded[0]);
    EXPECT_EQ(ScriptingWrapperInstanceID(stored), 20002);
    EXPECT_EQ(GetScriptingWrapperForInstanceIDThreaded(20002, true), stored);
}

TEST_F(ScriptingWrapperTest, ReleasedAndDestroyedObjectsCompareAsNull)
{
    FakeObject* first = NewComponent();
    FakeObject* second = NewComponent();
    MonoObject* firstWrapper = GetScriptingWrapper(first);
    MonoObject* secondWrapper = GetScriptingWrapper(second);
    // Once the object lets go of its wrapper, this handle is what keeps the wrapper alive, and
    // pinning keeps its address valid for firstWrapper.
    const ScriptingGCHandle keepFirst = ScriptingGCHandleNewPinned(firstWrapper);

    // A second managed object carrying the same instance ID counts as the same object.
    MonoObject* alias = NewUnboundWrapper();
    const int32_t firstID = first->GetInstanceID();
    // Writes the ID straight into the managed field. Mono's offset counts from the start of the
    // object, header included, so it is added to the object pointer as it is.
    std::memcpy(reinterpret_cast<char*>(alias) + mono_field_get_offset(mono_class_get_field_from_name(componentClass, "m_InstanceID")), &firstID, sizeof(firstID));

    struct Case
    {
        const char* name;
        MonoObject* left;
        MonoObject* right;
        bool expected;
    };
    // Comparison goes by instance ID: alias has no cached pointer, yet it equals firstWrapper
    // because both carry the same ID.
    const Case live[] = {
        {"null and null", nullptr, nullptr, true},
        {"live and null", firstWrapper, nullptr, false},
        {"null and live", nullptr, firstWrapper, false},
        {"same wrapper", firstWrapper, firstWrapper, true},
        {"two wrappers of one object", firstWrapper, alias, true},
        {"two live objects", firstWrapper, secondWrapper, false},
    };
    for (const Case& c : live)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CompareBaseObjectsInternal(c.left, c.right), c.expected);
    }

    // The engine object releases its wrapper and is destroyed: the wrapper lives on as null.
    first->SetScriptObject(nullptr);
    EXPECT_EQ(GetCachedPtrFromScriptingWrapper(firstWrapper), nullptr);
    // The object was the first one made, so it is at the front; TearDown must not delete it again.
    objects.erase(objects.begin());
    DeleteObjectWithLabel(first);
    MonoObject* destroyed = ScriptingGCHandleGetTarget(keepFirst);
    EXPECT_EQ(ScriptingWrapperToObject(destroyed), nullptr);
    // The managed object still exists but resolves to no native object, and that makes it equal to
    // null.
    EXPECT_TRUE(CompareBaseObjectsInternal(destroyed, nullptr));
    EXPECT_FALSE(CompareBaseObjectsInternal(destroyed, secondWrapper));
    ScriptingGCHandleFree(keepFirst);
}

// The native object survives a reload of the assemblies while its wrapper does not. Both
// directions of the link must be cleared, and the next request then makes a new wrapper.
TEST_F(ScriptingWrapperTest, ReloadDropsTheBindingsOfTheOldAssemblies)
{
    FakeObject* object = NewComponent();
    MonoObject* wrapper = GetScriptingWrapper(object);
    const ScriptingGCHandle keep = ScriptingGCHandleNewPinned(wrapper);
    ASSERT_EQ(manager->AfterLoad(), kReloadAssemblySuccess);
    EXPECT_EQ(object->GetCachedScriptingObject(), nullptr);
    EXPECT_EQ(GetCachedPtrFromScriptingWrapper(ScriptingGCHandleGetTarget(keep)), nullptr);
    EXPECT_NE(GetScriptingWrapper(object), nullptr);
    ScriptingGCHandleFree(keep);
}

namespace
{
struct TrackedTestRecord
{
    // Zero means that no managed object has been made yet; GetOrCreateTrackedScriptingObject fills
    // it in.
    ScriptingGCHandle handle = 0;
};

// Makes the tracked object of the record and checks it, in a frame of its own: once it returns,
// no native frame holds the managed object any more.
__attribute__((noinline)) void MakeTrackedObject(TrackedTestRecord& record, MonoClass* trackedClass)
{
    MonoClassField* recordField = mono_class_get_field_from_name(trackedClass, "m_Record");
    MonoObject* tracked = GetOrCreateTrackedScriptingObject(&record, &record.handle, trackedClass);
    ASSERT_NE(tracked, nullptr);
    void* stored = nullptr;
    // Copies the field's value into stored, which shows that the managed object carries the
    // address of its record.
    mono_field_get_value(tracked, recordField, &stored);
    EXPECT_EQ(stored, &record);
    EXPECT_EQ(GetOrCreateTrackedScriptingObject(&record, &record.handle, trackedClass), tracked);
}
}

// The handle in the record does not keep the managed object alive. After a collection its target
// is null, and the next request has to notice that and make a new object.
TEST_F(ScriptingWrapperTest, TrackedObject_OneLiveObjectPerRecordRemadeAfterCollection)
{
    MonoClass* trackedClass = GetTestClass("TrackedRecord");
    ASSERT_NE(trackedClass, nullptr);
    TrackedTestRecord record;
    EXPECT_EQ(GetOrCreateTrackedScriptingObject(nullptr, &record.handle, trackedClass), nullptr);

    MakeTrackedObject(record, trackedClass);
    const ScriptingGCHandle firstHandle = record.handle;
    ASSERT_NE(firstHandle, 0u);

    // Collect from managed code.
    MonoClass* counterClass = GetTestClass("Counter");
    void* collect = GetScriptingDirectEntry(mono_class_get_method_from_name(counterClass, "CollectAndIncrement", 0));
    const ScriptingGCHandle counter = ScriptingGCHandleNewPinned(ScriptingObjectNew(counterClass));
    ASSERT_EQ(InvokeScriptingDirectEntry(collect, ScriptingGCHandleGetTarget(counter)), nullptr);
    ScriptingGCHandleFree(counter);
    ASSERT_EQ(ScriptingGCHandleGetTarget(firstHandle), nullptr);

    // The dead handle is replaced by a new object's.
    MakeTrackedObject(record, trackedClass);
    EXPECT_NE(record.handle, 0u);
    // The record has no destructor that would free the handle, so the test does it.
    ScriptingGCHandleFree(record.handle);
}

TEST_F(ScriptingWrapperTest, EngineTypesAreEngineModuleClassesOtherThanScripts)
{
    MonoImage* engine = manager->GetEngineImage();
    struct Case
    {
        const char* name;
        MonoClass* klass;
        bool expected;
    };
    // Being in the engine module is not enough: MonoBehaviour is there too and still gives false.
    // Classes from the core library or another module, and null, give false as well.
    const Case cases[] = {
        {"engine component", componentClass, true},
        {"engine object", mono_class_from_name(engine, "MirelEngine", "Object"), true},
        {"MonoBehaviour itself", mono_class_from_name(engine, "MirelEngine", "MonoBehaviour"), false},
        {"core library class", mono_get_string_class(), false},
        {"class of another module", GetTestClass("Counter"), false},
        {"null", nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScriptingClassIsEngineType(c.klass), c.expected);
    }
}
