#pragma once
// GUIElement: the base of the flat screen-space components that a camera's GUI layer draws and
// hit-tests (textured elements: GUITexture). An element is registered with the GUI layers while
// it is enabled on an active game object; the z of its transform's local position orders the
// elements (larger z draws later and wins hit tests). Abstract; main thread only.
#include "Runtime/BaseClasses/GameObjects/Behaviour.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

#include <atomic>
#include <cstdint>

class GUITextureBatch;
class Transform;

class GUIElement : public Behaviour
{
public:
    static constexpr int kClassID = ClassID(GUIElement);

    GUIElement(MemLabelId label, ObjectCreationMode mode);
    int GetClassID() const override { return kClassID; }

    ~GUIElement() override;
    // Draws the element in the camera's pixel viewport.
    virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
    // The element's pixel rectangle in the camera's pixel viewport.
    Rectf GetScreenRect(const Rectf& cameraRect) { return ComputeScreenRect(cameraRect, GetElementTransform()); }
    // The same from the element's transform (GetElementTransform, looked up once by the caller).
    virtual Rectf ComputeScreenRect(const Rectf& cameraRect, const Transform* transform) = 0;
    // Adds what RenderGUIElement would draw to the batch, with the matrices of
    // LoadGUIElementMatrices already loaded, and answers true; false for an element that draws
    // itself (the default).
    virtual bool AddToGUITextureBatch(const Rectf& cameraRect, const Transform* transform, GUITextureBatch& batch) { return false; }
    // The transform of the element's game object, or null.
    Transform* GetElementTransform();

    // What the GUI layer keeps of an element that draws a plain quad of one texture: its
    // rectangle as AddToGUITextureBatch gives it to the batch (mirrored about `mirror`, see
    // LoadGUIElementMatrices), its vertex colour and its texture's instance ID (0: none, draws
    // nothing). False for an element that draws anything else (the default); the layer then
    // calls AddToGUITextureBatch or RenderGUIElement.
    virtual bool GetPlainQuad(const Rectf& cameraRect, const Transform* transform, float mirror, Rectf& outRect, ColorRGBA32& outColor,
                              int32_t& outTextureID)
    {
        return false;
    }
    // A number that changes with every write of what any element draws (its texture, colour,
    // inset, borders, a Reset or a read of serialized data): what the layer kept of the
    // elements while it stays the same (with the transforms' pose stamp and the game objects'
    // layer stamp) is still current. Elements that keep drawn state of their own call
    // DrawnStateChanged from every path that writes it.
    // (Atomic: reads of serialized data may run on the loading thread, and a lost increment
    // would leave stale records drawn.)
    static uint64_t GetDrawnStateStamp() { return s_DrawnStateStamp.load(std::memory_order_relaxed); }
    static void DrawnStateChanged() { s_DrawnStateStamp.fetch_add(1, std::memory_order_relaxed); }

    // The device matrices elements draw with: a pixel matrix over the camera rectangle and a
    // world matrix that mirrors y about the rectangle's middle (pixel space has y upwards, GUI
    // drawing y downwards). Returns the mirror line's double (2 y + height): a rectangle r goes
    // in as (r.x, mirror - (r.y + r.height), r.width, r.height).
    static float LoadGUIElementMatrices(const Rectf& cameraRect);

    // Join and leave the GUI layers' registry (applied at the next layer render).
    void AddToManager() override;
    void RemoveFromManager() override;

    static void RegisterClass();
    // Elements have no class callbacks of their own (and must not run Behaviour's again).
    static void InitializeClass() = delete;
    static void CleanupClass() = delete;

private:
    static std::atomic<uint64_t> s_DrawnStateStamp;
};

// The object as a GUI element, or null.
GUIElement* CastToGUIElement(Object* object);
