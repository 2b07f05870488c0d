// Transform hierarchies read from a file: the links are outside data and may form cycles, list a
// child twice, or disagree between a child's father and a father's children. Loaded on either
// path, every hierarchy walk (invalidation, world matrices, root and depth, change messages,
// activation, destruction) must end, the links must be a tree afterwards, and each repair must
// be logged.
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "tests/Runtime/BaseClasses/SceneFileTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
    // One transform of a scene: the index of its father (-1 for none) and of its children, as
    // the file will state them.
    struct Links
    {
        int father;
        std::vector<int> children;
    };

    // A cycle of count transforms, each the father of the one before it.
    std::vector<Links> Ring(int count)
    {
        std::vector<Links> ring;
        for (int i = 0; i < count; ++i)
            ring.push_back({ (i + 1) % count, { (i + count - 1) % count } });
        return ring;
    }

    // A consistent chain of count transforms, the first the root.
    std::vector<Links> Chain(int count)
    {
        std::vector<Links> chain;
        for (int i = 0; i < count; ++i)
            chain.push_back({ i - 1, i + 1 < count ? std::vector<int> { i + 1 } : std::vector<int> {} });
        return chain;
    }

    // Game object i at path ID 2i+1, its transform at 2i+2, listed by the game object under
    // listedAs[i] (the Transform class where the table is shorter).
    void WriteScene(SceneFile& scene, const std::vector<Links>& links, const std::vector<int>& listedAs = {})
    {
        std::vector<GameObject*> gameObjects;
        std::vector<Transform*> transforms;
        for (size_t i = 0; i < links.size(); ++i)
        {
            GameObject* gameObject = NewGameObject(("Node" + std::to_string(i)).c_str());
            gameObject->SetSelfActiveInternal(true);
            Transform* transform = static_cast<Transform*>(CreateObjectOfClass(ClassID(Transform), 0, kMemBaseObject, kCreateObjectDefault));
            transform->Reset();
            GameObject::ComponentPair entry;
            entry.first = i < listedAs.size() ? listedAs[i] : ClassID(Transform);
            entry.second.SetObject(transform);
            gameObject->GetComponentContainerInternal().push_back(entry);
            transform->SetGameObjectInternal(gameObject);
            gameObjects.push_back(gameObject);
            transforms.push_back(transform);
        }
        for (size_t i = 0; i < links.size(); ++i)
        {
            transforms[i]->SetParentInternal(links[i].father >= 0 ? transforms[links[i].father] : nullptr);
            for (int child : links[i].children)
            {
                LazyObjectReference<Transform> entry;
                entry.SetObject(transforms[child]);
                transforms[i]->GetChildrenInternal().push_back(entry);
            }
        }
        for (size_t i = 0; i < links.size(); ++i)
        {
            scene.Add(gameObjects[i]);
            scene.Add(transforms[i]);
        }
        scene.Write();
    }

    // The links form a tree: every child names its lister as its father, every transform with a
    // father is listed by it exactly once, and no father chain is longer than the scene.
    void ExpectTree(const std::vector<Transform*>& transforms)
    {
        for (Transform* transform : transforms)
        {
            SCOPED_TRACE(transform->GetName());
            for (int i = 0; i < transform->GetChildrenCount(); ++i)
            {
                Transform* child = transform->GetChild(i);
                ASSERT_NE(child, nullptr);
                EXPECT_EQ(child->GetParent(), transform);
            }
            if (Transform* father = transform->GetParent())
            {
                int listed = 0;
                for (int i = 0; i < father->GetChildrenCount(); ++i)
                    listed += father->GetChild(i) == transform ? 1 : 0;
                EXPECT_EQ(listed, 1);
            }
            size_t steps = 0;
            for (Transform* t = transform->GetParent(); t != nullptr && steps <= transforms.size(); t = t->GetParent())
                ++steps;
            EXPECT_LT(steps, transforms.size());
        }
    }

    // Every walk of the hierarchy, from every transform.
    void WalkEverything(const std::vector<Transform*>& transforms)
    {
        for (Transform* transform : transforms)
        {
            Matrix4x4f matrix;
            transform->GetLocalToWorldMatrix(matrix);
            EXPECT_EQ(transform->GetRoot().GetParent(), nullptr);
            int depth = 0;
            for (Transform* t = transform->GetParent(); t != nullptr; t = t->GetParent())
                ++depth;
            EXPECT_EQ(transform->GetHierarchyDepth(), depth);
            EXPECT_TRUE(IsSameOrDescendantTransform(transform, &transform->GetRoot()));
            transform->GetWorldRotationAndScale();
            transform->InverseTransformPoint(Vector3f(1, 2, 3));
            transform->SetLocalPosition(Vector3f(0.5F, 0, 0));
            transform->InvalidateCachedMatrices();
            MessageData data;
            transform->SendMessageToHierarchy(kOnTransformChanged, data);
            GameObject& gameObject = transform->GetGameObject();
            gameObject.SetActiveRecursively(true);
            gameObject.Deactivate();
        }
    }

    TEST(TransformLoadingTest, LoadedHierarchiesBecomeTreesAndEveryWalkEnds)
    {
        struct Case
        {
            const char* name;
            std::vector<Links> links;
            size_t cycles;        // "hierarchy has a cycle" repairs
            size_t noParent;      // children whose father is none
            size_t otherParent;   // children whose father is another transform
            size_t listedTwice;
        };
        const Case cases[] = {
            { "its own child", { { -1, { 0 } } }, 0, 1, 0, 0 },
            { "its own father and child", { { 0, { 0 } } }, 1, 0, 0, 0 },
            { "two transforms each other's father", { { 1, { 1 } }, { 0, { 0 } } }, 1, 0, 0, 0 },
            { "a loop above a consistent child", { { 1, {} }, { 2, { 0, 2 } }, { 1, { 1 } } }, 1, 0, 0, 0 },
            { "children that list each other without fathers", { { -1, { 1 } }, { -1, { 0 } } }, 0, 2, 0, 0 },
            { "a child listed twice", { { -1, { 1, 1 } }, { 0, {} } }, 0, 0, 0, 1 },
            { "a father that does not list its child", { { -1, {} }, { 0, {} } }, 0, 0, 0, 0 },
            { "a child that names another father", { { -1, { 1 } }, { 2, {} }, { -1, { 1 } } }, 0, 0, 1, 0 },
            { "a ring longer than the cached chain", Ring(40), 1, 0, 0, 0 },
            { "a consistent chain", Chain(40), 0, 0, 0, 0 },
        };
        struct Path
        {
            const char* name;
            std::function<void(SceneFile&, size_t count)> load;
        };
        const Path paths[] = {
            { "main thread", [](SceneFile& scene, size_t count) {
                 for (size_t i = 0; i < count; ++i)
                     ASSERT_NE(scene.Load<GameObject>(static_cast<int32_t>(2 * i + 1)), nullptr);
             } },
            { "loading thread", [](SceneFile& scene, size_t) { scene.LoadThreadedAndIntegrate(); } },
        };
        for (const Path& path : paths)
        {
            for (const Case& c : cases)
            {
                SCOPED_TRACE(std::string(path.name) + ": " + c.name);
                SceneFile scene;
                WriteScene(scene, c.links);

                LogCapture capture;
                path.load(scene, c.links.size());
                std::vector<Transform*> transforms;
                std::vector<int32_t> ids;
                for (size_t i = 0; i < c.links.size(); ++i)
                {
                    ids.push_back(scene.InstanceID(static_cast<int32_t>(2 * i + 1)));
                    ids.push_back(scene.InstanceID(static_cast<int32_t>(2 * i + 2)));
                    Transform* transform = CheckedObjectCast<Transform>(Object::FindByInstanceID(ids.back()));
                    ASSERT_NE(transform, nullptr);
                    transforms.push_back(transform);
                }
                ExpectTree(transforms);
                WalkEverything(transforms);
                ExpectTree(transforms);

                EXPECT_EQ(capture.CountContaining("CheckConsistency: Transform hierarchy has a cycle. Detaching the transform from its parent."), c.cycles);
                EXPECT_EQ(capture.CountContaining("CheckConsistency: Transform child has no parent"), c.noParent);
                EXPECT_EQ(capture.CountContaining("CheckConsistency: Transform child has another parent"), c.otherParent);
                EXPECT_EQ(capture.CountContaining("CheckConsistency: Transform child is listed more than once"), c.listedTwice);

                // Reparenting keeps it a tree: a transform cannot go below its own descendant.
                for (Transform* transform : transforms)
                    for (int i = 0; i < transform->GetChildrenCount(); ++i)
                        EXPECT_FALSE(transform->SetParent(transform->GetChild(i)));

                // Destroying every root destroys the whole scene.
                std::vector<GameObject*> roots;
                for (Transform* transform : transforms)
                    if (transform->GetParent() == nullptr)
                        roots.push_back(transform->GetGameObjectPtr());
                for (GameObject* root : roots)
                    DestroyGameObjectHierarchy(*root);
                for (int32_t id : ids)
                    EXPECT_EQ(Object::FindByInstanceID(id), nullptr) << "object " << id << " survived its hierarchy";
            }
        }
    }
}

// Game objects that a file gave two transforms. The transforms' links may form a forest while the
// game objects' chain (each game object's first transform, its father, that father's game
// object) leads back to where it started: the active state must still be computed, and a
// transform whose father is a transform of its own game object is detached at load.
namespace
{
    // One transform of such a scene: its game object, its father (-1 for none) and its children,
    // by index, as the file will state them. Each game object lists its transforms in the order
    // of this table.
    struct OwnedLinks
    {
        int owner;
        int father;
        std::vector<int> children;
    };

    struct OwnedScene
    {
        std::vector<int32_t> gameObjectPathIDs;
        std::vector<int32_t> transformPathIDs;
    };

    OwnedScene WriteOwnedScene(SceneFile& scene, const std::vector<OwnedLinks>& links, const std::vector<bool>& selfActive)
    {
        std::vector<GameObject*> gameObjects;
        for (size_t i = 0; i < selfActive.size(); ++i)
        {
            GameObject* gameObject = NewGameObject(("Owner" + std::to_string(i)).c_str());
            gameObject->SetSelfActiveInternal(selfActive[i]);
            gameObjects.push_back(gameObject);
        }
        std::vector<Transform*> transforms;
        for (const OwnedLinks& link : links)
        {
            Transform* transform = static_cast<Transform*>(CreateObjectOfClass(ClassID(Transform), 0, kMemBaseObject, kCreateObjectDefault));
            transform->Reset();
            GameObject::ComponentPair entry;
            entry.first = ClassID(Transform);
            entry.second.SetObject(transform);
            gameObjects[link.owner]->GetComponentContainerInternal().push_back(entry);
            transform->SetGameObjectInternal(gameObjects[link.owner]);
            transforms.push_back(transform);
        }
        for (size_t i = 0; i < links.size(); ++i)
        {
            transforms[i]->SetParentInternal(links[i].father >= 0 ? transforms[links[i].father] : nullptr);
            for (int child : links[i].children)
            {
                LazyObjectReference<Transform> entry;
                entry.SetObject(transforms[child]);
                transforms[i]->GetChildrenInternal().push_back(entry);
            }
        }
        OwnedScene written;
        for (GameObject* gameObject : gameObjects)
            written.gameObjectPathIDs.push_back(scene.Add(gameObject));
        for (Transform* transform : transforms)
            written.transformPathIDs.push_back(scene.Add(transform));
        scene.Write();
        return written;
    }

    // A game object's list names its Transform under a class the Transform derives from: the
    // consistency check lists it as the Transform it is, so the game object keeps it (and gets no
    // second one), and destroying the game object takes the child below that Transform with it
    // rather than leaving the child's father deleted.
    TEST(TransformLoadingTest, ATransformListedAsAComponentStaysTheGameObjectsTransform)
    {
        for (bool threaded : { false, true })
        {
            SCOPED_TRACE(threaded ? "loading thread" : "main thread");
            SceneFile scene;
            WriteScene(scene, Chain(2), { ClassID(Component) });

            LogCapture capture;
            if (threaded)
                scene.LoadThreadedAndIntegrate();
            std::vector<GameObject*> gameObjects;
            std::vector<int32_t> ids;
            for (int32_t pathID = 1; pathID <= 4; ++pathID)
                ids.push_back(scene.InstanceID(pathID));
            for (int32_t pathID : { 1, 3 })
            {
                GameObject* gameObject = threaded ? CheckedObjectCast<GameObject>(Object::FindByInstanceID(scene.InstanceID(pathID)))
                                                  : scene.Load<GameObject>(pathID);
                ASSERT_NE(gameObject, nullptr);
                gameObject->CheckConsistency();
                gameObjects.push_back(gameObject);
            }
            GameObject& root = *gameObjects[0];
            ASSERT_EQ(root.GetComponentCount(), 1);
            EXPECT_EQ(root.GetComponentContainerInternal()[0].first, ClassID(Transform));
            Transform* transform = root.QueryComponent<Transform>();
            ASSERT_NE(transform, nullptr);
            EXPECT_EQ(transform->GetInstanceID(), ids[1]);
            EXPECT_EQ(transform->GetHoldingGameObject(), &root);
            EXPECT_EQ(gameObjects[1]->QueryComponent<Transform>()->GetParent(), transform);
            EXPECT_EQ(capture.CountContaining("Transform component could not be found on game object. Adding one!"), 0u);

            DestroyObjectWithChecks(&root);
            for (int32_t id : ids)
                EXPECT_EQ(Object::FindByInstanceID(id), nullptr) << "object " << id << " is destroyed with the hierarchy";
        }
    }

    // A game object that lists a second Transform under another class keeps the one it lists
    // first as a Transform; the second is taken off it.
    TEST(TransformLoadingTest, ASecondTransformListedAsAComponentIsTakenOff)
    {
        SceneFile scene;
        GameObject* gameObject = NewGameObject("Two");
        std::vector<Transform*> transforms;
        for (int listedAs : { ClassID(Transform), ClassID(Component) })
        {
            Transform* transform = static_cast<Transform*>(CreateObjectOfClass(ClassID(Transform), 0, kMemBaseObject, kCreateObjectDefault));
            transform->Reset();
            transform->SetGameObjectInternal(gameObject);
            GameObject::ComponentPair entry;
            entry.first = listedAs;
            entry.second.SetObject(transform);
            gameObject->GetComponentContainerInternal().push_back(entry);
            transforms.push_back(transform);
        }
        scene.Add(gameObject);
        for (Transform* transform : transforms)
            scene.Add(transform);
        scene.Write();

        LogCapture capture;
        GameObject* loaded = scene.Load<GameObject>(1);
        ASSERT_NE(loaded, nullptr);
        loaded->CheckConsistency();
        ASSERT_EQ(loaded->GetComponentCount(), 1);
        EXPECT_EQ(loaded->QueryComponent<Transform>()->GetInstanceID(), scene.InstanceID(2));
        Transform* second = CheckedObjectCast<Transform>(InstanceIDToObject(scene.InstanceID(3)));
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->GetGameObjectPtr(), nullptr);
        EXPECT_EQ(capture.CountContaining("A game object can only hold one Transform component. The further Transform stored with it is left out of the game object."), 1u);
    }

    TEST(TransformLoadingTest, GameObjectsWithTwoTransformsEndEveryActiveStateWalk)
    {
        struct Case
        {
            const char* name;
            std::vector<OwnedLinks> links;
            std::vector<bool> selfActive;
            size_t ownFather;             // "parent is a Transform of its own game object" repairs
            std::vector<int> fathers;     // each transform's father after loading (-1 for none)
        };
        const Case cases[] = {
            { "a father of the same game object", { { 0, 1, {} }, { 0, -1, { 0 } } }, { true }, 1, { -1, -1 } },
            { "a father of the same game object, listed first", { { 0, -1, { 1 } }, { 0, 0, {} } }, { false }, 1, { -1, -1 } },
            { "a father of the same game object under another one",
              { { 0, 1, {} }, { 0, 2, { 0 } }, { 1, -1, { 1 } } }, { true, false }, 1, { -1, 2, -1 } },
            // Game object 0's first transform hangs below game object 1, whose transform hangs
            // below game object 0's second transform: no transform has a father of its own game
            // object, yet the game objects' chain loops.
            { "game objects whose fathers loop", { { 0, 1, {} }, { 1, 2, { 0 } }, { 0, -1, { 1 } } }, { true, true }, 0,
              { 1, 2, -1 } },
            { "game objects whose fathers loop, one inactive", { { 0, 1, {} }, { 1, 2, { 0 } }, { 0, -1, { 1 } } }, { true, false }, 0, { 1, 2, -1 } },
        };
        struct Path
        {
            const char* name;
            bool threaded;
        };
        const Path paths[] = { { "main thread", false }, { "loading thread", true } };
        for (const Path& path : paths)
        {
            for (const Case& c : cases)
            {
                SCOPED_TRACE(std::string(path.name) + ": " + c.name);
                SceneFile scene;
                const OwnedScene written = WriteOwnedScene(scene, c.links, c.selfActive);

                LogCapture capture;
                std::vector<GameObject*> gameObjects;
                if (path.threaded)
                    scene.LoadThreadedAndIntegrate();
                for (int32_t pathID : written.gameObjectPathIDs)
                {
                    GameObject* gameObject = path.threaded ? CheckedObjectCast<GameObject>(Object::FindByInstanceID(scene.InstanceID(pathID)))
                                                           : scene.Load<GameObject>(pathID);
                    ASSERT_NE(gameObject, nullptr);
                    gameObjects.push_back(gameObject);
                }
                std::vector<Transform*> transforms;
                for (int32_t pathID : written.transformPathIDs)
                {
                    Transform* transform = CheckedObjectCast<Transform>(InstanceIDToObject(scene.InstanceID(pathID)));
                    ASSERT_NE(transform, nullptr);
                    transforms.push_back(transform);
                }

                // Objects of a file are never active in the hierarchy; the walk still goes up to
                // fill the fathers' states.
                for (size_t i = 0; i < gameObjects.size(); ++i)
                    EXPECT_FALSE(gameObjects[i]->IsActive()) << "game object " << i;
                for (size_t i = 0; i < transforms.size(); ++i)
                {
                    Transform* father = transforms[i]->GetParent();
                    EXPECT_EQ(father, c.fathers[i] >= 0 ? transforms[c.fathers[i]] : nullptr) << "transform " << i;
                }
                ExpectTree(transforms);
                EXPECT_EQ(capture.CountContaining("CheckConsistency: Transform's parent is a Transform of its own game object. Detaching the transform from its parent."),
                          c.ownFather);

                // Activation and deactivation walk the states again, as for the objects of a level.
                for (GameObject* gameObject : gameObjects)
                    gameObject->SetIsPersistent(false);
                for (GameObject* gameObject : gameObjects)
                {
                    gameObject->Deactivate();
                    EXPECT_FALSE(gameObject->IsActive());
                    gameObject->Activate();
                    gameObject->IsActive();
                }
            }
        }
    }
}

// Two game objects that a file gave two transforms each, A and C on the first, B and D on the
// second, with B below A and C below D: no transform's father is on its own game object, yet
// through the game objects' first transforms the chain of game objects (up, down, or both) comes
// back to where it started. A game object holds one Transform: each second one is left out of its
// game object at load, and the walks between game objects go only through the transforms the
// game objects hold. The scene loads, activates and deactivates recursively and is destroyed
// like the objects of a level when another one loads.
namespace
{
    TEST(TransformLoadingTest, SecondTransformsOfGameObjectsAreLeftOutAtLoad)
    {
        struct Case
        {
            const char* name;
            // A, B, C, D in the order the game objects list them (game object 0 lists its
            // transforms first): owner, father, children by index into this table.
            std::vector<OwnedLinks> links;
        };
        // Game object 0 lists A, C; game object 1 lists D, B: going down, A leads to B's game
        // object, whose first transform D leads to C's game object, and so on.
        const std::vector<OwnedLinks> loopDown = { { 0, -1, { 3 } }, { 0, 2, {} }, { 1, -1, { 1 } }, { 1, 0, {} } };
        // Game object 0 lists C, A; game object 1 lists B, D: going up, C leads to D's game
        // object, whose first transform B leads to A's game object, and so on.
        const std::vector<OwnedLinks> loopUp = { { 0, 3, {} }, { 0, -1, { 2 } }, { 1, 1, {} }, { 1, -1, { 0 } } };
        // Game object 0 lists A, C; game object 1 lists B, D: no loop either way.
        const std::vector<OwnedLinks> noLoop = { { 0, -1, { 2 } }, { 0, 3, {} }, { 1, 0, {} }, { 1, -1, { 1 } } };
        const Case cases[] = {
            { "first transforms at the top of the chains (the walks down loop)", loopDown },
            { "first transforms at the bottom of the chains (the walks up loop)", loopUp },
            { "A and B first (no loop)", noLoop },
        };
        struct Path
        {
            const char* name;
            bool threaded;
        };
        const Path paths[] = { { "main thread", false }, { "loading thread", true } };
        for (const Path& path : paths)
        {
            for (const Case& c : cases)
            {
                SCOPED_TRACE(std::string(path.name) + ": " + c.name);
                SceneFile scene;
                const OwnedScene written = WriteOwnedScene(scene, c.links, { true, true });

                LogCapture capture;
                if (path.threaded)
                    scene.LoadThreadedAndIntegrate();
                std::vector<GameObject*> gameObjects;
                std::vector<int32_t> gameObjectIDs;
                for (int32_t pathID : written.gameObjectPathIDs)
                {
                    GameObject* gameObject = path.threaded ? CheckedObjectCast<GameObject>(Object::FindByInstanceID(scene.InstanceID(pathID)))
                                                           : scene.Load<GameObject>(pathID);
                    ASSERT_NE(gameObject, nullptr);
                    gameObjects.push_back(gameObject);
                    gameObjectIDs.push_back(gameObject->GetInstanceID());
                }
                EXPECT_EQ(capture.CountContaining("A game object can only hold one Transform component. The further Transform stored with it is left out of the game object."),
                          2u);
                // Each game object holds the Transform it lists first, and nothing else.
                for (size_t g = 0; g < gameObjects.size(); ++g)
                {
                    SCOPED_TRACE("game object " + std::to_string(g));
                    ASSERT_EQ(gameObjects[g]->GetComponentCount(), 1);
                    const size_t first = g == 0 ? 0 : 2;
                    EXPECT_EQ(gameObjects[g]->GetComponentPtrAtIndex(0)->GetInstanceID(), scene.InstanceID(written.transformPathIDs[first]));
                    EXPECT_FALSE(gameObjects[g]->IsActive()) << "objects of a file are not active in the hierarchy";
                }

                // Every walk between the game objects ends, as for the objects of a level.
                for (GameObject* gameObject : gameObjects)
                    gameObject->SetIsPersistent(false);
                for (GameObject* gameObject : gameObjects)
                    gameObject->SetActiveRecursively(true);
                for (size_t g = 0; g < gameObjects.size(); ++g)
                    EXPECT_TRUE(gameObjects[g]->IsActive()) << "game object " << g;
                for (GameObject* gameObject : gameObjects)
                    gameObject->SetActiveRecursively(false);
                for (size_t g = 0; g < gameObjects.size(); ++g)
                    EXPECT_FALSE(gameObjects[g]->IsActive()) << "game object " << g;
                for (GameObject* gameObject : gameObjects)
                {
                    gameObject->Activate();
                    EXPECT_TRUE(gameObject->IsActive());
                }
                // The game objects form a tree: going up from either ends at a root within two
                // steps.
                for (size_t g = 0; g < gameObjects.size(); ++g)
                {
                    size_t steps = 0;
                    for (GameObject* at = gameObjects[g]; at != nullptr && steps <= gameObjects.size(); ++steps)
                    {
                        Transform* father = at->QueryComponent<Transform>()->GetParent();
                        at = father != nullptr ? father->GetHoldingGameObject() : nullptr;
                    }
                    EXPECT_LE(steps, gameObjects.size()) << "game object " << g;
                }
                for (GameObject* gameObject : gameObjects)
                    gameObject->SetActiveRecursively(true);

                // Destroyed roots first, each with its hierarchy, then whatever is left.
                std::vector<Transform*> held;
                for (GameObject* gameObject : gameObjects)
                    held.push_back(gameObject->QueryComponent<Transform>());
                for (int32_t instanceID : gameObjectIDs)
                    if (GameObject* gameObject = CheckedObjectCast<GameObject>(Object::FindByInstanceID(instanceID)))
                        if (gameObject->QueryComponent<Transform>()->GetParent() == nullptr)
                            DestroyObjectWithChecks(gameObject);
                for (int32_t instanceID : gameObjectIDs)
                    DestroyObjectWithChecks(Object::FindByInstanceID(instanceID));
                for (size_t g = 0; g < gameObjectIDs.size(); ++g)
                    EXPECT_EQ(Object::FindByInstanceID(gameObjectIDs[g]), nullptr) << "game object " << g;
                // The transforms left out of the game objects are still there, and none keeps a
                // destroyed one as its father.
                for (int32_t pathID : written.transformPathIDs)
                    if (Transform* transform = CheckedObjectCast<Transform>(Object::FindByInstanceID(scene.InstanceID(pathID))))
                    {
                        EXPECT_EQ(std::find(held.begin(), held.end(), transform), held.end());
                        EXPECT_EQ(std::find(held.begin(), held.end(), transform->GetParent()), held.end());
                    }
            }
        }
    }
}
