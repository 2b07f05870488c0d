/*
 * Keeps a dense table of level-of-detail groups and works out, per camera, which levels each group
 * shows and how far a cross-fade has gone. SetLODGroupData turns screen heights into distances
 * ahead of time, so CalculateLODMasks needs only comparisons per group. The masks and fades it
 * stores are what CalculateLODFade reads, so the fade calls belong after the mask call for the
 * same camera. Removal moves the last entry into the gap, which means an index can change owner
 * and the caller must pass the new index on.
 */
#include "Runtime/Camera/LODGroupManager.h"

#include "Runtime/Camera/Culler.h"
#include "Runtime/Misc/QualitySettings.h"

#include <algorithm>
#include <cmath>

namespace
{
    LODGroupManager* s_LODGroupManager = nullptr;

    // Both the value for "no fade" and the upper limit of a running fade, so a result never
    // reaches 1.
    constexpr float kFadeOff = 0.999f;
    constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;

    // Expects a mask below bit 31, since the shift reaches bit + 1; the byte masks stored here
    // satisfy that. For 6 (binary 110) the shifts give 3, 1, then 0, so the result is 2. A zero
    // mask also gives 0.
    int HighestBit(uint32_t mask)
    {
        int bit = 0;
        while ((mask >> (bit + 1)) != 0)
            ++bit;
        return bit;
    }
} // namespace

LODGroupManager::LODGroupManager()
    : m_Masks(kMemRenderer)
    , m_Fades(kMemRenderer)
    , m_GroupData(kMemRenderer)
{
    // Entry 0: the dummy that disabled groups point at.
    AddLODGroup();
}

int LODGroupManager::AddLODGroup()
{
    // The three arrays grow together, so the old size is the new index in each of them. The group
    // pointer stays null until SetLODGroupData fills the entry.
    const int index = static_cast<int>(m_Masks.size());
    m_Masks.push_back(0);
    m_Fades.push_back(0.0f);
    m_GroupData.push_back(LODGroupData());
    return index;
}

LODGroup* LODGroupManager::RemoveLODGroup(int index)
{
    const int count = static_cast<int>(m_Masks.size());
    // Rejecting index 0 keeps the dummy in place; disabled groups go on pointing at it.
    if (index <= 0 || index >= count)
        return nullptr;
    const int last = count - 1;
    LODGroup* moved = nullptr;
    if (index != last)
    {
        // Mask and fade move with the data, so the moved group keeps its current camera result
        // under its new index.
        m_Masks[index] = m_Masks[last];
        m_Fades[index] = m_Fades[last];
        m_GroupData[index] = m_GroupData[last];
        moved = m_GroupData[index].group;
    }
    m_Masks.pop_back();
    m_Fades.pop_back();
    m_GroupData.pop_back();
    return moved;
}

void LODGroupManager::SetLODGroupData(int index, LODGroup* group, const Vector3f& worldReferencePoint, float worldSize,
                                      const float* screenRelativeHeights, int lodCount, float transitionHeight)
{
    if (index <= 0 || index >= static_cast<int>(m_GroupData.size()))
        return;
    // The clamp bounds the writes to the fixed distances array below.
    lodCount = std::clamp(lodCount, 0, static_cast<int>(kMaximumLODLevels));
    LODGroupData data;
    data.worldReferencePoint = worldReferencePoint;
    data.group = group;
    data.lodCount = lodCount;
    float largest = 0.0f;
    for (int i = 0; i < lodCount; ++i)
    {
        // For world size 1 and heights 0.6, 0.3 and 0.1 the distances are 1.667, 3.333 and 10.
        data.distances[i] = worldSize / screenRelativeHeights[i];
        largest = std::max(largest, data.distances[i]);
    }
    data.maxDistanceSqr = largest * largest;
    if (transitionHeight > 0.00001f && lodCount > 0)
    {
        const float first = screenRelativeHeights[0];
        // The band is the extra distance at which the height has dropped by the transition amount.
        // With world size 1, first height 0.6 and transition 0.1 it is 1/0.5 - 1/0.6 = 0.333, and
        // it serves all levels of the group.
        data.fadeDistance = worldSize / (first - transitionHeight) - worldSize / first;
    }
    m_GroupData[index] = data;
}

void LODGroupManager::SetWorldReferencePoint(int index, const Vector3f& worldReferencePoint)
{
    if (index <= 0 || index >= static_cast<int>(m_GroupData.size()))
        return;
    m_GroupData[index].worldReferencePoint = worldReferencePoint;
}

const uint8_t* LODGroupManager::CalculateLODMasks(const CullingParameters& parameters)
{
    const bool orthographic = parameters.isOrthographic != 0;
    float size = orthographic ? 2.0f * parameters.lodOrthographicSize
                              : 2.0f * std::tan(parameters.lodFieldOfView * kDegreesToRadians * 0.5f);
    // A bias of 2 halves the measure, so each level lasts twice as far in perspective view.
    size /= m_LODBias;
    const int firstLevel = std::max(0, static_cast<int>(m_MaximumLODLevel));

    const int count = static_cast<int>(m_Masks.size());
    for (int g = 1; g < count; ++g)
    {
        const LODGroupData& data = m_GroupData[g];
        uint32_t mask = 0;
        float fade = 0.0f;
        // Shifting by 32 or more is undefined, hence the test; the level loops do not run for such
        // a value anyway.
        uint32_t bit = firstLevel < 32 ? 1u << firstLevel : 0u;
        if (orthographic)
        {
            for (int i = firstLevel; i < data.lodCount; ++i, bit <<= 1)
            {
                if (size < data.distances[i])
                {
                    const float remaining = data.distances[i] - size;
                    if (remaining < data.fadeDistance)
                    {
                        mask = bit | bit << 1;
                        fade = remaining / data.fadeDistance;
                    }
                    else
                    {
                        mask = bit;
                        fade = 1.0f;
                    }
                    break;
                }
            }
        }
        else
        {
            const Vector3f offset = parameters.lodPosition - data.worldReferencePoint;
            const float distanceSqr = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
            // Squares are compared so that a root is needed only once a level is found. At 60
            // degrees and bias 1 the size is 1.155; a camera 2 units away gives 2.31, which lies
            // between 1.667 and 3.333 and picks level 1, mask 2.
            const float q = size * size * distanceSqr;
            if (q <= data.maxDistanceSqr)
            {
                for (int i = firstLevel; i < data.lodCount; ++i, bit <<= 1)
                {
                    if (q < data.distances[i] * data.distances[i])
                    {
                        const float remaining = data.distances[i] - std::sqrt(q);
                        // Rounding in the root can leave remaining at or just below zero, so the
                        // zero test prevents a division by a zero band.
                        if (data.fadeDistance != 0.0f && remaining < data.fadeDistance)
                        {
                            mask = bit | bit << 1;
                            fade = remaining / data.fadeDistance;
                        }
                        else
                        {
                            mask = bit;
                            fade = 1.0f;
                        }
                        break;
                    }
                }
            }
        }
        // The level after the last of eight falls out of the byte.
        m_Masks[g] = static_cast<uint8_t>(mask);
        m_Fades[g] = fade;
    }
    return m_Masks.data();
}

float LODGroupManager::CalculateLODFade(int index, uint32_t rendererMask) const
{
    if (index < 0 || index >= static_cast<int>(m_Masks.size()))
        return kFadeOff;
    const uint32_t groupMask = m_Masks[index];
    // A zero group mask also ends here, so HighestBit below sees at least one set bit.
    if (rendererMask == 0 || (groupMask & ~rendererMask) == 0)
        return kFadeOff;
    const uint32_t highest = 1u << HighestBit(groupMask);
    // The more detailed of two fading levels carries the group's fade.
    const uint32_t reference = highest == groupMask ? highest : highest >> 1;
    // With group mask 6 and fade 0.25, a renderer of level 1 gets 0.25, one of level 2 gets 0.75,
    // and one listed in both returned 0.999 above.
    float fade = m_Fades[index];
    if ((reference & rendererMask) == 0)
        fade = 1.0f - fade;
    if (fade < 0.0f)
        return 0.0f;
    return std::min(fade, kFadeOff);
}

LODGroupManager* GetLODGroupManager() { return s_LODGroupManager; }

namespace
{
// The quality settings' LOD values, applied with every level.
void ReceiveQualityLODSettings(float lodBias, int maximumLODLevel)
{
    s_LODGroupManager->SetLODBias(lodBias);
    s_LODGroupManager->SetMaximumLODLevel(maximumLODLevel);
}
}

void InitializeLODGroupManager()
{
    // The manager must exist before the receiver is installed, because the receiver uses the
    // pointer without a null test. Cleanup goes in the opposite order.
    if (s_LODGroupManager == nullptr)
        s_LODGroupManager = new LODGroupManager();
    SetLODSettingsReceiver(&ReceiveQualityLODSettings);
}

void CleanupLODGroupManager()
{
    SetLODSettingsReceiver(nullptr);
    delete s_LODGroupManager;
    s_LODGroupManager = nullptr;
}
