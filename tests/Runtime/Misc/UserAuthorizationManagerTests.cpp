/*
 * Takes the authorization manager through its request cycle: ask for modes, let Update make the
 * dialog, reply, let Update take the dialog away. Modes are bits, and a request for modes already
 * granted skips the cycle and comes back finished. The manager is reached through a global
 * accessor, so the fixture ends a request that a test leaves open. The caller of a request owns a
 * reference to its operation and releases it.
 */
#include "Runtime/Misc/GameObjectUtility/UserAuthorizationManager.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "tests/Runtime/Misc/GameObjectUtilityTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
    // The engine's dialog script, known to a fake scripting layer.
    class UserAuthorizationTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeEngineWithUtilityTestClasses();
            m_Scripts.NewScript("UserAuthorizationDialog");
        }

        // A failed assertion can leave a request pending. It has to be refused before Update,
        // because Update keeps the dialog alive while a request is pending and removes it only
        // afterwards.
        void TearDown() override
        {
            UserAuthorizationManager& manager = GetUserAuthorizationManager();
            if (manager.IsRequestPending())
                manager.ReplyToUserAuthorizationRequest(false);
            manager.Update();
        }

        // Counts game objects that carry a script component and whose hide flags are exactly 1; an
        // object with further flags set would not be counted.
        static int DialogObjects()
        {
            int count = 0;
            dynamic_array<Object*> all(kMemDynamicArray);
            Object::FindAllDerivedObjects(ClassID(GameObject), &all, false);
            for (Object* object : all)
                if (static_cast<GameObject*>(object)->FindComponentOfClass(ClassID(MonoBehaviour)) != nullptr && object->GetHideFlags() == 1)
                    ++count;
            return count;
        }

        FakeScriptServices m_Scripts;
    };

    struct Resumed
    {
        int calls = 0;
        int cleanups = 0;
    };

    void OnResume(Object*, void* userData) { ++static_cast<Resumed*>(userData)->calls; }
    void OnCleanup(void* userData) { ++static_cast<Resumed*>(userData)->cleanups; }
}

TEST_F(UserAuthorizationTest, BothModesStartGrantedAndAskingForThemNeedsNoDialog)
{
    UserAuthorizationManager& manager = GetUserAuthorizationManager();
    // 0 asks for no mode and still counts as granted; 3 is modes 1 and 2 together.
    for (uint32_t modes : {0u, 1u, 2u, 3u})
        EXPECT_TRUE(manager.HasUserAuthorization(modes)) << modes;

    AsyncOperation* operation = manager.RequestUserAuthorization(3);
    EXPECT_TRUE(operation->IsFinished());
    // Progress stays at 0 although the operation is finished, so completion has to be read from
    // IsFinished.
    EXPECT_EQ(operation->GetProgress(), 0.0f);
    EXPECT_FALSE(manager.IsRequestPending());
    EXPECT_EQ(manager.Update(), nullptr);
    EXPECT_EQ(DialogObjects(), 0);
    operation->Release();
}

TEST_F(UserAuthorizationTest, ARequestShowsTheDialogUntilItAnswers)
{
    struct Case
    {
        const char* name;
        bool allowed;
    };
    for (const Case& c : { Case{"allowed", true}, Case{"refused", false} })
    {
        SCOPED_TRACE(c.name);
        UserAuthorizationManager& manager = GetUserAuthorizationManager();
        // A grant lasts into the next pass: after the first, mode 4 is granted and asking for it
        // again would show no dialog, hence 8 for the refusal.
        const uint32_t mode = c.allowed ? 4u : 8u;   // modes not granted yet
        AsyncOperation* operation = manager.RequestUserAuthorization(mode);
        Resumed resumed;
        // The null argument is the waiting object. Without one, completion skips OnResume and runs
        // only the cleanup, which gives 0 calls and 1 cleanup below.
        operation->SetCoroutineCallback(&OnResume, nullptr, &resumed, &OnCleanup);
        EXPECT_FALSE(operation->IsFinished());
        EXPECT_EQ(manager.GetRequestedModes(), mode);

        // A second request is refused and leaves the first pending.
        {
            LogCapture log;
            AsyncOperation* second = manager.RequestUserAuthorization(16);
            EXPECT_TRUE(second->IsFinished());
            EXPECT_TRUE(log.Contains("A RequestUserAuthorization is already pending."));
            second->Release();
        }
        EXPECT_EQ(manager.GetRequestedModes(), mode);

        // The dialog is made once and answered on every update.
        Component* dialog = manager.Update();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetGameObject().GetName(), std::string());
        EXPECT_EQ(dialog->GetGameObject().GetHideFlags(), 1u);
        EXPECT_NE(dialog->GetGameObject().FindComponentOfClass(ClassID(Transform)), nullptr);
        EXPECT_EQ(manager.Update(), dialog);
        EXPECT_EQ(DialogObjects(), 1);

        manager.ReplyToUserAuthorizationRequest(c.allowed);
        EXPECT_EQ(manager.HasUserAuthorization(mode), c.allowed);
        // Neither answer touches the modes granted earlier.
        EXPECT_TRUE(manager.HasUserAuthorization(3));
        EXPECT_TRUE(operation->IsFinished());
        EXPECT_EQ(resumed.calls, 0) << "no waiting object was given";
        EXPECT_EQ(resumed.cleanups, 1);
        EXPECT_EQ(operation->GetReferenceCount(), 1) << "the manager let its reference go";
        operation->Release();

        // The next update takes the dialog away.
        EXPECT_EQ(manager.Update(), nullptr);
        EXPECT_EQ(DialogObjects(), 0);
    }
}

TEST_F(UserAuthorizationTest, ADialogDestroyedWhileItIsNeededIsMadeAgain)
{
    UserAuthorizationManager& manager = GetUserAuthorizationManager();
    AsyncOperation* operation = manager.RequestUserAuthorization(32);
    Component* dialog = manager.Update();
    ASSERT_NE(dialog, nullptr);
    // The whole object goes, not just the script component, so the next Update has to notice the
    // loss and build both again.
    DestroyObjectWithChecks(&dialog->GetGameObject());
    Component* again = manager.Update();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(DialogObjects(), 1);
    manager.ReplyToUserAuthorizationRequest(false);
    operation->Release();
}
