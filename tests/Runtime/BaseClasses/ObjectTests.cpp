/*
 * Checks the object layer from the ID map upwards: the bare map against a standard-library oracle,
 * then ID assignment, creation and deletion, lookup and loading through references, script handles
 * and threads. The map tests use a map of their own, while the ObjectTest cases share the
 * process-wide ID map, ID counter, persistent manager slot and scripting bridge slot. A typical
 * case creates an object, which registers it under an ID, finds it again through that ID and
 * deletes it. The fakes install themselves on construction and uninstall on destruction, so each
 * is in force just for the scope that declares it.
 */
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/LazyObjectReference.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

namespace
{
    // Resets little between cases: the class registry, the ID map and the ID counter live on for
    // the whole process, and just the AfterLoad record is emptied. Cases therefore compare against
    // values read at their start, or use fixed IDs of their own.
    class ObjectTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeEngineClassesOnce();
            AfterLoadCalls().clear();
        }
    };

    // ------------------------------------------------------------------------------------------
    // InstanceIDMap

    TEST(InstanceIDMapTest, MatchesUnorderedMapUnderRandomInsertsAndErases)
    {
        // The seed is fixed, so the step number printed by a failing assertion leads back to the
        // same sequence of operations.
        InstanceIDMap map;
        std::unordered_map<int32_t, Object*> oracle;
        std::mt19937 random(1234);
        std::uniform_int_distribution<int32_t> keys(-3000, 3000);
        for (int step = 0; step < 200000; ++step)
        {
            // Keys run from -6000 to 6000, 6001 candidates for 200000 steps, so each key is
            // expected about 33 times and inserts over existing or erased entries are common. A
            // drawn -1 becomes the reserved key -2 and is skipped, because the oracle would store
            // it and the map would not.
            int32_t key = keys(random) * 2;   // even, as instance IDs are
            if (InstanceIDMap::IsReservedKey(key))
                continue;
            // Each step gets its own non-null address (step 0 gives 16, step 1 gives 32), so an
            // entry that was wrongly replaced shows up as a different value. The addresses are
            // compared here and not dereferenced.
            Object* value = reinterpret_cast<Object*>(static_cast<uintptr_t>(step + 1) * 16);
            // Half of the draws insert, a quarter erase and a quarter look up, so the map keeps
            // filling while erased slots are reused.
            switch (random() % 4)
            {
                case 0:
                case 1:
                    // Insert never replaces an existing entry.
                    ASSERT_EQ(map.Insert(key, value), oracle.emplace(key, value).second) << "step " << step;
                    break;
                case 2:
                    map.Erase(key);
                    oracle.erase(key);
                    break;
                default:
                {
                    auto found = oracle.find(key);
                    ASSERT_EQ(map.Find(key), found != oracle.end() ? found->second : nullptr) << "step " << step;
                    break;
                }
            }
        }
        // Equal sizes together with the loop below prove equal contents: at() throws for a key the
        // oracle lacks, which also fails the test.
        ASSERT_EQ(map.size(), oracle.size());
        for (const auto& [key, value] : map)
            EXPECT_EQ(oracle.at(key), value);
    }

    TEST(InstanceIDMapTest, TheErasureCountCountsTheEntriesRemoved)
    {
        // Against the oracle: Erase of a present key and EraseIfMapsTo of the key's own object
        // count; a missing key, another object and inserts do not.
        InstanceIDMap map;
        std::unordered_map<int32_t, Object*> oracle;
        std::mt19937 random(99);
        // Just 41 keys (0 to 80) and three values, so that EraseIfMapsTo often meets both its own
        // object and another one. Key 0 is an ordinary key for the map, although registering an
        // object with ID 0 is expected to leave the map unchanged.
        std::uniform_int_distribution<int32_t> keys(0, 40);
        uint64_t removed = 0;
        for (int step = 0; step < 20000; ++step)
        {
            const int32_t key = keys(random) * 2;
            Object* value = reinterpret_cast<Object*>(static_cast<uintptr_t>(random() % 3 + 1) * 16);
            switch (random() % 3)
            {
                case 0:
                    // The results are left unchecked on purpose of the count: insert and emplace
                    // both keep the first value, so the two sides stay alike and the count must
                    // not move.
                    map.Insert(key, value);
                    oracle.emplace(key, value);
                    break;
                case 1:
                    map.Erase(key);
                    // The oracle's erase returns 1 for a present key and 0 for a missing one,
                    // which is exactly what the map's count should grow by.
                    removed += oracle.erase(key);
                    break;
                default:
                {
                    auto found = oracle.find(key);
                    // Worked out before the map is touched. With key 8 holding 32, a call with 16
                    // must return false and leave the entry, and a call with 32 must remove it.
                    const bool own = found != oracle.end() && found->second == value;
                    ASSERT_EQ(own, map.EraseIfMapsTo(key, value)) << "step " << step;
                    if (own)
                    {
                        oracle.erase(found);
                        ++removed;
                    }
                    break;
                }
            }
            // Compared after each step rather than at the end, so that two miscounts cannot cancel
            // out.
            ASSERT_EQ(removed, map.GetErasureCount()) << "step " << step;
        }
        // Guards against an empty success: if hardly anything were removed, the comparisons above
        // would say little.
        EXPECT_GT(removed, 1000u);
    }

    TEST(InstanceIDMapTest, StartsWith131072BucketsAndGrowsWhenHalfFull)
    {
        // 65536 is half of 131072. The loop inserts keys 2 to 131072 and lands exactly on the
        // limit, and key 131074 is the entry that crosses it. Null values count as entries, since
        // the size depends on the keys.
        InstanceIDMap map;
        EXPECT_EQ(map.bucket_count(), 131072u);
        // Half full is still the same table; one more entry doubles it.
        for (int32_t i = 1; i <= 65536; ++i)
            map.Insert(i * 2, nullptr);
        EXPECT_EQ(map.bucket_count(), 131072u);
        map.Insert(65537 * 2, nullptr);
        EXPECT_EQ(map.bucket_count(), 262144u);
    }

    TEST(InstanceIDMapTest, ReservedKeysAreNeverStored)
    {
        InstanceIDMap map;
        Object* value = reinterpret_cast<Object*>(uintptr_t(64));
        EXPECT_FALSE(map.Insert(-1, value));
        EXPECT_FALSE(map.Insert(-2, value));
        EXPECT_EQ(map.size(), 0u);
        EXPECT_EQ(map.Find(-1), nullptr);
        EXPECT_EQ(map.Find(-2), nullptr);
        // Erasing a reserved key must be harmless too; the insert and lookup that follow show that
        // the map still works.
        map.Erase(-2);
        // -4 is the nearest even key below the reserved pair, so this catches a check that rejects
        // too wide a range of negative keys.
        EXPECT_TRUE(map.Insert(-4, value));
        EXPECT_EQ(map.Find(-4), value);
    }

    TEST(InstanceIDMapTest, JenkinsHashOfKnownValues)
    {
        // Values from an independent implementation of the six mixing steps.
        const struct
        {
            int32_t id;
            uint32_t hash;
        } cases[] = {
            { 0, 0x6b4ed927u }, { 2, 0xe267b84cu }, { -10002, 0xcbd28c1fu },
            { 10000, 0xf4d2674du }, { 0x7ffffffe, 0x034e4791u }, { INT32_MIN, 0x7e7b3c12u },
        };
        // The cases include zero, both signs and the two ends of the even 32-bit range, where a
        // signed shift or a wider intermediate type would give a different hash.
        InstanceIDHash hash;
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.id);
            EXPECT_EQ(hash(c.id), c.hash);
        }
    }

    // ------------------------------------------------------------------------------------------
    // Instance IDs

    TEST_F(ObjectTest, RunTimeIDsCountDownFromMinus10002AfterInitialisation)
    {
        // The counter belongs to the whole process, so its value is kept in order to leave a
        // suitable one behind at the end.
        const int32_t saved = ObjectInternal::GetInstanceIDCounter();
        // -10 is above -9999, which makes the initialisation move the counter to -10000. This
        // rewinds it, so the three IDs expected below must not be held by a live object from
        // another test.
        ObjectInternal::SetInstanceIDCounter(-10);
        Object::InitializeInstanceIDCounter();
        EXPECT_EQ(ObjectInternal::GetInstanceIDCounter(), -10000);

        std::vector<Object*> objects;
        for (int i = 0; i < 3; ++i)
            objects.push_back(CreateObjectOfClass(ClassID(EditorExtension), 0, kMemBaseObject, kCreateObjectDefault));
        // A new ID is the counter lowered by 2: -10000 gives -10002, then -10004 and -10006. The
        // step of 2 keeps run-time IDs even.
        EXPECT_EQ(objects[0]->GetInstanceID(), -10002);
        EXPECT_EQ(objects[1]->GetInstanceID(), -10004);
        EXPECT_EQ(objects[2]->GetInstanceID(), -10006);
        for (Object* object : objects)
            DeleteObjectImmediate(object);

        // Already below -9999: left alone.
        ObjectInternal::SetInstanceIDCounter(-20000);
        Object::InitializeInstanceIDCounter();
        EXPECT_EQ(ObjectInternal::GetInstanceIDCounter(), -20000);
        // Takes the lower of the two values so that later tests do not receive IDs already handed
        // out: a saved -10040 becomes -20000, while a saved -24000 is put back as it was.
        ObjectInternal::SetInstanceIDCounter(std::min(saved, -20000));
    }

    TEST_F(ObjectTest, CreationModes)
    {
        struct Case
        {
            const char* name;
            ObjectCreationMode mode;
            int32_t givenID;
            // Whether creation itself puts the object into the ID map. It is false just for a
            // given ID in the non-main-thread mode; a new ID is registered in that mode as well.
            bool registered;
        };
        const Case cases[] = {
            { "default, new ID", kCreateObjectDefault, 0, true },
            { "default, given ID", kCreateObjectDefault, 5000, true },
            { "no lock, new ID", kCreateObjectDefaultNoLock, 0, true },
            { "no lock, given ID", kCreateObjectDefaultNoLock, 5002, true },
            { "non-main thread, new ID", kCreateObjectFromNonMainThread, 0, true },
            { "non-main thread, given ID", kCreateObjectFromNonMainThread, 5004, false },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // Read anew for each case, because the cases without a given ID move the counter.
            const int32_t counterBefore = ObjectInternal::GetInstanceIDCounter();
            // In the no-lock mode the caller holds the creation lock around the call. It is
            // released before the checks, which go on to lock for themselves.
            if (c.mode == kCreateObjectDefaultNoLock)
                LockObjectCreation();
            Object* object = CreateObjectOfClass(ClassID(EditorExtension), c.givenID, kMemBaseObject, c.mode);
            if (c.mode == kCreateObjectDefaultNoLock)
                UnlockObjectCreation();
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(object->GetClassID(), ClassID(EditorExtension));
            EXPECT_EQ(object->GetMemoryLabel(), kMemBaseObject);
            if (c.givenID != 0)
            {
                EXPECT_EQ(object->GetInstanceID(), c.givenID);
                // A given ID must not use up a run-time ID.
                EXPECT_EQ(ObjectInternal::GetInstanceIDCounter(), counterBefore);
            }
            else
            {
                EXPECT_EQ(object->GetInstanceID(), counterBefore - 2);
                EXPECT_EQ(ObjectInternal::GetInstanceIDCounter(), counterBefore - 2);
            }
            EXPECT_EQ(Object::FindByInstanceID(object->GetInstanceID()), c.registered ? object : nullptr);
            if (!c.registered)
            {
                // Made on the loading thread: registered later by the persistent manager.
                Object::RegisterInstanceIDLocked(object);
                // The locked lookup pairs with the locked registration above, and the object can
                // then be deleted like those of the other cases.
                EXPECT_EQ(Object::FindByInstanceIDLocked(object->GetInstanceID()), object);
            }
            // Copied first, because the object cannot be asked for its ID once it is deleted.
            const int32_t id = object->GetInstanceID();
            DeleteObjectImmediate(object);
            EXPECT_EQ(Object::FindByInstanceID(id), nullptr);
        }
    }

    TEST_F(ObjectTest, CreateObjectOfClassWithoutUsableFactoryGivesNull)
    {
        const struct
        {
            const char* name;
            int classID;
        } cases[] = {
            { "unregistered", 7 },
            { "NetworkManager has no class", 156 },
            { "Object (no factory)", ClassID(Object) },
            { "abstract NamedObject", ClassID(NamedObject) },
            { "abstract GameManager", ClassID(GameManager) },
            { "abstract GlobalGameManager", ClassID(GlobalGameManager) },
            { "abstract LevelGameManager", ClassID(LevelGameManager) },
        };
        // A refused class must fail before an ID is assigned, so the counter has to be the same
        // after all the cases.
        const int32_t counterBefore = ObjectInternal::GetInstanceIDCounter();
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(CreateObjectOfClass(c.classID, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
        }
        EXPECT_EQ(ObjectInternal::GetInstanceIDCounter(), counterBefore);
    }

    // Two live objects may carry the same ID, but the map holds the first. Destruction must
    // therefore remove the entry just when it maps to the object being destroyed; erasing by ID
    // alone would make the surviving object impossible to find.
    TEST_F(ObjectTest, RegisterInstanceIDDoesNotReplaceAndDestroyingTheLoserKeepsTheWinner)
    {
        FakeObject* first = NewFakeObjectWithID(ClassID(EditorExtension), 7000);
        FakeObject* second = NewFakeObjectWithID(ClassID(EditorExtension), 7000);
        EXPECT_EQ(Object::FindByInstanceID(7000), first);
        DeleteObjectWithLabel(second);
        EXPECT_EQ(Object::FindByInstanceID(7000), first);
        DeleteObjectWithLabel(first);
        EXPECT_EQ(Object::FindByInstanceID(7000), nullptr);
    }

    TEST_F(ObjectTest, ReservedAndZeroIDsAreNotRegistered)
    {
        // 0 stands for no object, and -1 and -2 are the keys the map reserves. Such objects can
        // still exist and be deleted, they just cannot be found by ID.
        for (int32_t id : { 0, -1, -2 })
        {
            SCOPED_TRACE(id);
            const size_t sizeBefore = Object::GetInstanceIDMap()->size();
            FakeObject* object = NewFakeObject(ClassID(EditorExtension));
            object->SetInstanceID(id);
            Object::RegisterInstanceID(object);
            EXPECT_EQ(Object::GetInstanceIDMap()->size(), sizeBefore);
            EXPECT_EQ(Object::FindByInstanceID(id), nullptr);
            DeleteObjectWithLabel(object);
        }
    }

    TEST_F(ObjectTest, ConstructorDefaultsAndFlags)
    {
        Object* object = CreateObjectOfClass(ClassID(EditorExtension), 0, kMemBaseObject, kCreateObjectDefault);
        EXPECT_FALSE(object->IsPersistent());
        EXPECT_EQ(object->GetHideFlags(), 0);
        EXPECT_EQ(object->GetTemporaryFlags(), 0u);
        EXPECT_EQ(object->GetScriptHandle(), 0u);
        EXPECT_EQ(object->GetCachedScriptingObject(), nullptr);
        EXPECT_STREQ(object->GetName(), "");
        EXPECT_EQ(object->GetClassName(), "EditorExtension");
        EXPECT_FALSE(static_cast<EditorExtension*>(object)->IsPrefab());

        // Only the low four bits become hide flags; the temporary bits are independent.
        object->SetTemporaryFlags(0xA5);
        // 0x7B keeps its low four bits, 0xB. The value is set while the temporary flags hold 0xA5,
        // so that a spill from one field into the other would show.
        object->SetHideFlags(0x7B);
        EXPECT_EQ(object->GetHideFlags(), 0xB);
        EXPECT_EQ(object->GetTemporaryFlags(), 0xA5u);
        // 0x1FF is cut to its low eight bits, 0xFF. The ninth bit must not reach the hide flags,
        // which are read again below.
        object->SetTemporaryFlags(0x1FF);
        EXPECT_EQ(object->GetTemporaryFlags(), 0xFFu);
        EXPECT_EQ(object->GetHideFlags(), 0xB);
        DeleteObjectImmediate(object);
    }

    TEST_F(ObjectTest, NamedObjectName)
    {
        // The factory gives null for the abstract NamedObject, so the test derives a type of its
        // own and constructs it by hand.
        struct TestAsset : NamedObject
        {
            TestAsset(MemLabelId label) : NamedObject(label, kCreateObjectDefault) {}
        };
        // The block is allocated with the same label that the constructor receives, as
        // DeleteObjectWithLabel is later given nothing but the object.
        void* memory = MIREL_MALLOC(kMemBaseObject, sizeof(TestAsset));
        TestAsset* asset = new (memory) TestAsset(kMemBaseObject);
        // TestAsset does not declare a class ID of its own, so it answers with that of its base.
        EXPECT_EQ(asset->GetClassID(), ClassID(NamedObject));
        EXPECT_STREQ(asset->GetName(), "");
        asset->SetName("Grass texture with a name longer than the short-string buffer");
        // Keeps the address of the characters and not a copy of the text, for the comparison after
        // the second SetName.
        const char* storage = asset->GetName();
        EXPECT_STREQ(storage, "Grass texture with a name longer than the short-string buffer");
        asset->SetName("Grass texture with a name longer than the short-string buffer");
        // Compares addresses: setting an equal name must leave the existing string in place. The
        // name is too long for the short-string buffer, so the characters are in a separate
        // allocation.
        EXPECT_EQ(asset->GetName(), storage);
        asset->SetName("Rock");
        EXPECT_STREQ(asset->GetName(), "Rock");
        DeleteObjectWithLabel(asset);
    }

    // ------------------------------------------------------------------------------------------
    // Lookup, loading and references

    TEST_F(ObjectTest, LoadObjectForInstanceIDAsksThePersistentManagerOnlyForPositiveIDs)
    {
        // Relies on the slot being empty here, which holds because the fake manager clears it in
        // its destructor.
        EXPECT_EQ(LoadObjectForInstanceID(20000), nullptr);   // no persistent manager
        FakePersistentManager persistent;
        persistent.stored[20000] = ClassID(EditorExtension);
        // Stored although it is negative, so that the null result below can come just from the
        // sign of the ID and not from a missing entry.
        persistent.stored[-20002] = ClassID(EditorExtension);

        EXPECT_EQ(LoadObjectForInstanceID(0), nullptr);
        EXPECT_EQ(LoadObjectForInstanceID(-20002), nullptr);
        EXPECT_TRUE(persistent.mainThreadReads.empty());

        Object* loaded = LoadObjectForInstanceID(20000);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetInstanceID(), 20000);
        EXPECT_EQ(persistent.mainThreadReads, std::vector<int32_t>({ 20000 }));
        // A positive ID is passed on even if nothing is stored under it, and the manager's null
        // comes back. It stands after the check of the recorded reads, which expects 20000 alone.
        EXPECT_EQ(LoadObjectForInstanceID(20004), nullptr);
    }

    TEST_F(ObjectTest, LazyObjectReferenceResolvesOnceInPlace)
    {
        FakePersistentManager persistent;
        persistent.stored[30000] = ClassID(EditorExtension);
        // The factory builds no GameManager, so the fake manager falls back to a FakeObject with
        // that class ID. The load itself succeeds and the reference must reject the result by its
        // class.
        persistent.stored[30002] = ClassID(GameManager);   // not an EditorExtension
        Object* live = CreateObjectOfClass(ClassID(EditorExtension), 0, kMemBaseObject, kCreateObjectDefault);
        Object* destroyed = CreateObjectOfClass(ClassID(EditorExtension), 0, kMemBaseObject, kCreateObjectDefault);
        // Keeps the ID of an object that no longer exists. It is negative, so resolving it must
        // end at the failed map lookup.
        const int32_t destroyedID = destroyed->GetInstanceID();
        DeleteObjectImmediate(destroyed);

        struct Case
        {
            const char* name;
            bool setID;
            int32_t instanceID;
            // Used just when setID is false: 0 leaves the reference as constructed, and 1 is
            // reached through SetInstanceID(0).
            uintptr_t rawWord;
            bool expectLoaded;
            Object* expected;   // null, the live object, or (for loads) checked by ID
        };
        const Case cases[] = {
            { "word 0 is null", false, 0, 0, false, nullptr },
            { "word 1 is null", false, 0, 1, false, nullptr },
            { "live object", true, live->GetInstanceID(), 0, false, live },
            { "destroyed run-time object", true, destroyedID, 0, false, nullptr },
            { "stored object is loaded", true, 30000, 0, true, nullptr },
            { "stored object of the wrong class", true, 30002, 0, false, nullptr },
            { "unknown stored ID", true, 30004, 0, false, nullptr },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            LazyObjectReference<EditorExtension> reference;
            if (c.setID)
                reference.SetInstanceID(c.instanceID);
            else if (c.rawWord == 1)
                reference.SetInstanceID(0);   // 0 | 1
            // Must come before Get, which replaces the stored ID with the resolved pointer.
            EXPECT_EQ(reference.GetInstanceID(), c.setID ? c.instanceID : 0);
            EditorExtension* result = reference.Get();
            // A null result counts as resolved too, and the word is then 0.
            EXPECT_TRUE(reference.IsResolved());
            EXPECT_EQ(reference.GetWord(), reinterpret_cast<uintptr_t>(result));
            if (c.expectLoaded)
            {
                ASSERT_NE(result, nullptr);
                EXPECT_EQ(result->GetInstanceID(), c.instanceID);
            }
            else
                EXPECT_EQ(result, c.expected);
        }
        // Negative IDs never reach the persistent manager.
        for (int32_t id : persistent.mainThreadReads)
            EXPECT_GT(id, 0);
        // The objects loaded for 30000 and 30002 are not deleted here: the fake manager keeps them
        // in its list and deletes them when it goes out of scope.
        DeleteObjectImmediate(live);
    }

    TEST_F(ObjectTest, PPtrDereferenceChecksTheClass)
    {
        Object* extension = CreateObjectOfClass(ClassID(EditorExtension), 0, kMemBaseObject, kCreateObjectDefault);
        // Its C++ type is FakeObject and just its class ID says GameManager, so the check under
        // test has to go by class ID.
        FakeObject* manager = NewRegisteredFakeObject(ClassID(GameManager));
        PPtr<EditorExtension> good;
        good.SetInstanceID(extension->GetInstanceID());
        PPtr<EditorExtension> wrongClass;
        wrongClass.SetInstanceID(manager->GetInstanceID());
        PPtr<Object> any;
        any.SetInstanceID(manager->GetInstanceID());
        EXPECT_EQ(static_cast<Object*>(good.Get()), extension);
        EXPECT_EQ(wrongClass.Get(), nullptr);
        EXPECT_EQ(any.Get(), manager);
        EXPECT_TRUE(PPtr<Object>().IsNull());
        EXPECT_EQ(PPtr<Object>().Get(), nullptr);
        DeleteObjectImmediate(extension);
        DeleteObjectImmediate(manager);
        // The reference holds an ID and looks it up on each Get, so after the deletion it gives
        // null instead of a dangling pointer.
        EXPECT_EQ(good.Get(), nullptr);
    }

    TEST_F(ObjectTest, InstanceIDToObjectThreadSafeOffTheMainThread)
    {
        FakePersistentManager persistent;
        persistent.stored[40000] = ClassID(EditorExtension);
        FakeObject* live = NewRegisteredFakeObject(ClassID(EditorExtension));
        const int32_t liveID = live->GetInstanceID();

        Object* foundLive = nullptr;
        Object* foundStored = nullptr;
        // Starts as a non-null marker, so that the null checked below must have been written by
        // the worker.
        Object* foundZero = reinterpret_cast<Object*>(1);
        std::thread worker([&] {
            foundLive = InstanceIDToObjectThreadSafe(liveID);
            foundStored = InstanceIDToObjectThreadSafe(40000);
            foundZero = InstanceIDToObjectThreadSafe(0);
        });
        // The worker writes the results through references without a lock; they may be read just
        // after the join.
        worker.join();
        EXPECT_EQ(foundLive, live);
        ASSERT_NE(foundStored, nullptr);
        EXPECT_EQ(foundStored->GetInstanceID(), 40000);
        EXPECT_EQ(foundZero, nullptr);
        // Off the main thread the thread-safe load is used, not the main-thread read.
        EXPECT_EQ(persistent.threadSafeLoads, std::vector<int32_t>({ 40000 }));
        EXPECT_TRUE(persistent.mainThreadReads.empty());
        // Now in the map: the main thread finds it without loading.
        EXPECT_EQ(InstanceIDToObjectThreadSafe(40000), foundStored);
        EXPECT_TRUE(persistent.mainThreadReads.empty());
        // The object with ID 40000 is left to the fake manager, which deletes what it loaded.
        DeleteObjectImmediate(live);
    }

    TEST_F(ObjectTest, ClearLoadedInstanceIDs)
    {
        FakeObject* a = NewRegisteredFakeObject(ClassID(EditorExtension));
        FakeObject* b = NewFakeObjectWithID(ClassID(EditorExtension), 50000);
        // Two live IDs, two that name no live object, and zero. The array is changed in place: IDs
        // found in the map become 0, and the others keep their value and position.
        int32_t ids[] = { a->GetInstanceID(), 50002, 50000, 0, -3000002 };
        ClearLoadedInstanceIDs(ids, 5);
        EXPECT_EQ(std::vector<int32_t>(ids, ids + 5), std::vector<int32_t>({ 0, 50002, 0, 0, -3000002 }));
        DeleteObjectImmediate(a);
        DeleteObjectImmediate(b);
    }

    TEST_F(ObjectTest, DeleteObjectImmediateForgetsPersistentObjectsFirst)
    {
        FakePersistentManager persistent;
        // Null is accepted and does nothing. The fake manager is already installed, so an unwanted
        // call to it would appear in the record checked below.
        DeleteObjectImmediate(nullptr);
        FakeObject* runtime = NewRegisteredFakeObject(ClassID(EditorExtension));
        FakeObject* stored = NewFakeObjectWithID(ClassID(EditorExtension), 60000);
        stored->SetIsPersistent(true);
        DeleteObjectImmediate(runtime);
        DeleteObjectImmediate(stored);
        // Exactly one call, with mode 0: the run-time object was not marked persistent and must
        // not reach the manager.
        EXPECT_EQ(persistent.unpersisted, (std::vector<std::pair<int32_t, int>> { { 60000, 0 } }));
        EXPECT_EQ(Object::FindByInstanceID(60000), nullptr);
    }

    TEST_F(ObjectTest, FindAllDerivedObjectsAgainstFilteredOracle)
    {
        // Fakes carry the class ID alone, so abstract classes can take part, and the mix covers
        // several levels of the class hierarchy.
        const int classes[] = { ClassID(EditorExtension), ClassID(NamedObject), ClassID(GameManager), ClassID(TimeManager),
                                ClassID(LevelGameManager), ClassID(Behaviour), ClassID(MonoBehaviour), ClassID(Transform) };
        std::vector<Object*> created;
        std::mt19937 random(99);
        for (int i = 0; i < 200; ++i)
            created.push_back(NewRegisteredFakeObject(classes[random() % 8]));

        // Object matches everything in the map, while Camera is not among the classes created here
        // and tests a base with few matches or none.
        for (int base : { ClassID(Object), ClassID(EditorExtension), ClassID(GameManager), ClassID(Behaviour), ClassID(MonoBehaviour), ClassID(Camera) })
        {
            SCOPED_TRACE(base);
            // Other tests' objects may be alive too: compare against the whole map.
            std::vector<int32_t> expected;
            for (const auto& [id, object] : *Object::GetInstanceIDMap())
                if (Object::IsDerivedFromClassID(object->GetClassID(), base))
                    expected.push_back(id);
            // The map is walked in bucket order, so the expected IDs need sorting before they can
            // be compared with the sorted results.
            std::sort(expected.begin(), expected.end());

            dynamic_array<int32_t> ids;
            EXPECT_EQ(Object::FindAllDerivedObjectIDs(base, &ids, true), static_cast<int>(expected.size()));
            EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), expected);

            dynamic_array<Object*> objects;
            EXPECT_EQ(Object::FindAllDerivedObjects(base, &objects, true), static_cast<int>(expected.size()));
            std::vector<int32_t> objectIDs;
            for (Object* object : objects)
                objectIDs.push_back(object->GetInstanceID());
            // With the sort flag set, objects must come in ascending order of instance ID, the
            // same order as the ID query.
            EXPECT_EQ(objectIDs, expected);

            // With a null array the functions just count, whichever way the sort flag is set.
            EXPECT_EQ(Object::FindAllDerivedObjects(base, nullptr, false), static_cast<int>(expected.size()));
            EXPECT_EQ(Object::FindAllDerivedObjectIDs(base, nullptr, true), static_cast<int>(expected.size()));
        }
        for (Object* object : created)
            DeleteObjectImmediate(object);
    }

    // ------------------------------------------------------------------------------------------
    // Bound script object

    TEST_F(ObjectTest, ScriptObjectBindingAndRelease)
    {
        FakeScriptingBridge bridge;
        Object* object = CreateObjectOfClass(ClassID(EditorExtension), 0, kMemBaseObject, kCreateObjectDefault);
        ScriptingObjectPtr managed = FakeManagedObject(0);
        // Filled in by hand, because reading a missing key of this map also gives null. With a
        // real pointer there first, the later null shows that unbinding cleared it.
        bridge.cachedPointers[managed] = object;

        object->SetScriptObject(managed);
        // Stops the test here, as the fake's handles start at 1 and at() would throw for 0.
        ASSERT_NE(object->GetScriptHandle(), 0u);
        EXPECT_EQ(object->GetCachedScriptingObject(), managed);
        EXPECT_TRUE(bridge.live.at(object->GetScriptHandle()).pinned);

        object->SetScriptObject(nullptr);
        EXPECT_EQ(object->GetScriptHandle(), 0u);
        EXPECT_EQ(object->GetCachedScriptingObject(), nullptr);
        EXPECT_EQ(bridge.cachedPointers[managed], nullptr);
        EXPECT_TRUE(bridge.live.empty());

        // Destroying a bound object clears the managed side and frees the handle.
        object->SetScriptObject(managed);
        // Set again, since the unbinding above cleared it and the check after the deletion needs a
        // non-null start.
        bridge.cachedPointers[managed] = object;
        DeleteObjectImmediate(object);
        EXPECT_EQ(bridge.cachedPointers[managed], nullptr);
        EXPECT_TRUE(bridge.live.empty());
        // The fake records here each free of a handle that is not live, so an empty list rules out
        // a double free.
        EXPECT_TRUE(bridge.badFrees.empty());
    }

    TEST_F(ObjectTest, RebindingFreesTheEarlierHandle)
    {
        FakeScriptingBridge bridge;
        Object* object = CreateObjectOfClass(ClassID(EditorExtension), 0, kMemBaseObject, kCreateObjectDefault);
        object->SetScriptObject(FakeManagedObject(1));
        // Bound again without unbinding first: the fake hands out a second handle, and the first
        // has to be freed in the same call. One live handle whose target is object 2 proves both.
        object->SetScriptObject(FakeManagedObject(2));
        EXPECT_EQ(bridge.live.size(), 1u);
        EXPECT_EQ(bridge.live.begin()->second.target, FakeManagedObject(2));
        DeleteObjectImmediate(object);
        EXPECT_TRUE(bridge.live.empty());
        EXPECT_TRUE(bridge.badFrees.empty());
    }

    TEST_F(ObjectTest, WeakAndStrongScriptHandles)
    {
        FakeScriptingBridge bridge;
        Object* survivor = CreateObjectOfClass(ClassID(EditorExtension), 0, kMemBaseObject, kCreateObjectDefault);
        Object* collected = CreateObjectOfClass(ClassID(EditorExtension), 0, kMemBaseObject, kCreateObjectDefault);
        Object* unbound = CreateObjectOfClass(ClassID(EditorExtension), 0, kMemBaseObject, kCreateObjectDefault);
        survivor->SetScriptObject(FakeManagedObject(3));
        collected->SetScriptObject(FakeManagedObject(4));
        bridge.cachedPointers[FakeManagedObject(3)] = survivor;
        bridge.cachedPointers[FakeManagedObject(4)] = collected;

        // The unbound object goes through the same calls to show that an object without a handle
        // stays at 0 and no handle is made for it.
        for (Object* object : { survivor, collected, unbound })
            object->MakeScriptHandleWeak();
        EXPECT_EQ(unbound->GetScriptHandle(), 0u);
        for (Object* object : { survivor, collected })
        {
            // A weak handle does not keep its target alive, so a cached raw pointer could outlast
            // the managed object and has to be dropped.
            EXPECT_EQ(object->GetCachedScriptingObject(), nullptr);
            ASSERT_NE(object->GetScriptHandle(), 0u);
            EXPECT_TRUE(bridge.live.at(object->GetScriptHandle()).weak);
        }
        // The link from the managed side is cut as well, so that neither side holds a raw pointer
        // to the other while the handle is weak.
        EXPECT_EQ(bridge.cachedPointers[FakeManagedObject(3)], nullptr);
        EXPECT_EQ(bridge.live.size(), 2u);   // only the two weak handles

        // A second weak call replaces the weak handle instead of leaking it.
        survivor->MakeScriptHandleWeak();
        EXPECT_EQ(bridge.live.size(), 2u);

        // From now on the fake gives null for the target of this handle although the handle itself
        // is still live, as after a garbage collection.
        bridge.collected.insert(FakeManagedObject(4));
        // Three outcomes: a reachable target is pinned again and cached, a collected one gives
        // false and its weak handle is freed, and an object without a handle gives false.
        EXPECT_TRUE(survivor->MakeScriptHandleStrong());
        EXPECT_FALSE(collected->MakeScriptHandleStrong());
        EXPECT_FALSE(unbound->MakeScriptHandleStrong());
        EXPECT_EQ(survivor->GetCachedScriptingObject(), FakeManagedObject(3));
        EXPECT_TRUE(bridge.live.at(survivor->GetScriptHandle()).pinned);
        EXPECT_EQ(collected->GetScriptHandle(), 0u);
        EXPECT_EQ(collected->GetCachedScriptingObject(), nullptr);
        // Just the survivor's pinned handle remains; both weak handles are gone, including the one
        // whose target was collected.
        EXPECT_EQ(bridge.live.size(), 1u);

        // Covers deletion in three states: strongly bound, released after collection, and not
        // bound at all.
        for (Object* object : { survivor, collected, unbound })
            DeleteObjectImmediate(object);
        EXPECT_TRUE(bridge.live.empty());
        EXPECT_TRUE(bridge.badFrees.empty());
    }

    TEST_F(ObjectTest, NullBridgeWithoutScriptingRuntime)
    {
        // No fake bridge is declared in this case, so these calls run against whatever stands in
        // when none is set. They must do nothing and report failure without crashing.
        Object* object = CreateObjectOfClass(ClassID(EditorExtension), 0, kMemBaseObject, kCreateObjectDefault);
        object->MakeScriptHandleWeak();
        EXPECT_FALSE(object->MakeScriptHandleStrong());
        EXPECT_EQ(ScriptingGCHandleGetTarget(0), nullptr);
        DeleteObjectImmediate(object);
    }

    TEST_F(ObjectTest, DisableImmediateDestructionFlag)
    {
        EXPECT_FALSE(GetDisableImmediateDestruction());
        SetDisableImmediateDestruction(true);
        EXPECT_TRUE(GetDisableImmediateDestruction());
        // Also puts the process-wide flag back, so that later tests find it off.
        SetDisableImmediateDestruction(false);
        EXPECT_FALSE(GetDisableImmediateDestruction());
    }

    // ------------------------------------------------------------------------------------------
    // Threads: creation and deletion off the main thread always take the lock.

    TEST_F(ObjectTest, ConcurrentCreationAndDeletionGiveUniqueIDs)
    {
        constexpr int kThreads = 4;
        constexpr int kPerThread = 2000;
        // Sized before the threads start: each thread appends to its own inner list, so the lists
        // need no lock and the outer vector does not move.
        std::vector<std::vector<int32_t>> ids(kThreads);
        std::vector<std::thread> threads;
        const size_t sizeBefore = Object::GetInstanceIDMap()->size();
        for (int t = 0; t < kThreads; ++t)
        {
            // The index is captured by value, because the loop goes on changing it while the
            // thread runs.
            threads.emplace_back([t, &ids] {
                std::vector<Object*> mine;
                for (int i = 0; i < kPerThread; ++i)
                {
                    Object* object = CreateObjectOfClass(ClassID(EditorExtension), 0, kMemBaseObject, kCreateObjectDefault);
                    ids[t].push_back(object->GetInstanceID());
                    // Other threads are changing the map at this moment, so the lookup has to be
                    // the one that takes the lock.
                    if (Object::FindByInstanceIDLocked(object->GetInstanceID()) != object)
                        ids[t].push_back(0);   // reported below as a duplicate or zero ID
                    // Objects with odd i are deleted at once and the others after the loop, 1000
                    // each per thread, so that deletions run alongside creations in the other
                    // threads.
                    if (i % 2)
                        DeleteObjectImmediate(object);
                    else
                        mine.push_back(object);
                }
                for (Object* object : mine)
                    DeleteObjectImmediate(object);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        std::set<int32_t> unique;
        for (const auto& list : ids)
            for (int32_t id : list)
            {
                EXPECT_NE(id, 0);
                EXPECT_EQ(id % 2, 0);
                unique.insert(id);
            }
        // 4 times 2000 gives 8000 different IDs, although half of the objects were deleted early.
        // An ID given out twice would make the set smaller.
        EXPECT_EQ(unique.size(), static_cast<size_t>(kThreads * kPerThread));
        EXPECT_EQ(Object::GetInstanceIDMap()->size(), sizeBefore);
    }
}
