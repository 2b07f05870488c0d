/*
 * Enters screen-space elements into the GUI layer's registry by instance ID, takes them out again
 * at the latest on destruction, and loads the matrices they draw with.
 */
#include "Runtime/Camera/RenderLayers/GUIElement.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/ScreenRect.h"
#include "Runtime/GfxDevice/GfxDevice.h"

// Starts at 1, so a kept stamp of 0 doesn't match before the first change.
std::atomic<uint64_t> GUIElement::s_DrawnStateStamp{1};

GUIElement::GUIElement(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
{
}

// The GUI layer keeps the registered elements' pointers between renders: an element destroyed
// while still registered leaves the registry before its memory goes.
GUIElement::~GUIElement()
{
    if (IsAddedToManager())
        GUILayer::UnregisterGUIElement(GetInstanceID());
}

Transform* GUIElement::GetElementTransform()
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

void GUIElement::AddToManager()
{
    GUILayer::RegisterGUIElement(GetInstanceID());
}

void GUIElement::RemoveFromManager()
{
    GUILayer::UnregisterGUIElement(GetInstanceID());
}

float GUIElement::LoadGUIElementMatrices(const Rectf& cameraRect)
{
    GfxDevice& device = GetGfxDevice();
    LoadPixelMatrix(cameraRect, device, true, false);
    // World y becomes mirror - y: with y 10 and height 100 the mirror is 120, so a rectangle from
    // 20 to 50 goes in as 70 to 100 and lands on 20 to 50 again, flipped.
    const float mirror = 2.0f * cameraRect.y + cameraRect.height;
    Matrix4x4f world = Matrix4x4f::identity;
    world.GetPtr()[5] = -1.0f;
    world.GetPtr()[13] = mirror;
    device.SetWorldMatrix(world);
    return mirror;
}

void GUIElement::RegisterClass()
{
    // Registers the parent first, unless it already has its class info.
    if (Object::GetClassInfo(ClassID(Behaviour)) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Behaviour), "GUIElement", sizeof(GUIElement), &ProduceNothing, true);
}

GUIElement* CastToGUIElement(Object* object)
{
    // The null test must come first, and the type test makes the static downcast valid.
    return object != nullptr && object->IsDerivedFrom(ClassID(GUIElement)) ? static_cast<GUIElement*>(object) : nullptr;
}
