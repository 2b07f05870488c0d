// mirel-fuzz-seeds: writes the starting inputs of one fuzz target into a folder, with the
// project's own writers (the data builder for serialized files, the container writer, the
// download cache's own "__info" writer, the user defaults' own file writer). The build runs it
// for every target.
//
//   mirel-fuzz-seeds <serialized_file|persistent_load|container_streams|web_stream|cache_info|glsl_fog|
//                     glsl_program|shader_text|user_defaults|command_line|input_script|game_peer_table|script_fields|rich_text|font_faces|
//                     glyph_packing|text_editor|cache_folder|class_round_trip|managers_frames|storekit_script|
//                     purchase_reply|...> <folder>
//
// Exits with 0 when every seed was written, 1 with a message otherwise.
#include "Platform/RakNet/BitStream.h"
#include "tools/masterpeer/MasterPeer.h"
#include "tests/Fuzz/LoadingFixtures.h"
#include "tests/Platform/FMOD/AudioFixtures.h"
#include "tests/PlatformDependent/CommonWebPlugin/ContainerPayload.h"
#include "tests/Support/RecordingHttpServer.h"
#include "tests/Fuzz/ScriptFieldFormTable.h"

#include "Platform/Foundation/UserDefaults.h"
#include "PlatformDependent/CommonWebPlugin/CachedItemInfo.h"
#include "PlatformDependent/CommonWebPlugin/Crc32.h"
#include "PlatformDependent/CommonWebPlugin/Sha1Hex.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "tools/databuilder/AnimationClipBuilder.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "tests/Support/EncodedImages.h"
#include "Runtime/GfxDevice/Images/TextureFormat.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/File.h"
#include "Platform/PhysX/PhysicsKit.h"
#include "Runtime/Dynamics/Stream/MemoryStream.h"
#include "tools/databuilder/NavMeshBaker.h"
#include "tools/databuilder/PlayerDataBuilder.h"

#include <recastnavigation/DetourNavMesh.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace DataBuilder;

namespace
{
    std::string g_Folder;
    bool g_Failed = false;

    void Seed(const std::string& name, const Bytes& bytes)
    {
        if (!WriteBytesToFile(bytes.data(), bytes.size(), JoinPath(g_Folder, name)))
        {
            std::fprintf(stderr, "mirel-fuzz-seeds: cannot write %s in %s\n", name.c_str(), g_Folder.c_str());
            g_Failed = true;
        }
    }

    void SeedText(const std::string& name, const std::string& text)
    {
        Seed(name, Bytes(text.begin(), text.end()));
    }

    Bytes ReadBack(const std::string& path)
    {
        std::string text;
        if (!ReadFileToString(path, text))
        {
            std::fprintf(stderr, "mirel-fuzz-seeds: cannot read back %s\n", path.c_str());
            g_Failed = true;
        }
        DeletePathRecursive(path);
        return Bytes(text.begin(), text.end());
    }

    ObjectDescription Described(int32_t pathID, Object* object)
    {
        ObjectDescription description;
        description.pathID = pathID;
        description.object = object;
        return description;
    }

    // ---- Serialized files --------------------------------------------------------------------

    // Four TestAssets in a chain, with names and arrays, and two external files; the first asset
    // refers to the shared file's first asset (file ID 1).
    Bytes AssetChainFile(uint32_t version, bool bigEndian, bool longPathIDs)
    {
        SerializedFileDescription description;
        description.formatVersion = version;
        description.bigEndian = bigEndian;
        description.longPathIDs = longPathIDs;
        ExternalDescription shared;
        shared.pathName = FuzzLoading::kSharedAssetsName;
        shared.type = 2;
        description.externals.push_back(shared);
        ExternalDescription builtin;
        builtin.pathName = "library/mirel default resources";
        description.externals.push_back(builtin);

        const int32_t sharedReference = -1000002;
        description.references[sharedReference] = LocalIdentifier { 1, FuzzLoading::kSharedPathIDs[0] };
        std::vector<TestAsset*> assets;
        for (int i = 1; i <= 4; ++i)
        {
            TestAsset* asset = NewTestAsset(i);
            asset->SetName("asset");
            for (int n = 0; n < i * 3; ++n)
                asset->m_Numbers.push_back(n);
            if (assets.empty())
                asset->m_Other.SetInstanceID(sharedReference);
            else
                asset->m_Other = PPtr<Object>(assets.back());
            assets.push_back(asset);
            description.objects.push_back(Described(i * 3, asset));
        }
        const Bytes bytes = WriteSerializedFile(description);
        for (TestAsset* asset : assets)
            DeleteObjectWithLabel(asset);
        return bytes;
    }

    // A small scene: a root game object, a child under it with a script component, a grandchild,
    // and an asset that refers to the shared file. Written with the scene model's own classes.
    Bytes SceneFile()
    {
        GameObject& root = CreateGameObject("Root", "Transform", nullptr);
        GameObject& child = CreateGameObject("Child", "Transform", nullptr);
        GameObject& grandchild = CreateGameObject("Grandchild", "Transform", nullptr);
        Transform* rootTransform = root.QueryComponent<Transform>();
        Transform* childTransform = child.QueryComponent<Transform>();
        Transform* grandchildTransform = grandchild.QueryComponent<Transform>();
        childTransform->SetParent(rootTransform);
        grandchildTransform->SetParent(childTransform);
        childTransform->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));

        Component* script = static_cast<Component*>(CreateObjectOfClass(ClassID(MonoBehaviour), 0, kMemBaseObject, kCreateObjectDefault));
        child.AddComponentInternal(script);

        SerializedFileDescription description;
        ExternalDescription shared;
        shared.pathName = FuzzLoading::kSharedAssetsName;
        description.externals.push_back(shared);
        const int32_t sharedReference = -1000004;
        description.references[sharedReference] = LocalIdentifier { 1, FuzzLoading::kSharedPathIDs[1] };
        TestAsset* asset = NewTestAsset(7);
        asset->m_Other.SetInstanceID(sharedReference);

        Object* objects[] = { &root, rootTransform, &child, childTransform, script, &grandchild, grandchildTransform, asset };
        int32_t pathID = 1;
        for (Object* object : objects)
            description.objects.push_back(Described(pathID++, object));
        const Bytes bytes = WriteSerializedFile(description);

        DeleteObjectWithLabel(asset);
        for (Object* object : { static_cast<Object*>(script), static_cast<Object*>(grandchildTransform), static_cast<Object*>(childTransform),
                                static_cast<Object*>(rootTransform), static_cast<Object*>(&grandchild), static_cast<Object*>(&child),
                                static_cast<Object*>(&root) })
            DeleteObjectWithLabel(object);
        return bytes;
    }

    // Game objects a file gave two transforms. With ownFather, the game object's first transform
    // has its second transform as its father (refused at load); otherwise the first transform
    // hangs below a second game object whose transform hangs below the first game object's
    // second transform: a forest of transforms whose game objects' chain loops.
    Bytes TwoTransformsFile(bool ownFather)
    {
        GameObject& first = CreateGameObject("First", "Transform", nullptr);
        GameObject& second = CreateGameObject("Second", "Transform", nullptr);
        Transform* firstTransform = first.QueryComponent<Transform>();
        Transform* secondTransform = second.QueryComponent<Transform>();
        Transform* extra = static_cast<Transform*>(CreateObjectOfClass(ClassID(Transform), 0, kMemBaseObject, kCreateObjectDefault));
        extra->Reset();
        GameObject::ComponentPair entry;
        entry.first = ClassID(Transform);
        entry.second.SetObject(extra);
        first.GetComponentContainerInternal().push_back(entry);
        extra->SetGameObjectInternal(&first);
        auto link = [](Transform* child, Transform* father) {
            child->SetParentInternal(father);
            LazyObjectReference<Transform> listed;
            listed.SetObject(child);
            father->GetChildrenInternal().push_back(listed);
        };
        if (ownFather)
            link(firstTransform, extra);
        else
        {
            link(firstTransform, secondTransform);
            link(secondTransform, extra);
        }

        SerializedFileDescription description;
        Object* objects[] = { &first, firstTransform, extra, &second, secondTransform };
        int32_t pathID = 1;
        for (Object* object : objects)
            description.objects.push_back(Described(pathID++, object));
        const Bytes bytes = WriteSerializedFile(description);
        for (Transform* transform : { firstTransform, secondTransform, extra })
        {
            transform->SetParentInternal(nullptr);
            transform->GetChildrenInternal().clear();
        }
        for (Object* object : { static_cast<Object*>(extra), static_cast<Object*>(firstTransform), static_cast<Object*>(secondTransform),
                                static_cast<Object*>(&first), static_cast<Object*>(&second) })
            DeleteObjectWithLabel(object);
        return bytes;
    }

    // Two game objects a file gave two transforms each: A and C on the first, B and D on the
    // second, B below A and C below D. No transform's father is on its own game object; through
    // the transforms each game object lists first, the game objects' chain loops going down
    // (firstsOnTop: the first lists A, C and the second D, B) or going up (the first C, A and
    // the second B, D).
    Bytes TwoTransformsEachFile(bool firstsOnTop)
    {
        GameObject& first = CreateGameObject("First", nullptr, nullptr);
        GameObject& second = CreateGameObject("Second", nullptr, nullptr);
        auto add = [](GameObject& owner) {
            Transform* transform = static_cast<Transform*>(CreateObjectOfClass(ClassID(Transform), 0, kMemBaseObject, kCreateObjectDefault));
            transform->Reset();
            GameObject::ComponentPair entry;
            entry.first = ClassID(Transform);
            entry.second.SetObject(transform);
            owner.GetComponentContainerInternal().push_back(entry);
            transform->SetGameObjectInternal(&owner);
            return transform;
        };
        Transform* a = nullptr;
        Transform* b = nullptr;
        Transform* c = nullptr;
        Transform* d = nullptr;
        if (firstsOnTop)
        {
            a = add(first), c = add(first);
            d = add(second), b = add(second);
        }
        else
        {
            c = add(first), a = add(first);
            b = add(second), d = add(second);
        }
        auto link = [](Transform* child, Transform* father) {
            child->SetParentInternal(father);
            LazyObjectReference<Transform> listed;
            listed.SetObject(child);
            father->GetChildrenInternal().push_back(listed);
        };
        link(b, a);
        link(c, d);

        SerializedFileDescription description;
        Object* objects[] = { &first, a, c, &second, b, d };
        int32_t pathID = 1;
        for (Object* object : objects)
            description.objects.push_back(Described(pathID++, object));
        const Bytes bytes = WriteSerializedFile(description);
        for (Transform* transform : { a, b, c, d })
        {
            transform->SetParentInternal(nullptr);
            transform->GetChildrenInternal().clear();
        }
        first.GetComponentContainerInternal().clear();
        second.GetComponentContainerInternal().clear();
        for (Object* object : { static_cast<Object*>(a), static_cast<Object*>(b), static_cast<Object*>(c), static_cast<Object*>(d),
                                static_cast<Object*>(&first), static_cast<Object*>(&second) })
            DeleteObjectWithLabel(object);
        return bytes;
    }

    // A game object whose list names its transform as a plain component, with a second game
    // object's transform below that transform.
    Bytes TransformListedAsComponentFile()
    {
        GameObject& father = CreateGameObject("Father", "Transform", nullptr);
        GameObject& child = CreateGameObject("Child", "Transform", nullptr);
        Transform* fatherTransform = father.QueryComponent<Transform>();
        Transform* childTransform = child.QueryComponent<Transform>();
        childTransform->SetParent(fatherTransform);
        father.GetComponentContainerInternal()[0].first = ClassID(Component);

        SerializedFileDescription description;
        Object* objects[] = { &father, fatherTransform, &child, childTransform };
        int32_t pathID = 1;
        for (Object* object : objects)
            description.objects.push_back(Described(pathID++, object));
        const Bytes bytes = WriteSerializedFile(description);
        father.GetComponentContainerInternal()[0].first = ClassID(Transform);
        childTransform->SetParentInternal(nullptr);
        fatherTransform->GetChildrenInternal().clear();
        for (Object* object : { static_cast<Object*>(childTransform), static_cast<Object*>(fatherTransform),
                                static_cast<Object*>(&child), static_cast<Object*>(&father) })
            DeleteObjectWithLabel(object);
        return bytes;
    }

    // The time manager's settings as "mainData" holds them, with the given time scale.
    Bytes TimeManagerFile(float timeScale)
    {
        TimeManager* time = static_cast<TimeManager*>(CreateObjectOfClass(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault));
        time->SetTimeScale(timeScale);
        SerializedFileDescription description;
        description.objects.push_back(Described(1, time));
        const Bytes bytes = WriteSerializedFile(description);
        DeleteObjectWithLabel(time);
        return bytes;
    }

    // A camera with its GUI layer and a GUI texture naming a texture of the same file: the
    // camera's stored fields, its consistency corrections and after-load steps.
    Bytes CameraFile()
    {
        GameObject& cameraObject = CreateGameObject("Camera", "Transform", "Camera", "GUILayer", nullptr);
        GameObject& element = CreateGameObject("Element", "Transform", "GUITexture", nullptr);
        Camera* camera = cameraObject.QueryComponent<Camera>();
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetNormalizedViewportRect(Rectf(0.25f, 0.0f, 0.5f, 1.0f));
        camera->SetOrthographic(true);
        camera->SetHDR(true);
        Texture2D* texture = static_cast<Texture2D*>(CreateObjectOfClass(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
        texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1);
        GUITexture* guiTexture = element.QueryComponent<GUITexture>();
        guiTexture->SetTexture(texture);
        guiTexture->SetBorders(1, 0, 1, 0);

        SerializedFileDescription description;
        std::vector<Object*> objects = { &cameraObject };
        for (int i = 0; i < cameraObject.GetComponentCount(); ++i)
            objects.push_back(cameraObject.GetComponentPtrAtIndex(i));
        objects.push_back(&element);
        for (int i = 0; i < element.GetComponentCount(); ++i)
            objects.push_back(element.GetComponentPtrAtIndex(i));
        objects.push_back(texture);
        int32_t pathID = 1;
        for (Object* object : objects)
            description.objects.push_back(Described(pathID++, object));
        const Bytes bytes = WriteSerializedFile(description);
        DestroyObjectWithChecks(&element);
        DestroyObjectWithChecks(&cameraObject);
        DeleteObjectWithLabel(texture);
        return bytes;
    }

    Bytes EmptyFile(uint32_t version)
    {
        SerializedFileDescription description;
        description.formatVersion = version;
        return WriteSerializedFile(description);
    }

    Bytes MainDataFile()
    {
        const std::string path = JoinPath(g_Folder, "mainData.tmp");
        MainDataDescription description;
        description.levels = { "level0", "level1" };
        if (!WriteMainData(description, path))
            g_Failed = true;
        return ReadBack(path);
    }

    Bytes BuiltinResourcesFile()
    {
        const std::string path = JoinPath(g_Folder, "builtin.tmp");
        if (!WriteBuiltinResources(path))
            g_Failed = true;
        return ReadBack(path);
    }

    // A shader with its text and a material that saved a texture record, a float and a colour
    // for it: their stored forms and their after-load steps.
    Bytes MaterialFile()
    {
        Shader* shader = CastToShader(CreateObjectOfClass(ClassID(Shader), 0, kMemBaseObject, kCreateObjectDefault));
        Mirel::Material* material = CastToMaterial(CreateObjectOfClass(ClassID(Material), 0, kMemBaseObject, kCreateObjectDefault));
        shader->SetName("Seed.shader");
        shader->TextAsset::SetScriptText("Shader \"Seed\" { Properties { _Color (\"C\", Color) = (1,1,1,1) _MainTex (\"T\", 2D) = \"white\" {} }"
                                         " SubShader { Pass { SetTexture [_MainTex] { constantColor [_Color] combine texture * constant } } } }",
                                         true);
        material->SetName("Seed.mat");
        material->SetShaderReference(shader);
        MirelPropertySheet& saved = material->GetSavedProperties();
        FastPropertyName name;
        name.id = Quelvar::PropertyName::Init("_Color");
        saved.m_Colors[name] = ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f);
        name.id = Quelvar::PropertyName::Init("_Shininess");
        saved.m_Floats[name] = 0.5f;
        name.id = Quelvar::PropertyName::Init("_MainTex");
        saved.m_TexEnvs[name].m_Scale = Vector2f(2.0f, 2.0f);
        SerializedFileDescription description;
        description.objects.push_back(Described(1, shader));
        description.objects.push_back(Described(2, material));
        const Bytes bytes = WriteSerializedFile(description);
        DeleteObjectWithLabel(material);
        DeleteObjectWithLabel(shader);
        return bytes;
    }

    // A mesh renderer with materials, static-batch subsets, a batch root and a light-probe
    // anchor, a LOD group listing it in two levels, and the level's scene settings with
    // visibility bytes listing it: the renderer's and the group's stored fields, their
    // consistency corrections and registration, and the settings' data.
    Bytes RendererFile()
    {
        GameObject& statue = CreateGameObject("Statue", "Transform", "MeshRenderer", "LODGroup", nullptr);
        GameObject& root = CreateGameObject("Root", "Transform", nullptr);
        Renderer* renderer = CastToRenderer(statue.FindComponentDerivedFrom(ClassID(Renderer)));
        renderer->SetMaterialCount(3);
        renderer->SetSubsetIndices({2, 0, 1});
        renderer->SetLightmapIndex(4);
        renderer->SetStaticBatchRoot(root.QueryComponent<Transform>());
        renderer->SetLightProbeAnchor(root.QueryComponent<Transform>());
        LODGroup* group = static_cast<LODGroup*>(statue.FindComponentDerivedFrom(ClassID(LODGroup)));
        std::vector<LODGroup::LOD> lods(3);
        lods[0].screenRelativeHeight = 0.6f;
        lods[1].screenRelativeHeight = 0.3f;
        lods[2].screenRelativeHeight = 0.1f;
        lods[0].renderers.push_back(LODGroup::LODRenderer{PPtr<Renderer>(renderer)});
        lods[2].renderers.push_back(LODGroup::LODRenderer{PPtr<Renderer>(renderer)});
        group->SetLODs(lods);
        group->SetScreenRelativeTransitionHeight(0.05f);
        SceneSettings* settings = static_cast<SceneSettings*>(CreateObjectOfClass(ClassID(SceneSettings), 0, kMemBaseObject, kCreateObjectDefault));
        const uint8_t data[] = {0x55, 0x4d, 0x42, 0x00, 1, 0, 0, 0, 3};
        settings->SetOcclusionBytes(data, sizeof(data));
        settings->SetPVSObjects({PPtr<Renderer>(renderer), PPtr<Renderer>()});
        settings->SetPVSPortals(std::vector<OcclusionPortalReference>(1));

        SerializedFileDescription description;
        std::vector<Object*> objects = { &statue, &root, settings };
        for (GameObject* gameObject : {&statue, &root})
            for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                objects.push_back(gameObject->GetComponentPtrAtIndex(i));
        int32_t pathID = 1;
        for (Object* object : objects)
            description.objects.push_back(Described(pathID++, object));
        const Bytes bytes = WriteSerializedFile(description);
        DeleteObjectWithLabel(settings);
        DestroyObjectWithChecks(&statue);
        DestroyObjectWithChecks(&root);
        return bytes;
    }

    // The lightmap settings and the light probes they refer to: a tetrahedron of four probes
    // and an outer cell below its face z = 0, with their stored fields and after-load checks.
    Bytes LightProbesFile()
    {
        LightProbes* probes = CastToLightProbes(CreateObjectOfClass(ClassID(LightProbes), 0, kMemBaseObject, kCreateObjectDefault));
        LightmapSettings* settings = CastToLightmapSettings(CreateObjectOfClass(ClassID(LightmapSettings), 0, kMemBaseObject, kCreateObjectDefault));
        probes->SetName("Probes");
        std::vector<LightProbeCoefficients> coefficients(4);
        for (int i = 0; i < 4; ++i)
            coefficients[i].sh[i] = 1.0f;
        std::vector<LightProbeCell> cells(2);
        const int inner[4] = {0, 1, 2, 3}, outer[4] = {3, 1, 0, LightProbeCell::kCubicMarker};
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        for (int i = 0; i < 4; ++i)
        {
            cells[0].indices[i] = inner[i];
            cells[1].indices[i] = outer[i];
        }
        cells[0].neighbors[2] = 1;
        cells[1].neighbors[3] = 0;
        std::copy(identity, identity + 9, cells[0].matrix);
        cells[1].matrix[8] = 1.0f;
        cells[1].matrix[10] = 1.0f;
        probes->SetData({Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0)},
                        std::vector<Vector3f>(4, Vector3f(0, 0, -1)), coefficients, cells);
        settings->SetLightProbes(probes);
        SerializedFileDescription description;
        description.objects.push_back(Described(1, settings));
        description.objects.push_back(Described(2, probes));
        const Bytes bytes = WriteSerializedFile(description);
        DeleteObjectWithLabel(settings);
        DeleteObjectWithLabel(probes);
        return bytes;
    }

    void SerializedFileSeeds()
    {
        struct Shape { const char* name; uint32_t version; bool bigEndian; bool longPathIDs; };
        const Shape shapes[] = {
            {"format9", 9, false, false},        {"format9-long-ids", 9, false, true}, {"format9-big-endian", 9, true, true},
            {"format8", 8, false, false},        {"format6", 6, false, false},         {"format5-big-endian", 5, true, false},
            {"format2", 2, false, false},
        };
        for (const Shape& shape : shapes)
            Seed(std::string("assets-") + shape.name, AssetChainFile(shape.version, shape.bigEndian, shape.longPathIDs));
        Seed("scene", SceneFile());
        Seed("camera", CameraFile());
        Seed("renderers", RendererFile());
        Seed("empty-format9", EmptyFile(9));
        Seed("empty-format8", EmptyFile(8));
        Seed("mainData", MainDataFile());
        Seed("builtin-resources", BuiltinResourcesFile());
        Seed("materials", MaterialFile());
        Seed("light-probes", LightProbesFile());
    }

    void PersistentLoadSeeds()
    {
        Seed("scene", SceneFile());
        Seed("camera", CameraFile());
        Seed("renderers", RendererFile());
        Seed("materials", MaterialFile());
        Seed("builtin-resources", BuiltinResourcesFile());
        Seed("assets-format9", AssetChainFile(9, false, false));
        Seed("assets-format8", AssetChainFile(8, false, false));
        Seed("mainData", MainDataFile());
        Seed("light-probes", LightProbesFile());
        Seed("transform-father-of-own-game-object", TwoTransformsFile(true));
        Seed("game-object-fathers-loop", TwoTransformsFile(false));
        Seed("game-objects-two-transforms-each-loop-down", TwoTransformsEachFile(true));
        Seed("game-objects-two-transforms-each-loop-up", TwoTransformsEachFile(false));
        Seed("transform-listed-as-component", TransformListedAsComponentFile());
        Seed("time-scale-huge", TimeManagerFile(1e30f));
        Seed("time-scale-not-a-number", TimeManagerFile(std::nanf("")));
    }

    // ---- Container payloads ------------------------------------------------------------------

    Bytes WithModeAndPieces(uint8_t mode, uint8_t selector, const Bytes& payload)
    {
        Bytes out = { mode, selector };
        out.insert(out.end(), payload.begin(), payload.end());
        return out;
    }

    void ContainerStreamSeeds()
    {
        // Small files, one of them a serialized file, so that inputs stay quick to run.
        const std::vector<PayloadFile> files = {
            { "mainData", AssetChainFile(9, false, false) },
            { "sharedassets0.assets", MakeData(700, 2) },
            { "level0", MakeData(33, 3) },
        };
        const Bytes payload = BuildPayload(files);
        const Bytes empty = BuildPayload({});
        Seed("directory", WithModeAndPieces(0, 0, payload));
        Seed("directory-empty", WithModeAndPieces(0, 0, empty));
        Seed("raw", WithModeAndPieces(1, 0x00, payload));
        Seed("raw-small-pieces", WithModeAndPieces(1, 0x09, payload));
        Seed("raw-over-expected", WithModeAndPieces(1, 0x80 | 0x1B, payload));
        Seed("web", WithModeAndPieces(2, 0x2D, LzmaCompress(payload)));
        Seed("web-unknown-size", WithModeAndPieces(2, 0x12, LzmaCompress(payload, false)));
        Seed("web-empty", WithModeAndPieces(2, 0x00, LzmaCompress(empty)));
    }

    // ---- Web stream containers and the download cache's "__info" ----------------------------

    void WebStreamSeeds()
    {
        const std::vector<PayloadFile> files = {
            { "mainData", AssetChainFile(9, false, false) },
            { "level0", MakeData(3000, 4) },
        };
        uint32_t crc = CrcInit();
        for (const PayloadFile& file : files)
            crc = CrcUpdate(crc, file.data.data(), file.data.size());
        crc = CrcFinish(crc);
        auto seed = [](const std::string& name, uint8_t mode, uint8_t selector, const Bytes& container, uint32_t expectedCrc) {
            Bytes out = { mode, selector };
            if ((mode & 2) != 0)
                AppendBigEndian32(out, expectedCrc);
            out.insert(out.end(), container.begin(), container.end());
            Seed(name, out);
        };
        ContainerWriter::Options web;
        web.levelsNeeded = 1;
        web.fileAlignment = 4;
        ContainerWriter::Options raw = web;
        raw.compressed = false;
        ContainerWriter::Options version1 = raw;
        version1.streamVersion = 1;
        seed("web", 0, 0x2D, ContainerWriter::WriteContainer(files, web), 0);
        seed("web-cached-crc", 3, 0x1B, ContainerWriter::WriteContainer(files, web), crc);
        seed("raw", 0, 0x09, ContainerWriter::WriteContainer(files, raw), 0);
        seed("raw-cached", 1, 0x24, ContainerWriter::WriteContainer(files, raw), 0);
        seed("raw-version1", 0, 0x00, ContainerWriter::WriteContainer(files, version1), 0);
        seed("raw-cached-escaping-name", 1, 0x3F, ContainerWriter::WriteContainer({ { "../escaped", MakeData(64, 5) } }, raw), 0);
        seed("web-cached-empty", 1, 0x12, ContainerWriter::WriteContainer({}, web), 0);
    }

    void CacheInfoSeeds()
    {
        const std::string folder = JoinPath(g_Folder, "item");
        CreateDirectoryRecursive(folder);
        WriteItemInfo(folder, { "mainData", "sharedassets0.assets", "level0" });
        Seed("item-info", ReadBack(JoinPath(folder, "__info")));
        WriteItemInfo(folder, {});
        Seed("item-info-empty", ReadBack(JoinPath(folder, "__info")));
        DeletePathRecursive(folder);
        SeedText("cache-info", FormatCacheInfo(1790000000, 1700000000));
    }

    // ---- Shader text -------------------------------------------------------------------------

    void GLSLFogSeeds()
    {
        struct Pair { const char* name; std::string vertex; std::string fragment; };
        const std::string vertex = "attribute vec4 a;\nvoid main()\n{\n  gl_Position = a;\n}\n";
        const std::string varyings = "attribute vec4 a;\nvarying lowp vec4 v0;\nvarying lowp vec2 v1;\nvoid main()\n{\n  v0 = a; v1 = a.xy;\n  gl_Position = a;\n}\n";
        const std::string fragment = "uniform lowp vec4 c;\nvoid main()\n{\n  gl_FragColor = c;\n}\n";
        const Pair pairs[] = {
            {"plain", vertex, fragment},
            {"varyings", varyings, "varying lowp vec4 v0;\nvoid main()\n{\n  lowp vec4 t = v0;\n  gl_FragColor = t * 0.5;\n  gl_FragColor.a = 1.0;\n}\n"},
            {"frag-data", vertex, "void main()\n{\n  // not gl_FragColor\n  gl_FragData[0] = vec4(1.0);\n}\n"},
            {"crlf", "void main()\r\n{\r\n  gl_Position =\r\n    vec4(0.0);\r\n}\r\n", "void main()\r\n{\r\n  gl_FragColor =\r\n    vec4(1.0);\r\n}\r\n"},
            {"uniform-array", "uniform vec4 u[0]", "uniform vec4 colors[0]"},
        };
        const uint8_t modes[] = { 1, 2, 3, 0 };
        int index = 0;
        for (const Pair& pair : pairs)
        {
            const uint8_t mode = modes[index % 4];
            const uint8_t options = uint8_t((8 << 1) | (index % 2));
            std::string text;
            text += char(mode);
            text += char(options);
            text += pair.vertex;
            text += '\0';
            text += pair.fragment;
            SeedText(pair.name, text);
            ++index;
        }
    }

    // Program texts as shaders carry them, each after a combiner word and a channel byte.
    void GLSLProgramSeeds()
    {
        struct Program { const char* name; uint32_t word; int channel; std::string text; };
        const std::string vertex = "#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n#endif\n";
        const std::string fragment = "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";
        const Program programs[] = {
            {"both-blocks", 0x01010100u, 0, "uniform lowp vec4 _Color;\n" + vertex + fragment},
            {"nested", 0x01030600u, 1, "#ifdef VERTEX\n#ifdef SHADOWS\n#if 1\nx\n#endif\n#endif\nv\n#endif\n" + fragment},
            {"no-vertex", 0x0101C100u, 2, fragment},
            {"unmatched-fragment", 0x02018000u | (2u << 13), 0, vertex + "#ifdef FRAGMENT\n#ifdef X\nf\n#endif\n"},
            {"endif-at-end", 0x04010402u, 1, "#ifdef VERTEX\nv\n#endif"},
        };
        for (const Program& program : programs)
        {
            std::string text;
            for (int shift = 0; shift < 32; shift += 8)
                text += char((program.word >> shift) & 0xFF);
            text += char(program.channel);
            text += program.text;
            SeedText(program.name, text);
        }
    }

    // ---- Shader-language text ------------------------------------------------------------------

    // The project's own shaders, and texts that reach the rest of the grammar (programs and their
    // renderer filter, categories, grab and use passes, every property form, the directives).
    void ShaderTextSeeds()
    {
        std::set<std::string> paths;
        if (!ListDirectoryEntries(MIREL_BUILTIN_SHADERS_DIR, paths) || paths.empty())
        {
            std::fprintf(stderr, "mirel-fuzz-seeds: no shaders in %s\n", MIREL_BUILTIN_SHADERS_DIR);
            g_Failed = true;
            return;
        }
        for (const std::string& path : paths)
        {
            std::string text;
            if (!ReadFileToString(path, text))
            {
                std::fprintf(stderr, "mirel-fuzz-seeds: cannot read %s\n", path.c_str());
                g_Failed = true;
                continue;
            }
            SeedText(GetLastPathComponent(path), text);
        }

        SeedText("programs", "Shader \"Seed/Programs\" {\n"
                             "SubShader { Tags { \"Queue\" = \"Geometry\" } LOD 100 Pass { Name \"BASE\"\n"
                             " Program \"vp\" { SubProgram \"gles \" { Keywords { \"LIGHTMAP_ON\" }\n"
                             "  Bind \"vertex\" Vertex Bind \"texcoord\" TexCoord0 Matrix 0 [_Object] Vector 4 [_Color] 3\n"
                             "  SetTexture 0 [_MainTex] 2D 1 SetTexture [_Other] Cube \"!!GLES\" }\n"
                             "  SubProgram \"d3d9 \" { Float 0 [_X] \"dropped\" } SubProgram { ConstBuffer \"$G\" 16 BindCB \"$G\" 0 SetBuffer 1 [_B] \"x\" } }\n"
                             " Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } }\n"
                             "} } Fallback \"Diffuse\", 1 }");
        SeedText("categories", "Shader \"Seed/Categories\" { Category { ZWrite Off Blend One One, Zero SrcAlpha BlendOp Add, Max\n"
                               " Fog { Mode Linear Range 1, [_End] Color (1,1,1) Density 0.5 }\n"
                               " SubShader { UsePass \"Other/BASE\" GrabPass { Name \"g\" \"_Grab\" Tags { A = B } }\n"
                               "  Cull Front Pass { Material { Diffuse (1,0,0,1) Ambient [_Color] Shininess [_S] }\n"
                               "   Lighting On SeparateSpecular On ColorMaterial AmbientAndDiffuse AlphaTest Greater [_Cutoff]\n"
                               "   ColorMask RGB Offset -1, -1 BindChannels { Bind \"normal\", normal Bind \"tangent\", ATTR3 }\n"
                               "   SetTexture [_MainTex] { Matrix [_M] ConstantColor (1,0,1,1) combine texture * primary double, texture alpha * constant }\n"
                               "   SetTexture [_Detail] { combine previous lerp(texture) constant, one - previous alpha }\n"
                               "   SetTexture [_Last] { combine texture * constant + - previous quad }\n"
                               "} } } Fallback Off Dependency \"D\" = \"Other\" }");
        SeedText("properties", "Shader \"Seed/Properties\" { Properties {\n"
                               " _Color (\"Main\", Color) = (1,1,1,1) [HideInInspector] _V (\"V\", Float) = (1,2,3)\n"
                               " _D (\"D\", Vector) = (0,1,0,0) _F (\"F\", Float) = 0.5 _R (\"R\", Range (0, 1)) = 0.25\n"
                               " _T (\"T\", 2D) = \"white\" { TexGen CubeReflect Matrix [_TM] LightmapMode }\n"
                               " _C (\"C\", Cube) = \"\" {} _A (\"A\", Any) = \"black\"\n"
                               "} SubShader { Pass { } } }");
        SeedText("directives", "#line 10\nShader \"Seed/Directives\" {\n/* a /* nested */ comment */\n"
                               "#warning careful\n// line comment\nSubShader { Pass { ZTest True } } }");
    }

    // ---- Rich-text markup ----------------------------------------------------------------------

    // Texts with markup as UTF-16 units, low byte first (the target's input form); the texts of
    // the markup tests, well formed and not.
    void RichTextSeeds()
    {
        const char* const texts[] = {
            "<b>bold</b> and <i>italic</i>",
            "<color=#ff000080>red</color> <COLOR='Navy'>navy</COLOR> <color=\"#f00\">x</color>",
            "<size=40>big</size>\n<material=2>two</material>\tend",
            "x<quad material=1 size=20 x=0.5 y=0 width=0.5 height=1>y",
            "<b><i>crossed</b></i>",
            "<b=1>x</b> <width=3> <size=12",
            "AV A V\nwrap these words at forty pixels",
        };
        int n = 0;
        for (const char* text : texts)
        {
            Bytes bytes;
            for (const char* c = text; *c != '\0'; ++c)
            {
                bytes.push_back(static_cast<uint8_t>(*c));
                bytes.push_back(0);
            }
            Seed("markup" + std::to_string(n++), bytes);
        }
    }

    // ---- Glyph packing, text editing ---------------------------------------------------------

    void AppendUnits(Bytes& bytes, const char* text)
    {
        for (const char* c = text; *c != '\0'; ++c)
        {
            bytes.push_back(static_cast<uint8_t>(*c));
            bytes.push_back(0);
        }
    }

    void AppendUnit(Bytes& bytes, uint16_t unit)
    {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }

    // Header (font size, padding, spacing, maximum texture size, layout mode), eight glyph
    // shapes, then the frames' texts separated by 0xFFFF.
    void GlyphPackingSeeds()
    {
        struct Case
        {
            const char* name;
            uint8_t header[5];
            uint8_t shapes[8];
            std::vector<const char*> frames;
            bool wide;
        };
        const Case cases[] = {
            {"plain", {15, 1, 0, 0, 0}, {0x88, 0x68, 0x86, 0x48, 0xA8, 0x8A, 0x28, 0x00}, {"The quick brown fox", "jumps over the lazy dog"}, false},
            {"markup", {11, 0, 1, 1, 5}, {0x77, 0x57, 0x75, 0x97, 0x79, 0x37, 0x73, 0x11}, {"<b>bold</b> <i>it</i> <size=30>big</size>", "<size=60>HUGE</size> small"}, false},
            {"growing", {31, 2, 2, 2, 0x41}, {0xFF, 0xEF, 0xFE, 0xCF, 0xFC, 0x8F, 0xF8, 0x44}, {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz0123456789", "<size=48>ABCDEFGHIJKLMNOP</size>"}, true},
            {"refill", {47, 3, 3, 0, 0x83}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {"!\"#$%&'()*+,-./0123456789:;<=>?@", "ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_`", "abcdefghijklmnopqrstuvwxyz{|}~"}, true},
            {"empty-glyphs", {7, 0, 0, 4, 0x11}, {0x00, 0x80, 0x08, 0x00, 0x11, 0x00, 0x22, 0x00}, {"a b\tc\nd", "", "<color=red>x</color>"}, false},
        };
        for (const Case& c : cases)
        {
            Bytes bytes(c.header, c.header + 5);
            bytes.insert(bytes.end(), c.shapes, c.shapes + 8);
            for (size_t i = 0; i < c.frames.size(); ++i)
            {
                if (i != 0)
                    AppendUnit(bytes, 0xFFFF);
                AppendUnits(bytes, c.frames[i]);
            }
            if (c.wide)
                for (uint16_t unit : {0x4E00, 0x4E8C, 0x0416, 0x00E9})
                    AppendUnit(bytes, unit);
            Seed(c.name, bytes);
        }
    }

    // Header (paddings, alignment, flags, image position, fixed sizes, content offset, rect, point
    // byte), then the text.
    void TextEditorSeeds()
    {
        struct Case
        {
            const char* name;
            uint8_t header[16];
            const char* text;
        };
        const Case cases[] = {
            {"field", {2, 2, 3, 3, 0, 0x02, 3, 0x80, 0x80, 0, 0, 10, 20, 60, 12, 0}, "Player name"},
            {"area", {4, 4, 4, 4, 0, 0x03, 3, 0x80, 0x80, 1, 1, 0, 0, 50, 100, 3}, "A text area that wraps\nits lines at the width\n\nand keeps empty ones"},
            {"centred", {0, 0, 0, 0, 4, 0x02, 0, 0x80, 0x80, 0, 0, 5, 5, 100, 40, 1}, "<b>centre</b> <size=30>big</size> end"},
            {"right", {1, 0, 0, 1, 8, 0x07, 3, 0x80, 0x80, 0xFC, 2, 0, 0, 30, 30, 6}, "AV AVA WWW iii"},
            {"fixed", {0, 0, 0, 0, 2, 0x01, 1, 40, 20, 0, 0, 0, 0, 40, 20, 2}, "fixed size\twith tab"},
            {"empty", {3, 3, 3, 3, 0, 0x00, 3, 0x80, 0x80, 0, 0, 0, 0, 0, 0, 0}, ""},
        };
        for (const Case& c : cases)
        {
            Bytes bytes(c.header, c.header + 16);
            AppendUnits(bytes, c.text);
            Seed(c.name, bytes);
        }
    }

    // ---- Download cache folders --------------------------------------------------------------

    // Entries of the cache folder fuzz target: flags (bit 0 folder; bits 1-2 Shared, Temp, root,
    // Other), the path, and a file's bytes.
    void AddCacheEntry(Bytes& bytes, int base, const std::string& path, const Bytes* file)
    {
        bytes.push_back(static_cast<uint8_t>((base << 1) | (file == nullptr ? 1 : 0)));
        bytes.push_back(static_cast<uint8_t>(path.size()));
        bytes.insert(bytes.end(), path.begin(), path.end());
        if (file == nullptr)
            return;
        bytes.push_back(static_cast<uint8_t>(file->size() & 0xFF));
        bytes.push_back(static_cast<uint8_t>(file->size() >> 8));
        bytes.insert(bytes.end(), file->begin(), file->end());
    }

    void CacheFolderSeeds()
    {
        // Item "__info" files written by the cache's own writer (the current time, and one dated
        // back past the expiration period), and the cache's "__info".
        const std::string folder = JoinPath(g_Folder, "item");
        CreateDirectoryRecursive(folder);
        WriteItemInfo(folder, {"mainData", "sharedassets0.assets"});
        const Bytes current = ReadBack(JoinPath(folder, "__info"));
        DeletePathRecursive(folder);
        const std::string expiredText = "-1\n1000000000\n1\nmainData\n";
        const Bytes expired(expiredText.begin(), expiredText.end());
        const std::string cacheText = FormatCacheInfo(1790000000, 1700000000);
        const Bytes cacheInfo(cacheText.begin(), cacheText.end());
        const Bytes payload(300, 0x5A);
        const std::string a = Sha1Hex("a.mirel3d", 9), b = Sha1Hex("b.mirel3d@2", 11);

        Bytes items = {0x40, 0x00};   // 64 KiB
        AddCacheEntry(items, 0, "__info", &cacheInfo);
        AddCacheEntry(items, 0, a + "/__info", &current);
        AddCacheEntry(items, 0, a + "/mainData", &payload);
        AddCacheEntry(items, 0, b + "@2/__info", &expired);
        AddCacheEntry(items, 0, b + "@2/mainData", &payload);
        Seed("items", items);

        Bytes interrupted = {0x01, 0x00};   // 1 KiB: eviction
        AddCacheEntry(interrupted, 0, a + ".old/__info", &current);
        AddCacheEntry(interrupted, 0, a + ".old/mainData", &payload);
        AddCacheEntry(interrupted, 0, b + "/__info", &current);
        AddCacheEntry(interrupted, 0, b + ".old/__info", &current);
        AddCacheEntry(interrupted, 0, b + "/level0", &payload);
        Seed("interrupted", interrupted);

        Bytes temporary = {0x00, 0x01};
        AddCacheEntry(temporary, 1, "0123456789abcdef0123456789abcdef/__lock", &payload);
        AddCacheEntry(temporary, 1, "fedcba9876543210fedcba9876543210/mainData", &payload);
        AddCacheEntry(temporary, 1, "stray", nullptr);
        AddCacheEntry(temporary, 0, "", nullptr);
        AddCacheEntry(temporary, 3, "__info", &cacheInfo);
        AddCacheEntry(temporary, 2, "junk", &payload);
        Seed("temporary", temporary);
    }

    // ---- Every class's stored form -----------------------------------------------------------

    // The class ID (2 bytes, low byte first), then the stream its default object writes.
    void ClassRoundTripSeeds()
    {
        dynamic_array<int> classes(kMemDynamicArray);
        Object::FindAllDerivedClasses(ClassID(Object), classes, true);
        for (int classID : classes)
        {
            Object* object = CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault);
            if (object == nullptr)
                continue;
            object->Reset();
            dynamic_array<uint8_t> stream(kMemDynamicArray);
            WriteObjectToVector(*object, stream, 0);
            DeleteObjectWithLabel(object);
            Bytes bytes = {static_cast<uint8_t>(classID & 0xFF), static_cast<uint8_t>(classID >> 8)};
            bytes.insert(bytes.end(), stream.begin(), stream.end());
            Seed("class" + std::to_string(classID), bytes);
        }
    }

    // ---- Settings managers and frames ----------------------------------------------------------

    // The frame count, then the time, input, quality and physics managers' streams, each behind
    // its 2-byte length.
    void ManagersFrameSeeds()
    {
        const int classes[] = {ClassID(TimeManager), ClassID(InputManager), ClassID(QualitySettings), ClassID(PhysicsManager)};
        for (int variant = 0; variant < 3; ++variant)
        {
            Bytes bytes = {static_cast<uint8_t>(variant + 1)};
            for (int classID : classes)
            {
                Object* manager = CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault);
                dynamic_array<uint8_t> stream(kMemDynamicArray);
                if (manager != nullptr)
                {
                    manager->Reset();
                    if (classID == ClassID(TimeManager) && variant != 0)
                    {
                        TimeManager& time = static_cast<TimeManager&>(*manager);
                        time.SetFixedDeltaTime(variant == 1 ? 0.005f : 0.1f);
                        time.SetMaximumTimestep(variant == 1 ? 0.05f : 1.0f);
                        time.SetTimeScale(variant == 1 ? 0.5f : 0.0f);
                    }
                    WriteObjectToVector(*manager, stream, 0);
                    DeleteObjectWithLabel(manager);
                }
                bytes.push_back(static_cast<uint8_t>(stream.size() & 0xFF));
                bytes.push_back(static_cast<uint8_t>(stream.size() >> 8));
                bytes.insert(bytes.end(), stream.begin(), stream.end());
            }
            Seed("managers" + std::to_string(variant), bytes);
        }
    }

    // ---- Components in use ---------------------------------------------------------------------

    // Each kind of fuzz_component_use (in its order) behind its kind and option bytes: the
    // default object's stream, under options with and without a body (or with a mesh collider,
    // convex or not), the clips, play by name and one to four frames.
    void ComponentUseSeeds()
    {
        const int classes[] = {ClassID(Animation), ClassID(Animator),      ClassID(CapsuleCollider),
                               ClassID(Rigidbody), ClassID(NavMeshLayers), ClassID(NavMeshSettings)};
        const uint8_t options[] = {0x00, 0x17, 0x32, 0x39};
        for (int kind = 0; kind < static_cast<int>(sizeof(classes) / sizeof(classes[0])); ++kind)
        {
            Object* object = CreateObjectOfClass(classes[kind], 0, kMemBaseObject, kCreateObjectDefault);
            if (object == nullptr)
                continue;
            object->Reset();
            dynamic_array<uint8_t> stream(kMemDynamicArray);
            WriteObjectToVector(*object, stream, 0);
            DeleteObjectWithLabel(object);
            for (uint8_t option : options)
            {
                Bytes bytes = {static_cast<uint8_t>(kind), option};
                bytes.insert(bytes.end(), stream.begin(), stream.end());
                Seed("component" + std::to_string(kind) + "-" + std::to_string(option), bytes);
            }
        }
    }

    // ---- The network kit's peer ----------------------------------------------------------------

    // Steps of fuzz_rakpeer_service: the remote connecting and sending, refused, the peer
    // connecting and being accepted or not, sends both ways, disconnections, drops, datagrams.
    void RakPeerServiceSeeds()
    {
        const Bytes seeds[] = {
            {0x00, 0x00, 0x09, 0x03, 200, 1, 2, 0x01, 0x02, 201, 0, 0x02, 19},
            {0x20, 0x00, 0x09, 0x01, 200},
            {0x15, 0x0F, 0x02, 200, 9, 0x09, 0x02, 0, 0, 0x0E},
            {0x05, 0x09, 0x01, 0, 0x06},
            {0x00, 0x00, 0x04, 0x04, 0x80, 0x01, 0x00, 0x01, 0x03, 0x04, 0x05},
            {0x00, 0x00, 0x01, 0x00, 0x0F, 0x02, 0xC8, 0xC9, 0x03},
        };
        int n = 0;
        for (const Bytes& seed : seeds)
            Seed("steps" + std::to_string(n++), seed);
    }

    // ---- Font files ----------------------------------------------------------------------------

    // Small DejaVu fonts and a collection cut down with fontTools at build time, each behind the
    // target's three option bytes (rendering mode, style, size) in a few combinations.
    void FontFaceSeeds()
    {
        const char* const files[] = {"Sans.ttf", "SerifBoldItalic.ttf", "MonoBold.ttf", "Pair.ttc"};
        const uint8_t options[][3] = {{0, 0, 15}, {1, 1, 11}, {2, 2, 23}, {3, 3, 7}};
        int n = 0;
        for (const char* file : files)
        {
            std::string font;
            if (!ReadFileToString(JoinPath(MIREL_FONT_SEED_FONTS, file), font))
            {
                std::fprintf(stderr, "mirel-fuzz-seeds: cannot read %s in %s\n", file, MIREL_FONT_SEED_FONTS);
                g_Failed = true;
                continue;
            }
            const uint8_t* option = options[n % 4];
            Bytes bytes(option, option + 3);
            bytes.insert(bytes.end(), font.begin(), font.end());
            Seed("font" + std::to_string(n++), bytes);
        }
    }

    // ---- Preferences -------------------------------------------------------------------------

    void UserDefaultsSeeds()
    {
        struct File { const char* name; std::map<std::string, UserDefaultsValue> values; };
        const File files[] = {
            {"quality", {{"MirelGraphicsQuality", UserDefaultsValue::Integer(3)}}},
            {"several", {{"MirelGraphicsQuality", UserDefaultsValue::Integer(0)}, {"a_b", UserDefaultsValue::Integer(-7)},
                         {"Screen Width", UserDefaultsValue::Integer(1024)}, {"lowest", UserDefaultsValue::Integer(-2147483647 - 1)},
                         {"highest", UserDefaultsValue::Integer(2147483647)}}},
            {"typed", {{"bool", UserDefaultsValue::Boolean(true)}, {"wide", UserDefaultsValue::Integer(-(INT64_C(1) << 40), 'q')},
                       {"float", UserDefaultsValue::Float(0.5f)}, {"double", UserDefaultsValue::Double(-1e300)},
                       {"text", UserDefaultsValue::Text("hello")}, {"", UserDefaultsValue::Text("")},
                       {"two\nlines", UserDefaultsValue::Integer(2, 'S')}}},
            {"empty", {}},
        };
        for (const File& file : files)
        {
            const std::string path = JoinPath(g_Folder, file.name);
            UserDefaults::SetStorageFile(path);
            for (const auto& entry : file.values)
                UserDefaults::SetValue(entry.first, entry.second);
            if (!UserDefaults::Synchronize())
            {
                std::fprintf(stderr, "mirel-fuzz-seeds: the user defaults cannot write %s\n", path.c_str());
                g_Failed = true;
            }
            UserDefaults::SetStorageFile(std::string());
        }
        // Files of the first form (earlier players) and one written by hand.
        const std::string firstLines = "3 MirelGraphicsQuality\ns6869 with space\n";
        char header[64];
        std::snprintf(header, sizeof(header), "#MirelUserDefaults %08x\n",
                      static_cast<unsigned>(crc32(0L, reinterpret_cast<const Bytef*>(firstLines.data()), static_cast<uInt>(firstLines.size()))));
        const std::string firstForm = header + firstLines;
        SeedText("first-form", firstForm);
        const std::string byHand = "5 good\r\nnonsense\n7 other\n";
        SeedText("by-hand", byHand);
    }

    // ---- Compressed texture levels ------------------------------------------------------------

    // Levels of each decoded format: blocks of two colours and a modulation or index pattern, as
    // the texture tests write them.
    void TextureDecompressionSeeds()
    {
        struct Level
        {
            const char* name;
            uint8_t format, width, height;
            std::vector<uint8_t> block;
        };
        const Level levels[] = {
            {"pvrtc4-opaque", 32, 8, 8, {0x5A, 0x5A, 0x5A, 0x5A, 0x00, 0xFC, 0x00, 0xFC}},
            {"pvrtc4-translucent-punch", 33, 16, 16, {0xE4, 0xE4, 0xE4, 0xE4, 0x35, 0x12, 0x34, 0x56}},
            {"pvrtc2-direct", 30, 16, 8, {0xFF, 0x00, 0xFF, 0x00, 0x00, 0x80, 0xFF, 0xFF}},
            {"pvrtc2-interpolated", 31, 32, 16, {0x1B, 0x1B, 0x1B, 0x1B, 0x01, 0x80, 0xFF, 0x7F}},
            {"pvrtc4-small", 32, 2, 2, {0x00, 0x00, 0x00, 0x00, 0x00, 0xFC, 0x00, 0xFC}},
            {"dxt1-transparent", 10, 8, 4, {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4}},
            {"dxt3", 11, 4, 4, {0x88, 0x88, 0x88, 0x88, 0xF0, 0x0F, 0xF0, 0x0F, 0x00, 0xF8, 0x1F, 0x00, 0x1B, 0x1B, 0x1B, 0x1B}},
            {"dxt5", 12, 5, 3, {200, 100, 0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0xE0, 0x07, 0x00, 0x00, 0xE4, 0xE4, 0xE4, 0xE4}},
        };
        for (const Level& level : levels)
        {
            const size_t size = CalculateImageSize(level.width, level.height, level.format);
            Bytes bytes = {level.format, static_cast<uint8_t>(level.width - 1), static_cast<uint8_t>(level.height - 1), 7, 7};
            for (size_t i = 0; i < size; ++i)
                bytes.push_back(level.block[i % level.block.size()]);
            Seed(level.name, bytes);
        }
    }

    // ---- 2D textures ---------------------------------------------------------------------------

    // Textures written through their own stored form: each size class, format family, mip
    // chains and several images.
    void Texture2DSeeds()
    {
        struct Stored
        {
            const char* name;
            int width, height, format;
            bool mipMap;
            int images;
        };
        const Stored textures[] = {
            {"rgba32-mipmapped", 16, 8, kTexFormatRGBA32, true, 1},  {"rgb24-npot-two-images", 10, 6, kTexFormatRGB24, false, 2},
            {"alpha8-npot-mipmapped", 5, 3, kTexFormatAlpha8, true, 1}, {"dxt1", 8, 8, kTexFormatDXT1, true, 1},
            {"pvrtc4", 8, 8, kTexFormatPVRTC_RGB4, false, 1},          {"argb32-empty", 0, 0, kTexFormatARGB32, false, 1},
        };
        for (const Stored& stored : textures)
        {
            Texture2D* texture = static_cast<Texture2D*>(CreateObjectOfClass(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
            if (texture->InitTexture(stored.width, stored.height, stored.format, stored.mipMap ? Texture2D::kMipmapMask : 0, stored.images))
            {
                for (int i = 0; i < texture->GetCompleteImageSize() * stored.images; ++i)
                    texture->GetImageData()[i] = static_cast<uint8_t>(i * 13);
                texture->SetName(stored.name);
                dynamic_array<uint8_t> stream(kMemDynamicArray);
                WriteObjectToVector(*texture, stream, 0);
                Seed(stored.name, Bytes(stream.begin(), stream.end()));
            }
            DeleteObjectWithLabel(texture);
        }
    }

    // ---- Fonts ----------------------------------------------------------------------------------

    // Fonts written through their own stored form: a static font with glyph records and kerning,
    // a dynamic font with font data, names and a fallback, and an empty font.
    void FontSeeds()
    {
        for (int kind = 0; kind < 3; ++kind)
        {
            Font* font = static_cast<Font*>(CreateObjectOfClass(ClassID(Font), 0, kMemFont, kCreateObjectDefault));
            font->Reset();
            font->SetName("seed font");
            if (kind == 1)
            {
                font->m_AsciiStartOffset = 32;
                font->m_FontSize = 16;
                for (int i = 0; i < 40; ++i)
                {
                    CharacterInfo info;
                    info.index = i % 3 == 0 ? -1 : i;
                    info.uv = Rectf(i / 64.0f, 0.5f, 1 / 64.0f, 0.25f);
                    info.vert = Rectf(1, -2, 8, -12);
                    info.width = 10;
                    info.flipped = i % 5 == 0;
                    font->GetCharacterRects().push_back(info);
                }
                font->GetKerningValues()[Font::KerningPair(33, 54)] = -2;
            }
            if (kind == 2)
            {
                font->m_ConvertCase = Font::kDynamicFont;
                font->m_FontSize = 14;
                font->m_Ascent = 11;
                font->m_CharacterPadding = 1;
                font->GetFontData().assign(37, 0x5A);
                font->GetStoredFontNames().push_back(Font::FontString("Test Sans"));
                font->GetStoredFontNames().push_back(Font::FontString("Test Sans Bold"));
                font->GetFallbackFonts().push_back(PPtr<Font>());
            }
            dynamic_array<uint8_t> stream(kMemDynamicArray);
            WriteObjectToVector(*font, stream, 0);
            const char* names[3] = {"empty", "static-glyphs-kerning", "dynamic-data-names"};
            Seed(names[kind], Bytes(stream.begin(), stream.end()));
            DeleteObjectWithLabel(font);
        }
    }

    // ---- Meshes ---------------------------------------------------------------------------------

    // Meshes written through their own stored form: positions only with two submeshes, every
    // channel with a skin and a strip, the same with a weight naming a bone past the bind poses,
    // and an empty mesh.
    void MeshSeeds()
    {
        for (int kind = 0; kind < 4; ++kind)
        {
            Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
            if (kind > 0)
            {
                Vector3f positions[6];
                Vector3f normals[6];
                Vector4f tangents[6];
                Vector2f uv[6];
                ColorRGBA32 colors[6];
                BoneInfluence weights[6] = {};
                for (int i = 0; i < 6; ++i)
                {
                    positions[i] = Vector3f(float(i), float(i % 2), float(i / 3));
                    normals[i] = Vector3f(0, 0, 1);
                    tangents[i] = Vector4f(1, 0, 0, 1);
                    uv[i] = Vector2f(float(i) / 6, 0.5f);
                    colors[i] = ColorRGBA32(uint8_t(i * 40), 20, 30, 255);
                    weights[i].weight[0] = 1;
                    weights[i].boneIndex[0] = i % 2;
                }
                mesh->SetVertices(positions, 6);
                mesh->SetSubMeshCount(2);
                const uint32_t first[6] = {0, 1, 2, 2, 1, 3}, second[4] = {2, 3, 4, 5};
                mesh->SetIndicesComplex(first, 6, 0, kMeshTopologyTriangles, 0);
                mesh->SetIndicesComplex(second, 4, 1, kind >= 2 ? kMeshTopologyTriangleStrip : kMeshTopologyQuads, 0);
                if (kind == 3)
                    weights[4].boneIndex[3] = 7;   // no weight on it, two bind poses
                if (kind >= 2)
                {
                    mesh->SetNormals(normals, 6);
                    mesh->SetTangents(tangents, 6);
                    mesh->SetUV(0, uv, 6);
                    mesh->SetUV(1, uv, 6);
                    mesh->SetColors32(colors, 6);
                    mesh->SetBoneWeights(weights, 6);
                    const Matrix4x4f poses[2] = {Matrix4x4f::identity, Matrix4x4f::identity};
                    mesh->SetBindposes(poses, 2);
                }
            }
            dynamic_array<uint8_t> stream(kMemDynamicArray);
            WriteObjectToVector(*mesh, stream, 0);
            const char* names[4] = {"empty", "positions-two-submeshes", "all-channels-skinned", "bone-past-the-bind-poses"};
            Seed(names[kind], Bytes(stream.begin(), stream.end()));
            DeleteObjectWithLabel(mesh);
        }
    }

    // ---- Encoded images ----------------------------------------------------------------------

    // PNG and JPEG files written by the codec libraries (tests/Support/EncodedImages), and each
    // cut short.
    void EncodedImageSeeds()
    {
        for (const EncodedImages::NamedFile& file : EncodedImages::AllFixtures())
        {
            Seed(file.name, file.bytes);
            Seed("cut-" + file.name, Bytes(file.bytes.begin(), file.bytes.begin() + static_cast<std::ptrdiff_t>(file.bytes.size() * 2 / 3)));
        }
    }

    // ---- Render textures -----------------------------------------------------------------------

    // Render textures written through their own stored form: plain, not a power of two, too
    // large for the device, a depth format, an unsupported format, sRGB and mip-mapped.
    void RenderTextureSeeds()
    {
        struct Stored
        {
            const char* name;
            int width, height, colorFormat, depthFormat;
            bool mipMap;
        };
        const Stored textures[] = {
            {"argb32-256", 256, 256, 0, 2, false}, {"rgb565-npot", 300, 200, 4, 1, false}, {"too-large", 4096, 2048, 0, 2, false},
            {"depth", 128, 128, 1, 2, true},       {"format-19", 64, 64, 19, 0, false},   {"mipmapped", 64, 32, 0, 0, true},
        };
        for (const Stored& stored : textures)
        {
            RenderTexture* texture = static_cast<RenderTexture*>(CreateObjectOfClass(ClassID(RenderTexture), 0, kMemBaseObject, kCreateObjectDefault));
            texture->SetWidth(stored.width);
            texture->SetHeight(stored.height);
            texture->SetColorFormat(stored.colorFormat);
            texture->SetDepthFormat(stored.depthFormat);
            texture->SetMipMap(stored.mipMap);
            texture->SetName(stored.name);
            dynamic_array<uint8_t> stream(kMemDynamicArray);
            WriteObjectToVector(*texture, stream, 0);
            Seed(stored.name, Bytes(stream.begin(), stream.end()));
            DeleteObjectWithLabel(texture);
        }
    }

    // ---- Animation clips ------------------------------------------------------------------------

    // Clips of the data builder written through their own stored form: one key, a few, plain
    // and compressed rotations, a humanoid clip with a long constant, and an empty clip (its
    // default constant).
    void AnimationClipSeeds()
    {
        const DataBuilder::AnimationClipDescription clips[] = {
            {"one-key", 1, false, 1}, {"walk", 8, false, 1}, {"compressed", 12, true, 1}, {"humanoid", 40, false, 3},
        };
        auto write = [](const char* name, AnimationClip& clip) {
            dynamic_array<uint8_t> stream(kMemDynamicArray);
            WriteObjectToVector(clip, stream, 0);
            Seed(name, Bytes(stream.begin(), stream.end()));
        };
        for (const DataBuilder::AnimationClipDescription& description : clips)
        {
            AnimationClip* clip = static_cast<AnimationClip*>(CreateObjectOfClass(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
            DataBuilder::FillAnimationClip(*clip, description);
            write(description.name, *clip);
            DeleteObjectWithLabel(clip);
        }
        AnimationClip* empty = static_cast<AnimationClip*>(CreateObjectOfClass(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
        write("empty", *empty);
        DeleteObjectWithLabel(empty);
    }

    // Clips of the data builder whose constants are for sampling: streamed (with and without a
    // dense part) and dense, of one to nine curves, and the animation clip seeds above.
    void ClipConstantSeeds()
    {
        const DataBuilder::SampledClipDescription clips[] = {
            {"streamed-one", 1, 3, true, false}, {"streamed-five", 5, 12, true, false}, {"streamed-with-dense", 9, 6, true, true},
            {"dense-one-frame", 2, 1, false, false}, {"dense-nine", 9, 10, false, false},
        };
        for (const DataBuilder::SampledClipDescription& description : clips)
        {
            AnimationClip* clip = static_cast<AnimationClip*>(CreateObjectOfClass(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
            DataBuilder::FillSampledAnimationClip(*clip, description);
            dynamic_array<uint8_t> stream(kMemDynamicArray);
            WriteObjectToVector(*clip, stream, 0);
            Seed(description.name, Bytes(stream.begin(), stream.end()));
            DeleteObjectWithLabel(clip);
        }
        AnimationClipSeeds();
    }

    // ---- Command lines -----------------------------------------------------------------------

    // Files of the credential store: its header, hex keys and secrets, one a line.
    void SecureStoreSeeds()
    {
        const char* files[] = {"#MirelSecureStore1\n", "#MirelSecureStore1\n4c6f67696e53657474696e6773 707731\n",
                               "#MirelSecureStore1\n61 \n 62\n6364 00ff\n", "#MirelSecureStore1\n61 31\n61 32\n"};
        int index = 0;
        for (const char* text : files)
            Seed("store" + std::to_string(index++), Bytes(text, text + strlen(text)));
    }

    void CommandLineSeeds()
    {
        const std::vector<std::vector<std::string>> lines = {
            {"mirel-player"},
            {"mirel-player", "-batchmode"},
            {"./mirel-player", "-automated", "-logFile", "log.txt"},
            {"mirel-player", "-BatchMode", "batchmode", "-batchmode=1", "-"},
        };
        int index = 0;
        for (const std::vector<std::string>& arguments : lines)
        {
            std::string text;
            for (size_t i = 0; i < arguments.size(); ++i)
                text += (i == 0 ? "" : std::string(1, '\0')) + arguments[i];
            SeedText("arguments" + std::to_string(index++), text);
        }
    }

    // ---- Purchases ---------------------------------------------------------------------------

    // StoreKit scripts as the player tests write them, and lines the script refuses.
    void StoreKitScriptSeeds()
    {
        SeedText("purchase", "products coins\npayment purchasing purchased=0a1b2c3d\n");
        SeedText("every-line", "# answers\r\ncan-pay yes\nproducts coins gems\nproducts-error The network is down\n"
                               "payment failed=2 restored\npayment failed=-7\n\ncan-pay no\n");
        SeedText("no-product", "products\n");
        SeedText("refused", "payment purchased=0g\n");
    }

    // The verification reply: two bytes of status (200 is c8 00, low byte first), then the body.
    void PurchaseReplySeeds()
    {
        const char* const bodies[] = {"0", "1", "-1", "12", "", " 0\n", "ok", "+0", "00000000000000000000000"};
        int index = 0;
        for (const char* body : bodies)
            SeedText("reply" + std::to_string(index++), std::string("\xc8\x00", 2) + body);
        SeedText("status500", std::string("\xf4\x01", 2) + "0");
    }

    // ---- Remote notification payloads ---------------------------------------------------------

    // In the fuzz target's description (RemoteNotificationFuzzer.cpp): an alert text, an alert
    // dictionary with show-view false, badge and sound, custom keys, and wrongly typed values.
    void RemoteNotificationSeeds()
    {
        const std::string seeds[] = {
            std::string("\x00\x05\x01\x01\x05Hello\xff", 11),
            std::string("\x00\x05\x01\x05\x02\x01\x04Body\x03\x03\x00\xff\xff", 14),
            std::string("\x00\x05\x04\x02\x07\x00\x00\x00\x00\x00\x00\x00\x05\x01\x08ping.caf\xff", 23),
            std::string("\x06\x01\x02\x31\x32\x00\x05\x01\x01\x01x\xff\x07\x02\x03\x00\x00\x00\x00\x00\x00\x00", 22),
            std::string("\x00\x05\x04\x01\x01\x33\x01\x02\x05\x00\x00\x00\x00\x00\x00\x00\xff", 17),
            std::string("\x00\x01\x05alert", 8),
        };
        int index = 0;
        for (const std::string& seed : seeds)
            SeedText("payload" + std::to_string(index++), seed);
    }

    // ---- Input scripts -----------------------------------------------------------------------

    // Scripts as tests write them and as the window's recording writes them, and lines that are
    // refused.
    void InputScriptSeeds()
    {
        const char* const scripts[] = {
            "2 screenshot\n3 down 0 100 40\n5 up 0 100 40\n8 text \"Wq\"\n10 key return down\n11 key return up\n30 quit\n",
            "4 down 1 300 500\n4 down 2 340 500\n6 move 1 280 500\n6 move 2 360 500\n8 up 1 280 500\n8 up 2 360 500\n",
            "# Input recorded from the player's window: frame, event; touches in window pixels.\n3 down 1 100 40\n4 up 1 100 40\n6 text \"a\"\n12 key backspace down\n15 key backspace up\n20 quit\n",
            "1 key left  shift down\n2 key \"#\" up\n3 key \"\\\"\" down\n4 key joystick 3 button 4 up\r\n\t5 key mouse 0 down # held\n",
            "1 text \"a \\\"b\\\" \\\\ \\n\\t #c\"\n2 text \"\xC3\xA9\xE2\x82\xAC\"\n3 text \"\"",
            "5 down 0 1 1\n3 up 0 1 1\n5 up 0 2 2\n",
            "1 quit\n2 tap 3 4\n",
            "1 text \"\xC0\x80\"\n",
            "0 quit\n99999999999 down 0 -5 -1000000\n",
        };
        int index = 0;
        for (const char* script : scripts)
            SeedText("script" + std::to_string(index++), script);
    }

    // ---- The game-server peer's table file -----------------------------------------------------

    void GamePeerTableSeeds()
    {
        const char* const tables[] = {
            "seats 2\narea 4 -9\nkind 1\nvalue 100\nstart 30\nplayer 101 Ann 1000 0\nplayer 102 Bob 1000 0\nrelay 21 mover next\nrelay 22 mover keep 2 win\n",
            "seats 5\nplayer 1 A 0 5 3\nplayer 2 B -7\nrelay 30 others\nrelay 31 as 32 keep 0 mover next others win\n",
            "seats 6\narea 4 200\nplayer -1 X 0\nrelay 21 keep\nrelay 21 sideways\ntables 3\nvalue 99999999999\n",
            "# a comment\n\nkind -128\nstart 127\narea -128 127\r\n",
            "seats 2\nplayer 1 A 0\nplayer 2 B 0\ndeal 0 18 self 0102030405060708\ndeal 1 18 self next mover\nrelay 21 others\n"
            "reply 64 : 40 mover\nreply 64 at 3 as 24 all : 00000000 next\nreply 49 as 51 all win : 00000005 FFFFFFFF\n",
            "deal 5 AA\ndeal 0\ndeal 1 ABC\nreply 21 at 0 : 00\nreply 21 upward : 00\nreply 21 all\nreply 63 others bare :\n"
            "reply 21 at 2 as 22 sender bare win : self next mover 0C\n",
            "seats 5\nkind 22\nseat-players dice\nseat-delay 0\nserver dice\nseat-players chess\nseat-delay -1\nserver five\nseat-players\n",
            "seats 4\nkind 3\nseat-players shedding\nserver shedding\nseat-delay 600001\n",
        };
        int index = 0;
        for (const char* table : tables)
            SeedText("table" + std::to_string(index++), table);
    }

    // ---- Script fields -----------------------------------------------------------------------

    // Layouts of every form, written with values in every part (the separator 0xFF, then the
    // stream as the write transfer writes it).
    void ScriptFieldSeeds()
    {
        StagedScriptFields values = {};
        values.flag = true;
        values.small = 200;
        values.number = -7;
        values.single = 1.5f;
        values.precise = 2.5;
        values.text = "abc";
        values.v3 = Vector3f(1, 2, 3);
        values.v4 = {4, 5, 6, 7};
        values.color32.rgba = 0x04030201;
        values.mask.bits = 0xff00;
        values.reference.instanceID = 12;
        values.offset = RectOffset{1, 2, 3, 4};
        values.style.m_Name = "style";
        values.style.m_FontSize = 11;
        values.bytes = {1, 2, 3, 4, 5};
        values.flags = {1, 0, 1};
        values.numbers = {10, 11, 12};
        values.singles = {0.25f};
        values.texts = {"one", "", "three"};
        values.points = {Vector3f(1, 1, 1)};
        values.matrices.resize(1);
        values.colors = {{0x01020304}};
        values.references = {{3}, {0}};
        values.offsets = {RectOffset{5, 6, 7, 8}};
        values.styles.resize(2);
        values.styles[1].m_Name = "second";

        std::vector<std::vector<uint8_t>> layouts = {{}, {0, 1, 2, 5}, {18}, {29, 28}, {5, 23, 19, 20, 0}};
        std::vector<uint8_t> all;
        for (int form = 0; form < kScriptFieldFormCount; ++form)
            all.push_back(static_cast<uint8_t>(form));
        layouts.push_back(all);
        int index = 0;
        for (const std::vector<uint8_t>& layout : layouts)
        {
            std::vector<StagedScriptFields> staged(layout.size(), values);
            dynamic_array<uint8_t> data(kMemDynamicArray);
            MemoryCacheWriter cacher(data);
            BinaryWriteTransfer transfer(0);
            transfer.GetCachedWriter().InitWrite(cacher);
            TransferScriptFieldForms(transfer, layout, staged);
            transfer.GetCachedWriter().CompleteWriting();
            Bytes bytes(layout.begin(), layout.end());
            bytes.push_back(0xFF);
            bytes.insert(bytes.end(), data.begin(), data.end());
            Seed("layout" + std::to_string(index++), bytes);
        }
    }
}

namespace
{
    // ---- HTTP response headers -----------------------------------------------------------------

    // The head of each response the download tests' server writes (up to the empty line).
    void URLCredentialSeeds()
    {
        const char* urls[] = {
            "http://user:secret@127.0.0.1:8080/private",
            "https://name@host/path?q=a@b",
            "http://host/a@b",
            "user:pw@host",
            "ftp://:@/",
        };
        int index = 0;
        for (const char* url : urls)
            SeedText("url" + std::to_string(index++), url);
    }

    // Packets a master server sends: a host list (a good row, one without a port, one with an
    // odd address column), an identifier, a redirect, a message, queries and row updates.
    void MasterServerPacketSeeds()
    {
        auto bytesOf = [](const BitStream& stream) {
            return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
        };
        DataTable table = masterpeer::MakeHostListTable();
        for (int i = 0; i < 3; ++i)
        {
            DataTableRow& row = table.AddRow(static_cast<uint32_t>(i + 1));
            row.cells[5].SetBytes("Game", 4);
            if (i != 1)
                row.cells[10].SetNumeric(25000 + i);
            const std::string addresses = i == 2 ? std::string(20, '1') : std::string("10.0.0.1\0\0\0\0\0\0\0\0", 16);
            row.cells[9].SetBytes(addresses.data(), addresses.size());
            row.cells[11].SetBytes("comment", 7);
            row.cells[12].SetBytes("127.0.0.1:25000", 15);
        }
        BitStream reply;
        reply.WriteUInt8(ID_DATABASE_QUERY_REPLY);
        table.Serialize(reply);
        Seed("host_list", bytesOf(reply));
        Seed("identifier", {200, 0, 0, 0, 7});
        BitStream redirect;
        redirect.WriteUInt8(201);
        redirect.WriteAddress(SystemAddress {0x7F000001, 23467});
        redirect.WriteAddress(SystemAddress {0x7F000001, 50005});
        Seed("redirect", bytesOf(redirect));
        Seed("message", {202, 0, 0, 0, 5, 'h', 'e', 'l', 'l', 'o'});
        Seed("events", {20});
        BitStream query;
        query.WriteUInt8(ID_DATABASE_QUERY_REQUEST);
        query.WriteUInt8(3);
        query.WriteBytes("\2\0\0", 3);
        query.WriteString("Game type");
        query.WriteString("");
        query.WriteUInt8(0);
        query.WriteUInt32(0);
        Seed("query", bytesOf(query));
        BitStream update;
        update.WriteUInt8(ID_DATABASE_UPDATE_ROW);
        update.WriteUInt8(3);
        update.WriteBytes("\2\0\0", 3);
        update.WriteString("Game type");
        update.WriteString("");
        update.WriteUInt8(1);
        update.WriteUInt8(0);
        update.WriteUInt32(0);
        update.WriteUInt16(1);
        DataTableUpdateCell cell;
        cell.columnName = "Port";
        cell.cell.SetNumeric(25000);
        WriteUpdateCell(update, cell);
        Seed("update", bytesOf(update));
    }

    void ResponseHeaderSeeds()
    {
        const std::string responses[] = {
            RecordingHttpServer::Response(200, "OK", "body", {"Content-Type: text/plain; charset=utf-8", "X-Empty:"}),
            RecordingHttpServer::Response(302, "Found", "", {"Location: /data"}) + RecordingHttpServer::Response(200, "OK", "x", {"Set-Cookie: a=1"}),
            RecordingHttpServer::Response(404, "Not Found", "page"),
            RecordingHttpServer::Response(204, "No Content", ""),
        };
        int index = 0;
        for (const std::string& response : responses)
        {
            std::string head;
            for (size_t start = 0; start < response.size();)
            {
                const size_t end = response.find("\r\n\r\n", start);
                if (end == std::string::npos)
                    break;
                head += response.substr(start, end + 4 - start);
                // A second response follows the first one's body.
                const size_t next = response.find("HTTP/", end);
                if (next == std::string::npos)
                    break;
                start = next;
            }
            SeedText("response" + std::to_string(index++), head);
        }
    }
}

// Encoded audio of each kind the kit decodes, behind the fuzz target's two option bytes.
void AudioDecoderSeeds()
{
    const std::vector<float> mono = AudioFixtures::Sine(600, 1, 22050, 440.0f);
    const std::vector<float> stereo = AudioFixtures::Sine(300, 2, 22050, 440.0f);
    const struct
    {
        const char* name;
        uint8_t option;
        std::vector<uint8_t> bytes;
    } seeds[] = {
        {"wav16", 0x04, AudioFixtures::Wav(mono, 1, 22050, 16)},
        {"wav8_stream", 0x05, AudioFixtures::Wav(stereo, 2, 22050, 8)},
        {"wav24", 0x00, AudioFixtures::Wav(mono, 1, 22050, 24)},
        {"wavfloat", 0x03, AudioFixtures::Wav(mono, 1, 22050, 32, true)},
        {"aiff", 0x08, AudioFixtures::Aiff16(stereo, 2, 22050)},
        {"mpeg", 0x0C, AudioFixtures::Mpeg(AudioFixtures::Sine(2304, 1, 22050, 440.0f), 1, 22050)},
        {"module", 0x10, AudioFixtures::TrackerModule()},
        {"module_stream", 0x01, AudioFixtures::TrackerModule()},
        {"raw", 0x22, std::vector<uint8_t>(mono.size() * 2, 0x40)},
        // A 2-KB module that plays for 26 minutes: refused as a sample from its length.
        {"module_too_long", 0x10, AudioFixtures::SlowTrackerModule(10)},
    };
    for (const auto& seed : seeds)
    {
        std::vector<uint8_t> input = {seed.option, 0};
        input.insert(input.end(), seed.bytes.begin(), seed.bytes.end());
        Seed(seed.name, input);
    }
}

// Stored forms of clips written through the clip's own writer, behind the fuzz target's three
// option bytes: WAVs of each sample width whose stored "m_Format" says another width (what once made
// sample access overrun the kit's buffer or the caller's array), agreeing ones, a module, a clip
// streamed from memory and a module too long to decode.
void AudioClipSeeds()
{
    const std::vector<float> mono = AudioFixtures::Sine(40, 1, 22050, 440.0f);
    const std::vector<float> stereo = AudioFixtures::Sine(20, 2, 22050, 440.0f);
    const struct
    {
        const char* name;
        uint8_t steps, access, mixer;
        std::vector<uint8_t> image;
        int type, format, loadMode;
    } seeds[] = {
        {"wav8_stored_16", 0x03, 0x85, 0, AudioFixtures::Wav(mono, 1, 22050, 8), 20, 2, 0},
        {"wav8_stored_float_stereo", 0x03, 0x45, 0, AudioFixtures::Wav(stereo, 2, 22050, 8), 20, 5, 0},
        {"wav24_stored_8", 0x03, 0x85, 0, AudioFixtures::Wav(mono, 1, 22050, 24), 20, 1, 0},
        {"wav24_stored_16", 0x0F, 0x45, 1, AudioFixtures::Wav(stereo, 2, 22050, 24), 20, 2, 0},
        {"float_stored_8", 0x03, 0x85, 0, AudioFixtures::Wav(mono, 1, 22050, 32, true), 20, 1, 0},
        {"float_stored_16", 0x1F, 0x45, 1, AudioFixtures::Wav(stereo, 2, 22050, 32, true), 20, 2, 0},
        {"wav16", 0x7F, 0x44, 1, AudioFixtures::Wav(mono, 1, 22050, 16), 20, 0, 0},
        {"wav16_stream_in_memory", 0x3F, 0x04, 1, AudioFixtures::Wav(mono, 1, 22050, 16), 14, 0, 1},
        {"module_playing_reloaded", 0xFF, 0x10, 1, AudioFixtures::TrackerModule(), 12, 0, 0},
        {"module_too_long", 0x07, 0x04, 1, AudioFixtures::SlowTrackerModule(10), 12, 0, 0},
    };
    for (const auto& seed : seeds)
    {
        AudioClip* clip = static_cast<AudioClip*>(CreateObjectOfClass(ClassID(AudioClip), 0, kMemBaseObject, kCreateObjectDefault));
        clip->Reset();
        clip->SetName(seed.name);
        clip->SetAudioData(seed.image.data(), seed.image.size(), seed.type, seed.format, false, seed.loadMode);
        dynamic_array<uint8_t> stream(kMemDynamicArray);
        WriteObjectToVector(*clip, stream, 0);
        DeleteObjectWithLabel(clip);
        std::vector<uint8_t> input = {seed.steps, seed.access, seed.mixer};
        input.insert(input.end(), stream.begin(), stream.end());
        Seed(seed.name, input);
    }
}

// Stored forms of audio sources (as data copied onto a component, without "m_GameObject") and
// of audio managers, written by their own transfer, behind the fuzz target's option byte.
void AudioSettingsSeeds()
{
    auto write = [](const std::string& name, uint8_t option, Object& object, uint32_t flags) {
        dynamic_array<uint8_t> stream(kMemDynamicArray);
        WriteObjectToVector(object, stream, flags);
        std::vector<uint8_t> input = {option};
        input.insert(input.end(), stream.begin(), stream.end());
        Seed(name, input);
    };
    const struct
    {
        const char* name;
        uint8_t option;
        int rolloffMode;
        float minDistance, maxDistance, volume, pitch;
        int priority;
        bool customCurves;
    } sources[] = {
        {"source_default", 0x04, 0, 1.0f, 500.0f, 1.0f, 1.0f, 128, false},
        {"source_linear_equal_distances", 0x06, 1, 5.0f, 5.0f, 0.5f, -2.0f, 0, false},
        {"source_custom_curves", 0x0A, 2, 2.0f, 30.0f, 0.25f, 3.0f, 255, true},
        {"source_no_attenuation", 0x0C, 7, 0.0f, 0.0f, 0.0f, 0.5f, 17, false},
    };
    for (const auto& each : sources)
    {
        AudioSource* source = static_cast<AudioSource*>(CreateObjectOfClass(ClassID(AudioSource), 0, kMemBaseObject, kCreateObjectDefault));
        source->Reset();
        source->SetRolloffMode(each.rolloffMode);
        source->SetMinDistance(each.minDistance);
        source->SetMaxDistance(each.maxDistance);
        source->SetVolume(each.volume);
        source->SetPitch(each.pitch);
        source->SetPriority(each.priority);
        if (each.customCurves)
        {
            const Keyframe rolloff[] = {Keyframe(0.0f, 1.0f), Keyframe(0.3f, 0.8f), Keyframe(1.0f, 0.0f)};
            source->GetRolloffCustomCurve().Assign(rolloff, rolloff + 3);
            const Keyframe pan[] = {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)};
            source->GetPanLevelCustomCurve().Assign(pan, pan + 2);
            const Keyframe spread[] = {Keyframe(0.0f, 0.5f), Keyframe(2.0f, 0.0f)};
            source->GetSpreadCustomCurve().Assign(spread, spread + 2);
        }
        write(each.name, each.option, *source, kTransferCopySerializedData);
        DeleteObjectWithLabel(source);
    }
    const struct
    {
        const char* name;
        uint8_t option;
        int speakerMode, dspBufferSize;
        float volume, rolloffScale, doppler;
    } managers[] = {
        {"manager_default", 0x05, 2, 0, 1.0f, 1.0f, 1.0f},
        {"manager_mono_rebuilds_the_kit", 0x07, 1, 512, 0.5f, 2.0f, 0.0f},
        {"manager_refused_buffer_size", 0x09, 3, 17, 1.0f, 1.0f, 1.0f},
        {"manager_quiet_far_rolloff", 0x0D, 2, 0, 0.0f, 10.0f, 5.0f},
    };
    for (const auto& each : managers)
    {
        AudioManager* manager = static_cast<AudioManager*>(CreateObjectOfClass(ClassID(AudioManager), 0, kMemBaseObject, kCreateObjectDefault));
        manager->Reset();
        manager->SetDefaultSpeakerMode(each.speakerMode);
        manager->SetDSPBufferSize(each.dspBufferSize);
        manager->SetVolume(each.volume);
        manager->SetRolloffScale(each.rolloffScale);
        manager->SetDopplerFactor(each.doppler);
        write(each.name, each.option, *manager, 0);
        DeleteObjectWithLabel(manager);
    }
}

// CompressedMeshSeeds.cpp
void CompressedMeshSeeds(const std::function<void(const std::string&, const std::vector<uint8_t>&)>& seed);

namespace
{
    // Navigation tiles as the data builder bakes them: a floor with a wall, two floors with an
    // off-mesh link between them.
    // Meshes cooked by the kit: a convex hull, a triangle mesh (flipped and 16-bit too), and each
    // cut short.
    void CookedMeshSeeds()
    {
        const std::vector<Vector3f> points = {{0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {2, 0, 2}, {1, 2, 1}};
        const std::vector<uint32_t> triangles = {0, 2, 1, 1, 2, 3, 0, 1, 4, 1, 3, 4};
        const std::vector<uint16_t> shortTriangles(triangles.begin(), triangles.end());
        auto seed = [](const char* name, const MemoryStream& stream) {
            const Bytes bytes(stream.GetBuffer(), stream.GetBuffer() + stream.GetLength());
            Seed(name, bytes);
            Seed(std::string(name) + "-cut", Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2)));
        };
        PhysicsConvexMeshDesc convex;
        convex.numVertices = static_cast<uint32_t>(points.size());
        convex.pointStrideBytes = sizeof(Vector3f);
        convex.points = points.data();
        convex.flags = kPhysicsConvexComputeHull;
        MemoryStream hull;
        g_Failed = g_Failed || !PhysicsCookConvexMesh(convex, hull);
        seed("convex-hull", hull);
        PhysicsTriangleMeshDesc mesh;
        mesh.numVertices = static_cast<uint32_t>(points.size());
        mesh.numTriangles = static_cast<uint32_t>(triangles.size() / 3);
        mesh.pointStrideBytes = sizeof(Vector3f);
        mesh.triangleStrideBytes = 3 * sizeof(uint32_t);
        mesh.points = points.data();
        mesh.triangles = triangles.data();
        MemoryStream plain;
        g_Failed = g_Failed || !PhysicsCookTriangleMesh(mesh, plain);
        seed("triangles", plain);
        mesh.flags = kPhysicsMeshFlipNormals | kPhysicsMesh16BitIndices;
        mesh.triangleStrideBytes = 3 * sizeof(uint16_t);
        mesh.triangles = shortTriangles.data();
        MemoryStream flipped;
        g_Failed = g_Failed || !PhysicsCookTriangleMesh(mesh, flipped);
        seed("triangles-flipped-16bit", flipped);
    }

    void NavMeshTileSeeds()
    {
        auto floor = [](std::vector<float>& vertices, std::vector<int>& triangles, float x0, float z0, float x1, float z1) {
            const float minimum[3] = {x0, -0.2f, z0};
            const float maximum[3] = {x1, 0.0f, z1};
            AppendBox(vertices, triangles, minimum, maximum);
        };
        std::vector<float> vertices;
        std::vector<int> triangles;
        std::vector<uint8_t> tile;
        floor(vertices, triangles, -10.0f, -10.0f, 10.0f, 10.0f);
        const float wallMin[3] = {-6.0f, 0.0f, -0.5f};
        const float wallMax[3] = {6.0f, 2.5f, 0.5f};
        AppendBox(vertices, triangles, wallMin, wallMax);
        if (BakeNavMeshTile(vertices, triangles, NavMeshBakeSettings(), {}, tile))
        {
            Seed("wall-floor", Bytes(tile.begin(), tile.end()));
            // The header changed in place: walkable radii the crowd cannot be sized by (refused),
            // the largest one taken, and the tile without its height mesh (user ID bit 0).
            dtMeshHeader header;
            std::memcpy(&header, tile.data(), sizeof(header));
            const float tileSize = std::min(header.bmax[0] - header.bmin[0], header.bmax[2] - header.bmin[2]);
            const struct
            {
                const char* name;
                float radius;
                unsigned userId;
            } kVariants[] = {
                {"wall-floor-radius-zero", 0.0f, 0}, {"wall-floor-radius-tiny", 3.7e-10f, 0},
                {"wall-floor-radius-huge", 26214.0f, 0}, {"wall-floor-radius-tile", tileSize, 0},
                {"wall-floor-no-height-mesh", header.walkableRadius, 1},
            };
            for (const auto& variant : kVariants)
            {
                dtMeshHeader changed = header;
                changed.walkableRadius = variant.radius;
                changed.userId = variant.userId;
                Bytes bytes(tile.begin(), tile.end());
                std::memcpy(bytes.data(), &changed, sizeof(changed));
                Seed(variant.name, bytes);
            }
        }
        else
            g_Failed = true;
        vertices.clear();
        triangles.clear();
        floor(vertices, triangles, -9.0f, -3.0f, -3.0f, 3.0f);
        floor(vertices, triangles, 3.0f, -3.0f, 9.0f, 3.0f);
        const std::vector<NavMeshBakeLink> links = {NavMeshBakeLink{{-3.8f, 0.0f, 0.0f}, {3.8f, 0.0f, 0.0f}, 0.5f}};
        if (BakeNavMeshTile(vertices, triangles, NavMeshBakeSettings(), links, tile))
            Seed("linked-islands", Bytes(tile.begin(), tile.end()));
        else
            g_Failed = true;
    }
}

int main(int argc, char** argv)
{
    const std::map<std::string, std::function<void()>> kinds = {
        {"serialized_file", SerializedFileSeeds}, {"persistent_load", PersistentLoadSeeds},
        {"container_streams", ContainerStreamSeeds}, {"glsl_fog", GLSLFogSeeds}, {"glsl_program", GLSLProgramSeeds},
        {"user_defaults", UserDefaultsSeeds}, {"texture2d", Texture2DSeeds}, {"mesh", MeshSeeds}, {"font", FontSeeds}, {"render_texture", RenderTextureSeeds},
        {"animation_clip", AnimationClipSeeds},
        {"clip_constant", ClipConstantSeeds},
        {"command_line", CommandLineSeeds},       {"secure_store", SecureStoreSeeds},       {"input_script", InputScriptSeeds}, {"game_peer_table", GamePeerTableSeeds},
        {"web_stream", WebStreamSeeds},           {"cache_info", CacheInfoSeeds},
        {"shader_text", ShaderTextSeeds},         {"response_headers", ResponseHeaderSeeds}, {"url_credentials", URLCredentialSeeds},
        {"master_server_packets", MasterServerPacketSeeds},
        {"texture_decompression", TextureDecompressionSeeds},
        {"script_fields", ScriptFieldSeeds},      {"encoded_images", EncodedImageSeeds},
        {"compressed_mesh", [] { CompressedMeshSeeds([](const std::string& name, const std::vector<uint8_t>& bytes) { Seed(name, bytes); }); }},
        {"rich_text", RichTextSeeds},             {"font_faces", FontFaceSeeds},
        {"glyph_packing", GlyphPackingSeeds},     {"text_editor", TextEditorSeeds},
        {"cache_folder", CacheFolderSeeds},       {"class_round_trip", ClassRoundTripSeeds},
        {"managers_frames", ManagersFrameSeeds},   {"component_use", ComponentUseSeeds},
        {"rakpeer_service", RakPeerServiceSeeds},
        {"storekit_script", StoreKitScriptSeeds}, {"purchase_reply", PurchaseReplySeeds},
        {"remote_notification", RemoteNotificationSeeds},
        {"audio_decoders", AudioDecoderSeeds},    {"audio_clip", AudioClipSeeds},
        {"audio_settings", AudioSettingsSeeds},
        {"navmesh_tile", NavMeshTileSeeds},       {"cooked_mesh", CookedMeshSeeds},
    };
    const auto kind = argc == 3 ? kinds.find(argv[1]) : kinds.end();
    if (kind == kinds.end())
    {
        std::fprintf(stderr, "usage: %s <kind> <folder>; kinds:", argv[0]);
        for (const auto& entry : kinds)
            std::fprintf(stderr, " %s", entry.first.c_str());
        std::fprintf(stderr, "\n");
        return 1;
    }
    g_Folder = argv[2];
    if (!CreateDirectoryRecursive(g_Folder))
    {
        std::fprintf(stderr, "%s: cannot create the folder %s\n", argv[0], g_Folder.c_str());
        return 1;
    }
    RegisterTestAssetClass();
    InitializeEngine();
    Object::InitializeInstanceIDCounter();
    kind->second();
    return g_Failed ? 1 : 0;
}
