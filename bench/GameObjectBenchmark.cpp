// Message dispatch: one engine message sent to 10,000 game objects with 4 components each
// (every component's class has one native handler for it), against a direct virtual call on the
// same components in the same order. Both paths do the same work per delivery (a counter on
// the component) and reach 4 different component classes. The two paths are measured side by side
// in alternating rounds (bench/SideBySide.h), wall time per delivery; prints the medians, the
// median ratio with its interval and the verdict (goal: within 3x).
#include "bench/SideBySide.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/BaseClasses/GameObjects/TagManager.h"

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

    // The bench components answer these classes' IDs, so the engine's own handlers of these
    // classes run on them for every message sent while the game objects are built (adding a
    // component sends kOnDidAddComponent): none of the four may handle one. AudioSource, which
    // handles kOnDidAddComponent by reading its filters, crashed the benchmark now and then.
    constexpr int kClasses[kComponentsPerGameObject] = { ClassID(Camera), ClassID(Rigidbody), ClassID(MeshRenderer), ClassID(Light) };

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
    // A round's side: kSendsPerPass sends, wall nanoseconds per delivery.
    const auto side = [&](void (*send)(std::vector<GameObject*>&, MessageData&)) {
        return [&, send] {
            return SideBySide::TimeWall([&] {
                       for (int i = 0; i < kSendsPerPass; ++i)
                           send(gameObjects, data);
                   }) /
                   deliveries;
        };
    };
    const SideBySide::Result result = SideBySide::Measure(kPasses, side(&SendMessage), side(&SendDirect));

    // Both paths must have reached every component equally often.
    const uint64_t expectedPerUnit = uint64_t(kPasses) * kSendsPerPass * 2;
    bool consistent = true;
    for (size_t i = 0; i < components.size(); ++i)
        consistent = consistent && components[i]->count == expectedPerUnit * (1 + kClasses[i % kComponentsPerGameObject]);

    std::printf("message dispatch, %d game objects x %d components (one handler each), %d rounds of %d sends a side\n", kGameObjectCount,
                kComponentsPerGameObject, kPasses, kSendsPerPass);
    SideBySide::Print("one message to every component", result, SideBySide::Goal::kAtMost, 3.0, "SendMessageToComponents", "direct virtual call",
                      "ns per delivery");
    if (!consistent)
        std::printf("DELIVERY COUNTS DIFFER\n");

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
