#pragma once
// The animator tests' fixture: the engine's classes, a probe component that handles the
// animator's script messages (class AudioListener's row: no other code of this binary handles
// them), a character game object with an Animator and the test tool.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "tests/Runtime/Animation/AnimatorTestTool.h"
#include "tests/Runtime/BaseClasses/GameObjectTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace AnimatorTest
{
    // The probe components' class: a component class of the tests' own (free in the player's
    // class table), so that no engine class's own message handlers meet the probes.
    inline constexpr int kProbeClass = 212;

    inline void RegisterProbeClass()
    {
        if (Object::GetClassInfo(kProbeClass) != nullptr)
            return;
        ::RegisterClass(kProbeClass, [] {
            Object::RegisterClassInfo(kProbeClass, ClassID(Component), "AnimatorProbeComponent", sizeof(TestComponent), nullptr, false);
        }, nullptr, nullptr, nullptr);
    }

    inline void StartEngineOnce()
    {
        static const bool started = [] {
            InitializeEngineClassesOnce();
            RegisterProbeClass();
            RegisterMessageCallback(kProbeClass, kOnAnimatorMove, &RecordTestMessage, kNoMessageParameter);
            RegisterMessageCallback(kProbeClass, kOnAnimatorMoveBuiltin, &RecordTestMessage, kAnimatorMoveMessageParameter);
            RegisterMessageCallback(kProbeClass, kOnAnimatorIK, &RecordTestMessage, kIntMessageParameter);
            RegisterMessageCallback(kProbeClass, kOnTransformChanged, &RecordTestMessage, kIntMessageParameter);
            InheritMessageHandlersOnce();
            return true;
        }();
        (void)started;
    }

    class AnimatorFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            StartEngineOnce();
            if (GetTimeManagerPtr() == nullptr)
                SetGameManager(kTimeManagerSlot, static_cast<TimeManager*>(CreateObjectOfClass(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault)));
            GetTimeManager().SetTime(0.0);
            GetTimeManager().SetTime(0.0);
            ComponentEvents().clear();
            ASSERT_TRUE(AnimatorManager::Exists());
            character = &CreateGameObject("Character", "Transform", "Animator", nullptr);
            animator = character->QueryComponent<Animator>();
            animator->SetCullingMode(Animator::kCullingAlwaysAnimate);
        }
        void TearDown() override
        {
            for (GameObject* object : m_Extra)
                DestroyGameObjectHierarchy(*object);
            DestroyGameObjectHierarchy(*character);
        }

        // A game object with a transform below parent.
        GameObject& Child(const char* name, GameObject& parent, const Vector3f& position = Vector3f(0, 0, 0))
        {
            GameObject& child = CreateGameObject(name, "Transform", nullptr);
            Transform* transform = child.QueryComponent<Transform>();
            transform->SetParent(parent.QueryComponent<Transform>(), 0);
            transform->SetLocalPosition(position);
            return child;
        }
        // Another animated character, destroyed after the test.
        GameObject& Character(const char* name)
        {
            GameObject& object = CreateGameObject(name, "Transform", "Animator", nullptr);
            object.QueryComponent<Animator>()->SetCullingMode(Animator::kCullingAlwaysAnimate);
            m_Extra.push_back(&object);
            return object;
        }
        // A probe on the object that handles the script messages named by mask.
        TestComponent& Probe(GameObject& object, uint32_t mask)
        {
            TestComponent* probe = NewTestComponent(kProbeClass);
            probe->supportMask = mask;
            object.AddComponentInternal(probe);
            object.UpdateSupportedMessages();
            return *probe;
        }
        static int MessageCount(int messageID)
        {
            int count = 0;
            for (const ComponentEvent& event : ComponentEvents())
                count += event.what == "Message" && event.value == messageID ? 1 : 0;
            return count;
        }
        static Vector3f LocalPosition(GameObject& object) { return object.QueryComponent<Transform>()->GetLocalPosition(); }

        AnimatorTestTool tool;
        GameObject* character = nullptr;
        Animator* animator = nullptr;

    private:
        std::vector<GameObject*> m_Extra;
    };
}
