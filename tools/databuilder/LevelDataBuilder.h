#pragma once
// Levels and their shared assets, written with the engine's classes: game objects with their
// transforms and components, level managers and assets, in several files that reference each
// other.
//
// ObjectStore makes and owns the engine objects a fixture is written from. FileSet places them
// in files (path IDs) and writes the files together: a reference to an object of another file
// of the set becomes that file's external reference (listed in the order first referenced) and
// the object's path ID; a reference to an object outside the set is written as (0, 0).
//
// The class registry must be initialised.
#include "tools/databuilder/SerializedFileBuilder.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Component;
class GameObject;
class Object;
class Texture2D;
struct BuiltinResourceRow;

namespace DataBuilder
{
    // The built-in resources' row of that name (the resource manager's table), or null.
    const BuiltinResourceRow* FindBuiltinRow(const char* name);

    class ObjectStore
    {
    public:
        ObjectStore() = default;
        ObjectStore(const ObjectStore&) = delete;
        ObjectStore& operator=(const ObjectStore&) = delete;
        // Deletes every object made here, components before their game objects.
        ~ObjectStore();

        // A fresh object of the class with default values (Reset), or null (logged) when the
        // class makes no object.
        Object* Make(int classID);
        template<class T>
        T* Make() { return static_cast<T*>(Make(T::kClassID)); }
        // A named asset.
        Object* MakeAsset(int classID, const std::string& name);

        // An active game object with a Transform, under parent's transform when given.
        GameObject& MakeGameObject(const std::string& name, GameObject* parent = nullptr);
        // A component of the class attached to the game object; null (logged) when the class
        // makes no component.
        Component* AddComponent(GameObject& gameObject, int classID);

    private:
        std::vector<Object*> m_Objects;
    };

    class FileSet
    {
    public:
        // Places the object (not owned; it must outlive the writes) in the file. pathID 0 takes
        // the next path ID above the file's highest. Returns the path ID.
        int32_t Add(const std::string& file, Object* object, int32_t pathID = 0);
        // The game object, its components in order, then its children's hierarchies.
        void AddHierarchy(const std::string& file, GameObject& root);

        // The file's path ID of an object placed in it; 0 when it is not there.
        int32_t GetPathID(const std::string& file, const Object* object) const;
        // The file that holds the object, or "".
        std::string FindFile(const Object* object) const;

        // The file as it will be written: its objects, its externals (the other files of the set
        // it references) and how each reference to them is written. Tests may change it.
        SerializedFileDescription Describe(const std::string& file) const;
        // Writes the file to path (Describe, then WriteSerializedFile).
        bool Write(const std::string& file, const std::string& path) const;
        // Writes every file of the set into folder under its name.
        bool WriteAll(const std::string& folder) const;

        std::vector<std::string> GetFiles() const;

    private:
        struct Placed
        {
            Object* object;
            int32_t pathID;
        };
        std::map<std::string, std::vector<Placed>> m_Files;
    };

    // The first level's screen: a camera that clears to a solid colour and carries a GUI layer,
    // and two GUI textures, each a solid-colour PNG file decoded as the game decodes one
    // (Texture2D::LoadImage). Placement in fractions of the camera's pixel viewport (centre x,
    // centre y, width, height), y from the bottom; the second is half transparent and drawn over
    // the first where they overlap (its z is larger). Tests compare screenshots against these.
    struct PlayerScreenElement
    {
        const char* name;
        float x, y, z, width, height;
        uint8_t rgba[4]; // the texture's one colour
    };
    inline constexpr float kPlayerScreenBackground[4] = { 0.2f, 0.4f, 0.6f, 1.0f };
    inline constexpr PlayerScreenElement kPlayerScreenElements[2] = {
        { "Title", 0.4f, 0.6f, 0.0f, 0.5f, 0.25f, { 230, 40, 40, 255 } },
        { "Badge", 0.6f, 0.45f, 1.0f, 0.4f, 0.3f, { 250, 210, 30, 128 } },
    };

    // A 4 x 4 texture made from a solid-colour PNG file, decoded as the game decodes one
    // (Texture2D::LoadImage); null when it cannot be made.
    Texture2D* MakePNGTexture(ObjectStore& store, const std::string& name, const uint8_t rgba[4]);

    // Adds the screen above to the set: its camera and GUI textures into the level's file (after
    // what it holds), their textures into the shared-assets file. The camera's game object, or
    // null when the camera class makes no object.
    // texturesShown false: the GUI textures' game objects are stored inactive (the same objects,
    // so the path IDs after them stay), for a level whose behaviour draws the screen itself.
    GameObject* AddPlayerScreen(ObjectStore& store, FileSet& files, const std::string& level, const std::string& shared,
                                bool texturesShown = true);

    // The game's behaviour in the first level: a game object named kGameHostObjectName (the
    // game's SoundPlayer.AudioObjectName, GameHostName.h) with a camera that clears nothing (the
    // level's screen stays under what the game paints), an audio source and the script
    // component of the game's Game.Foundation.ScriptHost of GameScripts.dll.
    inline constexpr const char* kGameHostClass = "ScriptHost";
    inline constexpr const char* kGameHostNamespace = "Game.Foundation";
    inline constexpr const char* kGameHostAssembly = "GameScripts.dll";

    // The script class of the game's behaviour: the game's own, or, for a player test, a test
    // behaviour of a module the player loads itself (the assembly by file or full name).
    struct GameHostScript
    {
        const char* assembly;
        const char* nameSpace;
        const char* className;
    };
    inline constexpr GameHostScript kGameHost = { kGameHostAssembly, kGameHostNamespace, kGameHostClass };

    // The player's levels as the build ships them. Build settings' levels (given to the
    // "mainData" written with them), then per level: the file that holds it ("mainData" for the
    // first) and its shared-assets file ("sharedassets%d.assets").
    std::vector<std::string> PlayerLevelPaths();
    // Adds the player's levels to the set: level 0 into "mainData" (after the global managers'
    // path IDs), level 1 into "level0", level 2 into "level1", each with its level managers, a
    // scene of game objects with transforms, renderers and behaviours (the first level also has
    // its screen, above, and then the game's behaviour, last in its files), and its shared-assets
    // file (its PreloadData at path ID 1, its materials, lightmaps and meshes). Later levels
    // also use assets of the first level's shared file. The levels' script components use one
    // script asset, last in the first level's shared file: the engine module's MonoBehaviour
    // class itself, a script without callbacks.
    // gameHost: the behaviour's script class; null: the same levels without the game's
    // behaviour (the tests of the player's shell, which must not run the game).
    void AddPlayerLevels(ObjectStore& store, FileSet& files, const GameHostScript* gameHost = &kGameHost);
}
