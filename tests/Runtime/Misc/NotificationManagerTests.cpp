/*
 * Checks which observers a notification reaches by registering one callback under several user
 * data pointers and reading back the calls it logged. The callback writes the text behind its user
 * data and the target's instance ID to one log shared by the whole process, and the expectations
 * compare that log in order. The fixture empties the log and puts a new manager into the global
 * slot before its tests, because destroying a component posts without being handed a manager. The
 * last test stays outside the fixture so that it can run with the slot empty.
 */
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Misc/NotificationManager.h"
#include "tests/Runtime/BaseClasses/GameObjectTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
    // (observer name, target instance ID) of every call, in order.
    std::vector<std::pair<std::string, int32_t>>& Calls()
    {
        // Built on the first call and kept for the whole process, so entries outlive the test that
        // made them unless somebody clears them.
        static std::vector<std::pair<std::string, int32_t>> calls;
        return calls;
    }
    void Observe(Object* target, void* userData)
    {
        // The user data must point to a terminated string that lives as long as its registration.
        // A null target is logged as 0, which keeps a post without target apart from one with a
        // component.
        Calls().emplace_back(static_cast<const char*>(userData), target != nullptr ? target->GetInstanceID() : 0);
    }

    // Writable arrays, because a string literal does not convert to the void* that user data is
    // passed as. Removal goes by the array's address, while the text only labels the log.
    char g_First[] = "first";
    char g_Second[] = "second";
    char g_Untargeted[] = "untargeted";

    class NotificationManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeEngineClassesOnce();
            // Drops what the previous test logged; otherwise its calls would stand in front of
            // this test's.
            Calls().clear();
            m_Manager = static_cast<NotificationManager*>(
                CreateObjectOfClass(ClassID(NotificationManager), 0, kMemBaseObject, kCreateObjectDefault));
            SetGameManager(kNotificationManagerSlot, m_Manager);
        }
        // The tests delete their components in their own bodies, so those deletions still find
        // this manager.
        void TearDown() override { DeleteObjectImmediate(m_Manager); }

        NotificationManager* m_Manager = nullptr;
    };

    TEST_F(NotificationManagerTest, NotificationsAreNumberedInTheirOwnList)
    {
        // The list of notifications holds a single message, so its number starts and ends at 0.
        EXPECT_EQ(m_Manager->GetObserverMapCount(), 1);
        EXPECT_EQ(kOnDestroyedComponent.messageID, 0);
        EXPECT_EQ(&GetNotificationManager(), m_Manager);
        EXPECT_STREQ(m_Manager->GetName(), "NotificationManager");
        // The ordinary numbering leaves it out.
        EXPECT_EQ(GetMessageHandler().MessageNameToIndex("OnDestroyedComponent"), -1);
    }

    TEST_F(NotificationManagerTest, OnlyTheFirstObserverOfATargetIsCalled)
    {
        TestComponent* target = NewTestComponent(ClassID(Camera));
        TestComponent* quiet = NewTestComponent(ClassID(Camera));
        m_Manager->AddObserver(kOnDestroyedComponent, &Observe, g_First, target);
        m_Manager->AddObserver(kOnDestroyedComponent, &Observe, g_Second, target);
        // A null target is a key of its own and no wildcard: this observer hears a post with null
        // and nothing that is posted for a component.
        m_Manager->AddObserver(kOnDestroyedComponent, &Observe, g_Untargeted, nullptr);

        m_Manager->PostNotification(kOnDestroyedComponent, target);
        m_Manager->PostNotification(kOnDestroyedComponent, quiet);     // nobody watches it
        m_Manager->PostNotification(kOnDestroyedComponent, nullptr);   // the observer without target
        // Three posts leave two entries. The first stops at g_First and never reaches g_Second,
        // the one for quiet finds nobody, and the one with null reaches g_Untargeted.
        EXPECT_EQ(Calls(), (std::vector<std::pair<std::string, int32_t>> {
            { "first", target->GetInstanceID() }, { "untargeted", 0 } }));

        // Removal takes only the message and the user data, and returns whether anything was
        // removed, so the same call is false the second time.
        EXPECT_TRUE(m_Manager->RemoveObserver(kOnDestroyedComponent, g_First));
        EXPECT_FALSE(m_Manager->RemoveObserver(kOnDestroyedComponent, g_First));
        Calls().clear();
        m_Manager->PostNotification(kOnDestroyedComponent, target);
        // With g_First gone the next registration in line, g_Second, answers for the target.
        EXPECT_EQ(Calls(), (std::vector<std::pair<std::string, int32_t>> { { "second", target->GetInstanceID() } }));

        char never[] = "never";
        EXPECT_FALSE(m_Manager->RemoveObserver(kOnDestroyedComponent, never));
        DeleteObjectImmediate(quiet);

        // Destroying a component posts the notification with it.
        Calls().clear();
        // Read before the deletion, since the pointer must not be used afterwards but the logged
        // call still has to be compared with the ID.
        const int32_t targetID = target->GetInstanceID();
        DeleteObjectImmediate(target);
        EXPECT_EQ(Calls(), (std::vector<std::pair<std::string, int32_t>> { { "second", targetID } }));
    }

    TEST_F(NotificationManagerTest, ManyObserversOfATargetAreCalledInTheOrderTheyCame)
    {
        // Observers of neighbouring targets registered in between, so the target's entries are
        // not alone in the tree.
        TestComponent* before = NewTestComponent(ClassID(Camera));
        TestComponent* target = NewTestComponent(ClassID(Camera));
        TestComponent* after = NewTestComponent(ClassID(Camera));
        // Each row has its own address, which makes six different user data pointers. Eight
        // characters hold the longest name, "three", with its terminator.
        char names[6][8] = {"one", "two", "three", "four", "five", "six"};
        char neighbour[] = "other";
        // Even rounds add the neighbour to before and odd rounds to after, which gives three
        // registrations on each side of the target's six.
        for (int i = 0; i < 6; ++i)
        {
            m_Manager->AddObserver(kOnDestroyedComponent, &Observe, neighbour, i % 2 == 0 ? before : after);
            m_Manager->AddObserver(kOnDestroyedComponent, &Observe, names[i], target);
        }
        // One post reaches only the head of the line, so the order shows by removing that head
        // each round: "one" answers, is removed, and then "two" answers.
        for (int i = 0; i < 6; ++i)
        {
            SCOPED_TRACE(names[i]);
            Calls().clear();
            m_Manager->PostNotification(kOnDestroyedComponent, target);
            ASSERT_EQ(Calls().size(), 1u);
            EXPECT_EQ(Calls()[0].first, names[i]);
            EXPECT_TRUE(m_Manager->RemoveObserver(kOnDestroyedComponent, names[i]));
        }
        // The user data points into this function's stack frame, so the last of it leaves the list
        // before the deletions below post again.
        EXPECT_TRUE(m_Manager->RemoveObserver(kOnDestroyedComponent, neighbour));
        DeleteObjectImmediate(before);
        DeleteObjectImmediate(target);
        DeleteObjectImmediate(after);
    }

    TEST_F(NotificationManagerTest, RemovingOneUserDataRemovesItForEveryTarget)
    {
        TestComponent* a = NewTestComponent(ClassID(Camera));
        TestComponent* b = NewTestComponent(ClassID(Camera));
        m_Manager->AddObserver(kOnDestroyedComponent, &Observe, g_First, a);
        m_Manager->AddObserver(kOnDestroyedComponent, &Observe, g_First, b);
        m_Manager->AddObserver(kOnDestroyedComponent, &Observe, g_Second, b);
        // One call takes g_First off both targets. The post for a then finds nobody, and the post
        // for b finds g_Second, which had been behind it.
        EXPECT_TRUE(m_Manager->RemoveObserver(kOnDestroyedComponent, g_First));
        m_Manager->PostNotification(kOnDestroyedComponent, a);
        m_Manager->PostNotification(kOnDestroyedComponent, b);
        EXPECT_EQ(Calls(), (std::vector<std::pair<std::string, int32_t>> { { "second", b->GetInstanceID() } }));
        m_Manager->RemoveObserver(kOnDestroyedComponent, g_Second);
        DeleteObjectImmediate(a);
        DeleteObjectImmediate(b);
    }

    TEST_F(NotificationManagerTest, MessagesThatAreNoNotificationsAreRefused)
    {
        LogCapture capture;
        TestComponent* target = NewTestComponent(ClassID(Camera));
        m_Manager->AddObserver(kOnLayersChanged, &Observe, g_First, target);
        m_Manager->PostNotification(kOnLayersChanged, target);
        EXPECT_FALSE(m_Manager->RemoveObserver(kOnLayersChanged, g_First));
        EXPECT_TRUE(Calls().empty());
        // Adding, posting and removing each log the refusal once, which makes three.
        EXPECT_EQ(capture.CountContaining("Not a notification message: OnLayersChanged"), 3u);
        DeleteObjectImmediate(target);
    }

    TEST_F(NotificationManagerTest, InvalidObjectsAreForgottenWhenTheyAreDestroyed)
    {
        TestComponent* loose = NewTestComponent(ClassID(Rigidbody));
        TestComponent* other = NewTestComponent(ClassID(Rigidbody));
        // The components were created without a game object. The check records the reason under
        // each instance ID, where the lookups below find it.
        loose->CheckConsistency();
        other->CheckConsistency();
        const int32_t looseID = loose->GetInstanceID();
        const int32_t otherID = other->GetInstanceID();
        ASSERT_NE(GetInvalidObjectReason(looseID), nullptr);
        DeleteObjectImmediate(loose);
        EXPECT_EQ(GetInvalidObjectReason(looseID), nullptr);
        // Forgetting one ID must leave the reason stored for another in place.
        EXPECT_STREQ(GetInvalidObjectReason(otherID), "GameObject pointer is invalid");
        DeleteObjectImmediate(other);
        EXPECT_EQ(GetInvalidObjectReason(otherID), nullptr);
    }

    // A plain TEST, because the fixture's SetUp would fill the slot. The slot stays empty
    // afterwards, and the fixture sets it again for its own tests.
    TEST(NotificationManagerSlotTest, ComponentsDestroyedWithoutAManagerPostNothing)
    {
        InitializeEngineClassesOnce();
        SetGameManager(kNotificationManagerSlot, nullptr);
        // The lookup reports an empty slot as null, and the destruction below has to get along
        // with that; the test passes by reaching its end.
        EXPECT_EQ(FindNotificationManager(), nullptr);
        TestComponent* component = NewTestComponent(ClassID(Camera));
        DeleteObjectImmediate(component);
    }
}
