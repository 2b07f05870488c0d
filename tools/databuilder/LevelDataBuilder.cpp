/*
 * Builds the player's levels in memory as engine objects, gives each a file and a path ID, and
 * works out how the files refer to one another. ObjectStore keeps the objects while FileSet holds
 * bare pointers to them, so the store must outlive each Describe or Write. AddPlayerLevels drives
 * the rest: shared assets first, then each level's managers and scene, then the additions to the
 * first level. References stay ordinary in-memory ones until Describe collects them, so they may
 * be set after an object is placed. The order of the Add calls, however, decides the automatic
 * path IDs.
 */
#include "tools/databuilder/LevelDataBuilder.h"

#include "Runtime/Misc/ResourceManager.h"

#include "tools/databuilder/AnimationClipBuilder.h"

#include "Runtime/BaseClasses/GameObjects/Component.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/GameObjects/PlaceholderObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/GfxDevice/Images/Image.h"
#include "Runtime/Graphics/ImageCodecs.h"
#include "Runtime/GfxDevice/Images/TextureFormat.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Serialize/Transfer/RemapTransfer.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"
#include "tools/databuilder/GameHostName.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace DataBuilder
{
    // A linear search by exact, case-sensitive name; the first match wins. The result points at
    // the table's row, not at a copy, and name must not be null because strcmp reads it.
    const BuiltinResourceRow* FindBuiltinRow(const char* name)
    {
        for (const BuiltinResourceRow& row : GetBuiltinResourceRows())
            if (std::strcmp(row.name, name) == 0)
                return &row;
        return nullptr;
    }

    namespace
    {
        // Every reference of an object, in transfer order.
        class ReferenceCollector : public GenerateIDFunctor
        {
        public:
            // Hands the ID back as it came, so collecting asks for no remapping. Null references
            // (0) are dropped. Repeats are kept: a renderer with one material in two slots reports
            // it twice.
            int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
            {
                if (instanceID != 0)
                    references.push_back(instanceID);
                return instanceID;
            }
            std::vector<int32_t> references;
        };

        // Lets the object's own remap transfer visit its references, so no class needs special
        // code here. Describe numbers the external files by the order of this list.
        std::vector<int32_t> ReferencesOf(Object& object)
        {
            ReferenceCollector collector;
            RemapTransfer transfer(0, false);
            transfer.SetGenerateIDFunctor(&collector);
            object.TransferRemapPPtr(transfer);
            return collector.references;
        }
    }

    // ---- ObjectStore ------------------------------------------------------------------------

    ObjectStore::~ObjectStore()
    {
        // Made after what they belong to (components after their game object, children after
        // their parent): the reverse order deletes them first.
        for (auto object = m_Objects.rbegin(); object != m_Objects.rend(); ++object)
            DeleteObjectWithLabel(*object);
    }

    Object* ObjectStore::Make(int classID)
    {
        Object* object = CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault);
        if (object == nullptr)
        {
            ErrorString("The data builder cannot make an object of class " + ClassIDToString(classID));
            return nullptr;
        }
        // The defaults are set before anything else touches the object. From the next line on the
        // store owns it, so callers must not delete it, even when they give up on it.
        object->Reset();
        m_Objects.push_back(object);
        return object;
    }

    // A null from Make is passed on; Make has already logged it.
    Object* ObjectStore::MakeAsset(int classID, const std::string& name)
    {
        Object* asset = Make(classID);
        if (asset != nullptr)
            asset->SetName(name.c_str());
        return asset;
    }

    // Parent, when given, must already have a Transform, as each game object made here does.
    GameObject& ObjectStore::MakeGameObject(const std::string& name, GameObject* parent)
    {
        GameObject* gameObject = static_cast<GameObject*>(Make(ClassID(GameObject)));
        gameObject->SetName(name.c_str());
        // Written as active. It only exists to be written: marked persistent, it never counts
        // as active in memory, so adding components wakes nothing.
        gameObject->SetIsPersistent(true);
        gameObject->SetSelfActiveInternal(true);
        // Added before any other component, so that the parent link below and callers that place
        // the object have a transform to work on.
        Transform* transform = static_cast<Transform*>(AddComponent(*gameObject, ClassID(Transform)));
        if (parent != nullptr)
        {
            Transform* parentTransform = parent->QueryComponent<Transform>();
            // The link is made by hand on both sides. The child's side records its parent; the
            // parent's list is what AddHierarchy walks, so a child missing from it would get no
            // path ID. Children keep the order in which they were made.
            transform->SetParentInternal(parentTransform);
            LazyObjectReference<Transform> child;
            child.SetObject(transform);
            parentTransform->GetChildrenInternal().push_back(child);
        }
        return *gameObject;
    }

    Component* ObjectStore::AddComponent(GameObject& gameObject, int classID)
    {
        Object* object = Make(classID);
        if (object == nullptr)
            return nullptr;
        // Checked before the static_cast, which would accept any object. A rejected object is not
        // attached but stays in the store, which deletes it at the end.
        if (!object->IsDerivedFrom(ClassID(Component)))
        {
            ErrorString("The data builder cannot add an object of class " + ClassIDToString(classID) + " to a game object");
            return nullptr;
        }
        Component* component = static_cast<Component*>(object);
        gameObject.AddComponentInternal(component);
        return component;
    }

    // ---- FileSet ----------------------------------------------------------------------------

    int32_t FileSet::Add(const std::string& file, Object* object, int32_t pathID)
    {
        // The first Add for a name creates the file's list; there is no separate step to open a
        // file.
        std::vector<Placed>& placed = m_Files[file];
        if (pathID == 0)
        {
            // Starts at 1 and ends one above the highest ID in use, leaving gaps unfilled: an
            // empty file gives 1, a file holding 2, 3 and 4 gives 5. A path ID given by the caller
            // is taken as it is, so the caller keeps those unique within the file.
            pathID = 1;
            for (const Placed& entry : placed)
                pathID = std::max(pathID, entry.pathID + 1);
        }
        placed.push_back(Placed { object, pathID });
        return pathID;
    }

    // Depth first, with each object taking the next path ID. If the file's highest is 10, a
    // "Ground" with Transform and renderer takes 11 to 13, and its child "Rock" with Transform,
    // renderer and behaviour takes 14 to 17. Components and children attached after this call are
    // not placed, so build the whole hierarchy first.
    void FileSet::AddHierarchy(const std::string& file, GameObject& root)
    {
        Add(file, &root);
        for (int i = 0; i < root.GetComponentCount(); ++i)
            Add(file, root.GetComponentPtrAtIndex(i));
        if (Transform* transform = root.QueryComponent<Transform>())
            for (int i = 0; i < transform->GetChildrenCount(); ++i)
                AddHierarchy(file, transform->GetChild(i)->GetGameObject());
    }

    int32_t FileSet::GetPathID(const std::string& file, const Object* object) const
    {
        // find rather than operator[], so that asking about an unknown file does not add an empty
        // one to the set. 0 can mean "not there" because automatic path IDs begin at 1.
        const auto found = m_Files.find(file);
        if (found == m_Files.end())
            return 0;
        for (const Placed& entry : found->second)
            if (entry.object == object)
                return entry.pathID;
        return 0;
    }

    // Files are searched in name order, so an object placed in several files reports the one whose
    // name sorts first.
    std::string FileSet::FindFile(const Object* object) const
    {
        for (const auto& [file, placed] : m_Files)
            for (const Placed& entry : placed)
                if (entry.object == object)
                    return file;
        return std::string();
    }

    SerializedFileDescription FileSet::Describe(const std::string& file) const
    {
        SerializedFileDescription description;
        // An unknown file gives an empty description, not an error.
        const auto found = m_Files.find(file);
        if (found == m_Files.end())
            return description;

        // Where every placed object of the other files lives.
        std::map<int32_t, std::pair<std::string, int32_t>> elsewhere;
        // Keyed by instance ID, the form in which ReferencesOf reports a target. emplace keeps the
        // first entry, so an object placed in two other files is referred to in the one whose name
        // sorts first.
        for (const auto& [otherFile, placed] : m_Files)
            if (otherFile != file)
                for (const Placed& entry : placed)
                    elsewhere.emplace(entry.object->GetInstanceID(), std::make_pair(otherFile, entry.pathID));

        // A sorted copy, since the order of Add calls is not that of the path IDs: a level's
        // PreloadData is added last but has path ID 1. The loop below meets references in this
        // order, so it also decides how the external files are numbered.
        std::vector<Placed> objects = found->second;
        std::stable_sort(objects.begin(), objects.end(), [](const Placed& a, const Placed& b) { return a.pathID < b.pathID; });
        std::map<std::string, int32_t> fileIDs;
        for (const Placed& entry : objects)
        {
            ObjectDescription object;
            object.pathID = entry.pathID;
            object.object = entry.object;
            description.objects.push_back(object);

            for (int32_t reference : ReferencesOf(*entry.object))
            {
                // Not found means that the target is in this same file or outside the set. Neither
                // needs an external file, so no entry is made for it.
                const auto target = elsewhere.find(reference);
                if (target == elsewhere.end())
                    continue;
                // Each other file is listed once, and its number is the list's size after it was
                // appended, so numbers begin at 1. For "level0", the lightmap settings come first
                // and make "sharedassets1.assets" number 1; Rock's material from the first level
                // then makes "sharedassets0.assets" number 2.
                auto fileID = fileIDs.find(target->second.first);
                if (fileID == fileIDs.end())
                {
                    ExternalDescription external;
                    external.pathName = target->second.first;
                    description.externals.push_back(external);
                    fileID = fileIDs.emplace(target->second.first, static_cast<int32_t>(description.externals.size())).first;
                }
                // A repeated reference writes the same pair again, so duplicates from ReferencesOf
                // do no harm.
                description.references[reference] = LocalIdentifier { fileID->second, target->second.second };
            }
        }
        return description;
    }

    bool FileSet::Write(const std::string& file, const std::string& path) const
    {
        return WriteSerializedFile(Describe(file), path);
    }

    // Goes through the files in name order and stops at the first failure; files written before it
    // stay on disk.
    bool FileSet::WriteAll(const std::string& folder) const
    {
        for (const auto& entry : m_Files)
            if (!Write(entry.first, JoinPath(folder, entry.first)))
                return false;
        return true;
    }

    // In name order, not in the order added: "level0" comes before "mainData", and that before
    // "sharedassets0.assets".
    std::vector<std::string> FileSet::GetFiles() const
    {
        std::vector<std::string> files;
        for (const auto& entry : m_Files)
            files.push_back(entry.first);
        return files;
    }

    // ---- The player's levels ----------------------------------------------------------------

    namespace
    {
        // A level's lightmap: 4x4 RGB24, mid grey, as a baked lightmap would hold pixels.
        void FillLightmap(Texture2D& lightmap)
        {
            // The pixels exist only once InitTexture succeeds. RGB24 has three bytes to a pixel
            // and grey has them equal, so one memset with 128 fills the whole image.
            if (lightmap.InitTexture(4, 4, kTexFormatRGB24, 0, 1))
                std::memset(lightmap.GetImageData(), 128, static_cast<size_t>(lightmap.GetCompleteImageSize()));
        }

        // Count and names change together: a count above the number of names would leave null
        // pointers in the array, and these names are turned into strings for assets, objects and
        // paths.
        constexpr int kPlayerLevelCount = 3;
        const char* const kPlayerLevelNames[kPlayerLevelCount] = { "Start", "Town", "Harbour" };

        // The level files are shifted by one but the shared files are not: level 1 is "level0"
        // with "sharedassets1.assets".
        std::string LevelFile(int level)
        {
            return level == 0 ? std::string("mainData") : FormatString("level%d", level - 1);
        }

        std::string SharedAssetsFile(int level)
        {
            return FormatString("sharedassets%d.assets", level);
        }

        // The assets of one level's shared file.
        struct LevelAssets
        {
            Object* ground;
            Object* wall;
            // No renderer in the scene refers to this mesh; it is reached through the level's
            // PreloadData.
            Object* rock;
            Object* lightmaps[2];
        };

        // Path IDs come out as ground 2, wall 3, rock 4 and lightmaps 5 and 6, provided the file
        // was empty before. The returned pointers are borrowed from the store.
        LevelAssets AddLevelAssets(ObjectStore& store, FileSet& files, int level)
        {
            const std::string prefix = kPlayerLevelNames[level];
            LevelAssets assets;
            assets.ground = store.MakeAsset(ClassID(Material), prefix + " Ground");
            assets.wall = store.MakeAsset(ClassID(Material), prefix + " Wall");
            assets.rock = store.MakeAsset(ClassID(Mesh), prefix + " Rock");
            assets.lightmaps[0] = store.MakeAsset(ClassID(Texture2D), prefix + " Lightmap 0");
            assets.lightmaps[1] = store.MakeAsset(ClassID(Texture2D), prefix + " Lightmap 1");
            for (Object* lightmap : assets.lightmaps)
                FillLightmap(*static_cast<Texture2D*>(lightmap));
            const std::string file = SharedAssetsFile(level);
            // Path ID 1 is the level's PreloadData, added with the scene.
            files.Add(file, assets.ground, 2);
            files.Add(file, assets.wall);
            files.Add(file, assets.rock);
            files.Add(file, assets.lightmaps[0]);
            files.Add(file, assets.lightmaps[1]);
            return assets;
        }

        // A renderer with its materials and lightmap index.
        Renderer* AddRenderer(ObjectStore& store, GameObject& gameObject, std::initializer_list<Object*> materials, int lightmapIndex)
        {
            Renderer* renderer = static_cast<Renderer*>(store.AddComponent(gameObject, ClassID(MeshRenderer)));
            // The slots must exist before SetMaterial fills them. A null material still takes its
            // slot, with instance ID 0, so the materials after it keep their places.
            renderer->SetMaterialCount(static_cast<int>(materials.size()));
            int slot = 0;
            for (Object* material : materials)
            {
                Renderer::MaterialReference reference;
                reference.SetInstanceID(material != nullptr ? material->GetInstanceID() : 0);
                renderer->SetMaterial(slot++, reference);
            }
            renderer->SetLightmapIndex(lightmapIndex);
            return renderer;
        }

        // own is this level's assets and first the first level's; for level 0 both are the same,
        // so Body then has one wall material in both slots. The behaviours are only collected in
        // scriptComponents, because the script they refer to is made after all levels.
        void AddLevel(ObjectStore& store, FileSet& files, int level, const LevelAssets& own, const LevelAssets& first, std::vector<Component*>& scriptComponents)
        {
            const std::string file = LevelFile(level);
            // After the global managers' path IDs in "mainData".
            int32_t pathID = level == 0 ? kFirstLevelManagerSlot + 1 : 1;
            // In "mainData" a manager's path ID is its slot plus 1, which keeps the lower IDs free
            // for the global managers. In the other files the first level manager gets 1.
            for (int slot = kFirstLevelManagerSlot; slot < kManagerSlotCount; ++slot)
            {
                Object* manager = store.Make(GetGameManagerTable().classIDs[slot]);
                // The cast gives null for the other managers, which keep their defaults. The two
                // entries are what the lightmap indices 0 and 1 of Ground and Body select; Rock's
                // 255 lies outside the list.
                if (LightmapSettings* lightmaps = CastToLightmapSettings(manager))
                {
                    LightmapSettings::LightmapList list(2);
                    list[0].m_Lightmap = static_cast<Texture2D*>(own.lightmaps[0]);
                    list[1].m_Lightmap = static_cast<Texture2D*>(own.lightmaps[1]);
                    lightmaps->SetLightmaps(list);
                }
                files.Add(file, manager, pathID++);
            }

            // "Ground of Start", "Body of Town", ...
            const std::string of = std::string(" of ") + kPlayerLevelNames[level];
            GameObject& ground = store.MakeGameObject("Ground" + of);
            AddRenderer(store, ground, { own.ground }, 0);
            GameObject& player = store.MakeGameObject("Player" + of);
            scriptComponents.push_back(store.AddComponent(player, ClassID(MonoBehaviour)));
            // Body and Rock reach the file through their parents in AddHierarchy; adding them
            // separately would place them twice.
            GameObject& body = store.MakeGameObject("Body" + of, &player);
            AddRenderer(store, body, { own.wall, first.wall }, 1);
            GameObject& rock = store.MakeGameObject("Rock" + of, &ground);
            AddRenderer(store, rock, { first.ground }, 255);
            scriptComponents.push_back(store.AddComponent(rock, ClassID(MonoBehaviour)));

            // After the managers, in hierarchy order.
            files.AddHierarchy(file, ground);
            files.AddHierarchy(file, player);

            PreloadData* preload = store.Make<PreloadData>();
            preload->SetName(kPlayerLevelNames[level]);
            // Each asset the level uses once (the first level's own are the first level's).
            std::vector<Object*> used = { own.ground, own.wall, own.rock, own.lightmaps[0], own.lightmaps[1] };
            if (level != 0)
                used.insert(used.end(), { first.ground, first.wall });
            for (Object* asset : used)
                preload->m_Assets.push_back(PPtr<Object>(asset));
            files.Add(SharedAssetsFile(level), preload, 1);
        }
    }

    Texture2D* MakePNGTexture(ObjectStore& store, const std::string& name, const uint8_t rgba[4])
    {
        constexpr int kSize = 4;
        std::vector<uint8_t> pixels(kSize * kSize * 4);
        // The bytes run R, G, B, A, pixel after pixel, so i % 4 picks the channel: byte 5 is
        // rgba[1], the green of the second pixel. The 4 x 4 image takes 64 bytes, 16 to a row.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = rgba[i % 4];
        dynamic_array<uint8_t> png;
        if (!EncodeImageToPNG(ImageReference(kSize, kSize, kSize * 4, kTexFormatRGBA32, pixels.data()), png))
            return nullptr;
        Texture2D* texture = static_cast<Texture2D*>(store.MakeAsset(ClassID(Texture2D), name));
        // When decoding fails the texture already belongs to the store, which deletes it later;
        // the caller just gets null.
        if (texture == nullptr || !texture->LoadImage(png.data(), png.size(), false, false))
            return nullptr;
        return texture;
    }

    GameObject* AddPlayerScreen(ObjectStore& store, FileSet& files, const std::string& level, const std::string& shared, bool texturesShown)
    {
        GameObject& cameraObject = store.MakeGameObject("Main Camera");
        Camera* camera = static_cast<Camera*>(store.AddComponent(cameraObject, ClassID(Camera)));
        store.AddComponent(cameraObject, ClassID(GUILayer));
        // Nothing has been placed in a file yet, so giving up here leaves the set as it was.
        if (camera == nullptr)
            return nullptr;
        camera->SetClearFlags(Camera::kSolidColor);
        const float* b = kPlayerScreenBackground;
        camera->SetBackgroundColor(ColorRGBAf(b[0], b[1], b[2], b[3]));
        std::vector<GameObject*> elements;
        for (const PlayerScreenElement& e : kPlayerScreenElements)
        {
            Texture2D* texture = MakePNGTexture(store, std::string(e.name) + " Texture", e.rgba);
            // An element that cannot be made is left out and the rest go on. The path IDs of what
            // follows then move down.
            if (texture == nullptr)
                continue;
            GameObject& gameObject = store.MakeGameObject(e.name);
            Transform* transform = gameObject.QueryComponent<Transform>();
            transform->SetLocalPosition(Vector3f(e.x, e.y, e.z));
            transform->SetLocalScale(Vector3f(e.width, e.height, 1.0f));
            GUITexture* element = static_cast<GUITexture*>(store.AddComponent(gameObject, ClassID(GUITexture)));
            if (element == nullptr)
                continue;
            element->SetTexture(texture);
            if (!texturesShown)
                gameObject.SetSelfActiveInternal(false);
            // Placed only once the GUI texture exists, so a skipped element leaves no unused
            // picture in the shared file. The game objects wait in elements, so that the camera
            // comes before them in the level's file.
            files.Add(shared, texture);
            elements.push_back(&gameObject);
        }
        files.AddHierarchy(level, cameraObject);
        for (GameObject* gameObject : elements)
            files.AddHierarchy(level, *gameObject);
        return &cameraObject;
    }

    namespace
    {
        // The game's behaviour, its script asset last in the first level's shared file.
        void AddGameHost(ObjectStore& store, FileSet& files, const GameHostScript& hostScript)
        {
            // The cast also gives null when the script asset made is not of the placeholder kind.
            // The host is then left out entirely, with nothing placed in either file.
            PlaceholderScript* script = dynamic_cast<PlaceholderScript*>(store.MakeAsset(ClassID(MonoScript), hostScript.className));
            if (script == nullptr)
                return;
            script->m_ClassName = hostScript.className;
            script->m_Namespace = hostScript.nameSpace;
            script->m_AssemblyName = hostScript.assembly;
            // Path ID 10 in a set that began empty, when both screen textures were made: the
            // levels' script has 7 and the textures 8 and 9.
            files.Add(SharedAssetsFile(0), script);
            GameObject& host = store.MakeGameObject(kGameHostObjectName);
            if (Camera* camera = static_cast<Camera*>(store.AddComponent(host, ClassID(Camera))))
                camera->SetClearFlags(Camera::kDontClear);
            store.AddComponent(host, ClassID(AudioSource));
            if (PlaceholderScriptComponent* component = dynamic_cast<PlaceholderScriptComponent*>(store.AddComponent(host, ClassID(MonoBehaviour))))
                component->m_Script = PPtr<Object>(script);
            // Comes last because it places just the components attached by now. A component that
            // could not be made is simply absent.
            files.AddHierarchy(LevelFile(0), host);
        }
    }

    // The order matches LevelFile: "Levels/Start.level" is "mainData", "Levels/Town.level" is
    // "level0" and "Levels/Harbour.level" is "level1".
    std::vector<std::string> PlayerLevelPaths()
    {
        std::vector<std::string> paths;
        for (const char* name : kPlayerLevelNames)
            paths.push_back(std::string("Levels/") + name + ".level");
        return paths;
    }

    void AddPlayerLevels(ObjectStore& store, FileSet& files, const GameHostScript* gameHost)
    {
        std::vector<Component*> scriptComponents;
        // Kept for the whole call, since Town and Harbour use the first level's materials as well
        // as their own.
        const LevelAssets first = AddLevelAssets(store, files, 0);
        AddLevel(store, files, 0, first, first, scriptComponents);
        for (int level = 1; level < kPlayerLevelCount; ++level)
            AddLevel(store, files, level, AddLevelAssets(store, files, level), first, scriptComponents);

        // The script components' script: the engine module's script component base itself, a
        // script without callbacks. Last in the first level's shared-assets file, so that the
        // path IDs of the assets before it stay as they were. Written in the stored forms of
        // script assets and script components (placeholders in a process without the runtime).
        PlaceholderScript* script = dynamic_cast<PlaceholderScript*>(store.MakeAsset(ClassID(MonoScript), "MonoBehaviour"));
        // Returning here also skips the screen, the game's behaviour and the animation clips; the
        // levels added so far stay in the set.
        if (script == nullptr)
            return;
        script->m_ClassName = "MonoBehaviour";
        script->m_Namespace = "MirelEngine";
        script->m_AssemblyName = "MirelEngine.dll";
        // Path ID 7 in a set that began empty, after the PreloadData at 1 and the five assets at 2
        // to 6.
        files.Add(SharedAssetsFile(0), script);
        // Two behaviours a level, Player's and Rock's, so six in all. They were placed in their
        // files earlier, but Describe reads references only when a file is described, so setting
        // the script now is early enough. The cast skips null entries and components of another
        // kind.
        for (Component* component : scriptComponents)
        {
            if (PlaceholderScriptComponent* scriptComponent = dynamic_cast<PlaceholderScriptComponent*>(component))
                scriptComponent->m_Script = PPtr<Object>(script);
        }
        // After everything else, so that the path IDs before them stay as they were. Under a
        // behaviour the screen is its camera's clear colour alone: where the game draws nothing
        // (the on-screen keyboard's area while a field has it open) no test picture shows.
        AddPlayerScreen(store, files, LevelFile(0), SharedAssetsFile(0), gameHost == nullptr);
        if (gameHost != nullptr)
            AddGameHost(store, files, *gameHost);
        // The first level's animation clips, after everything else too.
        AddLevelAnimationClips(store, files, LevelFile(0));
    }
}
