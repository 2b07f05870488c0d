/*
 * Registers the class record, creating Object's record first because a base ID without a record
 * would leave the base pointer null.
 */
#include "Runtime/BaseClasses/EditorExtension.h"

EditorExtension::EditorExtension(MemLabelId label, ObjectCreationMode mode)
    : Object(label)
{
}

void EditorExtension::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(Object)) == nullptr)
        Object::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Object), "EditorExtension", sizeof(EditorExtension),
                              &ProduceObject<EditorExtension>, false);
}
