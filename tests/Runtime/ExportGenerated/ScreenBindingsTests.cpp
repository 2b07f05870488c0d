// The Screen bindings over the player's screen manager, and the layout of the texture-drawing
// record the Graphics binding reads.
#include "Runtime/ExportGenerated/GraphicsBindings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "PlatformDependent/iPhonePlayer/Screen/ScreenManagerIPhone.h"
#include "tests/Runtime/ExportGenerated/EngineCallTest.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <cstddef>

namespace
{
// Checks that script calls on Screen read and write the native screen manager, and that the
// managed texture-drawing record matches the native struct offset by offset. Each test starts with
// a fresh manager holding a native size of 480 by 320, orientation 1 and requested orientation 0,
// so an answer can be traced back to one of those values. The calls leave the name of a raised
// exception in raised, which stays empty when the binding succeeds.
class ScreenBindingsTest : public EngineCallTest
{
protected:
    void SetUp() override
    {
        EngineCallTest::SetUp();
        InitializeScreenManager();
        GetScreenManagerIPhone()->SetNativeSize(480, 320);
        GetScreenManager()->SetScreenOrientation(1);
        // The request starts out different from the current orientation 1, so a getter that
        // answered the request would show up as 0.
        GetScreenManager()->SetRequestedOrientation(0);
    }
    void TearDown() override
    {
        // The test that releases the manager in its own body makes this the second release, so it
        // must be able to run with no manager present.
        ReleaseScreenManager();
        EngineCallTest::TearDown();
    }

    // A call without a result gives -1, which no test expects, so it can't pass for a real 0 from
    // the binding.
    int Get(const char* getter)
    {
        MonoObject* boxed = Call("Screen", getter);
        return boxed != nullptr ? *static_cast<int*>(mono_object_unbox(boxed)) : -1;
    }
};
}

TEST_F(ScreenBindingsTest, SizeAndOrientationOfTheScreenManager)
{
    EXPECT_EQ(Get("get_width"), 480);
    EXPECT_EQ(Get("get_height"), 320);
    EXPECT_EQ(Get("get_orientation"), 1);
    EXPECT_EQ(raised, "");
}

TEST_F(ScreenBindingsTest, SetOrientation_OnlyStoresTheRequestUntilThePlatformAppliesIt)
{
    for (int requested : {3, 5, 9})
    {
        SCOPED_TRACE(requested);
        void* arguments[] = {&requested};
        Call("Screen", "set_orientation", arguments, 1);
        EXPECT_EQ(raised, "");
        EXPECT_EQ(GetScreenManager()->GetRequestedOrientation(), requested);
        EXPECT_EQ(Get("get_orientation"), 1);
        EXPECT_EQ(Get("get_width"), 480);
    }
    // The platform layer's orientation update turns the screen to the request.
    int landscape = 3;
    void* arguments[] = {&landscape};
    Call("Screen", "set_orientation", arguments, 1);
    // Plays the platform's part by hand: the stored request, 3, becomes the current orientation.
    GetScreenManager()->SetScreenOrientation(GetScreenManager()->GetRequestedOrientation());
    EXPECT_EQ(Get("get_orientation"), 3);
}

TEST_F(ScreenBindingsTest, WithoutAScreenManagerTheScreenIsEmptyAndRequestsAreDropped)
{
    ReleaseScreenManager();
    int requested = 3;
    void* arguments[] = {&requested};
    Call("Screen", "set_orientation", arguments, 1);
    EXPECT_EQ(raised, "");
    EXPECT_EQ(Get("get_width"), 0);
    EXPECT_EQ(Get("get_orientation"), 0);
}

TEST_F(ScreenBindingsTest, DrawTextureRecord_TheManagedRecordHasTheBindingsLayout)
{
    // The names on the left are managed fields, those in offsetof native ones. They need not agree
    // ("mat" pairs with material), but the offsets and the total size must, so a field added,
    // moved or resized has to change on both sides.
    ExpectManagedRecordLayout(EngineClass("Internal_DrawTextureArguments"), sizeof(ScriptingDrawTextureArguments),
                              {{"screenRect", offsetof(ScriptingDrawTextureArguments, screenRect)},
                               {"texture", offsetof(ScriptingDrawTextureArguments, texture)},
                               {"sourceRect", offsetof(ScriptingDrawTextureArguments, sourceRect)},
                               {"leftBorder", offsetof(ScriptingDrawTextureArguments, leftBorder)},
                               {"rightBorder", offsetof(ScriptingDrawTextureArguments, rightBorder)},
                               {"topBorder", offsetof(ScriptingDrawTextureArguments, topBorder)},
                               {"bottomBorder", offsetof(ScriptingDrawTextureArguments, bottomBorder)},
                               {"color", offsetof(ScriptingDrawTextureArguments, color)},
                               {"mat", offsetof(ScriptingDrawTextureArguments, material)}});
}
