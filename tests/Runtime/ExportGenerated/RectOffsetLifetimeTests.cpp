// A RectOffset that borrows a GUI style's record leaves it to the style when the offset object is
// collected and finalised (a free would reach into the middle of the style's record).
#include "Runtime/Mono/ScriptingObjects.h"
#include "tests/Runtime/ExportGenerated/EngineCallTest.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

namespace
{
class RectOffsetLifetimeTest : public EngineCallTest
{
};
}

TEST_F(RectOffsetLifetimeTest, BorrowedOffsetsFinalisersLeaveTheStylesRecord)
{
    for (int left : {7, 12})
    {
        void* arguments[] = {&left};
        MonoArray* read = reinterpret_cast<MonoArray*>(InvokeTestStatic("MeshProbe", "BorderAfterBorrowedOffsetsAreFinalised", arguments, 1));
        ASSERT_NE(read, nullptr);
        const int* answers = static_cast<const int*>(ScriptingArrayElements(read, sizeof(int)));
        EXPECT_GT(answers[0], 0) << "no offset object was collected: no finaliser ran";
        EXPECT_EQ(answers[1], left);
    }
}
