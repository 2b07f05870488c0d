/*
 * Builds a small lit scene in memory and writes it as a player data folder, and supplies the asset
 * and manager steps that other scenes reuse. Materials and the quad mesh are made first and listed
 * in the shared file behind a preload table, then the level managers and the scene's game objects
 * go into the level file. The store makes the objects, while the file set records which file each
 * belongs to. Writing comes last, so a failed creation step returns before the folder is touched.
 */
#include "tools/databuilder/LitSceneDataBuilder.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/StringFunctions.h"
#include "tools/databuilder/LevelDataBuilder.h"
#include "tools/databuilder/LightingDataBuilder.h"
#include "tools/databuilder/PlayerDataBuilder.h"

#include <cmath>

namespace DataBuilder
{
    namespace
    {
        // Multiplies degrees into radians, which EulerToQuaternion, std::sin and std::cos are
        // given below.
        constexpr float kLitSceneDegrees = 3.14159265358979f / 180.0f;

        // One unlit pass per sky face, in the face order of the skybox's cube table.
        std::string SkyShaderText()
        {
            // ZWrite Off keeps the sky out of the depth buffer, so the quad drawn in front is not
            // hidden by it, and Cull Off draws the faces whichever way they wind.
            std::string text = "Shader \"Lit Scene/Sky Faces\" { SubShader {";
            for (const auto& face : kLitSceneSkyFaces)
                text += " Pass { Cull Off ZWrite Off Color " + ColorText(face) + " }";
            return text + " } }";
        }

        // The render settings' sky, which the camera's own Skybox component hides: one grey pass.
        const char kLitSceneHiddenSky[] = "Shader \"Lit Scene/Hidden Sky\" { SubShader { Pass { Cull Off ZWrite Off Color (0.5,0.5,0.5,1) } } }";

        std::string QuadShaderText()
        {
            const std::string color = ColorText(kLitSceneQuadColor);
            // The LightMode tag ties the pass to vertex-lit drawing, the path that
            // WriteLitScenePlayerData selects for the camera.
            return "Shader \"Lit Scene/Vertex Lit\" { SubShader { Pass { Tags { \"LightMode\" = \"Vertex\" }"
                   " Material { Diffuse " + color + " Ambient " + color + " } Lighting On } } }";
        }

        // A square in the xy plane facing -z (towards a camera behind it looking along +z), every
        // vertex following bone 0 whose bind pose is the identity.
        Mesh* MakeQuadMesh(ObjectStore& store)
        {
            const float h = kLitSceneQuadHalfSize;
            // Seen from the -z side the corners run bottom left, top left, top right, bottom
            // right, so the triangles 0, 1, 2 and 0, 2, 3 both wind clockwise towards the camera.
            // Reordering them would turn the quad's front away.
            const Vector3f corners[4] = { { -h, -h, 0 }, { -h, h, 0 }, { h, h, 0 }, { h, -h, 0 } };
            Mesh* mesh = MakeQuadMeshAsset(store, "Lit Quad", corners, Vector3f(0, 0, -1));
            if (mesh == nullptr)
                return nullptr;
            // The whole weight is on the first influence, bone 0; the other three have weight
            // zero, so their indices do not matter.
            const BoneInfluence influence = { { 1, 0, 0, 0 }, { 0, 0, 0, 0 } };
            const BoneInfluence influences[4] = { influence, influence, influence, influence };
            if (!mesh->SetBoneWeights(influences, 4))
                return nullptr;
            // One bind pose for the one bone the renderer is given. Being the identity, it makes
            // the corners positions in the bone's own space, so the bone's pose alone places the
            // quad.
            mesh->SetBindposes(&Matrix4x4f::identity, 1);
            return mesh;
        }
    }

    Mesh* MakeQuadMeshAsset(ObjectStore& store, const std::string& name, const Vector3f corners[4], const Vector3f& normal)
    {
        Mesh* mesh = static_cast<Mesh*>(store.MakeAsset(ClassID(Mesh), name));
        if (mesh == nullptr)
            return nullptr;
        const Vector3f normals[4] = { normal, normal, normal, normal };
        mesh->SetVertices(corners, 4);
        mesh->SetNormals(normals, 4);
        const uint32_t indices[6] = { 0, 1, 2, 0, 2, 3 };
        if (!mesh->SetIndicesComplex(indices, 6, 0, kMeshTopologyTriangles, 0))
            return nullptr;
        // The bounds come from the vertex positions, so this has to follow SetVertices.
        mesh->RecalculateBounds();
        return mesh;
    }

    std::string ColorText(const float c[3])
    {
        // Fixed notation with six decimals: { 0.9, 0.6, 0.3 } becomes
        // "(0.900000,0.600000,0.300000,1)". The alpha is constant.
        return FormatString("(%.6f,%.6f,%.6f,1)", c[0], c[1], c[2]);
    }

    Mirel::Material* MakeShadedMaterial(ObjectStore& store, const std::string& name, const std::string& shaderText,
                                        std::vector<Object*>& assets)
    {
        Shader* shader = CastToShader(store.MakeAsset(ClassID(Shader), name));
        Mirel::Material* material = CastToMaterial(store.MakeAsset(ClassID(Material), name));
        // Tested before anything is appended, so a failure leaves the caller's asset list as it
        // was.
        if (shader == nullptr || material == nullptr)
            return nullptr;
        // The stored text only: the shader compiles when the player loads it.
        shader->TextAsset::SetScriptText(shaderText, true);
        material->SetShaderReference(shader);
        // The shader goes in ahead of the material that refers to it, and WriteSceneAssets keeps
        // this order in both the file and the preload list.
        assets.push_back(shader);
        assets.push_back(material);
        return material;
    }

    bool AddLevelManagers(ObjectStore& store, FileSet& files, const std::string& level, const float ambient[3], Mirel::Material* sky)
    {
        // The ID and the slot advance together, so slot s is written at path ID s + 1. Skipping a
        // slot without advancing the ID would shift the managers after it.
        int32_t pathID = kFirstLevelManagerSlot + 1;
        for (int slot = kFirstLevelManagerSlot; slot < kManagerSlotCount; ++slot)
        {
            // A failure here can come after earlier managers were added to the file set, so the
            // caller has to give up the whole set.
            Object* manager = store.Make(GetGameManagerTable().classIDs[slot]);
            if (manager == nullptr)
                return false;
            if (slot == kRenderSettingsSlot)
            {
                RenderSettings& settings = *static_cast<RenderSettings*>(manager);
                // Only the ambient is changed; the fog stays off and the halo and flare strengths
                // keep the description's defaults.
                FogAndAmbient fogAndAmbient;
                fogAndAmbient.ambient = ColorRGBAf(ambient[0], ambient[1], ambient[2], 1.0f);
                ConfigureRenderSettings(settings, fogAndAmbient);
                if (sky != nullptr)
                    settings.SetSkyboxMaterial(sky);
            }
            files.Add(level, manager, pathID++);
        }
        return true;
    }

    bool WriteSceneAssets(ObjectStore& store, FileSet& files, const std::string& shared, const std::vector<Object*>& assets)
    {
        PreloadData* preload = store.Make<PreloadData>();
        if (preload == nullptr)
            return false;
        preload->SetName("Scene");
        // The preload table takes path ID 1 explicitly, before the assets are added without an ID
        // of their own. It is still empty at this point and is filled in the loop, so the file set
        // must not be written before this function is done.
        files.Add(shared, preload, 1);
        for (Object* asset : assets)
        {
            files.Add(shared, asset);
            preload->m_Assets.push_back(PPtr<Object>(asset));
        }
        return true;
    }

    bool WriteLitScenePlayerData(const std::string& folder, bool gles11)
    {
        ObjectStore store;
        FileSet files;
        const std::string level = "mainData";
        const std::string shared = "sharedassets0.assets";

        std::vector<Object*> assets;
        Mirel::Material* sky = MakeShadedMaterial(store, "Lit Scene Sky", SkyShaderText(), assets);
        Mirel::Material* hiddenSky = MakeShadedMaterial(store, "Lit Scene Hidden Sky", kLitSceneHiddenSky, assets);
        Mirel::Material* lit = MakeShadedMaterial(store, "Lit Scene Quad", QuadShaderText(), assets);
        Mesh* quad = MakeQuadMesh(store);
        // The creation results are checked together, because MakeShadedMaterial and MakeQuadMesh
        // report failure only by null.
        if (sky == nullptr || hiddenSky == nullptr || lit == nullptr || quad == nullptr)
            return false;
        // MakeQuadMesh does not append its result as MakeShadedMaterial does; without this line
        // the mesh would be in neither the shared file nor the preload table.
        assets.push_back(quad);
        // The level managers after the global managers' path IDs; the render settings carry the
        // ambient and a sky the camera does not show.
        if (!WriteSceneAssets(store, files, shared, assets) || !AddLevelManagers(store, files, level, kLitSceneAmbient, hiddenSky))
            return false;

        Quaternionf view;
        EulerToQuaternion(view, Vector3f(0.0f, kLitSceneCameraYaw * kLitSceneDegrees, 0.0f));
        const float yaw = kLitSceneCameraYaw * kLitSceneDegrees;
        // The view axis as a vector, matching the quaternion above: a yaw of 45 degrees gives
        // about (0.707, 0, 0.707).
        const Vector3f forward(std::sin(yaw), 0.0f, std::cos(yaw));

        GameObject& cameraObject = store.MakeGameObject("Lit Camera");
        cameraObject.QueryComponent<Transform>()->SetRotation(view);
        Camera* camera = static_cast<Camera*>(store.AddComponent(cameraObject, ClassID(Camera)));
        if (camera == nullptr)
            return false;
        camera->SetClearFlags(Camera::kSkybox);
        camera->SetFov(kLitSceneFieldOfView);
        // For OpenGL ES 1.1 the camera's rendering path is left alone, since that context has no
        // programmable shading to choose instead.
        if (!gles11)
            camera->SetRenderingPath(Camera::kRenderPathVertexLit);
        Skybox* skybox = static_cast<Skybox*>(store.AddComponent(cameraObject, ClassID(Skybox)));
        if (skybox == nullptr)
            return false;
        skybox->SetMaterial(sky);

        // The camera's rotation pitched down: the direction towards the light makes the light
        // angle with the quad's normal (which points back at the camera).
        LightDescription sun;
        sun.type = kLightDirectional;
        sun.color = ColorRGBAf(kLitSceneLightColor[0], kLitSceneLightColor[1], kLitSceneLightColor[2], 1.0f);
        sun.intensity = kLitSceneLightIntensity;
        // The pitch is added to the same yaw as the camera's, so the light's direction and the
        // view axis differ by the pitch alone. At 60 degrees the cosine on the quad is 0.5, which
        // halves the diffuse light.
        EulerToQuaternion(sun.rotation, Vector3f(kLitSceneLightAngle * kLitSceneDegrees, yaw, 0.0f));
        Light* light = AddLight(store, "Lit Scene Sun", sun);
        if (light == nullptr)
            return false;

        // The quad is a skinned mesh whose one bone places it in front of the camera, facing it;
        // the renderer (the drawing space) stays at the origin.
        GameObject& boneObject = store.MakeGameObject("Lit Quad Bone");
        Transform* bone = boneObject.QueryComponent<Transform>();
        // With the yaw of 45 degrees and the distance of 5 this is about (3.54, 0, 3.54). Sharing
        // the camera's rotation turns the quad's -z normal straight back at the camera.
        bone->SetPosition(forward * kLitSceneQuadDistance);
        bone->SetRotation(view);
        GameObject& quadObject = store.MakeGameObject("Lit Quad");
        SkinnedMeshRenderer* renderer = static_cast<SkinnedMeshRenderer*>(store.AddComponent(quadObject, ClassID(SkinnedMeshRenderer)));
        if (renderer == nullptr)
            return false;
        renderer->SetMesh(quad);
        // The order of this list is what the bone indices in the mesh refer to: entry 0 is the
        // bone that carries the full weight.
        renderer->SetBones({ PPtr<Transform>(bone) });
        renderer->SetQuality(1);
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, Renderer::MaterialReference(lit));

        // The four objects are separate roots, so each hierarchy is added by itself. The bone has
        // to be among them, as the renderer refers to its transform.
        files.AddHierarchy(level, cameraObject);
        files.AddHierarchy(level, light->GetGameObject());
        files.AddHierarchy(level, boneObject);
        files.AddHierarchy(level, quadObject);

        MainDataDescription mainData;
        mainData.levels = { "Levels/Lit.level" };
        // The callback tests the class ID before the cast, so it can be handed other managers and
        // leaves them unchanged.
        mainData.configureManager = [gles11](Object& manager) {
            if (manager.GetClassID() == ClassID(PlayerSettings))
                static_cast<PlayerSettings&>(manager).SetTargetGlesGraphics(gles11 ? 0 : 1);
        };
        // The shared file is written only when the player folder succeeded; a false result can
        // therefore leave a partly written folder.
        return WritePlayerDataFolder(mainData, files.Describe(level), folder) && files.Write(shared, JoinPath(folder, shared));
    }
}
