/*
 * Stores an object's name, reading a null name as empty, and registers and serializes the class on
 * top of EditorExtension, whose fields are transferred first.
 */
#include "Runtime/BaseClasses/NamedObject.h"

#include "Runtime/Serialize/TransferFunctions.h"

#include <cstring>

NamedObject::NamedObject(MemLabelId label, ObjectCreationMode mode)
    : EditorExtension(label, mode)
{
}

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    if (std::strcmp(m_Name.c_str(), name) != 0)
        m_Name = name;
}

void NamedObject::RegisterClass()
{
    // Registers the base first if it is still missing, so the order of the register callbacks does
    // not matter.
    if (Object::GetClassInfo(ClassID(EditorExtension)) == nullptr)
        EditorExtension::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(EditorExtension), "NamedObject", sizeof(NamedObject),
                              &ProduceNothing, true);
}

template<class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    transfer.Transfer(m_Name, "m_Name", 1);
}

IMPLEMENT_OBJECT_SERIALIZE(NamedObject)
