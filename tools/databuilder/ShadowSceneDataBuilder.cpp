#include "tools/databuilder/ShadowSceneDataBuilder.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/StringFunctions.h"
#include "tools/databuilder/LevelDataBuilder.h"
#include "tools/databuilder/LightingDataBuilder.h"
#include "tools/databuilder/LitSceneDataBuilder.h"
#include "tools/databuilder/PlayerDataBuilder.h"

#include <algorithm>
#include <cmath>

namespace DataBuilder
{
    namespace
    {
        // Every quality level: hard shadows out to this distance, one per-pixel light.
        constexpr float kShadowSceneShadowDistance = 15.0f;

        std::string GLSLColor(const float c[3])
        {
            return FormatString("vec3(%.6f, %.6f, %.6f)", c[0], c[1], c[2]);
        }

        // The light's program: added + lit × the light's colour; with the light's shadow map bound
        // (the shadowed keyword) only where the map's depth is not nearer to the light than the
        // fragment's.
        std::string LightProgram(const char* shadowedKeyword, const float added[3], const float lit[3])
        {
            const std::string vertex = "#ifdef VERTEX\n"
                                       "attribute highp vec4 _glesVertex;\n"
                                       "uniform highp mat4 glstate_matrix_mvp;\n"
                                       "uniform highp mat4 _Object2World;\n"
                                       "uniform highp mat4 _World2Shadow;\n"
                                       "varying highp vec4 shadowCoord;\n"
                                       "void main() { gl_Position = glstate_matrix_mvp * _glesVertex;"
                                       " shadowCoord = _World2Shadow * (_Object2World * _glesVertex); }\n"
                                       "#endif\n";
            const std::string color = GLSLColor(added) + " + " + GLSLColor(lit) + " * _LightColor0.rgb";
            const std::string light = "uniform lowp vec4 _LightColor0;\n";
            const std::string unshadowed = "#ifdef FRAGMENT\n" + light + "void main() { gl_FragColor = vec4(" + color + ", 1.0); }\n#endif\n";
            const std::string shadowed = "#ifdef FRAGMENT\n" + light +
                                         "uniform highp sampler2D _ShadowMapTexture;\nvarying highp vec4 shadowCoord;\n"
                                         "void main() { highp vec3 c = shadowCoord.xyz / shadowCoord.w;"
                                         " highp float d = texture2D(_ShadowMapTexture, c.xy).r;"
                                         " lowp float reached = c.z - 0.01 > d ? 0.0 : 1.0;"
                                         " gl_FragColor = vec4(" + color + " * reached, 1.0); }\n#endif\n";
            const std::string keyword = shadowedKeyword;
            return "  Program \"vp\" {"
                   "   SubProgram \"gles \" { Keywords { \"SHADOWS_OFF\" } Bind \"vertex\" Vertex \"!!GLES\n" + vertex + unshadowed + "\" }"
                   "   SubProgram \"gles \" { Keywords { \"" + keyword + "\" } Bind \"vertex\" Vertex \"!!GLES\n" + vertex + shadowed + "\" } }"
                   "  Program \"fp\" { SubProgram \"gles \" { Keywords { \"SHADOWS_OFF\" } \"!!GLES\" }"
                   "   SubProgram \"gles \" { Keywords { \"" + keyword + "\" } \"!!GLES\" } }";
        }

        // Spot: the base pass draws the base colour and the light's additional pass adds its lit
        // colour over it (the spot's map bound as SHADOWS_DEPTH). Directional: the main light in
        // the base pass, base colour plus lit colour (its map bound under the main light's
        // keyword, SHADOWS_SCREEN). The caster pass writes depth from both sides.
        std::string ShadowedShaderText(const std::string& name, const float base[3], const float lit[3], bool directional)
        {
            const float none[3] = { 0.0f, 0.0f, 0.0f };
            const std::string passes =
                directional ? " Pass { Tags { \"LightMode\" = \"ForwardBase\" }" + LightProgram("SHADOWS_SCREEN", base, lit) + " }"
                            : " Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color " + ColorText(base) + " }"
                              " Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Blend One One ZWrite Off ZTest LEqual" +
                                  LightProgram("SHADOWS_DEPTH", none, lit) + " }";
            // The fixed-function subshader, for a device without programs (OpenGL ES 1.1), which
            // draws no shadows: the colour the programs draw where the light reaches (the light
            // reaches every point of the scene with its whole colour, as they draw it), one
            // unlit pass.
            float unshadowed[3];
            for (int c = 0; c < 3; ++c)
                unshadowed[c] = std::min(1.0f, base[c] + lit[c] * kShadowSceneLightColor[c] * kShadowSceneLightIntensity);
            return "Shader \"" + name + "\" { SubShader {" + passes + " Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Cull Off } }"
                   " SubShader { Pass { Color " + ColorText(unshadowed) + " } } }";
        }

        // A square of the half size in the xz plane about the origin, facing up.
        Mesh* MakeSquareMesh(ObjectStore& store, const std::string& name, float half)
        {
            const Vector3f corners[4] = { { -half, 0, -half }, { -half, 0, half }, { half, 0, half }, { half, 0, -half } };
            return MakeQuadMeshAsset(store, name, corners, Vector3f(0, 1, 0));
        }

        // A game object at the height with a mesh filter holding the mesh and a mesh renderer
        // drawing it with the material.
        MeshRenderer* AddSquareObject(ObjectStore& store, const std::string& name, Mesh* mesh, Mirel::Material* material, float height)
        {
            GameObject& object = store.MakeGameObject(name);
            object.QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, height, 0.0f));
            MeshFilter* filter = static_cast<MeshFilter*>(store.AddComponent(object, ClassID(MeshFilter)));
            MeshRenderer* renderer = static_cast<MeshRenderer*>(store.AddComponent(object, ClassID(MeshRenderer)));
            if (filter == nullptr || renderer == nullptr)
                return nullptr;
            filter->SetSharedMesh(PPtr<Mesh>(mesh));
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(0, Renderer::MaterialReference(material));
            return renderer;
        }
    }

    bool WriteShadowScenePlayerData(const std::string& folder, bool directional, bool gles11)
    {
        ObjectStore store;
        FileSet files;
        const std::string level = "mainData";
        const std::string shared = "sharedassets0.assets";

        std::vector<Object*> assets;
        Mirel::Material* groundMaterial = MakeShadedMaterial(
            store, "Shadow Scene Ground", ShadowedShaderText("Shadow Scene/Ground", kShadowSceneGroundBase, kShadowSceneGroundLit, directional), assets);
        Mirel::Material* casterMaterial = MakeShadedMaterial(
            store, "Shadow Scene Caster", ShadowedShaderText("Shadow Scene/Caster", kShadowSceneCasterBase, kShadowSceneCasterLit, directional), assets);
        Mesh* groundMesh = MakeSquareMesh(store, "Shadow Scene Ground", kShadowSceneGroundHalfSize);
        Mesh* casterMesh = MakeSquareMesh(store, "Shadow Scene Caster", kShadowSceneCasterHalfSize);
        if (groundMaterial == nullptr || casterMaterial == nullptr || groundMesh == nullptr || casterMesh == nullptr)
            return false;
        assets.push_back(groundMesh);
        assets.push_back(casterMesh);
        const float noAmbient[3] = { 0.0f, 0.0f, 0.0f };
        if (!WriteSceneAssets(store, files, shared, assets) || !AddLevelManagers(store, files, level, noAmbient, nullptr))
            return false;

        // Straight down: the transform's z axis along world -y, its y axis along world +z.
        const Quaternionf down(0.7071068f, 0.0f, 0.0f, 0.7071068f);
        GameObject& cameraObject = store.MakeGameObject("Shadow Camera");
        cameraObject.QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, kShadowSceneCameraHeight, 0.0f));
        cameraObject.QueryComponent<Transform>()->SetRotation(down);
        Camera* camera = static_cast<Camera*>(store.AddComponent(cameraObject, ClassID(Camera)));
        if (camera == nullptr)
            return false;
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(kShadowSceneBackground[0], kShadowSceneBackground[1], kShadowSceneBackground[2], 1.0f));
        camera->SetFov(kShadowSceneFieldOfView);
        camera->SetRenderingPath(Camera::kRenderPathForward);

        LightDescription description;
        description.color = ColorRGBAf(kShadowSceneLightColor[0], kShadowSceneLightColor[1], kShadowSceneLightColor[2], 1.0f);
        description.intensity = kShadowSceneLightIntensity;
        description.shadows = kShadowHard;
        if (directional)
        {
            // A quarter turn about the axis (x, y, 0) that is perpendicular to both +z and the
            // direction: the transform's z axis along the direction.
            const float* d = kShadowSceneSunDirection;
            const float s = std::sqrt(0.5f);
            description.type = kLightDirectional;
            description.rotation = Quaternionf(-d[1] * s, d[0] * s, 0.0f, s);
        }
        else
        {
            description.type = kLightSpot;
            description.range = kShadowSceneLightRange;
            description.spotAngle = kShadowSceneSpotAngle;
            description.position = Vector3f(kShadowSceneLightX, kShadowSceneLightHeight, 0.0f);
            description.rotation = down;
        }
        Light* light = AddLight(store, "Shadow Scene Light", description);
        if (light == nullptr)
            return false;
        light->SetRenderMode(kLightRenderModeImportant);
        // The finest map: its texels stay well under a screen pixel on the ground.
        light->SetShadowResolutionSetting(3);

        MeshRenderer* ground = AddSquareObject(store, "Shadow Ground", groundMesh, groundMaterial, 0.0f);
        MeshRenderer* caster = AddSquareObject(store, "Shadow Caster", casterMesh, casterMaterial, kShadowSceneCasterHeight);
        if (ground == nullptr || caster == nullptr)
            return false;
        ground->SetCastShadows(false);

        files.AddHierarchy(level, cameraObject);
        files.AddHierarchy(level, light->GetGameObject());
        files.AddHierarchy(level, ground->GetGameObject());
        files.AddHierarchy(level, caster->GetGameObject());

        MainDataDescription mainData;
        mainData.levels = { "Levels/Shadow.level" };
        mainData.configureManager = [gles11](Object& manager) {
            if (manager.GetClassID() == ClassID(PlayerSettings))
                static_cast<PlayerSettings&>(manager).SetTargetGlesGraphics(gles11 ? 0 : 1);
            if (manager.GetClassID() == ClassID(QualitySettings))
            {
                QualitySettings& quality = static_cast<QualitySettings&>(manager);
                QualitySettings::QualitySettingList levels = quality.GetQualitySettings();
                for (QualitySetting& setting : levels)
                {
                    setting.shadows = 1;
                    setting.shadowDistance = kShadowSceneShadowDistance;
                    setting.pixelLightCount = 1;
                }
                quality.SetQualitySettings(levels);
            }
        };
        return WritePlayerDataFolder(mainData, files.Describe(level), folder) && files.Write(shared, JoinPath(folder, shared));
    }
}
