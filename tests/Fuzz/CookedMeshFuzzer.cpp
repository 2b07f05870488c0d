// Fuzz target: cooked collision-mesh bytes as loading reads them, through a memory stream that
// borrows them. Whatever the bytes, the kit's SDK makes a convex or triangle mesh only from a
// whole record of its kind (points and indices inside it); a mesh it makes collides as a shape
// of a scene and answers a ray; a short or foreign stream makes nothing.
#include "tests/Fuzz/FuzzSupport.h"

#include "Platform/PhysX/PhysicsKit.h"
#include "Platform/PhysX/PhysicsKitScene.h"
#include "Runtime/Dynamics/Stream/MemoryStream.h"

#include <climits>

namespace
{
class SilentErrors : public PhysicsErrorStream
{
public:
    void ReportError(int, const char*, const char*, int) override {}
    void Print(const char*) override {}
};

void Collide(PhysicsSDK& sdk, PhysicsScene& scene, const PhysicsConvexMesh* convex, const PhysicsTriangleMesh* triangles)
{
    PhysicsActorDesc desc;
    PhysicsActor* actor = scene.CreateActor(desc);
    PhysicsShapeDesc shape;
    shape.type = convex != nullptr ? kPhysicsShapeConvex : kPhysicsShapeTriangleMesh;
    shape.convexMesh = convex;
    shape.triangleMesh = triangles;
    if (actor->CreateShape(shape) != nullptr)
    {
        PhysicsRaycastHit hit;
        scene.RaycastClosestShape({Vector3f(0.1f, 100.0f, 0.2f), Vector3f(0.0f, -1.0f, 0.0f)}, kPhysicsAllShapes, 0xFFFFFFFFu, 1000.0f, hit);
        scene.Simulate(0.02f);
        scene.FetchResults();
    }
    scene.ReleaseActor(*actor);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT_MAX)
        return 0;
    static SilentErrors errors;
    static PhysicsKit* kit = CreatePhysicsKit(nullptr, &errors);
    static PhysicsScene* scene = kit->CreateScene();
    PhysicsSDK sdk;
    {
        MemoryStream stream(data, static_cast<int>(size));
        if (PhysicsConvexMesh* convex = sdk.CreateConvexMesh(stream))
        {
            MIREL_FUZZ_CHECK(stream.GetPosition() <= static_cast<int>(size), "read to %d of %zu bytes", stream.GetPosition(), size);
            Collide(sdk, *scene, convex, nullptr);
            sdk.ReleaseConvexMesh(*convex);
        }
    }
    {
        MemoryStream stream(data, static_cast<int>(size));
        if (PhysicsTriangleMesh* mesh = sdk.CreateTriangleMesh(stream))
        {
            for (uint32_t index : mesh->GetTriangles())
                MIREL_FUZZ_CHECK(index < mesh->GetPoints().size(), "index %u of %zu points", index, mesh->GetPoints().size());
            MIREL_FUZZ_CHECK(stream.GetPosition() <= static_cast<int>(size), "read to %d of %zu bytes", stream.GetPosition(), size);
            Collide(sdk, *scene, nullptr, mesh);
            sdk.ReleaseTriangleMesh(*mesh);
        }
    }
    return 0;
}
