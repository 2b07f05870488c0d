/*
 * Tests game objects as holders of components: queries, adding and removing, layers and tags,
 * activation through the transform hierarchy, message delivery, and the repair of loaded component
 * lists. Most components are TestComponent objects that write their wake-ups, deactivations and
 * messages to one shared log, ComponentEvents(). A typical test builds its objects, clears the
 * log, performs one operation and compares the entries and their order. The fixture registers the
 * message handlers before a test creates components and later destroys the hierarchies in m_Roots,
 * so a test that deletes or detaches a root object must keep that list in step.
 */
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "tests/Runtime/BaseClasses/GameObjectTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
    // Test components of class Camera handle these messages natively; script components
    // (MonoBehaviour) take script messages through a general callback.
    bool g_ScriptHasMethod = false;
    void ScriptMessage(Object* receiver, int messageID, MessageData& data) { RecordTestMessage(receiver, messageID, data); }
    // Handlers are plain functions without state of their own, so the answer sits in a global. It
    // keeps its value from one test to the next, and a test that relies on it sets it first.
    bool ScriptHasMethod(Object*, int, MessageData&) { return g_ScriptHasMethod; }
    // The engine's Camera and LODGroup take transform changes themselves; the test components
    // standing in for them here are neither, so that message is taken off their handlers.
    void IgnoreMessage(Object*, int, MessageData&) {}

    class GameObjectTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeEngineClassesOnce();
            // The last argument describes the data sent with the message: the adding test below,
            // for one, reads a Component out of kOnDidAddComponent.
            RegisterMessageCallback(ClassID(Camera), kOnLayersChanged, &RecordTestMessage, 0);
            RegisterMessageCallback(ClassID(Camera), kOnDidAddComponent, &RecordTestMessage, ClassID(Component));
            RegisterMessageCallback(ClassID(Camera), kOnTriggerEnter, &RecordTestMessage, ClassID(Collider));
            for (int fakedClass : {ClassID(Camera), ClassID(LODGroup)})
                RegisterMessageCallback(fakedClass, kOnTransformChanged, &IgnoreMessage, kIntMessageParameter);
            RegisterAllMessagesHandler(ClassID(MonoBehaviour), &ScriptMessage, &ScriptHasMethod);
            // Comes after the registrations so that it works on the handlers set above.
            GetMessageHandler().InheritHandlers();
            // The log outlives a test, so events left by an earlier one are dropped here.
            ComponentEvents().clear();
        }

        void TearDown() override
        {
            // DestroyHierarchy also deletes everything below the object. An object listed here
            // while its parent's hierarchy is listed too would be deleted twice.
            for (GameObject* gameObject : m_Roots)
                DestroyHierarchy(gameObject);
        }

        // A root whose hierarchy is deleted after the test.
        GameObject* Root(const char* name)
        {
            GameObject* gameObject = NewGameObjectWithTransform(name);
            m_Roots.push_back(gameObject);
            return gameObject;
        }

        // Adding wakes the component and can send messages at once, so the log already has entries
        // when this returns. A component that needs a support mask or a hook before that moment is
        // made with NewTestComponent and added by hand.
        TestComponent* Add(GameObject& gameObject, int classID)
        {
            TestComponent* component = NewTestComponent(classID);
            gameObject.AddComponentInternal(component);
            return component;
        }

        std::vector<GameObject*> m_Roots;
    };

    int32_t IDOf(const Object* object) { return object->GetInstanceID(); }

    // Keeps the whole events, value included, where EventIDs returns the instance IDs alone.
    std::vector<ComponentEvent> EventsOf(const std::string& what)
    {
        std::vector<ComponentEvent> events;
        for (const ComponentEvent& event : ComponentEvents())
            if (event.what == what)
                events.push_back(event);
        return events;
    }

    // ---- Component list -------------------------------------------------------------------

    TEST_F(GameObjectTest, ComponentQueriesUseTheCachedClassIDs)
    {
        GameObject* gameObject = Root("Queries");
        Transform* transform = gameObject->QueryComponent<Transform>();
        TestComponent* camera = Add(*gameObject, ClassID(Camera));
        TestComponent* renderer = Add(*gameObject, ClassID(MeshRenderer));
        TestComponent* secondCamera = Add(*gameObject, ClassID(Camera));

        struct Case
        {
            const char* name;
            int classID;
            Component* ofClass;
            Component* derived;
            int count;
        };
        // ofClass is the first component of exactly that class, derived the first whose class is
        // or derives from it, in list order. The list is Transform, Camera, MeshRenderer, Camera:
        // for Behaviour there is no exact match, but both cameras derive from it, which gives the
        // first camera and a count of 2.
        const Case cases[] = {
            { "Transform", ClassID(Transform), transform, transform, 1 },
            { "Camera", ClassID(Camera), camera, camera, 2 },
            { "Behaviour", ClassID(Behaviour), nullptr, camera, 2 },
            { "Renderer", ClassID(Renderer), nullptr, renderer, 1 },
            { "Component", ClassID(Component), nullptr, transform, 4 },
            { "MeshFilter", ClassID(MeshFilter), nullptr, nullptr, 0 },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(gameObject->FindComponentOfClass(c.classID), c.ofClass);
            EXPECT_EQ(gameObject->FindComponentDerivedFrom(c.classID), c.derived);
            EXPECT_EQ(gameObject->CountComponentsDerivedFrom(c.classID), c.count);
        }
        EXPECT_EQ(gameObject->GetComponentIndex(secondCamera), 3);
        EXPECT_EQ(gameObject->GetComponentIndex(nullptr), -1);

        // Index 1 is the first camera. The components behind it move down by one, the renderer
        // from 2 to 1. Removal only unlinks: the camera lives on without a game object, and the
        // test has to delete it.
        gameObject->RemoveComponentAtIndex(1);
        EXPECT_EQ(camera->GetGameObjectPtr(), nullptr);
        EXPECT_EQ(gameObject->GetComponentIndex(renderer), 1);
        EXPECT_EQ(gameObject->GetComponentIndex(camera), -1);
        EXPECT_EQ(gameObject->FindComponentOfClass(ClassID(Camera)), secondCamera);
        DeleteObjectImmediate(camera);
    }

    TEST_F(GameObjectTest, AddingAComponentHandsOverFlagsWakesItAndTellsTheOthers)
    {
        GameObject* gameObject = Root("Adding");
        gameObject->SetHideFlags(5);
        TestComponent* listener = Add(*gameObject, ClassID(Camera));
        ComponentEvents().clear();

        // Inactive: woken from code (mode 0).
        TestComponent* added = Add(*gameObject, ClassID(MeshFilter));
        EXPECT_EQ(added->GetGameObjectPtr(), gameObject);
        EXPECT_EQ(added->GetHideFlags(), 5);
        // The new component is woken before the others hear of it, so a handler of this message
        // meets a component that has already had its AfterLoad.
        EXPECT_EQ(ComponentEvents(), (std::vector<ComponentEvent> {
            { IDOf(added), "AfterLoad", kAfterLoadFromCode },
            { IDOf(listener), "Message", kOnDidAddComponent.messageID },
        }));

        // The message carries the new component.
        Component* received = nullptr;
        // The class of the data is checked before the pointer is read, since this hook runs for
        // other messages too.
        listener->onMessage = [&](TestComponent&, int messageID, MessageData& data) {
            if (messageID == kOnDidAddComponent.messageID && data.parameterClass == ClassID(Component))
                received = data.GetPointer<Component>();
        };
        // With the game object active, the next component added is woken with the activation mode
        // instead of the from-code mode seen above.
        gameObject->Activate();
        ComponentEvents().clear();
        TestComponent* second = Add(*gameObject, ClassID(MeshFilter));
        EXPECT_EQ(received, second);
        // Stops the test before the first element of an empty log is read.
        ASSERT_FALSE(ComponentEvents().empty());
        EXPECT_EQ(ComponentEvents()[0], (ComponentEvent { IDOf(second), "AfterLoad", kAfterLoadActivation }));

        // Hide flags reach every component; the low four bits only.
        gameObject->SetHideFlags(0x13);
        // 0x13 & 0xF is 3: the bit above the low four does not arrive.
        EXPECT_EQ(listener->GetHideFlags(), 3);
        EXPECT_EQ(second->GetHideFlags(), 3);
    }

    TEST_F(GameObjectTest, SupportedMessagesAreTheComponentsMasksAndChangesAreTold)
    {
        GameObject* gameObject = Root("Mask");
        TestComponent* first = NewTestComponent(ClassID(Camera));
        // The mask is collected while the component is being added, so it has to be set before
        // that; Add would be too late.
        first->supportMask = kSupportsTransformChanged;
        gameObject->AddComponentInternal(first);
        EXPECT_EQ(gameObject->GetSupportedMessages(), static_cast<uint32_t>(kSupportsTransformChanged));
        // Going from no messages to one is a change as well, and the component that caused it is
        // among those told.
        EXPECT_EQ(EventsOf("MaskChanged"), (std::vector<ComponentEvent> { { IDOf(first), "MaskChanged", kSupportsTransformChanged } }));

        ComponentEvents().clear();
        TestComponent* quiet = Add(*gameObject, ClassID(MeshFilter));
        EXPECT_TRUE(EventsOf("MaskChanged").empty());   // unchanged mask: nobody is told

        TestComponent* third = NewTestComponent(ClassID(Camera));
        third->supportMask = kSupportsWillRenderObject;
        gameObject->AddComponentInternal(third);
        // The game object's mask is the union of its components' masks. All three are told the
        // whole union in list order, including the one whose own mask is 0.
        const int both = kSupportsTransformChanged | kSupportsWillRenderObject;
        EXPECT_EQ(EventsOf("MaskChanged"), (std::vector<ComponentEvent> {
            { IDOf(first), "MaskChanged", both }, { IDOf(quiet), "MaskChanged", both }, { IDOf(third), "MaskChanged", both } }));

        // Being destroyed: the mask drops to 0 and nobody is told any more.
        ComponentEvents().clear();
        gameObject->WillDestroy();
        EXPECT_EQ(EventIDs("WillDestroy"), (std::vector<int32_t> { IDOf(first), IDOf(quiet), IDOf(third) }));
        // The components are still in the list with their masks set, so an ordinary recomputation
        // would bring the union back. After WillDestroy the result stays 0.
        gameObject->UpdateSupportedMessages();
        EXPECT_EQ(gameObject->GetSupportedMessages(), 0u);
        EXPECT_TRUE(EventsOf("MaskChanged").empty());
    }

    // ---- Layer, tag and the active-object lists -------------------------------------------

    TEST_F(GameObjectTest, LayersOutOfRangeAreRefusedAndChangesAreSent)
    {
        GameObject* gameObject = Root("Layer");
        TestComponent* listener = Add(*gameObject, ClassID(Camera));
        ComponentEvents().clear();
        LogCapture capture;

        gameObject->SetLayer(31);
        EXPECT_EQ(gameObject->GetLayer(), 31u);
        EXPECT_EQ(gameObject->GetLayerMask(), 0x80000000u);
        // 32 and -1 lie just outside either end of the range. Each logs one error, leaves the
        // layer at 31 and sends nothing, so the log below holds the one message of the accepted
        // change.
        gameObject->SetLayer(32);
        gameObject->SetLayer(-1);
        EXPECT_EQ(gameObject->GetLayer(), 31u);
        EXPECT_EQ(capture.CountContaining("A game object can only be in one layer. The layer needs to be in the range [0...31]"), 2u);
        EXPECT_EQ(ComponentEvents(), (std::vector<ComponentEvent> { { IDOf(listener), "Message", kOnLayersChanged.messageID } }));

        gameObject->SetTag(5);
        EXPECT_EQ(gameObject->GetTag(), 5);
        // The tag change notifies the listener too, which takes the count from 1 to 2.
        EXPECT_EQ(EventsOf("Message").size(), 2u);

        gameObject->SetLayer(3);
        gameObject->Reset();
        EXPECT_EQ(gameObject->GetLayer(), 0u);
        EXPECT_EQ(gameObject->GetTag(), 0);
    }

    // Keeps the order of the list, so the comparisons below also check that newly entered objects
    // go to the end.
    std::vector<GameObject*> ListContents(GameObjectList& list)
    {
        std::vector<GameObject*> contents;
        for (GameObjectListNode& node : list)
            contents.push_back(&node.GetGameObject());
        return contents;
    }

    TEST_F(GameObjectTest, ActiveObjectsSitInTheListTheirTagSelects)
    {
        // Fetched once and read again after each change, so its members have to refer to the live
        // lists. These are shared by all game objects, and the checks for emptiness need earlier
        // tests to have cleaned up.
        GameObjectLists lists = GetGameObjectLists();
        GameObject* tagged = Root("Tagged");
        tagged->SetTag(7);
        GameObject* untagged = Root("Untagged");
        GameObject* moving = Root("Moving");
        EXPECT_TRUE(ListContents(lists.tagged).empty());
        EXPECT_TRUE(ListContents(lists.untagged).empty());

        tagged->Activate();
        untagged->Activate();
        moving->Activate();
        EXPECT_EQ(ListContents(lists.tagged), (std::vector<GameObject*> { tagged }));
        EXPECT_EQ(ListContents(lists.untagged), (std::vector<GameObject*> { untagged, moving }));

        // A tag change on an active object moves it between the lists: it leaves the untagged one
        // and joins the end of the tagged one.
        moving->SetTag(5);
        EXPECT_EQ(ListContents(lists.tagged), (std::vector<GameObject*> { tagged, moving }));
        EXPECT_EQ(ListContents(lists.untagged), (std::vector<GameObject*> { untagged }));

        untagged->Deactivate();
        EXPECT_TRUE(ListContents(lists.untagged).empty());
        untagged->SetTag(3);   // inactive: no list
        EXPECT_EQ(ListContents(lists.tagged).size(), 2u);

        // A destroyed game object leaves its list.
        DestroyHierarchy(tagged);
        // The object just destroyed was the first root made, hence begin(). Left in m_Roots, it
        // would be deleted a second time in TearDown.
        m_Roots.erase(m_Roots.begin());
        EXPECT_EQ(ListContents(lists.tagged), (std::vector<GameObject*> { moving }));
    }

    TEST_F(GameObjectTest, PersistentGameObjectsAreNeverActive)
    {
        GameObject* asset = Root("Asset");
        asset->SetIsPersistent(true);
        asset->Activate();
        // Activate still records the object's own flag; being persistent only keeps the resulting
        // state off and the object out of the lists.
        EXPECT_TRUE(asset->IsSelfActive());
        EXPECT_FALSE(asset->IsActive());
        EXPECT_FALSE(asset->IsInActiveListInternal());
        asset->SetIsPersistent(false);
    }

    // ---- Activation -----------------------------------------------------------------------

    // A tree of game objects, each with a Transform and one test component; the layout is a
    // list of (name, parent index) in creation order.
    struct Tree
    {
        // The three vectors run in parallel: entry i of each belongs to node i, and the root has
        // parent -1.
        std::vector<GameObject*> objects;
        std::vector<TestComponent*> components;
        std::vector<int> parents;

        // Oracle: components in post-order (children in sibling order before their parent).
        void PostOrder(int index, std::vector<int32_t>& out) const
        {
            // Index order is creation order, and children are attached in that order, so going up
            // through the indexes visits siblings as the hierarchy lists them.
            for (size_t child = 0; child < objects.size(); ++child)
                if (parents[child] == index)
                    PostOrder(static_cast<int>(child), out);
            out.push_back(components[index]->GetInstanceID());
        }
        // With another index it gives the order for that node's subtree alone, the node itself
        // last.
        std::vector<int32_t> PostOrder(int index = 0) const
        {
            std::vector<int32_t> out;
            PostOrder(index, out);
            return out;
        }
    };

    // A parent has to come before its children in the list, because its game object is looked up
    // while they are made. The root comes from the caller, who has already given it a Transform
    // and an owner in m_Roots.
    Tree BuildTree(GameObject* root, const std::vector<int>& parents, int componentClass)
    {
        Tree tree;
        tree.parents = parents;
        for (size_t i = 0; i < parents.size(); ++i)
        {
            GameObject* gameObject = i == 0 ? root : NewGameObjectWithTransform(("Node" + std::to_string(i)).c_str(), tree.objects[parents[i]]);
            gameObject->SetSelfActiveInternal(true);
            tree.objects.push_back(gameObject);
            TestComponent* component = NewTestComponent(componentClass);
            gameObject->AddComponentInternal(component);
            tree.components.push_back(component);
        }
        // With every other flag on and only the root's off, a single Activate on the root wakes
        // the whole tree. The events of the building phase are dropped so that the tests see only
        // their own.
        root->SetSelfActiveInternal(false);
        ComponentEvents().clear();
        return tree;
    }

    TEST_F(GameObjectTest, ActivationWakesChildrenFirstAndDeactivationTellsTheDeepestFirst)
    {
        GameObject* root = Root("Root");
        //                 0   1  2  3  4  5  6
        const Tree tree = BuildTree(root, { -1, 0, 1, 1, 0, 4, 2 }, ClassID(Camera));
        // Nodes 1 and 4 are below 0, 2 and 3 below 1, 6 below 2 and 5 below 4, so the order is 6,
        // 2, 3, 1, 5, 4, 0.
        const std::vector<int32_t> postOrder = tree.PostOrder();

        root->Activate();
        EXPECT_EQ(EventIDs("AfterLoad"), postOrder);
        for (const ComponentEvent& event : EventsOf("AfterLoad"))
            EXPECT_EQ(event.value, kAfterLoadActivation);
        for (GameObject* gameObject : tree.objects)
        {
            EXPECT_TRUE(gameObject->IsActive());
            EXPECT_TRUE(gameObject->IsInActiveListInternal());
        }

        ComponentEvents().clear();
        root->Deactivate(kWillDestroyGameObjectDeactivate);
        // Deactivation runs in the same order as waking up, not in its reverse: a component is
        // told after everything below its game object has been.
        EXPECT_EQ(EventIDs("Deactivate"), postOrder);
        for (const ComponentEvent& event : EventsOf("Deactivate"))
            EXPECT_EQ(event.value, kWillDestroyGameObjectDeactivate);
        EXPECT_TRUE(EventsOf("AfterLoad").empty());
        for (GameObject* gameObject : tree.objects)
        {
            EXPECT_FALSE(gameObject->IsActive());
            EXPECT_FALSE(gameObject->IsInActiveListInternal());
        }
        // The children keep their own flags.
        EXPECT_TRUE(tree.objects[3]->IsSelfActive());
    }

    TEST_F(GameObjectTest, AnInactiveChildKeepsItsSubtreeAsleep)
    {
        GameObject* root = Root("Root");
        const Tree tree = BuildTree(root, { -1, 0, 1, 0 }, ClassID(Camera));
        // Only node 1 is switched off. Node 2 below it keeps its own flag on, yet it must stay
        // asleep because its parent is.
        tree.objects[1]->SetSelfActiveInternal(false);

        root->Activate();
        // Nodes 3 and 0 wake, in that order; the walk does not go below node 1.
        EXPECT_EQ(EventIDs("AfterLoad"), (std::vector<int32_t> { IDOf(tree.components[3]), IDOf(tree.components[0]) }));
        EXPECT_FALSE(tree.objects[1]->IsActive());
        EXPECT_FALSE(tree.objects[2]->IsActive());
        EXPECT_FALSE(tree.objects[1]->IsInActiveListInternal());
        EXPECT_FALSE(tree.objects[2]->IsInActiveListInternal());

        // Activating it later wakes that subtree alone.
        ComponentEvents().clear();
        tree.objects[1]->Activate();
        // The parent is already active, so switching node 1 on is enough: node 2 wakes first, then
        // node 1.
        EXPECT_EQ(EventIDs("AfterLoad"), tree.PostOrder(1));
        EXPECT_TRUE(tree.objects[2]->IsActive());

        // Activating what is active does nothing.
        ComponentEvents().clear();
        root->Activate();
        EXPECT_TRUE(ComponentEvents().empty());
    }

    TEST_F(GameObjectTest, SetActiveRecursivelySetsEveryFlagBelow)
    {
        GameObject* root = Root("Root");
        const Tree tree = BuildTree(root, { -1, 0, 1, 0 }, ClassID(Camera));
        tree.objects[1]->SetSelfActiveInternal(false);
        tree.objects[2]->SetSelfActiveInternal(false);

        // Activate would leave nodes 1 and 2 asleep because of their own flags. This call sets the
        // flags as well, so the whole tree wakes in one pass.
        root->SetActiveRecursively(true);
        EXPECT_EQ(EventIDs("AfterLoad"), tree.PostOrder());
        for (GameObject* gameObject : tree.objects)
            EXPECT_TRUE(gameObject->IsSelfActive() && gameObject->IsActive());

        ComponentEvents().clear();
        // Covers node 1 and what is below it. Node 2 loses its own flag too, where Deactivate on
        // node 1 would have left that on.
        tree.objects[1]->SetActiveRecursively(false);
        EXPECT_EQ(EventIDs("Deactivate"), tree.PostOrder(1));
        EXPECT_FALSE(tree.objects[2]->IsSelfActive());
        EXPECT_TRUE(root->IsActive());
    }

    TEST_F(GameObjectTest, ReparentingRefreshesTheActiveState)
    {
        GameObject* awake = Root("Awake");
        GameObject* asleep = Root("Asleep");
        awake->Activate();
        GameObject* child = NewGameObjectWithTransform("Child", awake);
        TestComponent* component = Add(*child, ClassID(Camera));
        child->Activate();
        ASSERT_TRUE(child->IsActive());
        ComponentEvents().clear();

        Transform* transform = child->QueryComponent<Transform>();
        // The child's own flag stays on throughout; the inactive new parent alone puts it to
        // sleep, and its component is told.
        EXPECT_TRUE(transform->SetParent(asleep->QueryComponent<Transform>()));
        EXPECT_FALSE(child->IsActive());
        EXPECT_EQ(EventIDs("Deactivate"), (std::vector<int32_t> { IDOf(component) }));

        ComponentEvents().clear();
        EXPECT_TRUE(transform->SetParent(nullptr));
        // Without a parent the child's own flag decides, so it wakes again.
        EXPECT_TRUE(child->IsActive());
        EXPECT_EQ(EventIDs("AfterLoad"), (std::vector<int32_t> { IDOf(component) }));
        EXPECT_EQ(asleep->QueryComponent<Transform>()->GetChildrenCount(), 0);
        // Now that it hangs below nothing, no other root's clean-up would delete it.
        m_Roots.push_back(child);

        // No cycles.
        Transform* awakeTransform = awake->QueryComponent<Transform>();
        EXPECT_TRUE(transform->SetParent(awakeTransform));
        // The awake transform would become a child of its own child. The refusal is reported by
        // the return value.
        EXPECT_FALSE(awakeTransform->SetParent(transform));
        EXPECT_FALSE(transform->SetParent(transform));
        // The child is listed in m_Roots. Left below the awake object, it would be deleted with
        // that hierarchy first and then again through its own entry.
        transform->SetParent(nullptr);
    }

    // Game objects given two transforms in memory (a file can no longer give them that): the
    // chain of the game objects' first transforms, their fathers and those fathers' game objects
    // would come back to where it started while the transforms form a forest. The walk goes from
    // a father only to the game object that holds it as its Transform: a father that is a second
    // transform of its game object is taken off that game object (with an error) and the game
    // object below it is a root. The state is computed and every cache on the way is filled.
    TEST_F(GameObjectTest, ActiveStatesFollowTheTransformsTheGameObjectsHold)
    {
        // The position of a link in its list is the number of the transform. The first link naming
        // an owner is the transform this owner counts as holding.
        struct Link
        {
            int owner;    // game object
            int father;   // transform, -1 for none
        };
        struct Case
        {
            const char* name;
            std::vector<Link> links;
            std::vector<bool> selfActive;
            std::vector<bool> active;
        };
        // Game object 0's first transform below game object 1, whose transform is below game
        // object 0's second transform.
        const std::vector<Link> loop = { { 0, 1 }, { 1, 2 }, { 0, -1 } };
        // In the loop, transform 0 has father 1, which game object 1 holds, so game object 0
        // depends on game object 1. Transform 1 has father 2, only a second transform of game
        // object 0, so the walk stops there and game object 1 depends on its own flag alone. With
        // the second asleep both are inactive; with the first asleep only the first is.
        const Case cases[] = {
            { "a plain chain, its middle asleep", { { 0, -1 }, { 1, 0 }, { 2, 1 } }, { true, false, true }, { true, false, false } },
            { "a father of the same game object", { { 0, 1 }, { 0, -1 } }, { true }, { true } },
            { "a father of the same game object, asleep", { { 0, 1 }, { 0, -1 } }, { false }, { false } },
            { "a loop of two game objects", loop, { true, true }, { true, true } },
            { "a loop of two game objects, the second asleep", loop, { true, false }, { false, false } },
            // Game object 1 is a root: its father is not the Transform of game object 0.
            { "a loop of two game objects, the first asleep", loop, { false, true }, { false, true } },
        };
        for (const Case& c : cases)
        {
            // The first question fills caches and takes transforms off their game objects, so the
            // scene is built afresh for each game object that can be asked first.
            for (size_t asked = 0; asked < c.selfActive.size(); ++asked)
            {
                SCOPED_TRACE(std::string(c.name) + ", asked first: game object " + std::to_string(asked));
                std::vector<GameObject*> gameObjects;
                for (size_t i = 0; i < c.selfActive.size(); ++i)
                {
                    gameObjects.push_back(NewGameObject(("Owner" + std::to_string(i)).c_str()));
                    gameObjects.back()->SetSelfActiveInternal(c.selfActive[i]);
                }
                std::vector<Transform*> transforms;
                for (const Link& link : c.links)
                {
                    Transform* transform = static_cast<Transform*>(CreateObjectOfClass(ClassID(Transform), 0, kMemBaseObject, kCreateObjectDefault));
                    transform->Reset();
                    GameObject::ComponentPair entry;
                    entry.first = ClassID(Transform);
                    entry.second.SetObject(transform);
                    // The list entry and the back pointer are written directly, without the waking
                    // and messages of AddComponentInternal, so nothing has asked for a state
                    // before the test does.
                    gameObjects[link.owner]->GetComponentContainerInternal().push_back(entry);
                    transform->SetGameObjectInternal(gameObjects[link.owner]);
                    transforms.push_back(transform);
                }
                for (size_t i = 0; i < c.links.size(); ++i)
                    if (c.links[i].father >= 0)
                    {
                        // Both directions of the link are set by hand. SetParent would refresh the
                        // active state on the way, and the caches have to be untouched when the
                        // question comes.
                        transforms[i]->SetParentInternal(transforms[c.links[i].father]);
                        LazyObjectReference<Transform> child;
                        child.SetObject(transforms[i]);
                        transforms[c.links[i].father]->GetChildrenInternal().push_back(child);
                    }
                // The first transform of each game object, and the game object whose first
                // transform a transform is (-1 for a second transform).
                auto first = [&](int g) {
                    // Has no upper bound, so every game object of a case needs at least one link.
                    int t = 0;
                    while (c.links[t].owner != g)
                        ++t;
                    return t;
                };
                // In the loop case holder(2) is -1: transform 2 belongs to game object 0, whose
                // first transform is 0.
                auto holder = [&](int t) { return first(c.links[t].owner) == t ? c.links[t].owner : -1; };

                LogCapture capture;
                EXPECT_EQ(gameObjects[asked]->IsActive(), c.active[asked]);
                // The walk filled the state of every game object it passed: from the one asked,
                // through the father of each one's first transform, while the game object of that
                // father holds it first.
                std::vector<bool> passed(gameObjects.size(), false);
                // Retraces the expected walk on the case data. In the loop case, asking game
                // object 0 passes 0 and then 1, while asking game object 1 passes only 1. The
                // check of passed ends the walk if the data ever led back to a visited object.
                for (int g = static_cast<int>(asked); g >= 0 && !passed[g];)
                {
                    passed[g] = true;
                    const int father = c.links[first(g)].father;
                    g = father >= 0 ? holder(father) : -1;
                }
                for (size_t i = 0; i < gameObjects.size(); ++i)
                {
                    if (passed[i])
                    {
                        // 255 is the cached state of a game object whose state has not been
                        // computed, as a fresh one shows. This has to be checked before the next
                        // loop, whose calls fill the remaining caches.
                        EXPECT_NE(gameObjects[i]->GetCachedActiveStateInternal(), 255) << "game object " << i;
                    }
                }
                // Asking every game object also completes the remaining walks, which the count of
                // transforms taken off relies on.
                for (size_t i = 0; i < gameObjects.size(); ++i)
                    EXPECT_EQ(gameObjects[i]->IsActive(), c.active[i]) << "game object " << i;
                // Every second transform that is the father of a first one was met by the walks
                // and taken off its game object; every first transform still has its own.
                size_t takenOff = 0;
                for (size_t t = 0; t < c.links.size(); ++t)
                {
                    bool fatherOfAFirst = false;
                    // In the loop case transform 2 is the father of transform 1, the first one of
                    // game object 1, so exactly one transform is taken off.
                    for (size_t g = 0; g < gameObjects.size(); ++g)
                        fatherOfAFirst = fatherOfAFirst || c.links[first(static_cast<int>(g))].father == static_cast<int>(t);
                    const int held = holder(static_cast<int>(t));
                    if (held >= 0)
                    {
                        EXPECT_EQ(transforms[t]->GetGameObjectPtr(), gameObjects[held]) << "transform " << t;
                    }
                    else if (fatherOfAFirst)
                    {
                        EXPECT_EQ(transforms[t]->GetGameObjectPtr(), nullptr) << "transform " << t;
                        ++takenOff;
                    }
                }
                // One error for each transform taken off, however many walks were made: once
                // unlinked, it is not reported again.
                EXPECT_EQ(capture.CountContaining("which holds another one (a game object holds one Transform). Taking it off the game object."), takenOff);

                for (Transform* transform : transforms)
                {
                    // These objects are not in m_Roots, and DestroyHierarchy expects an ordinary
                    // tree. Every link between transforms and every list entry is cut first, so
                    // nothing still refers to an object when it is deleted.
                    transform->SetParentInternal(nullptr);
                    transform->GetChildrenInternal().clear();
                }
                for (GameObject* gameObject : gameObjects)
                    gameObject->GetComponentContainerInternal().clear();
                for (Transform* transform : transforms)
                    DeleteObjectImmediate(transform);
                for (GameObject* gameObject : gameObjects)
                    DeleteObjectImmediate(gameObject);
            }
        }
    }

    TEST_F(GameObjectTest, ActivationCannotBeReenteredFromAComponent)
    {
        GameObject* root = Root("Root");
        const Tree tree = BuildTree(root, { -1, 0 }, ClassID(Camera));
        root->Activate();
        ComponentEvents().clear();

        LogCapture capture;
        // Starts as true so that the false expected below can only come from the refused
        // SetParent.
        bool reparented = true;
        // The deepest component is told first, so this hook runs while the pass over the root is
        // still under way. Both calls must be turned down with an error instead of changing the
        // tree being walked.
        tree.components[1]->onDeactivate = [&](TestComponent&) {
            root->Activate();   // re-enters the pass running on root
            reparented = tree.objects[1]->QueryComponent<Transform>()->SetParent(nullptr);
        };
        root->Deactivate();

        EXPECT_EQ(capture.CountContaining("GameObject is already being activated or deactivated."), 1u);
        EXPECT_EQ(capture.CountContaining("Cannot change GameObject hierarchy while activating or deactivating the parent."), 1u);
        EXPECT_FALSE(reparented);
        // The outer pass completed.
        EXPECT_EQ(EventIDs("Deactivate"), tree.PostOrder());
        // The mark that turned the nested calls away is gone once the pass ends; otherwise later
        // activations would be refused as well.
        EXPECT_FALSE(root->IsActivating());
        EXPECT_FALSE(tree.objects[1]->IsInActiveListInternal());
    }

    // ---- Message delivery -----------------------------------------------------------------

    TEST_F(GameObjectTest, DeliveryGoesToHandlingClassesInListOrder)
    {
        GameObject* gameObject = Root("Delivery");
        TestComponent* first = Add(*gameObject, ClassID(Camera));
        Add(*gameObject, ClassID(MeshFilter));   // handles nothing
        TestComponent* second = Add(*gameObject, ClassID(Camera));
        ComponentEvents().clear();

        MessageData data;
        // A null pointer is enough because the handler records the message ID and does not look at
        // the data.
        data.SetPointer(nullptr, ClassID(Collider));
        gameObject->SendMessageToComponents(kOnTriggerEnter, data);
        gameObject->SendMessageToComponents(kOnBecameVisible, data);   // nobody handles it
        EXPECT_EQ(EventIDs("Message"), (std::vector<int32_t> { IDOf(first), IDOf(second) }));

        ComponentEvents().clear();
        // Sending through a component reaches the whole game object: the component listed before
        // the sender and the sender itself.
        second->SendMessageToGameObject(kOnTriggerEnter, data);
        EXPECT_EQ(EventIDs("Message"), (std::vector<int32_t> { IDOf(first), IDOf(second) }));

        TestComponent* loose = NewTestComponent(ClassID(Camera));
        loose->SendMessageToGameObject(kOnTriggerEnter, data);   // no game object: nothing
        DeleteObjectImmediate(loose);

        // Made without a Transform, so its component list is really empty.
        GameObject* empty = NewGameObject("Empty");
        ComponentEvents().clear();
        empty->SendMessageToComponents(kOnTriggerEnter, data);
        EXPECT_TRUE(ComponentEvents().empty());
        DeleteObjectImmediate(empty);
    }

    TEST_F(GameObjectTest, DeliveryStaysCorrectWhileHandlersRemoveAndAddComponents)
    {
        struct Case
        {
            const char* name;
            int handlerIndex;   // the component whose handler acts
            int action;         // 0: destroys the component after it; 1: destroys the one before it; 2: adds one
            std::vector<int> expected;   // indexes (into the original five, 5 = the added one) that get the message
        };
        // The walk goes by list position, with the Transform at 0 and component i at i + 1. When
        // component 2, at position 3, destroys component 1, component 3 drops into position 3, the
        // one just handled. The walk goes on with position 4, so component 3 misses the message
        // and 4 gets it. When component 1 destroys component 2, component 3 moves into the next
        // position and is reached as usual.
        const Case cases[] = {
            { "destroying a later component shortens the walk", 1, 0, { 0, 1, 3, 4 } },
            { "destroying an earlier component shifts the next one down", 2, 1, { 0, 1, 2, 4 } },
            { "an added component is reached too", 4, 2, { 0, 1, 2, 3, 4, 5 } },
            { "the last component destroying nothing", 4, 0, { 0, 1, 2, 3, 4 } },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            GameObject* gameObject = Root(c.name);
            std::vector<TestComponent*> components;
            for (int i = 0; i < 5; ++i)
                components.push_back(Add(*gameObject, ClassID(Camera)));
            std::vector<int32_t> ids;
            // Noted before the message is sent, because a destroyed component can no longer be
            // asked for its ID.
            for (TestComponent* component : components)
                ids.push_back(component->GetInstanceID());
            TestComponent* added = nullptr;
            bool acted = false;
            components[c.handlerIndex]->onMessage = [&](TestComponent& self, int, MessageData&) {
                // Adding a camera sends kOnDidAddComponent to the cameras in the list, this one
                // included, so the hook is entered again from its own call. Without the flag it
                // would keep adding components.
                if (acted)
                    return;
                acted = true;
                const int index = gameObject->GetComponentIndex(&self);
                if (c.action == 2)
                {
                    added = NewTestComponent(ClassID(Camera));
                    gameObject->AddComponentInternal(added);
                    return;
                }
                const int victim = c.action == 0 ? index + 1 : index - 1;
                // The last component has nothing after it: its position is 5, the victim would be
                // 6, and the list holds 6 entries. The hook then leaves the list alone.
                if (victim >= gameObject->GetComponentCount())
                    return;
                Component* doomed = gameObject->GetComponentPtrAtIndex(victim);
                // Taken out of the list before it is deleted, so the walk in progress does not
                // come upon a freed component.
                gameObject->RemoveComponentAtIndex(victim);
                DeleteObjectImmediate(doomed);
            };
            ComponentEvents().clear();
            MessageData data;
            gameObject->SendMessageToComponents(kOnTriggerEnter, data);

            std::vector<int32_t> expected;
            // Index 5 can be resolved only now, since the added component is created during the
            // delivery.
            for (int index : c.expected)
                expected.push_back(index == 5 ? IDOf(added) : ids[index]);
            std::vector<int32_t> received;
            // The message ID is compared as well, because adding a component makes the cameras log
            // kOnDidAddComponent too.
            for (const ComponentEvent& event : ComponentEvents())
                if (event.what == "Message" && event.value == kOnTriggerEnter.messageID)
                    received.push_back(event.instanceID);
            EXPECT_EQ(received, expected);
        }
    }

    TEST_F(GameObjectTest, WillHandleMessageAsksScriptComponents)
    {
        GameObject* gameObject = Root("Scripts");
        Add(*gameObject, ClassID(MonoBehaviour));
        g_ScriptHasMethod = false;
        EXPECT_FALSE(gameObject->WillHandleMessage(kOnTriggerEnter));
        g_ScriptHasMethod = true;
        EXPECT_TRUE(gameObject->WillHandleMessage(kOnTriggerEnter));
        // The general callback would answer yes at this point, yet the result is no: it counts for
        // script messages alone.
        EXPECT_FALSE(gameObject->WillHandleMessage(kOnLayersChanged));   // not a script message

        Add(*gameObject, ClassID(Camera));
        g_ScriptHasMethod = false;
        EXPECT_TRUE(gameObject->WillHandleMessage(kOnTriggerEnter));   // the camera's native handler
        EXPECT_TRUE(gameObject->WillHandleMessage(kOnLayersChanged));
    }

    // ---- Names ----------------------------------------------------------------------------

    TEST_F(GameObjectTest, ComponentsAreNamedAfterTheirGameObject)
    {
        GameObject* gameObject = Root("Named");
        TestComponent* component = Add(*gameObject, ClassID(Camera));
        EXPECT_STREQ(component->GetName(), "Named");
        // A component has no name of its own here: both reading and setting go through to the game
        // object.
        component->SetName("Renamed");
        EXPECT_STREQ(gameObject->GetName(), "Renamed");

        TestComponent* loose = NewTestComponent(ClassID(Camera));
        // Without a game object the class name takes its place, and setting a name has no effect.
        EXPECT_STREQ(loose->GetName(), "Camera");
        loose->SetName("Ignored");
        EXPECT_STREQ(loose->GetName(), "Camera");
        DeleteObjectImmediate(loose);
    }

    TEST_F(GameObjectTest, BuiltClassesAreMadeByTheirFactories)
    {
        struct Case
        {
            int classID;
            const char* name;
        };
        for (const Case& c : { Case { ClassID(GameObject), "GameObject" }, Case { ClassID(Component), "Component" },
                               Case { ClassID(Transform), "Transform" }, Case { ClassID(TagManager), "TagManager" },
                               Case { ClassID(NotificationManager), "NotificationManager" } })
        {
            SCOPED_TRACE(c.name);
            Object* object = CreateObjectOfClass(c.classID, 0, kMemBaseObject, kCreateObjectDefault);
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(object->GetClassID(), c.classID);
            EXPECT_EQ(object->GetClassName(), c.name);
            // Creation through the class also registers the object, so it can be found by its
            // instance ID at once.
            EXPECT_EQ(Object::FindByInstanceID(object->GetInstanceID()), object);
            DeleteObjectImmediate(object);
        }
        GameObject* fresh = NewGameObject("Fresh");
        EXPECT_FALSE(fresh->IsSelfActive());
        // A new game object is switched off, and its active state is left uncomputed until
        // something asks for it.
        EXPECT_EQ(fresh->GetCachedActiveStateInternal(), 255);
        EXPECT_FALSE(fresh->GetIsStatic());
        DeleteObjectImmediate(fresh);
    }

    // ---- Consistency after loading --------------------------------------------------------

    // An entry as a read transfer leaves it: class ID and an unresolved instance ID.
    void AddLoadedEntry(GameObject& gameObject, int classID, int32_t instanceID)
    {
        GameObject::ComponentPair entry;
        entry.first = classID;
        // Only the ID is stored and the object is looked up when the entry is first resolved. That
        // is why an entry can name an object that does not exist or is of another class.
        entry.second.SetInstanceID(instanceID);
        gameObject.GetComponentContainerInternal().push_back(entry);
    }

    TEST_F(GameObjectTest, CheckConsistencyRepairsBrokenComponentLists)
    {
        // Made without Root because it must lack a Transform for the check to add one. The test
        // therefore deletes it itself at the end.
        GameObject* gameObject = NewGameObject("Loaded");
        GameObject* other = Root("Other");
        TestComponent* orphan = NewTestComponent(ClassID(Camera));           // m_GameObject null
        TestComponent* foreign = Add(*other, ClassID(MeshFilter));             // belongs to another
        // (A fake of a class whose transform-change answer the fixture takes off.)
        TestComponent* good = NewTestComponent(ClassID(LODGroup));
        good->SetGameObjectInternal(gameObject);
        const int32_t missingID = -77776;                                     // neither in memory nor loadable

        AddLoadedEntry(*gameObject, ClassID(Camera), missingID);
        AddLoadedEntry(*gameObject, ClassID(Camera), orphan->GetInstanceID());
        AddLoadedEntry(*gameObject, ClassID(MeshFilter), foreign->GetInstanceID());
        AddLoadedEntry(*gameObject, ClassID(AudioSource), other->GetInstanceID());   // not a component
        AddLoadedEntry(*gameObject, ClassID(LODGroup), good->GetInstanceID());
        AddLoadedEntry(*gameObject, ClassID(Animator), 0);                           // null reference

        LogCapture capture;
        gameObject->CheckConsistency();

        // The messages follow the passes of the check, not the list. Entries that lead to no
        // object come first, so the Animator, last in the list, is reported second. Then the
        // references are resolved and the links back to the game object examined, and the
        // Transform is looked for at the end.
        const std::string expected[] = {
            "Component Camera could not be loaded when loading game object. Cleaning up!",
            "Component Animator could not be loaded when loading game object. Cleaning up!",
            // Resolving the entries: the game object listed as a component is refused.
            "The object " + std::to_string(other->GetInstanceID()) + " is of class GameObject (1) where class Component (2) is expected: refused, the reference to it reads as null.",
            "Component (Camera) has a broken GameObject reference. Fixing!",
            "Failed to load component (MeshFilter)! Removing it!",
            "Failed to load component (AudioSource)! Removing it!",
            "Transform component could not be found on game object. Adding one!",
        };
        // The loop below indexes expected by the number of logged entries, so a different count
        // has to stop the test here.
        ASSERT_EQ(capture.Count(), sizeof(expected) / sizeof(expected[0]));
        for (size_t i = 0; i < capture.Count(); ++i)
        {
            EXPECT_EQ(capture.Entries()[i].message, expected[i]);
            EXPECT_EQ(capture.Entries()[i].type, kLogTypeError);
        }

        // Of the six entries four go: the one with no object, the null one, the foreign one and
        // the game object. The orphan and the good one keep their order, and the new Transform is
        // added behind them.
        ASSERT_EQ(gameObject->GetComponentCount(), 3);
        EXPECT_EQ(gameObject->GetComponentPtrAtIndex(0), orphan);
        EXPECT_EQ(gameObject->GetComponentPtrAtIndex(1), good);
        EXPECT_EQ(gameObject->GetComponentClassIDAtIndex(2), ClassID(Transform));
        Transform* transform = gameObject->QueryComponent<Transform>();
        ASSERT_NE(transform, nullptr);
        EXPECT_EQ(transform->GetGameObjectPtr(), gameObject);
        EXPECT_EQ(orphan->GetGameObjectPtr(), gameObject);
        // The foreign component stays with its owner, marked.
        EXPECT_EQ(foreign->GetGameObjectPtr(), other);
        EXPECT_EQ(foreign->GetHideFlags(), 13);
        // Still at index 1, behind its owner's Transform: dropping the entry from one list leaves
        // the other list alone.
        EXPECT_EQ(other->GetComponentIndex(foreign), 1);
        // Deletes the orphan as well, which belongs to this game object since the repair. The
        // foreign component goes with its own root.
        DestroyHierarchy(gameObject);
    }

    TEST_F(GameObjectTest, CheckConsistencyLoadsStoredComponents)
    {
        FakePersistentManager persistent;
        const int32_t storedID = 20002;
        persistent.stored[storedID] = ClassID(Transform);
        GameObject* gameObject = NewGameObject("Stored");
        // The ID belongs to no object in memory, so resolving the entry has to read it through the
        // persistent manager.
        AddLoadedEntry(*gameObject, ClassID(Transform), storedID);

        LogCapture capture;
        gameObject->CheckConsistency();
        // The transform read this way has no link back to the game object, so the check sets one.
        // It was loaded before the search for a Transform, so no second one is added.
        EXPECT_EQ(capture.CountContaining("has a broken GameObject reference. Fixing!"), 1u);
        EXPECT_EQ(capture.CountContaining("Transform component could not be found"), 0u);
        ASSERT_EQ(gameObject->GetComponentCount(), 1);
        Component* transform = gameObject->GetComponentPtrAtIndex(0);
        EXPECT_EQ(transform->GetInstanceID(), storedID);
        EXPECT_EQ(persistent.mainThreadReads, (std::vector<int32_t> { storedID }));
        DestroyHierarchy(gameObject);
        // The loaded transform was deleted with its game object, so the manager's record of it is
        // dropped.
        persistent.loaded.clear();
    }

    TEST_F(GameObjectTest, ComponentCheckConsistencyRelinksAndRecordsInvalidObjects)
    {
        GameObject* gameObject = Root("Owner");
        TestComponent* unlisted = NewTestComponent(ClassID(MeshFilter));
        // Sets only the component's side of the link; the game object's list knows nothing of it
        // yet.
        unlisted->SetGameObjectInternal(gameObject);
        LogCapture capture;
        unlisted->CheckConsistency();
        EXPECT_EQ(capture.CountContaining("CheckConsistency: GameObject does not reference component MeshFilter. Fixing."), 1u);
        EXPECT_EQ(gameObject->GetComponentIndex(unlisted), 1);
        // Both sides agree after the first check, so a second one finds nothing to do and the log
        // stays at one entry.
        unlisted->CheckConsistency();
        EXPECT_EQ(capture.Count(), 1u);
        EXPECT_EQ(GetInvalidObjectReason(unlisted->GetInstanceID()), nullptr);

        TestComponent* loose = NewTestComponent(ClassID(MeshFilter));
        TestComponent* looseBehaviour = NewTestComponent(ClassID(Camera));
        // With no game object there is nothing to link to, so the reason is recorded under the
        // instance ID. The second call makes sure that checking again does no harm.
        loose->CheckConsistency();
        loose->CheckConsistency();
        looseBehaviour->CheckConsistency();
        ASSERT_NE(GetInvalidObjectReason(loose->GetInstanceID()), nullptr);
        EXPECT_STREQ(GetInvalidObjectReason(loose->GetInstanceID()), "GameObject pointer is invalid");
        // A Camera is a Behaviour, and a behaviour without a game object is not recorded as
        // invalid, unlike the MeshFilter above.
        EXPECT_EQ(GetInvalidObjectReason(looseBehaviour->GetInstanceID()), nullptr);
        DeleteObjectImmediate(loose);
        DeleteObjectImmediate(looseBehaviour);
    }
}
