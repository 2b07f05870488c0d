#pragma once
// NamedObject: the base of the asset classes; adds the object's name (m_Name).
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <string>

// A string on the STL memory label.
typedef std::basic_string<char, std::char_traits<char>, STLAllocator<char, kMemSTL>> STLString;

class NamedObject : public EditorExtension
{
public:
    static constexpr int kClassID = ClassID(NamedObject);

    NamedObject(MemLabelId label, ObjectCreationMode mode);

    int GetClassID() const override { return kClassID; }
    const char* GetName() const override { return m_Name.c_str(); }
    // Assigns only when the text differs from the current name.
    void SetName(const char* name) override;

    // m_Name: a "string" with meta flag 1, aligned after its characters.
    DECLARE_OBJECT_SERIALIZE()

    static void RegisterClass();

protected:
    STLString m_Name;
};
