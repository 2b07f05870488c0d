#include "tools/databuilder/GUISceneDataBuilder.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/PlaceholderObject.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/File.h"
#include "tools/databuilder/LevelDataBuilder.h"
#include "tools/databuilder/LitSceneDataBuilder.h"
#include "tools/databuilder/PlayerDataBuilder.h"

#include <vector>

namespace DataBuilder
{
    bool WriteGUIScenePlayerData(const std::string& folder, bool gles11)
    {
        ObjectStore store;
        FileSet files;
        const std::string level = "mainData";
        const std::string shared = "sharedassets0.assets";

        // The script asset in the stored form (the builder has no runtime to resolve it).
        PlaceholderScript* script = dynamic_cast<PlaceholderScript*>(store.MakeAsset(ClassID(MonoScript), kGUISceneScriptClass));
        if (script == nullptr)
            return false;
        script->m_ClassName = kGUISceneScriptClass;
        script->m_Namespace = kGUISceneScriptNamespace;
        script->m_AssemblyName = kGUISceneScriptAssembly;
        const float noAmbient[3] = { 0.0f, 0.0f, 0.0f };
        if (!WriteSceneAssets(store, files, shared, { script }) || !AddLevelManagers(store, files, level, noAmbient, nullptr) ||
            AddPlayerScreen(store, files, level, shared) == nullptr)
            return false;

        GameObject& holder = store.MakeGameObject("GUI Scene Script");
        PlaceholderScriptComponent* component = dynamic_cast<PlaceholderScriptComponent*>(store.AddComponent(holder, ClassID(MonoBehaviour)));
        if (component == nullptr)
            return false;
        component->m_Script = PPtr<Object>(script);
        files.AddHierarchy(level, holder);

        MainDataDescription mainData;
        mainData.levels = { "Levels/GUI.level" };
        mainData.configureManager = [gles11](Object& manager) {
            if (manager.GetClassID() == ClassID(PlayerSettings))
                static_cast<PlayerSettings&>(manager).SetTargetGlesGraphics(gles11 ? 0 : 1);
        };
        return WritePlayerDataFolder(mainData, files.Describe(level), folder) && files.Write(shared, JoinPath(folder, shared));
    }
}
