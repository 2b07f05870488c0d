/*
 * Writes a player data folder for a level with a floor, a wall and a cube seen from straight
 * above, together with the navigation tile baked for it. The tile is baked first from plain boxes,
 * and the visible objects are then placed to cover the same space. The three visible boxes share
 * the built-in cube mesh, which is referred to in the built-in resources file instead of being
 * stored. The files are written at the end, the tile last.
 */
#include "tools/databuilder/NavigationLevelDataBuilder.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/StringFunctions.h"
#include "tools/databuilder/LevelDataBuilder.h"
#include "tools/databuilder/LitSceneDataBuilder.h"
#include "tools/databuilder/NavMeshBaker.h"
#include "tools/databuilder/PlayerDataBuilder.h"

#include <cmath>
#include <cstring>

namespace DataBuilder
{
namespace
{
    const float kNoAmbient[3] = {0.0f, 0.0f, 0.0f};

    std::string FlatShader(const char* name, const float color[3])
    {
        return FormatString("Shader \"Navigation Level/%s\" { SubShader { Pass { Lighting Off Cull Off Color (%g,%g,%g,1) } } }", name,
                            color[0], color[1], color[2]);
    }

    // Returns a pointer to the table's own row, or null when the cube is not listed; the caller
    // needs the row for its file ID.
    const BuiltinResourceRow* FindCubeRow()
    {
        for (const BuiltinResourceRow& row : GetBuiltinResourceRows())
            if (std::strcmp(row.name, "Cube.fbx") == 0)
                return &row;
        return nullptr;
    }
}

// Appends to what the arrays already hold. The floor's top and the wall's base both lie at y = 0,
// so the wall stands on the floor and blocks the walkable surface there.
void NavigationLevelGeometry(std::vector<float>& vertices, std::vector<int>& triangles)
{
    const float floorMin[3] = {-kNavigationFloorHalf, -0.2f, -kNavigationFloorHalf};
    const float floorMax[3] = {kNavigationFloorHalf, 0.0f, kNavigationFloorHalf};
    const float wallMin[3] = {-kNavigationWallHalfLength, 0.0f, -kNavigationWallHalfDepth};
    const float wallMax[3] = {kNavigationWallHalfLength, kNavigationWallHeight, kNavigationWallHalfDepth};
    AppendBox(vertices, triangles, floorMin, floorMax);
    AppendBox(vertices, triangles, wallMin, wallMax);
}

bool WriteNavigationPlayerData(const std::string& folder)
{
    std::vector<float> vertices;
    std::vector<int> triangles;
    NavigationLevelGeometry(vertices, triangles);
    std::vector<uint8_t> tile;
    // Uses the default agent and no links. A failed bake returns before any file is written.
    if (!BakeNavMeshTile(vertices, triangles, NavMeshBakeSettings(), {}, tile))
        return false;

    ObjectStore store;
    FileSet files;
    const std::string level = "mainData", shared = "sharedassets0.assets";
    std::vector<Object*> assets;
    Mirel::Material* floorMaterial = MakeShadedMaterial(store, "Navigation Floor", FlatShader("Floor", kNavigationFloorColor), assets);
    Mirel::Material* wallMaterial = MakeShadedMaterial(store, "Navigation Wall", FlatShader("Wall", kNavigationWallColor), assets);
    Mirel::Material* cubeMaterial = MakeShadedMaterial(store, "Navigation Cube", FlatShader("Cube", kNavigationCubeColor), assets);
    // Stands for the built-in cube: only its reference is written.
    Object* cube = store.Make(ClassID(Mesh));
    // The row supplies the ID under which the reference to the cube is written further down.
    const BuiltinResourceRow* cubeRow = FindCubeRow();
    if (floorMaterial == nullptr || wallMaterial == nullptr || cubeMaterial == nullptr || cube == nullptr || cubeRow == nullptr)
        return false;
    // The cube mesh is not in the asset list, so it is stored in neither the shared file nor the
    // preload table. The null sky leaves the render settings without one from here.
    if (!WriteSceneAssets(store, files, shared, assets) || !AddLevelManagers(store, files, level, kNoAmbient, nullptr))
        return false;

    GameObject& cameraObject = store.MakeGameObject("Camera");
    Camera* camera = static_cast<Camera*>(store.AddComponent(cameraObject, ClassID(Camera)));
    if (camera == nullptr)
        return false;
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(kNavigationBackground[0], kNavigationBackground[1], kNavigationBackground[2], 1.0f));
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(kNavigationViewHalfHeight);
    // From a height of 20 the clip range covers y = 19.9 down to y = -20, which takes in the floor
    // at 0.
    camera->SetNear(0.1f);
    camera->SetFar(40.0f);
    Transform& cameraTransform = *cameraObject.QueryComponent<Transform>();
    cameraTransform.SetPosition(Vector3f(0.0f, 20.0f, 0.0f));
    // A quarter turn about +x: the view direction +z becomes -y, the view's up +y becomes +z.
    const float half = 0.25f * 3.14159265f;
    // A quaternion holds half the turn: 45 degrees for a quarter turn, giving about (0.707, 0, 0,
    // 0.707).
    cameraTransform.SetRotation(Quaternionf(std::sin(half), 0.0f, 0.0f, std::cos(half)));
    files.AddHierarchy(level, cameraObject);

    struct Box
    {
        const char* name;
        Vector3f position, scale;
        Mirel::Material* material;
    };
    // The scales are full sizes and the positions are centres, for a cube of side 1. The floor at
    // y = -0.1 with height 0.2 spans -0.2 to 0, as in NavigationLevelGeometry; a change to one has
    // to be made in the other, or the visible level and the tile disagree. The movable-looking
    // third box is not part of the bake.
    const Box boxes[] = {
        {"Floor", Vector3f(0.0f, -0.1f, 0.0f), Vector3f(2.0f * kNavigationFloorHalf, 0.2f, 2.0f * kNavigationFloorHalf), floorMaterial},
        {"Wall", Vector3f(0.0f, 0.5f * kNavigationWallHeight, 0.0f),
         Vector3f(2.0f * kNavigationWallHalfLength, kNavigationWallHeight, 2.0f * kNavigationWallHalfDepth), wallMaterial},
        {kNavigationCubeName, Vector3f(kNavigationCubeStart[0], kNavigationCubeStart[1], kNavigationCubeStart[2]), Vector3f(1.0f, 1.0f, 1.0f),
         cubeMaterial},
    };
    for (const Box& box : boxes)
    {
        GameObject& object = store.MakeGameObject(box.name);
        Transform& transform = *object.QueryComponent<Transform>();
        transform.SetPosition(box.position);
        transform.SetLocalScale(box.scale);
        MeshFilter* filter = static_cast<MeshFilter*>(store.AddComponent(object, ClassID(MeshFilter)));
        MeshRenderer* renderer = static_cast<MeshRenderer*>(store.AddComponent(object, ClassID(MeshRenderer)));
        if (filter == nullptr || renderer == nullptr)
            return false;
        filter->SetSharedMesh(PPtr<Mesh>(static_cast<Mesh*>(cube)));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, Renderer::MaterialReference(box.material));
        files.AddHierarchy(level, object);
    }

    // Taken after the last object was added, so that the description covers the complete level.
    SerializedFileDescription description = files.Describe(level);
    ExternalDescription builtin;
    builtin.pathName = kBuiltinResourcesPath;
    description.externals.push_back(builtin);
    description.references[cube->GetInstanceID()] = LocalIdentifier{static_cast<int32_t>(description.externals.size()), cubeRow->localFileID};

    MainDataDescription mainData;
    mainData.levels = {"Levels/Navigation.level"};
    const std::string tilePath = JoinPath(folder, kNavigationTileFile);
    // The directory has to exist before the tile is written into it, and the chain stops at the
    // first step that fails.
    return WritePlayerDataFolder(mainData, description, folder) && files.Write(shared, JoinPath(folder, shared)) &&
           CreateDirectoryRecursive(JoinPath(folder, "Navigation")) && WriteBytesToFile(tile.data(), tile.size(), tilePath);
}
}
