// The managed side of RectOffset: an offset that borrows a GUI style's record leaves it to the
// style when the offset object is collected and finalised (a free would reach into the middle of
// the style's record), and the text of an offset names its four sides in order.
#include "Runtime/Mono/ScriptingObjects.h"
#include "tests/Runtime/ExportGenerated/EngineCallTest.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

namespace
{
class RectOffsetManagedTest : public EngineCallTest
{
};
}

TEST_F(RectOffsetManagedTest, BorrowedOffsetsFinalisersLeaveTheStylesRecord)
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

TEST_F(RectOffsetManagedTest, ToStringNamesLeftRightTopBottom)
{
    MonoObject* offset = mono_object_new(mono_domain_get(), EngineClass("RectOffset"));
    ASSERT_NE(offset, nullptr);
    mono_runtime_object_init(offset);
    int sides[4] = {1, 22, -3, 40};
    const char* setters[4] = {"set_left", "set_right", "set_top", "set_bottom"};
    for (int i = 0; i < 4; ++i)
    {
        void* arguments[] = {&sides[i]};
        Call("RectOffset", setters[i], offset, arguments, 1);
    }
    EXPECT_EQ(CallString("RectOffset", "ToString", offset), "RectOffset (l:1 r:22 t:-3 b:40)");
    EXPECT_EQ(raised, "");
}
