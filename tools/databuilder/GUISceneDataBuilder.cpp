/*
 * Builds two kinds of player Data folder in memory and writes them to disk: a scripted GUI scene
 * and a grid of GUI textures. Both functions create their objects in a local ObjectStore and use a
 * FileSet to sort them between the level and its shared assets file. Shared assets and level
 * managers come first, then the scene's game objects, then a description that sets the player's
 * graphics target. The folder path is used only in the final statement, so an earlier failure
 * returns false with the folder untouched.
 */
#include "tools/databuilder/GUISceneDataBuilder.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/PlaceholderObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/File.h"
#include "tools/databuilder/LevelDataBuilder.h"
#include "tools/databuilder/LitSceneDataBuilder.h"
#include "tools/databuilder/PlayerDataBuilder.h"

#include <string>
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
        // The cast gives null both for a null asset and for an object of another type, so this one
        // test covers both.
        if (script == nullptr)
            return false;
        script->m_ClassName = kGUISceneScriptClass;
        script->m_Namespace = kGUISceneScriptNamespace;
        script->m_AssemblyName = kGUISceneScriptAssembly;
        const float noAmbient[3] = { 0.0f, 0.0f, 0.0f };
        // The calls run left to right and stop at the first failure, so the managers and the first
        // screen are added only once the script has been accepted for the shared file.
        if (!WriteSceneAssets(store, files, shared, { script }) || !AddLevelManagers(store, files, level, noAmbient, nullptr) ||
            AddPlayerScreen(store, files, level, shared) == nullptr)
            return false;

        GameObject& holder = store.MakeGameObject("GUI Scene Script");
        PlaceholderScriptComponent* component = dynamic_cast<PlaceholderScriptComponent*>(store.AddComponent(holder, ClassID(MonoBehaviour)));
        if (component == nullptr)
            return false;
        // The component goes into the level while the script was handed over for the shared assets
        // file, so this reference crosses from one file to the other.
        component->m_Script = PPtr<Object>(script);
        files.AddHierarchy(level, holder);

        MainDataDescription mainData;
        mainData.levels = { "Levels/GUI.level" };
        // The static_cast checks nothing itself, so the class ID has to be tested first; other
        // managers pass through unchanged. A gles11 of true stores 0 and false stores 1.
        mainData.configureManager = [gles11](Object& manager) {
            if (manager.GetClassID() == ClassID(PlayerSettings))
                static_cast<PlayerSettings&>(manager).SetTargetGlesGraphics(gles11 ? 0 : 1);
        };
        // The shared file is written only after the folder has succeeded. If that second write
        // fails, the result is false although the folder already has content.
        return WritePlayerDataFolder(mainData, files.Describe(level), folder) && files.Write(shared, JoinPath(folder, shared));
    }

    bool WriteGUITexturesPlayerData(const std::string& folder, int count)
    {
        // Both bounds are inclusive: 1 and 10000 pass, while 0 and 10001 are turned away before
        // any object is made.
        if (count < 1 || count > kGUITextureGridMaximum)
            return false;
        ObjectStore store;
        FileSet files;
        const std::string level = "mainData";
        const std::string shared = "sharedassets0.assets";
        Texture2D* texture = MakePNGTexture(store, "Cell Texture", kGUITextureGridColour);
        const float noAmbient[3] = { 0.0f, 0.0f, 0.0f };
        if (texture == nullptr || !WriteSceneAssets(store, files, shared, { texture }) || !AddLevelManagers(store, files, level, noAmbient, nullptr))
            return false;

        GameObject& cameraObject = store.MakeGameObject("Main Camera");
        Camera* camera = static_cast<Camera*>(store.AddComponent(cameraObject, ClassID(Camera)));
        // A static_cast keeps a null pointer null, so the camera can still be tested here, before
        // its first use below.
        if (camera == nullptr || store.AddComponent(cameraObject, ClassID(GUILayer)) == nullptr)
            return false;
        camera->SetClearFlags(Camera::kSolidColor);
        const float* b = kPlayerScreenBackground;
        camera->SetBackgroundColor(ColorRGBAf(b[0], b[1], b[2], b[3]));
        files.AddHierarchy(level, cameraObject);
        for (int i = 0; i < count; ++i)
        {
            float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
            // With count 10 the grid has 4 columns, as the root 3.16 is rounded up, and cells of
            // 0.25. Index 5 falls in column 1, row 1: centre 0.375, 0.375 and size 0.2 by 0.2.
            GUITextureGridCell(i, count, x, y, width, height);
            GameObject& gameObject = store.MakeGameObject("Cell " + std::to_string(i));
            Transform* transform = gameObject.QueryComponent<Transform>();
            transform->SetLocalPosition(Vector3f(x, y, static_cast<float>(i)));
            transform->SetLocalScale(Vector3f(width, height, 1.0f));
            GUITexture* element = static_cast<GUITexture*>(store.AddComponent(gameObject, ClassID(GUITexture)));
            if (element == nullptr)
                return false;
            // All cells refer to the same texture object, so the shared file needs it once however
            // large count is.
            element->SetTexture(texture);
            files.AddHierarchy(level, gameObject);
        }

        MainDataDescription mainData;
        mainData.levels = { "Levels/GUITextures.level" };
        mainData.configureManager = [](Object& manager) {
            if (manager.GetClassID() == ClassID(PlayerSettings))
                static_cast<PlayerSettings&>(manager).SetTargetGlesGraphics(1);
        };
        return WritePlayerDataFolder(mainData, files.Describe(level), folder) && files.Write(shared, JoinPath(folder, shared));
    }
}
