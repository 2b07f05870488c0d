#pragma once
// Stand-in for the entry tables of the halo manager and the flare manager, under the names and
// operations lights call: GetHaloManager with AddHalo, UpdateHalo and DeleteHalo; GetFlareManager
// with AddFlare, UpdateFlare and DeleteFlare. The entries are kept as the real managers keep
// them (halo handles 1, then the last handle + 1; flare handles index slots, freed slots reused)
// but nothing is drawn yet. The halos and flares issue replaces this file with the real managers
// (the halo manager becomes the level manager of table slot 20). Main thread only.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

class HaloManager
{
public:
    struct Halo
    {
        Vector3f position;
        ColorRGBA32 color;
        float size;
        int handle;
        uint32_t layers;
    };

    // A new record {position 0, colour (0, 0, 0, 255), size 1, layers 1}; its handle.
    int AddHalo();
    // Overwrites the record with that handle; an unknown handle changes nothing.
    void UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, uint32_t layers);
    // Removes the record, keeping the others in order.
    void DeleteHalo(int handle);
    const std::vector<Halo>& GetHalos() const { return m_Halos; }

private:
    std::vector<Halo> m_Halos;
};

// The halo manager of the loaded level (null: none).
HaloManager* GetHaloManager();

class FlareManager
{
public:
    struct Flare
    {
        ColorRGBAf color;
        Vector3f position;
        int32_t flare;         // instance ID of the flare asset
        uint32_t layers;
        uint32_t ignoreLayers;
        float brightness;
        bool directional;
        bool used;
    };

    int AddFlare();
    void UpdateFlare(int handle, int32_t flare, const Vector3f& position, bool directional, float brightness, const ColorRGBAf& color,
                     uint32_t layers, uint32_t ignoreLayers);
    void DeleteFlare(int handle);
    const std::vector<Flare>& GetFlares() const { return m_Flares; }

private:
    std::vector<Flare> m_Flares;
};

FlareManager& GetFlareManager();
