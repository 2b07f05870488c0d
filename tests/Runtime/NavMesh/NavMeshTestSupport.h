#pragma once
// Fixtures of the navigation tests: tiles baked with the data builder's Recast baker (a floor
// with a wall across its middle, two islands, a floor with an off-mesh link), a NavMesh object
// loaded into the runtime, and agents on game objects.
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tools/databuilder/NavMeshBaker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace NavMeshTest
{
enum class Layout
{
    WallFloor,   // 20 x 20 floor at y 0, a wall from x -6 to 6 across z 0 (walk round its ends)
    Islands,     // two 6 x 6 floors at x -6 and x 6, 6 apart
    LinkedFloor, // the islands with an off-mesh link between their facing edges
};

inline void AppendFloor(std::vector<float>& vertices, std::vector<int>& triangles, float x0, float z0, float x1, float z1)
{
    const float minimum[3] = {x0, -0.2f, z0};
    const float maximum[3] = {x1, 0.0f, z1};
    DataBuilder::AppendBox(vertices, triangles, minimum, maximum);
}

// The tile of a layout, baked once per process.
inline const std::vector<uint8_t>& BakedTile(Layout layout)
{
    static std::vector<uint8_t> tiles[3];
    std::vector<uint8_t>& tile = tiles[static_cast<int>(layout)];
    if (!tile.empty())
        return tile;
    std::vector<float> vertices;
    std::vector<int> triangles;
    std::vector<DataBuilder::NavMeshBakeLink> links;
    if (layout == Layout::WallFloor)
    {
        AppendFloor(vertices, triangles, -10.0f, -10.0f, 10.0f, 10.0f);
        const float wallMin[3] = {-6.0f, 0.0f, -0.5f};
        const float wallMax[3] = {6.0f, 2.5f, 0.5f};
        DataBuilder::AppendBox(vertices, triangles, wallMin, wallMax);
    }
    else
    {
        AppendFloor(vertices, triangles, -9.0f, -3.0f, -3.0f, 3.0f);
        AppendFloor(vertices, triangles, 3.0f, -3.0f, 9.0f, 3.0f);
        if (layout == Layout::LinkedFloor)
            links.push_back(DataBuilder::NavMeshBakeLink{{-3.8f, 0.0f, 0.0f}, {3.8f, 0.0f, 0.0f}, 0.5f});
    }
    EXPECT_TRUE(DataBuilder::BakeNavMeshTile(vertices, triangles, DataBuilder::NavMeshBakeSettings(), links, tile));
    return tile;
}

inline NavMesh* NewNavMesh(const char* name)
{
    NavMesh* mesh = static_cast<NavMesh*>(CreateObjectOfClass(ClassID(NavMesh), 0, kMemBaseObject, kCreateObjectDefault));
    mesh->SetName(name);
    return mesh;
}

// A loaded layout with agents; everything goes at the end of the test.
class NavMeshFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        InheritMessageHandlersOnce();
        ASSERT_NE(GetNavMeshManagerInstance(), nullptr) << "the NavMeshSettings class makes the runtime";
    }
    void TearDown() override
    {
        for (GameObject* gameObject : m_Objects)
            DestroyGameObjectHierarchy(*gameObject);
        Manager().LoadNavMesh(nullptr, nullptr);
        for (NavMesh* mesh : m_Meshes)
            DeleteObjectWithLabel(mesh);
    }
    NavMeshManager& Manager() { return *GetNavMeshManagerInstance(); }

    NavMesh& Load(Layout layout, uint8_t tileFlags = 0)
    {
        NavMesh& mesh = MakeMesh(layout, tileFlags);
        Manager().LoadNavMesh(mesh.GetNavMesh(), &mesh.GetHeightSources(), mesh.GetTileFlags());
        EXPECT_NE(Manager().GetCrowd(), nullptr);
        return mesh;
    }
    NavMesh& MakeMesh(Layout layout, uint8_t tileFlags = 0)
    {
        NavMesh* mesh = NewNavMesh("Test Floor");
        m_Meshes.push_back(mesh);
        const std::vector<uint8_t>& tile = BakedTile(layout);
        EXPECT_TRUE(mesh->SetTileData(tile.data(), tile.size(), tileFlags));
        return *mesh;
    }
    // An agent on a new active game object at position.
    NavMeshAgent& MakeAgent(const Vector3f& position, const char* name = "Agent")
    {
        GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(&gameObject);
        gameObject.QueryComponent<Transform>()->SetPosition(position);
        std::string error;
        NavMeshAgent* agent = static_cast<NavMeshAgent*>(AddComponentChecked(gameObject, ClassID(NavMeshAgent), nullptr, &error));
        EXPECT_NE(agent, nullptr) << error;
        return *agent;
    }
    Vector3f PositionOf(NavMeshAgent& agent) { return agent.GetGameObject().QueryComponent<Transform>()->GetPosition(); }
    // Frames of dt until done answers true or frames run out; the frames taken.
    template<class Done>
    int Run(float dt, int frames, Done done)
    {
        for (int i = 0; i < frames; ++i)
        {
            Manager().UpdateCrowd(dt);
            if (done())
                return i + 1;
        }
        return frames;
    }

    std::vector<GameObject*> m_Objects;
    std::vector<NavMesh*> m_Meshes;
};
}
