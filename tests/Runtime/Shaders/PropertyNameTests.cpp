// Property IDs: stable per name, built-in names in their groups, names back from IDs.
#include "Runtime/GfxDevice/Properties/PropertyName.h"

#include "Runtime/GfxDevice/Properties/BuiltinShaderParams.h"

#include <gtest/gtest.h>

using Quelvar::PropertyName;

// Checks the table that gives shader property names their integer IDs. Init returns a name's ID
// and adds the name if it is new, GetName leads back from an ID, and group bits inside the ID mark
// built-in names. The table is shared by the process, so the cases compare IDs with each other
// instead of with fixed numbers.
TEST(PropertyName, SameNameSameIdAndNewNamesCountUp)
{
    const int color = PropertyName::Init("_PropertyNameTestColor");
    EXPECT_EQ(PropertyName::Init("_PropertyNameTestColor"), color);
    EXPECT_FALSE(PropertyName::IsBuiltin(color));
    // Holds only while neither name was registered earlier in the process, hence the unusual
    // names.
    EXPECT_EQ(PropertyName::Init("_PropertyNameTestOther"), color + 1);
    EXPECT_STREQ(PropertyName::GetName(color), "_PropertyNameTestColor");
    // Names compare byte for byte.
    EXPECT_NE(PropertyName::Init("_propertynametestcolor"), color);
}

TEST(PropertyName, BuiltinNamesGetTheirGroup)
{
    struct Case { const char* name; int group; };
    const Case cases[] = {
        {"white", PropertyName::kBuiltinTexEnvGroup},
        {"black", PropertyName::kBuiltinTexEnvGroup},
        {"mirel_FogStart", PropertyName::kBuiltinVectorGroup},
        {"mirel_FogColor", PropertyName::kBuiltinVectorGroup},
        {GetBuiltinMatrixName(0), PropertyName::kBuiltinMatrixGroup},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int id = PropertyName::Init(c.name);
        // Only the group bits are compared; the rest of the ID tells names of one group apart.
        EXPECT_EQ(id & PropertyName::kBuiltinGroupMask, c.group);
        EXPECT_TRUE(PropertyName::IsBuiltin(id));
        EXPECT_STREQ(PropertyName::GetName(id), c.name);
    }
}

TEST(PropertyName, UnknownIdsHaveNoName)
{
    EXPECT_STREQ(PropertyName::GetName(-1), "<noninit>");
    EXPECT_STREQ(PropertyName::GetName(0x3FFFFFFF), "<noninit>");
    // A valid group with an index beyond its names must also be caught.
    EXPECT_STREQ(PropertyName::GetName(PropertyName::kBuiltinVectorGroup | 0xFFFF), "<noninit>");
}

TEST(PropertyName, CleanupKeepsIdsUnique)
{
    const int before = PropertyName::Init("_BeforeCleanup");
    PropertyName::Cleanup();
    const int after = PropertyName::Init("_AfterCleanup");
    // Numbering does not restart, so an ID kept from before the cleanup cannot come to mean
    // another name.
    EXPECT_NE(after, before);
    EXPECT_EQ(PropertyName::Init("_AfterCleanup"), after);
    EXPECT_TRUE(PropertyName::IsBuiltin(PropertyName::Init("white")));
}
