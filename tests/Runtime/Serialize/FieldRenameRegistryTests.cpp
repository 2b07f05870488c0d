/*
 * Checks two rename tables that last for the whole process, one for fields and one for types, and
 * the scaling of ticks to nanoseconds. Two helpers turn a table lookup into a vector of strings,
 * so one comparison covers the names, their number and their order. Registrations are not undone
 * between tests, so the field test counts from the size it finds, while the type test expects an
 * exact total.
 */
#include "Runtime/Serialize/Transfer/FieldRenameRegistry.h"

#include "Runtime/Serialize/Transfer/TicksToNanoseconds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    std::vector<std::string> OldNames(const char* className, const char* newName)
    {
        std::vector<std::string> names;
        // A null set means that no rename is known; it leaves the vector empty.
        if (const OldFieldNameSet* set = FindOldFieldNames(className, newName))
            names.assign(set->begin(), set->end());
        return names;
    }

    std::vector<std::string> NewTypeNames(const char* oldName)
    {
        std::vector<std::string> names;
        // One old name can lead to several new types; the range yields them in the table's own
        // order, which the tests compare.
        const auto range = GetTypeRenames().equal_range(oldName);
        for (auto it = range.first; it != range.second; ++it)
            names.push_back(it->second);
        return names;
    }
}

TEST(FieldRenameRegistry, FieldRenamesAreKeyedByClassAndNewName)
{
    // The registry lives for the process: use class names no other test registers.
    const size_t before = GetFieldRenames().size();
    RegisterFieldRename("RenameTestAnimation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterFieldRename("RenameTestAnimation", "m_PlayFixedFrameRate", "m_AnimatePhysics");   // twice: kept once
    RegisterFieldRename("RenameTestAnimation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
    RegisterFieldRename("RenameTestRenderer", "m_LodMesh", "m_Mesh");
    RegisterFieldRename("RenameTestRenderer", "m_OldMesh", "m_Mesh");
    // Names are compared by their bytes, not their addresses.
    const std::string className = "RenameTestRenderer";
    RegisterFieldRename(className.c_str(), "m_LodMesh", "m_Mesh");

    // Six calls leave three keys: the repeats add nothing, and m_OldMesh joins m_LodMesh under the
    // existing m_Mesh key.
    EXPECT_EQ(before + 3, GetFieldRenames().size());
    EXPECT_EQ(std::vector<std::string>{"m_PlayFixedFrameRate"}, OldNames("RenameTestAnimation", "m_AnimatePhysics"));
    EXPECT_EQ(std::vector<std::string>{"m_AnimateIfVisible"}, OldNames("RenameTestAnimation", "m_AnimateOnlyIfVisible"));
    EXPECT_EQ((std::vector<std::string>{"m_LodMesh", "m_OldMesh"}), OldNames("RenameTestRenderer", "m_Mesh"));
    EXPECT_TRUE(OldNames("RenameTestRenderer", "m_Animation").empty());

    // Keys in byte order of the class name, then the field name.
    std::vector<std::string> keys;
    for (const auto& entry : GetFieldRenames())
        if (std::string(entry.first.first).rfind("RenameTest", 0) == 0)
            keys.push_back(std::string(entry.first.first) + "." + entry.first.second);
    // 'O' sorts before 'P', so m_AnimateOnlyIfVisible comes first although it was registered
    // later.
    EXPECT_EQ((std::vector<std::string>{"RenameTestAnimation.m_AnimateOnlyIfVisible", "RenameTestAnimation.m_AnimatePhysics",
                                        "RenameTestRenderer.m_Mesh"}),
              keys);
}

TEST(FieldRenameRegistry, EngineTypeRenamesKeepTheirOrder)
{
    RegisterPersistentTypeRenames();
    EXPECT_EQ((std::vector<std::string>{"PPtr<Texture2D>", "PPtr<Texture>"}), NewTypeNames("PPtr<FileTexture>"));
    // This order is not alphabetical: sorted, GUIStyleState would come before RectOffset.
    EXPECT_EQ((std::vector<std::string>{"GUIStyle", "RectOffset", "GUIStyleState"}), NewTypeNames("Generic Mono"));
    EXPECT_EQ((std::vector<std::string>{"Vector2f", "Vector4f"}), NewTypeNames("Vector3f"));
    EXPECT_EQ(std::vector<std::string>{"dynamic_array"}, NewTypeNames("TypelessData"));
    // The size counts pairs, not old names: "Generic Mono" alone adds three.
    EXPECT_EQ(26u, GetTypeRenames().size());
}

TEST(TicksToNanoseconds, ScalesByTheTimebase)
{
    // The product is formed before the division: 125000 / 3 = 41666, whereas 1000 / 3 * 125 would
    // give 41625.
    EXPECT_EQ(125u * 1000 / 3, TicksToNanoseconds(1000, 125, 3));
    EXPECT_EQ(41666666666u, TicksToNanoseconds(1000000000, 125, 3));   // 64-bit intermediate
    EXPECT_EQ(123456789u, TicksToNanoseconds(123456789));             // ticks are nanoseconds here
}
