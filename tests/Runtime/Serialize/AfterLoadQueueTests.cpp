/*
 * Checks how loaded objects are sorted into lists by class and then given their after-load calls,
 * list by list. The fixture makes fake objects whose calls land in one shared log of instance ID
 * and mode, and most tests compare the order of IDs in that log. The queue looks its entries up by
 * instance ID when it runs, so an object has to be registered by then, and one destroyed in the
 * meantime is either loaded again or skipped. The log outlives a single test, which is why SetUp
 * empties it.
 */
#include "Runtime/Serialize/AfterLoadQueue.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/BaseClasses/UnbuiltTestClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
    class AfterLoadQueueTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeEngineClassesOnce();
            AfterLoadCalls().clear();
        }
        // The lookup passes over objects that are not registered. It reads the ID from the object
        // itself, so a test that destroys one of its objects must take the pointer out of
        // m_Objects before this runs.
        void TearDown() override
        {
            for (Object* object : m_Objects)
                if (Object::FindByInstanceID(object->GetInstanceID()) == object)
                    DeleteObjectWithLabel(object);
        }

        // With registered false the object has its ID but cannot be found by it, like one still on
        // the loading thread. TearDown will not delete it unless it gets registered later.
        FakeObject* Make(int classID, int32_t instanceID, bool registered = true)
        {
            FakeObject* object = NewFakeObject(classID);
            object->SetInstanceID(instanceID);
            if (registered)
                Object::RegisterInstanceID(object);
            m_Objects.push_back(object);
            return object;
        }

        // The IDs in the order the calls were made, without their modes.
        static std::vector<int32_t> CalledIDs()
        {
            std::vector<int32_t> ids;
            for (const auto& [id, mode] : AfterLoadCalls())
                ids.push_back(id);
            return ids;
        }

        std::vector<Object*> m_Objects;
    };

    // MonoBehaviour and Rigidbody are components as well but have lists of their own, so these
    // narrower classes must be recognised before the general component case. A class ID that is
    // not registered falls back to the object list.
    TEST_F(AfterLoadQueueTest, ListOfEachKindOfClass)
    {
        const struct
        {
            const char* name;
            int classID;
            int list;
        } cases[] = {
            { "MonoBehaviour", ClassID(MonoBehaviour), AfterLoadQueue::kScriptList },
            { "class 156", 156, AfterLoadQueue::kUnusedClassList },
            { "Rigidbody", ClassID(Rigidbody), AfterLoadQueue::kRigidbodyList },
            { "GameObject", ClassID(GameObject), AfterLoadQueue::kGameObjectList },
            { "Component", ClassID(Component), AfterLoadQueue::kGameObjectList },
            { "Transform", ClassID(Transform), AfterLoadQueue::kGameObjectList },
            { "Camera (a behaviour)", ClassID(Camera), AfterLoadQueue::kGameObjectList },
            { "Collider", ClassID(Collider), AfterLoadQueue::kGameObjectList },
            { "TimeManager", ClassID(TimeManager), AfterLoadQueue::kManagerList },
            { "RenderSettings", ClassID(RenderSettings), AfterLoadQueue::kManagerList },
            { "Material", ClassID(Material), AfterLoadQueue::kObjectList },
            { "MonoScript", ClassID(MonoScript), AfterLoadQueue::kObjectList },
            { "EditorExtension", ClassID(EditorExtension), AfterLoadQueue::kObjectList },
            { "unregistered 7", 7, AfterLoadQueue::kObjectList },
        };
        AfterLoadQueue queue;
        int32_t id = 70000;
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(AfterLoadQueue::GetListIndex(c.classID), c.list);
            // The ID is raised before use, so the first object gets 70002 and the checks below
            // compare with the same value.
            FakeObject* object = Make(c.classID, id += 2);
            queue.Add(object);
            // Several cases share a list, so the entry just added is the last one in it.
            const AfterLoadQueue::Entry& entry = queue.GetList(c.list)[queue.GetList(c.list).size() - 1];
            EXPECT_EQ(entry.object, object);
            EXPECT_EQ(entry.instanceID, id);
            EXPECT_EQ(entry.classID, c.classID);
        }
        // A null object must add no entry: the total over all the lists stays at the 14 cases.
        queue.Add(nullptr);
        size_t total = 0;
        for (int list = 0; list < AfterLoadQueue::kListCount; ++list)
            total += queue.GetList(list).size();
        EXPECT_EQ(total, sizeof(cases) / sizeof(cases[0]));
    }

    // The instance IDs are chosen so that they disagree with the order of the lists: the manager
    // has the highest, 10020, and is still called first. IDs decide only within one list, where
    // 10008 was added before 10002 and is called after it.
    TEST_F(AfterLoadQueueTest, RunAllCallsKindsInOrderAndSortsEachByInstanceID)
    {
        AfterLoadQueue queue;
        // Added in an order unlike the one they must be called in.
        queue.Add(Make(ClassID(MonoBehaviour), 10006));
        queue.Add(Make(ClassID(Transform), 10008));
        queue.Add(Make(ClassID(Rigidbody), 10004));
        queue.Add(Make(ClassID(Material), 10010));
        queue.Add(Make(ClassID(GameObject), 10002));
        queue.Add(Make(ClassID(TimeManager), 10020));
        queue.Add(Make(ClassID(Texture2D), 10014));
        queue.RunAll(kAfterLoadThreadedIntegration);
        // Managers, assets (sorted), rigid bodies, game objects and components (sorted), scripts.
        EXPECT_EQ(CalledIDs(), std::vector<int32_t>({ 10020, 10010, 10014, 10004, 10002, 10008, 10006 }));
        for (const auto& [id, mode] : AfterLoadCalls())
            EXPECT_EQ(mode, kAfterLoadThreadedIntegration);
    }

    // All three share one class, so nothing but the ID can decide their order.
    TEST_F(AfterLoadQueueTest, RunListSortsByInstanceID)
    {
        AfterLoadQueue queue;
        for (int32_t id : { 10010, 10002, 10006 })
            queue.Add(Make(ClassID(Material), id));
        queue.RunAll(kAfterLoadFromDisk);
        EXPECT_EQ(CalledIDs(), std::vector<int32_t>({ 10002, 10006, 10010 }));
    }

    // Scripts are sorted by their execution order, and within the same order by falling instance
    // ID. A component without a script counts as order 0, which puts 30006 between 30008 and
    // 30004.
    TEST_F(AfterLoadQueueTest, ScriptOrderedRunSortsScriptsByExecutionOrder)
    {
        // The queue is not handed these two fakes; they take effect by existing, so they have to
        // stay alive until the run is over.
        FakeScriptingBridge bridge;
        FakePersistentManager persistent;
        Make(ClassID(MonoScript), 20002);
        Make(ClassID(MonoScript), 20004);
        persistent.stored[20006] = ClassID(MonoScript);   // not loaded yet: resolved by loading
        bridge.executionOrder[20002] = -100;
        bridge.executionOrder[20004] = 0;
        bridge.executionOrder[20006] = 5;

        AfterLoadQueue queue;
        // Game objects and components keep the order they were added in.
        queue.Add(Make(ClassID(GameObject), 30016));
        queue.Add(Make(ClassID(Transform), 30012));
        queue.Add(Make(ClassID(Camera), 30014));
        const struct
        {
            int32_t id;
            int32_t script;   // 0 = no script
        } scripts[] = { { 30004, 20004 }, { 30010, 20006 }, { 30002, 20002 }, { 30006, 0 }, { 30008, 20004 } };
        for (const auto& s : scripts)
        {
            queue.Add(Make(ClassID(MonoBehaviour), s.id));
            if (s.script != 0)
                bridge.scriptOfComponent[s.id] = s.script;
        }
        queue.RunAllScriptOrdered(kAfterLoadActivation);
        // -100 first; then order 0 with the larger instance ID first (30006 has no script);
        // then the loaded script's order 5.
        EXPECT_EQ(CalledIDs(), std::vector<int32_t>({ 30016, 30012, 30014, 30002, 30008, 30006, 30004, 30010 }));
        // Only the script that was not in memory had to be read to learn its order; the other two
        // were found by their IDs.
        EXPECT_EQ(persistent.mainThreadReads, std::vector<int32_t>({ 20006 }));
    }

    // The manager's list runs first, so its callback destroys two objects whose entries are still
    // waiting. When the queue reaches them the lookup fails and it tries a load for each: 40006
    // yields nothing and is skipped, while 40008 comes back as a new object and is called. The
    // reads list holds both attempts.
    TEST_F(AfterLoadQueueTest, ObjectsDestroyedByAnEarlierCallAreSkippedUnlessTheyCanBeLoaded)
    {
        // The unbuilt class makes nothing, so the fake persistent manager loads a FakeObject for it.
        RegisterUnbuiltTestClass();
        FakePersistentManager persistent;
        persistent.stored[40008] = kUnbuiltTestClassID;
        AfterLoadQueue queue;
        FakeObject* destroyer = Make(ClassID(TimeManager), 40002);
        FakeObject* gone = Make(kUnbuiltTestClassID, 40006);        // nobody can load it again
        FakeObject* reloadable = Make(kUnbuiltTestClassID, 40008);  // stored in a file
        FakeObject* survivor = Make(kUnbuiltTestClassID, 40010);
        destroyer->onAfterLoad = [](FakeObject*) {
            DeleteObjectImmediate(Object::FindByInstanceID(40006));
            DeleteObjectImmediate(Object::FindByInstanceID(40008));
        };
        for (FakeObject* object : { survivor, reloadable, gone, destroyer })
            queue.Add(object);
        queue.RunAll(kAfterLoadThreadedIntegration);
        // 40008 was loaded again from its file and called; 40006 was skipped.
        EXPECT_EQ(CalledIDs(), std::vector<int32_t>({ 40002, 40008, 40010 }));
        EXPECT_EQ(persistent.mainThreadReads, std::vector<int32_t>({ 40006, 40008 }));
        EXPECT_NE(Object::FindByInstanceID(40008), nullptr);
        // Both pointers refer to destroyed objects, and TearDown would read an instance ID through
        // them.
        m_Objects.erase(std::remove(m_Objects.begin(), m_Objects.end(), gone), m_Objects.end());
        m_Objects.erase(std::remove(m_Objects.begin(), m_Objects.end(), reloadable), m_Objects.end());
    }

    // Registration has to come before the run. The first run calls nothing but leaves the entries
    // in place, which is why the second one can use the same queue. Although the asset was added
    // first and has the lower ID, the manager is called before it.
    TEST_F(AfterLoadQueueTest, RegisterInstanceIDsThenRunAll)
    {
        AfterLoadQueue queue;
        // Made on the loading thread: unregistered until integration.
        FakeObject* manager = Make(ClassID(RenderSettings), 50004, false);
        FakeObject* asset = Make(ClassID(Texture2D), 50002, false);
        queue.Add(asset);
        queue.Add(manager);
        EXPECT_EQ(Object::FindByInstanceID(50002), nullptr);
        queue.RunAll(kAfterLoadThreadedIntegration);
        EXPECT_TRUE(AfterLoadCalls().empty());   // nothing to find yet

        queue.RegisterInstanceIDs();
        EXPECT_EQ(Object::FindByInstanceID(50002), asset);
        EXPECT_EQ(Object::FindByInstanceID(50004), manager);
        queue.RunAll(kAfterLoadThreadedIntegration);
        EXPECT_EQ(CalledIDs(), std::vector<int32_t>({ 50004, 50002 }));
    }

    // An instance ID of 0 means the object has none, so there is nothing to look up. Both ways of
    // running the queue have to pass over such an entry.
    TEST_F(AfterLoadQueueTest, EntriesWithoutInstanceIDAreSkipped)
    {
        AfterLoadQueue queue;
        FakeObject* unnamed = Make(ClassID(Material), 0, false);
        queue.Add(unnamed);
        queue.RunAll(kAfterLoadFromCode);
        queue.RunAllScriptOrdered(kAfterLoadFromCode);
        EXPECT_TRUE(AfterLoadCalls().empty());
        // TearDown could not find this object by its ID, so the test deletes it and first empties
        // the list, leaving no dead pointer behind.
        m_Objects.clear();
        DeleteObjectWithLabel(unnamed);
    }

    // Reserving leaves the managers' list without storage. Running a list does not empty it, so
    // without ClearList the later RunAll would call 60002 a second time.
    TEST_F(AfterLoadQueueTest, ReserveAndClearLists)
    {
        AfterLoadQueue queue;
        queue.ReserveNonManagerLists(100);
        EXPECT_EQ(queue.GetList(AfterLoadQueue::kManagerList).capacity(), 0u);
        for (int list = AfterLoadQueue::kObjectList; list < AfterLoadQueue::kListCount; ++list)
            EXPECT_GE(queue.GetList(list).capacity(), 100u) << "list " << list;

        queue.Add(Make(ClassID(TimeManager), 60002));
        queue.Add(Make(ClassID(Material), 60004));
        // Loading the global managers: run the managers' list and clear it before the rest.
        queue.RunList(AfterLoadQueue::kManagerList, kAfterLoadThreadedIntegration);
        queue.ClearList(AfterLoadQueue::kManagerList);
        EXPECT_EQ(queue.GetList(AfterLoadQueue::kManagerList).size(), 0u);
        // Clearing gives the memory back as well as dropping the entries.
        EXPECT_EQ(queue.GetList(AfterLoadQueue::kManagerList).capacity(), 0u);
        queue.RunAll(kAfterLoadThreadedIntegration);
        EXPECT_EQ(CalledIDs(), std::vector<int32_t>({ 60002, 60004 }));
    }
}
