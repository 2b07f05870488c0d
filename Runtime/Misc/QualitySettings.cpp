/*
 * Keeps a list of quality levels and an index into it, and pushes the level at that index out to
 * textures, a level-of-detail callback and the screen. Loaded data is repaired first, then the
 * index is replaced by the stored preference, and only then is the level applied, since applying
 * indexes the list unchecked. The level-of-detail receiver is file-wide state, separate from the
 * manager object, so it survives a reset or reload of the levels.
 */
#include "Runtime/Misc/QualitySettings.h"

#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <algorithm>

namespace
{
    LODSettingsReceiver s_LODSettingsReceiver = nullptr;

    int ClampInt(int value, int minimum, int maximum)
    {
        return std::min(std::max(value, minimum), maximum);
    }

    // 1, 2 or 4 from any count: below 1 is 1, above 4 is 4, 3 is 2.
    int ClampOneTwoFour(int value)
    {
        // Clamping first leaves 3 as the only unsupported value: -2 gives 1, 3 gives 2 and 9 gives
        // 4.
        value = ClampInt(value, 1, 4);
        return value == 3 ? 2 : value;
    }

    // 0, 2, 4 or 8 samples: each value falls to the supported count at or below it.
    int ClampAntiAliasing(int value)
    {
        // Zero, one and negative counts all mean no multisampling; 6 falls to 4, and 16 is capped
        // at 8.
        if (value <= 1)
            return 0;
        if (value <= 3)
            return 2;
        if (value <= 7)
            return 4;
        return 8;
    }

    // Repairs one level in place. The name, the two soft flags and particleRaycastBudget pass
    // through unchanged, so code that reads them cannot rely on a range.
    void ClampLevel(QualitySetting& level)
    {
        level.pixelLightCount = std::max(level.pixelLightCount, 0);
        level.shadows = ClampInt(level.shadows, 0, 2);
        level.shadowResolution = ClampInt(level.shadowResolution, 0, 3);
        level.shadowProjection = ClampInt(level.shadowProjection, 0, 1);
        level.shadowCascades = ClampOneTwoFour(level.shadowCascades);
        level.antiAliasing = ClampAntiAliasing(level.antiAliasing);
        // Written so that NaN also becomes 0.
        if (!(level.shadowDistance >= 0.0f))
            level.shadowDistance = 0.0f;
        level.blendWeights = ClampOneTwoFour(level.blendWeights);
        level.textureQuality = ClampInt(level.textureQuality, 0, 10);
        level.anisotropicTextures = ClampInt(level.anisotropicTextures, 0, 3);
        level.vSyncCount = ClampInt(level.vSyncCount, 0, 2);
        // The negated test also catches NaN, which fails every ordered comparison.
        if (!(level.lodBias > 0.0f))
            level.lodBias = 0.0f;
        level.maximumLODLevel = ClampInt(level.maximumLODLevel, 0, 7);
    }

    // The arguments are positional and many neighbours share a type, so a swapped pair compiles
    // without complaint. Shadow projection 1 and maximum LOD level 0 are the same for every level
    // built here and therefore are not parameters.
    QualitySetting MakeLevel(const char* name, int pixelLights, int shadows, int shadowResolution, int cascades,
                             float shadowDistance, int blendWeights, int textureQuality, int aniso, int antiAliasing,
                             bool softParticles, bool softVegetation, int vSync, float lodBias, int raycastBudget)
    {
        QualitySetting level;
        level.name = name;
        level.pixelLightCount = pixelLights;
        level.shadows = shadows;
        level.shadowResolution = shadowResolution;
        level.shadowProjection = 1;
        level.shadowCascades = cascades;
        level.shadowDistance = shadowDistance;
        level.blendWeights = blendWeights;
        level.textureQuality = textureQuality;
        level.anisotropicTextures = aniso;
        level.antiAliasing = antiAliasing;
        level.softParticles = softParticles;
        level.softVegetation = softVegetation;
        level.vSyncCount = vSync;
        level.lodBias = lodBias;
        level.maximumLODLevel = 0;
        level.particleRaycastBudget = raycastBudget;
        return level;
    }

    // An index into the rows of GetDefaultLevels, counted from 0; inserting or reordering rows
    // there has to be matched here.
    const int kDefaultCurrentQuality = 3;   // "Good"
}

template<class TransferFunction>
void QualitySetting::Transfer(TransferFunction& transfer)
{
    // The calls below fix the order of the fields in the data, so adding, moving or retyping one
    // changes the layout that existing data was written with.
    transfer.SetVersion(2);
    transfer.Transfer(name, "name");
    transfer.Transfer(pixelLightCount, "pixelLightCount");
    transfer.Transfer(shadows, "shadows");
    transfer.Transfer(shadowResolution, "shadowResolution");
    transfer.Transfer(shadowProjection, "shadowProjection");
    transfer.Transfer(shadowCascades, "shadowCascades");
    transfer.Transfer(shadowDistance, "shadowDistance");
    transfer.Transfer(blendWeights, "blendWeights");
    transfer.Transfer(textureQuality, "textureQuality");
    transfer.Transfer(anisotropicTextures, "anisotropicTextures");
    transfer.Transfer(antiAliasing, "antiAliasing");
    transfer.Transfer(softParticles, "softParticles");
    transfer.Transfer(softVegetation, "softVegetation");
    // The two bools before this can leave the stream off its alignment boundary; padding here puts
    // the following int back on it. Reading and writing share this call, so both skip the same
    // bytes.
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount");
    transfer.Transfer(lodBias, "lodBias");
    transfer.Transfer(maximumLODLevel, "maximumLODLevel");
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget");
    transfer.Align();
}

QualitySettings::QualitySettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_CurrentQuality(kDefaultCurrentQuality)
    , m_QualitySettings(GetDefaultLevels())
    , m_StrippedMaximumLODLevel(0)
{
}

QualitySettings::~QualitySettings() = default;

QualitySettings::QualitySettingList QualitySettings::GetDefaultLevels()
{
    //                 name         lights shadows res cascades distance blend texQ aniso AA  softP  softV  vsync lodBias budget
    return {
        MakeLevel("Fastest",   0, 0, 0, 1, 15.0f, 1, 1, 0, 0, false, false, 0, 0.3f, 4),
        MakeLevel("Fast",      0, 0, 0, 1, 20.0f, 2, 0, 0, 0, false, false, 0, 0.4f, 16),
        MakeLevel("Simple",    1, 1, 0, 1, 20.0f, 2, 0, 1, 0, false, false, 0, 0.7f, 64),
        MakeLevel("Good",      2, 2, 1, 2, 40.0f, 2, 0, 1, 0, false, true,  1, 1.0f, 256),
        MakeLevel("Beautiful", 3, 2, 2, 2, 70.0f, 4, 0, 2, 2, true,  true,  1, 1.5f, 1024),
        MakeLevel("Fantastic", 4, 2, 2, 4, 150.0f, 4, 0, 2, 2, true, true,  1, 2.0f, 4096),
    };
}

void QualitySettings::Reset()
{
    GlobalGameManager::Reset();
    m_QualitySettings = GetDefaultLevels();
    m_CurrentQuality = kDefaultCurrentQuality;
    m_StrippedMaximumLODLevel = 0;
}

// The empty list must be filled before the index is clamped: with size 0 the upper bound would be
// -1 and the index would come out as -1. With six levels, a loaded index of 9 becomes 5.
void QualitySettings::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    if (m_QualitySettings.empty())
        m_QualitySettings = GetDefaultLevels();
    for (QualitySetting& level : m_QualitySettings)
        ClampLevel(level);
    m_CurrentQuality = ClampInt(m_CurrentQuality, 0, static_cast<int>(m_QualitySettings.size()) - 1);
}

void QualitySettings::AfterLoad(AfterLoadMode mode)
{
    GlobalGameManager::AfterLoad(mode);
    // Loaded data may hold no level or values out of range; everything below indexes the list.
    CheckConsistency();

    // The index from the loaded data, already clamped, is the fallback passed along with the key.
    // The stored value may come from a run with a longer list, so it is clamped again: with six
    // levels, 8 becomes 5 and -3 becomes 0.
    const int stored = PlayerPrefs::GetInt(kPreferenceKey, m_CurrentQuality);
    if (stored < 0)
        m_CurrentQuality = 0;
    else
        m_CurrentQuality = std::min(stored, static_cast<int>(m_QualitySettings.size()) - 1);

    ApplySettings(-1, false);
}

// The index is not checked here. SetQualitySettings replaces the list without touching the index,
// so CheckConsistency has to run before this call if the new list may be shorter or empty. The
// reference is into the list and must not be kept across a replacement of it.
const QualitySetting& QualitySettings::GetCurrent() const
{
    return m_QualitySettings[m_CurrentQuality];
}

// Only stores the pointer, replacing the previous receiver. A new receiver hears nothing until the
// next ApplySettings.
void SetLODSettingsReceiver(LODSettingsReceiver receiver)
{
    s_LODSettingsReceiver = receiver;
}

// Texture and LOD settings are pushed on every call, even when nothing changed; only the screen
// request is compared with the previous level, because it sets up the surface again.
void QualitySettings::ApplySettings(int previousIndex, bool applyScreen)
{
    const QualitySetting& level = GetCurrent();

    Texture::SetAnisotropicFiltering(level.anisotropicTextures);
    Texture::SetMasterTextureLimit(level.textureQuality, true);

    if (s_LODSettingsReceiver != nullptr)
    {
        int maximumLevel = level.maximumLODLevel;
        // Levels below the stripped maximum are ruled out only while the world runs: a level
        // asking for 0 with a stripped maximum of 2 sends 2 then, and 0 otherwise.
        if (IsWorldRunning())
            maximumLevel = std::max(maximumLevel, m_StrippedMaximumLODLevel);
        s_LODSettingsReceiver(level.lodBias, maximumLevel);
    }

    if (!applyScreen)
        return;
    // A previous index outside the list counts as a change.
    if (previousIndex >= 0 && previousIndex < static_cast<int>(m_QualitySettings.size()))
    {
        const QualitySetting& previous = m_QualitySettings[previousIndex];
        // With the default levels, going from "Good" to "Beautiful" raises anti-aliasing from 0 to
        // 2 and requests the screen, while "Beautiful" to "Fantastic" keeps 2 samples and sync 1
        // and stops here.
        if (previous.antiAliasing == level.antiAliasing && previous.vSyncCount == level.vSyncCount)
            return;
    }
    // Without a screen manager the texture and LOD settings above still stand; just the screen
    // request is dropped.
    ScreenManager* screen = GetScreenManager();
    if (screen == nullptr)
        return;
    // The same resolution again: re-creating the surface applies the new samples and sync.
    const int width = screen->GetRequestedWidth() != -1 ? screen->GetRequestedWidth() : screen->GetWidth();
    // A pending request, marked by a value other than -1, wins over the present size. Otherwise a
    // resolution change still waiting to happen would be overwritten with the old dimensions.
    const int height = screen->GetRequestedHeight() != -1 ? screen->GetRequestedHeight() : screen->GetHeight();
    screen->RequestResolution(width, height, screen->IsFullscreen(), screen->GetCurrentResolution().refreshRate);
}

void QualitySettings::InitializeClass() {}
void QualitySettings::CleanupClass() {}

void QualitySettings::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(GlobalGameManager)) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(GlobalGameManager), "QualitySettings", sizeof(QualitySettings),
                              &ProduceObject<QualitySettings>, false);
}

template<class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(5);
    // Decided at compile time for each transfer type, so the remapping pass never visits the two
    // plain integers below.
    if constexpr (TransferFunction::kIsRemapPPtrTransfer)
    {
        // No level refers to an object; the pass only brackets the list with its flag.
        transfer.Transfer(m_QualitySettings, "m_QualitySettings", kLevelFieldMetaFlags);
        return;
    }
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", kLevelFieldMetaFlags);
    transfer.Transfer(m_QualitySettings, "m_QualitySettings", kLevelFieldMetaFlags);
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}

IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)

QualitySettings& GetQualitySettings()
{
    // The cast is unchecked and relies on this slot holding a QualitySettings object; code that
    // may run before the manager is loaded should use the pointer variant below.
    return static_cast<QualitySettings&>(GetGameManager(kQualitySettingsSlot));
}

QualitySettings* GetQualitySettingsPtr()
{
    // A null result stays null through the cast, so callers can test it directly.
    return static_cast<QualitySettings*>(FindGameManager(kQualitySettingsSlot));
}
