/*
 * Keeps halo and flare records in two process-wide tables, each made the first time its getter
 * runs. A caller adds an entry, keeps the returned handle and passes it to later updates and
 * deletes. Halo handles are searched for, so records can shift; flare handles are vector
 * positions, so slots must stay put.
 */
#include "Runtime/Camera/StandIn/HaloAndFlareEntries.h"

int HaloManager::AddHalo()
{
    // Appending and order-keeping erases leave the highest handle last. After 1, 2, 3, deleting 2
    // makes the next handle 4.
    const int handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    m_Halos.push_back(Halo { Vector3f(0.0f, 0.0f, 0.0f), ColorRGBA32(0, 0, 0, 255), 1.0f, handle, 1u });
    return handle;
}

void HaloManager::UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, uint32_t layers)
{
    for (Halo& halo : m_Halos)
    {
        if (halo.handle == handle)
        {
            halo = Halo { position, color, size, handle, layers };
            return;
        }
    }
}

void HaloManager::DeleteHalo(int handle)
{
    for (auto it = m_Halos.begin(); it != m_Halos.end(); ++it)
    {
        if (it->handle == handle)
        {
            m_Halos.erase(it);
            return;
        }
    }
}

HaloManager* GetHaloManager()
{
    static HaloManager manager;
    return &manager;
}

int FlareManager::AddFlare()
{
    const Flare fresh { ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0.0f, false, true };
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        if (!m_Flares[i].used)
        {
            m_Flares[i] = fresh;
            return static_cast<int>(i);
        }
    }
    m_Flares.push_back(fresh);
    return static_cast<int>(m_Flares.size() - 1);
}

void FlareManager::UpdateFlare(int handle, int32_t flare, const Vector3f& position, bool directional, float brightness, const ColorRGBAf& color,
                               uint32_t layers, uint32_t ignoreLayers)
{
    if (handle < 0 || static_cast<size_t>(handle) >= m_Flares.size())
        return;
    m_Flares[handle] = Flare { color, position, flare, layers, ignoreLayers, brightness, directional, true };
}

void FlareManager::DeleteFlare(int handle)
{
    // The slot is only marked free, since erasing it would shift the later flares off their
    // handles; AddFlare refills the first free slot.
    if (handle >= 0 && static_cast<size_t>(handle) < m_Flares.size())
        m_Flares[handle].used = false;
}

FlareManager& GetFlareManager()
{
    static FlareManager manager;
    return manager;
}
