/*
 * Writes player data folders for animation levels: a looping clip with events beside a script, a
 * cube animated by a clip or driven by a script, and a skinned square under an animator. Each
 * writer builds its objects in an ObjectStore, puts assets in the shared file and object
 * hierarchies in the level file, and writes to the folder only in its last statement, so an
 * earlier failure returns false with nothing written. Assets go into the file set before the
 * objects that refer to them, and a hierarchy is added once its components and children are in
 * place.
 */
#include "tools/databuilder/AnimationLevelDataBuilder.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/AnimationState.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Utilities/StringFunctions.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/PlaceholderObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/File.h"
#include "tools/databuilder/AnimationClipBuilder.h"
#include "tools/databuilder/LevelDataBuilder.h"
#include "tools/databuilder/LitSceneDataBuilder.h"
#include "tools/databuilder/PlayerDataBuilder.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace DataBuilder
{
    namespace
    {
        const float kAnimationLevelAmbient[3] = { 0.0f, 0.0f, 0.0f };

        AnimationClip* MakeEventLoopClip(ObjectStore& store)
        {
            AnimationClip* clip = static_cast<AnimationClip*>(store.MakeAsset(ClassID(AnimationClip), kAnimationLevelClip));
            if (clip == nullptr)
                return nullptr;
            clip->SetAnimationType(AnimationClip::kLegacyClip);
            clip->SetWrapMode(AnimationState::kWrapLoop);
            clip->SetSampleRate(60.0f);
            AnimationCurve curve;
            // x runs from 0 to 1 over the loop. Keyframe gives zero slopes, so the motion eases in
            // and out, then jumps back to 0 when the clip wraps.
            curve.AddKey(Keyframe(0.0f, 0.0f));
            curve.AddKey(Keyframe(kAnimationLevelClipLength, 1.0f));
            // The empty path binds the curve to the object that carries the Animation component.
            clip->SetCurve("", ClassID(Transform), PPtr<CurveScript>(), "m_LocalPosition.x", &curve);
            for (const AnimationLevelEvent& described : kAnimationLevelEvents)
            {
                // Every event calls Mark, so time, string and int are what tells them apart; the
                // level's script class has to offer a method of that name to receive them.
                AnimationEvent event;
                event.time = described.time;
                event.functionName = "Mark";
                event.data = described.stringParameter;
                event.intParameter = described.intParameter;
                clip->AddEvent(event);
            }
            return clip;
        }
    }

    // Builds the script and clip, then the level objects that refer to them, and returns false as
    // soon as something cannot be made. The class is recorded by its three name parts alone and
    // nothing here looks it up, so a wrong name does not make this call fail.
    bool WriteAnimationLevelPlayerData(const std::string& folder, const std::string& assemblyName, const std::string& nameSpace,
                                       const std::string& className)
    {
        ObjectStore store;
        FileSet files;
        const std::string level = "mainData", shared = "sharedassets0.assets";

        // The script asset in the stored form (the builder has no runtime to resolve it).
        PlaceholderScript* script = dynamic_cast<PlaceholderScript*>(store.MakeAsset(ClassID(MonoScript), className));
        AnimationClip* clip = MakeEventLoopClip(store);
        if (script == nullptr || clip == nullptr)
            return false;
        script->m_ClassName = className;
        script->m_Namespace = nameSpace;
        script->m_AssemblyName = assemblyName;
        if (!WriteSceneAssets(store, files, shared, { script, clip }) || !AddLevelManagers(store, files, level, kAnimationLevelAmbient, nullptr))
            return false;

        GameObject& cameraObject = store.MakeGameObject("Camera");
        Camera* camera = static_cast<Camera*>(store.AddComponent(cameraObject, ClassID(Camera)));
        if (camera == nullptr)
            return false;
        camera->SetClearFlags(Camera::kSolidColor);
        files.AddHierarchy(level, cameraObject);

        // The script first, so that it is there when the animation starts playing on load.
        GameObject& animated = store.MakeGameObject(kAnimationLevelObjectName);
        PlaceholderScriptComponent* component = dynamic_cast<PlaceholderScriptComponent*>(store.AddComponent(animated, ClassID(MonoBehaviour)));
        Animation* animation = static_cast<Animation*>(store.AddComponent(animated, ClassID(Animation)));
        if (component == nullptr || animation == nullptr)
            return false;
        component->m_Script = PPtr<Object>(script);
        // The same clip is the default and the only list entry; with automatic play on, it starts
        // without a call from the script.
        animation->SetClip(clip);
        animation->SetClips({ PPtr<AnimationClip>(clip) });
        animation->SetPlayAutomatically(true);
        files.AddHierarchy(level, animated);

        MainDataDescription mainData;
        mainData.levels = { "Levels/Animation.level" };
        // Describe comes after the last AddHierarchy because it has to cover all the level's
        // objects. The shared file is written only if the folder succeeded, so a false result here
        // can leave a partly written folder.
        return WritePlayerDataFolder(mainData, files.Describe(level), folder) && files.Write(shared, JoinPath(folder, shared));
    }

    // ---- The animated mesh level ------------------------------------------------------------

    namespace
    {
        // Draws "_Color" as it is, both faces, no lighting.
        const char kAnimatedMeshShader[] = "Shader \"Animated Mesh/Unlit\" { Properties { _Color (\"Main Color\", Color) = (1,1,1,1) }"
                                           " SubShader { Pass { Lighting Off Cull Off Color [_Color] } } }";

        // One curve through the keys' values (zero slopes, as Keyframe makes them).
        template<class Value>
        AnimationCurve CurveThroughKeys(Value value)
        {
            AnimationCurve curve;
            // One key per table entry, in table order; value picks the number, so curves of
            // constants get the same key times as the moving ones.
            for (const AnimatedMeshKey& key : kAnimatedMeshKeys)
                curve.AddKey(Keyframe(key.time, value(key)));
            return curve;
        }

        // Animates the cube's whole transform and its material colour from kAnimatedMeshKeys, one
        // curve per component. Components that do not move, such as the z position and the x and y
        // of the rotation, get constant curves too, so each vector and the quaternion are
        // complete. A rotation of 90 degrees gives 0.7071 for both z and w.
        AnimationClip* MakeMeshLoopClip(ObjectStore& store)
        {
            AnimationClip* clip = static_cast<AnimationClip*>(store.MakeAsset(ClassID(AnimationClip), kAnimatedMeshClip));
            if (clip == nullptr)
                return nullptr;
            clip->SetAnimationType(AnimationClip::kLegacyClip);
            clip->SetWrapMode(AnimationState::kWrapLoop);
            clip->SetSampleRate(60.0f);
            const PPtr<CurveScript> noScript;
            // Binds to the empty path, the object that holds the Animation. The curve goes in by
            // address and is a temporary in the calls below, so it exists only until each call's
            // statement ends.
            auto set = [&](int classID, const char* attribute, const AnimationCurve& curve) { clip->SetCurve("", classID, noScript, attribute, &curve); };
            set(ClassID(Transform), "m_LocalPosition.x", CurveThroughKeys([](const AnimatedMeshKey& k) { return k.x; }));
            set(ClassID(Transform), "m_LocalPosition.y", CurveThroughKeys([](const AnimatedMeshKey& k) { return k.y; }));
            set(ClassID(Transform), "m_LocalPosition.z", CurveThroughKeys([](const AnimatedMeshKey&) { return kAnimatedMeshDepth; }));
            // About +z: (0, 0, sin(a/2), cos(a/2)).
            const auto half = [](const AnimatedMeshKey& k) { return k.degrees * 0.5f * 3.14159265358979f / 180.0f; };
            set(ClassID(Transform), "m_LocalRotation.x", CurveThroughKeys([](const AnimatedMeshKey&) { return 0.0f; }));
            set(ClassID(Transform), "m_LocalRotation.y", CurveThroughKeys([](const AnimatedMeshKey&) { return 0.0f; }));
            set(ClassID(Transform), "m_LocalRotation.z", CurveThroughKeys([&](const AnimatedMeshKey& k) { return std::sin(half(k)); }));
            set(ClassID(Transform), "m_LocalRotation.w", CurveThroughKeys([&](const AnimatedMeshKey& k) { return std::cos(half(k)); }));
            set(ClassID(Transform), "m_LocalScale.x", CurveThroughKeys([](const AnimatedMeshKey& k) { return k.scaleX; }));
            set(ClassID(Transform), "m_LocalScale.y", CurveThroughKeys([](const AnimatedMeshKey& k) { return k.scaleY; }));
            set(ClassID(Transform), "m_LocalScale.z", CurveThroughKeys([](const AnimatedMeshKey&) { return 1.0f; }));
            set(ClassID(Material), "_Color.r", CurveThroughKeys([](const AnimatedMeshKey& k) { return k.color[0]; }));
            set(ClassID(Material), "_Color.g", CurveThroughKeys([](const AnimatedMeshKey& k) { return k.color[1]; }));
            set(ClassID(Material), "_Color.b", CurveThroughKeys([](const AnimatedMeshKey& k) { return k.color[2]; }));
            return clip;
        }
    }

    // The script asset of a level's script component (the name parts as a script asset records them).
    struct LevelScript
    {
        // References, not copies: the strings must outlive the struct, which holds because
        // WriteScriptedMeshPlayerData uses it only during one call.
        const std::string& assemblyName;
        const std::string& nameSpace;
        const std::string& className;
    };

    // The animated mesh level; with a script, the script drives the cube's Animation component.
    bool WriteMeshLevel(const std::string& folder, const LevelScript* levelScript)
    {
        // Both variants share the camera, cube and material. A null levelScript makes the loop
        // clip and plays it automatically; otherwise a script asset and component are added, no
        // clip is made and automatic play is off.
        ObjectStore store;
        FileSet files;
        const std::string level = "mainData", shared = "sharedassets0.assets";

        std::vector<Object*> assets;
        Mirel::Material* material = MakeShadedMaterial(store, "Animated Mesh", kAnimatedMeshShader, assets);
        AnimationClip* clip = levelScript == nullptr ? MakeMeshLoopClip(store) : nullptr;
        PlaceholderScript* script = nullptr;
        if (levelScript != nullptr)
        {
            script = dynamic_cast<PlaceholderScript*>(store.MakeAsset(ClassID(MonoScript), levelScript->className));
            if (script == nullptr || material == nullptr)
                return false;
            script->m_ClassName = levelScript->className;
            script->m_Namespace = levelScript->nameSpace;
            script->m_AssemblyName = levelScript->assemblyName;
            assets.push_back(script);
        }
        // Stands for the built-in cube: only its reference is written.
        Object* cube = store.Make(ClassID(Mesh));
        const BuiltinResourceRow* cubeRow = FindBuiltinRow("Cube.fbx");
        // A null clip is an error only without a script, since the script variant never makes one.
        if (material == nullptr || (clip == nullptr && script == nullptr) || cube == nullptr || cubeRow == nullptr)
            return false;
        if (clip != nullptr)
            assets.push_back(clip);
        if (!WriteSceneAssets(store, files, shared, assets) || !AddLevelManagers(store, files, level, kAnimationLevelAmbient, nullptr))
            return false;

        GameObject& cameraObject = store.MakeGameObject("Camera");
        Camera* camera = static_cast<Camera*>(store.AddComponent(cameraObject, ClassID(Camera)));
        if (camera == nullptr)
            return false;
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(kAnimatedMeshBackground[0], kAnimatedMeshBackground[1], kAnimatedMeshBackground[2], 1.0f));
        // The orthographic size is half the view's height, so a value of 3 would show 6 units from
        // top to bottom.
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(kAnimatedMeshViewHalfHeight);
        camera->SetNear(0.1f);
        camera->SetFar(20.0f);
        files.AddHierarchy(level, cameraObject);

        GameObject& animated = store.MakeGameObject(kAnimatedMeshObjectName);
        const AnimatedMeshKey& first = kAnimatedMeshKeys[0];
        // Starts at the first key's position, so the cube is in place before the animation first
        // writes it; in the script variant it stays there until something moves it.
        animated.QueryComponent<Transform>()->SetPosition(Vector3f(first.x, first.y, kAnimatedMeshDepth));
        MeshFilter* filter = static_cast<MeshFilter*>(store.AddComponent(animated, ClassID(MeshFilter)));
        MeshRenderer* renderer = static_cast<MeshRenderer*>(store.AddComponent(animated, ClassID(MeshRenderer)));
        if (script != nullptr)
        {
            PlaceholderScriptComponent* component = dynamic_cast<PlaceholderScriptComponent*>(store.AddComponent(animated, ClassID(MonoBehaviour)));
            if (component == nullptr)
                return false;
            component->m_Script = PPtr<Object>(script);
        }
        Animation* animation = static_cast<Animation*>(store.AddComponent(animated, ClassID(Animation)));
        if (filter == nullptr || renderer == nullptr || animation == nullptr)
            return false;
        filter->SetSharedMesh(PPtr<Mesh>(static_cast<Mesh*>(cube)));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, Renderer::MaterialReference(material));
        if (clip != nullptr)
        {
            animation->SetClip(clip);
            animation->SetClips({ PPtr<AnimationClip>(clip) });
            animation->SetPlayAutomatically(true);
        }
        else
            animation->SetPlayAutomatically(false);
        files.AddHierarchy(level, animated);

        // The cube is in neither file, so its reference is added by hand. File indices count from
        // 1 and the size is read after push_back: with one external already listed, the built-in
        // file is number 2 and the cube becomes { 2, localFileID }. Reading the size earlier would
        // point at the file before it.
        SerializedFileDescription description = files.Describe(level);
        ExternalDescription builtin;
        builtin.pathName = kBuiltinResourcesPath;
        description.externals.push_back(builtin);
        description.references[cube->GetInstanceID()] = LocalIdentifier { static_cast<int32_t>(description.externals.size()), cubeRow->localFileID };

        MainDataDescription mainData;
        mainData.levels = { "Levels/AnimatedMesh.level" };
        return WritePlayerDataFolder(mainData, description, folder) && files.Write(shared, JoinPath(folder, shared));
    }

    // The clip variant: a null script makes WriteMeshLevel animate the cube with its own loop
    // clip.
    bool WriteAnimatedMeshPlayerData(const std::string& folder)
    {
        return WriteMeshLevel(folder, nullptr);
    }

    // Writes a character with an Animator, one bone below it, and a skinned square in a hierarchy
    // of its own that follows the bone. The animator is given no clip here; the level clips are
    // only placed in the same file.
    bool WriteAnimatorPlayerData(const std::string& folder)
    {
        ObjectStore store;
        FileSet files;
        const std::string level = "mainData", shared = "sharedassets0.assets";

        std::vector<Object*> assets;
        // The colour is printed into the shader text with six decimals, so the shader needs no
        // property and the material no colour.
        const std::string shader = FormatString("Shader \"Animator/Unlit\" { SubShader { Pass { Lighting Off Cull Off Color (%.6f,%.6f,%.6f,1) } } }",
                                                kAnimatorSquareColor[0], kAnimatorSquareColor[1], kAnimatorSquareColor[2]);
        Mirel::Material* material = MakeShadedMaterial(store, "Animator Square", shader, assets);
        // Centred on the origin: a side of 2 gives corners at -1 and 1. All corners lie at z 0 and
        // the normal is -z.
        const float h = kAnimatorSquareSide * 0.5f;
        const Vector3f corners[4] = { { -h, -h, 0 }, { -h, h, 0 }, { h, h, 0 }, { h, -h, 0 } };
        Mesh* square = MakeQuadMeshAsset(store, "Animator Square", corners, Vector3f(0, 0, -1));
        if (material == nullptr || square == nullptr)
            return false;
        // Full weight on bone 0 for all four corners, so the square moves rigidly with the bone.
        const BoneInfluence influence = { { 1, 0, 0, 0 }, { 0, 0, 0, 0 } };
        const BoneInfluence influences[4] = { influence, influence, influence, influence };
        if (!square->SetBoneWeights(influences, 4))
            return false;
        // One bind pose for the one bone in SetBones below; the two counts have to agree. Identity
        // takes mesh space as bone space, so the square is centred on the bone.
        square->SetBindposes(&Matrix4x4f::identity, 1);
        assets.push_back(square);
        if (!WriteSceneAssets(store, files, shared, assets) || !AddLevelManagers(store, files, level, kAnimationLevelAmbient, nullptr))
            return false;

        GameObject& cameraObject = store.MakeGameObject("Camera");
        Camera* camera = static_cast<Camera*>(store.AddComponent(cameraObject, ClassID(Camera)));
        if (camera == nullptr)
            return false;
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(kAnimatedMeshBackground[0], kAnimatedMeshBackground[1], kAnimatedMeshBackground[2], 1.0f));
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(kAnimatedMeshViewHalfHeight);
        camera->SetNear(0.1f);
        camera->SetFar(20.0f);
        files.AddHierarchy(level, cameraObject);

        GameObject& character = store.MakeGameObject(kAnimatorCharacterName);
        character.QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, kAnimatedMeshDepth));
        Animator* animator = static_cast<Animator*>(store.AddComponent(character, ClassID(Animator)));
        GameObject& boneObject = store.MakeGameObject(kAnimatorBoneName);
        Transform* bone = boneObject.QueryComponent<Transform>();
        // Parented before AddHierarchy(level, character), which is what carries the bone into the
        // file; the bone is never added by itself.
        bone->SetParent(character.QueryComponent<Transform>(), 0);
        // A separate root, so it is added to the level on its own. Its transform stays put while
        // the bone moves the vertices.
        GameObject& skin = store.MakeGameObject("Animator Skin");
        SkinnedMeshRenderer* renderer = static_cast<SkinnedMeshRenderer*>(store.AddComponent(skin, ClassID(SkinnedMeshRenderer)));
        if (animator == nullptr || renderer == nullptr)
            return false;
        // Always animating, together with updating off screen below, keeps the pose current even
        // when the square is out of view.
        animator->SetCullingMode(Animator::kCullingAlwaysAnimate);
        // Root motion moves the character itself; the bone is its child, so the square goes along.
        animator->SetApplyRootMotion(true);
        renderer->SetMesh(square);
        // Entry 0 is the bone that the influences name by index.
        renderer->SetBones({ PPtr<Transform>(bone) });
        renderer->SetQuality(1);
        renderer->SetUpdateWhenOffscreen(true);
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, Renderer::MaterialReference(material));
        files.AddHierarchy(level, character);
        files.AddHierarchy(level, skin);
        // The first level's clips too, which the player's test build can play on the animator.
        AddLevelAnimationClips(store, files, level);

        MainDataDescription mainData;
        mainData.levels = { "Levels/Animator.level" };
        return WritePlayerDataFolder(mainData, files.Describe(level), folder) && files.Write(shared, JoinPath(folder, shared));
    }

    // The script variant: hands the class's names to WriteMeshLevel, whose cube then waits for
    // that script to drive its Animation. The struct only borrows the three strings for this call.
    bool WriteScriptedMeshPlayerData(const std::string& folder, const std::string& assemblyName, const std::string& nameSpace,
                                     const std::string& className)
    {
        const LevelScript script = { assemblyName, nameSpace, className };
        return WriteMeshLevel(folder, &script);
    }
}
