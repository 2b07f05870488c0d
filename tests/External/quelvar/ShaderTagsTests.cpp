// The tag table: dense IDs, case-blind texts, the first form kept.
#include "External/quelvar/Library/ShaderTags.h"

#include <gtest/gtest.h>

using namespace Quelvar;

TEST(ShaderTags, IdsAreDenseAndIgnoreCase)
{
    ClearTagTable();
    EXPECT_EQ(GetTagID("Queue"), 0);
    EXPECT_EQ(GetTagID("queue"), 0);
    EXPECT_EQ(GetTagID("Transparent"), 1);
    EXPECT_EQ(GetTagID("QUEUE"), 0);
    EXPECT_EQ(GetTagName(0), "Queue");
    EXPECT_EQ(GetTagName(1), "Transparent");
    EXPECT_EQ(GetTagName(2), "<unknown tag>");
    EXPECT_EQ(GetTagName(-1), "<unknown tag>");
    // Case folding is ASCII only: other bytes compare as they are.
    EXPECT_NE(GetTagID("\xC3\xA9"), GetTagID("\xC3\x89"));

    ClearTagTable();
    EXPECT_EQ(GetTagID("transparent"), 0);
    EXPECT_EQ(GetTagName(0), "transparent");
}
