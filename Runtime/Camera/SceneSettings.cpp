/*
 * Owns a level's occlusion data, which the occlusion runtime builds from stored bytes, and tells
 * the scene when that data goes away or has been loaded. Reading replaces the data through
 * SetOcclusionBytes, writing asks the runtime for the bytes again, and both replacement and
 * destruction go through ReleaseOcclusionData. The class also brackets the life of the scene
 * itself through its initialisation and cleanup.
 */
#include "Runtime/Camera/SceneSettings.h"

#include "Platform/Umbra/OcclusionRuntime.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Camera/MirelScene.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Serialize/TransferFunctions.h"

SceneSettings::SceneSettings(MemLabelId label, ObjectCreationMode mode)
    : LevelGameManager(label, mode)
{
}

SceneSettings::~SceneSettings()
{
    ReleaseOcclusionData();
}

void SceneSettings::ReleaseOcclusionData()
{
    if (m_OcclusionData == nullptr)
        return;
    // The scene is asked while the data still exists, and only then is the data released. Clearing
    // the pointer afterwards makes a second call do nothing.
    MirelScene* scene = GetScenePtr();
    if (scene != nullptr && scene->UsesOcclusionData(m_OcclusionData))
        scene->RequestOcclusionInit();
    GetOcclusionRuntime().ReleaseData(m_OcclusionData);
    m_OcclusionData = nullptr;
}

void SceneSettings::SetOcclusionBytes(const uint8_t* bytes, size_t count)
{
    // The old data goes before the new is made, so the two do not exist side by side.
    ReleaseOcclusionData();
    m_OcclusionData = count != 0 ? GetOcclusionRuntime().CreateData(bytes, count) : nullptr;
}

void SceneSettings::AfterLoad(AfterLoadMode mode)
{
    LevelGameManager::AfterLoad(mode);
    // Requested here rather than in Transfer because the object and portal lists are read after
    // the bytes.
    if (MirelScene* scene = GetScenePtr())
        scene->RequestOcclusionInit();
}

template<class TransferFunction>
void SceneSettings::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    // The bytes are the runtime's: a read hands them to it, a write asks it for them.
    dynamic_array<uint8_t> bytes(kMemPVS);
    if constexpr (TransferFunction::kIsWriting)
    {
        // With no data the array stays empty, and reading an empty array back gives null again.
        if (m_OcclusionData != nullptr)
        {
            OcclusionRuntime& runtime = GetOcclusionRuntime();
            bytes.resize_uninitialized(runtime.GetDataSize(*m_OcclusionData));
            runtime.GetDataBytes(*m_OcclusionData, bytes.data());
        }
    }
    transfer.Transfer(bytes, "m_PVSData");
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
        SetOcclusionBytes(bytes.data(), bytes.size());
    transfer.Transfer(m_QueryMode, "m_QueryMode");
    transfer.Transfer(m_PVSObjectsArray, "m_PVSObjectsArray");
    transfer.Transfer(m_PVSPortalsArray, "m_PVSPortalsArray");
}

IMPLEMENT_OBJECT_SERIALIZE(SceneSettings)

void SceneSettings::InitializeClass()
{
    CreateScene();
}

void SceneSettings::CleanupClass()
{
    DestroyScene();
}

void SceneSettings::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(LevelGameManager)) == nullptr)
        LevelGameManager::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(LevelGameManager), "SceneSettings", sizeof(SceneSettings), &ProduceObject<SceneSettings>, false);
}

SceneSettings* GetSceneSettingsPtr()
{
    Object* manager = FindGameManager(kSceneSettingsSlot);
    return manager != nullptr && manager->IsDerivedFrom(ClassID(SceneSettings)) ? static_cast<SceneSettings*>(manager) : nullptr;
}
