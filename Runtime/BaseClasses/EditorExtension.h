#pragma once
// EditorExtension: the thin class between Object and every component, game object and asset.
// It adds no fields; IsPrefab is always false in this player.
#include "Runtime/BaseClasses/Object.h"

class EditorExtension : public Object
{
public:
    static constexpr int kClassID = ClassID(EditorExtension);

    EditorExtension(MemLabelId label, ObjectCreationMode mode);

    int GetClassID() const override { return kClassID; }
    virtual bool IsPrefab() const { return false; }

    static void RegisterClass();
};
