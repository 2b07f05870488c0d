#include "Runtime/Animation/Clips/CurveIdentity.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{
// Worked out apart from the engine (a separate script of the same definition: h = (h << 4) +
// signed byte, the top four bits folded into bits 4 to 7 and cleared).
struct HashCase
{
    const char* name;
    std::string path;
    int classID;
    std::string attribute;
    uint32_t pathHash;
    uint32_t attributeHash;
    uint32_t identityHash;
};

const HashCase kHashCases[] = {
    { "root position", "", 4, "m_LocalPosition", 0x0u, 0x5d9be6eu, 0x5d9be6au },
    { "root rotation", "", 4, "m_LocalRotation", 0x0u, 0x5f1be8eu, 0x5f1be8au },
    { "three-level scale", "Body/Arm/Hand", 4, "m_LocalScale", 0x1b82584u, 0x12da3b5u, 0x958635u },
    { "material colour", "Root", 21, "[1]._Color.a", 0x59664u, 0xdc66171u, 0xdc3f700u },
    { "script field", "Lid", 114, "openAmount", 0x52f4u, 0x2850e94u, 0x2855c12u },
    // Bytes above 127 (UTF-8 and 0xff) subtract: as unsigned bytes the hash differs.
    { "bytes above 127", "B\xc3\xa4r/\xff", 23, "material._MainTex_ST.x", 0x3ddb4efu, 0xc7b4348u, 0xfa6f7b0u },
    // Long enough that the top bits fold back many times.
    { "long path", "abcdefghijklmnopqrstuvwxyz0123456789", 1, "m_Enabled", 0x67d7f09u, 0xc480184u, 0xa357e8cu },
    { "empty attribute", "a", 0, "", 0x61u, 0x0u, 0x61u },
    // Results 0 and 1 are the map's empty and deleted marks: both become 2.
    { "zero becomes 2", "", 0, "", 0x0u, 0x0u, 0x2u },
    { "zero from the class ID", "", 4, "\x04", 0x0u, 0x4u, 0x2u },
    { "one becomes 2", "", 5, "\x04", 0x0u, 0x4u, 0x2u },
};

TEST(CurveIdentityHash, MatchesIndependentlyWorkedValues)
{
    for (const HashCase& c : kHashCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.pathHash, ElfStringHash(c.path));
        EXPECT_EQ(c.attributeHash, ElfStringHash(c.attribute));
        EXPECT_EQ(c.identityHash, CurveIdentityHash(c.path, c.classID, c.attribute));
    }
}

TEST(CurveIdentityHash, CurveRecordsComputeTheirHashOnceAndKeepIt)
{
    int hashWord = 0;
    EXPECT_EQ(0x5d9be6au, CachedCurveIdentityHash(hashWord, "", 4, "m_LocalPosition"));
    EXPECT_EQ(0x5d9be6a, hashWord);
    // A word already computed is what the record gives, whatever it is asked with.
    EXPECT_EQ(0x5d9be6au, CachedCurveIdentityHash(hashWord, "Other", 23, "m_Other"));
}
} // namespace
