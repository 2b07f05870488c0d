#pragma once
// What the mesh renderer tests share: build settings in the manager table (dynamic batching on),
// mesh renderers on new game objects and meshes made through the class registry, all destroyed
// at the end.
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"

#include <vector>

class MeshRendererScene
{
public:
    void Begin()
    {
        settings = static_cast<BuildSettings*>(CreateObjectOfClass(ClassID(BuildSettings), 0, kMemBaseObject, kCreateObjectDefault));
        settings->SetEnableDynamicBatching(true);
        SetGameManager(kBuildSettingsSlot, settings);
    }
    void End()
    {
        for (GameObject* object : objects)
            DestroyGameObjectHierarchy(*object);
        for (Mesh* mesh : meshes)
            DeleteObjectWithLabel(mesh);
        objects.clear();
        meshes.clear();
        SetGameManager(kBuildSettingsSlot, nullptr);
        DeleteObjectImmediate(settings);
        settings = nullptr;
    }

    // A mesh renderer on a new active game object with a transform, given the mesh (or none).
    MeshRenderer& NewRenderer(Mesh* mesh)
    {
        GameObject& object = CreateGameObject("r", "Transform", "MeshRenderer", nullptr);
        objects.push_back(&object);
        MeshRenderer& renderer = *object.QueryComponent<MeshRenderer>();
        if (mesh != nullptr)
            renderer.SetSharedMesh(PPtr<Mesh>(mesh));
        return renderer;
    }
    Mesh& NewMesh()
    {
        meshes.push_back(static_cast<Mesh*>(CreateObjectOfClass(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault)));
        return *meshes.back();
    }

    BuildSettings* settings = nullptr;
    std::vector<GameObject*> objects;
    std::vector<Mesh*> meshes;
};
