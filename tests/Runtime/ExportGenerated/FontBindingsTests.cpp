// The Font bindings over the real fonts, called through the runtime as scripts call them: the
// glyph records in the managed layout, glyph caching and queries on a dynamic font (its glyphs
// rendered by the tests' fake renderer), the names of dynamic and static fonts, the material, the
// script's texture-rebuilt callback and the short forms of the glyph calls.
#include "Runtime/ExportGenerated/FontBindings.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "tests/Runtime/ExportGenerated/EngineCallTest.h"
#include "tests/Runtime/Filters/Misc/DynamicFontTestSupport.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <cstddef>
#include <string>
#include <vector>

namespace
{
// Calls the managed Font class through the scripting runtime and checks the effect on native fonts
// and their glyph records. The fixture replaces the global graphics capabilities and glyph
// renderer for each test and restores them afterwards; the fake renderer serves glyphs from a
// table and logs each call. A request renders missing glyphs into a dynamic font's texture, and a
// later query finds them by character, size and style. Native objects created here go into one
// list that the teardown destroys. Some tests call the bindings directly, others go through a
// managed probe class so that script code makes the call.
class FontBindingsTest : public EngineCallTest
{
protected:
    void SetUp() override
    {
        EngineCallTest::SetUp();
        // A fatal assertion in the base set-up returns from that function alone, so this one has
        // to ask and stop by itself.
        if (HasFatalFailure())
            return;
        // Both globals are saved before the lines below change them, so the teardown can put the
        // old values back.
        m_SavedCaps = gGraphicsCaps;
        m_SavedRenderer = Font::GetGlyphRenderer();
        gGraphicsCaps.reservedFlag17 = true;
        gGraphicsCaps.maxTextureSize = 4096;
        // The fake is one shared instance: glyphs or calls left by an earlier test would upset the
        // tests that count calls and index them from 0.
        FakeGlyphRenderer::Get().glyphs.clear();
        FakeGlyphRenderer::Get().calls.clear();
        Font::SetGlyphRenderer(&FakeGlyphRenderer::Render);
    }
    void TearDown() override
    {
        // The objects go first, while the capabilities and the renderer they were made under are
        // still in place.
        for (Object* object : made)
            DeleteObjectWithLabel(object);
        made.clear();
        Font::SetGlyphRenderer(m_SavedRenderer);
        gGraphicsCaps = m_SavedCaps;
        EngineCallTest::TearDown();
    }

    // Builds a font by hand. The fields are filled in between Reset and AfterLoad, so that the
    // defaults do not overwrite them and the load step sees them. A static font adds one entry to
    // the list of made objects, a dynamic one adds its texture as a second.
    Font* NewFont(bool dynamic)
    {
        Font* font = static_cast<Font*>(CreateObjectOfClass(ClassID(Font), 0, kMemFont, kCreateObjectDefault));
        made.push_back(font);
        font->Reset();
        // The size that a request for size 0 falls back to; the test of the short calls expects 16
        // for that reason.
        font->m_FontSize = 16;
        if (dynamic)
        {
            Texture2D* texture = CreateTexture2DFromCode(kAfterLoadFromCode, kMemTexture);
            made.push_back(texture);
            // The dynamic kind is stored as a special value of the case-conversion field; there is
            // no separate flag to set.
            font->m_ConvertCase = Font::kDynamicFont;
            font->m_Texture = PPtr<Texture>(texture);
            font->GetStoredFontNames().push_back(Font::FontString("Test Sans"));
        }
        font->AfterLoad(kAfterLoadFromDisk);
        return font;
    }

    // Fills the array through the runtime's reference store, which tells the garbage collector
    // about each new element; a plain pointer write would not.
    MonoArray* Strings(const std::vector<std::string>& texts)
    {
        MonoArray* array = ScriptingArrayNew(mono_get_string_class(), static_cast<int>(texts.size()));
        for (size_t i = 0; i < texts.size(); ++i)
            mono_array_setref(array, i, ScriptingStringNew(texts[i].c_str()));
        return array;
    }
    // A null array, as after a raised exception, gives an empty list, so the caller's comparison
    // fails instead of the loop crashing.
    std::vector<std::string> Names(MonoObject* font)
    {
        std::vector<std::string> names;
        MonoArray* array = reinterpret_cast<MonoArray*>(Call("Font", "get_fontNames", font, nullptr, 0));
        for (int i = 0; array != nullptr && i < ScriptingArrayLength(array); ++i)
            names.push_back(ScriptingStringToStdString(mono_array_get(array, MonoString*, i)));
        return names;
    }

    // Calls the full three-argument form directly, with size and style passed by address as value
    // types and the text as an object.
    void Request(MonoObject* font, const char* text, int size, int style)
    {
        void* arguments[] = {ScriptingStringNew(text), &size, &style};
        Call("Font", "RequestCharactersInTexture", font, arguments, 3);
    }

    // GetCharacterInfo(ch, out info, size, style) into a record prefilled with a marker.
    bool GetCharacterInfo(MonoObject* font, char16_t character, int size, int style, ScriptingCharacterInfo& info)
    {
        // A managed char is 16 bits wide and is passed by address, so the character needs a
        // variable of that width.
        uint16_t ch = character;
        // The out parameter is the address of the caller's record, so the binding writes into it
        // in place.
        void* arguments[] = {&ch, &info, &size, &style};
        return CallBool("Font", "GetCharacterInfo", font, arguments, 4);
    }

    // Destroyed by the teardown in the order they were added. A test that destroys one of them
    // itself must take it out of the list first.
    std::vector<Object*> made;

private:
    GraphicsCaps m_SavedCaps;
    Font::GlyphRenderer m_SavedRenderer = nullptr;
};

// Fills each byte with one pattern, so that a record nobody wrote to can be recognised by
// comparing raw memory.
ScriptingCharacterInfo Marker()
{
    ScriptingCharacterInfo info;
    std::memset(&info, 0x5A, sizeof(info));
    return info;
}

bool SameRect(const Rectf& a, const Rectf& b)
{
    // Exact comparison is right here because the rectangles are copied between records, not
    // recomputed.
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The fields both glyph records carry, bar the flipped flag (a byte in one, a bool in the other).
template<class Record>
void ExpectSameGlyph(const Record& actual, const CharacterInfo& expected)
{
    EXPECT_EQ(actual.index, expected.index);
    EXPECT_TRUE(SameRect(actual.uv, expected.uv));
    EXPECT_TRUE(SameRect(actual.vert, expected.vert));
    EXPECT_EQ(actual.width, expected.width);
    EXPECT_EQ(actual.size, expected.size);
    EXPECT_EQ(actual.style, expected.style);
}
}

TEST_F(FontBindingsTest, CharacterInfo_TheManagedRecordHasTheEngineBindingsLayout)
{
    // The tests below, like the conversions, treat managed array elements as this native struct.
    // If the size or one offset differed, a field would be read from its neighbour's bytes.
    ExpectManagedRecordLayout(EngineClass("CharacterInfo"), sizeof(ScriptingCharacterInfo),
                              {{"index", offsetof(ScriptingCharacterInfo, index)},
                               {"vert", offsetof(ScriptingCharacterInfo, vert)},
                               {"uv", offsetof(ScriptingCharacterInfo, uv)},
                               {"width", offsetof(ScriptingCharacterInfo, width)},
                               {"size", offsetof(ScriptingCharacterInfo, size)},
                               {"style", offsetof(ScriptingCharacterInfo, style)},
                               {"flipped", offsetof(ScriptingCharacterInfo, flipped)}});
}

TEST_F(FontBindingsTest, CharacterInfo_ConversionKeepsEachFieldAndClearsTheUseStamp)
{
    // The values differ from field to field, so two fields swapped in the conversion would be
    // noticed.
    CharacterInfo engine;
    engine.index = 65;
    engine.uv = Rectf(0.1f, 0.2f, 0.3f, 0.4f);
    engine.vert = Rectf(1, -2, 8, -10);
    engine.width = 9.5f;
    engine.size = 24;
    engine.style = 3;
    // The managed record has no field for this stamp, so 77 cannot survive the round trip and the
    // way back must set 0.
    engine.lastUsedFrame = 77;
    engine.flipped = true;
    const ScriptingCharacterInfo managed = CharacterInfoToScripting(engine);
    ExpectSameGlyph(managed, engine);
    EXPECT_EQ(managed.flipped, 1);

    const CharacterInfo back = CharacterInfoFromScripting(managed);
    ExpectSameGlyph(back, engine);
    EXPECT_EQ(back.lastUsedFrame, 0);
    EXPECT_TRUE(back.flipped);
}

TEST_F(FontBindingsTest, CharacterInfoProperty_ReplacesTheRecordsAndRebuildsTheLookup)
{
    Font* font = NewFont(false);
    MonoObject* self = GetScriptingWrapper(font);
    MonoArray* records = ScriptingArrayNew(EngineClass("CharacterInfo"), 2);
    // Points into the managed array's own storage; the writes below fill the array without a copy.
    ScriptingCharacterInfo* elements = static_cast<ScriptingCharacterInfo*>(ScriptingArrayElements(records, sizeof(ScriptingCharacterInfo)));
    // The order is index, vert, uv, width, size, style, flipped, with vert before uv. The 'A'
    // record therefore has a 7 by 9 quad and a texture rectangle starting at (0, 0.5).
    elements[0] = ScriptingCharacterInfo{'A', Rectf(0, 0, 7, 9), Rectf(0.0f, 0.5f, 0.25f, 0.5f), 8.0f, 0, 0, 0};
    elements[1] = ScriptingCharacterInfo{'B', Rectf(1, 0, 6, 9), Rectf(0.25f, 0.5f, 0.25f, 0.5f), 7.0f, 0, 0, 1};
    font->GetCharacterRects().push_back(CharacterInfo()); // replaced, not appended to
    void* arguments[] = {records};
    Call("Font", "set_characterInfo", self, arguments, 1);
    ASSERT_EQ(raised, "");
    ASSERT_EQ(font->GetCharacterRects().size(), 2u);
    // Asks through the lookup, not the list, so this fails if the setter stores the records
    // without rebuilding it.
    EXPECT_TRUE(font->HasCharacterInTexture('B'));
    EXPECT_FALSE(font->HasCharacterInTexture('C'));
    // The width query multiplies the stored 8 by the kerning factor, while the property read below
    // hands back the stored width of 'B', a plain 7.
    EXPECT_EQ(font->GetCharacterWidth('A'), 8.0f * font->m_Kerning);
    EXPECT_TRUE(font->GetCharacterRects()[1].flipped);
    EXPECT_TRUE(SameRect(font->GetCharacterRects()[0].uv, Rectf(0.0f, 0.5f, 0.25f, 0.5f)));
    EXPECT_TRUE(SameRect(font->GetCharacterRects()[0].vert, Rectf(0, 0, 7, 9)));

    MonoArray* read = reinterpret_cast<MonoArray*>(Call("Font", "get_characterInfo", self, nullptr, 0));
    ASSERT_NE(read, nullptr) << raised;
    ASSERT_EQ(ScriptingArrayLength(read), 2);
    const ScriptingCharacterInfo* readBack = static_cast<const ScriptingCharacterInfo*>(ScriptingArrayElements(read, sizeof(ScriptingCharacterInfo)));
    // Reads the second record, so a wrong element stride would show as well as a wrong field.
    EXPECT_EQ(readBack[1].index, 'B');
    EXPECT_TRUE(SameRect(readBack[1].vert, Rectf(1, 0, 6, 9)));
    EXPECT_TRUE(SameRect(readBack[1].uv, Rectf(0.25f, 0.5f, 0.25f, 0.5f)));
    EXPECT_EQ(readBack[1].width, 7.0f);
    EXPECT_EQ(readBack[1].flipped, 1);
}

TEST_F(FontBindingsTest, RequestCharactersInTexture_ThenGetCharacterInfo)
{
    Font* font = NewFont(true);
    MonoObject* self = GetScriptingWrapper(font);
    // The third number, 11, is the one that comes back as the glyph's width, scaled by the
    // kerning.
    FakeGlyphRenderer::Get().glyphs['W'] = FakeGlyph{10, 12, 11, Rectf(0, 11, 10, -12), false};

    ScriptingCharacterInfo info = Marker();
    // Asking does not render: the fake logs a single call in this test, and that one belongs to
    // the request below.
    EXPECT_FALSE(GetCharacterInfo(self, u'W', 20, 1, info));
    EXPECT_EQ(raised, "");
    const ScriptingCharacterInfo marker = Marker();
    EXPECT_EQ(std::memcmp(&info, &marker, sizeof(info)), 0) << "an absent glyph leaves the result untouched";

    // The repeated letter must be rendered once, which the call count of 1 checks.
    Request(self, "WW", 20, 1);
    ASSERT_EQ(raised, "");
    ASSERT_EQ(FakeGlyphRenderer::Get().calls.size(), 1u);
    EXPECT_EQ(FakeGlyphRenderer::Get().calls[0].character, unsigned('W'));
    EXPECT_EQ(FakeGlyphRenderer::Get().calls[0].size, 20);
    EXPECT_EQ(FakeGlyphRenderer::Get().calls[0].style, 1u);

    ASSERT_TRUE(GetCharacterInfo(self, u'W', 20, 1, info));
    EXPECT_EQ(info.index, 'W');
    EXPECT_EQ(info.size, 20);
    EXPECT_EQ(info.style, 1);
    EXPECT_EQ(info.width, font->GetCharacterWidth('W', 20, 1));
    EXPECT_EQ(info.width, 11.0f * font->m_Kerning);
    Rectf vert, uv;
    bool flipped = true;
    font->GetCharacterRenderInfo('W', 20, 1, vert, uv, flipped);
    EXPECT_TRUE(SameRect(info.vert, vert));
    EXPECT_TRUE(SameRect(info.uv, uv));
    // If the two rectangles were equal, the checks above would still pass with them swapped.
    EXPECT_FALSE(SameRect(info.vert, info.uv));
    EXPECT_EQ(info.flipped, flipped ? 1 : 0);
    // Another size is another glyph.
    EXPECT_FALSE(GetCharacterInfo(self, u'W', 30, 1, info));

    // The fake's table has no entry for the space, yet the font must claim it; the control
    // character 7 must be refused.
    uint16_t space = ' ', control = 7;
    void* hasSpace[] = {&space};
    void* hasControl[] = {&control};
    EXPECT_TRUE(CallBool("Font", "HasCharacter", self, hasSpace, 1));
    EXPECT_FALSE(CallBool("Font", "HasCharacter", self, hasControl, 1));
}

TEST_F(FontBindingsTest, FontNames_SetOnDynamicFontsOnly)
{
    Font* dynamicFont = NewFont(true);
    Font* staticFont = NewFont(false);
    // Put into the stored list directly, because the property under test refuses static fonts.
    staticFont->GetStoredFontNames().push_back(Font::FontString("Baked"));
    MonoObject* dynamicSelf = GetScriptingWrapper(dynamicFont);
    MonoObject* staticSelf = GetScriptingWrapper(staticFont);

    EXPECT_EQ(Names(dynamicSelf), (std::vector<std::string>{"Test Sans"}));
    // One name is not ASCII, so the text has to survive the conversion to managed UTF-16 and back.
    // The same array is used on the static font, which shows that the refusal comes from the font
    // and not from the names.
    void* arguments[] = {Strings({"Helvetica", "Ünicode Sans"})};
    Call("Font", "set_fontNames", dynamicSelf, arguments, 1);
    EXPECT_EQ(raised, "");
    EXPECT_EQ(Names(dynamicSelf), (std::vector<std::string>{"Helvetica", "Ünicode Sans"}));

    // Starts after the accepted call, so the message can come only from the static font.
    LogCapture log;
    Call("Font", "set_fontNames", staticSelf, arguments, 1);
    // The refusal is a log message and not an exception; the script carries on and the old name
    // stays.
    EXPECT_EQ(raised, "");
    EXPECT_TRUE(log.Contains("Font.names can only be set for dynamic fonts."));
    EXPECT_EQ(Names(staticSelf), (std::vector<std::string>{"Baked"}));
}

TEST_F(FontBindingsTest, Material_NullRoundTripAndAReference)
{
    Font* font = NewFont(false);
    MonoObject* self = GetScriptingWrapper(font);
    Object* material = CreateObjectOfClass(ClassID(Material), 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(material, nullptr);
    made.push_back(material);
    MonoObject* materialWrapper = GetScriptingWrapper(material);
    ASSERT_NE(materialWrapper, nullptr);

    void* set[] = {materialWrapper};
    Call("Font", "set_material", self, set, 1);
    EXPECT_EQ(font->m_DefaultMaterial.GetInstanceID(), material->GetInstanceID());
    // The getter must return the very same managed object, not a second wrapper around the
    // material.
    EXPECT_EQ(Call("Font", "get_material", self, nullptr, 0), materialWrapper);

    void* clear[] = {nullptr};
    Call("Font", "set_material", self, clear, 1);
    EXPECT_EQ(raised, "");
    // An empty reference is stored as instance ID 0, which the getter turns back into null.
    EXPECT_EQ(font->m_DefaultMaterial.GetInstanceID(), 0);
    EXPECT_EQ(Call("Font", "get_material", self, nullptr, 0), nullptr);
    EXPECT_EQ(raised, "");

    // Null is a valid material, but a null array or text must raise. The checks compare the whole
    // string, so the exception has to come without a message.
    void* none[] = {nullptr};
    Call("Font", "set_characterInfo", self, none, 1);
    EXPECT_EQ(raised, "System.NullReferenceException");
    Call("Font", "set_fontNames", self, none, 1);
    EXPECT_EQ(raised, "System.NullReferenceException");
    int zero = 0;
    // Size and style may share one variable, since the call takes both by address as inputs.
    void* noText[] = {nullptr, &zero, &zero};
    Call("Font", "RequestCharactersInTexture", self, noText, 3);
    EXPECT_EQ(raised, "System.NullReferenceException");

    // A font destroyed behind its wrapper raises before anything.
    Font* gone = NewFont(false);
    MonoObject* goneSelf = GetScriptingWrapper(gone);
    // The font is the last entry, because a static one adds nothing after itself. Without this the
    // teardown would destroy it a second time.
    made.pop_back();
    DeleteObjectWithLabel(gone);
    // The getter would return null for a font without a material, so the exception shows that the
    // missing font is noticed first.
    Call("Font", "get_material", goneSelf, nullptr, 0);
    EXPECT_EQ(raised, "System.NullReferenceException");
}

namespace
{
// Returns one count per probe callback, copied out of the managed array so that the result does
// not depend on it.
std::vector<int> RebuildCalls()
{
    MonoArray* counts = reinterpret_cast<MonoArray*>(InvokeTestStatic("MeshProbe", "Rebuilds", nullptr, 0));
    const int* elements = static_cast<const int*>(ScriptingArrayElements(counts, sizeof(int)));
    return std::vector<int>(elements, elements + ScriptingArrayLength(counts));
}

// Mode 0 adds two callbacks through the event, mode 1 assigns a third through the setter, and mode
// 3 installs one that raises. The counts start again from zero, as the expected values after each
// call show.
void WatchRebuilds(MonoObject* font, int mode)
{
    void* arguments[] = {font, &mode};
    InvokeTestStatic("MeshProbe", "WatchRebuilds", arguments, 2);
}

// A size of -1 selects the short form without a size argument; other values are passed on.
void RequestFromScript(MonoObject* font, const char* text, int size)
{
    void* arguments[] = {font, ScriptingStringNew(text), &size};
    InvokeTestStatic("MeshProbe", "Request", arguments, 3);
}

// Reads through the short form. The result is {0, 0} when the glyph is found and {-1, -1} when it
// is not.
std::vector<int> ReadGlyphFromScript(MonoObject* font, char16_t character)
{
    uint16_t c = character;
    void* arguments[] = {font, &c};
    MonoArray* read = reinterpret_cast<MonoArray*>(InvokeTestStatic("MeshProbe", "ReadGlyph", arguments, 2));
    const int* elements = static_cast<const int*>(ScriptingArrayElements(read, sizeof(int)));
    return std::vector<int>(elements, elements + ScriptingArrayLength(read));
}
}

// A request that overflows the dynamic font's texture rebuilds it; the engine then calls the
// font wrapper's callback: every delegate added through the event, and after the setter only
// the one it set.
TEST_F(FontBindingsTest, TheEngineCallsTheScriptsTextureRebuiltCallback)
{
    // The hook is called directly further down, so a null pointer has to stop the test here.
    ASSERT_NE(Font::GetTextureRebuildHooks().invokeRebuildCallback, nullptr) << "installed with the scripting runtime";
    Font* font = NewFont(true);
    MonoObject* self = GetScriptingWrapper(font);
    // Twenty glyphs of 60 by 60 cover 72,000 pixels, the first eight just 28,800. That gap lets
    // the first request fit the texture and makes the second one overflow it.
    for (unsigned c = 'A'; c <= 'T'; ++c)
        FakeGlyphRenderer::Get().glyphs[c] = FakeGlyph{60, 60, 61, Rectf(0, 60, 60, -60)};

    WatchRebuilds(self, 0);
    RequestFromScript(self, "ABCDEFGH", -1);
    EXPECT_EQ(RebuildCalls(), (std::vector<int>{0, 0, 0})) << "the glyphs fit: no rebuild";
    RequestFromScript(self, "IJKLMNOPQRST", -1);
    // One rebuild reaches both added callbacks once each; the third is not installed yet and stays
    // at 0.
    EXPECT_EQ(RebuildCalls(), (std::vector<int>{1, 1, 0}));

    // The engine's hook on its own (as a later rebuild calls it): the setter replaced both.
    WatchRebuilds(self, 1);
    // The hook gets the native font and has to find the wrapper, and with it the callback, on its
    // own.
    Font::GetTextureRebuildHooks().invokeRebuildCallback(*font);
    EXPECT_EQ(RebuildCalls(), (std::vector<int>{0, 0, 1}));

    // A callback that raises is logged with the font; the engine goes on.
    WatchRebuilds(self, 3);
    LogCapture log;
    // The exception must end inside the hook; if it escaped, the checks after this line would not
    // run.
    Font::GetTextureRebuildHooks().invokeRebuildCallback(*font);
    EXPECT_TRUE(log.Contains("the rebuild callback raised"));

    // A font nobody wrapped has no callback to call.
    Font* unwrapped = NewFont(true);
    // Drops the message from the raising callback, so the final count of 0 speaks for the next
    // call alone.
    log.Clear();
    Font::GetTextureRebuildHooks().invokeRebuildCallback(*unwrapped);
    // The hook must look for an existing wrapper without creating one for a font that no script
    // has seen.
    EXPECT_EQ(unwrapped->GetCachedScriptingObject(), nullptr);
    EXPECT_EQ(log.Count(), 0u);
}

// The short forms ask for size 0 (the font's own size) and style 0.
TEST_F(FontBindingsTest, TheShortGlyphCallsUseSizeZeroAndStyleZero)
{
    Font* font = NewFont(true);
    MonoObject* self = GetScriptingWrapper(font);
    for (char16_t c : std::u16string(u"WQB"))
        FakeGlyphRenderer::Get().glyphs[c] = FakeGlyph{10, 12, 11, Rectf(0, 11, 10, -12), false};

    RequestFromScript(self, "W", -1);
    ASSERT_EQ(FakeGlyphRenderer::Get().calls.size(), 1u);
    EXPECT_EQ(FakeGlyphRenderer::Get().calls[0].size, 16) << "size 0 renders at the font's size";
    EXPECT_EQ(FakeGlyphRenderer::Get().calls[0].style, 0u);
    // Although rendered at 16, the glyph is found by a read that asks for size 0, so the request
    // must file it under the size asked for and not the one used.
    EXPECT_EQ(ReadGlyphFromScript(self, u'W'), (std::vector<int>{0, 0}));

    RequestFromScript(self, "Q", 20);
    // Two calls in all means that reading 'W' rendered nothing. The 'Q' made at 20 is then not
    // found, because the lookup does not settle for another size.
    ASSERT_EQ(FakeGlyphRenderer::Get().calls.size(), 2u);
    EXPECT_EQ(FakeGlyphRenderer::Get().calls[1].size, 20);
    EXPECT_EQ(FakeGlyphRenderer::Get().calls[1].style, 0u);
    EXPECT_EQ(ReadGlyphFromScript(self, u'Q'), (std::vector<int>{-1, -1})) << "the short read asks for size 0";

    // Matches the short read in size but not in style, so a style mismatch alone must hide the
    // glyph. The second request adds the plain style next to it, and the same read then succeeds.
    Request(self, "B", 0, 1);
    EXPECT_EQ(ReadGlyphFromScript(self, u'B'), (std::vector<int>{-1, -1})) << "the short read asks for style 0";
    Request(self, "B", 0, 0);
    EXPECT_EQ(ReadGlyphFromScript(self, u'B'), (std::vector<int>{0, 0}));
}
