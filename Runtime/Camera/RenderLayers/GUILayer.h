#pragma once
// GUILayer: the camera component that draws and hit-tests the scene's GUI elements after its
// camera has rendered. It is in no update list; its camera calls Render. The one registry of GUI
// elements (made when the class is initialised, deleted at class cleanup) is shared by every
// layer: elements append registrations and unregistrations, which the next render of any layer
// applies in order. Main thread only.
#include "Runtime/BaseClasses/GameObjects/Behaviour.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class Camera;
class GUIElement;

class GUILayer : public Behaviour
{
public:
    static constexpr int kClassID = ClassID(GUILayer);

    GUILayer(MemLabelId label, ObjectCreationMode mode);
    int GetClassID() const override { return kClassID; }
    void AddToManager() override {}
    void RemoveFromManager() override {}

    // Applies the pending registrations, then draws every registered element whose layer the
    // camera sees, in ascending transform z, in the camera's pixel viewport; runs of elements
    // with one texture and material draw as one dynamic-buffer chunk.
    void Render();
    // The front-most element under the screen position (pixels), or null: outside the camera's
    // viewport, none there, or only elements on layer 2 (never hit) there. Larger z wins; on
    // equal z the lower instance ID.
    GUIElement* HitTest(const Vector3f& screenPosition);

    // What elements call (see above).
    static void RegisterGUIElement(int32_t instanceID);
    static void UnregisterGUIElement(int32_t instanceID);
    // The registered elements after the pending changes are applied (tests and tools).
    static size_t GetRegisteredElementCount();
    static bool IsRegisteredElement(int32_t instanceID);
    static size_t GetPendingChangeCount();
    // Chunks the layers' batch has drawn since class initialisation (tests and benchmarks).
    static size_t GetDrawnBatchCount();

    static void InitializeClass();
    static void CleanupClass();
    static void RegisterClass();

private:
    // The camera of this layer's game object, or null.
    Camera* GetCamera();
};
