// 10,000 short segments (as particles move in a frame) against 200 static boxes: one batch
// through PhysXRaycast::Intersect (one overlap query, then per segment box tests against the
// candidates and exact casts against the boxes it overlaps) against a Bullet collision world of
// the same boxes asked with rayTest (closest hit) for each segment directly, in the same run.
// Both find nearly the same hits (Bullet's convex cast also takes a few rays that graze a box's
// edge within its tolerance; the batch casts boxes exactly): the counts are printed. Goal: <= 1.1x.
#include "Platform/PhysX/PhysicsKitScene.h"
#include "Runtime/Dynamics/PhysXRaycast.h"
#include "bench/SideBySideCases.h"

#include <btBulletCollisionCommon.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int kBoxes = 200;
constexpr int kSegments = 10000;

// The input of both sides. Each reads the one object from TheLayout, so the boxes and segments are
// identical by construction.
struct Layout
{
    std::vector<Vector3f> boxes;
    std::vector<RaycastSegment> segments;
};

const Layout& TheLayout()
{
    // Built once, on the first call. The fixed seed repeats the same sequence of random numbers in
    // each run.
    static const Layout layout = [] {
        Layout made;
        std::mt19937 random(5);
        std::uniform_real_distribution<float> at(-20.0f, 20.0f);
        std::uniform_real_distribution<float> step(-0.5f, 0.5f);
        // Centres spread over -20 to 20 in x and z, but the factor 0.25 flattens y to -5 to 5.
        for (int i = 0; i < kBoxes; ++i)
            made.boxes.push_back(Vector3f(at(random), at(random) * 0.25f, at(random)));
        for (int i = 0; i < kSegments; ++i)
        {
            RaycastSegment segment;
            segment.userValue = i;
            segment.start = Vector3f(at(random), at(random) * 0.25f, at(random));
            // Each component moves by at most 0.5, so a segment is no longer than about 0.87, less
            // than the side of a unit box.
            segment.end = segment.start + Vector3f(step(random), step(random), step(random));
            made.segments.push_back(segment);
        }
        return made;
    }();
    return layout;
}

// Sends the kit's error reports to stderr and drops its plain prints.
class NoErrors : public PhysicsErrorStream
{
public:
    void ReportError(int, const char* message, const char*, int) override { std::fprintf(stderr, "kit: %s\n", message); }
    void Print(const char*) override {}
};

// PhysXRaycast takes the address of a plain function to reach its scene, so the pointer has to
// live at file scope. It is null until KitScene has been constructed.
PhysicsScene* s_Scene = nullptr;
PhysicsScene* GetScene() { return s_Scene; }

struct KitScene
{
    KitScene()
    {
        kit = CreatePhysicsKit(nullptr, &errors);
        s_Scene = kit->CreateScene();
        for (const Vector3f& position : TheLayout().boxes)
        {
            PhysicsActorDesc desc;
            desc.pose.position = position;
            PhysicsActor* actor = s_Scene->CreateActor(desc);
            PhysicsShapeDesc box;
            box.halfExtents = Vector3f(0.5f, 0.5f, 0.5f);
            actor->CreateShape(box);
        }
        // A step of zero length once all the boxes exist and before the first query; no simulated
        // time passes.
        s_Scene->Simulate(0.0f);
    }
    NoErrors errors;
    PhysicsKit* kit = nullptr;
};

// Member order matters: the world holds pointers to the dispatcher, broadphase and configuration,
// so they are declared before it, which builds them first and destroys them after it.
struct BulletWorld
{
    BulletWorld() : dispatcher(&configuration), world(&dispatcher, &broadphase, &configuration), shape(btVector3(0.5f, 0.5f, 0.5f))
    {
        for (const Vector3f& position : TheLayout().boxes)
        {
            auto object = std::make_unique<btCollisionObject>();
            // One shape serves all 200 objects. Bullet keeps only the pointer, so the shape has to
            // outlive their use.
            object->setCollisionShape(&shape);
            object->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(position.x, position.y, position.z)));
            // The world does not take ownership; the objects vector does.
            world.addCollisionObject(object.get());
            objects.push_back(std::move(object));
        }
        world.updateAabbs();
    }
    ~BulletWorld()
    {
        // The objects vector is declared last and so destroyed first. Without this removal the
        // world would still hold pointers to freed objects when its own destructor runs.
        for (auto& object : objects)
            world.removeCollisionObject(object.get());
    }
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btCollisionWorld world;
    btBoxShape shape;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
};

KitScene& TheKitScene()
{
    static KitScene scene;
    return scene;
}

BulletWorld& TheBulletWorld()
{
    static BulletWorld world;
    return world;
}

// Hit counts of the latest run of each benchmark, kept for the heading in main; -1 means that it
// has not run yet.
int s_KitHits = -1, s_BulletHits = -1;

void BM_PhysXRaycastIntersect(benchmark::State& state)
{
    // Called for its side effect: it builds the scene before the timed loop, and GetScene returns
    // null until then.
    TheKitScene();
    PhysXRaycast raycast(&GetScene);
    const std::vector<RaycastSegment>& segments = TheLayout().segments;
    // Room for one hit per segment, allocated outside the timed loop.
    std::vector<SegmentHit> hits(segments.size());
    int found = 0;
    for (auto _ : state)
    {
        found = raycast.Intersect(segments.data(), static_cast<int>(segments.size()), hits.data(), 0xFFFFFFFFu, true);
        benchmark::DoNotOptimize(hits.data());
    }
    s_KitHits = found;
    state.counters["hits"] = found;
}

void BM_BulletRayTestPerSegment(benchmark::State& state)
{
    BulletWorld& bullet = TheBulletWorld();
    const std::vector<RaycastSegment>& segments = TheLayout().segments;
    std::vector<SegmentHit> hits(segments.size());
    int found = 0;
    for (auto _ : state)
    {
        // Starts each pass afresh, so the count covers one pass and the hits overwrite those of
        // the pass before.
        found = 0;
        for (size_t j = 0; j < segments.size(); ++j)
        {
            const btVector3 from(segments[j].start.x, segments[j].start.y, segments[j].start.z);
            const btVector3 to(segments[j].end.x, segments[j].end.y, segments[j].end.z);
            // A new callback for each ray, because it remembers the closest hit so far; a reused
            // one would carry the last segment's result over.
            btCollisionWorld::ClosestRayResultCallback result(from, to);
            bullet.world.rayTest(from, to, result);
            // Hits are packed and misses take no slot, so each hit stores its segment index. If
            // only segments 0 and 2 hit, hits[1] holds index 2. At most one is added per segment,
            // so found stays within the vector.
            if (result.hasHit())
                hits[found++] = SegmentHit {static_cast<int32_t>(j), Vector3f(result.m_hitPointWorld.x(), result.m_hitPointWorld.y(), result.m_hitPointWorld.z()),
                                            Vector3f(result.m_hitNormalWorld.x(), result.m_hitNormalWorld.y(), result.m_hitNormalWorld.z())};
        }
        benchmark::DoNotOptimize(hits.data());
    }
    s_BulletHits = found;
    state.counters["hits"] = found;
}
} // namespace

BENCHMARK(BM_PhysXRaycastIntersect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletRayTestPerSegment)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The reference table, then the pair in alternating rounds (bench/SideBySideCases.h).
    SideBySide::RunReferenceTable();
    char heading[160];
    // The counts are read here, before CompareCases runs, so the heading shows what earlier runs
    // have stored.
    std::snprintf(heading, sizeof(heading), "%d segments against %d static boxes (hits: batch %d, Bullet %d)", kSegments, kBoxes, s_KitHits, s_BulletHits);
    std::printf("\nside by side (median of the rounds' ratios [97%% interval]):\n");
    // The factor 1e3 belongs to the "us CPU" label: 1,000 ns make a microsecond.
    SideBySide::CompareCases(heading, {"PhysXRaycast::Intersect, one batch", &BM_PhysXRaycastIntersect},
                             {"Bullet rayTest per segment", &BM_BulletRayTestPerSegment}, SideBySide::Goal::kAtMost, 1.1, SideBySide::kCaseCPU, "us CPU",
                             1e3);
    benchmark::Shutdown();
    return 0;
}
