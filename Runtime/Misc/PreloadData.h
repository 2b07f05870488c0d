#pragma once
// PreloadData: the list of assets a level needs, stored at path ID 1 of the level's shared-assets
// file. A level load reads the listed assets on the loading thread before the level's own
// objects. It never keeps its assets alive: the unloading of unused assets does not follow its
// references (HasNoObjectReferences).
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <vector>

class PreloadData : public NamedObject
{
public:
    static constexpr int kClassID = ClassID(PreloadData);

    PreloadData(MemLabelId label, ObjectCreationMode mode);

    int GetClassID() const override { return kClassID; }
    bool HasNoObjectReferences() const override { return true; }

    // The NamedObject fields, then "m_Assets": a "vector" of "PPtr<Object>".
    DECLARE_OBJECT_SERIALIZE()

    static void RegisterClass();

    std::vector<PPtr<Object>> m_Assets;
};

// The object when its class derives from PreloadData, else null.
PreloadData* CastToPreloadData(Object* object);
