#include "Runtime/Camera/RenderLayers/GUIElement.h"

#include "Runtime/Camera/RenderLayers/GUILayer.h"

GUIElement::GUIElement(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
{
}

void GUIElement::AddToManager()
{
    GUILayer::RegisterGUIElement(GetInstanceID());
}

void GUIElement::RemoveFromManager()
{
    GUILayer::UnregisterGUIElement(GetInstanceID());
}

void GUIElement::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(Behaviour)) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Behaviour), "GUIElement", sizeof(GUIElement), &ProduceNothing, true);
}

GUIElement* CastToGUIElement(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(ClassID(GUIElement)) ? static_cast<GUIElement*>(object) : nullptr;
}
