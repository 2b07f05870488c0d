/*
 * Builds two small scenes in memory and writes them out as a player data folder. One ObjectStore
 * makes the objects and one FileSet records which file each belongs to; nothing reaches the disk
 * until both levels, the script holder and the resources are in place. The script asset and its
 * component are handled as placeholder types, so class names are stored as plain text and no
 * managed class is looked up. The main data file goes out through WritePlayerDataFolder, the other
 * files one by one after it.
 */
#include "tools/databuilder/ScriptLevelDataBuilder.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/PlaceholderObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Utilities/File.h"
#include "tools/databuilder/GameResourcesBuilder.h"
#include "tools/databuilder/LevelDataBuilder.h"
#include "tools/databuilder/LitSceneDataBuilder.h"
#include "tools/databuilder/PlayerDataBuilder.h"

#include <vector>

namespace DataBuilder
{
    namespace
    {
        // Black ambient, passed for both levels, so their level managers get the same lighting
        // input.
        const float kNoAmbient[3] = { 0.0f, 0.0f, 0.0f };

        // Makes a game object with a camera, sets it to clear to the solid background and files it
        // under the level. Null means the component could not be made; the object is then in the
        // store but in no file.
        GameObject* AddClearingCamera(ObjectStore& store, FileSet& files, const std::string& level, const std::string& name)
        {
            GameObject& cameraObject = store.MakeGameObject(name);
            Camera* camera = static_cast<Camera*>(store.AddComponent(cameraObject, ClassID(Camera)));
            if (camera == nullptr)
                return nullptr;
            camera->SetClearFlags(Camera::kSolidColor);
            const float* b = kScriptLevelBackground;
            camera->SetBackgroundColor(ColorRGBAf(b[0], b[1], b[2], 1.0f));
            files.AddHierarchy(level, cameraObject);
            return &cameraObject;
        }
    }

    // Gives up at the first step that fails. A failure while writing can leave some files already
    // in the folder, so a false result means the folder is not usable.
    bool WriteScriptLevelPlayerData(const std::string& folder, const std::string& assemblyName, const std::string& nameSpace,
                                    const std::string& className, bool inFirstLevel)
    {
        ObjectStore store;
        FileSet files;
        const std::string first = "mainData", firstShared = "sharedassets0.assets";
        const std::string second = "level0", secondShared = "sharedassets1.assets";

        // The script asset in the stored form (the builder has no runtime to resolve it).
        PlaceholderScript* script = dynamic_cast<PlaceholderScript*>(store.MakeAsset(ClassID(MonoScript), className));
        // The cast also gives null when the factory made something other than a placeholder, as it
        // does once the real scripting classes are registered.
        if (script == nullptr)
            return false;
        script->m_ClassName = className;
        script->m_Namespace = nameSpace;
        script->m_AssemblyName = assemblyName;

        // Exactly one of the two lists holds the script, so its asset lies in the shared assets of
        // the level that uses it: sharedassets0.assets with inFirstLevel, otherwise
        // sharedassets1.assets.
        const std::vector<Object*> firstAssets = inFirstLevel ? std::vector<Object*>{ script } : std::vector<Object*>{};
        const std::vector<Object*> secondAssets = inFirstLevel ? std::vector<Object*>{} : std::vector<Object*>{ script };
        if (!WriteSceneAssets(store, files, firstShared, firstAssets) || !AddLevelManagers(store, files, first, kNoAmbient, nullptr) ||
            AddClearingCamera(store, files, first, "Camera") == nullptr)
            return false;
        if (!WriteSceneAssets(store, files, secondShared, secondAssets) || !AddLevelManagers(store, files, second, kNoAmbient, nullptr) ||
            AddClearingCamera(store, files, second, "Camera") == nullptr)
            return false;
        // The holder is made once, after both cameras, and joins just one of the levels below.
        GameObject& holder = store.MakeGameObject(kScriptLevelObjectName);
        PlaceholderScriptComponent* component = dynamic_cast<PlaceholderScriptComponent*>(store.AddComponent(holder, ClassID(MonoBehaviour)));
        if (component == nullptr)
            return false;
        component->m_Script = PPtr<Object>(script);
        // This choice must agree with the asset lists above, so that the component and its script
        // asset belong to the same level.
        files.AddHierarchy(inFirstLevel ? first : second, holder);

        // The game's resources, and an empty text asset for the scripts that load one.
        ResourceManager* resources = AddGameResources(store, files, first);
        if (resources == nullptr || !AddTextResource(store, files, *resources, kScriptLevelEmptyResource, ""))
            return false;

        MainDataDescription mainData;
        mainData.levels = { "Levels/Empty.level", "Levels/Script.level" };
        // The resource manager comes from AddGameResources, which was given the first file, so its
        // slot is left out of the managers described here.
        mainData.omittedSlots.insert(kResourceManagerSlot);
        if (!WritePlayerDataFolder(mainData, files.Describe(first), folder))
            return false;
        // mainData is missing from this list because WritePlayerDataFolder has already been handed
        // its description.
        for (const std::string& file : { firstShared, second, secondShared, std::string(kGameResourcesFile) })
            if (!files.Write(file, JoinPath(folder, file)))
                return false;
        return true;
    }
}
