/*
 * Checks when an enabled behaviour joins and leaves the manager lists, in which order a pass calls
 * its members, and how the enabled flag is stored. TestBehaviour logs its update calls in one
 * shared vector and counts its registrations, while the fixture creates behaviours, runs a
 * per-frame pass and hands back the log. Most tests have no game object and register through
 * UpdateEnabledState; one uses a real game object to tie the flag to activation. The log outlives
 * each test, so it is cleared before calls are compared, and TearDown takes the behaviours out of
 * the lists before deleting them.
 */
#include "Runtime/BaseClasses/GameObjects/Behaviour.h"

#include "Runtime/BaseClasses/GameObjects/BehaviourManager.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
    // One log for all instances, so it shows how the calls of different behaviours interleave.
    std::vector<std::string> g_BehaviourCalls;

    // Joins the per-frame and fixed lists under its execution order and logs each call.
    class TestBehaviour : public Behaviour
    {
    public:
        // An object sits in two lists at once, so it needs two nodes, each tied to its owner.
        TestBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), m_UpdateNode(this), m_FixedNode(this) {}

        void Update() override
        {
            // Logged before the hook runs, so a behaviour that removes itself in the hook still
            // shows the call it got.
            g_BehaviourCalls.push_back(name);
            if (onUpdate)
                onUpdate();
        }
        void FixedUpdate() override { g_BehaviourCalls.push_back("fixed " + name); }
        void LateUpdate() override { g_BehaviourCalls.push_back("late " + name); }
        void AddToManager() override
        {
            ++adds;
            // The state has already changed when either hook runs: set here, cleared in
            // RemoveFromManager.
            EXPECT_TRUE(IsAddedToManager());
            GetBehaviourManager().AddBehaviour(m_UpdateNode, executionOrder);
            GetFixedBehaviourManager().AddBehaviour(m_FixedNode, executionOrder);
        }
        void RemoveFromManager() override
        {
            ++removes;
            EXPECT_FALSE(IsAddedToManager());
            // Leaving needs the node alone, neither the manager nor the execution order it joined
            // with.
            BaseBehaviourManager::RemoveBehaviour(m_UpdateNode);
            BaseBehaviourManager::RemoveBehaviour(m_FixedNode);
        }

        std::string name;
        int executionOrder = 0;
        int adds = 0;
        int removes = 0;
        // Empty unless a test sets it. It runs inside the manager's pass, so it can change the
        // list being walked.
        std::function<void()> onUpdate;

    private:
        BehaviourListNode m_UpdateNode;
        BehaviourListNode m_FixedNode;
    };

    class BehaviourTest : public ::testing::Test
    {
    public:
        void SetUp() override
        {
            // The managers come from class initialisation, so this has to precede the first Add.
            InitializeEngineClassesOnce();
            g_BehaviourCalls.clear();
        }
        void TearDown() override
        {
            // The vector keeps its pointers afterwards. A test that calls TearDown itself must
            // clear it, or the fixture's own TearDown would delete the same objects again.
            for (TestBehaviour* behaviour : behaviours)
            {
                // For a behaviour that is already out, this changes nothing.
                behaviour->UpdateEnabledState(false);
                DeleteObjectWithLabel(behaviour);
            }
        }

        // Enabled and registered (no game object: registered by hand as activation would).
        TestBehaviour* Add(const std::string& name, int executionOrder = 0, bool registered = true)
        {
            TestBehaviour* behaviour = new (MIREL_MALLOC(kMemBaseObject, sizeof(TestBehaviour))) TestBehaviour(kMemBaseObject, kCreateObjectDefault);
            Object::AssignNewInstanceID(behaviour);
            behaviour->name = name;
            // Set before registration, because AddToManager reads the order when it joins the
            // lists.
            behaviour->executionOrder = executionOrder;
            if (registered)
                behaviour->UpdateEnabledState(true);
            // The fixture owns the behaviour from here on; TearDown deletes it.
            behaviours.push_back(behaviour);
            return behaviour;
        }

        std::vector<std::string> Pass()
        {
            // Drops earlier calls, including those of fixed passes, so the result holds this pass
            // alone.
            g_BehaviourCalls.clear();
            GetBehaviourManager().Update();
            return g_BehaviourCalls;
        }

        std::vector<TestBehaviour*> behaviours;
    };

    typedef std::vector<std::string> Names;
}

TEST_F(BehaviourTest, ClassIsAbstractWithTheFourManagers)
{
    EXPECT_EQ(ClassIDToString(ClassID(Behaviour)), "Behaviour");
    EXPECT_TRUE(Object::IsDerivedFromClassID(ClassID(Behaviour), ClassID(Component)));
    // An abstract class has a record, but asking for an object of it gives null.
    EXPECT_EQ(CreateObjectOfClass(ClassID(Behaviour), 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    // The class initialisation made them.
    BaseBehaviourManager* managers[] = { &GetBehaviourManager(), &GetFixedBehaviourManager(), &GetLateBehaviourManager(), &GetUpdateManager() };
    for (BaseBehaviourManager* manager : managers)
        EXPECT_NE(manager, nullptr);
    EXPECT_NE(managers[0], managers[1]);
}

TEST_F(BehaviourTest, ExecutionOrderThenJoiningOrder)
{
    // Despite its name this one joins before "second at 0", so it comes first of the two at order
    // 0.
    Add("late joiner at 0", 0);
    Add("at 100", 100);
    Add("first at -100", -100);
    Add("second at 0", 0);
    Add("second at -100", -100);
    const Names expected = { "first at -100", "second at -100", "late joiner at 0", "second at 0", "at 100" };
    EXPECT_EQ(Pass(), expected);
    EXPECT_EQ(Pass(), expected);   // survivors keep their order

    g_BehaviourCalls.clear();
    GetFixedBehaviourManager().Update();
    EXPECT_EQ(g_BehaviourCalls.front(), "fixed first at -100");
    EXPECT_EQ(g_BehaviourCalls.size(), 5u);
}

// The cases pin three rules for a list changed while it is walked. A behaviour that leaves before
// its turn is not called, one that joins waits for the next pass even at a later order, and one
// that rejoins goes behind the others of its order. So when A leaves and rejoins, the next pass
// runs B, C, A, D.
TEST_F(BehaviourTest, ChangesDuringAPass)
{
    struct Case
    {
        const char* name;
        // Given the behaviours A, B, C (execution order 0) and D (order 10), the action A takes
        // in its first Update. Without game objects, leaving and joining again go through the
        // registration directly (as deactivation and activation do).
        std::function<void(BehaviourTest&, std::vector<TestBehaviour*>&)> action;
        Names firstPass;
        Names secondPass;
    };
    // In the second case B keeps its hook, so the second pass disables A again, which changes
    // nothing.
    const Case cases[] = {
        { "a later behaviour leaves",
          [](BehaviourTest&, std::vector<TestBehaviour*>& b) { b[2]->SetEnabled(false); },
          { "A", "B", "D" }, { "A", "B", "D" } },
        { "an earlier behaviour leaves after its call",
          [](BehaviourTest&, std::vector<TestBehaviour*>& b) { b[1]->onUpdate = [&b] { b[0]->SetEnabled(false); }; },
          { "A", "B", "C", "D" }, { "B", "C", "D" } },
        { "itself leaves and joins again",
          [](BehaviourTest&, std::vector<TestBehaviour*>& b) { b[0]->UpdateEnabledState(false); b[0]->UpdateEnabledState(true); },
          { "A", "B", "C", "D" }, { "B", "C", "A", "D" } },
        { "a later behaviour leaves and joins again",
          [](BehaviourTest&, std::vector<TestBehaviour*>& b) { b[3]->UpdateEnabledState(false); b[3]->UpdateEnabledState(true); },
          { "A", "B", "C" }, { "A", "B", "C", "D" } },
        { "a new behaviour joins at a later order",
          [](BehaviourTest& test, std::vector<TestBehaviour*>&) { test.Add("E", 20); },
          { "A", "B", "C", "D" }, { "A", "B", "C", "D", "E" } },
        { "a new behaviour joins at a new earlier order",
          [](BehaviourTest& test, std::vector<TestBehaviour*>&) { test.Add("F", -5); },
          { "A", "B", "C", "D" }, { "F", "A", "B", "C", "D" } },
        { "every behaviour leaves",
          [](BehaviourTest&, std::vector<TestBehaviour*>& b) { for (TestBehaviour* x : b) x->SetEnabled(false); },
          { "A" }, {} },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Braced initialisers are evaluated left to right, so A, B and C join in that order.
        std::vector<TestBehaviour*> b = { Add("A"), Add("B"), Add("C"), Add("D", 10) };
        bool done = false;
        // The guard limits the action to the first pass. Without it the second pass would act
        // again, for example by adding another E.
        b[0]->onUpdate = [&] {
            if (!done)
            {
                done = true;
                c.action(*this, b);
            }
        };
        EXPECT_EQ(Pass(), c.firstPass);
        EXPECT_EQ(Pass(), c.secondPass);
        // Empties the manager lists for the next case, including any E or F the action added; the
        // clear that follows prevents a second deletion.
        TearDown();
        behaviours.clear();
    }
}

TEST_F(BehaviourTest, SettingTheCurrentValueChangesNothing)
{
    TestBehaviour* behaviour = Add("A");
    EXPECT_EQ(behaviour->adds, 1);
    behaviour->SetEnabled(true);
    behaviour->UpdateEnabledState(true);
    EXPECT_EQ(behaviour->adds, 1);
    EXPECT_EQ(behaviour->removes, 0);

    // Two requests to leave must give one removal, just as the repeated requests to join above
    // gave no second add.
    behaviour->UpdateEnabledState(false);
    behaviour->UpdateEnabledState(false);
    EXPECT_EQ(behaviour->removes, 1);
    EXPECT_EQ(Pass(), Names {});
}

TEST_F(BehaviourTest, EnabledOnlyWhileTheGameObjectIsActive)
{
    GameObject* gameObject = static_cast<GameObject*>(CreateObjectOfClass(ClassID(GameObject), 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(gameObject, nullptr);
    // Not registered by hand, since here the game object's activation has to do it.
    TestBehaviour* behaviour = Add("A", 0, false);
    behaviour->SetEnabled(false);
    gameObject->AddComponentInternal(behaviour);   // inactive object
    behaviour->SetEnabled(true);
    // GetEnabled reports the flag itself, while IsAddedToManager also depends on the game object
    // being active.
    EXPECT_TRUE(behaviour->GetEnabled());
    EXPECT_FALSE(behaviour->IsAddedToManager());
    EXPECT_EQ(behaviour->adds, 0);

    gameObject->Activate();
    EXPECT_TRUE(behaviour->IsAddedToManager());
    EXPECT_EQ(behaviour->adds, 1);
    EXPECT_EQ(Pass(), Names { "A" });

    gameObject->Deactivate();
    EXPECT_FALSE(behaviour->IsAddedToManager());
    EXPECT_TRUE(behaviour->GetEnabled());
    EXPECT_EQ(behaviour->removes, 1);
    EXPECT_EQ(Pass(), Names {});

    gameObject->Activate();
    // The other way out of the lists: the object stays active and the flag is cleared, giving the
    // second removal.
    behaviour->SetEnabled(false);
    EXPECT_EQ(behaviour->adds, 2);
    EXPECT_EQ(behaviour->removes, 2);

    // Detached first, so the game object is deleted without it and the behaviour is left for
    // TearDown.
    gameObject->RemoveComponentAtIndex(gameObject->GetComponentIndex(behaviour));
    DeleteObjectWithLabel(gameObject);
}

TEST_F(BehaviourTest, EnabledFlagRoundTripsAsAnAlignedByte)
{
    TestBehaviour* source = Add("A", 0, false);
    source->SetEnabled(false);
    dynamic_array<uint8_t> data;
    WriteObjectToVector(*source, data, 0);
    source->SetEnabled(true);
    dynamic_array<uint8_t> enabledData;
    WriteObjectToVector(*source, enabledData, 0);
    source->SetEnabled(false);
    // After the component part: the flag byte and three bytes of alignment.
    ASSERT_EQ(data.size(), enabledData.size());
    ASSERT_GE(data.size(), 4u);
    // The flag and its three padding bytes end the data, so in 20 bytes the flag would be at index
    // 16.
    const size_t flag = data.size() - 4;
    EXPECT_EQ(data[flag], 0);
    EXPECT_EQ(enabledData[flag], 1);
    // The two writes differ in the flag alone, so no other byte may change.
    for (size_t i = 0; i < data.size(); ++i)
    {
        if (i != flag)
        {
            EXPECT_EQ(data[i], enabledData[i]) << i;
        }
    }
    EXPECT_EQ(data[flag + 1] | data[flag + 2] | data[flag + 3], 0);

    TestBehaviour* destination = Add("B", 0, false);
    // Starts enabled, so the false after reading must come from the data.
    EXPECT_TRUE(destination->GetEnabled());
    ReadObjectFromVector(*destination, data, 0);
    EXPECT_FALSE(destination->GetEnabled());

    TypeTree tree;
    GenerateTypeTree(*source, tree, 0);
    const TypeTree* enabled = FindTypeTreeNodeByPath(tree, "m_Enabled");
    ASSERT_NE(enabled, nullptr);
    EXPECT_EQ(enabled->m_Type, "UInt8");
    // Masking and comparing with the same number demands both of its bits, 256 and 1; other bits
    // may be set too.
    EXPECT_EQ(enabled->m_MetaFlag & 257u, 257u);
    EXPECT_NE(enabled->m_MetaFlag & kTransferMetaAlignBytes, 0u);
}
