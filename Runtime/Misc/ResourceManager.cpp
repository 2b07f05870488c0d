/*
 * Finds assets in serialized files by name, in one table for path-loadable assets and one for the
 * engine's built-in ones. ResourceManager gets its data through Transfer, which sorts the
 * dependency records on reading so that FindDependencies can binary-search them while
 * PreloadDependencies walks the graph and loads what is missing. BuiltinResourceManager turns the
 * constant rows into entries through RegisterResource, and GetResource searches those with the
 * same ordering and loads the hit. Both searches rely on their sort order, and the classes and the
 * persistent manager must be in place before the rows are registered.
 */
#include "Runtime/Misc/ResourceManager.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>
#include <set>

namespace
{
    // The factory that RegisterClass hands to the object system. Memory and construction are
    // separate steps so that the object lands in the label's heap; when the allocation fails, null
    // is returned before any constructor runs.
    Object* ProduceResourceManager(MemLabelId label, ObjectCreationMode mode)
    {
        void* memory = MallocAlignedWithLabel(sizeof(ResourceManager), alignof(ResourceManager), label, 0, __FILE__, __LINE__);
        if (memory == nullptr)
            return nullptr;
        return new (memory) ResourceManager(label, mode);
    }

    // Orders records by the same key that FindDependencies searches by. The two comparisons must
    // stay in step, or the binary search would miss records that are present.
    bool ByObjectInstanceID(const ResourceManager_Dependency& a, const ResourceManager_Dependency& b)
    {
        return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
    }
}

// ---- ResourceManager ------------------------------------------------------------------------

template<class TransferFunction>
void ResourceManager_Dependency::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Object, "m_Object");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
}

ResourceManager::ResourceManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

ResourceManager::~ResourceManager() = default;

template<class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    // The base class's data comes first, then the two tables; reading and writing share this one
    // sequence, so changing it changes the stored layout.
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    // The stored order is the writer's; lookups binary-search by the object's instance ID,
    // which only exists once the references are read.
    if constexpr (TransferFunction::kIsReading)
        std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(), &ByObjectInstanceID);
}

IMPLEMENT_OBJECT_SERIALIZE(ResourceManager)

ResourceManager::PathRange ResourceManager::GetPathRange(const std::string& path) const
{
    // For a path that is not in the table both iterators are equal, so a caller sees an empty
    // range and needs no separate not-found check.
    return m_Container.equal_range(path);
}

const ResourceManager_Dependency* ResourceManager::FindDependencies(int32_t instanceID) const
{
    // Finds the first record whose ID is not below instanceID. With records for 10, 20 and 40, a
    // search for 20 stops at 20, one for 30 stops at 40, and one for 50 gives the end. If two
    // records share an ID, the stable sort has kept their stored order and the earlier one is
    // found.
    const auto found = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), instanceID,
                                        [](const ResourceManager_Dependency& record, int32_t id) {
                                            return record.m_Object.GetInstanceID() < id;
                                        });
    // The end test has to come first, since the end iterator must not be dereferenced. The ID test
    // then rejects a neighbour, such as 40 for a search of 30.
    if (found == m_DependentAssets.end() || found->m_Object.GetInstanceID() != instanceID)
        return nullptr;
    // Points into the vector, so the result is valid until the records are added to, removed or
    // sorted again.
    return &*found;
}

// Each dependency is loaded before its own dependencies are looked at. With the records 1: [2, 3]
// and 2: [3, 1], a call for 1 asks for 2, then 3, then 1 itself because the cycle leads back to
// it; the second mention of 3 finds it in memory if the first load worked. Without such a cycle
// the starting object is not loaded here; that is left to the caller.
void ResourceManager::PreloadDependencies(int32_t instanceID)
{
    // The depth-first walk of a recursion, with the stack in a vector: dependency records come
    // from files, and a long chain must not nest as deep as it is long. Loading objects does
    // not change this manager, so the record pointers stay valid.
    struct Frame
    {
        const ResourceManager_Dependency* record;
        size_t next;   // the next dependency of record to follow
    };
    std::vector<Frame> stack;
    // IDs whose record has been put on the stack. An ID without a record is not kept here, so
    // meeting it again costs another binary search and nothing else.
    std::set<int32_t> visited;

    // Expands the record of id, unless id was expanded before or has none.
    const auto enter = [&](int32_t id) {
        if (visited.count(id) != 0)
            return;
        const ResourceManager_Dependency* record = FindDependencies(id);
        if (record == nullptr)
            return;
        // Marked on entry, not when the frame is popped: a record that is reached again while it
        // is still on the stack must count as visited, or a cycle such as 1 to 2 to 1 would push
        // frames for ever.
        visited.insert(id);
        stack.push_back(Frame { record, 0 });
    };

    // When the starting object has no record the stack stays empty, and the call ends without
    // loading anything.
    enter(instanceID);
    while (!stack.empty())
    {
        // This reference is good until enter pushes a frame, which may reallocate the vector.
        // Nothing may use top after the enter call at the end of the loop body.
        Frame& top = stack.back();
        // All dependencies of this record are done, so the walk returns to the record that led
        // here. A record with an empty list is popped the first time it is seen.
        if (top.next == top.record->m_Dependencies.size())
        {
            stack.pop_back();
            continue;
        }
        // Copies the ID and advances next before the push below, so that the frame resumes at the
        // following dependency when it is on top again.
        const int32_t dependency = top.record->m_Dependencies[top.next++].GetInstanceID();
        // A dependency that cannot be loaded is skipped; its record is still followed.
        if (Object::FindByInstanceID(dependency) == nullptr)
            LoadObjectForInstanceID(dependency);
        enter(dependency);
    }
}

void ResourceManager::RegisterClass()
{
    // The base class has to be known before a class that names it as its parent. The check lets
    // several managers do this in whatever order they are registered, with the first one
    // registering the base.
    if (Object::GetClassInfo(ClassID(GlobalGameManager)) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(GlobalGameManager), "ResourceManager", sizeof(ResourceManager),
                              &ProduceResourceManager, false);
}

ResourceManager& GetResourceManager()
{
    // The cast is unchecked, so the slot must already hold a ResourceManager.
    return static_cast<ResourceManager&>(GetGameManager(kResourceManagerSlot));
}

// ---- Built-in resources ---------------------------------------------------------------------

namespace
{
    // The path the persistent manager knows the built-in resources file by (it compares paths
    // ignoring case; the player remaps it onto the data folder's copy).
    constexpr const char* kBuiltinResourceFilePath = "Library/mirel default resources";

    // The two shaders that may be asked for before the table is registered.
    constexpr const char* kEarlyResourceNames[] = { "Internal-Halo.shader", "Internal-GUITexture.shader" };

    // Path ID in the built-in file, name (matched exactly, case included), class name.
    constexpr BuiltinResourceRow kBuiltinResourceRows[] = {
        // Shaders: class 48
        { 1,     "Normal-DiffuseFast.shader",                  "Shader" },
        { 2,     "Normal-Bumped.shader",                       "Shader" },
        { 3,     "Normal-Glossy.shader",                       "Shader" },
        { 4,     "Normal-BumpSpec.shader",                     "Shader" },
        { 5,     "Normal-DiffuseDetail.shader",                "Shader" },
        { 6,     "Normal-VertexLit.shader",                    "Shader" },
        { 7,     "Normal-Diffuse.shader",                      "Shader" },
        { 8,     "Normal-Parallax.shader",                     "Shader" },
        { 9,     "Normal-ParallaxSpec.shader",                 "Shader" },
        { 10,    "Illumin-Diffuse.shader",                     "Shader" },
        { 11,    "Illumin-Bumped.shader",                      "Shader" },
        { 12,    "Illumin-Glossy.shader",                      "Shader" },
        { 13,    "Illumin-BumpSpec.shader",                    "Shader" },
        { 14,    "Illumin-VertexLit.shader",                   "Shader" },
        { 15,    "Illumin-Parallax.shader",                    "Shader" },
        { 16,    "Illumin-ParallaxSpec.shader",                "Shader" },
        { 20,    "Reflect-Diffuse.shader",                     "Shader" },
        { 21,    "Reflect-Bumped.shader",                      "Shader" },
        { 22,    "Reflect-Glossy.shader",                      "Shader" },
        { 23,    "Reflect-BumpSpec.shader",                    "Shader" },
        { 24,    "Reflect-VertexLit.shader",                   "Shader" },
        { 25,    "Reflect-BumpNolight.shader",                 "Shader" },
        { 26,    "Reflect-BumpVertexLit.shader",               "Shader" },
        { 27,    "Reflect-Parallax.shader",                    "Shader" },
        { 28,    "Reflect-ParallaxSpec.shader",                "Shader" },
        { 30,    "Alpha-Diffuse.shader",                       "Shader" },
        { 31,    "Alpha-Bumped.shader",                        "Shader" },
        { 32,    "Alpha-Glossy.shader",                        "Shader" },
        { 33,    "Alpha-BumpSpec.shader",                      "Shader" },
        { 34,    "Alpha-VertexLit.shader",                     "Shader" },
        { 35,    "Alpha-Parallax.shader",                      "Shader" },
        { 36,    "Alpha-ParallaxSpec.shader",                  "Shader" },
        { 50,    "AlphaTest-VertexLit.shader",                 "Shader" },
        { 51,    "AlphaTest-Diffuse.shader",                   "Shader" },
        { 52,    "AlphaTest-Bumped.shader",                    "Shader" },
        { 53,    "AlphaTest-Glossy.shader",                    "Shader" },
        { 54,    "AlphaTest-BumpSpec.shader",                  "Shader" },
        { 60,    "Shadow-ScreenBlur.shader",                   "Shader" },
        { 61,    "Camera-DepthTexture.shader",                 "Shader" },
        { 62,    "Camera-DepthNormalTexture.shader",           "Shader" },
        { 63,    "Internal-PrePassLighting.shader",            "Shader" },
        { 64,    "Internal-PrePassCollectShadows.shader",      "Shader" },
        { 65,    "Internal-CombineDepthNormals.shader",        "Shader" },
        { 66,    "Internal-BlitCopy.shader",                   "Shader" },
        { 67,    "Shadow-ScreenBlurRotated.shader",            "Shader" },
        { 68,    "Internal-Clear.shader",                      "Shader" },
        { 100,   "Decal.shader",                               "Shader" },
        { 101,   "Flare.shader",                               "Shader" },
        { 102,   "Internal-Flare.shader",                      "Shader" },
        { 103,   "skybox cubed.shader",                        "Shader" },
        { 104,   "skybox.shader",                              "Shader" },
        { 105,   "Internal-Halo.shader",                       "Shader" },
        { 200,   "Particle Add.shader",                        "Shader" },
        { 201,   "Particle AddMultiply.shader",                "Shader" },
        { 202,   "Particle AddSmooth.shader",                  "Shader" },
        { 203,   "Particle Alpha Blend.shader",                "Shader" },
        { 205,   "Particle Multiply.shader",                   "Shader" },
        { 206,   "Particle MultiplyDouble.shader",             "Shader" },
        { 207,   "Particle Premultiply Blend.shader",          "Shader" },
        { 208,   "Particle VertexLit Blended.shader",          "Shader" },
        { 9000,  "Internal-GUITextureClip.shader",             "Shader" },
        { 9001,  "Internal-GUITextureClipText.shader",         "Shader" },
        { 9002,  "Internal-GUITexture.shader",                 "Shader" },
        { 9003,  "Internal-GUITextureBlit.shader",             "Shader" },
        { 10101, "Font.shader",                                "Shader" },

        // Textures (the last 26 are the GUI skin images): class 28
        { 10001, "Soft.psd",                                   "Texture2D" },
        { 10103, "Arial.ttf",                                  "Texture2D" },
        { 10300, "Default-Particle.psd",                       "Texture2D" },
        { 10401, "EscToExit_back.png",                         "Texture2D" },
        { 10402, "EscToExit_text.png",                         "Texture2D" },
        { 10411, "WarningSign.psd",                            "Texture2D" },
        { 11001, "GameSkin/box.png",                           "Texture2D" },
        { 11002, "GameSkin/button active.png",                 "Texture2D" },
        { 11003, "GameSkin/button hover.png",                  "Texture2D" },
        { 11004, "GameSkin/button on hover.png",               "Texture2D" },
        { 11005, "GameSkin/button on.png",                     "Texture2D" },
        { 11006, "GameSkin/button.png",                        "Texture2D" },
        { 11007, "GameSkin/horizontal scrollbar thumb.png",    "Texture2D" },
        { 11008, "GameSkin/horizontal scrollbar.png",          "Texture2D" },
        { 11009, "GameSkin/horizontalslider.png",              "Texture2D" },
        { 11010, "GameSkin/slider thumb active.png",           "Texture2D" },
        { 11011, "GameSkin/slider thumb.png",                  "Texture2D" },
        { 11012, "GameSkin/slidert humb hover.png",            "Texture2D" },
        { 11013, "GameSkin/toggle active.png",                 "Texture2D" },
        { 11014, "GameSkin/toggle hover.png",                  "Texture2D" },
        { 11015, "GameSkin/toggle on hover.png",               "Texture2D" },
        { 11016, "GameSkin/toggle on.png",                     "Texture2D" },
        { 11017, "GameSkin/toggle on active.png",              "Texture2D" },
        { 11018, "GameSkin/toggle.png",                        "Texture2D" },
        { 11019, "GameSkin/vertical scrollbar thumb.png",      "Texture2D" },
        { 11020, "GameSkin/vertical scrollbar.png",            "Texture2D" },
        { 11021, "GameSkin/verticalslider.png",                "Texture2D" },
        { 11022, "GameSkin/window on.png",                     "Texture2D" },
        { 11023, "GameSkin/window.png",                        "Texture2D" },
        { 11024, "GameSkin/textfield.png",                     "Texture2D" },
        { 11025, "GameSkin/textfield on.png",                  "Texture2D" },
        { 11026, "GameSkin/textfield hover.png",               "Texture2D" },

        // Materials: class 21
        { 10100, "Arial.ttf",                                  "Material" },
        { 10301, "Default-Particle.mat",                       "Material" },
        { 10302, "Default-Diffuse.mat",                        "Material" },

        // Fonts: class 128
        { 10102, "Arial.ttf",                                  "Font" },

        // Meshes (the primitives): class 43
        { 10200, "Sphere.fbx",                                 "Mesh" },
        { 10202, "Cube.fbx",                                   "Mesh" },
        { 10203, "Cylinder.fbx",                               "Mesh" },
        { 10204, "Plane.fbx",                                  "Mesh" },
        { 10205, "Capsule.fbx",                                "Mesh" },
        { 10206, "New-Cylinder.fbx",                           "Mesh" },
        { 10207, "New-Sphere.fbx",                             "Mesh" },
        { 10208, "New-Capsule.fbx",                            "Mesh" },
        { 10209, "New-Plane.fbx",                              "Mesh" },

        // The default GUI skin: class 114
        { 11000, "GameSkin/GameSkin.guiskin",                  "MonoBehaviour" },

        // Scripts: class 115
        { 11998, "DeveloperConsole",                           "MonoScript" },
        { 11999, "UserAuthorizationDialog",                    "MonoScript" },
        { 12000, "Terrain",                                    "MonoScript" },
        { 12001, "GUISkin",                                    "MonoScript" },
    };

    // Byte-wise name order (strcmp compares unsigned bytes), then class ID.
    int CompareKey(const char* name, int classID, const char* otherName, int otherClassID)
    {
        // Case counts, and so does punctuation: "skybox cubed.shader" sorts before "skybox.shader"
        // because a space is a lower byte than a dot.
        const int byName = std::strcmp(name, otherName);
        if (byName != 0)
            return byName;
        // Names alone are not unique. "Arial.ttf" stands in the rows as a material, a texture and
        // a font, which sort as 21, 28 and 128. Comparing instead of subtracting gives the right
        // sign for every pair of ints, with no overflow.
        return classID < otherClassID ? -1 : (classID > otherClassID ? 1 : 0);
    }

    // The one ordering for both inserting and searching. It looks at name and class ID alone, so a
    // search key can leave the other fields at zero.
    bool EntryLess(const BuiltinResourceEntry& a, const BuiltinResourceEntry& b)
    {
        return CompareKey(a.name, a.classID, b.name, b.classID) < 0;
    }
}

std::span<const BuiltinResourceRow> GetBuiltinResourceRows()
{
    // The rows are a constant array with static storage, so the span and the name pointers in it
    // stay valid for the whole run.
    return std::span<const BuiltinResourceRow>(kBuiltinResourceRows);
}

// The path is set here already, so that an entry registered before the table resolves against the
// same file.
BuiltinResourceManager::BuiltinResourceManager()
    : m_ResourcePath(kBuiltinResourceFilePath)
    , m_AllResourcesAvailable(false)
{
}

void BuiltinResourceManager::RegisterBuiltinResources()
{
    // A second run would insert each row again behind its equal, where GetResource does not reach
    // it.
    assert(!m_AllResourcesAvailable && "the built-in resources are registered once");
    m_ResourcePath = kBuiltinResourceFilePath;
    m_AllResourcesAvailable = true;
    // Makes room for the rows on top of entries that may already exist, so the loop does not
    // reallocate. Each insertion can still shift entries, so pointers into m_Entries do not
    // survive it.
    m_Entries.reserve(m_Entries.size() + std::size(kBuiltinResourceRows));
    for (const BuiltinResourceRow& row : kBuiltinResourceRows)
        RegisterResource(row.localFileID, row.name, row.className);
}

int32_t BuiltinResourceManager::RegisterResource(int32_t localFileID, const char* name, const char* className)
{
    assert(name != nullptr && className != nullptr);
    const int classID = StringToClassID(className);
    // The class name is resolved once, here, so the classes must be registered before their
    // resources. An entry stored with -1 is not found by a search for the real class ID.
    assert(classID != -1 && "a built-in resource of a class that is not registered");

    // The instance ID is also fixed at this moment. An entry made without a persistent manager
    // keeps 0, and GetResource treats it as one that cannot be loaded even if the manager is
    // created later.
    PersistentManager* persistentManager = GetPersistentManager();
    const int32_t instanceID =
        persistentManager != nullptr ? persistentManager->GetInstanceIDFromPathAndFileID(m_ResourcePath, localFileID) : 0;

    // Inserted at its sorted place rather than appended and sorted at the end, so that entries
    // registered after the table are found as well.
    const BuiltinResourceEntry entry { name, classID, localFileID, instanceID, false };
    // upper_bound gives the place behind all entries with an equal key, while GetResource takes
    // the first of them. For duplicates the earliest registration therefore wins.
    m_Entries.insert(std::upper_bound(m_Entries.begin(), m_Entries.end(), entry, &EntryLess), entry);
    return instanceID;
}

Object* BuiltinResourceManager::GetResource(int classID, const char* name)
{
    assert(name != nullptr);
    if (name == nullptr)
        return nullptr;

    // Before the table is registered, a request for another name ends here quietly. The two early
    // names merely pass this test: they must still have an entry of their own, or the search below
    // returns null for them too.
    if (!m_AllResourcesAvailable && std::strcmp(name, kEarlyResourceNames[0]) != 0 &&
        std::strcmp(name, kEarlyResourceNames[1]) != 0)
        return nullptr;

    const BuiltinResourceEntry key { name, classID, 0, 0, false };
    // The iterator is not const because the failure flag is set through it further down.
    const auto found = std::lower_bound(m_Entries.begin(), m_Entries.end(), key, &EntryLess);
    // The entry found is not less than the key, so it matches unless the key is less than it. With
    // the rows registered, "Arial.ttf" with class 28 finds the texture, while "Arial.ttf" with
    // class 43 stops at the font, class 128, and gives null.
    if (found == m_Entries.end() || EntryLess(key, *found))
        return nullptr;

    // The object is looked up again on each call and no pointer is kept in the entry, so one that
    // was unloaded in the meantime is not returned stale.
    Object* object = found->instanceID != 0 ? InstanceIDToObject(found->instanceID) : nullptr;
    // The key holds the class the row promises; the object comes from the file and may be of
    // another class, so its real type is checked before callers cast it.
    if (object == nullptr || !object->IsDerivedFrom(classID))
    {
        if (!found->failureReported)
            ErrorString(std::string("The resource ") + name + " could not be loaded from the resource file!");
        // The flag silences the message, not the attempt: later calls try the load again and
        // return the object if it then succeeds.
        found->failureReported = true;
        return nullptr;
    }
    return object;
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    // Built on the first call, so code that runs early in start-up can use it whatever the order
    // in which other static objects are initialised.
    static BuiltinResourceManager manager;
    return manager;
}
