#pragma once
// The player's engine, started once per test process over a Data folder written by the data
// builder (the player's own levels), with the first level loaded as the player loads it; and
// helpers to write further levels into that folder, load them through the preload manager and
// find what they made.
//
// The scripting side is faked: script messages to script components are recorded, a script
// component on a game object named "Terrain..." runs the built-in "Terrain" script, and the
// managed collections are counted.
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/GarbageCollect/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Misc/Player/PreloadLevelOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/Misc/GameObjectUtility/ScriptComponentServices.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/StringFunctions.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TempFolder.h"
#include "tools/databuilder/LevelDataBuilder.h"
#include "tools/databuilder/PlayerDataBuilder.h"
#include "tools/databuilder/TestAsset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace LevelTests
{
    // A script message a script component received.
    struct ScriptMessage
    {
        int32_t receiver;
        std::string message;
        int value;
    };

    inline std::vector<ScriptMessage>& ScriptMessages()
    {
        static std::vector<ScriptMessage> messages;
        return messages;
    }

    // What a test's scripts do when they receive a message (null: nothing).
    inline void (*&ScriptMessageReaction())(const ScriptMessage&)
    {
        static void (*reaction)(const ScriptMessage&) = nullptr;
        return reaction;
    }

    inline void RecordScriptMessage(Object* receiver, int messageID, MessageData& data)
    {
        ScriptMessages().push_back({ receiver->GetInstanceID(), GetMessageHandler().GetMessageName(messageID), data.GetInt() });
        if (ScriptMessageReaction() != nullptr)
            ScriptMessageReaction()(ScriptMessages().back());
    }

    inline bool ScriptHandlesEveryMessage(Object*, int, MessageData&) { return true; }

    // Script components on game objects named "Terrain..." run the built-in terrain script.
    class TerrainScriptBridge : public FakeScriptingBridge
    {
    public:
        int32_t GetScriptInstanceID(Object& scriptComponent) override
        {
            Component& component = static_cast<Component&>(scriptComponent);
            GameObject* gameObject = component.GetGameObjectPtr();
            if (gameObject == nullptr || std::strncmp(gameObject->GetName(), "Terrain", 7) != 0)
                return 0;
            Object* terrain = GetBuiltinResourceManager().GetResource(ClassID(MonoScript), "Terrain");
            return terrain != nullptr ? terrain->GetInstanceID() : 0;
        }
    };

    class CountingScriptServices : public NullScriptComponentServices
    {
    public:
        CountingScriptServices() { SetScriptComponentServices(this); }
        void CollectGarbage() override { ++collections; }
        int collections = 0;
    };

    struct PlayerEngine
    {
        TempFolder& application = NewProcessTempFolder();
        std::string data;
        bool started = false;
        // What the start printed and logged, the first level's load included.
        std::string console;
        std::vector<CapturedLog> log;
        int collectionsAtStart = 0;
        TerrainScriptBridge* bridge = nullptr;
        CountingScriptServices* services = nullptr;
    };

    // The engine, started once per process: the data builder tool writes the player's Data
    // folder as the build does, the engine starts over it as the player starts it, and the first
    // level ("mainData") is loaded.
    inline PlayerEngine& StartPlayerEngine()
    {
        static PlayerEngine* engine = [] {
            PlayerEngine* e = new PlayerEngine();
            e->data = e->application / "Data";
            CreateDirectoryRecursive(e->data);
            const std::string command = std::string("'") + MIREL_DATABUILDER_PATH + "' '" + e->data + "' > /dev/null";
            bool ok = std::system(command.c_str()) == 0;

            RegisterTestAssetClass();
            e->bridge = new TerrainScriptBridge();
            e->services = new CountingScriptServices();
            ConsoleCapture console;
            LogCapture log;
            ok = ok && PlayerInitEngineNoGraphics(e->data, e->application.Path());
            // Before the handler tables are built by the graphics half.
            RegisterAllMessagesHandler(ClassID(MonoBehaviour), &RecordScriptMessage, &ScriptHandlesEveryMessage);
            ok = ok && PlayerInitEngineGraphics();
            if (ok)
                PlayerLoadFirstLevel();
            // The loading thread keeps running between tests; it ends before the process's
            // statics (its clock among them) go.
            std::atexit([] { DestroyPreloadManager(); });
            e->started = ok;
            e->console = console.Stop();
            e->log = log.Entries();
            e->collectionsAtStart = e->services->collections;
            return e;
        }();
        return *engine;
    }

    inline std::vector<GameObject*> GameObjectsNamed(const std::string& name)
    {
        dynamic_array<Object*> all(kMemDynamicArray);
        Object::FindAllDerivedObjects(ClassID(GameObject), &all, true);
        std::vector<GameObject*> found;
        for (Object* object : all)
            if (name == object->GetName())
                found.push_back(static_cast<GameObject*>(object));
        return found;
    }

    inline GameObject* FindGameObject(const std::string& name)
    {
        const std::vector<GameObject*> found = GameObjectsNamed(name);
        return found.size() == 1 ? found[0] : nullptr;
    }

    inline std::set<int32_t> LiveInstanceIDs()
    {
        dynamic_array<int32_t> ids(kMemDynamicArray);
        Object::FindAllDerivedObjectIDs(ClassID(Object), &ids, false);
        return std::set<int32_t>(ids.begin(), ids.end());
    }

    inline int CountLive(int classID)
    {
        return Object::FindAllDerivedObjects(classID, nullptr, false);
    }

    // Loads a level through the preload manager and waits until it is integrated.
    inline void LoadLevelAndWait(const std::string& level, const std::string& shared, int index, LevelLoadMode mode)
    {
        PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(level, shared, index, mode, false);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        EXPECT_TRUE(operation->IsFinished());
        EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
        operation->Release();
    }

    // A file name of its own for each fixture of the process (the persistent manager keeps files
    // by path).
    inline std::string UniqueName(const std::string& stem)
    {
        static int s_Count = 0;
        return FormatString("%s-%d", stem.c_str(), ++s_Count);
    }

    inline bool Contains(const std::string& text, const std::string& part)
    {
        return text.find(part) != std::string::npos;
    }
}
