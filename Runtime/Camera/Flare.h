#pragma once
// Lens flares. A light with a flare asset keeps a slot in the one FlareManager; every camera with
// an enabled FlareLayer draws, after its scene, the flares it sees: each a row of textured quads
// on the line from the light's screen position through the screen centre, faded in while the
// light is in view and not behind a collider (the physics manager's ray test), faded out at half
// that speed otherwise. Main thread only.
//
// Flare (class 121): the asset the drawing reads: texture, texture layout, fog use and the
// elements. Its stored form is only that of a named object: flare assets are made in code.
// FlareLayer (class 124): the camera component that asks for flares; no fields of its own.
#include "Runtime/BaseClasses/GameObjects/Behaviour.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <map>
#include <vector>

class Camera;
class Texture;
namespace Mirel
{
class Material;
}
namespace Quelvar
{
struct ChannelAssigns;
}

// One flare quad: 24 bytes, channels position, colour and first texture coordinate.
struct FlareVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(FlareVertex) == 24, "the dynamic buffer's stride of these channels");

class Flare : public NamedObject
{
public:
    static constexpr int kClassID = ClassID(Flare);

    struct Element
    {
        int imageIndex = 0;      // which image of the texture layout
        float position = 0.0f;   // on the flare line: 0 at the light, 1 at the screen centre
        float size = 10.0f;
        ColorRGBAf color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        bool useLightColor = false;
        bool rotate = false;     // turn with the light's direction on screen
        bool zoom = false;       // scale with the brightness
        bool fade = false;       // with the light colour: fade it with the brightness too
    };

    Flare(MemLabelId label, ObjectCreationMode mode);
    int GetClassID() const override { return kClassID; }

    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    int GetTextureLayout() const { return m_TextureLayout; }
    void SetTextureLayout(int layout) { m_TextureLayout = layout; }
    bool GetUseFog() const { return m_UseFog; }
    void SetUseFog(bool fog) { m_UseFog = fog; }
    const std::vector<Element>& GetElements() const { return m_Elements; }
    void SetElements(const std::vector<Element>& elements) { m_Elements = elements; }

    // The image rectangle in the texture: u along the width, t from the top (the texture
    // coordinate is 1 - t), not yet shrunk by the half texel.
    struct ImageRect
    {
        float uMin, uMax, tMin, tMax;
        bool shrinkMinEnds; // false: only the u-maximum and t-maximum ends are shrunk
    };
    static ImageRect GetImageRect(int layout, int imageIndex);

    // Writes 4 vertices per element (a quad each) for the camera-space point, brightness and light
    // colour. The half texel is that of the texture (computed once per asset).
    void BuildQuads(const Vector3f& point, float brightness, const ColorRGBAf& lightColor, FlareVertex* outVertices);
    // The quads through the device's dynamic vertex buffer with the pass's channels.
    void Render(const Vector3f& point, float brightness, const ColorRGBAf& lightColor, const Quelvar::ChannelAssigns& channels);

    static void RegisterClass();

private:
    PPtr<Texture> m_Texture;
    int m_TextureLayout = 0;
    bool m_UseFog = true;
    std::vector<Element> m_Elements;
    float m_HalfTexel[2] = { -1.0f, -1.0f }; // -1: not yet computed
};

class FlareLayer : public Behaviour
{
public:
    static constexpr int kClassID = ClassID(FlareLayer);

    FlareLayer(MemLabelId label, ObjectCreationMode mode);
    int GetClassID() const override { return kClassID; }
    // The camera of the game object joins and leaves the flare manager.
    void AddToManager() override;
    void RemoveFromManager() override;

    static void RegisterClass();
    // The behaviour part's class callbacks are the base's own, not repeated for this class.
    static void InitializeClass() = delete;
    static void CleanupClass() = delete;

private:
    Camera* GetCamera() const;
};

class FlareManager
{
public:
    struct Slot
    {
        ColorRGBAf color;
        Vector3f position;     // world position, or the direction of a directional light's rays
        int32_t flare;         // instance ID of the flare asset (0: none)
        uint32_t layers;
        uint32_t ignoreLayers; // layers that neither occlude nor carry flares
        float brightness;      // multiplier
        bool directional;
        bool used;
    };

    // Reuses the first free slot (its brightness zeroed for every camera) or appends one.
    int AddFlare();
    // Overwrites the slot (an unknown handle changes nothing).
    void UpdateFlare(int handle, int32_t flare, const Vector3f& position, bool directional, float brightness, const ColorRGBAf& color,
                     uint32_t layers, uint32_t ignoreLayers);
    // Marks the slot free.
    void DeleteFlare(int handle);
    const std::vector<Slot>& GetFlares() const { return m_Flares; }

    // A camera gets a brightness of 0 per slot; removing it forgets them.
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);
    // The camera's brightness per slot, or null for a camera that is not registered.
    const std::vector<float>* GetBrightness(const Camera& camera) const;

    // For the render manager's current camera: the fade, then every flare with some brightness.
    void RenderFlares();

private:
    void UpdateBrightness(Camera& camera, std::vector<float>& brightness);

    std::map<int32_t, std::vector<float>> m_Brightness; // by camera instance ID
    std::vector<Slot> m_Flares;
    Mirel::Material* m_Material = nullptr;
    bool m_MaterialLookedUp = false;
};

// The process's flare manager, made on first use.
FlareManager& GetFlareManager();
