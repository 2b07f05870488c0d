// 1,000 boxes falling onto a floor for 300 fixed steps of 0.02 s: PhysicsManager::FixedUpdate
// (the kit's Bullet world stepped, then every awake body's pose written to its Transform in depth
// order) against a Bullet world of the same boxes built and stepped directly, each step copying
// every awake body's pose into an array, in the same run. Each iteration starts from the same
// stack in the air (the reset is not timed). The difference is what the manager, the kit layer
// and the Transforms add to Bullet's own step. Goal: <= 1.2x.
#include "Platform/PhysX/PhysicsKitScene.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "bench/SideBySideCases.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr int kSide = 10;               // 10 x 10 x 10 boxes
constexpr int kBoxes = kSide * kSide * kSide;
constexpr int kSteps = 300;
constexpr float kStep = 0.02f;

Vector3f StartOf(int i)
{
    const int x = i % kSide, z = (i / kSide) % kSide, y = i / (kSide * kSide);
    return Vector3f(1.5f * (x - kSide / 2), 2.0f + 1.5f * y, 1.5f * (z - kSide / 2));
}

template<class T>
T& AddCollider(GameObject& object)
{
    T* collider = new (MIREL_MALLOC(kMemBaseObject, sizeof(T))) T(kMemBaseObject, kCreateObjectDefault);
    Object::AssignNewInstanceID(collider);
    object.AddComponentInternal(collider);
    return *collider;
}

// The engine's side: the boxes as game objects with a Rigidbody and a BoxCollider.
struct EngineScene
{
    EngineScene()
    {
        InitializeEngine();
        // The message handlers inherit along the class tree as the player's start-up does: without
        // it no Transform sends OnTransformChanged, the restart below would not move the bodies and
        // every iteration after the first would go on from the last one's pile.
        GetMessageHandler().InheritHandlers();
        Object::InitializeInstanceIDCounter();
        if (GetTimeManagerPtr() == nullptr)
            SetGameManager(kTimeManagerSlot, static_cast<TimeManager*>(CreateObjectOfClass(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault)));
        GetTimeManager().SetFixedDeltaTime(kStep);
        manager = static_cast<PhysicsManager*>(CreateObjectOfClass(ClassID(PhysicsManager), 0, kMemBaseObject, kCreateObjectDefault));
        manager->Reset();
        SetGameManager(kPhysicsManagerSlot, manager);
        manager->AfterLoad(kAfterLoadFromCode);
        GameObject& floor = CreateGameObject("Floor", "Transform", nullptr);
        floor.QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, -0.5f, 0.0f));
        AddCollider<BoxCollider>(floor).SetSize(Vector3f(100.0f, 1.0f, 100.0f));
        for (int i = 0; i < kBoxes; ++i)
        {
            GameObject& box = CreateGameObject("Box", "Transform", nullptr);
            box.QueryComponent<Transform>()->SetPosition(StartOf(i));
            std::string error;
            bodies.push_back(static_cast<Rigidbody*>(AddComponentChecked(box, ClassID(Rigidbody), nullptr, &error)));
            AddCollider<BoxCollider>(box);
            transforms.push_back(box.QueryComponent<Transform>());
        }
    }
    void Restart()
    {
        for (int i = 0; i < kBoxes; ++i)
        {
            transforms[i]->SetPositionAndRotation(StartOf(i), Quaternionf::identity);
            bodies[i]->SetVelocity(Vector3f(0.0f, 0.0f, 0.0f));
            bodies[i]->GetActor()->SetAngularVelocity(Vector3f(0.0f, 0.0f, 0.0f));
        }
        // The restart goes through the Transforms: check that it reached every actor.
        for (int i = 0; i < kBoxes; ++i)
        {
            const PhysicsPose pose = bodies[i]->GetActor()->GetGlobalPose();
            const Vector3f start = StartOf(i);
            if (std::fabs(pose.position.x - start.x) > 1e-4f || std::fabs(pose.position.y - start.y) > 1e-4f || std::fabs(pose.position.z - start.z) > 1e-4f ||
                bodies[i]->IsSleeping())
            {
                std::fprintf(stderr, "bench_physics: box %d did not restart from its start pose (its Transform change did not reach the body)\n", i);
                std::exit(1);
            }
        }
    }

    PhysicsManager* manager = nullptr;
    std::vector<Rigidbody*> bodies;
    std::vector<Transform*> transforms;
};

EngineScene& TheEngineScene()
{
    static EngineScene scene;
    return scene;
}

// Bullet's side: the same boxes (unit boxes of mass 1, friction and restitution as the engine's
// default material, the same sleep thresholds) in a world of its own.
struct DirectScene
{
    DirectScene() : dispatcher(&configuration)
    {
        world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &configuration);
        world->setGravity(btVector3(0.0f, -9.81f, 0.0f));
        floorShape = std::make_unique<btBoxShape>(btVector3(50.0f, 0.5f, 50.0f));
        boxShape = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
        btRigidBody::btRigidBodyConstructionInfo floorInfo(0.0f, nullptr, floorShape.get());
        floorInfo.m_startWorldTransform.setOrigin(btVector3(0.0f, -0.5f, 0.0f));
        floorInfo.m_friction = 0.6f;
        floor = std::make_unique<btRigidBody>(floorInfo);
        world->addRigidBody(floor.get());
        btVector3 inertia;
        boxShape->calculateLocalInertia(1.0f, inertia);
        for (int i = 0; i < kBoxes; ++i)
        {
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, boxShape.get(), inertia);
            info.m_friction = 0.6f;
            info.m_angularDamping = 1.0f - std::exp(-0.05f);
            info.m_linearSleepingThreshold = 0.15f;
            info.m_angularSleepingThreshold = 0.14f;
            bodies.push_back(std::make_unique<btRigidBody>(info));
            world->addRigidBody(bodies.back().get());
        }
        poses.resize(kBoxes);
    }
    ~DirectScene()
    {
        for (auto& body : bodies)
            world->removeRigidBody(body.get());
        world->removeRigidBody(floor.get());
    }
    void Restart()
    {
        for (int i = 0; i < kBoxes; ++i)
        {
            const Vector3f p = StartOf(i);
            btTransform start(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
            bodies[i]->setWorldTransform(start);
            bodies[i]->setInterpolationWorldTransform(start);
            bodies[i]->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
            bodies[i]->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
            bodies[i]->activate(true);
            world->updateSingleAabb(bodies[i].get());
        }
    }

    struct Pose
    {
        Vector3f position;
        Quaternionf rotation;
    };
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btBoxShape> floorShape, boxShape;
    std::unique_ptr<btRigidBody> floor;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<Pose> poses;
};

DirectScene& TheDirectScene()
{
    static DirectScene scene;
    return scene;
}

void BM_ManagerFixedUpdate(benchmark::State& state)
{
    EngineScene& scene = TheEngineScene();
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.Restart();
        state.ResumeTiming();
        for (int step = 0; step < kSteps; ++step)
            scene.manager->FixedUpdate();
    }
    benchmark::DoNotOptimize(scene.transforms.front()->GetLocalPosition().y);
    int sleeping = 0;
    for (Rigidbody* body : scene.bodies)
        sleeping += body->IsSleeping() ? 1 : 0;
    state.counters["asleep"] = sleeping;
}

void BM_BulletDirect(benchmark::State& state)
{
    DirectScene& scene = TheDirectScene();
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.Restart();
        state.ResumeTiming();
        for (int step = 0; step < kSteps; ++step)
        {
            scene.world->stepSimulation(kStep, 0, kStep);
            for (int i = 0; i < kBoxes; ++i)
            {
                const btRigidBody& body = *scene.bodies[i];
                if (body.getActivationState() == ISLAND_SLEEPING)
                    continue;
                const btTransform& t = body.getWorldTransform();
                const btQuaternion q = t.getRotation();
                scene.poses[i] = {Vector3f(t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z()), Quaternionf(q.x(), q.y(), q.z(), q.w())};
            }
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(scene.poses.front().position.y);
    int sleeping = 0;
    for (auto& body : scene.bodies)
        sleeping += body->getActivationState() == ISLAND_SLEEPING ? 1 : 0;
    state.counters["asleep"] = sleeping;
}
} // namespace

BENCHMARK(BM_ManagerFixedUpdate)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BulletDirect)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The reference table, then the pair in alternating rounds (bench/SideBySideCases.h).
    SideBySide::RunReferenceTable();
    char heading[160];
    std::snprintf(heading, sizeof(heading), "PhysicsManager::FixedUpdate, %d boxes falling on a floor, %d fixed steps per iteration", kBoxes, kSteps);
    std::printf("\nside by side (median of the rounds' ratios [97%% interval]):\n");
    SideBySide::CompareCases(heading, {"PhysicsManager::FixedUpdate", &BM_ManagerFixedUpdate}, {"Bullet stepped directly, own pose copy", &BM_BulletDirect},
                             SideBySide::Goal::kAtMost, 1.2, SideBySide::kCaseCPU, "ms CPU", 1e6);
    benchmark::Shutdown();
    return 0;
}
