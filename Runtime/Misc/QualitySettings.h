#pragma once
// QualitySettings: the named quality levels and the index of the current one. Applying a level
// sets the texture quality and anisotropic filtering, the level-of-detail bias and maximum level
// and, when anti-aliasing or vertical sync change, asks the screen to be set up again. The
// current level is restored from the user preference "MirelGraphicsQuality" after load. A global
// game manager in manager-table slot 13. Main thread only.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <cstdint>
#include <string>
#include <vector>

// One quality level. A fresh record has the values of the "Fastest" level.
struct QualitySetting
{
    std::string name = "Fastest";
    int pixelLightCount = 0;
    int shadows = 0;            // 0..2
    int shadowResolution = 0;   // 0..3
    int shadowProjection = 1;   // 0..1
    int shadowCascades = 1;     // 1, 2 or 4
    float shadowDistance = 15.0f;
    int blendWeights = 1;       // 1, 2 or 4
    int textureQuality = 1;     // 0..10, mip levels dropped
    int anisotropicTextures = 0;// 0..3
    int antiAliasing = 0;       // 0, 2, 4 or 8
    bool softParticles = false;
    bool softVegetation = false;
    int vSyncCount = 0;         // 0..2
    float lodBias = 0.3f;       // > 0, else 0
    int maximumLODLevel = 0;    // 0..7
    int particleRaycastBudget = 4;

    // Version 2.
    DECLARE_SERIALIZE_NO_PPTR(QualitySetting)
};

class QualitySettings : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID(QualitySettings);
    // Meta flag of the two level fields in the type tree.
    static constexpr uint32_t kLevelFieldMetaFlags = 0x800;
    // The preference that keeps the chosen level between runs.
    static constexpr const char* kPreferenceKey = "MirelGraphicsQuality";

    typedef std::vector<QualitySetting> QualitySettingList;

    QualitySettings(MemLabelId label, ObjectCreationMode mode);
    ~QualitySettings() override;

    int GetClassID() const override { return kClassID; }

    // The six default levels, "Good" current, no stripped LOD level.
    void Reset() override;
    // Empty list: the defaults. Every level's values into their ranges; the current index into
    // the list.
    void CheckConsistency() override;
    // Checks consistency, restores the current level from the preference (clamped into the
    // list) and applies it without touching the screen.
    void AfterLoad(AfterLoadMode mode) override;

    // Version 5: "m_CurrentQuality", "m_QualitySettings" (both meta flag 0x800),
    // "m_StrippedMaximumLODLevel". The reference remapping visits nothing.
    DECLARE_OBJECT_SERIALIZE()

    // No class-wide state: the level data lives in the manager.
    static void InitializeClass();
    static void CleanupClass();
    static void RegisterClass();

    // Applies the current level (textures, LOD). With applyScreen, a change of anti-aliasing or
    // vertical sync against previousIndex (-1: none) re-requests the screen's resolution.
    void ApplySettings(int previousIndex, bool applyScreen);

    // The current level; the list is never empty after Reset or CheckConsistency.
    const QualitySetting& GetCurrent() const;
    int GetCurrentIndex() const { return m_CurrentQuality; }

    float GetShadowDistance() const { return GetCurrent().shadowDistance; }
    const QualitySettingList& GetQualitySettings() const { return m_QualitySettings; }
    // For the data tools that build the manager.
    void SetQualitySettings(const QualitySettingList& levels) { m_QualitySettings = levels; }
    int GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }
    void SetStrippedMaximumLODLevel(int level) { m_StrippedMaximumLODLevel = level; }

    // The six default levels, "Fastest" to "Fantastic".
    static QualitySettingList GetDefaultLevels();

private:
    int m_CurrentQuality;
    QualitySettingList m_QualitySettings;
    int m_StrippedMaximumLODLevel;
};

QualitySettings& GetQualitySettings();
// Null before the manager is loaded.
QualitySettings* GetQualitySettingsPtr();

// Receives the current level's LOD bias and maximum LOD level (at least the stripped maximum
// while the world runs) each time the settings are applied. The scene's LOD group manager, which
// stands above the player's managers, installs itself while it exists; null: nobody listens.
using LODSettingsReceiver = void (*)(float lodBias, int maximumLODLevel);
void SetLODSettingsReceiver(LODSettingsReceiver receiver);
