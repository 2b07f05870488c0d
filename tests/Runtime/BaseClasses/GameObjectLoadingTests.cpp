// Game objects read from a file: the component list names each component with a class ID that
// the queries and the message dispatch trust without touching the component. An entry whose
// object is not of the listed class reads as null, with a refusal that names the object and both
// classes, whichever query or loading path reaches it first.
#include "Runtime/BaseClasses/GameObjects/Behaviour.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Utilities/StringFunctions.h"
#include "tests/Runtime/BaseClasses/SceneFileTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    TEST(GameObjectLoadingTest, ComponentsOfAnotherClassThanListedReadAsNull)
    {
        struct Case
        {
            const char* name;
            int listedClassID;   // what the game object's list says
            int realClassID;     // the object the entry refers to
            int expectedClassID; // the class the refusal names as expected
        };
        const Case cases[] = {
            { "a plain component listed as the Transform", ClassID(Transform), ClassID(Component), ClassID(Transform) },
            { "a transform listed as a behaviour", ClassID(Behaviour), ClassID(Transform), ClassID(Behaviour) },
            { "a game object listed as a component", ClassID(Transform), ClassID(GameObject), ClassID(Component) },
        };
        struct Path
        {
            const char* name;
            std::function<GameObject*(SceneFile&)> load;
        };
        const Path paths[] = {
            { "main thread", [](SceneFile& scene) { return scene.Load<GameObject>(1); } },
            { "loading thread", [](SceneFile& scene) {
                 scene.LoadThreadedAndIntegrate();
                 return CheckedObjectCast<GameObject>(Object::FindByInstanceID(scene.InstanceID(1)));
             } },
        };
        for (const Path& path : paths)
        {
            for (const Case& c : cases)
            {
                SCOPED_TRACE(std::string(path.name) + ": " + c.name);
                SceneFile scene;
                GameObject* source = NewGameObject("Lamp");
                source->SetSelfActiveInternal(true);
                Object* listed = CreateObjectOfClass(c.realClassID, 0, kMemBaseObject, kCreateObjectDefault);
                ASSERT_NE(listed, nullptr);
                listed->Reset();
                if (listed->IsDerivedFrom(ClassID(Component)))
                    static_cast<Component*>(listed)->SetGameObjectInternal(source);
                GameObject::ComponentPair entry;
                entry.first = c.listedClassID;
                entry.second.SetInstanceID(listed->GetInstanceID());
                source->GetComponentContainerInternal().push_back(entry);
                scene.Add(source);
                scene.Add(listed);
                scene.Write();

                LogCapture capture;
                GameObject* gameObject = path.load(scene);
                ASSERT_NE(gameObject, nullptr);
                // Every query and the activation state, which asks for the Transform's parent.
                EXPECT_FALSE(gameObject->IsActive());
                EXPECT_EQ(gameObject->QueryComponent<Transform>(), nullptr);
                EXPECT_EQ(gameObject->QueryComponent<Behaviour>(), nullptr);
                EXPECT_EQ(gameObject->FindComponentOfClass(c.listedClassID), nullptr);
                EXPECT_EQ(gameObject->FindComponentDerivedFrom(ClassID(Component)), nullptr);
                EXPECT_FALSE(gameObject->WillHandleMessage(kOnTransformChanged));
                ASSERT_EQ(gameObject->GetComponentCount(), 1);
                EXPECT_EQ(gameObject->GetComponentPtrAtIndex(0), nullptr);

                const int32_t listedID = scene.InstanceID(2);
                const std::string refusal = FormatString("The object %d is of class %s (%d) where class %s (%d) is expected: refused, the reference to it reads as null.",
                                                         int(listedID), ClassIDToString(c.realClassID).c_str(), c.realClassID,
                                                         ClassIDToString(c.expectedClassID).c_str(), c.expectedClassID);
                EXPECT_EQ(capture.CountContaining(refusal), 1u) << "logged once, when the entry is first resolved";
                // The object itself is what its own entry in the file says.
                Object* loadedListed = InstanceIDToObject(listedID);
                ASSERT_NE(loadedListed, nullptr);
                EXPECT_EQ(loadedListed->GetClassID(), c.realClassID);

                // The consistency check drops the entry and gives the game object a real Transform.
                gameObject->CheckConsistency();
                ASSERT_EQ(gameObject->GetComponentCount(), 1);
                Transform* transform = gameObject->QueryComponent<Transform>();
                ASSERT_NE(transform, nullptr);
                EXPECT_NE(transform->GetInstanceID(), listedID);
                EXPECT_EQ(transform->GetClassID(), ClassID(Transform));
                EXPECT_EQ(capture.CountContaining("Transform component could not be found on game object. Adding one!"), 1u);
            }
        }
    }
}
