/*
 * Drives GarbageCollectSharedAssets on small object graphs and checks, by instance ID, which
 * objects stay in memory and which are unloaded. Objects are linked through serialized PPtr
 * fields, and the graphs hang from scene game objects, manager slots, hide flags or managed
 * references. Fixture helpers build the objects and record their IDs, a collection runs, and
 * lookups afterwards compare the result with a table of expectations. Tests change shared engine
 * state such as manager slots and script services, so that state has to be put back before
 * clean-up. The last test adds a file on disk to show that unloaded objects can be loaded again.
 */
#include "Runtime/Misc/GarbageCollect/GarbageCollectSharedAssets.h"

#include "Runtime/BaseClasses/GameObjects/Component.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/GameObjectUtility/ScriptComponentServices.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace DataBuilder;

// Test classes at IDs the engine leaves free.
constexpr int kTestHolderClassID = 206;
constexpr int kTestLeafAssetClassID = 208;
constexpr int kTestManagerClassID = 209;

// A component that references one object.
class TestHolder : public Component
{
public:
    static constexpr int kClassID = kTestHolderClassID;
    TestHolder(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return kClassID; }
    DECLARE_OBJECT_SERIALIZE()

    PPtr<Object> m_Target;
};

// Visits the base fields first, then m_Target. This function is where generic code gets to see the
// reference, so the tests that expect a held object to survive depend on m_Target being
// transferred here.
template<class TransferFunction>
void TestHolder::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_Target, "m_Target");
}
IMPLEMENT_OBJECT_SERIALIZE(TestHolder)

// An asset that never references others (like a texture): its m_Other is not followed.
class TestLeafAsset : public NamedObject
{
public:
    static constexpr int kClassID = kTestLeafAssetClassID;
    TestLeafAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    int GetClassID() const override { return kClassID; }
    // Mark gives an object that answers true both kGCReached and kGCDone at once and does not
    // queue it, so nothing is reached through m_Other even though Transfer lists it.
    bool HasNoObjectReferences() const override { return true; }
    DECLARE_OBJECT_SERIALIZE()

    PPtr<Object> m_Other;
};

template<class TransferFunction>
void TestLeafAsset::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Other, "m_Other");
}
IMPLEMENT_OBJECT_SERIALIZE(TestLeafAsset)

// A global manager that references one object.
class TestManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = kTestManagerClassID;
    TestManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    int GetClassID() const override { return kClassID; }
    DECLARE_OBJECT_SERIALIZE()

    PPtr<Object> m_Target;
};

template<class TransferFunction>
void TestManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Target, "m_Target");
}
IMPLEMENT_OBJECT_SERIALIZE(TestManager)

namespace
{
    void RegisterCollectorTestClasses()
    {
        // The ID, base, size and factory in a call must all describe the same class. The fixture
        // helpers pass just the ID to CreateObjectOfClass and static_cast the result without a
        // check, so a mismatched entry would give them a pointer of the wrong type.
        Object::RegisterClassInfo(kTestHolderClassID, ClassID(Component), "TestHolder", sizeof(TestHolder), &ProduceObject<TestHolder>, false);
        Object::RegisterClassInfo(kTestLeafAssetClassID, ClassID(NamedObject), "TestLeafAsset", sizeof(TestLeafAsset), &ProduceObject<TestLeafAsset>, false);
        Object::RegisterClassInfo(kTestManagerClassID, ClassID(GlobalGameManager), "TestManager", sizeof(TestManager), &ProduceObject<TestManager>, false);
    }

    void InitializeCollectorTests()
    {
        // The function-local static makes the registration run once per process, although each
        // test constructs the fixture and comes through here. InitializeSerializeTests is called
        // every time and has to come after it.
        static const bool registered = [] {
            ::RegisterClass(kTestHolderClassID, &RegisterCollectorTestClasses, nullptr, nullptr, nullptr);
            return true;
        }();
        (void)registered;
        InitializeSerializeTests();
    }

    // The managed side: a managed object survives a collection while a pinned handle holds it or
    // managed code references it (referenced); everything else held only weakly is collected.
    class FakeManagedServices : public NullScriptComponentServices
    {
    public:
        // Installs itself as the global script services for as long as it lives; the destructor
        // sets them back to null. The bridge is held by reference, so it must be declared before
        // this object and outlive it.
        explicit FakeManagedServices(FakeScriptingBridge& bridge) : m_Bridge(bridge) { SetScriptComponentServices(this); }
        ~FakeManagedServices() override { SetScriptComponentServices(nullptr); }

        // Takes two passes because one object can have several handles. If object 8 had a weak and
        // a pinned handle, a single pass could meet the weak one first and collect it wrongly. The
        // first pass therefore gathers all pinned targets, and the second collects a target that
        // is neither pinned nor in referenced. Handles stay in live; the result is just the entry
        // in collected.
        void CollectGarbage() override
        {
            ++collections;
            std::set<ScriptingObjectPtr> pinned;
            for (const auto& [handle, entry] : m_Bridge.live)
                if (!entry.weak)
                    pinned.insert(entry.target);
            for (const auto& [handle, entry] : m_Bridge.live)
                if (pinned.count(entry.target) == 0 && referenced.count(entry.target) == 0)
                    m_Bridge.collected.insert(entry.target);
        }
        // Records the request and creates nothing, so a test can check which components were asked
        // for but the component gets no new managed object from this fake.
        void RebuildScriptInstance(Component& component) override { rebuilt.push_back(component.GetInstanceID()); }
        // Notes the component before deciding, so a refused one appears in prepared as well.
        // Returning false means the component must stay loaded.
        bool PrepareUnload(Component& component) override
        {
            prepared.push_back(component.GetInstanceID());
            return refuseUnload.count(component.GetInstanceID()) == 0;
        }

        // Managed objects treated as reachable from managed code. Tests fill it by hand, and an
        // entry protects its object even if every handle to it is weak.
        std::set<ScriptingObjectPtr> referenced;
        // Instance IDs of components for which PrepareUnload answers false.
        std::set<int32_t> refuseUnload;
        std::vector<int32_t> rebuilt;
        std::vector<int32_t> prepared;
        int collections = 0;

    private:
        FakeScriptingBridge& m_Bridge;
    };

    class GarbageCollectSharedAssetsTest : public ::testing::Test
    {
    protected:
        // The test classes are registered before the engine starts (also when a persistent
        // manager fixture is built next).
        GarbageCollectSharedAssetsTest() { InitializeCollectorTests(); }
        void SetUp() override
        {
            // Whatever engine start-up left unreferenced goes in a first run, so that the counts
            // of a test are its own.
            LogCapture capture;
            GarbageCollectSharedAssets();
        }
        // Works from IDs, looked up afresh each time, because a collection may already have
        // deleted the object and a stored pointer would dangle. Game objects go first, together
        // with their components, so that no component is deleted on its own while its game object
        // still lists it. The second pass deletes what is left, such as assets and scripts without
        // a game object.
        void TearDown() override
        {
            for (int32_t id : m_Made)
                if (Object* o = Object::FindByInstanceID(id); o != nullptr && o->GetClassID() == ClassID(GameObject))
                    UnloadGameObjectAndComponents(static_cast<GameObject&>(*o));
            for (int32_t id : m_Made)
                if (Object* o = Object::FindByInstanceID(id))
                    DeleteObjectWithLabel(o);
        }

        // The referenced asset has to exist first, so chains are built from their end towards
        // their head. A cycle needs m_Other of its first member to be set afterwards.
        TestAsset* Asset(int value, Object* other = nullptr)
        {
            TestAsset* asset = static_cast<TestAsset*>(CreateObjectOfClass(kTestAssetClassID, 0, kMemBaseObject, kCreateObjectDefault));
            asset->m_Value = value;
            asset->m_Other = PPtr<Object>(other);
            m_Made.push_back(asset->GetInstanceID());
            return asset;
        }
        TestLeafAsset* Leaf(Object* other)
        {
            TestLeafAsset* leaf = static_cast<TestLeafAsset*>(CreateObjectOfClass(kTestLeafAssetClassID, 0, kMemBaseObject, kCreateObjectDefault));
            leaf->m_Other = PPtr<Object>(other);
            m_Made.push_back(leaf->GetInstanceID());
            return leaf;
        }
        // The game object gets a Transform as its first component, which is why tests find it at
        // index 0. Prefabs are made here too and then turned persistent by the caller.
        GameObject& Scene(const char* name)
        {
            GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
            m_Made.push_back(gameObject.GetInstanceID());
            return gameObject;
        }
        // Adds a new holder on each call, so one game object can reference several targets through
        // separate components.
        TestHolder& Hold(GameObject& gameObject, Object* target)
        {
            TestHolder* holder = static_cast<TestHolder*>(CreateObjectOfClass(kTestHolderClassID, 0, kMemBaseObject, kCreateObjectDefault));
            holder->m_Target = PPtr<Object>(target);
            gameObject.AddComponentInternal(holder);
            m_Made.push_back(holder->GetInstanceID());
            return *holder;
        }
        // With a null game object the script stays unattached, so no game object can keep it
        // alive. No managed object is bound here; tests do that with SetScriptObject.
        Component& Script(GameObject* gameObject)
        {
            Component* script = static_cast<Component*>(CreateObjectOfClass(ClassID(MonoBehaviour), 0, kMemBaseObject, kCreateObjectDefault));
            if (gameObject != nullptr)
                gameObject->AddComponentInternal(script);
            m_Made.push_back(script->GetInstanceID());
            return *script;
        }
        static bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
        // Looks only at objects in memory. InstanceIDToObject would load a stored object and so
        // change the very thing being tested.
        static bool Loaded(int32_t id) { return Object::FindByInstanceID(id) != nullptr; }

        // IDs of the objects made through the helpers or added by a test, in order of creation.
        // Entries whose object has been unloaded stay in the list and are skipped in TearDown.
        std::vector<int32_t> m_Made;
    };

    // One expectation about an object after a collection. It carries the ID and no pointer, since
    // the object may be gone when it is checked.
    struct Survival
    {
        const char* name;
        int32_t id;
        bool kept;
    };

    void ExpectSurvival(const std::vector<Survival>& cases)
    {
        // Uses EXPECT with the case name in the trace, so one wrong object does not hide the
        // results of the others and each failure says which object it concerns.
        for (const Survival& c : cases)
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(Object::FindByInstanceID(c.id) != nullptr, c.kept);
        }
    }

    TEST_F(GarbageCollectSharedAssetsTest, KeepsWhatRootsReachAndUnloadsTheRest)
    {
        // Scene -> holder -> chain a -> b -> c.
        TestAsset* c = Asset(3);
        TestAsset* b = Asset(2, c);
        TestAsset* a = Asset(1, b);
        GameObject& scene = Scene("Scene");
        TestHolder& holder = Hold(scene, a);
        // An unreferenced cycle.
        TestAsset* x = Asset(10);
        TestAsset* y = Asset(11, x);
        x->m_Other = PPtr<Object>(y);
        // A material and its texture, used by nothing.
        TestLeafAsset* texture = Leaf(nullptr);
        TestAsset* material = Asset(21, texture);
        // A texture the scene uses: kept, but what it would reference is not followed.
        TestAsset* behindLeaf = Asset(30);
        TestLeafAsset* usedTexture = Leaf(behindLeaf);
        Hold(scene, usedTexture);
        // Protected by its hide flags, with what it references.
        TestAsset* protectedTarget = Asset(40);
        TestAsset* protectedRoot = Asset(41, protectedTarget);
        protectedRoot->SetHideFlags(4);
        // A prefab (persistent game object) nothing references, and one the scene references.
        TestAsset* prefabTarget = Asset(50);
        GameObject& prefab = Scene("Prefab");
        prefab.SetIsPersistent(true);
        TestHolder& prefabHolder = Hold(prefab, prefabTarget);
        TestAsset* usedPrefabTarget = Asset(60);
        GameObject& usedPrefab = Scene("UsedPrefab");
        usedPrefab.SetIsPersistent(true);
        TestHolder& usedPrefabHolder = Hold(usedPrefab, usedPrefabTarget);
        Hold(scene, &usedPrefab);
        // Read now because the prefab is expected to be unloaded, after which its components could
        // not be asked for their IDs.
        const int32_t prefabTransform = prefab.GetComponentPtrAtIndex(0)->GetInstanceID();

        const std::vector<Survival> cases = {
            { "scene game object", scene.GetInstanceID(), true },
            { "scene component", holder.GetInstanceID(), true },
            { "scene transform", scene.GetComponentPtrAtIndex(0)->GetInstanceID(), true },
            { "chain head", a->GetInstanceID(), true },
            { "chain middle", b->GetInstanceID(), true },
            { "chain end", c->GetInstanceID(), true },
            { "cycle x", x->GetInstanceID(), false },
            { "cycle y", y->GetInstanceID(), false },
            { "unused material", material->GetInstanceID(), false },
            { "texture of unused material", texture->GetInstanceID(), false },
            { "used texture", usedTexture->GetInstanceID(), true },
            { "behind a texture", behindLeaf->GetInstanceID(), false },
            { "protected root", protectedRoot->GetInstanceID(), true },
            { "referenced by protected root", protectedTarget->GetInstanceID(), true },
            { "unused prefab", prefab.GetInstanceID(), false },
            { "unused prefab component", prefabHolder.GetInstanceID(), false },
            { "unused prefab transform", prefabTransform, false },
            { "unused prefab target", prefabTarget->GetInstanceID(), false },
            { "used prefab", usedPrefab.GetInstanceID(), true },
            { "used prefab component", usedPrefabHolder.GetInstanceID(), true },
            { "used prefab target", usedPrefabTarget->GetInstanceID(), true },
        };
        // The table must list every object this test expects to lose, because the printed count is
        // compared with its false entries: two in the cycle, the material and its texture, the
        // asset behind the used texture, and four for the unused prefab, which makes 9. Objects
        // that are kept may be left out, as the holders for usedTexture and usedPrefab are.
        int expectedUnloaded = 0;
        for (const Survival& s : cases)
            expectedUnloaded += s.kept ? 0 : 1;

        LogCapture capture;
        ConsoleCapture console;
        GarbageCollectSharedAssets();
        const std::string printed = console.Stop();
        ExpectSurvival(cases);
        // Counted after the collection and before anything else is created, so that it matches the
        // number of loaded objects in the message.
        const int loaded = static_cast<int>(Object::GetInstanceIDMap()->size());
        EXPECT_TRUE(Contains(printed, "Unloading " + std::to_string(expectedUnloaded) + " unused Assets to reduce memory usage. Loaded Objects now: " + std::to_string(loaded) + "."));
        EXPECT_FALSE(capture.Contains("BUG"));
        EXPECT_TRUE(Contains(printed, " ms.\n")) << printed;

        // The game managers are roots.
        for (int slot = 0; slot < kManagerSlotCount; ++slot)
            if (GameManager* manager = FindGameManager(slot))
            {
                SCOPED_TRACE(slot);
                EXPECT_EQ(Object::FindByInstanceID(manager->GetInstanceID()), manager);
            }

        // Nothing left to unload: the count is 0, and the marking bits are fresh each run.
        ConsoleCapture again;
        GarbageCollectSharedAssets();
        EXPECT_TRUE(Contains(again.Stop(), "\nUnloading 0 unused Assets"));
        ExpectSurvival(cases);

        // Once the scene lets go of the chain, it goes.
        const int32_t headID = a->GetInstanceID();
        // Both IDs are read while the chain is still loaded. After the next run the pointers a and
        // c are no longer valid.
        const int32_t endID = c->GetInstanceID();
        holder.m_Target = PPtr<Object>();
        GarbageCollectSharedAssets();
        ExpectSurvival({ { "released head", headID, false }, { "released end", endID, false } });
    }

    TEST_F(GarbageCollectSharedAssetsTest, ManagersAreRootsButResourcePathsKeepNothing)
    {
        // The slots are global to the process, so their occupants are saved here and put back
        // before the test ends.
        GameManager* previousAudio = FindGameManager(kAudioManagerSlot);
        GameManager* previousResources = FindGameManager(kResourceManagerSlot);
        TestManager* manager = static_cast<TestManager*>(CreateObjectOfClass(kTestManagerClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Made.push_back(manager->GetInstanceID());
        TestAsset* end = Asset(2);
        TestAsset* managed = Asset(1, end);
        manager->m_Target = PPtr<Object>(managed);
        // The slot serves as a place to make the test manager a root. No game object references
        // it, so its own survival and that of managed and end come from the slot alone.
        SetGameManager(kAudioManagerSlot, manager);
        ResourceManager* resources = static_cast<ResourceManager*>(CreateObjectOfClass(ClassID(ResourceManager), 0, kMemBaseObject, kCreateObjectDefault));
        m_Made.push_back(resources->GetInstanceID());
        TestAsset* resource = Asset(3);
        // The container entry is an ordinary PPtr, and the resource manager itself is kept by its
        // slot. The asset is still expected to go, which shows that being listed under a resource
        // path does not count as a use.
        resources->GetContainer().insert({ "resource", PPtr<Object>(resource) });
        SetGameManager(kResourceManagerSlot, resources);

        const int32_t managerID = manager->GetInstanceID();
        const int32_t managedID = managed->GetInstanceID();
        const int32_t resourceID = resource->GetInstanceID();
        GarbageCollectSharedAssets();
        ExpectSurvival({
            { "manager", managerID, true },
            { "referenced by manager", managedID, true },
            { "end of the manager's chain", end->GetInstanceID(), true },
            { "resource manager", resources->GetInstanceID(), true },
            { "asset only the resource paths name", resourceID, false },
        });

        // The slots are restored before the second run, which turns the test manager into an
        // ordinary unreferenced object that the run can unload. It also keeps the slots from
        // pointing at objects that the collection or TearDown deletes.
        SetGameManager(kAudioManagerSlot, previousAudio);
        SetGameManager(kResourceManagerSlot, previousResources);
        GarbageCollectSharedAssets();
        ExpectSurvival({ { "manager out of its slot", managerID, false }, { "its target", managedID, false } });
    }

    TEST_F(GarbageCollectSharedAssetsTest, MarkOnlyQueuesObjectsThatReferenceOthers)
    {
        TestLeafAsset* leaf = Leaf(nullptr);
        TestAsset* asset = Asset(2, leaf);
        // Both objects start with cleared flags because the checks below compare the whole set of
        // collector bits, not single ones.
        leaf->SetTemporaryFlags(0);
        asset->SetTemporaryFlags(0);
        GarbageCollector collector;
        collector.Mark(*leaf);
        collector.Mark(*asset);
        EXPECT_EQ(GetGarbageCollectorBits(*leaf), uint32_t(kGCReached | kGCDone));
        // Reached but not done: the asset may reference others, so it waits in the queue until its
        // fields have been visited.
        EXPECT_EQ(GetGarbageCollectorBits(*asset), uint32_t(kGCReached));
        // Two objects were marked but the queue never held more than one, so the leaf did not
        // enter it.
        EXPECT_EQ(collector.GetPendingHighWater(), 1u);
        // References to nothing or to absent objects are ignored and returned unchanged.
        EXPECT_EQ(collector.VisitInstanceID(0, 0), 0);
        EXPECT_EQ(collector.VisitInstanceID(123456, 0), 123456);
        EXPECT_EQ(collector.GetPendingHighWater(), 1u);
        // The root list is empty, so the asset can become done here only because Mark left it
        // pending.
        collector.Traverse(dynamic_array<Object*>());
        EXPECT_EQ(GetGarbageCollectorBits(*asset), uint32_t(kGCReached | kGCDone));
    }

    TEST_F(GarbageCollectSharedAssetsTest, ReferenceChainsDeeperThanTheCallStackCouldHold)
    {
        // A walk that recursed once per link would need 20 MB of stack at just 100 bytes a frame,
        // so a chain this long passes only if pending objects are kept in a separate queue.
        constexpr int kDepth = 200000;
        TestAsset* head = nullptr;
        std::vector<int32_t> chain;
        for (int i = 0; i < kDepth; ++i)
        {
            // Each new asset references the previous one. The asset with value 0 is the end of the
            // chain and the last one made, with value 199999, is its head.
            head = Asset(i, head);
            chain.push_back(head->GetInstanceID());
        }
        GameObject& scene = Scene("Scene");
        TestHolder& holder = Hold(scene, head);

        GarbageCollectSharedAssets();
        // Counts the survivors and compares once, so a failure gives one number and not up to
        // 200000 messages.
        int kept = 0;
        for (int32_t id : chain)
            kept += Loaded(id) ? 1 : 0;
        EXPECT_EQ(kept, kDepth);

        // This is the one reference from the scene into the chain. Dropping it releases every
        // link, while the scene object and its components stay, so the printed count is exactly
        // kDepth.
        holder.m_Target = PPtr<Object>();
        ConsoleCapture console;
        GarbageCollectSharedAssets();
        const std::string printed = console.Stop();
        kept = 0;
        for (int32_t id : chain)
            kept += Loaded(id) ? 1 : 0;
        EXPECT_EQ(kept, 0);
        EXPECT_TRUE(Contains(printed, "Unloading " + std::to_string(kDepth) + " unused Assets"));
    }

    TEST_F(GarbageCollectSharedAssetsTest, ManagedReferencesKeepObjectsAlive)
    {
        // The order of these two matters: locals are destroyed in reverse, so the services, which
        // refer to the bridge, go first.
        FakeScriptingBridge bridge;
        FakeManagedServices managed(bridge);

        // A prefab that only managed code references, with what it references.
        TestAsset* prefabTarget = Asset(1);
        GameObject& prefab = Scene("Prefab");
        prefab.SetIsPersistent(true);
        TestHolder& prefabHolder = Hold(prefab, prefabTarget);
        prefab.SetScriptObject(FakeManagedObject(1));
        managed.referenced.insert(FakeManagedObject(1));
        // Its script component's managed instance is gone: rebuilt, the component stays.
        Component& prefabScript = Script(&prefab);
        // Object 2 is not added to referenced, so the fake collects it once its handle is weak,
        // while the component itself stays reachable through the prefab.
        prefabScript.SetScriptObject(FakeManagedObject(2));
        // An asset whose wrapper managed code references, and one whose wrapper it dropped.
        TestAsset* wrappedTarget = Asset(3);
        TestAsset* wrapped = Asset(4, wrappedTarget);
        wrapped->SetScriptObject(FakeManagedObject(4));
        managed.referenced.insert(FakeManagedObject(4));
        TestAsset* dropped = Asset(5);
        dropped->SetScriptObject(FakeManagedObject(5));
        // Script components without a game object whose instance was collected: one allows its
        // unloading, one refuses it.
        Component& loneScript = Script(nullptr);
        loneScript.SetScriptObject(FakeManagedObject(6));
        Component& refusingScript = Script(nullptr);
        refusingScript.SetScriptObject(FakeManagedObject(7));
        managed.refuseUnload.insert(refusingScript.GetInstanceID());
        // A scene script: kept by the scene, its managed instance stays strongly held.
        GameObject& scene = Scene("Scene");
        Component& sceneScript = Script(&scene);
        // Object 8 is left out of referenced on purpose. Just a pinned handle can keep it from
        // being collected, so the later check on bridge.collected shows that the handle was not
        // weakened for a script the scene keeps.
        sceneScript.SetScriptObject(FakeManagedObject(8));

        // These two objects are expected to be unloaded, so their IDs are taken beforehand. The
        // others survive and can be asked afterwards.
        const int32_t droppedID = dropped->GetInstanceID();
        const int32_t loneID = loneScript.GetInstanceID();
        GarbageCollectSharedAssets();
        // The collection in SetUp ran before these services were installed, so it does not add to
        // this count.
        EXPECT_EQ(managed.collections, 1);
        ExpectSurvival({
            { "prefab held by managed code", prefab.GetInstanceID(), true },
            { "its component", prefabHolder.GetInstanceID(), true },
            { "its target", prefabTarget->GetInstanceID(), true },
            { "its script component", prefabScript.GetInstanceID(), true },
            { "wrapped asset", wrapped->GetInstanceID(), true },
            { "target of wrapped asset", wrappedTarget->GetInstanceID(), true },
            { "dropped asset", droppedID, false },
            { "lone script", loneID, false },
            { "refusing script", refusingScript.GetInstanceID(), true },
            { "scene script", sceneScript.GetInstanceID(), true },
        });
        // Just the prefab's script is rebuilt. The refusing script also lost its managed object
        // and stays loaded, but no rebuild is expected for it.
        EXPECT_EQ(managed.rebuilt, std::vector<int32_t>({ prefabScript.GetInstanceID() }));
        std::vector<int32_t> prepared = managed.prepared;
        // Both lists are sorted because the test does not depend on the order in which components
        // are asked. Duplicates would still show, since vectors are compared.
        std::sort(prepared.begin(), prepared.end());
        std::vector<int32_t> expectedPrepared = { loneID, refusingScript.GetInstanceID() };
        std::sort(expectedPrepared.begin(), expectedPrepared.end());
        EXPECT_EQ(prepared, expectedPrepared);
        // Survivors hold their managed objects strongly again.
        EXPECT_EQ(prefab.GetCachedScriptingObject(), FakeManagedObject(1));
        EXPECT_EQ(wrapped->GetCachedScriptingObject(), FakeManagedObject(4));
        EXPECT_EQ(sceneScript.GetCachedScriptingObject(), FakeManagedObject(8));
        EXPECT_TRUE(bridge.collected.count(FakeManagedObject(8)) == 0);
        EXPECT_TRUE(bridge.badFrees.empty());

        // Release the managed bindings before the fake runtime goes.
        prefab.SetScriptObject(nullptr);
        // The survivors are unbound one by one because TearDown deletes them after both local
        // fakes have been destroyed. The dropped asset and the lone script are absent here since
        // the collection has already deleted them.
        wrapped->SetScriptObject(nullptr);
        sceneScript.SetScriptObject(nullptr);
        prefabScript.SetScriptObject(nullptr);
        refusingScript.SetScriptObject(nullptr);
    }

    // The order of the bases matters. C++ constructs them from left to right, so the test classes
    // are registered before the persistent manager fixture is built, and the second base supplies
    // the folder and manager used below.
    class GarbageCollectStoredAssetsTest : public GarbageCollectSharedAssetsTest, public PersistentManagerFixture
    {
    };

    TEST_F(GarbageCollectStoredAssetsTest, UnloadedAssetsLoadAgainByInstanceID)
    {
        // "assets": path 1 (value 10) -> path 2 (value 20); path 3 (value 30) referenced by the scene.
        SerializedFileDescription file;
        // These assets serve just as the source for the file. They are not recorded in m_Made and
        // are deleted by DeleteAllTestAssets once the file is written, so later objects with these
        // values must come from the file.
        TestAsset* second = NewTestAsset(20);
        TestAsset* first = NewTestAsset(10);
        TestAsset* third = NewTestAsset(30);
        first->m_Other = PPtr<Object>(second);
        file.objects.push_back(ObjectDescription { .pathID = 1, .object = first });
        file.objects.push_back(ObjectDescription { .pathID = 2, .object = second });
        file.objects.push_back(ObjectDescription { .pathID = 3, .object = third });
        const std::string path = folder.Write("assets", WriteSerializedFile(file));
        DeleteAllTestAssets();

        // Asking for an instance ID does not load the object: the second asset gets one here and
        // is still expected to be absent after the collection.
        const int32_t firstID = manager->GetInstanceIDFromPathAndFileID(path, 1);
        const int32_t secondID = manager->GetInstanceIDFromPathAndFileID(path, 2);
        const int32_t thirdID = manager->GetInstanceIDFromPathAndFileID(path, 3);
        // Loads the object from the file if it is not in memory, unlike FindByInstanceID. The
        // reference to the second asset is read along with it but not resolved.
        TestAsset* loaded = dynamic_cast<TestAsset*>(InstanceIDToObject(firstID));
        ASSERT_NE(loaded, nullptr);
        ASSERT_TRUE(loaded->IsPersistent());
        GameObject& scene = Scene("Scene");
        TestHolder& holder = Hold(scene, InstanceIDToObject(thirdID));
        // Shows that the file is open before the collection; without this, finding it closed
        // afterwards would prove nothing.
        EXPECT_TRUE(manager->IsStreamLoaded(path));

        GarbageCollectSharedAssets();
        // The walk does not load what is referenced but not in memory.
        ExpectSurvival({ { "unreferenced stored asset", firstID, false }, { "never loaded", secondID, false }, { "used stored asset", thirdID, true } });
        // Files not opened from memory are closed; their objects stay known by instance ID.
        EXPECT_FALSE(manager->IsStreamLoaded(path));

        holder.m_Target = PPtr<Object>();
        GarbageCollectSharedAssets();
        EXPECT_FALSE(Loaded(thirdID));

        // Loaded again from the file, under the same instance ID.
        TestAsset* again = dynamic_cast<TestAsset*>(InstanceIDToObject(firstID));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->GetInstanceID(), firstID);
        EXPECT_EQ(again->m_Value, 10);
        // Reads the ID held by the reference without loading its target. The stored link from path
        // 1 to path 2 must give the same ID that was handed out before the unload.
        EXPECT_EQ(again->m_Other.GetInstanceID(), secondID);
        TestAsset* thirdAgain = dynamic_cast<TestAsset*>(InstanceIDToObject(thirdID));
        ASSERT_NE(thirdAgain, nullptr);
        EXPECT_EQ(thirdAgain->m_Value, 30);
    }
}
