#pragma once
// HaloManager (class 127, manager-table slot 20): the halos of the level's lights, soft glowing
// discs drawn for each camera in one batch as camera-facing fans. The render manager calls it as
// a renderable at queue 3000; the halo material is made once for the process from the built-in
// shader "Internal-Halo.shader". No stored fields beyond the manager part. Main thread only.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

// One halo vertex: 24 bytes, channels position, colour and first texture coordinate.
struct HaloVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(HaloVertex) == 24, "the dynamic buffer's stride of these channels");

class HaloManager : public LevelGameManager, public Renderable
{
public:
    static constexpr int kClassID = ClassID(HaloManager);
    // Halos drawn in one frame at most; the render queue they draw at.
    static constexpr int kMaxHalos = 3120;
    static constexpr int kVerticesPerHalo = 21;
    static constexpr int kRenderQueue = 3000;

    struct Halo
    {
        Vector3f position;
        ColorRGBA32 color;
        float size;      // radius in world units
        int handle;
        uint32_t layers; // the light's layer bit
    };

    HaloManager(MemLabelId label, ObjectCreationMode mode);
    // Leaves the render manager.
    ~HaloManager() override;

    int GetClassID() const override { return kClassID; }
    // Joins the render manager at queue 3000 and makes the halo material when missing.
    void AfterLoad(AfterLoadMode mode) override;

    // A new record {position 0, colour (0, 0, 0, 255), size 1, layers 1}: handle 1 for an empty
    // list, else the last record's handle + 1.
    int AddHalo();
    // Overwrites the record with that handle; an unknown handle changes nothing.
    void UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, uint32_t layers);
    // Removes the record, keeping the others in order.
    void DeleteHalo(int handle);
    const std::vector<Halo>& GetHalos() const { return m_Halos; }

    // The strip of the first kMaxHalos halos in front of the camera (at least their radius) on
    // the culling mask's layers, 21 vertices each, in camera space; the number of halos written.
    static int BuildStrip(const std::vector<Halo>& halos, const Matrix4x4f& worldToCamera, uint32_t cullingMask, HaloVertex* outVertices);
    // Draws the halos for the render manager's current camera.
    void RenderRenderable(int queue) override;

    static void RegisterClass();

private:
    std::vector<Halo> m_Halos;
    bool m_Registered = false;
};

// The halo manager of the loaded level (null: none).
HaloManager* GetHaloManager();
