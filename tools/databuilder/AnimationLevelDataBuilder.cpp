#include "tools/databuilder/AnimationLevelDataBuilder.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PlaceholderObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Utilities/File.h"
#include "tools/databuilder/LevelDataBuilder.h"
#include "tools/databuilder/LitSceneDataBuilder.h"
#include "tools/databuilder/PlayerDataBuilder.h"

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
            curve.AddKey(Keyframe(0.0f, 0.0f));
            curve.AddKey(Keyframe(kAnimationLevelClipLength, 1.0f));
            clip->SetCurve("", ClassID(Transform), PPtr<CurveScript>(), "m_LocalPosition.x", &curve);
            for (const AnimationLevelEvent& described : kAnimationLevelEvents)
            {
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
        animation->SetClip(clip);
        animation->SetClips({ PPtr<AnimationClip>(clip) });
        animation->SetPlayAutomatically(true);
        files.AddHierarchy(level, animated);

        MainDataDescription mainData;
        mainData.levels = { "Levels/Animation.level" };
        return WritePlayerDataFolder(mainData, files.Describe(level), folder) && files.Write(shared, JoinPath(folder, shared));
    }
}
