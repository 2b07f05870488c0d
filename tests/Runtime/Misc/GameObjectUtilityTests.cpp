/*
 * Exercises the functions that create, extend, query and destroy game objects, mostly by comparing
 * a shared event log with the expected text. The recording test components append their reset,
 * after-load, deactivate, destroy and delete steps to UtilityEvents(), and RecordMessage adds one
 * entry for a delivered message. The fixture installs the test classes and requirement tables
 * before a test and destroys the tracked objects after it. Tests clear the log just before the
 * action they look at, because building the objects also writes to it. Objects that may die are
 * remembered by instance ID and looked up again, never followed through an old pointer. Hooks on
 * components and fake script services let a test destroy things in the middle of an engine call.
 */
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Misc/GameObjectUtility/ComponentRequirement.h"
#include "tests/Runtime/BaseClasses/GameObjectTestSupport.h"
#include "tests/Runtime/Misc/GameObjectUtilityTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
    // Extra action that RecordMessage runs for a receiver, or empty for plain recording. Tests
    // store lambdas here that capture their locals by reference, so a lambda must not outlive its
    // test; SetUp and TearDown both empty it.
    std::function<void(RecordingComponent&)> g_OnMessage;

    // Message callback that SetUp registers for kOnLayersChanged on kTestRepeatable. It writes the
    // log entry first and runs the hook second, so the receiver's own entry comes before anything
    // the hook causes, and the label is read before the hook can destroy an object.
    void RecordMessage(Object* receiver, int messageID, MessageData&)
    {
        // The cast is not checked, so this callback may be registered only for classes whose
        // objects are RecordingComponent.
        RecordingComponent& component = static_cast<RecordingComponent&>(*receiver);
        UtilityEvents().push_back("message " + component.Label());
        if (g_OnMessage)
            g_OnMessage(component);
    }

    // Turns a remembered ID back into a game object, giving null both when nothing has that ID any
    // more and when the object found is of another class. Tests use it after a destruction, when
    // the old reference may no longer be touched.
    GameObject* FindGameObjectByID(int32_t instanceID)
    {
        Object* object = Object::FindByInstanceID(instanceID);
        return object != nullptr && object->IsDerivedFrom(ClassID(GameObject)) ? static_cast<GameObject*>(object) : nullptr;
    }

    // The class names of the components, in list order.
    std::vector<std::string> ComponentClasses(GameObject& gameObject)
    {
        std::vector<std::string> names;
        // The names come from class IDs, so a script component shows up as MonoBehaviour whatever
        // its script is. Tests that must tell two scripts apart ask FakeScriptServices::GetScript
        // as well.
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            names.push_back(ClassIDToString(gameObject.GetComponentClassIDAtIndex(i)));
        return names;
    }

    // Filters the shared log by prefix, keeping its order. A short prefix gathers several
    // variants: "deactivate" matches "deactivate0 x" as well as "deactivate3 x", while
    // "deactivate3 " would match just the latter. The result is a copy, so clearing the log later
    // does not change it.
    std::vector<std::string> EventsStartingWith(const std::string& prefix)
    {
        std::vector<std::string> events;
        for (const std::string& event : UtilityEvents())
            if (event.compare(0, prefix.size(), prefix) == 0)
                events.push_back(event);
        return events;
    }

    // Gives the tests a known engine state and tracks what they make. Objects built through Make
    // and MakeChild are cleaned up by TearDown; an object created directly with CreateGameObject
    // has to be destroyed by the test itself.
    class GameObjectUtilityTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The engine and the test classes come first, since the requirement tables and the
            // message registration below refer to those classes.
            InitializeEngineWithUtilityTestClasses();
            InstallTestComponentTables();
            RegisterMessageCallback(kTestRepeatable, kOnLayersChanged, &RecordMessage, 0);
            // Runs after the registration, so that it works on a set of handlers that already
            // holds RecordMessage.
            GetMessageHandler().InheritHandlers();
            SetDisableImmediateDestruction(false);
            // Cleared near the end so that entries written by the steps above cannot appear in a
            // test's expected list.
            UtilityEvents().clear();
            g_OnMessage = nullptr;
        }

        void TearDown() override
        {
            // The hook goes first: its lambda refers to locals of the test body, which have ended
            // by now, so it must not run during the cleanup below.
            g_OnMessage = nullptr;
            SetDisableImmediateDestruction(false);
            // Walks the IDs rather than pointers because many tests destroy some of their objects.
            // For Parent and Child, made in that order, destroying Parent takes Child along, and
            // the later lookup of Child's ID gives null and is skipped.
            for (int32_t instanceID : m_Created)
            {
                GameObject* gameObject = FindGameObjectByID(instanceID);
                if (gameObject == nullptr)
                    continue;
                // A test may leave its object marked persistent, as
                // GeneratedPrefabsRefuseComponents does, so the mark is taken off before the
                // object is destroyed.
                gameObject->SetIsPersistent(false);
                Transform* transform = gameObject->QueryComponent<Transform>();
                // An object that still has a parent is left to the destruction of its root,
                // whichever of the two was made first. One without a Transform cannot be in a
                // hierarchy and is destroyed directly.
                if (transform == nullptr || transform->GetParent() == nullptr)
                    DestroyHierarchy(gameObject);
            }
            // Undoes InstallTestComponentTables, so the test requirements do not stay in force
            // once the test is over.
            ClearComponentRequirementTables();
        }

        // An active game object with the listed components, deleted after the test.
        template<class... Names>
        GameObject& Make(const char* name, Names... components)
        {
            // A null name ends the list given to CreateGameObject. With an empty pack the first
            // name is itself null and a second null follows, which is why that case has its own
            // call.
            GameObject* gameObject;
            if constexpr (sizeof...(Names) == 0)
                gameObject = &CreateGameObject(name, static_cast<const char*>(nullptr), static_cast<const char*>(nullptr));
            else
                gameObject = &CreateGameObject(name, components..., static_cast<const char*>(nullptr));
            // The ID is kept instead of the pointer, so the entry stays usable for a lookup after
            // the test has destroyed the object.
            m_Created.push_back(gameObject->GetInstanceID());
            return *gameObject;
        }

        // Makes a game object with a Transform and hangs it under parent, behind the children
        // already there. The parent must have a Transform of its own: without one SetParent would
        // be handed null, which makes a root instead of a child.
        GameObject& MakeChild(const char* name, GameObject& parent)
        {
            GameObject& child = Make(name, "Transform");
            child.QueryComponent<Transform>()->SetParent(parent.QueryComponent<Transform>());
            return child;
        }

        // Adds a recording component through the checked path and then names it for the log. The
        // label is set after the add has finished, so events written during the add carry the
        // class name; tests that expect labels clear the log afterwards. The class must be one
        // whose objects are RecordingComponent, as the cast below is unchecked.
        RecordingComponent* AddRecording(GameObject& gameObject, int classID, const std::string& label = std::string())
        {
            std::string error;
            Component* component = AddComponentChecked(gameObject, classID, nullptr, &error);
            EXPECT_EQ(error, "");
            if (component == nullptr)
                return nullptr;
            RecordingComponent* recording = static_cast<RecordingComponent*>(component);
            recording->label = label;
            return recording;
        }

        // Instance IDs in order of creation, with children included. TearDown reads it, and
        // AddByNameResolvesClassesAndScripts relies on the order to pick the object of its third
        // case.
        std::vector<int32_t> m_Created;
    };

    // ---- Creation and requirements ----------------------------------------------------------

    TEST_F(GameObjectUtilityTest, CreateGameObjectIsActiveBeforeItsComponentsArrive)
    {
        // Only TestNeedsTransform is named; the Transform expected in front of it arrives as its
        // requirement. The afterload8 entry between the two resets shows that the game object was
        // already active when the component was added.
        GameObject& gameObject = Make("Hero", "TestNeedsTransform");
        EXPECT_STREQ(gameObject.GetName(), "Hero");
        EXPECT_TRUE(gameObject.IsActive());
        EXPECT_TRUE(gameObject.IsInActiveListInternal());
        EXPECT_EQ(ComponentClasses(gameObject), (std::vector<std::string> { "Transform", "TestNeedsTransform" }));
        // Created from code: reset, added (woken as active), reset again, then after-load 4.
        EXPECT_EQ(UtilityEvents(), (std::vector<std::string> {
                                       "reset TestNeedsTransform", "afterload8 TestNeedsTransform",
                                       "reset TestNeedsTransform", "afterload4 TestNeedsTransform" }));
    }

    // TestNeedsNeedsTransform needs TestNeedsTransform, which in turn needs Transform. One add
    // therefore yields three components with the deepest requirement first, and the component
    // returned is the one asked for, not a requirement.
    TEST_F(GameObjectUtilityTest, RequiredComponentsArriveFirstAndRecursively)
    {
        GameObject& gameObject = Make("Chain");
        ASSERT_EQ(gameObject.GetComponentCount(), 0);
        std::string error = "stale";
        Component* added = AddComponentChecked(gameObject, kTestNeedsNeedsTransform, nullptr, &error);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->GetClassID(), kTestNeedsNeedsTransform);
        EXPECT_EQ(ComponentClasses(gameObject), (std::vector<std::string> { "Transform", "TestNeedsTransform", "TestNeedsNeedsTransform" }));
        // Transform is not a recording class and leaves no entry, so two after-load entries stand
        // for three added components.
        EXPECT_EQ(EventsStartingWith("afterload4"), (std::vector<std::string> { "afterload4 TestNeedsTransform", "afterload4 TestNeedsNeedsTransform" }));

        // A requirement met by a derived class adds nothing.
        GameObject& derived = Make("Derived", "TestDerivedNeedsTransform", "TestNeedsNeedsTransform");
        // TestDerivedNeedsTransform brings the Transform and also counts as the TestNeedsTransform
        // that the third class needs, which makes three components rather than four.
        EXPECT_EQ(ComponentClasses(derived), (std::vector<std::string> { "Transform", "TestDerivedNeedsTransform", "TestNeedsNeedsTransform" }));
    }

    TEST_F(GameObjectUtilityTest, AddRefusalsSayWhy)
    {
        // One refused add: the components put on a fresh object first, the class then asked for
        // and the exact text of the refusal.
        struct Case
        {
            const char* name;
            std::vector<const char*> before;   // components added first
            int classID;
            std::string expected;
        };
        // The duplicate check looks at the class being added and at classes derived from it. A
        // second TestRepeatableChild is refused although its base class may repeat, so leave to
        // repeat is not inherited, and a present TestDerivedNeedsTransform blocks its base
        // TestNeedsTransform.
        const Case cases[] = {
            { "not a component", {}, ClassID(GameObject), "Can't add component because 'GameObject' is not derived from Component." },
            { "second transform", { "Transform" }, ClassID(Transform),
              "Can't add component 'Transform' to Obj because such a component is already added to the game object!" },
            { "derived of a listed class is single", { "TestRepeatableChild" }, kTestRepeatableChild,
              "Can't add component 'TestRepeatableChild' to Obj because such a component is already added to the game object!" },
            { "a derived one counts as added", { "TestDerivedNeedsTransform" }, kTestNeedsTransform,
              "Can't add component 'TestNeedsTransform' to Obj because such a component is already added to the game object!" },
            { "abstract", {}, kTestAbstractPart,
              "Cannot add component of type 'TestAbstractPart' because it is abstract. Add component of type that is derived from 'TestAbstractPart' instead." },
            { "abstract engine class", {}, ClassID(Behaviour),
              "Cannot add component of type 'Behaviour' because it is abstract. Add component of type that is derived from 'Behaviour' instead." },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            GameObject& gameObject = Make("Obj");
            for (const char* name : c.before)
                AddComponents(gameObject, name, static_cast<const char*>(nullptr));
            // Taken after the preparation, because the named components may have pulled in
            // requirements: TestDerivedNeedsTransform also brings a Transform. Comparing the whole
            // list afterwards shows that the refusal left nothing behind.
            const std::vector<std::string> before = ComponentClasses(gameObject);
            std::string error;
            EXPECT_EQ(AddComponentChecked(gameObject, c.classID, nullptr, &error), nullptr);
            EXPECT_EQ(error, c.expected);
            EXPECT_EQ(ComponentClasses(gameObject), before);
            // Without an error string the refusal is silent.
            LogCapture capture;
            // The same refused call is made again on the same object, which works because the
            // first attempt changed nothing.
            EXPECT_EQ(AddComponentChecked(gameObject, c.classID, nullptr, nullptr), nullptr);
            EXPECT_EQ(capture.Count(), 0u);
        }
    }

    // Two components of the listed class are accepted, and TestRepeatableChild is accepted after
    // them: a base class that is present does not count as the derived one.
    TEST_F(GameObjectUtilityTest, ListedClassesMayRepeat)
    {
        GameObject& gameObject = Make("Repeat", "TestRepeatable", "TestRepeatable", "TestRepeatableChild");
        EXPECT_EQ(ComponentClasses(gameObject), (std::vector<std::string> { "TestRepeatable", "TestRepeatable", "TestRepeatableChild" }));
    }

    TEST_F(GameObjectUtilityTest, GeneratedPrefabsRefuseComponents)
    {
        GameObject& gameObject = Make("Generated");
        // The refusal is tested with the persistent mark and hide flag 8 together. With the mark
        // kept and the flags changed to 4, the same add goes through below, so being persistent is
        // not enough by itself.
        gameObject.SetIsPersistent(true);
        gameObject.SetHideFlags(8);
        std::string error;
        EXPECT_EQ(AddComponentChecked(gameObject, ClassID(Transform), nullptr, &error), nullptr);
        EXPECT_EQ(error, "Can't add component 'Transform' to Generated because the game object is a generated prefab and can only be modified by the step that generated it.");

        gameObject.SetHideFlags(4);   // another hide flag: allowed
        // Only the returned component is checked here, since error still holds the text of the
        // refusal above when the call starts.
        EXPECT_NE(AddComponentChecked(gameObject, ClassID(Transform), nullptr, &error), nullptr);
    }

    // An abstract requirement cannot be met by adding it, so the user is told which concrete
    // classes would do. CanAddRequiredComponent is first asked directly, then the same text is
    // expected from a whole add.
    TEST_F(GameObjectUtilityTest, AbstractRequirementNamesTheConcreteClasses)
    {
        GameObject& gameObject = Make("Needy");
        std::string error;
        EXPECT_FALSE(CanAddRequiredComponent(gameObject, kTestAbstractPart, &error));
        EXPECT_EQ(error, "Adding component failed. Add required component of type 'TestPartA' or 'TestPartB' to the game object 'Needy' first.");
        EXPECT_TRUE(CanAddRequiredComponent(gameObject, kTestPartA, &error));

        // AddComponentChecked is given an error string, yet the text about the failed requirement
        // is looked for in the log. The component count of zero then shows that TestNeedsAbstract
        // itself was not added either.
        LogCapture capture;
        EXPECT_EQ(AddComponentChecked(gameObject, kTestNeedsAbstract, nullptr, &error), nullptr);
        EXPECT_TRUE(capture.Contains("Adding component failed. Add required component of type 'TestPartA' or 'TestPartB' to the game object 'Needy' first."));
        EXPECT_EQ(gameObject.GetComponentCount(), 0);

        // A concrete one present meets the requirement.
        AddRecording(gameObject, kTestPartB);
        // TestPartB derives from the required TestAbstractPart, so the add that failed above now
        // succeeds with no further component.
        EXPECT_NE(AddRecording(gameObject, kTestNeedsAbstract), nullptr);
        EXPECT_EQ(ComponentClasses(gameObject), (std::vector<std::string> { "TestPartB", "TestNeedsAbstract" }));
    }

    TEST_F(GameObjectUtilityTest, RequiredComponentsAddedBeforeAFailureRemain)
    {
        // The engine's tables: a renderer needs a transform, and its class is abstract.
        ClearComponentRequirementTables();
        // Renderer's required Transform is added before Renderer itself is found to be abstract.
        // The add fails, but it is not rolled back: the Transform stays on the object and the next
        // part builds on it.
        GameObject& gameObject = Make("Eye");
        std::string error;
        EXPECT_EQ(AddComponentChecked(gameObject, ClassID(Renderer), nullptr, &error), nullptr);
        EXPECT_EQ(error, "Cannot add component of type 'Renderer' because it is abstract. Add component of type that is derived from 'Renderer' instead.");
        EXPECT_EQ(ComponentClasses(gameObject), (std::vector<std::string> { "Transform" }));

        // A flare layer needs a camera: the camera is added before it.
        error.clear();
        // The list grows from one component to three. FlareLayer brings the Camera, and the
        // Transform left by the failed add is used rather than repeated.
        EXPECT_NE(AddComponentChecked(gameObject, ClassID(FlareLayer), nullptr, &error), nullptr);
        EXPECT_EQ(error, "");
        EXPECT_EQ(ComponentClasses(gameObject), (std::vector<std::string> { "Transform", "Camera", "FlareLayer" }));
    }

    // A name may be an engine class with or without the namespace, or the name of a script. For a
    // script the new component has class MonoBehaviour, so the script behind it is checked
    // separately at the end.
    TEST_F(GameObjectUtilityTest, AddByNameResolvesClassesAndScripts)
    {
        FakeScriptServices scripts;
        Object* script = scripts.NewScript("Mover");
        // One name to resolve. A null class in added means that the add must fail with the given
        // error; otherwise the error must stay empty.
        struct Case
        {
            const char* name;
            const char* added;   // class of the new component, or null
            std::string error;
        };
        // The message for "MirelEngine.NoSuchThing" names just "NoSuchThing", so the namespace has
        // been cut off before the class is looked up. TimeManager does exist as a class and gets
        // the other message, because it is no component.
        const Case cases[] = {
            { "MirelEngine.Transform", "Transform", "" },
            { "TestRepeatable", "TestRepeatable", "" },
            { "Mover", "MonoBehaviour", "" },
            { "NoSuchThing", nullptr, "Can't add component because class 'NoSuchThing' doesn't exist!" },
            { "MirelEngine.NoSuchThing", nullptr, "Can't add component because class 'NoSuchThing' doesn't exist!" },
            { "TimeManager", nullptr, "Can't add component because 'TimeManager' is not derived from Component." },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // A new object per case keeps the cases apart; on a shared one an earlier component
            // could get a later add refused as a duplicate.
            GameObject& gameObject = Make("Named");
            std::string error;
            Component* component = AddComponentByClassName(gameObject, c.name, &error);
            EXPECT_EQ(error, c.error);
            if (c.added == nullptr)
            {
                EXPECT_EQ(component, nullptr);
                continue;
            }
            ASSERT_NE(component, nullptr);
            EXPECT_EQ(component->GetClassName(), c.added);
        }
        // Index 2 is the object of the "Mover" case: the list starts empty and each case calls
        // Make exactly once. Moving that case in the table, or making another object before the
        // loop, means changing this index.
        GameObject& scripted = *FindGameObjectByID(m_Created[2]);
        EXPECT_EQ(scripts.GetScript(*scripted.GetComponentPtrAtIndex(0)), script);
    }

    TEST_F(GameObjectUtilityTest, AddComponentsLogsEachFailureAndGoesOn)
    {
        // The capture has to exist before Make, since the failures are logged while the object is
        // being created.
        LogCapture capture;
        GameObject& gameObject = Make("List", "NoSuchThing", "TestNeedsTransform", "Transform", "TestRepeatable");
        // Four names give three components and two log entries. NoSuchThing is logged,
        // TestNeedsTransform brings a Transform, the Transform named after it is now a duplicate
        // and is logged, and TestRepeatable is still added.
        EXPECT_EQ(ComponentClasses(gameObject), (std::vector<std::string> { "Transform", "TestNeedsTransform", "TestRepeatable" }));
        EXPECT_EQ(capture.CountContaining("Can't add component because class 'NoSuchThing' doesn't exist!"), 1u);
        EXPECT_EQ(capture.CountContaining("Can't add component 'Transform' to List because such a component is already added to the game object!"), 1u);
        EXPECT_EQ(capture.Count(), 2u);
    }

    // ---- Script components --------------------------------------------------------------------

    TEST_F(GameObjectUtilityTest, ScriptRefusalsSayWhy)
    {
        FakeScriptServices scripts;
        // One refused script: the state and flags to set in the fake services, and the refusal
        // expected for them.
        struct Case
        {
            const char* name;
            int32_t state;
            bool editor;
            bool noClass;
            bool isInterface;
            bool isGeneric;
            std::string expected;
        };
        // The state is looked at together with the flags. State 5 gives the interface text or the
        // abstract text depending on isInterface, and state 0 alone is no refusal: those cases
        // fail because of the editor flag, the absent class or the generic class.
        const Case cases[] = {
            { "file name", 4, false, false, false, false, "Can't add script behaviour Tool. The scripts file name does not match the name of the class defined in the script!" },
            { "editor", 0, true, false, false, false, "Can't add script behaviour Tool because it is an editor-only script, which the player cannot attach." },
            { "interface", 5, false, false, true, false, "Can't add script behaviour Tool. The script can't be an interface!" },
            { "abstract", 5, false, false, false, false, "Can't add script behaviour Tool. The script class can't be abstract!" },
            { "compiling", -1, false, false, false, false, "Script Tool has not finished compilation yet. Please wait until compilation of the script has finished and try again." },
            { "other state", 7, false, false, false, false, "Can't add script behaviour Tool. The script needs to derive from MonoBehaviour!" },
            { "no class", 0, false, true, false, false, "Can't add script behaviour 'Tool'. The script needs to derive from MonoBehaviour!" },
            { "generic", 0, false, false, false, true, "Can't add script behaviour 'Tool'. Generic MonoBehaviours are not supported." },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            Object* script = scripts.NewScript("Tool");
            FakeScriptServices::ScriptInfo& info = scripts.Info(script);
            info.state = c.state;
            info.editorScript = c.editor;
            // The class flags are written through scriptClass, so this must come before the "no
            // class" case sets that pointer to null below.
            scripts.Info(info.scriptClass).isInterface = c.isInterface;
            scripts.Info(info.scriptClass).isGeneric = c.isGeneric;
            if (c.noClass)
                info.scriptClass = nullptr;
            GameObject& gameObject = Make("Obj", "Transform");
            std::string error;
            EXPECT_EQ(AddComponentChecked(gameObject, ClassID(MonoBehaviour), script, &error), nullptr);
            EXPECT_EQ(error, c.expected);
            // The object began with one Transform, so a count of 1 means that the refused script
            // left no empty MonoBehaviour behind.
            EXPECT_EQ(gameObject.GetComponentCount(), 1);
        }
        GameObject& gameObject = Make("Obj");
        std::string error;
        // With no script at all the text cannot name one, so this case stands outside the table.
        EXPECT_EQ(AddComponentChecked(gameObject, ClassID(MonoBehaviour), nullptr, &error), nullptr);
        EXPECT_EQ(error, "Can't add script behaviour because the script couldn't be found.");
    }

    TEST_F(GameObjectUtilityTest, ScriptRequirementsAddEngineClassesAndScripts)
    {
        FakeScriptServices scripts;
        // Both scripts are given this class as their base, so they form a chain up to
        // MonoBehaviour as real scripts would.
        ScriptingClassPtr baseBehaviour = scripts.NewClass("MirelEngine", "MonoBehaviour");
        Object* helper = scripts.NewScript("Helper", baseBehaviour);
        Object* player = scripts.NewScript("Player", baseBehaviour);
        ScriptingClassPtr transformType = scripts.NewClass("mirelengine", "Transform");   // namespace case is ignored
        ScriptingClassPtr partType = scripts.NewClass("MirelEngine", "TestPartA");
        ScriptingClassPtr orphanType = scripts.NewClass("Game", "Orphan");                // no script: skipped
        // The requirements mix engine classes, a script class and a class that belongs to no
        // script. Their order matters, because the components are added in the order of this list.
        scripts.Info(scripts.Info(player).scriptClass).required = { transformType, orphanType, scripts.Info(helper).scriptClass, partType };

        // TestPartA is there from the start, so the last requirement in the list is already met.
        GameObject& gameObject = Make("Scripted", "TestPartA");
        std::string error;
        Component* component = AddComponentChecked(gameObject, ClassID(MonoBehaviour), player, &error);
        ASSERT_NE(component, nullptr) << error;
        // Walking the list: Transform is added, Orphan is skipped, Helper is added as a
        // MonoBehaviour, and TestPartA is found present. Player itself comes last, which makes
        // four components with Helper at index 2 and Player at index 3.
        EXPECT_EQ(ComponentClasses(gameObject), (std::vector<std::string> { "TestPartA", "Transform", "MonoBehaviour", "MonoBehaviour" }));
        EXPECT_EQ(scripts.GetScript(*gameObject.GetComponentPtrAtIndex(2)), helper);
        EXPECT_EQ(scripts.GetScript(*component), player);

        // A script required by a script that is already there is not added again.
        ASSERT_NE(AddComponentChecked(gameObject, ClassID(MonoBehaviour), player, &error), nullptr);
        // One more component, not two: the second Player is added, but the Helper from the first
        // add already meets its requirement.
        EXPECT_EQ(gameObject.GetComponentCount(), 5);
    }

    TEST_F(GameObjectUtilityTest, AScriptThatDestroysItsComponentGivesNull)
    {
        FakeScriptServices scripts;
        Object* script = scripts.NewScript("SelfDestruct");
        // Destroys the new component while its script is being set, inside the call that is adding
        // it. The caller must then get null instead of a pointer to a deleted object, with an
        // empty error because nothing was refused.
        scripts.onSetScript = [](Component& component) { DestroyObjectWithChecks(&component, true); };
        GameObject& gameObject = Make("Host", "Transform");
        std::string error;
        EXPECT_EQ(AddComponentChecked(gameObject, ClassID(MonoBehaviour), script, &error), nullptr);
        EXPECT_EQ(error, "");
        EXPECT_EQ(ComponentClasses(gameObject), (std::vector<std::string> { "Transform" }));
    }

    // Destruction from inside the wake-up hits the required TestNeedsTransform before the
    // requested class has been added. The add has to notice this, stop and return null without
    // reporting an error.
    TEST_F(GameObjectUtilityTest, AComponentDestroyedWhileWakingGivesNull)
    {
        struct Case
        {
            const char* name;
            bool destroyGameObject;
        };
        const Case cases[] = { { "the component", false }, { "its game object", true } };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            GameObject& gameObject = Make("Host", "Transform");
            // The ID is read beforehand because the second case deletes the object, after which
            // the reference may not be used.
            const int32_t gameObjectID = gameObject.GetInstanceID();
            const bool destroyGameObject = c.destroyGameObject;
            // The new component wakes on the active game object (after-load 8) and destroys.
            NextComponentHook() = [destroyGameObject](RecordingComponent& self) {
                // The hook takes itself off first, so that it acts once for the component it was
                // given to.
                self.onAfterLoad = nullptr;
                if (destroyGameObject)
                    DestroyObjectWithChecks(self.GetGameObjectPtr());
                else
                    DestroyObjectWithChecks(&self, true);
            };
            std::string error;
            EXPECT_EQ(AddComponentChecked(gameObject, kTestNeedsNeedsTransform, nullptr, &error), nullptr);
            // Emptied so that the components of the next case, or of a later test, do not pick up
            // this hook.
            NextComponentHook() = nullptr;
            EXPECT_EQ(error, "");
            if (destroyGameObject)
            {
                EXPECT_EQ(FindGameObjectByID(gameObjectID), nullptr);
                // The object is gone, so the component list below may not be read in this case.
                continue;
            }
            // The required component was the one destroyed; nothing else was added.
            EXPECT_EQ(ComponentClasses(gameObject), (std::vector<std::string> { "Transform" }));
        }
    }

    // ---- Removal ------------------------------------------------------------------------------

    TEST_F(GameObjectUtilityTest, RemovalChecksDependents)
    {
        // One question about removal: the components in order, the index of the one to remove and
        // the expected answer. The indices hold only as long as no requirement adds a component of
        // its own.
        struct Case
        {
            const char* name;
            std::vector<const char*> components;
            int removeIndex;
            bool allowed;
            std::string error;
        };
        // A dependent blocks the removal unless another component of exactly the same class
        // remains. TestRepeatableChild satisfies TestNeedsRepeatable when that is added, yet it
        // neither stands in for a TestRepeatable being removed nor is itself protected from
        // removal. A Transform is refused even with no dependents.
        const Case cases[] = {
            { "required", { "TestRepeatable", "TestNeedsRepeatable" }, 0, false, "Can't remove TestRepeatable because TestNeedsRepeatable depends on it" },
            { "second of the class stands in", { "TestRepeatable", "TestRepeatable", "TestNeedsRepeatable" }, 0, true, "" },
            { "derived does not stand in", { "TestRepeatable", "TestRepeatableChild", "TestNeedsRepeatable" }, 0, false, "Can't remove TestRepeatable because TestNeedsRepeatable depends on it" },
            { "a derived one is not protected", { "TestRepeatableChild", "TestNeedsRepeatable" }, 0, true, "" },
            { "the dependent itself", { "TestRepeatable", "TestNeedsRepeatable" }, 1, true, "" },
            { "transform", { "Transform" }, 0, false, "Can't destroy Transform component. If you want to destroy the game object please call 'Destroy' on the game object instead. Destroying the transform component is not allowed." },
            { "nothing depends on it", { "Transform", "TestNeedsTransform" }, 1, true, "" },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            GameObject& gameObject = Make("Obj");
            for (const char* name : c.components)
                AddComponents(gameObject, name, static_cast<const char*>(nullptr));
            // Makes sure that the requirements were met by the listed components alone. An extra
            // one would shift the list, and removeIndex would then point at the wrong component.
            ASSERT_EQ(gameObject.GetComponentCount(), static_cast<int>(c.components.size()));
            // Starts with old text so that the allowed cases also prove that the string is emptied
            // on success.
            std::string error = "stale";
            EXPECT_EQ(CanRemoveComponent(*gameObject.GetComponentPtrAtIndex(c.removeIndex), &error), c.allowed);
            EXPECT_EQ(error, c.error);
        }
    }

    // Requirements declared by a script class protect components too. Unlike the engine table
    // case, in which a derived component is not protected, here TestPartA is protected although
    // the script asks for its abstract base TestAbstractPart.
    TEST_F(GameObjectUtilityTest, RemovalChecksScriptDependents)
    {
        FakeScriptServices scripts;
        Object* helper = scripts.NewScript("Helper");
        Object* player = scripts.NewScript("Player");
        ScriptingClassPtr partType = scripts.NewClass("MirelEngine", "TestAbstractPart");
        scripts.Info(scripts.Info(player).scriptClass).required = { partType, scripts.Info(helper).scriptClass };

        // Helper and Player are found by script name. They are listed after what they need, so
        // nothing is added on their behalf and the three indices used below are fixed.
        GameObject& gameObject = Make("Obj", "TestPartA", "Helper", "Player");
        ASSERT_EQ(gameObject.GetComponentCount(), 3);
        std::string error;
        EXPECT_FALSE(CanRemoveComponent(*gameObject.GetComponentPtrAtIndex(0), &error));
        EXPECT_EQ(error, "Can't remove TestPartA because Player (Script) depends on it");
        EXPECT_FALSE(CanRemoveComponent(*gameObject.GetComponentPtrAtIndex(1), &error));
        EXPECT_EQ(error, "Can't remove Helper (Script) because Player (Script) depends on it");
        EXPECT_TRUE(CanRemoveComponent(*gameObject.GetComponentPtrAtIndex(2), &error));

        // A second script component of the same class stands in.
        ASSERT_NE(AddComponentChecked(gameObject, ClassID(MonoBehaviour), helper, &error), nullptr);
        // Now there are two Helper components, at indices 1 and 3. Removing the first still leaves
        // one for Player, so the earlier refusal turns into permission.
        EXPECT_TRUE(CanRemoveComponent(*gameObject.GetComponentPtrAtIndex(1), &error));
        EXPECT_EQ(error, "");
    }

    // ---- Destruction --------------------------------------------------------------------------

    TEST_F(GameObjectUtilityTest, ComponentDestructionRefusals)
    {
        FakeScriptServices scripts;
        Object* script = scripts.NewScript("Doomed");
        // One refused destruction. The setUp function both brings about the condition and picks
        // the component to destroy, which lets a case add a component or flip an engine switch.
        struct Case
        {
            const char* name;
            std::function<Component*(GameObject&)> setUp;   // the component to destroy
            std::string expected;
        };
        // The indices follow the object built in the loop: Transform 0, TestRepeatable 1,
        // TestNeedsRepeatable 2. The case with the switch uses index 2 because nothing depends on
        // that component, so the switch alone can be the reason for the refusal.
        const Case cases[] = {
            { "transform", [](GameObject& go) { return go.QueryComponent<Transform>(); },
              "Can't destroy Transform component. If you want to destroy the game object please call 'Destroy' on the game object instead. Destroying the transform component is not allowed." },
            { "dependency", [](GameObject& go) { return go.GetComponentPtrAtIndex(1); },
              "Can't remove TestRepeatable because TestNeedsRepeatable depends on it" },
            { "immediate destruction disabled", [](GameObject& go) { SetDisableImmediateDestruction(true); return go.GetComponentPtrAtIndex(2); },
              "Destroying components immediately is not permitted during physics trigger/contact or animation event callbacks. You must use Destroy instead." },
            { "script already destroyed", [&](GameObject& go) {
                  Component* component = AddComponentChecked(go, ClassID(MonoBehaviour), script, nullptr);
                  // Marks the component in the fake services as already being destroyed; the
                  // component itself is still alive and registered.
                  scripts.beingDestroyed.insert(component->GetInstanceID());
                  return component; },
              "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy." },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            GameObject& gameObject = Make("Obj", "Transform", "TestRepeatable", "TestNeedsRepeatable");
            Component* component = c.setUp(gameObject);
            const int32_t componentID = component->GetInstanceID();
            // Counted after setUp, because the script case adds a fourth component there.
            const int count = gameObject.GetComponentCount();
            // Opened after setUp, so that the count of one covers just the destruction attempt.
            LogCapture capture;
            DestroyObjectWithChecks(component);
            // One case switches immediate destruction off. It is put back inside the loop, or the
            // cases after it could be refused for that reason instead of their own.
            SetDisableImmediateDestruction(false);
            EXPECT_EQ(capture.CountContaining(c.expected), 1u);
            // The destroy call returns nothing, so a refusal is recognised by its log entry, by
            // the object still being registered under its ID and by the unchanged component count.
            EXPECT_EQ(Object::FindByInstanceID(componentID), component);
            EXPECT_EQ(gameObject.GetComponentCount(), count);
        }
    }

    TEST_F(GameObjectUtilityTest, ComponentDestructionSteps)
    {
        GameObject& gameObject = Make("Obj", "Transform", "TestRepeatable", "TestNeedsRepeatable");
        Component* required = gameObject.GetComponentPtrAtIndex(1);
        const int32_t requiredID = required->GetInstanceID();
        // Making the object wrote reset and after-load entries, which would otherwise stand before
        // the three expected steps.
        UtilityEvents().clear();
        DestroyObjectWithChecks(required, true);   // forced: the dependency is not checked
        EXPECT_EQ(Object::FindByInstanceID(requiredID), nullptr);
        EXPECT_EQ(ComponentClasses(gameObject), (std::vector<std::string> { "Transform", "TestNeedsRepeatable" }));
        // The order matters to components: they are deactivated while still attached and alive,
        // then told of the destruction, and deleted last.
        EXPECT_EQ(UtilityEvents(), (std::vector<std::string> { "deactivate2 TestRepeatable", "willdestroy TestRepeatable", "delete TestRepeatable" }));

        // On an inactive game object there is no deactivation.
        gameObject.Deactivate();
        UtilityEvents().clear();
        // Index 1 is TestNeedsRepeatable now, since the component that stood before it has been
        // removed.
        DestroyObjectWithChecks(gameObject.GetComponentPtrAtIndex(1));
        EXPECT_EQ(UtilityEvents(), (std::vector<std::string> { "willdestroy TestNeedsRepeatable", "delete TestNeedsRepeatable" }));

        // A component without a game object is told and deleted.
        Component* loose = static_cast<Component*>(CreateObjectOfClass(kTestRepeatable, 0, kMemBaseObject, kCreateObjectDefault));
        const int32_t looseID = loose->GetInstanceID();
        UtilityEvents().clear();
        DestroyObjectWithChecks(loose);
        EXPECT_EQ(Object::FindByInstanceID(looseID), nullptr);
        EXPECT_EQ(UtilityEvents(), (std::vector<std::string> { "willdestroy TestRepeatable", "delete TestRepeatable" }));
    }

    // The destruction is entered a second time from the component's own deactivation. The inner
    // call finishes the whole job, and the outer call must then see that the component is gone
    // instead of deleting it again.
    TEST_F(GameObjectUtilityTest, AComponentDestroyedInItsOwnDeactivationIsDeletedOnce)
    {
        GameObject& gameObject = Make("Obj", "Transform");
        RecordingComponent* component = AddRecording(gameObject, kTestRepeatable, "self");
        const int32_t componentID = component->GetInstanceID();
        component->onDeactivate = [](RecordingComponent& self) {
            // Without this the inner destruction would deactivate the component again, call the
            // hook again and never end.
            self.onDeactivate = nullptr;
            DestroyObjectWithChecks(&self);
        };
        UtilityEvents().clear();
        DestroyObjectWithChecks(component);
        EXPECT_EQ(Object::FindByInstanceID(componentID), nullptr);
        // The first entry is from the outer call and the second from the inner one. Notice and
        // deletion follow once each, both from the inner call.
        EXPECT_EQ(UtilityEvents(), (std::vector<std::string> { "deactivate2 self", "deactivate2 self", "willdestroy self", "delete self" }));
        EXPECT_EQ(ComponentClasses(gameObject), (std::vector<std::string> { "Transform" }));
    }

    TEST_F(GameObjectUtilityTest, DestructionDuringActivationIsRefused)
    {
        GameObject& gameObject = Make("Busy", "Transform");
        RecordingComponent* component = AddRecording(gameObject, kTestRepeatable, "busy");
        RecordingComponent* other = AddRecording(gameObject, kTestRepeatable, "other");
        const int32_t gameObjectID = gameObject.GetInstanceID();
        // Runs while the game object is in the middle of Deactivate. Removing a component or the
        // object itself at that moment would change what the walk is going through, so both
        // attempts must be refused.
        component->onDeactivate = [&](RecordingComponent&) {
            DestroyObjectWithChecks(other);
            DestroyObjectWithChecks(&gameObject);
        };
        LogCapture capture;
        gameObject.Deactivate();
        EXPECT_TRUE(capture.Contains("Cannot destroy Component while GameObject is being activated or deactivated."));
        EXPECT_TRUE(capture.Contains("Cannot destroy GameObject while it is being activated or deactivated."));
        EXPECT_EQ(FindGameObjectByID(gameObjectID), &gameObject);
        // All three components remain, the Transform and the two recording ones, so the refused
        // destruction of other had no partial effect.
        EXPECT_EQ(gameObject.GetComponentCount(), 3);
    }

    // Three separate reasons are tried on the same child in turn. The first two leave it alive for
    // the next step, and the last one ends with its destruction.
    TEST_F(GameObjectUtilityTest, GameObjectDestructionRefusals)
    {
        GameObject& parent = Make("Parent", "Transform");
        GameObject& child = MakeChild("Child", parent);
        RecordingComponent* parentComponent = AddRecording(parent, kTestRepeatable, "parent");
        // The child is not the object being deactivated by the caller, its parent is. That is
        // enough to refuse, because the walk that started at the parent still has to deal with the
        // child.
        parentComponent->onDeactivate = [&](RecordingComponent&) { DestroyObjectWithChecks(&child); };
        {
            // The father's game object is being deactivated.
            LogCapture capture;
            parent.Deactivate();
            EXPECT_EQ(capture.CountContaining("Cannot destroy GameObject while it is being activated or deactivated."), 1u);
            EXPECT_NE(FindGameObjectByID(child.GetInstanceID()), nullptr);
        }
        // The hook refers to child, which the last block deletes, so it is removed as soon as its
        // own check is done.
        parentComponent->onDeactivate = nullptr;
        {
            LogCapture capture;
            SetDisableImmediateDestruction(true);
            DestroyObjectWithChecks(&child);
            // Switched back right after the attempt, since the block below needs immediate
            // destruction to work.
            SetDisableImmediateDestruction(false);
            EXPECT_TRUE(capture.Contains("Destroying GameObjects immediately is not permitted during physics trigger/contact or animation event callbacks. You must use Destroy instead."));
            EXPECT_NE(FindGameObjectByID(child.GetInstanceID()), nullptr);
        }
        {
            // Destroying a game object again from one of its components' destroy callbacks.
            RecordingComponent* childComponent = AddRecording(child, kTestRepeatable, "child");
            // Asks for the same game object again while it is already being destroyed. The second
            // request is logged once and ignored, and the first one still runs to its end.
            childComponent->onWillDestroy = [&](RecordingComponent& self) { DestroyObjectWithChecks(self.GetGameObjectPtr()); };
            // Read before the destruction, as the child reference cannot be used afterwards.
            const int32_t childID = child.GetInstanceID();
            LogCapture capture;
            DestroyObjectWithChecks(&child);
            EXPECT_EQ(capture.CountContaining("Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy."), 1u);
            EXPECT_EQ(FindGameObjectByID(childID), nullptr);
        }
    }

    TEST_F(GameObjectUtilityTest, HierarchyDestructionOrder)
    {
        GameObject& root = Make("Root", "Transform");
        GameObject& a = MakeChild("A", root);
        GameObject& b = MakeChild("B", root);
        GameObject& a1 = MakeChild("A1", a);
        GameObject& a1x = MakeChild("A1x", a1);
        // The tree is Root with children A and B, where A holds A1 and A1 holds A1x. The labels
        // are lower case so that log entries name the recording component on each object.
        const std::vector<std::pair<GameObject*, const char*>> labelled = { { &root, "root" }, { &a, "a" }, { &b, "b" }, { &a1, "a1" }, { &a1x, "a1x" } };
        std::vector<int32_t> ids;
        for (const auto& [gameObject, label] : labelled)
        {
            AddRecording(*gameObject, kTestRepeatable, label);
            ids.push_back(gameObject->GetInstanceID());
        }
        UtilityEvents().clear();
        DestroyObjectWithChecks(&root);
        for (int32_t id : ids)
            EXPECT_EQ(Object::FindByInstanceID(id), nullptr);
        // Deactivation deepest first, preparation from the root down, deletion children first.
        EXPECT_EQ(EventsStartingWith("deactivate"), (std::vector<std::string> {
                                                        "deactivate3 a1x", "deactivate3 a1", "deactivate3 a", "deactivate3 b", "deactivate3 root" }));
        EXPECT_EQ(EventsStartingWith("willdestroy"), (std::vector<std::string> {
                                                         "willdestroy root", "willdestroy a", "willdestroy a1", "willdestroy a1x", "willdestroy b" }));
        EXPECT_EQ(EventsStartingWith("delete"), (std::vector<std::string> { "delete a1x", "delete a1", "delete a", "delete b", "delete root" }));
        const std::vector<std::string>& events = UtilityEvents();
        // Five deactivations fill the entries 0 to 4, so the first notice at 5 proves that the
        // whole tree is deactivated before any object in it is prepared. The filtered lists above
        // cannot show this, because each of them holds one kind of event.
        EXPECT_EQ(events[4], "deactivate3 root");
        EXPECT_EQ(events[5], "willdestroy root");
    }

    // The walks between game objects keep their stack in memory; each still visits as a recursive
    // walk would. Oracle: the orders computed recursively from the parent list of random trees.
    struct RandomTree
    {
        std::vector<int> parents;   // parents[0] = -1; a parent comes before its children

        // Writes a node before its children. Children are found by scanning the indices upwards,
        // which is also the order in which the test attaches them, so siblings come out as in the
        // Transform's own list.
        void PreOrder(int index, std::vector<std::string>& out, const std::string& prefix) const
        {
            out.push_back(prefix + std::to_string(index));
            for (size_t child = 0; child < parents.size(); ++child)
                if (parents[child] == index)
                    PreOrder(static_cast<int>(child), out, prefix);
        }
        // Writes a node after all its children, with siblings in the same ascending order as in
        // PreOrder. For parents { -1, 0, 0, 1 } the result is 3, 1, 2, 0.
        void PostOrder(int index, std::vector<std::string>& out, const std::string& prefix) const
        {
            for (size_t child = 0; child < parents.size(); ++child)
                if (parents[child] == index)
                    PostOrder(static_cast<int>(child), out, prefix);
            out.push_back(prefix + std::to_string(index));
        }
        // The prefix is put before each index, so the result can be compared directly with log
        // entries such as "message 7", where the label is the index. Post works the same way.
        std::vector<std::string> Pre(const std::string& prefix) const
        {
            std::vector<std::string> out;
            PreOrder(0, out, prefix);
            return out;
        }
        std::vector<std::string> Post(const std::string& prefix) const
        {
            std::vector<std::string> out;
            PostOrder(0, out, prefix);
            return out;
        }
    };

    TEST_F(GameObjectUtilityTest, WalksOfRandomTreesVisitInTheOrderOfARecursiveWalk)
    {
        // A fixed seed gives the same trees on each run, so a failure can be repeated.
        uint32_t seed = 12345;
        // Gives a number from 0 to below - 1. The unsigned arithmetic wraps around by definition,
        // and below must be greater than zero because it is used as a divisor.
        auto random = [&seed](int below) {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<int>((seed >> 8) % static_cast<uint32_t>(below));
        };
        for (int round = 0; round < 4; ++round)
        {
            SCOPED_TRACE(round);
            RandomTree tree;
            std::vector<GameObject*> objects;
            // The rounds have 20, 35, 50 and 65 nodes.
            const int count = 20 + 15 * round;
            for (int i = 0; i < count; ++i)
            {
                // Deeper chains in later rounds: the parent is drawn from the last few nodes.
                const int window = round % 2 == 0 ? i : std::min(i, 3);
                // Node 10 with a window of 3 gets 9 minus 0, 1 or 2, so its parent is 7, 8 or 9.
                // The parent index is always smaller than the node's own, so objects already holds
                // it when the child is made. Node 0 never calls random, where its window of zero
                // would be a division by zero.
                tree.parents.push_back(i == 0 ? -1 : i - 1 - random(window));
                GameObject& gameObject = i == 0 ? Make("Node", "Transform") : MakeChild("Node", *objects[tree.parents[i]]);
                objects.push_back(&gameObject);
                // The label is the node's index as text, which is what RandomTree writes after its
                // prefix.
                AddRecording(gameObject, kTestRepeatable, std::to_string(i));
            }
            GameObject& root = *objects[0];

            UtilityEvents().clear();
            // The steps form a cycle: off and on again through the root, off and on again through
            // the flags of all nodes, then a message and the destruction. The tree must be fully
            // active again before the message, because inactive receivers are left out, and before
            // the destruction, which expects deactivate3 entries.
            root.Deactivate(kNormalDeactivate);
            EXPECT_EQ(EventsStartingWith("deactivate"), tree.Post("deactivate0 "));
            UtilityEvents().clear();
            root.Activate();
            EXPECT_EQ(EventsStartingWith("afterload"), tree.Post("afterload8 "));
            UtilityEvents().clear();
            root.SetActiveRecursively(false);
            EXPECT_EQ(EventsStartingWith("deactivate"), tree.Post("deactivate0 "));
            for (GameObject* gameObject : objects)
                EXPECT_FALSE(gameObject->IsSelfActive());
            UtilityEvents().clear();
            root.SetActiveRecursively(true);
            EXPECT_EQ(EventsStartingWith("afterload"), tree.Post("afterload8 "));

            UtilityEvents().clear();
            MessageData data;
            root.QueryComponent<Transform>()->SendMessageToHierarchy(kOnLayersChanged, data);
            EXPECT_EQ(EventsStartingWith("message"), tree.Pre("message "));

            UtilityEvents().clear();
            DestroyObjectWithChecks(&root);
            // Deactivation and deletion reach children before their parent, while the notice in
            // between goes from the parent down.
            EXPECT_EQ(EventsStartingWith("deactivate"), tree.Post("deactivate3 "));
            EXPECT_EQ(EventsStartingWith("willdestroy"), tree.Pre("willdestroy "));
            EXPECT_EQ(EventsStartingWith("delete"), tree.Post("delete "));
        }
    }

    // 100,000 levels: as deep as a stored hierarchy may be, far deeper than a walk that recursed
    // once per level could go on the thread's stack. Every walk reaches the bottom and comes back.
    TEST_F(GameObjectUtilityTest, AHierarchyOneHundredThousandLevelsDeepIsWalkedByEveryWalk)
    {
        constexpr int kDepth = 100000;
        std::vector<GameObject*> chain;
        chain.reserve(kDepth);
        for (int i = 0; i < kDepth; ++i)
        {
            // Made directly rather than through Make, so TearDown does not know these objects and
            // the test has to destroy the chain itself.
            GameObject& gameObject = CreateGameObject("Level", "Transform", nullptr);
            // Linked as a load links them (SetParent would check the whole chain above each one).
            if (i > 0)
            {
                Transform* transform = gameObject.QueryComponent<Transform>();
                Transform* father = chain.back()->QueryComponent<Transform>();
                LazyObjectReference<Transform> entry;
                entry.SetObject(transform);
                // Both directions are set by hand: the father's child list for walks that go down
                // and the child's father pointer for walks that go up. With one of them absent the
                // chain would be broken for half of the walks.
                father->GetChildrenInternal().push_back(entry);
                transform->SetParentInternal(father);
            }
            chain.push_back(&gameObject);
        }
        GameObject& root = *chain.front();
        GameObject& deepest = *chain.back();
        // Only the two ends carry recording components. The log then stays at one or two entries
        // per walk and still proves that the bottom was reached, and in which order.
        AddRecording(root, kTestRepeatable, "root");
        AddRecording(deepest, kTestRepeatable, "deepest");
        // Waking a whole chain wakes each Transform, and each Transform's wake-up goes over its
        // own subtree (as a parent change does): the cost grows with the square of the depth.
        // So here only the deepest game object's state changes in the activation walks: its own
        // flag is changed behind the cached states, and refreshing from the root walks all the
        // way down to find it.
        UtilityEvents().clear();
        // Changes the stored flag alone and leaves the cached active state as it was.
        // RefreshActiveState on the root then finds the difference at the bottom, so a single
        // entry is expected and the levels between stay as they are.
        deepest.SetSelfActiveInternal(false);
        root.RefreshActiveState();
        EXPECT_EQ(UtilityEvents(), (std::vector<std::string> {"deactivate0 deepest"}));
        EXPECT_FALSE(deepest.IsActive());
        UtilityEvents().clear();
        deepest.SetSelfActiveInternal(true);
        root.RefreshActiveState();
        EXPECT_EQ(UtilityEvents(), (std::vector<std::string> {"afterload8 deepest"}));
        EXPECT_TRUE(deepest.IsActive());

        UtilityEvents().clear();
        MessageData data;
        root.QueryComponent<Transform>()->SendMessageToHierarchy(kOnLayersChanged, data);
        EXPECT_EQ(UtilityEvents(), (std::vector<std::string> {"message root", "message deepest"}));
        // A move of the root reaches the bottom: every cached matrix below is cleared.
        Transform& deepestTransform = *deepest.QueryComponent<Transform>();
        (void)deepestTransform.GetLocalToWorldMatrix();
        // Makes sure there is a cached matrix to lose; otherwise the check after the move would
        // pass without testing anything.
        ASSERT_TRUE(deepestTransform.HasCachedMatrixInternal());
        root.QueryComponent<Transform>()->SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
        EXPECT_FALSE(deepestTransform.HasCachedMatrixInternal());
        // The root moved to x = 3 and the levels below add nothing, so the matrix computed anew at
        // the bottom gives 3 as well.
        EXPECT_EQ(deepestTransform.GetPosition().x, 3.0f);

        // Marking the whole chain: deactivated all the way down, deepest first. Marked again
        // under a root that is an asset (never active), nothing wakes.
        UtilityEvents().clear();
        // Marking the root as an asset keeps it from being active. The chain was still awake up to
        // now, so the next call logs two deactivations, while setting the flags again changes
        // isSelfActive at the bottom without waking anything.
        root.SetIsPersistent(true);
        root.SetActiveRecursively(false);
        EXPECT_EQ(UtilityEvents(), (std::vector<std::string> {"deactivate0 deepest", "deactivate0 root"}));
        EXPECT_FALSE(deepest.IsSelfActive());
        root.SetActiveRecursively(true);
        EXPECT_TRUE(deepest.IsSelfActive());
        EXPECT_FALSE(deepest.IsActive());
        // Taken off again so that the chain is an ordinary scene hierarchy when it is destroyed.
        root.SetIsPersistent(false);

        // Collected before the destruction, as none of the pointers in chain may be used after it.
        std::vector<int32_t> ids;
        for (GameObject* gameObject : chain)
            ids.push_back(gameObject->GetInstanceID());
        UtilityEvents().clear();
        DestroyObjectWithChecks(&root);
        // There are no deactivate entries because the chain is already inactive. The notice goes
        // down from the root and the deletion comes back up from the bottom.
        EXPECT_EQ(UtilityEvents(), (std::vector<std::string> {"willdestroy root", "willdestroy deepest", "delete deepest", "delete root"}));
        size_t left = 0;
        // Adds 1 for each ID that still finds an object, so a failure gives one number instead of
        // up to 100,000 messages.
        for (int32_t id : ids)
            left += Object::FindByInstanceID(id) != nullptr;
        EXPECT_EQ(left, 0u);
    }

    // The reads and writes that go up the father chain (the inverse point step, the world-to-local
    // matrix, the world rotation and scale, and the setters and re-parenting built on them) reach
    // the root of a 100,000-level chain and give the same numbers as on a short one.
    TEST_F(GameObjectUtilityTest, PoseWalksUpAOneHundredThousandLevelChainReachTheRoot)
    {
        constexpr int kDepth = 100000;
        std::vector<GameObject*> chain;
        chain.reserve(kDepth);
        for (int i = 0; i < kDepth; ++i)
        {
            GameObject& gameObject = CreateGameObject("Level", "Transform", nullptr);
            if (i > 0)
            {
                Transform* transform = gameObject.QueryComponent<Transform>();
                Transform* father = chain.back()->QueryComponent<Transform>();
                LazyObjectReference<Transform> entry;
                entry.SetObject(transform);
                // Linked by hand in both directions, like the chain in the test above, and again
                // outside the fixture's tracking.
                father->GetChildrenInternal().push_back(entry);
                transform->SetParentInternal(father);
            }
            chain.push_back(&gameObject);
        }
        Transform& root = *chain.front()->QueryComponent<Transform>();
        Transform& deepest = *chain.back()->QueryComponent<Transform>();
        // Only the root moves and scales: every level below is the identity.
        root.SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
        root.SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));

        // The inverse step takes the root's position off and halves the rest: (5 - 1) / 2, (6 - 2)
        // / 2 and (7 - 3) / 2 each give 2. The matrix checked next must send the same point to the
        // same place.
        const Vector3f local = deepest.InverseTransformPoint(Vector3f(5.0f, 6.0f, 7.0f));
        EXPECT_EQ(local, Vector3f(2.0f, 2.0f, 2.0f));
        const Matrix4x4f worldToLocal = deepest.GetWorldToLocalMatrix();
        EXPECT_EQ(worldToLocal.MultiplyPoint3(Vector3f(5.0f, 6.0f, 7.0f)), Vector3f(2.0f, 2.0f, 2.0f));
        const Matrix3x3f rotationAndScale = deepest.GetWorldRotationAndScale();
        EXPECT_EQ(rotationAndScale.Get(0, 0), 2.0f);
        EXPECT_EQ(rotationAndScale.Get(2, 2), 2.0f);
        EXPECT_EQ(deepest.GetWorldScaleLossy(), Vector3f(2.0f, 2.0f, 2.0f));

        // The setter turns the world position into the father's space: (9 - 1) / 2, (10 - 2) / 2
        // and (11 - 3) / 2 each give 4. Reading the world position back goes up the chain again
        // and returns the value that was set.
        deepest.SetPosition(Vector3f(9.0f, 10.0f, 11.0f));
        EXPECT_EQ(deepest.GetLocalPosition(), Vector3f(4.0f, 4.0f, 4.0f));
        EXPECT_EQ(deepest.GetPosition(), Vector3f(9.0f, 10.0f, 11.0f));

        // Made a root with its world pose kept.
        ASSERT_TRUE(deepest.SetParent(nullptr, Transform::kWorldPositionStays));
        EXPECT_EQ(deepest.GetLocalPosition(), Vector3f(9.0f, 10.0f, 11.0f));
        EXPECT_EQ(deepest.GetLocalScale(), Vector3f(2.0f, 2.0f, 2.0f));

        // The deepest object is a root of its own since the step above, so destroying the front of
        // the chain no longer reaches it and it needs its own call.
        DestroyObjectWithChecks(chain.back());
        DestroyObjectWithChecks(chain.front());
    }

    TEST_F(GameObjectUtilityTest, DestroyingAChildLeavesItsParent)
    {
        GameObject& root = Make("Root", "Transform");
        GameObject& first = MakeChild("First", root);
        GameObject& second = MakeChild("Second", root);
        DestroyObjectWithChecks(&first);
        Transform* rootTransform = root.QueryComponent<Transform>();
        // The destroyed child must also leave its parent's list. A count of 1 with Second at index
        // 0 shows that the entry was removed, not just emptied.
        ASSERT_EQ(rootTransform->GetChildrenCount(), 1);
        EXPECT_EQ(rootTransform->GetChild(0)->GetGameObjectPtr(), &second);
    }

    TEST_F(GameObjectUtilityTest, AGameObjectBeingActivatedSurvivesItsParentsDestruction)
    {
        // Root > Middle > Busy: while Busy deactivates, one of its components destroys Root.
        GameObject& root = Make("Root", "Transform");
        GameObject& middle = MakeChild("Middle", root);
        GameObject& busy = MakeChild("Busy", middle);
        GameObject& sibling = MakeChild("Sibling", middle);
        RecordingComponent* trigger = AddRecording(busy, kTestRepeatable, "busy");
        // All IDs are read before anything happens, because most of these objects will be deleted
        // while the references to them are still in scope.
        const int32_t rootID = root.GetInstanceID(), middleID = middle.GetInstanceID();
        const int32_t busyID = busy.GetInstanceID(), siblingID = sibling.GetInstanceID(), triggerID = trigger->GetInstanceID();
        trigger->onDeactivate = [&](RecordingComponent& self) {
            // Cleared first so that the destruction of Root is started once, even if this
            // component is deactivated again.
            self.onDeactivate = nullptr;
            DestroyObjectWithChecks(&root);
        };
        LogCapture capture;
        // Deactivating Busy runs the hook, which destroys Root. Busy cannot be deleted while its
        // own deactivation is still running further up the call stack, so it is taken out of the
        // hierarchy and lives on as a root, and TearDown removes it later.
        busy.SetActiveRecursively(false);
        EXPECT_EQ(FindGameObjectByID(rootID), nullptr);
        EXPECT_EQ(FindGameObjectByID(middleID), nullptr);
        EXPECT_EQ(FindGameObjectByID(siblingID), nullptr);   // visited after the detached one
        ASSERT_EQ(FindGameObjectByID(busyID), &busy);
        EXPECT_EQ(Object::FindByInstanceID(triggerID), trigger);
        EXPECT_EQ(busy.QueryComponent<Transform>()->GetParent(), nullptr);
        // Once when preparing, once when deleting.
        EXPECT_EQ(capture.CountContaining("Cannot destroy GameObject while it is being activated or deactivated."), 2u);
    }

    TEST_F(GameObjectUtilityTest, OtherObjectsAreDeletedAtOnce)
    {
        // Stands for an object that is neither a component nor a game object, so none of the
        // checks for those two apply and it is deleted without further steps.
        FakeObject* asset = NewRegisteredFakeObject(ClassID(Material));
        const int32_t assetID = asset->GetInstanceID();
        DestroyObjectWithChecks(asset);
        EXPECT_EQ(Object::FindByInstanceID(assetID), nullptr);
        DestroyObjectWithChecks(nullptr);   // ignored
    }

    TEST_F(GameObjectUtilityTest, DelayedDestructionRunsAtTheUpdatePoints)
    {
        DelayedCallManager* calls = static_cast<DelayedCallManager*>(CreateObjectOfClass(ClassID(DelayedCallManager), 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(calls, nullptr);
        // DestroyObjectDelayed receives no manager from the caller, so the test places its own in
        // the game manager slot before scheduling anything.
        SetGameManager(kDelayedCallManagerSlot, calls);

        GameObject& gameObject = Make("Later", "Transform", "TestRepeatable");
        Component* component = gameObject.GetComponentPtrAtIndex(1);
        const int32_t componentID = component->GetInstanceID();
        GameObject& gone = Make("Gone", "Transform");
        // The component, an object that will be gone by then and a null are all scheduled. All
        // three count as calls, and the last two must do nothing when they run.
        DestroyObjectDelayed(component, 0.0f);
        DestroyObjectDelayed(&gone, 0.0f);
        DestroyObjectDelayed(nullptr, 0.0f);
        DestroyObjectWithChecks(&gone);   // gone before its call is due
        EXPECT_EQ(calls->GetCallCount(), 3u);

        // These two update points must not run the calls, although a delay of zero is already due.
        // The component dies only at the dynamic frame rate update that follows, which also
        // empties the list.
        calls->Update(kRunStartupFrame | kEndOfFrame);
        EXPECT_EQ(Object::FindByInstanceID(componentID), component);
        calls->Update(kRunDynamicFrameRate);
        EXPECT_EQ(Object::FindByInstanceID(componentID), nullptr);
        EXPECT_EQ(calls->GetCallCount(), 0u);

        // Scheduling does no checking; the Transform is refused when the call runs. It uses the
        // fixed frame rate update, which shows that this point runs delayed calls as well.
        DestroyObjectDelayed(gameObject.GetComponentPtrAtIndex(0), 0.0f);   // a Transform: refused when it runs
        LogCapture capture;
        calls->Update(kRunFixedFrameRate);
        EXPECT_TRUE(capture.Contains("Can't destroy Transform component."));

        // The slot is emptied before the manager is deleted, so it never points at a deleted
        // object.
        SetGameManager(kDelayedCallManagerSlot, nullptr);
        DeleteObjectWithLabel(calls);
    }

    TEST_F(GameObjectUtilityTest, UnloadDeletesWithoutCallbacks)
    {
        // Records any attempt to load an object, which is how the end of the test can tell that
        // unloading did not bring one into memory.
        FakePersistentManager persistent;
        GameObject& gameObject = Make("Asset", "Transform", "TestRepeatable");
        RecordingComponent* loaded = static_cast<RecordingComponent*>(gameObject.GetComponentPtrAtIndex(1));
        const int32_t loadedID = loaded->GetInstanceID();
        const int32_t transformID = gameObject.GetComponentPtrAtIndex(0)->GetInstanceID();
        const int32_t gameObjectID = gameObject.GetInstanceID();
        // As read from a file: entries still unresolved; one names a component not in memory
        // (its file would load it on access).
        GameObject::Container& entries = gameObject.GetComponentContainerInternal();
        // Replaces the resolved entry by the bare ID of the same component, which is in memory, so
        // unloading must still find and delete it.
        entries[1].second.SetInstanceID(loadedID);
        GameObject::ComponentPair absent;
        absent.first = kTestRepeatable;
        absent.second.SetInstanceID(424242);
        // Makes the absent component loadable. If unloading resolved this entry in the ordinary
        // way, the load would be recorded in one of the two lists checked below.
        persistent.stored[424242] = kTestRepeatable;
        entries.push_back(absent);

        UtilityEvents().clear();
        UnloadGameObjectAndComponents(gameObject);
        EXPECT_EQ(Object::FindByInstanceID(gameObjectID), nullptr);
        EXPECT_EQ(Object::FindByInstanceID(loadedID), nullptr);
        EXPECT_EQ(Object::FindByInstanceID(transformID), nullptr);
        EXPECT_TRUE(persistent.threadSafeLoads.empty());
        EXPECT_TRUE(persistent.mainThreadReads.empty());
        // The one entry is the deletion: unloading neither deactivates the component nor tells it
        // that it will be destroyed.
        EXPECT_EQ(UtilityEvents(), (std::vector<std::string> { "delete TestRepeatable" }));
    }

    // ---- Messages and queries -----------------------------------------------------------------

    TEST_F(GameObjectUtilityTest, BroadcastSkipsReceiversDestroyedOnTheWay)
    {
        // Made in this order, the IDs count down: ascending order is newest first.
        GameObject& third = Make("Third", "Transform");
        GameObject& second = Make("Second", "Transform");
        GameObject& first = Make("First", "Transform");
        GameObject& inactive = Make("Inactive", "Transform");
        AddRecording(third, kTestRepeatable, "third");
        AddRecording(second, kTestRepeatable, "second");
        AddRecording(first, kTestRepeatable, "first");
        AddRecording(inactive, kTestRepeatable, "inactive");
        inactive.Deactivate();
        const int32_t secondID = second.GetInstanceID();
        // The first receiver destroys the owner of the second one during the broadcast. The lookup
        // by ID gives null if that object is already gone, and destroying null is ignored.
        g_OnMessage = [&](RecordingComponent& receiver) {
            if (receiver.label == "first")
                DestroyObjectWithChecks(FindGameObjectByID(secondID));
        };
        UtilityEvents().clear();
        // Ascending IDs: Inactive (skipped), First, Second (destroyed by First), Third.
        SendMessageToEveryone(kOnLayersChanged, MessageData());
        // Second was due between the two, so its absence shows that a receiver is looked up again
        // when its turn comes, and Third shows that the broadcast goes on after the gap.
        EXPECT_EQ(EventsStartingWith("message"), (std::vector<std::string> { "message first", "message third" }));
        EXPECT_EQ(FindGameObjectByID(secondID), nullptr);

        // A receiver that deactivates a later one.
        g_OnMessage = [&](RecordingComponent& receiver) {
            if (receiver.label == "first")
                third.Deactivate();
        };
        UtilityEvents().clear();
        SendMessageToEveryone(kOnLayersChanged, MessageData());
        EXPECT_EQ(EventsStartingWith("message"), (std::vector<std::string> { "message first" }));
    }

    TEST_F(GameObjectUtilityTest, TagSearchesWalkTheActiveTaggedList)
    {
        GameObject& a = Make("A", "Transform");
        GameObject& b = Make("B", "Transform");
        GameObject& c = Make("C", "Transform");
        GameObject& hidden = Make("Hidden", "Transform");
        // B is tagged before A although A was made first. The results below follow this order of
        // tagging, so the single search gives B and the full one gives B, then A.
        b.SetTag(7);
        a.SetTag(7);
        c.SetTag(9);
        hidden.SetTag(7);
        // Deactivated after it got its tag, so it must drop out of a list it was already in.
        hidden.Deactivate();

        EXPECT_EQ(FindGameObjectWithTag(7), &b);
        EXPECT_EQ(FindGameObjectWithTag(9), &c);
        EXPECT_EQ(FindGameObjectWithTag(8), nullptr);
        dynamic_array<GameObject*> found(kMemDynamicArray);
        FindGameObjectsWithTag(7, found);
        EXPECT_EQ(std::vector<GameObject*>(found.begin(), found.end()), (std::vector<GameObject*> { &b, &a }));
    }

    TEST_F(GameObjectUtilityTest, ComponentLookupByClassOrScript)
    {
        FakeScriptServices scripts;
        Object* base = scripts.NewScript("Base");
        // Derived has Base's script class as its parent, so a search for Base has to accept a
        // component that runs Derived.
        Object* derived = scripts.NewScript("Derived", scripts.Info(base).scriptClass);
        Object* unrelated = scripts.NewScript("Unrelated");
        // The indices are TestRepeatableChild 0, Unrelated 1 and Derived 2. Unrelated stands
        // before Derived so that a search that ignored the script and took the first MonoBehaviour
        // would give the wrong component.
        GameObject& gameObject = Make("Obj", "TestRepeatableChild", "Unrelated", "Derived");
        Component* derivedComponent = gameObject.GetComponentPtrAtIndex(2);

        struct Case
        {
            const char* name;
            int classID;
            Object* script;
            Component* expected;
        };
        // Engine classes match derived components as well, and so do scripts. Asking for
        // MonoBehaviour without a script gives null, even though two such components are present.
        const Case cases[] = {
            { "engine class, derived", kTestRepeatable, nullptr, gameObject.GetComponentPtrAtIndex(0) },
            { "engine class, absent", ClassID(Transform), nullptr, nullptr },
            { "script base class", ClassID(MonoBehaviour), base, derivedComponent },
            { "script exact class", ClassID(MonoBehaviour), derived, derivedComponent },
            { "no script", ClassID(MonoBehaviour), nullptr, nullptr },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(FindComponentOfClassOrScript(gameObject, c.classID, c.script), c.expected);
        }
        // The Unrelated component is still attached, but a script without a class has nothing to
        // compare with, so the search gives null.
        scripts.Info(unrelated).scriptClass = nullptr;
        EXPECT_EQ(FindComponentOfClassOrScript(gameObject, ClassID(MonoBehaviour), unrelated), nullptr);
    }

    TEST_F(GameObjectUtilityTest, DescriptionsForDisplay)
    {
        FakeScriptServices scripts;
        scripts.NewScript("Mover");
        GameObject& gameObject = Make("Hero", "Transform", "Mover");
        struct Case
        {
            const char* name;
            Object* object;
            std::string expected;
        };
        // The text is the game object's name followed by the class in brackets, also for a
        // component. A script component shows the name of its script class instead of
        // MonoBehaviour.
        const Case cases[] = {
            { "none", nullptr, "null" },
            { "game object", &gameObject, "Hero (MirelEngine.GameObject)" },
            { "component", gameObject.GetComponentPtrAtIndex(0), "Hero (MirelEngine.Transform)" },
            { "script component", gameObject.GetComponentPtrAtIndex(1), "Hero (Mover)" },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(DescribeObjectForDisplay(c.object), c.expected);
        }
    }
}
