/*
 * Keeps a level's lightmap list and, derived from it, a flat array of texture IDs that can be read
 * without resolving references. Loading, replacing and appending all change the list and then go
 * through RebuildLightmapTexIDs, which rebuilds the whole array. Any new code that changes
 * m_Lightmaps has to do the same, or the IDs and their count go stale. The rest serializes the
 * settings, registers the class and finds the manager through its slot.
 */
#include "Runtime/Graphics/LightmapSettings.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <cstddef>

template<class TransferFunction>
void LightmapData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Lightmap, "m_Lightmap");
    transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
}

LightmapSettings::LightmapSettings(MemLabelId label, ObjectCreationMode mode)
    : LevelGameManager(label, mode)
    , m_LightmapsMode(kDualLightmapsMode)
    , m_BakedColorSpace(0)
    , m_UseDualLightmapsInForward(false)
{
}

void LightmapSettings::AfterLoad(AfterLoadMode mode)
{
    LevelGameManager::AfterLoad(mode);
    // Deserialization fills m_Lightmaps directly, without SetLightmaps, so the derived IDs are
    // built here.
    RebuildLightmapTexIDs();
}

void LightmapSettings::SetLightmaps(const LightmapList& lightmaps)
{
    m_Lightmaps = lightmaps;
    RebuildLightmapTexIDs();
}

void LightmapSettings::RebuildLightmapTexIDs()
{
    m_LightmapTexIDs.clear();
    // clear() alone may keep the capacity of a longer earlier list.
    m_LightmapTexIDs.shrink_to_fit();
    m_LightmapTexIDCount = static_cast<int>(m_Lightmaps.size());
    m_LightmapTexIDs.resize(m_Lightmaps.size() * kTexIDsPerLightmap);
    TextureID* ids = m_LightmapTexIDs.data();
    for (const LightmapData& lightmap : m_Lightmaps)
    {
        // This order fixes the layout: lightmap i owns IDs 3 * i to 3 * i + 2, so lightmap 2 has
        // its main, indirect and third IDs at 6, 7 and 8.
        const PPtr<Texture2D>* references[kTexIDsPerLightmap] = {&lightmap.m_Lightmap, &lightmap.m_IndirectLightmap, &lightmap.m_ThirdLightmap};
        for (const PPtr<Texture2D>* reference : references)
        {
            // An ID is written even without a texture, since a skipped one would shift those of
            // all later lightmaps.
            const Texture2D* texture = reference->IsNull() ? nullptr : reference->Get();
            *ids++ = texture != nullptr ? texture->GetTextureID() : 0;
        }
    }
}

template<class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    // The field is a PPtr<Object>, so the serialized type name is given explicitly.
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
        // With 250 lightmaps present and 10 to add, 4 are allowed. A list already at or past the
        // limit gives 0, where the unsigned subtraction could wrap to a huge count.
        const size_t allowed = current < static_cast<size_t>(kMaxLightmaps) ? kMaxLightmaps - current : 0;
        ErrorString(FormatString("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. "
                                 "Appending only %i lightmaps. Objects that use lightmaps past that limit won't get proper lightmaps.",
                                 static_cast<int>(count), kMaxLightmaps, static_cast<int>(allowed)));
        count = allowed;
    }
    // The list is unchanged here, so the existing IDs still match it.
    if (count == 0)
        return;
    m_Lightmaps.insert(m_Lightmaps.end(), lightmaps.begin(), lightmaps.begin() + static_cast<std::ptrdiff_t>(count));
    RebuildLightmapTexIDs();
}

void LightmapSettings::RegisterClass()
{
    // The base class is registered first if it is not yet known, as the registration below names
    // it as parent.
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
