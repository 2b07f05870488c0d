#pragma once
// GUIElement: the base of the flat screen-space components that a camera's GUI layer draws and
// hit-tests (textured elements: GUITexture). An element is registered with the GUI layers while
// it is enabled on an active game object; the z of its transform's local position orders the
// elements (larger z draws later and wins hit tests). Abstract; main thread only.
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Rect.h"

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
};

// The object as a GUI element, or null.
GUIElement* CastToGUIElement(Object* object);
