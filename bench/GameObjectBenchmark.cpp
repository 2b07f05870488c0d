// Message dispatch: one engine message sent to 10,000 game objects with 4 components each
// (every component's class has one native handler for it), against a direct virtual call on the
// same components in the same order. Both paths do the same work per delivery (a counter on
// the component) and reach 4 different component classes. Prints nanoseconds per delivery
// (median of several passes, the two paths interleaved) and the ratio.
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/BaseClasses/GameObjects/TagManager.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{
    constexpr int kGameObjectCount = 10000;
    constexpr int kComponentsPerGameObject = 4;
    constexpr int kPasses = 31;
    constexpr int kSendsPerPass = 20;

    // The baseline's entry point; each class overrides it.
    class BenchComponent : public Component
    {
    public:
        explicit BenchComponent(MemLabelId label) : Component(label, kCreateObjectDefault) {}
        virtual void OnBecameVisibleDirect(MessageData& data) = 0;
        uint64_t count = 0;
    };

    template<int kClass>
    class BenchComponentOf final : public BenchComponent
    {
    public:
        explicit BenchComponentOf(MemLabelId label) : BenchComponent(label) {}
        int GetClassID() const override { return kClass; }
        void OnBecameVisibleDirect(MessageData& data) override { count += static_cast<uint64_t>(data.data) + kClass; }

        // The native handler registered for the message.
        static void Handle(Object* receiver, int, MessageData& data)
        {
            static_cast<BenchComponentOf*>(receiver)->count += static_cast<uint64_t>(data.data) + kClass;
        }
    };

    constexpr int kClasses[kComponentsPerGameObject] = { ClassID(Camera), ClassID(Rigidbody), ClassID(MeshRenderer), ClassID(AudioSource) };

    template<int kClass>
    BenchComponent* MakeComponent()
    {
        void* memory = MIREL_MALLOC(kMemBaseObject, sizeof(BenchComponentOf<kClass>));
        BenchComponent* component = new (memory) BenchComponentOf<kClass>(kMemBaseObject);
        Object::AssignNewInstanceID(component);
        return component;
    }

    BenchComponent* MakeComponent(int index)
    {
        switch (index)
        {
            case 0: return MakeComponent<kClasses[0]>();
            case 1: return MakeComponent<kClasses[1]>();
            case 2: return MakeComponent<kClasses[2]>();
            default: return MakeComponent<kClasses[3]>();
        }
    }

    double Median(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

    // The baseline is kept out of line so that the compiler sees only the virtual call.
    __attribute__((noinline)) void SendDirect(std::vector<GameObject*>& gameObjects, MessageData& data)
    {
        for (GameObject* gameObject : gameObjects)
            for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                static_cast<BenchComponent*>(gameObject->GetComponentPtrAtIndex(i))->OnBecameVisibleDirect(data);
    }

    __attribute__((noinline)) void SendMessage(std::vector<GameObject*>& gameObjects, MessageData& data)
    {
        for (GameObject* gameObject : gameObjects)
            gameObject->SendMessageToComponents(kOnBecameVisible, data);
    }
}

int main()
{
    InitializeEngine();
    Object::InitializeInstanceIDCounter();
    RegisterMessageCallback(kClasses[0], kOnBecameVisible, &BenchComponentOf<kClasses[0]>::Handle, 0);
    RegisterMessageCallback(kClasses[1], kOnBecameVisible, &BenchComponentOf<kClasses[1]>::Handle, 0);
    RegisterMessageCallback(kClasses[2], kOnBecameVisible, &BenchComponentOf<kClasses[2]>::Handle, 0);
    RegisterMessageCallback(kClasses[3], kOnBecameVisible, &BenchComponentOf<kClasses[3]>::Handle, 0);
    CallPostInitializeClassCallbacks();
    GetMessageHandler().InheritHandlers();

    std::vector<GameObject*> gameObjects;
    std::vector<BenchComponent*> components;
    for (int g = 0; g < kGameObjectCount; ++g)
    {
        GameObject* gameObject = static_cast<GameObject*>(CreateObjectOfClass(ClassID(GameObject), 0, kMemBaseObject, kCreateObjectDefault));
        gameObject->Reset();
        for (int c = 0; c < kComponentsPerGameObject; ++c)
        {
            BenchComponent* component = MakeComponent(c);
            gameObject->AddComponentInternal(component);
            components.push_back(component);
        }
        gameObjects.push_back(gameObject);
    }

    MessageData data;
    data.SetInt(1);
    const double deliveries = double(kGameObjectCount) * kComponentsPerGameObject * kSendsPerPass;
    std::vector<double> messageTimes;
    std::vector<double> directTimes;
    for (int pass = 0; pass < kPasses; ++pass)
    {
        for (int order = 0; order < 2; ++order)
        {
            const bool message = (order == 0) == (pass % 2 == 0);
            const auto start = std::chrono::steady_clock::now();
            for (int send = 0; send < kSendsPerPass; ++send)
            {
                if (message)
                    SendMessage(gameObjects, data);
                else
                    SendDirect(gameObjects, data);
            }
            const auto end = std::chrono::steady_clock::now();
            (message ? messageTimes : directTimes).push_back(std::chrono::duration<double, std::nano>(end - start).count() / deliveries);
        }
    }

    // Both paths must have reached every component equally often.
    const uint64_t expectedPerUnit = uint64_t(kPasses) * kSendsPerPass * 2;
    bool consistent = true;
    for (size_t i = 0; i < components.size(); ++i)
        consistent = consistent && components[i]->count == expectedPerUnit * (1 + kClasses[i % kComponentsPerGameObject]);

    const double messageNs = Median(messageTimes);
    const double directNs = Median(directTimes);
    std::printf("message dispatch, %d game objects x %d components (one handler each), median of %d passes of %d sends\n",
                kGameObjectCount, kComponentsPerGameObject, kPasses, kSendsPerPass);
    std::printf("SendMessageToComponents %6.2f ns per delivery\n", messageNs);
    std::printf("direct virtual call     %6.2f ns per delivery\n", directNs);
    std::printf("ratio %.2fx (goal: within 3x)%s\n", messageNs / directNs, consistent ? "" : "  DELIVERY COUNTS DIFFER");

    for (GameObject* gameObject : gameObjects)
    {
        while (gameObject->GetComponentCount() > 0)
        {
            Component* component = gameObject->GetComponentPtrAtIndex(gameObject->GetComponentCount() - 1);
            gameObject->RemoveComponentAtIndex(gameObject->GetComponentCount() - 1);
            DeleteObjectImmediate(component);
        }
        DeleteObjectImmediate(gameObject);
    }
    return consistent ? 0 : 1;
}
