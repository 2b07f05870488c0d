/*
 * Holds a level's lightmap list and its related settings, reads and writes them through the
 * transfer functions, and finds the current settings object in the manager table. The order of the
 * Transfer calls fixes the serialized layout, so fields cannot be reordered without changing the
 * data format. AppendLightmaps is the one place here that enforces the lightmap limit.
 */
#include "Runtime/Graphics/StandIn/LightmapSettings.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <cstddef>

template<class TransferFunction>
void LightmapData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Lightmap, "m_Lightmap");
    transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
}

// Starts in dual mode but with the forward flag off, so IsDualLightmapsForward is false until the
// flag is set or loaded.
LightmapSettings::LightmapSettings(MemLabelId label, ObjectCreationMode mode)
    : LevelGameManager(label, mode)
    , m_LightmapsMode(kDualLightmapsMode)
    , m_BakedColorSpace(0)
    , m_UseDualLightmapsInForward(false)
{
}

template<class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    transfer.TransferWithTypeString(m_LightProbes, "m_LightProbes", "PPtr<LightProbes>");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
    transfer.Transfer(m_BakedColorSpace, "m_BakedColorSpace");
    transfer.Transfer(m_UseDualLightmapsInForward, "m_UseDualLightmapsInForward");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)

void LightmapSettings::AppendLightmaps(const LightmapList& lightmaps)
{
    const size_t current = m_Lightmaps.size();
    size_t count = lightmaps.size();
    if (current + count > static_cast<size_t>(kMaxLightmaps))
    {
        // The list may already be past the limit, since SetLightmaps and loading do not check it;
        // the test keeps the unsigned subtraction from wrapping. With 250 present and 10 offered,
        // allowed is 4.
        const size_t allowed = current < static_cast<size_t>(kMaxLightmaps) ? kMaxLightmaps - current : 0;
        ErrorString(FormatString("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. "
                                 "Appending only %i lightmaps. Objects that use lightmaps past that limit won't get proper lightmaps.",
                                 static_cast<int>(count), kMaxLightmaps, static_cast<int>(allowed)));
        count = allowed;
    }
    // The front of the offered list is kept. It must not be this object's own list, as insert may
    // not read from the vector it grows.
    m_Lightmaps.insert(m_Lightmaps.end(), lightmaps.begin(), lightmaps.begin() + static_cast<std::ptrdiff_t>(count));
}

void LightmapSettings::RegisterClass()
{
    // The base class must be registered before it is named as parent below; the test avoids
    // registering it twice.
    if (Object::GetClassInfo(ClassID(LevelGameManager)) == nullptr)
        LevelGameManager::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(LevelGameManager), "LightmapSettings", sizeof(LightmapSettings),
                              &ProduceObject<LightmapSettings>, false);
}

LightmapSettings* CastToLightmapSettings(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(ClassID(LightmapSettings)) ? static_cast<LightmapSettings*>(object) : nullptr;
}

LightmapSettings* GetLightmapSettingsPtr()
{
    return CastToLightmapSettings(FindGameManager(kLightmapSettingsSlot));
}
