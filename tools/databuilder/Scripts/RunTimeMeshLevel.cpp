/*
 * Assembles one level in memory and adds it to the caller's FileSet; writing the files is left to
 * the caller. The managers come first, then the assets with their preload list, then the camera
 * and the object that shows the mesh. The empty mesh is shared: the mesh filter draws it and the
 * script's managed instance holds a reference to it, so what the script fills in is what the
 * renderer shows. That reference is set on the live instance, which is why the script has to
 * resolve here.
 */
#include "tools/databuilder/Scripts/RunTimeMeshLevel.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tools/databuilder/LevelDataBuilder.h"
#include "tools/databuilder/Scripts/ScriptDataBuilder.h"

#include <mono/metadata/object.h>

namespace DataBuilder
{
    namespace
    {
        // Lighting is off and the vertex colour channel is bound, so the mesh's own colours are
        // drawn; Cull Off shows a triangle whichever way it is wound.
        const char kRunTimeMeshShader[] = "Shader \"Run-time Mesh/Vertex Colours\" { SubShader { Pass { Lighting Off Cull Off"
                                          " BindChannels { Bind \"vertex\", vertex Bind \"color\", color } } } }";
    }

    // A false result can leave managers and assets already added to files, so the caller should
    // drop the whole set and not write it.
    bool AddRunTimeMeshLevel(ObjectStore& store, FileSet& files, const std::string& level, const std::string& scriptClass,
                             const std::string& nameSpace, const std::string& assemblyName)
    {
        const std::string assets = level + ".assets";
        // Makes one manager for each slot from kFirstLevelManagerSlot up to, but not including,
        // kManagerSlotCount, in slot order. The slots below that range are not added here.
        for (int slot = kFirstLevelManagerSlot; slot < kManagerSlotCount; ++slot)
        {
            Object* manager = store.Make(GetGameManagerTable().classIDs[slot]);
            if (manager == nullptr)
                return false;
            files.Add(level, manager);
        }

        // The assets: the empty mesh, the vertex-colour material and its shader, the script.
        Mesh* mesh = static_cast<Mesh*>(store.MakeAsset(ClassID(Mesh), "Run-time Mesh"));
        Shader* shader = CastToShader(store.MakeAsset(ClassID(Shader), "Run-time Mesh Vertex Colours"));
        Mirel::Material* material = CastToMaterial(store.MakeAsset(ClassID(Material), "Run-time Mesh Vertex Colours"));
        MonoScript* script = MakeScript(store, scriptClass, nameSpace, assemblyName);
        // One check covers all four assets, before any of them is configured or added to a file.
        if (mesh == nullptr || shader == nullptr || material == nullptr || script == nullptr)
            return false;
        // The stored text only: the shader compiles when the player loads it.
        shader->TextAsset::SetScriptText(kRunTimeMeshShader, true);
        material->SetShaderReference(shader);
        PreloadData* preload = store.Make<PreloadData>();
        preload->SetName(level.c_str());
        // The preload data takes path ID 1 explicitly; the assets in the loop below are added
        // without an ID of their own choosing.
        files.Add(assets, preload, 1);
        for (Object* asset : std::initializer_list<Object*>{ mesh, shader, material, script })
        {
            files.Add(assets, asset);
            // Each asset is both stored in the file and listed for preloading. An asset added to
            // this level later needs both steps.
            preload->m_Assets.push_back(PPtr<Object>(asset));
        }

        GameObject& cameraObject = store.MakeGameObject(kRunTimeMeshCameraName);
        // With the camera at z = -10 and a half height of 1, the view spans y from -1 to 1 about
        // the holder, which stays at the origin.
        cameraObject.QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, 0.0f, kRunTimeMeshCameraZ));
        Camera* camera = static_cast<Camera*>(store.AddComponent(cameraObject, ClassID(Camera)));
        if (camera == nullptr)
            return false;
        camera->SetClearFlags(Camera::kSolidColor);
        const float* b = kRunTimeMeshBackground;
        camera->SetBackgroundColor(ColorRGBAf(b[0], b[1], b[2], 1.0f));
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(kRunTimeMeshOrthographicSize);
        camera->SetDepth(kRunTimeMeshCameraDepth);

        GameObject& holder = store.MakeGameObject(kRunTimeMeshObjectName);
        MeshFilter* filter = static_cast<MeshFilter*>(store.AddComponent(holder, ClassID(MeshFilter)));
        Renderer* renderer = static_cast<Renderer*>(store.AddComponent(holder, ClassID(MeshRenderer)));
        if (filter == nullptr || renderer == nullptr)
            return false;
        filter->SetSharedMesh(PPtr<Mesh>(mesh));
        // The material slot has to exist before slot 0 can be assigned.
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, Renderer::MaterialReference(material));
        MonoBehaviour* behaviour = AddScriptComponent(store, holder, *script, true);
        // AddScriptComponent can return a component without an instance when the class does not
        // resolve, so both are tested, and a missing field ends in the same false result.
        MonoObject* instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
        MonoClassField* target = instance != nullptr ? mono_class_get_field_from_name(mono_object_get_class(instance), "target") : nullptr;
        if (target == nullptr)
            return false;
        // For a field of reference type Mono takes the object itself as the value, not a pointer
        // to a variable holding it.
        mono_field_set_value(instance, target, GetScriptingWrapper(mesh));

        files.AddHierarchy(level, cameraObject);
        files.AddHierarchy(level, holder);
        return true;
    }
}
