/*
 * Builds one small level in memory and writes it as a player data folder. The object store makes
 * every object, and the file set sorts them between "mainData" and "sharedassets0.assets". The
 * level's description then gets a reference into the built-in resources and goes to
 * WritePlayerDataFolder, which puts the global managers in front of it. The store must live until
 * the last write, because the descriptions only point at its objects.
 */
#include "tools/databuilder/PhysicsLevelDataBuilder.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/File.h"
#include "tools/databuilder/LevelDataBuilder.h"
#include "tools/databuilder/LitSceneDataBuilder.h"
#include "tools/databuilder/PlayerDataBuilder.h"

#include <vector>

namespace DataBuilder
{
    namespace
    {
        const float kPhysicsLevelAmbient[3] = { 0.0f, 0.0f, 0.0f };

        // Draws one colour, both faces, no lighting.
        std::string UnlitShader(const char* name, const float color[3])
        {
            return std::string("Shader \"Physics Level/") + name + "\" { SubShader { Pass { Lighting Off Cull Off Color " + ColorText(color) + " } } }";
        }

        // Gives the object the mesh and a single material, and returns false when either component
        // cannot be added. The cast is unchecked, so the caller must pass a Mesh.
        bool AddCube(ObjectStore& store, GameObject& object, Object* cube, Mirel::Material* material)
        {
            MeshFilter* filter = static_cast<MeshFilter*>(store.AddComponent(object, ClassID(MeshFilter)));
            MeshRenderer* renderer = static_cast<MeshRenderer*>(store.AddComponent(object, ClassID(MeshRenderer)));
            if (filter == nullptr || renderer == nullptr)
                return false;
            filter->SetSharedMesh(PPtr<Mesh>(static_cast<Mesh*>(cube)));
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(0, Renderer::MaterialReference(material));
            return true;
        }
    }

    bool WritePhysicsLevelPlayerData(const std::string& folder)
    {
        ObjectStore store;
        FileSet files;
        const std::string level = "mainData", shared = "sharedassets0.assets";

        std::vector<Object*> assets;
        Mirel::Material* cubeMaterial = MakeShadedMaterial(store, "Falling Cube", UnlitShader("Cube", kPhysicsLevelCubeColor), assets);
        Mirel::Material* floorMaterial = MakeShadedMaterial(store, "Floor", UnlitShader("Floor", kPhysicsLevelFloorColor), assets);
        // Stands for the built-in cube: only its reference is written.
        Object* cube = store.Make(ClassID(Mesh));
        // The row supplies the local file ID under which the cube's reference is written at the
        // end.
        const BuiltinResourceRow* cubeRow = FindBuiltinRow("Cube.fbx");
        if (cubeMaterial == nullptr || floorMaterial == nullptr || cube == nullptr || cubeRow == nullptr)
            return false;
        if (!WriteSceneAssets(store, files, shared, assets) || !AddLevelManagers(store, files, level, kPhysicsLevelAmbient, nullptr))
            return false;

        GameObject& cameraObject = store.MakeGameObject("Camera");
        Camera* camera = static_cast<Camera*>(store.AddComponent(cameraObject, ClassID(Camera)));
        if (camera == nullptr)
            return false;
        // No rotation is set, so the camera looks along +z. At height 2.5 with a view half height
        // of 3.5 it sees heights -1 to 6, which takes in the floor's underside at -1 and the
        // cube's top at 5.5.
        cameraObject.QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, kPhysicsLevelCameraHeight, 0.0f));
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(kPhysicsLevelBackground[0], kPhysicsLevelBackground[1], kPhysicsLevelBackground[2], 1.0f));
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(kPhysicsLevelViewHalfHeight);
        camera->SetNear(0.1f);
        camera->SetFar(20.0f);
        files.AddHierarchy(level, cameraObject);

        GameObject& floor = store.MakeGameObject(kPhysicsLevelFloorName);
        Transform& floorTransform = *floor.QueryComponent<Transform>();
        // The unit cube is centred on its origin, so the floor is lowered by half its scaled
        // height: with a y scale of 1 the centre lies at -0.5 and the top at 0.
        floorTransform.SetPosition(Vector3f(0.0f, -0.5f * kPhysicsLevelFloorScale[1], kPhysicsLevelDepth));
        floorTransform.SetLocalScale(Vector3f(kPhysicsLevelFloorScale[0], kPhysicsLevelFloorScale[1], kPhysicsLevelFloorScale[2]));
        if (!AddCube(store, floor, cube, floorMaterial))
            return false;
        files.AddHierarchy(level, floor);

        GameObject& falling = store.MakeGameObject(kPhysicsLevelCubeName);
        // The height is that of the cube's centre: from 5 its underside starts at 4.5 above the
        // floor.
        falling.QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, kPhysicsLevelStartHeight, kPhysicsLevelDepth));
        if (!AddCube(store, falling, cube, cubeMaterial) || store.AddComponent(falling, ClassID(Rigidbody)) == nullptr)
            return false;
        files.AddHierarchy(level, falling);

        SerializedFileDescription description = files.Describe(level);
        ExternalDescription builtin;
        builtin.pathName = kBuiltinResourcesPath;
        description.externals.push_back(builtin);
        // File IDs count from one, so the size after the push is the new entry's ID: 1 if the list
        // was empty, 2 if it held one file. Taking the size before the push would point the cube
        // at another file.
        description.references[cube->GetInstanceID()] = LocalIdentifier { static_cast<int32_t>(description.externals.size()), cubeRow->localFileID };

        MainDataDescription mainData;
        mainData.levels = { "Levels/Physics.level" };
        // The shared assets are written only once the folder's two main files have succeeded, so a
        // failure can leave some files behind.
        return WritePlayerDataFolder(mainData, description, folder) && files.Write(shared, JoinPath(folder, shared));
    }
}
