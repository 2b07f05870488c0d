// The native-to-script message queue without the scripting runtime: the pass finds the objects
// by path, hands each message to the installed delivery (a recording double here), logs the two
// failures and always ends empty; producers on other threads wait for a running pass.
#include "PlatformDependent/iPhonePlayer/Input/SendMessageQueue.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
// What the double received, "<object name>.<method>(<type>)", and which methods it accepts.
std::vector<std::string> s_Delivered;
std::string s_AcceptedMethod = "Accept";
void (*s_DuringDelivery)() = nullptr;

bool RecordDelivery(GameObject& gameObject, const char* methodName, const SendMessageParam& parameter)
{
    s_Delivered.push_back(gameObject.GetName() + std::string(".") + methodName + "(" + std::to_string(parameter.type) + ")");
    if (s_DuringDelivery != nullptr)
        s_DuringDelivery();
    return s_AcceptedMethod == methodName;
}

SendMessageRecord Message(const char* path, const char* method, SendMessageParam parameter = SendMessageParam())
{
    SendMessageRecord record;
    record.objectPath = path;
    record.methodName = method;
    record.parameter = std::move(parameter);
    return record;
}

class SendMessageQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        s_Delivered.clear();
        s_DuringDelivery = nullptr;
        SetSendMessageToScripts(&RecordDelivery);
        ProcessSendMessageQueue(GetSendMessageQueue());   // nothing left from another test
        s_Delivered.clear();
    }
    void TearDown() override
    {
        SetSendMessageToScripts(nullptr);
        for (GameObject* gameObject : m_Objects)
            DestroyObjectWithChecks(gameObject);
    }
    GameObject& NewObject(const char* name, GameObject* parent = nullptr)
    {
        GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
        if (parent != nullptr)
            gameObject.QueryComponent<Transform>()->SetParent(parent->QueryComponent<Transform>());
        if (parent == nullptr)
            m_Objects.push_back(&gameObject);
        return gameObject;
    }
    std::vector<GameObject*> m_Objects;
};

TEST_F(SendMessageQueueTest, DeliversByPathAndLogsEachFailure)
{
    GameObject& root = NewObject("Root");
    NewObject("Child", &root);
    struct Case
    {
        const char* name;
        const char* path;
        const char* method;
        const char* delivered;   // null: nothing reaches the scripts
        const char* console;     // the console line, empty for none
    };
    const Case cases[] = {
        {"root by name", "Root", "Accept", "Root.Accept(2)", ""},
        {"absolute root", "/Root", "Accept", "Root.Accept(2)", ""},
        {"child by path", "Root/Child", "Accept", "Child.Accept(2)", ""},
        {"absolute path must start at a root", "/Child", "Accept", nullptr, "SendMessage: object /Child not found!\n"},
        {"no such object", "Nobody", "Accept", nullptr, "SendMessage: object Nobody not found!\n"},
        {"empty path finds nothing", "", "Accept", nullptr, "SendMessage: object  not found!\n"},
        {"no receiver", "Root", "Missing", "Root.Missing(2)", "SendMessage: object Root does not have receiver for function Missing!\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_Delivered.clear();
        QueueSendMessage(Message(c.path, c.method, SendMessageParam::Int(7)));
        ConsoleCapture console;
        ProcessSendMessageQueue(GetSendMessageQueue());
        EXPECT_EQ(console.Stop(), c.console);
        if (c.delivered == nullptr)
            EXPECT_TRUE(s_Delivered.empty());
        else
            EXPECT_EQ(s_Delivered, std::vector<std::string>{c.delivered});
    }
}

TEST_F(SendMessageQueueTest, WithoutScriptsNoObjectHasAReceiver)
{
    NewObject("Root");
    SetSendMessageToScripts(nullptr);
    QueueSendMessage(Message("Root", "Accept"));
    ConsoleCapture console;
    ProcessSendMessageQueue(GetSendMessageQueue());
    EXPECT_EQ(console.Stop(), "SendMessage: object Root does not have receiver for function Accept!\n");
}

TEST_F(SendMessageQueueTest, EveryMessageInOrderAndTheQueueEndsEmptyEvenWhenAllFailed)
{
    NewObject("A");
    NewObject("B");
    QueueSendMessage(Message("B", "Accept", SendMessageParam::String("x")));
    QueueSendMessage(Message("A", "Accept", SendMessageParam::Float(1.0f)));
    ProcessSendMessageQueue(GetSendMessageQueue());
    EXPECT_EQ(s_Delivered, (std::vector<std::string>{"B.Accept(4)", "A.Accept(3)"}));
    EXPECT_EQ(GetSendMessageQueue().GetCount(), 0u);

    s_Delivered.clear();
    for (const char* path : {"Gone1", "Gone2", "A"})
        QueueSendMessage(Message(path, "Missing"));
    ConsoleCapture console;
    ProcessSendMessageQueue(GetSendMessageQueue());
    console.Stop();
    EXPECT_EQ(GetSendMessageQueue().GetCount(), 0u);
    // A second pass delivers nothing again.
    s_Delivered.clear();
    ProcessSendMessageQueue(GetSendMessageQueue());
    EXPECT_TRUE(s_Delivered.empty());
}

// A message queued by a script during the pass (same thread, the mutex is recursive) waits for
// the next pass instead of being lost with the emptied array.
TEST_F(SendMessageQueueTest, AMessageQueuedDuringThePassGoesOutInTheNext)
{
    NewObject("A");
    QueueSendMessage(Message("A", "Accept"));
    s_DuringDelivery = [] {
        s_DuringDelivery = nullptr;
        QueueSendMessage(Message("A", "Again"));
    };
    ConsoleCapture console;
    ProcessSendMessageQueue(GetSendMessageQueue());
    EXPECT_EQ(s_Delivered, std::vector<std::string>{"A.Accept(0)"});
    EXPECT_EQ(GetSendMessageQueue().GetCount(), 1u);
    ProcessSendMessageQueue(GetSendMessageQueue());
    console.Stop();
    EXPECT_EQ(s_Delivered, (std::vector<std::string>{"A.Accept(0)", "A.Again(0)"}));
}

// Producers on other threads: one starts while a pass runs and is released only once the pass
// has delivered; its message is not part of that pass and comes out whole in the next one. Run
// under ThreadSanitizer as well.
TEST_F(SendMessageQueueTest, ProducersOnOtherThreadsWaitForThePassAndAreDeliveredNext)
{
    NewObject("A");
    const int kProducers = 4;
    const int kPerProducer = 50;
    QueueSendMessage(Message("A", "Accept"));
    static std::atomic<int> started{0};
    started = 0;
    static std::vector<std::thread> producers;
    producers.clear();
    s_DuringDelivery = [] {
        s_DuringDelivery = nullptr;
        for (int p = 0; p < 4; ++p)
        {
            producers.emplace_back([p] {
                started.fetch_add(1);
                for (int i = 0; i < 50; ++i)
                    QueueSendMessage(Message("A", ("P" + std::to_string(p)).c_str(), SendMessageParam::Int(i)));
            });
        }
        // Every producer runs before the pass goes on: each either waits on the queue's mutex
        // or has not reached it yet; none may slip into this pass.
        while (started.load() < 4)
            std::this_thread::yield();
    };
    ConsoleCapture console;
    ProcessSendMessageQueue(GetSendMessageQueue());
    EXPECT_EQ(s_Delivered, std::vector<std::string>{"A.Accept(0)"});
    for (std::thread& producer : producers)
        producer.join();
    s_Delivered.clear();
    ProcessSendMessageQueue(GetSendMessageQueue());
    console.Stop();
    ASSERT_EQ(s_Delivered.size(), static_cast<size_t>(kProducers * kPerProducer));
    // Each producer's messages in its own order.
    std::vector<int> count(kProducers, 0);
    for (const std::string& entry : s_Delivered)
    {
        ASSERT_EQ(entry.substr(0, 3), "A.P");
        ++count[entry[3] - '0'];
    }
    for (int p = 0; p < kProducers; ++p)
        EXPECT_EQ(count[p], kPerProducer);
    EXPECT_EQ(GetSendMessageQueue().GetCount(), 0u);
}
}
