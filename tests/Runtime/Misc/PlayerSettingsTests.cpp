// Player settings: the serialized layout of fifty fields, the old target-resolution codes, the
// clamps, the orientation flags, the colour-space rule, the field renames and the default cursor.
#include "Runtime/Misc/PlayerSettings.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/ProcessHooks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/CursorManager.h"
#include "Runtime/Serialize/Transfer/FieldRenameRegistry.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

using TransferTest::Bytes;
using TransferTest::StreamBuilder;

namespace
{
    // What a stream of the player settings holds, in stream order, with the defaults of a fresh
    // manager.
    struct StoredPlayerSettings
    {
        // An untouched instance is compared with what a fresh manager writes, so a default changed
        // in the class has to change here as well.
        bool androidProfiler = false;
        int32_t defaultScreenOrientation = 0;
        int32_t targetDevice = 2;
        int32_t targetGlesGraphics = 1;
        // Reading converts the old codes 1 and 2; 0 is a current value and stays as it is.
        int32_t targetResolution = 0;
        int32_t accelerometerFrequency = 60;
        std::string companyName;
        std::string productName;
        int32_t defaultCursor = 0;   // instance ID (streams outside files carry it as is)
        float cursorHotspot[2] = { 0, 0 };
        int32_t defaultScreenWidth = 1024;
        int32_t defaultScreenHeight = 768;
        int32_t defaultScreenWidthWeb = 960;
        int32_t defaultScreenHeightWeb = 600;
        int32_t renderingPath = 1;
        int32_t activeColorSpace = 0;
        bool mtRendering = true;
        bool useDX11 = false;
        int32_t iosShowActivityIndicatorOnLoading = -1;
        int32_t androidShowActivityIndicatorOnLoading = -1;
        int32_t displayResolutionDialog = 1;
        // In stream order: portrait, portrait upside down, landscape right, landscape left.
        // GetAllowedOrientation uses the same indices.
        bool allowedAutorotate[4] = { true, true, true, true };
        bool useOSAutorotation = true;
        bool use32BitDisplayBuffer = true;
        bool use24BitDepthBuffer = false;
        bool defaultIsFullScreen = false;
        bool runInBackground = false;
        bool captureSingleScreen = false;
        bool overrideIPodMusic = false;
        bool usePlayerLog = true;
        bool stripPhysics = false;
        bool resizableWindow = false;
        // Lies between resizableWindow and xboxSkinOnGPU. The manager skips its value on reading
        // and writes 0, but the byte has to be there or the flags after it would shift.
        uint8_t reservedByte = 0;
        bool xboxSkinOnGPU = true;
        bool xboxEnablePelmor = false;
        bool xboxEnableKinect = false;
        bool xboxEnableKinectAutoTracking = false;
        bool xboxEnableFitness = false;
        int32_t macFullscreenMode = 2;
        // Unsigned, in contrast to its neighbours; the value in Unusual has the top bit set to
        // show it.
        uint32_t xboxSpeechDB = 0;
        int32_t wiiHio2Usage = -1;
        int32_t wiiLoadingScreenRectPlacement = 0;
        float wiiLoadingScreenBackground[4] = { 1, 1, 1, 1 };
        int32_t wiiLoadingScreenPeriod = 1000;
        std::string wiiLoadingScreenFileName;
        float wiiLoadingScreenRect[4] = { 0, 0, 0, 0 };
        bool aspectRatios[5] = { true, true, true, true, true };   // "4:3", "5:4", "16:10", "16:9", "Others"
    };

    // The stream by hand, field by field.
    Bytes EncodePlayerSettings(const StoredPlayerSettings& s)
    {
        // The order of the calls is the layout. The pads stand after the fields that carry 0x4000
        // in the type tree test, so a field that is added or moved has to change in both places.
        StreamBuilder b;
        b.U8(s.androidProfiler).Pad();
        b.I32(s.defaultScreenOrientation).I32(s.targetDevice).I32(s.targetGlesGraphics).I32(s.targetResolution);
        b.I32(s.accelerometerFrequency).Pad();
        b.Str(s.companyName).Str(s.productName);
        // A reference takes two integers, the m_FileID and m_PathID of the type tree. Here the
        // first carries the instance ID and the second is 0.
        b.I32(s.defaultCursor).I32(0);
        b.F32(s.cursorHotspot[0]).F32(s.cursorHotspot[1]);
        b.I32(s.defaultScreenWidth).I32(s.defaultScreenHeight).I32(s.defaultScreenWidthWeb).I32(s.defaultScreenHeightWeb);
        b.I32(s.renderingPath).I32(s.activeColorSpace);
        b.U8(s.mtRendering).U8(s.useDX11).Pad();
        b.I32(s.iosShowActivityIndicatorOnLoading).I32(s.androidShowActivityIndicatorOnLoading).I32(s.displayResolutionDialog);
        for (bool allowed : s.allowedAutorotate)
            b.U8(allowed);
        // These three flags follow the four orientations directly, so seven bytes lie in front of
        // the pad.
        b.U8(s.useOSAutorotation).U8(s.use32BitDisplayBuffer).U8(s.use24BitDepthBuffer).Pad();
        // Thirteen single bytes run from here to xboxEnableFitness without a pad between them.
        // Leaving one out would shift all that follow, and each would be read as its neighbour.
        b.U8(s.defaultIsFullScreen).U8(s.runInBackground).U8(s.captureSingleScreen).U8(s.overrideIPodMusic);
        b.U8(s.usePlayerLog).U8(s.stripPhysics).U8(s.resizableWindow).U8(s.reservedByte);
        b.U8(s.xboxSkinOnGPU).U8(s.xboxEnablePelmor).U8(s.xboxEnableKinect).U8(s.xboxEnableKinectAutoTracking);
        b.U8(s.xboxEnableFitness).Pad();
        b.I32(s.macFullscreenMode).U32(s.xboxSpeechDB).I32(s.wiiHio2Usage).I32(s.wiiLoadingScreenRectPlacement);
        for (float component : s.wiiLoadingScreenBackground)
            b.F32(component);
        b.I32(s.wiiLoadingScreenPeriod).Str(s.wiiLoadingScreenFileName);
        for (float component : s.wiiLoadingScreenRect)
            b.F32(component);
        // Written by stream position, "4:3" first; the manager keeps the ratios in a different
        // order in memory.
        for (bool supported : s.aspectRatios)
            b.U8(supported);
        b.Pad();
        return b.Get();
    }

    // A stream in which every field differs from its default.
    StoredPlayerSettings Unusual()
    {
        StoredPlayerSettings s;
        s.androidProfiler = true;
        s.defaultScreenOrientation = 3;
        s.targetDevice = 1;
        s.targetGlesGraphics = 0;
        // Not one of the old codes. With 1 or 2 the value would be converted on reading, and the
        // round trip would no longer give the same stream.
        s.targetResolution = 3;
        s.accelerometerFrequency = 30;
        s.companyName = "Mirel Games";
        s.productName = "Tiles";
        // No object with this ID has to exist, since the tests that use the value compare only the
        // ID.
        s.defaultCursor = 20040;
        // The fractions in this function have exact binary forms, so they can be compared with
        // plain equality.
        s.cursorHotspot[0] = 4.5f;
        s.cursorHotspot[1] = -2.0f;
        s.defaultScreenWidth = 480;
        s.defaultScreenHeight = 320;
        s.defaultScreenWidthWeb = 800;
        s.defaultScreenHeightWeb = 450;
        s.renderingPath = 2;
        s.activeColorSpace = 1;
        s.mtRendering = false;
        s.useDX11 = true;
        s.iosShowActivityIndicatorOnLoading = 2;
        s.androidShowActivityIndicatorOnLoading = 5;
        s.displayResolutionDialog = 0;
        // Only the first and the last flag are on.
        s.allowedAutorotate[0] = true;
        s.allowedAutorotate[1] = false;
        s.allowedAutorotate[2] = false;
        s.allowedAutorotate[3] = true;
        s.useOSAutorotation = false;
        s.use32BitDisplayBuffer = false;
        s.use24BitDepthBuffer = true;
        s.defaultIsFullScreen = true;
        s.runInBackground = true;
        s.captureSingleScreen = true;
        s.overrideIPodMusic = true;
        s.usePlayerLog = false;
        s.stripPhysics = true;
        s.resizableWindow = true;
        // Not zero, so that a write which kept the byte would show up as a difference from the
        // expected 0.
        s.reservedByte = 0xa5;
        s.xboxSkinOnGPU = false;
        s.xboxEnablePelmor = true;
        s.xboxEnableKinect = true;
        s.xboxEnableKinectAutoTracking = true;
        s.xboxEnableFitness = true;
        s.macFullscreenMode = 1;
        // The top bit is set, which a signed field could not hold as a positive number.
        s.xboxSpeechDB = 0x80000001u;
        s.wiiHio2Usage = 7;
        s.wiiLoadingScreenRectPlacement = 4;
        // Only the first and last components change; the two between keep their default of 1, so
        // swapped components would show in the stream.
        s.wiiLoadingScreenBackground[0] = 0.25f;
        s.wiiLoadingScreenBackground[3] = 0.5f;
        s.wiiLoadingScreenPeriod = 250;
        s.wiiLoadingScreenFileName = "loading.png";
        // Sets y and width and leaves x and height at 0, so a rectangle written in another order
        // would differ.
        s.wiiLoadingScreenRect[1] = 10.0f;
        s.wiiLoadingScreenRect[2] = 64.0f;
        // "4:3" and "16:10" only: the stream order is not the memory order.
        s.aspectRatios[0] = true;
        s.aspectRatios[1] = false;
        s.aspectRatios[2] = true;
        s.aspectRatios[3] = false;
        s.aspectRatios[4] = false;
        return s;
    }

    // Gives each test a new settings object in the global slot and helpers that move whole streams
    // in and out of it. Tests describe a stream as StoredPlayerSettings, read it, and look at the
    // getters or at the bytes written back.
    class PlayerSettingsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeEngineClassesOnce();
            m_Settings = NewPlayerSettings();
            // The global accessors and the static PostInitializeClass find the settings through
            // this slot and not through the fixture's pointer.
            SetGameManager(kPlayerSettingsSlot, m_Settings);
        }
        void TearDown() override
        {
            DeleteObjectImmediate(m_Settings);
            // The active colour space, the graphics caps and the cursor manager live outside the
            // settings object, so deleting it does not reset them. The value -1 means that no
            // colour space is decided yet.
            SetActiveColorSpace(-1);
            gGraphicsCaps.supportsLinearColorSpace = false;
            CleanupCursorManager();
        }

        static PlayerSettings* NewPlayerSettings()
        {
            return static_cast<PlayerSettings*>(CreateObjectOfClass(ClassID(PlayerSettings), 0, kMemBaseObject, kCreateObjectDefault));
        }

        void Read(const StoredPlayerSettings& stored)
        {
            // Opened before the read so that it catches whatever the read logs; a stream of the
            // wrong length is expected to show up there.
            LogCapture capture;
            ReadObjectFromVector(*m_Settings, TransferTest::ToArray(EncodePlayerSettings(stored)), 0);
            EXPECT_EQ(capture.Count(), 0u) << "the stream is read to its end, no further";
        }

        // Writing is not free of effects: if an old target resolution code is in memory, it goes
        // into the stream first and is converted afterwards.
        Bytes Write()
        {
            dynamic_array<uint8_t> data;
            WriteObjectToVector(*m_Settings, data, 0);
            return TransferTest::ToBytes(data);
        }

        // The stored target resolution in memory, reached through the field's address in the
        // type tree (no reader of the class can leave an old code there).
        void PokeTargetResolution(int value)
        {
            // The tree is made from the live object and its nodes point into that object's fields,
            // so a write through the pointer changes m_Settings itself.
            TypeTree tree;
            GenerateTypeTree(*m_Settings, tree, 0);
            const TypeTree* node = FindTypeTreeNodeByPath(tree, "targetResolution");
            // A fatal failure returns from this helper only, and the calling test goes on.
            ASSERT_NE(node, nullptr);
            ASSERT_NE(node->m_DirectPointer, nullptr);
            *static_cast<int*>(node->m_DirectPointer) = value;
            // Reading the value back through the getter proves that the path led to the right
            // field.
            ASSERT_EQ(m_Settings->GetTargetResolution(), value);
        }

        // Owned by the fixture. A test that deletes it early has to set it to null, or TearDown
        // would delete it a second time.
        PlayerSettings* m_Settings = nullptr;
    };

    // Notes each instance ID in the order of the visits and answers with the ID moved by offset,
    // so a test sees both which references were visited and whether the answer was stored.
    struct RemapRecorder : GenerateIDFunctor
    {
        std::vector<int32_t> seen;
        int32_t offset = 0;
        int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
        {
            seen.push_back(instanceID);
            return instanceID + offset;
        }
    };
}

TEST_F(PlayerSettingsTest, RegisteredAsGlobalManagerInSlot0)
{
    ASSERT_NE(m_Settings, nullptr);
    EXPECT_EQ(m_Settings->GetClassName(), "PlayerSettings");
    EXPECT_TRUE(m_Settings->IsDerivedFrom(ClassID(GlobalGameManager)));
    EXPECT_EQ(&GetPlayerSettings(), m_Settings);
    EXPECT_EQ(GetPlayerSettingsPtr(), m_Settings);
    // Neither text is part of the stream, so a new manager has them empty.
    EXPECT_EQ(m_Settings->GetAbsoluteURL(), "");
    EXPECT_EQ(m_Settings->GetSrcValue(), "");

    // Takes the object out of the fixture's hands before deleting it here.
    PlayerSettings* settings = m_Settings;
    m_Settings = nullptr;
    DeleteObjectImmediate(settings);
    // The deletion empties the slot. The pointer accessor is used because the one that returns a
    // reference has no way to report an empty slot.
    EXPECT_EQ(GetPlayerSettingsPtr(), nullptr);
}

TEST_F(PlayerSettingsTest, FreshManagerWritesTheDefaultStream)
{
    // Comparing whole streams checks the defaults, the order and the padding at once.
    EXPECT_TRUE(TransferTest::SameBytes(EncodePlayerSettings(StoredPlayerSettings()), Write()));
}

TEST_F(PlayerSettingsTest, ReadsEveryFieldAndWritesThemBackWithTheReservedByteCleared)
{
    const StoredPlayerSettings stored = Unusual();
    Read(stored);

    EXPECT_EQ(m_Settings->GetDefaultScreenOrientation(), 3);
    EXPECT_EQ(m_Settings->GetTargetDevice(), 1);
    EXPECT_EQ(m_Settings->GetTargetGlesGraphics(), 0);
    EXPECT_EQ(m_Settings->GetTargetResolution(), 3);
    EXPECT_EQ(m_Settings->GetAccelerometerFrequency(), 30);
    EXPECT_EQ(m_Settings->GetCompanyName(), "Mirel Games");
    EXPECT_EQ(m_Settings->GetProductName(), "Tiles");
    // The reference keeps its ID although no texture with that ID was created.
    EXPECT_EQ(m_Settings->GetDefaultCursor().GetInstanceID(), 20040);
    EXPECT_EQ(m_Settings->GetCursorHotspot(), Vector2f(4.5f, -2.0f));
    EXPECT_EQ(m_Settings->GetDefaultScreenWidth(), 480);
    EXPECT_EQ(m_Settings->GetDefaultScreenHeight(), 320);
    EXPECT_EQ(m_Settings->GetDefaultScreenWidthWeb(), 800);
    EXPECT_EQ(m_Settings->GetDefaultScreenHeightWeb(), 450);
    EXPECT_EQ(m_Settings->GetRenderingPath(), 2);
    EXPECT_EQ(m_Settings->GetIOSShowActivityIndicatorOnLoading(), 2);
    EXPECT_FALSE(m_Settings->GetUseOSAutorotation());
    EXPECT_FALSE(m_Settings->GetUse32BitDisplayBuffer());
    EXPECT_TRUE(m_Settings->GetUse24BitDepthBuffer());
    EXPECT_TRUE(m_Settings->GetRunInBackground());
    EXPECT_TRUE(m_Settings->GetOverrideIPodMusic());
    // Stream positions 0 and 2 ("4:3" and "16:10") arrive in memory at 1 and 3. Copying the five
    // flags straight across would give true at 0 and 2.
    const bool expectedRatios[AspectRatios::kRatioCount] = { false, true, false, true, false };   // by Ratio
    for (int i = 0; i < AspectRatios::kRatioCount; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_Settings->GetSupportedAspectRatios().supported[i], expectedRatios[i]);
    }

    // The only difference allowed between input and output is the reserved byte, 0xa5 in and 0
    // out. The comparison also covers the fields without a check above, such as xboxSpeechDB.
    StoredPlayerSettings written = stored;
    written.reservedByte = 0;
    EXPECT_TRUE(TransferTest::SameBytes(EncodePlayerSettings(written), Write()));
}

TEST_F(PlayerSettingsTest, TypeTreeNamesTheFiftyFieldsWithTheReservedByte)
{
    TypeTree tree;
    GenerateTypeTree(*m_Settings, tree, 0);
    // The children below a string node. They are the same for companyName, productName and
    // wiiLoadingScreenFileName, so the text is inserted three times.
    const char* const kString =
        "  Array Array -1 0x4000 array\n"
        "   size SInt32 4 0x0\n"
        "   data char 1 0x0\n";
    // One line for each node: a space per level, then name, type, size, flags and, where there is
    // one, the version. A size of -1 marks data of no fixed length. The empty std::string in front
    // is needed because a literal and a const char* cannot be added.
    const std::string expected = std::string() +
        "Base PlayerSettings -1 0x8000 v2\n"
        " AndroidProfiler bool 1 0x4000\n"
        " defaultScreenOrientation int 4 0x0\n"
        " targetDevice int 4 0x0\n"
        " targetGlesGraphics int 4 0x0\n"
        " targetResolution int 4 0x0\n"
        " accelerometerFrequency int 4 0x4000\n"
        " companyName string -1 0x8000\n" + kString +
        " productName string -1 0x8000\n" + kString +
        " defaultCursor PPtr<Texture2D> 8 0x0\n"
        "  m_FileID SInt32 4 0x0\n"
        "  m_PathID SInt32 4 0x0\n"
        " cursorHotspot Vector2f 8 0x200000\n"
        "  x float 4 0x0\n"
        "  y float 4 0x0\n"
        " defaultScreenWidth int 4 0x0\n"
        " defaultScreenHeight int 4 0x0\n"
        " defaultScreenWidthWeb int 4 0x0\n"
        " defaultScreenHeightWeb int 4 0x0\n"
        " m_RenderingPath int 4 0x0\n"
        " m_ActiveColorSpace int 4 0x0\n"
        " m_MTRendering bool 1 0x0\n"
        " m_UseDX11 bool 1 0x4000\n"
        " iosShowActivityIndicatorOnLoading int 4 0x0\n"
        " androidShowActivityIndicatorOnLoading int 4 0x0\n"
        " displayResolutionDialog int 4 0x0\n"
        " allowedAutorotateToPortrait bool 1 0x0\n"
        " allowedAutorotateToPortraitUpsideDown bool 1 0x0\n"
        " allowedAutorotateToLandscapeRight bool 1 0x0\n"
        " allowedAutorotateToLandscapeLeft bool 1 0x0\n"
        " useOSAutorotation bool 1 0x0\n"
        " use32BitDisplayBuffer bool 1 0x0\n"
        " use24BitDepthBuffer bool 1 0x4000\n"
        " defaultIsFullScreen bool 1 0x0\n"
        " runInBackground bool 1 0x0\n"
        " captureSingleScreen bool 1 0x0\n"
        " Override IPod Music bool 1 0x0\n"
        " usePlayerLog bool 1 0x0\n"
        " stripPhysics bool 1 0x0\n"
        " resizableWindow bool 1 0x0\n"
        " reserved bool 1 0x0\n"
        " xboxSkinOnGPU bool 1 0x0\n"
        " xboxEnablePelmor bool 1 0x0\n"
        " xboxEnableKinect bool 1 0x0\n"
        " xboxEnableKinectAutoTracking bool 1 0x0\n"
        " xboxEnableFitness bool 1 0x4000\n"
        " macFullscreenMode int 4 0x0\n"
        " xboxSpeechDB UInt32 4 0x0\n"
        " wiiHio2Usage int 4 0x0\n"
        " wiiLoadingScreenRectPlacement int 4 0x0\n"
        " wiiLoadingScreenBackground ColorRGBA 16 0x0\n"
        "  r float 4 0x0\n"
        "  g float 4 0x0\n"
        "  b float 4 0x0\n"
        "  a float 4 0x0\n"
        " wiiLoadingScreenPeriod int 4 0x0\n"
        " wiiLoadingScreenFileName string -1 0x8000\n" + kString +
        " wiiLoadingScreenRect Rectf 16 0x0 v2\n"
        "  x float 4 0x0\n"
        "  y float 4 0x0\n"
        "  width float 4 0x0\n"
        "  height float 4 0x0\n"
        " m_SupportedAspectRatios AspectRatios 5 0x8000\n"
        "  4:3 bool 1 0x0\n"
        "  5:4 bool 1 0x0\n"
        "  16:10 bool 1 0x0\n"
        "  16:9 bool 1 0x0\n"
        "  Others bool 1 0x4000\n";
    EXPECT_EQ(TransferTest::Dump(tree), expected);
    // Only direct children of the root count here, so a string or a vector is one field however
    // many nodes lie below it.
    EXPECT_EQ(tree.m_Children.size(), 50u);   // the reserved byte is one of them
}

TEST_F(PlayerSettingsTest, OldTargetResolutionCodesAreConvertedOnRead)
{
    struct Case
    {
        int stored;
        int expected;
    };
    // Two codes are old: 2 becomes 0 and 1 becomes 6. The others pass unchanged, including -1, so
    // reading converts codes but does not clamp them to a range.
    const Case cases[] = { { 2, 0 }, { 1, 6 }, { 3, 3 }, { 0, 0 }, { 6, 6 }, { -1, -1 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        StoredPlayerSettings stored;
        stored.targetResolution = c.stored;
        // The same manager is read into each time; a stream covers all the fields, so nothing from
        // the last case is left over.
        Read(stored);
        EXPECT_EQ(m_Settings->GetTargetResolution(), c.expected);
    }
}

TEST_F(PlayerSettingsTest, WritingStoresTheOldCodeThenConvertsIt)
{
    struct Case
    {
        int inMemory;
        int expected;
    };
    // With 2 in memory the first write puts 2 into the stream and leaves 0 behind, and the second
    // write puts out 0. The value 5 is no old code, so both writes are equal.
    const Case cases[] = { { 2, 0 }, { 1, 6 }, { 5, 5 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.inMemory);
        // Reading would have converted the code already, so it is put straight into memory.
        PokeTargetResolution(c.inMemory);
        StoredPlayerSettings first;
        first.targetResolution = c.inMemory;
        // The write has to come before the getter below, because it is the write that converts the
        // value in memory.
        EXPECT_TRUE(TransferTest::SameBytes(EncodePlayerSettings(first), Write()));
        EXPECT_EQ(m_Settings->GetTargetResolution(), c.expected);

        StoredPlayerSettings second;
        second.targetResolution = c.expected;
        EXPECT_TRUE(TransferTest::SameBytes(EncodePlayerSettings(second), Write()));
    }
}

TEST_F(PlayerSettingsTest, RemappingVisitsTheDefaultCursorOnlyAndConvertsTheTargetResolution)
{
    StoredPlayerSettings stored;
    stored.defaultCursor = 20040;
    Read(stored);
    // Has to follow the read, which overwrites the field.
    PokeTargetResolution(1);

    RemapRecorder recorder;
    recorder.offset = 100;
    RemapTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&recorder);
    m_Settings->TransferRemapPPtr(transfer);
    // The braces make a vector with the single element 20040, where parentheses would make 20040
    // elements. One entry means that the cursor is the only reference, and that it is visited
    // once.
    EXPECT_EQ(recorder.seen, std::vector<int32_t> { 20040 });
    // The answer of the functor is stored back into the reference: 20040 + 100 = 20140.
    EXPECT_EQ(m_Settings->GetDefaultCursor().GetInstanceID(), 20140);
    // The walk over the references passes through the same conversion as reading and writing, so
    // the poked 1 has become 6.
    EXPECT_EQ(m_Settings->GetTargetResolution(), 6);
}

TEST_F(PlayerSettingsTest, CheckConsistencyClampsRenderingPathAndColorSpace)
{
    struct Case
    {
        int renderingPath, colorSpace;
        int expectedPath, expectedColorSpace;
    };
    // The rendering path is held to 0..2 and the colour space to 0..1. So 7 and 5 become 2 and 1,
    // -3 and -1 become 0 and 0, and values already in range stay.
    const Case cases[] = {
        { 7, 5, 2, 1 },
        { -3, -1, 0, 0 },
        { 0, 0, 0, 0 },
        { 2, 1, 2, 1 },
        { 1, 0, 1, 0 },
        { 3, 2, 2, 1 },
    };
    // With linear space supported the desired colour space shows the stored one.
    gGraphicsCaps.supportsLinearColorSpace = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.renderingPath << ", " << c.colorSpace);
        StoredPlayerSettings stored;
        stored.renderingPath = c.renderingPath;
        stored.activeColorSpace = c.colorSpace;
        Read(stored);
        m_Settings->CheckConsistency();
        EXPECT_EQ(m_Settings->GetRenderingPath(), c.expectedPath);
        EXPECT_EQ(m_Settings->GetDesiredColorSpace(), c.expectedColorSpace);
    }
}

TEST_F(PlayerSettingsTest, AllowedOrientationsByIndex)
{
    // Switches on one flag at a time and asks for all four, so two flags in swapped places would
    // show as a pair of failures.
    for (int allowed = 0; allowed < 4; ++allowed)
    {
        StoredPlayerSettings stored;
        for (int i = 0; i < 4; ++i)
            stored.allowedAutorotate[i] = i == allowed;
        Read(stored);
        for (int index = 0; index < 4; ++index)
        {
            SCOPED_TRACE(::testing::Message() << "allowed " << allowed << ", asked " << index);
            LogCapture capture;
            EXPECT_EQ(m_Settings->GetAllowedOrientation(index), index == allowed);
            // An index in range gives no log entry even when the answer is false, which tells "not
            // allowed" apart from "no such orientation".
            EXPECT_EQ(capture.Count(), 0u);
        }
    }
}

TEST_F(PlayerSettingsTest, OrientationOutOfRangeIsLoggedAndFalse)
{
    // The valid indices are 0 to 3, so -1 and 4 are the nearest values outside on either side.
    for (int index : { -1, 4, 5, 1000 })
    {
        SCOPED_TRACE(index);
        LogCapture capture;
        EXPECT_FALSE(m_Settings->GetAllowedOrientation(index));
        // Fatal, because the lines below read the first entry.
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_EQ(capture.Entries()[0].message, "orientation out of range");
        EXPECT_EQ(capture.Entries()[0].type, kLogTypeError);
    }
}

TEST_F(PlayerSettingsTest, AfterLoadDecidesAnUndecidedColorSpaceOnly)
{
    struct Case
    {
        const char* name;
        int activeBefore;
        bool linearSupported;
        int configured;
        int expected;
    };
    // The configured value counts only while the active one is -1. A configured 1 then gives 1
    // with linear support and 0 without it; an active 0 or 1 stays, whatever is configured or
    // supported.
    const Case cases[] = {
        { "undecided, linear asked and supported", -1, true, 1, 1 },
        { "undecided, linear asked but unsupported", -1, false, 1, 0 },
        { "undecided, gamma asked", -1, true, 0, 0 },
        { "decided gamma stays", 0, true, 1, 0 },
        { "decided linear stays", 1, false, 0, 1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StoredPlayerSettings stored;
        stored.activeColorSpace = c.configured;
        Read(stored);
        // Set before both checks, because the desired colour space depends on the support at the
        // moment it is asked for.
        gGraphicsCaps.supportsLinearColorSpace = c.linearSupported;
        // Without linear support the answer is 0 even if 1 is stored, as in the second row.
        EXPECT_EQ(m_Settings->GetDesiredColorSpace(), c.linearSupported ? c.configured : 0);
        // Comes after the read and right before AfterLoad, so that AfterLoad finds exactly the
        // state of the row.
        SetActiveColorSpace(c.activeBefore);
        m_Settings->AfterLoad(kAfterLoadFromDisk);
        EXPECT_EQ(GetActiveColorSpace(), c.expected);
    }
}

TEST_F(PlayerSettingsTest, OldWebScreenSizeNamesAreRegisteredForTheCurrentFields)
{
    // No reader converts by the registry yet: the entries must name fields that exist.
    TypeTree tree;
    GenerateTypeTree(*m_Settings, tree, 0);
    struct Case
    {
        const char* oldName;
        const char* newName;
    };
    const Case cases[] = {
        { "defaultWebScreenWidth", "defaultScreenWidthWeb" },
        { "defaultWebScreenHeight", "defaultScreenHeightWeb" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.oldName);
        // The lookup goes from the class and the current field name to the set of names the field
        // had before.
        const OldFieldNameSet* oldNames = FindOldFieldNames("PlayerSettings", c.newName);
        // Fatal, since the set is read through this pointer below.
        ASSERT_NE(oldNames, nullptr);
        EXPECT_EQ(oldNames->size(), 1u);
        EXPECT_EQ(oldNames->count(c.oldName), 1u);
        const TypeTree* field = FindTypeTreeNodeByPath(tree, c.newName);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->m_Type, "int");
        // The old name must be gone from the tree; otherwise it would name a live field and not a
        // former one.
        EXPECT_EQ(FindTypeTreeNodeByPath(tree, c.oldName), nullptr);
    }

    // Registering again (a second class initialisation) keeps one entry per old name.
    PlayerSettings::InitializeClass();
    EXPECT_EQ(FindOldFieldNames("PlayerSettings", "defaultScreenWidthWeb")->size(), 1u);
}

TEST_F(PlayerSettingsTest, PostInitializeAppliesTheDefaultCursor)
{
    // Lists what can be loaded by ID and records each attempt to read. It is declared before the
    // objects, so it is in place when the first case runs.
    FakePersistentManager persistent;
    // Already in memory under its ID, so resolving the reference needs no read. The ID 20004 is
    // only listed as stored and has to be loaded.
    FakeObject* inMemory = NewFakeObjectWithID(ClassID(Texture2D), 20002);
    persistent.stored[20004] = ClassID(Texture2D);

    struct Case
    {
        const char* name;
        int32_t cursor;
        bool expectSet;
    };
    // The last row differs from the one above it: a reference is there, but nothing is stored
    // under 20006. The load is tried and fails, and the cursor stays unset.
    const Case cases[] = {
        { "texture in memory", 20002, true },
        { "texture loaded on demand", 20004, true },
        { "no reference", 0, false },
        { "reference to nothing stored", 20006, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Forgets the cursor of the previous row, which would otherwise still count as set in the
        // rows that expect none.
        CleanupCursorManager();
        StoredPlayerSettings stored;
        stored.defaultCursor = c.cursor;
        stored.cursorHotspot[0] = 4.0f;
        stored.cursorHotspot[1] = 7.5f;
        Read(stored);
        // A static call that takes no object; it finds the settings just read through the slot.
        PlayerSettings::PostInitializeClass();

        const CursorManager& cursors = GetCursorManager();
        EXPECT_EQ(cursors.IsCursorSet(), c.expectSet);
        // Without a texture the stored hotspot is not used either: the cursors keep 0 and 0
        // although the settings hold 4 and 7.5.
        const int32_t expectedID = c.expectSet ? c.cursor : 0;
        const float expectedX = c.expectSet ? 4.0f : 0.0f;
        const float expectedY = c.expectSet ? 7.5f : 0.0f;
        // The texture goes to both the default cursor and the current one, so both are checked
        // against the same values.
        for (const CursorManager::Cursor* cursor : { &cursors.GetDefaultCursor(), &cursors.GetCurrentCursor() })
        {
            EXPECT_EQ(cursor->kind, 0);
            EXPECT_EQ(cursor->texture.GetInstanceID(), expectedID);
            EXPECT_EQ(cursor->hotspotX, expectedX);
            EXPECT_EQ(cursor->hotspotY, expectedY);
        }
    }
    // Only 20004 and 20006 lead to a read, in the order of the rows. The texture in memory and the
    // reference with ID 0 need none.
    EXPECT_EQ(persistent.mainThreadReads, (std::vector<int32_t> { 20004, 20006 }));
    DeleteObjectWithLabel(inMemory);
}

TEST_F(PlayerSettingsTest, PostInitializeWithoutSettingsLeavesTheCursorAlone)
{
    FakeObject* earlier = NewRegisteredFakeObject(ClassID(Texture2D));
    FakeObject* named = NewRegisteredFakeObject(ClassID(Texture2D));
    // A cursor that differs from the one in the settings, so that any change made by the call
    // would be seen.
    GetCursorManager().SetCursor(earlier, 1.0f, 2.0f);
    StoredPlayerSettings stored;
    stored.defaultCursor = named->GetInstanceID();
    // The settings name a texture that exists, so with the slot filled the call would replace the
    // cursor.
    Read(stored);
    // Only the slot is emptied; the object lives on and is still deleted in TearDown.
    SetGameManager(kPlayerSettingsSlot, nullptr);
    PlayerSettings::PostInitializeClass();
    EXPECT_EQ(GetCursorManager().GetCurrentCursor().texture.GetInstanceID(), earlier->GetInstanceID());

    // The same call with the slot filled again does change the cursor, so it was the empty slot
    // that held it back before.
    SetGameManager(kPlayerSettingsSlot, m_Settings);
    PlayerSettings::PostInitializeClass();
    EXPECT_EQ(GetCursorManager().GetCurrentCursor().texture.GetInstanceID(), named->GetInstanceID());
    DeleteObjectWithLabel(earlier);
    DeleteObjectWithLabel(named);
}
