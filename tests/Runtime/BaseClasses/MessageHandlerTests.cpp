/*
 * Checks how messages get their numbers, how handler tables grow out of registrations and class
 * inheritance, and how a message then reaches a native handler or a script's general callback. The
 * table tests fill a local MessageForwarders, call Initialize and then InheritHandlers on a local
 * MessageHandler, and query the result, while the delivery test goes through the global
 * registration. Numbering and inheritance are also compared with a simple second computation, a
 * byte sort of the names and a walk up the base classes. The recorded calls and the script's
 * answer are static state shared between tests, so a test sets them before relying on them.
 */
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "tests/Runtime/BaseClasses/GameObjectTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
    // Clears the recorded component events, because that list outlives a single test. HandlerCalls
    // is not cleared here, so the tests that read it clear it themselves.
    class MessageHandlerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeEngineClassesOnce();
            ComponentEvents().clear();
        }
    };

    // Which of the test handlers ran, in order.
    std::vector<std::string>& HandlerCalls()
    {
        // A function-local static keeps its content from one test to the next, so old entries
        // remain until someone clears them.
        static std::vector<std::string> calls;
        return calls;
    }
    // Each of these handlers adds its own name, so the list shows which registration was chosen
    // and not just that something ran. They ignore the object, which lets the tests pass null for
    // it.
    void BehaviourHandler(Object*, int, MessageData&) { HandlerCalls().push_back("Behaviour"); }
    void CameraHandler(Object*, int, MessageData&) { HandlerCalls().push_back("Camera"); }
    void ComponentHandler(Object*, int, MessageData&) { HandlerCalls().push_back("Component"); }
    // One callback serves many messages, so it records the number too: kOnTriggerEnter leaves
    // "Script 40".
    void ScriptCallback(Object*, int messageID, MessageData&) { HandlerCalls().push_back("Script " + std::to_string(messageID)); }
    // ScriptCanHandle returns this for whatever message it is asked about. A refusal while it is
    // true therefore comes from the handler tables and not from the script.
    bool g_ScriptImplements = false;
    bool ScriptCanHandle(Object*, int, MessageData&) { return g_ScriptImplements; }

    // ---- Numbering --------------------------------------------------------------------------

    TEST_F(MessageHandlerTest, OrdinaryMessagesAreNumberedInByteOrderOfTheirNames)
    {
        const MessageHandler& handler = GetMessageHandler();

        // Oracle: the names of the ordinary messages, sorted as bytes.
        std::vector<std::string> names;
        // Messages for the notification manager take no part in this numbering, so the oracle
        // leaves them out.
        for (const MessageIdentifier* identifier : GetMessageIdentifierRegistry())
            if (!identifier->HasOption(MessageIdentifier::kUseNotificationManager))
                names.push_back(identifier->messageName);
        std::sort(names.begin(), names.end());
        // Several identifiers may define the same name, yet it gets one number. std::unique
        // removes only neighbours, so the sort has to come first.
        names.erase(std::unique(names.begin(), names.end()), names.end());

        ASSERT_EQ(handler.GetMessageCount(), 46);
        // Fatal on failure, because the loop below uses the message number as an index into names.
        ASSERT_EQ(names.size(), 46u);
        for (int id = 0; id < handler.GetMessageCount(); ++id)
        {
            SCOPED_TRACE(names[id]);
            EXPECT_EQ(handler.GetMessageName(id), names[id]);
            EXPECT_EQ(handler.MessageNameToIndex(names[id]), id);
            EXPECT_EQ(handler.GetMessage(id).messageID, id);
        }

        struct Case
        {
            const MessageIdentifier& message;
            int id;
            int parameterClass;
        };
        // Fixed numbers, including the first and the last, catch a changed message set even where
        // the oracle above would change along with it.
        const Case cases[] = {
            { kForceRecreateCollider, 0, 0 },
            { kOnAnimatorIK, 1, kIntMessageParameter },
            { kOnDidAddComponent, 14, ClassID(Component) },
            { kOnJointBreak, 27, kFloatMessageParameter },
            { kOnLayersChanged, 28, 0 },
            { kOnParticleCollision, 31, ClassID(GameObject) },
            { kOnTriggerEnter, 40, ClassID(Collider) },
            { kShiftLightmapIndex, 45, kIntMessageParameter },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.message.messageName);
            // The number is also stored in the identifier object itself, which is why the case
            // holds a reference and not a copy.
            EXPECT_EQ(c.message.messageID, c.id);
            EXPECT_EQ(handler.GetParameterClassID(c.id), c.parameterClass);
        }
        // This name belongs to a notification, so it has no index and the lookup answers -1.
        EXPECT_EQ(handler.MessageNameToIndex("OnDestroyedComponent"), -1);
        EXPECT_STREQ(kOnServerInitialized.scriptParameterType, "NetworkPlayer");
        EXPECT_EQ(kOnWillRenderObject.options, MessageIdentifier::kSendToScripts | MessageIdentifier::kDontSendToDisabled);
    }

    TEST_F(MessageHandlerTest, ConflictingDefinitionsAreReportedAndTheFirstStays)
    {
        LogCapture capture;
        // Identifiers join the registry when constructed and leave it when destroyed, so the
        // conflicts last only for this test. The first two contradict the engine's OnLayersChanged
        // in parameter class and in options; the third redefines OnPlayerConnected with another
        // script type name.
        MessageIdentifier otherParameter("OnLayersChanged", MessageIdentifier::kNoOptions, kIntMessageParameter);
        MessageIdentifier otherOptions("OnLayersChanged", MessageIdentifier::kSendToScripts);
        MessageIdentifier otherScriptType("OnPlayerConnected", MessageIdentifier::kSendToScripts, kIntMessageParameter, "NetworkView");

        MessageIdentifier::SortedMessages sorted;
        // The second argument picks the group: false collects the ordinary messages, true those
        // for the notification manager.
        MessageIdentifier::BuildSortedMessageList(sorted, false);

        EXPECT_EQ(capture.CountContaining("There are conflicting definitions of the message: OnLayersChanged. The parameter of one "
                                          "message has to be the same across all definitions of that message."), 1u);
        EXPECT_EQ(capture.CountContaining("There are conflicting options of the message: OnLayersChanged"), 1u);
        EXPECT_EQ(capture.CountContaining("There are conflicting definitions of the message: OnPlayerConnected."), 1u);
        // A conflicting definition falls on the existing entry of its name, so the list does not
        // grow.
        EXPECT_EQ(sorted.size(), 46u);
        EXPECT_EQ(sorted.at("OnLayersChanged").parameterClassID, kNoMessageParameter);
        EXPECT_EQ(sorted.at("OnLayersChanged").options, MessageIdentifier::kNoOptions);

        MessageIdentifier::SortedMessages notifications;
        MessageIdentifier::BuildSortedMessageList(notifications, true);
        ASSERT_EQ(notifications.size(), 1u);
        EXPECT_EQ(notifications.begin()->first, "OnDestroyedComponent");
    }

    TEST_F(MessageHandlerTest, TemporaryIdentifiersLeaveTheRegistry)
    {
        const size_t before = GetMessageIdentifierRegistry().size();
        {
            MessageIdentifier temporary("OnSomethingTemporary");
            EXPECT_EQ(GetMessageIdentifierRegistry().size(), before + 1);
            // A copy does not register itself. The count stays at before + 1 here and drops by
            // one, not two, when both objects are destroyed.
            MessageIdentifier copy(temporary);
            EXPECT_EQ(GetMessageIdentifierRegistry().size(), before + 1);
        }
        EXPECT_EQ(GetMessageIdentifierRegistry().size(), before);
        // Equality with the engine's own count also catches identifiers that an earlier test left
        // behind.
        EXPECT_EQ(before, static_cast<size_t>(kEngineMessageCount));
    }

    // ---- Handler tables ---------------------------------------------------------------------

    TEST_F(MessageHandlerTest, HandlersAreInheritedAndTheClassesOwnWins)
    {
        MessageForwarders forwarders;
        forwarders.RegisterMessageCallback(ClassID(Behaviour), kOnTriggerEnter, &BehaviourHandler, ClassID(Collider));
        forwarders.RegisterMessageCallback(ClassID(Behaviour), kOnTriggerExit, &BehaviourHandler, ClassID(Collider));
        forwarders.RegisterMessageCallback(ClassID(Camera), kOnTriggerExit, &CameraHandler, ClassID(Collider));
        forwarders.RegisterMessageCallback(ClassID(Component), kOnLayersChanged, &ComponentHandler, 0);
        MessageHandler handler;
        handler.Initialize();
        // Each class takes its own registration or else the nearest one among its bases. Camera
        // gets CameraHandler for kOnTriggerExit but falls back to BehaviourHandler for
        // kOnTriggerEnter.
        handler.InheritHandlers(forwarders);

        struct Case
        {
            const char* name;
            int classID;
            const MessageIdentifier& message;
            const char* expected;   // handler that runs; null = the class does not handle it
        };
        const Case cases[] = {
            { "Camera inherits from Behaviour", ClassID(Camera), kOnTriggerEnter, "Behaviour" },
            { "GUILayer inherits from Behaviour", ClassID(GUILayer), kOnTriggerEnter, "Behaviour" },
            { "AudioSource inherits over two levels", ClassID(AudioSource), kOnTriggerEnter, "Behaviour" },
            { "Camera's own handler wins", ClassID(Camera), kOnTriggerExit, "Camera" },
            { "a sibling keeps the base's", ClassID(Animator), kOnTriggerExit, "Behaviour" },
            { "Behaviour itself", ClassID(Behaviour), kOnTriggerEnter, "Behaviour" },
            { "not upward", ClassID(Component), kOnTriggerEnter, nullptr },
            { "not sideways", ClassID(Rigidbody), kOnTriggerEnter, nullptr },
            { "from Component to all", ClassID(MeshRenderer), kOnLayersChanged, "Component" },
            { "Transform too", ClassID(Transform), kOnLayersChanged, "Component" },
            { "not to game objects", ClassID(GameObject), kOnLayersChanged, nullptr },
            { "unhandled message", ClassID(Camera), kOnBecameVisible, nullptr },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            const bool handles = c.expected != nullptr;
            EXPECT_EQ(handler.HasMessageBit(c.classID, c.message.messageID), handles);
            EXPECT_EQ(handler.HasMessageCallback(c.classID, c.message), handles);
            // HandleMessage is called only where the table has a handler, so the unhandled cases
            // end with the two queries.
            if (!handles)
                continue;
            HandlerCalls().clear();
            MessageData data;
            // The class ID selects the handler, not the object, so no instance is needed here.
            handler.HandleMessage(nullptr, c.classID, c.message.messageID, data);
            ASSERT_EQ(HandlerCalls().size(), 1u);
            EXPECT_EQ(HandlerCalls()[0], c.expected);
        }
        // Queries outside the table answer false. An index of -1 is what a failed name lookup
        // returns, and kMaximumClassID is one past the last class ID.
        EXPECT_FALSE(handler.HasMessageBit(ClassID(Camera), -1));
        EXPECT_FALSE(handler.HasMessageBit(kMaximumClassID, 0));
    }

    // A mismatch costs the class only that one message: it is reported, its bit stays clear, and
    // the other handlers of the same class remain.
    TEST_F(MessageHandlerTest, AHandlerWithTheWrongParameterClassIsExcluded)
    {
        LogCapture capture;
        MessageForwarders forwarders;
        forwarders.RegisterMessageCallback(ClassID(Rigidbody), kOnJointBreak, &ComponentHandler, kIntMessageParameter);
        forwarders.RegisterMessageCallback(ClassID(Rigidbody), kOnTriggerEnter, &ComponentHandler, ClassID(Collider));
        // Declaring no parameter class is never a mismatch.
        forwarders.RegisterMessageCallback(ClassID(Rigidbody), kOnCollisionEnter, &ComponentHandler, 0);
        MessageHandler handler;
        handler.Initialize();
        handler.InheritHandlers(forwarders);

        // The two numbers are the conflicting parameter classes: the handler declares an int while
        // kOnJointBreak carries a float.
        EXPECT_EQ(capture.CountContaining("The message: OnJointBreak in the class with classID: 54 uses a parameter type that is "
                                          "different from the message's parameter type: 100000 != 100002."), 1u);
        // One message in total means that the other two registrations raised no complaint.
        EXPECT_EQ(capture.Count(), 1u);
        EXPECT_FALSE(handler.HasMessageBit(ClassID(Rigidbody), kOnJointBreak.messageID));
        EXPECT_TRUE(handler.HasMessageBit(ClassID(Rigidbody), kOnTriggerEnter.messageID));
        EXPECT_TRUE(handler.HasMessageBit(ClassID(Rigidbody), kOnCollisionEnter.messageID));
    }

    // Two routes lead to a script class: messages marked for scripts go to the general callback,
    // while kOnLayersChanged, which is not marked, reaches the handler inherited from Behaviour.
    // The message bit only says that a route exists; CanHandleMessage also asks the script when
    // the route is the general callback.
    TEST_F(MessageHandlerTest, GeneralCallbackTakesScriptMessagesAndAsksWhetherTheScriptImplementsThem)
    {
        MessageForwarders forwarders;
        forwarders.RegisterAllMessagesHandler(ClassID(MonoBehaviour), &ScriptCallback, &ScriptCanHandle);
        forwarders.RegisterMessageCallback(ClassID(Behaviour), kOnLayersChanged, &BehaviourHandler, 0);
        MessageHandler handler;
        handler.Initialize();
        handler.InheritHandlers(forwarders);

        const int script = ClassID(MonoBehaviour);
        // Script messages (option 1) go to the general callback, others only to native handlers.
        EXPECT_TRUE(handler.HasMessageBit(script, kOnTriggerEnter.messageID));
        // This message carries kDontSendToDisabled as well, so the script option has to be tested
        // as a bit and not by comparing the whole value.
        EXPECT_TRUE(handler.HasMessageBit(script, kOnWillRenderObject.messageID));
        EXPECT_FALSE(handler.HasMessageBit(script, kOnTransformChanged.messageID));
        EXPECT_TRUE(handler.HasMessageBit(script, kOnLayersChanged.messageID));   // inherited native handler
        // Camera shares the Behaviour base but not the general callback, which was registered for
        // MonoBehaviour.
        EXPECT_FALSE(handler.HasMessageBit(ClassID(Camera), kOnTriggerEnter.messageID));

        HandlerCalls().clear();
        MessageData data;
        handler.HandleMessage(nullptr, script, kOnTriggerEnter.messageID, data);
        handler.HandleMessage(nullptr, script, kOnLayersChanged.messageID, data);
        EXPECT_EQ(HandlerCalls(), (std::vector<std::string> { "Script 40", "Behaviour" }));

        g_ScriptImplements = false;
        EXPECT_FALSE(handler.CanHandleMessage(nullptr, script, kOnTriggerEnter));
        EXPECT_TRUE(handler.CanHandleMessage(nullptr, script, kOnLayersChanged));   // own handler: no question asked
        g_ScriptImplements = true;
        EXPECT_TRUE(handler.CanHandleMessage(nullptr, script, kOnTriggerEnter));
        EXPECT_FALSE(handler.CanHandleMessage(nullptr, script, kOnTransformChanged));   // not a script message
    }

    // Random registrations cover the whole table of classes and messages instead of chosen pairs.
    // The fixed seed makes mt19937 produce the same sequence on each run, so a failure can be
    // repeated.
    TEST_F(MessageHandlerTest, BitMatrixMatchesAWalkOverTheBaseClasses)
    {
        // Oracle: a class handles m when it or its nearest ancestor below Object registered a
        // handler for m, and that handler declared no parameter class or the right one.
        dynamic_array<int> components(kMemDynamicArray);
        Object::FindAllDerivedClasses(ClassID(Component), components, false);
        std::mt19937 random(1234);
        std::map<std::pair<int, int>, int> registered;   // (class, message) -> declared class
        MessageForwarders forwarders;
        for (int i = 0; i < 200; ++i)
        {
            const int classID = components[random() % components.size()];
            const int messageID = static_cast<int>(random() % 46);
            const MessageIdentifier& message = GetMessageHandler().GetMessage(messageID);
            // About one in five, roughly 40 of the 200, declares an int, which is wrong unless the
            // message takes one. The others split between the message's own class and 0, which
            // means undeclared.
            const int declared = (random() % 5 == 0) ? kIntMessageParameter : (random() % 2 ? message.parameterClassID : 0);
            // Registering the same pair again replaces the handler's declared class too.
            registered[{ classID, messageID }] = declared;
            // Registration takes an identifier, so the number is turned back into one. The break
            // keeps a second identifier with the same number from registering the handler again.
            for (const MessageIdentifier* identifier : GetMessageIdentifierRegistry())
                if (identifier->messageID == messageID && !identifier->HasOption(MessageIdentifier::kUseNotificationManager))
                {
                    forwarders.RegisterMessageCallback(classID, *identifier, &ComponentHandler, declared);
                    break;
                }
        }
        LogCapture capture;
        MessageHandler handler;
        handler.Initialize();
        handler.InheritHandlers(forwarders);

        for (int classID = 0; classID < kMaximumClassID; ++classID)
        {
            for (int messageID = 0; messageID < 46; ++messageID)
            {
                bool expected = false;
                // A class ID without class info skips this loop, so the table must hold no bit for
                // it.
                for (const ClassInfo* info = Object::GetClassInfo(classID); info != nullptr && info->classID != 0; info = info->base)
                {
                    auto found = registered.find({ info->classID, messageID });
                    if (found == registered.end())
                        continue;
                    // The nearest registration decides even if it is rejected. With a mismatch on
                    // a derived class and a valid handler on its base, the walk stops at the
                    // derived class and expects false.
                    expected = found->second == 0 || found->second == handler.GetParameterClassID(messageID);
                    break;
                }
                // Fatal, so that one broken rule stops at the first wrong pair instead of
                // reporting a long list of them.
                ASSERT_EQ(handler.HasMessageBit(classID, messageID), expected) << "class " << classID << " message " << messageID;
            }
        }
        // Proves that the draws really included mismatches; without any, the exclusion rule would
        // go untested.
        EXPECT_GT(capture.CountContaining("uses a parameter type that is different"), 0u);
    }

    // Registering refuses a class that is not a component and an identifier that has no message
    // number. Both reports are counted before InheritHandlers runs, so they come from the
    // registration itself.
    TEST_F(MessageHandlerTest, HandlersOnlyForComponents)
    {
        LogCapture capture;
        MessageForwarders forwarders;
        forwarders.RegisterMessageCallback(ClassID(TimeManager), kOnLayersChanged, &ComponentHandler, 0);
        MessageIdentifier unnumbered("OnNeverNumbered");
        forwarders.RegisterMessageCallback(ClassID(Camera), unnumbered, &ComponentHandler, 0);
        EXPECT_EQ(capture.Count(), 2u);
        MessageHandler handler;
        handler.Initialize();
        handler.InheritHandlers(forwarders);
        EXPECT_FALSE(handler.HasMessageBit(ClassID(TimeManager), kOnLayersChanged.messageID));
    }

    TEST_F(MessageHandlerTest, SendMessageToObjectDeliversOnlyWhenTheClassHandlesIt)
    {
        RegisterMessageCallback(ClassID(Camera), kOnBecameVisible, &RecordTestMessage, 0);
        // The callback above went to the global registrations, so the global handler has to
        // inherit again before its tables include it.
        GetMessageHandler().InheritHandlers();

        TestComponent* camera = NewTestComponent(ClassID(Camera));
        TestComponent* rigidbody = NewTestComponent(ClassID(Rigidbody));
        MessageData data;
        SendMessageToObject(*camera, kOnBecameVisible, data);
        SendMessageToObject(*rigidbody, kOnBecameVisible, data);
        SendMessageToObject(*camera, kOnBecameInvisible, data);
        // Only the first of the three sends leaves an event: the Rigidbody class has no handler
        // for the message, and Camera has none for kOnBecameInvisible.
        EXPECT_EQ(ComponentEvents(), (std::vector<ComponentEvent> { { camera->GetInstanceID(), "Message", kOnBecameVisible.messageID } }));
        DeleteObjectImmediate(camera);
        DeleteObjectImmediate(rigidbody);
    }

    // The same data word carries a float, an int, a bool or a pointer in turn, so a value has to
    // be read with the getter that matches the last setter. No engine classes are involved, hence
    // no fixture.
    TEST(MessageDataTest, ValuesRoundTripThroughTheDataWord)
    {
        MessageData data;
        data.SetFloat(-2.5f);
        EXPECT_EQ(data.parameterClass, kFloatMessageParameter);
        // Exact comparison is valid, since -2.5 has an exact binary representation and is only
        // stored and read back.
        EXPECT_EQ(data.GetFloat(), -2.5f);
        data.SetInt(-7);
        EXPECT_EQ(data.GetInt(), -7);
        data.SetBool(true);
        EXPECT_TRUE(data.GetBool());
        int record = 0;
        // A pointer does not reveal its parameter class, so the caller passes one along, whereas
        // SetFloat records the float class by itself.
        data.SetPointer(&record, kVelocityMessageParameter);
        EXPECT_EQ(data.GetPointer<int>(), &record);
        EXPECT_EQ(data.parameterClass, kVelocityMessageParameter);
    }
}
