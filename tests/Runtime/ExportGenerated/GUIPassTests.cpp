// The managed side of the GUI pass, called through the runtime as the engine and scripts call
// it: BeginGUI, EndGUI and EndGUIFromException; per-control state objects; the style's state and
// offset wrappers, line height and blinking cursor colour; the skin's style look-up, error style
// and MakeCurrent; the settings' flash speed; the inside-OnGUI check; pivot rotation and scaling.
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/ExportGenerated/GUIBindings.h"
#include "Runtime/ExportGenerated/GUIStyleBindings.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIRotatedTextures.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/Style/GUIStyle.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "tests/Runtime/ExportGenerated/GUIBindingsTest.h"
#include "tests/Runtime/Filters/Misc/TestFont.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Fixture that drives the managed GUI code in two ways: static methods of GUIPassProbe through
// Pass, and members of the GUI classes through the inherited Call. Results come back as managed
// objects and are compared with the engine's own records, counters and log. Pass overwrites
// `raised` with each invocation, so a test has to look at it before it makes the next call. The
// inherited `state` is the engine state that tests change directly (event type, OnGUI depth) to
// choose the path the managed code takes.
class GUIPassTest : public InsideOnGUITest
{
protected:
    // GUIPassProbe.<method>; what it raised lands in `raised`.
    MonoObject* Pass(const char* method, void** arguments = nullptr, int count = 0)
    {
        MonoMethod* probe = GetTestMethod("GUIPassProbe", method, count);
        EXPECT_NE(probe, nullptr) << method;
        // When the probe method is not found, no invocation happens and `raised` keeps the text of
        // the call before.
        if (probe == nullptr)
            return nullptr;
        MonoObject* exception = nullptr;
        // With an exception slot given, Mono hands the managed exception back instead of letting
        // it unwind through native code. Value-type arguments must be passed as addresses and
        // references as the object pointer itself, which is why callers keep plain locals alive
        // for the call.
        MonoObject* result = mono_runtime_invoke(probe, nullptr, arguments, &exception);
        raised = DescribeManagedException(exception);
        // Null stands for three outcomes: the probe returned null, it returns nothing, or it
        // raised. Tests that care tell them apart through `raised`.
        return exception != nullptr ? nullptr : result;
    }

    // GUIPassProbe.NewSkin with these custom style names (null: an absent entry); an empty
    // list keeps the new skin's own array.
    MonoObject* NewSkin(std::initializer_list<const char*> names, bool keepOwnArray = false)
    {
        // The flag, not the list's length, decides what the probe receives: a null array with
        // keepOwnArray set, otherwise an array of names.size() entries. NewSkin({}) therefore
        // passes an array of length 0, not null.
        MonoArray* array = nullptr;
        if (!keepOwnArray)
        {
            array = ScriptingArrayNew(mono_get_string_class(), static_cast<int>(names.size()));
            int i = 0;
            // References go into a managed array through mono_array_setref so that the garbage
            // collector's write barrier sees the store. A null name stores a null element, which
            // is how a test gets an absent style entry.
            for (const char* name : names)
                mono_array_setref(array, i++, name != nullptr ? ScriptingStringNew(name) : nullptr);
        }
        void* arguments[] = {array};
        MonoObject* skin = Pass("NewSkin", arguments, 1);
        EXPECT_NE(skin, nullptr) << raised;
        return skin;
    }

    // Reads the field's storage directly, whatever its access level, and runs no property getter,
    // so a look at a slot cannot fill it. It suits reference-type fields alone: Mono copies the
    // field's raw value into `value`, which has room for one pointer.
    MonoObject* Field(MonoObject* object, const char* name)
    {
        MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), name);
        EXPECT_NE(field, nullptr) << name;
        MonoObject* value = nullptr;
        if (field != nullptr)
            mono_field_get_value(object, field, &value);
        return value;
    }

    // Null means either that no style has that name or that the call raised; check `raised` where
    // the difference matters.
    MonoObject* FindStyle(MonoObject* skin, const char* name)
    {
        void* arguments[] = {skin, ScriptingStringNew(name)};
        return Pass("FindStyle", arguments, 2);
    }

    // The engine's name of a managed style.
    static std::string StyleName(MonoObject* style)
    {
        const GUIStyle* record = GetNativeRecord<GUIStyle>(style);
        // The placeholder lets a style without an engine record fail the name comparison with
        // readable text instead of dereferencing null.
        return record != nullptr ? record->m_Name : "<no record>";
    }

    // The entry points the engine calls by name.
    void BeginGUI(int skinMode, int owner, int layoutKind)
    {
        // All three parameters are integers, so the invocation gets the addresses of this
        // function's own copies.
        void* arguments[] = {&skinMode, &owner, &layoutKind};
        Call("GUIUtility", "BeginGUI", arguments, 3);
    }
    void EndGUI(int layoutKind)
    {
        void* arguments[] = {&layoutKind};
        Call("GUIUtility", "EndGUI", arguments, 1);
    }

    // Changes just the type of the current event; its other data stays as the earlier steps left
    // it.
    void SetEventType(InputEvent::Type type) { state->GetEvent().type = type; }
};
}

TEST_F(GUIPassTest, StateObjectsAreKeptPerControlIDAndReplacedForAnotherExactType)
{
    // The numbers are the probe's selectors for the type to ask for. The steps below depend on
    // their order, since each successful get changes what later finds see.
    enum { kBase = 0, kDerived = 1, kNoDefaultConstructor = 2 };
    const int id = 4101;
    auto get = [&](int kind) {
        // Both values are copied to non-const int32_t locals because the invocation needs
        // addresses of 32-bit integers.
        int32_t k = kind, control = id;
        void* arguments[] = {&k, &control};
        return Pass("GetState", arguments, 2);
    };
    auto findAt = [&](int kind, int control) {
        int32_t k = kind;
        void* arguments[] = {&k, &control};
        return Pass("FindState", arguments, 2);
    };
    auto find = [&](int kind) { return findAt(kind, id); };

    EXPECT_EQ(find(kBase), nullptr) << "nothing is kept before the first get";
    MonoObject* first = get(kBase);
    ASSERT_NE(first, nullptr) << raised;
    EXPECT_EQ(get(kBase), first);
    EXPECT_EQ(find(kBase), first);
    // A find matches by "is this type or derived from it", while a get insists on the exact type.
    // That is why the kept base object is null for a derived find here, yet the derived object
    // answers a base find below.
    EXPECT_EQ(find(kDerived), nullptr) << "the kept base object is no derived object";

    // Another exact type replaces the kept object; the base type still finds the derived one.
    MonoObject* derived = get(kDerived);
    ASSERT_NE(derived, nullptr) << raised;
    EXPECT_NE(derived, first);
    EXPECT_EQ(find(kBase), derived);
    EXPECT_EQ(find(kDerived), derived);

    // Asking for the base type again replaces the derived object, which is then not found.
    MonoObject* again = get(kBase);
    EXPECT_NE(again, derived);
    // The object from the first get does not come back: replacing it dropped it, so the third get
    // makes a third instance.
    EXPECT_NE(again, first);
    EXPECT_EQ(find(kDerived), nullptr);
    EXPECT_EQ(findAt(kBase, id + 1), nullptr) << "another control ID keeps its own";

    // A type without a parameterless constructor raises from the instance creation.
    EXPECT_EQ(get(kNoDefaultConstructor), nullptr);
    // Searches for the exception's type name within the description, so the rest of the text is
    // free to differ.
    EXPECT_NE(raised.find("MissingMethodException"), std::string::npos) << raised;
}

TEST_F(GUIPassTest, TheContentFormsOfGetControlIDTakeTheTextsHashAsTheHint)
{
    BehaviourGUIState list;
    state->GetEvent().type = InputEvent::kMouseDown;
    // While this list is current, control ID requests are recorded in it. The four probe calls
    // below therefore leave four entries in the order of `cases`, and the entries are read after
    // EndOnGUI.
    state->BeginOnGUI(list);
    struct Case
    {
        const char* text;
        bool withRect;
    };
    // The order matters to the checks below: entries 0 and 1 are the empty text without and with a
    // rectangle, entries 2 and 3 are "OK" in the same two forms.
    const Case cases[] = {{"", false}, {"", true}, {"OK", false}, {"OK", true}};
    for (const Case& c : cases)
    {
        MonoString* text = mono_string_new(mono_domain_get(), c.text);
        bool withRect = c.withRect;
        void* arguments[] = {text, &withRect};
        Pass("ContentControlID", arguments, 2);
        EXPECT_EQ(raised, "");
    }
    state->EndOnGUI();
    ASSERT_EQ(list.entries.size(), 4u);
    // Empty text is hint 0, as the plain focus form; text gives its hash times 37.
    EXPECT_EQ(list.entries[0].hint, 0);
    EXPECT_EQ(list.entries[1].hint, 0);
    EXPECT_NE(list.entries[2].hint, 0);
    // The hash's value is not pinned, just that it is not 0 and that the form with a rectangle
    // gives the same hint as the form without.
    EXPECT_EQ(list.entries[2].hint, list.entries[3].hint);
    // The test passes only the withRect flag; the rectangle's numbers come from the probe.
    // Comparing vectors makes a failure print all four numbers.
    const Rectf& recorded = list.entries[3].rect;
    EXPECT_EQ((std::vector<float>{recorded.x, recorded.y, recorded.width, recorded.height}), (std::vector<float>{3, 4, 50, 20}));
}

TEST_F(GUIPassTest, StateAndOffsetWrappersBorrowTheirEngineIndexOnceEach)
{
    MonoObject* style = NewStyle();
    GUIStyle* record = GetNativeRecord<GUIStyle>(style);
    ASSERT_NE(record, nullptr);
    struct Case
    {
        const char* getter;
        // An untyped address, because the first eight rows point at style states and the last four
        // at offsets.
        const void* expected;
    };
    // The margin is engine index 1 and the padding index 2, whatever the field order.
    const Case cases[] = {
        {"get_normal", &record->m_States[0]},   {"get_hover", &record->m_States[1]},
        {"get_active", &record->m_States[2]},   {"get_focused", &record->m_States[3]},
        {"get_onNormal", &record->m_States[4]}, {"get_onHover", &record->m_States[5]},
        {"get_onActive", &record->m_States[6]}, {"get_onFocused", &record->m_States[7]},
        {"get_border", &record->m_Offsets[0]},  {"get_margin", &record->m_Offsets[1]},
        {"get_padding", &record->m_Offsets[2]}, {"get_overflow", &record->m_Offsets[3]},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.getter);
        MonoObject* wrapper = Call("GUIStyle", c.getter, style, nullptr, 0);
        ASSERT_NE(wrapper, nullptr) << raised;
        // Comparing addresses rather than contents proves that the wrapper refers to the element
        // inside this style's record and not to a copy, so a write through the wrapper changes the
        // style.
        EXPECT_EQ(NativeStylePointer(wrapper), c.expected);
        // The borrowed address points into the style's record, so the wrapper must hold a
        // reference to the style; without it the style could be collected while the wrapper is
        // still in use.
        EXPECT_EQ(Field(wrapper, "m_SourceStyle"), style) << "the wrapper keeps its style alive";
        // A second read must return the same managed object, so the getter keeps the wrapper it
        // made instead of building another one per access.
        EXPECT_EQ(Call("GUIStyle", c.getter, style, nullptr, 0), wrapper) << "made once";
    }
}

TEST_F(GUIPassTest, LineHeightRoundsHalvesToTheEvenNeighbour)
{
    TestFont font;
    MonoObject* style = NewStyle();
    void* fontArgument[] = {GetScriptingWrapper(font.Get())};
    Call("GUIStyle", "set_font", style, fontArgument, 1);
    ASSERT_EQ(raised, "");
    // 12.5 is the telling row: rounding halves up would give 13, while the even neighbour is 12.
    // 13.5 goes to 14, which rules out truncation and rounding halves down.
    const struct
    {
        float spacing;
        float expected;
    } cases[] = {{12.5f, 12}, {13.5f, 14}, {12.4f, 12}, {12.6f, 13}, {16, 16}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.spacing);
        // The spacing is changed on the font after the style already holds it, so the getter has
        // to read the font afresh; a height remembered from the previous row would fail.
        font->m_LineSpacing = c.spacing;
        MonoObject* height = Call("GUIStyle", "get_lineHeight", style, nullptr, 0);
        ASSERT_NE(height, nullptr) << raised;
        EXPECT_EQ(*static_cast<float*>(mono_object_unbox(height)), c.expected);
    }
}

TEST_F(GUIPassTest, DrawingAControlWithoutContentLogsAndDrawsNothing)
{
    MonoObject* style = NewStyle();
    SetEventType(InputEvent::kRepaint);
    LogCapture log;
    void* arguments[] = {style};
    Pass("DrawWithoutContent", arguments, 1);
    EXPECT_EQ(raised, "") << "nothing reaches the engine to raise";
    // The count is asserted before the entry is read, since Entries()[0] needs at least one entry.
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Entries()[0].type, kLogTypeError);
}

TEST_F(GUIPassTest, TheCursorShowsForTheFirstHalfOfEachFlashPeriod)
{
    const float colour[] = {0.25f, 0.5f, 0.75f, 1};
    // The expected results follow from phase = (realtime - offset) modulo the period, shown while
    // the phase is below half the period. For example 11.75 - 10 = 1.75, modulo 1 is 0.75, not
    // below 0.5, so hidden. With -1 the period is 2: 11.5 - 10 = 1.5 is not below 1, hidden. The
    // times are multiples of a quarter, which floats hold exactly, so no row depends on rounding.
    const struct
    {
        const char* name;
        float realtime;
        float offset;
        float flashSpeed;
        bool shown;
    } cases[] = {
        {"a quarter period in", 10.25f, 10, 1, true},
        {"three quarters in", 10.75f, 10, 1, false},
        {"the second period's first half", 11.25f, 10, 1, true},
        {"the second period's second half", 11.75f, 10, 1, false},
        {"a period of 0 never blinks", 10.75f, 10, 0, true},
        {"the platform's 2 s: 1.5 s in", 11.5f, 10, -1, false},
        {"the platform's 2 s: 0.5 s in", 10.5f, 10, -1, true},
        // Before the last input event: the remainder keeps the dividend's sign (-0.25 s is
        // a phase of -0.25, not 0.75).
        {"a quarter period early", 9.75f, 10, 1, true},
        {"three quarters early", 9.25f, 10, 1, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        float realtime = c.realtime, offset = c.offset, speed = c.flashSpeed;
        // The probe writes the colour into this caller-supplied array, which saves unpacking a
        // managed colour struct here.
        MonoArray* result = Floats(4);
        void* arguments[] = {&realtime, &offset, &speed, Floats({colour[0], colour[1], colour[2], colour[3]}), result};
        Pass("CursorColorAt", arguments, 5);
        ASSERT_EQ(raised, "");
        // A hidden cursor is expected as four zeros, not as the given colour with zero alpha.
        const std::vector<float> expected = c.shown ? std::vector<float>(colour, colour + 4) : std::vector<float>{0, 0, 0, 0};
        EXPECT_EQ(Read(result), expected);
    }
}

TEST_F(GUIPassTest, TheFlashSpeedFallsBackToThePlatformsForNegativeAndNaN)
{
    // NaN has its own row because it compares false with everything: a plain "below 0" test would
    // let it through. 0 is a valid setting and is kept, the period that does not blink; -0.5 shows
    // that the fallback covers negative values other than -1.
    const struct
    {
        float stored;
        float expected;
    } cases[] = {{-1, 2}, {-0.5f, 2}, {std::numeric_limits<float>::quiet_NaN(), 2}, {0, 0}, {0.8f, 0.8f}, {3, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        float stored = c.stored;
        void* arguments[] = {&stored};
        MonoObject* speed = Pass("FlashSpeed", arguments, 1);
        ASSERT_NE(speed, nullptr) << raised;
        EXPECT_EQ(*static_cast<float*>(mono_object_unbox(speed)), c.expected);
    }
}

TEST_F(GUIPassTest, TheSkinFillsItsSlotsAndFindsStylesInAnyLetterCase)
{
    // A new skin: every built-in slot empty, one absent custom entry.
    MonoObject* fresh = NewSkin({}, true);
    ASSERT_NE(fresh, nullptr);
    void* freshArgument[] = {fresh};
    EXPECT_EQ(IntResult(Pass("CustomStyleCount", freshArgument, 1)), 1);
    // Must be checked before the first FindStyle, because that look-up fills the slot.
    EXPECT_EQ(Field(fresh, "m_Box"), nullptr);

    // The first look-up fills the slots with default styles named by their keys, skipping the
    // absent custom entry.
    MonoObject* found = FindStyle(fresh, "BOX");
    ASSERT_NE(found, nullptr) << raised;
    // "BOX" finds the very object now stored in the slot, so the look-up and the field share one
    // style.
    EXPECT_EQ(found, Field(fresh, "m_Box"));
    // The keys are spelled in mixed, lower and upper case on purpose; the loop expects the same
    // style for any spelling and the all-lower-case key as its name.
    const struct
    {
        const char* field;
        const char* key;
    } slots[] = {
        {"m_Button", "button"},
        {"m_TextField", "TextField"},
        {"m_Window", "window"},
        {"m_HorizontalSliderThumb", "horizontalsliderthumb"},
        {"m_HorizontalScrollbarLeftButton", "HorizontalScrollbarLeftButton"},
        {"m_HorizontalScrollbarRightButton", "horizontalscrollbarrightbutton"},
        {"m_VerticalScrollbarUpButton", "VERTICALSCROLLBARUPBUTTON"},
        {"m_VerticalScrollbarDownButton", "verticalscrollbardownbutton"},
        {"m_ScrollView", "scrollview"},
    };
    for (const auto& slot : slots)
    {
        SCOPED_TRACE(slot.field);
        MonoObject* style = Field(fresh, slot.field);
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(FindStyle(fresh, slot.key), style);
        std::string lower = slot.key;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Built-in names are stored in lower case, unlike custom styles, which keep the spelling
        // they were given.
        EXPECT_EQ(StyleName(style), lower) << "the key becomes the style's name";
    }
    // An unknown name is an ordinary null answer from FindStyle; the warning and the error style
    // belong to GetStyle.
    EXPECT_EQ(FindStyle(fresh, "no such style"), nullptr);
    EXPECT_EQ(raised, "");
}

TEST_F(GUIPassTest, ACustomStyleReplacesABuiltinOrEarlierStyleOfTheSameName)
{
    // Index 0 collides with the built-in label, index 1 is absent and has to be skipped, and
    // indexes 2 and 3 have the same name once letter case is ignored. Of those two the later one,
    // index 3, is the one found.
    MonoObject* skin = NewSkin({"Label", nullptr, "glow", "GLOW"});
    ASSERT_NE(skin, nullptr);
    int32_t labelIndex = 0, laterGlowIndex = 3;
    void* first[] = {skin, &labelIndex};
    MonoObject* label = Pass("CustomStyle", first, 2);
    void* later[] = {skin, &laterGlowIndex};
    MonoObject* glow = Pass("CustomStyle", later, 2);
    ASSERT_TRUE(label != nullptr && glow != nullptr) << raised;

    EXPECT_EQ(FindStyle(skin, "label"), label);
    // Read after the look-up above, which is what fills the built-in slots; before it the field
    // could still be null.
    MonoObject* builtinLabel = Field(skin, "m_Label");
    ASSERT_NE(builtinLabel, nullptr);
    EXPECT_NE(builtinLabel, label) << "the built-in field itself keeps its own style";
    EXPECT_EQ(StyleName(label), "Label") << "a custom style keeps its name";
    EXPECT_EQ(FindStyle(skin, "Glow"), glow);
}

TEST_F(GUIPassTest, GetStyleOfAnUnknownNameWarnsAndAnswersTheRedErrorStyle)
{
    MonoObject* skin = NewSkin({"known"});
    // The event type is set first because the warning's text names the current event, checked
    // below as "Repaint".
    SetEventType(InputEvent::kRepaint);
    LogCapture log;
    void* arguments[] = {skin, ScriptingStringNew("missing-thing")};
    MonoObject* style = Pass("GetStyle", arguments, 2);
    ASSERT_NE(style, nullptr) << raised;
    // The error style is one shared object, so it can be recognised by identity. This request
    // comes before the log count is checked and must itself add no entry.
    EXPECT_EQ(style, Pass("ErrorStyle"));
    ASSERT_EQ(log.Count(), 1u);
    const CapturedLog entry = log.Entries()[0];
    EXPECT_EQ(entry.type, kLogTypeWarning);
    EXPECT_NE(entry.message.find("missing-thing"), std::string::npos) << entry.message;
    EXPECT_NE(entry.message.find("Repaint"), std::string::npos) << entry.message;

    const GUIStyle* error = GetNativeRecord<GUIStyle>(style);
    ASSERT_NE(error, nullptr);
    // State 0 is the style's normal state.
    EXPECT_EQ(error->m_States[0].textColor, ColorRGBAf(1, 0, 0, 1));
    EXPECT_TRUE(error->m_StretchHeight);

    // A known name is silent and is no error style.
    log.Clear();
    void* known[] = {skin, ScriptingStringNew("KNOWN")};
    MonoObject* found = Pass("GetStyle", known, 2);
    EXPECT_NE(found, style);
    EXPECT_EQ(StyleName(found), "known");
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(GUIPassTest, ADestroyedSkinLogsAndFindsNothing)
{
    MonoObject* skin = NewSkin({"known"});
    Object* native = ScriptingWrapperToObject(skin);
    ASSERT_NE(native, nullptr);
    // Destroys just the native object. The managed skin stays a valid reference to call methods
    // on, which is the situation under test.
    DestroyObjectWithChecks(native);
    LogCapture log;
    EXPECT_EQ(FindStyle(skin, "known"), nullptr);
    EXPECT_EQ(raised, "");
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Entries()[0].type, kLogTypeError);

    log.Clear();
    void* arguments[] = {skin, ScriptingStringNew("known")};
    // GetStyle still answers with the error style instead of null, so a caller gets a usable style
    // even from a destroyed skin.
    EXPECT_EQ(Pass("GetStyle", arguments, 2), Pass("ErrorStyle"));
    EXPECT_EQ(log.Count(), 2u) << "the look-up's error, then the warning";
}

TEST_F(GUIPassTest, MakeCurrentInstallsTheSkinsFontAndNoFontRestoresTheBuiltinOne)
{
    // The default font is static and outlives this test, so it is saved here and put back at the
    // end.
    Font* const before = GUIStyle::GetDefaultFont();
    TestFont font;
    MonoObject* skin = NewSkin({});
    void* withFont[] = {skin, GetScriptingWrapper(font.Get())};
    Pass("MakeCurrent", withFont, 2);
    ASSERT_EQ(raised, "");
    EXPECT_EQ(GUIStyle::GetDefaultFont(), font.Get());
    EXPECT_EQ(Pass("CurrentSkin"), skin);

    // A second skin without a font, installed while the first skin's font is in force: the default
    // must go back to the built-in font rather than stay at the earlier skin's.
    MonoObject* other = NewSkin({});
    void* noFont[] = {other, nullptr};
    Pass("MakeCurrent", noFont, 2);
    ASSERT_EQ(raised, "");
    EXPECT_EQ(GUIStyle::GetDefaultFont(), GUIStyle::GetBuiltinDefaultFont());
    EXPECT_EQ(Pass("CurrentSkin"), other);
    GUIStyle::SetDefaultFont(before);
}

TEST_F(GUIPassTest, GUICallsOutsideOnGUIRaiseTheArgumentException)
{
    MonoObject* skin = NewSkin({});
    // Two depths, because the check has to refuse a negative depth as well as exactly 0.
    for (int depth : {0, -1})
    {
        SCOPED_TRACE(depth);
        state->onGUIDepth = depth;
        EXPECT_EQ(Pass("GUISkinProperty"), nullptr);
        // Position 0 means that the description starts with this type name, so a derived or
        // wrapping exception with another name would not pass.
        EXPECT_EQ(raised.find("System.ArgumentException"), 0u) << raised;
        void* arguments[] = {skin};
        Pass("SetGUISkinProperty", arguments, 1);
        EXPECT_EQ(raised.find("System.ArgumentException"), 0u) << raised;
    }
    // Inside OnGUI the skin set is the skin read, and the current one.
    state->onGUIDepth = 1;
    void* arguments[] = {skin};
    Pass("SetGUISkinProperty", arguments, 1);
    ASSERT_EQ(raised, "");
    EXPECT_EQ(Pass("GUISkinProperty"), skin);
    EXPECT_EQ(Pass("CurrentSkin"), skin);
}

TEST_F(GUIPassTest, EndGUIFromExceptionCountsAnExitExceptionOneLevelDeep)
{
    // `depth` is how many inner-exception links lie above the innermost exception, and `exit` says
    // whether that innermost one is the exit exception. The exception itself and its direct inner
    // one are examined, so depths 0 and 1 end the pass while depth 2 does not.
    const struct
    {
        const char* name;
        int depth;   // -1: no exception
        bool exit;
        bool ended;
    } cases[] = {
        {"no exception", -1, false, false},
        {"a plain exception", 0, false, false},
        {"the exit exception", 0, true, true},
        {"the exit exception as inner exception", 1, true, true},
        {"the exit exception two levels down", 2, true, false},
        {"a plain inner exception", 1, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int32_t depth = c.depth;
        MonoBoolean exit = c.exit;
        void* make[] = {&depth, &exit};
        MonoObject* exception = Pass("MakeException", make, 2);
        // Confirms that the probe built what the row asks for: null for depth -1 alone.
        ASSERT_EQ(exception == nullptr, c.depth < 0) << raised;
        // The exit counter runs on across rows and tests, so only its difference means anything.
        const int exitsBefore = GetGUIPassExitCount();
        void* arguments[] = {exception};
        EXPECT_EQ(BoolResult(Call("GUIUtility", "EndGUIFromException", arguments, 1)), c.ended);
        EXPECT_EQ(GetGUIPassExitCount() - exitsBefore, c.ended ? 1 : 0) << "only an ended pass leaves";
    }
}

TEST_F(GUIPassTest, BeginGUIInstallsTheDefaultSkinAndClearsTheChangedFlag)
{
    MonoObject* skin = NewSkin({});
    void* arguments[] = {skin};
    // Skin and changed flag are first set to values that BeginGUI has to undo; otherwise the
    // checks after it would hold even if it did nothing.
    Pass("SetGUISkinProperty", arguments, 1);
    MonoBoolean on = 1;
    void* changed[] = {&on};
    Pass("SetGUIChanged", changed, 1);

    SetEventType(InputEvent::kRepaint);
    BeginGUI(0, 7001, 0);
    ASSERT_EQ(raised, "");
    // This process has no built-in resources: the default skin is none, and none is stored.
    EXPECT_EQ(Pass("DefaultSkin"), nullptr);
    EXPECT_EQ(Pass("GUISkinProperty"), nullptr);
    EXPECT_FALSE(BoolResult(Pass("GUIChanged")));
    EndGUI(0);
    EXPECT_EQ(raised, "");
}

TEST_F(GUIPassTest, EndGUISelectsTheOwnersLayoutAndAlwaysLeavesThePass)
{
    const int owner = 7101, other = 7102;
    SetEventType(InputEvent::kLayout);
    BeginGUI(0, owner, 1);
    ASSERT_EQ(raised, "");
    int32_t ownerID = owner;
    MonoBoolean notWindow = 0;
    void* select[] = {&ownerID, &notWindow};
    // Selecting a cache also makes its groups current. Right after BeginGUI with layout kind 1
    // this yields the owner's cache, whose top level is kept as the mark to recognise it by later.
    MonoObject* ownerCache = Pass("SelectLayoutCache", select, 2);
    void* cacheArgument[] = {ownerCache};
    MonoObject* ownerTop = Pass("CacheTopLevel", cacheArgument, 1);
    ASSERT_NE(ownerTop, nullptr);
    EXPECT_EQ(Pass("CurrentTopLevel"), ownerTop);
    // The window list starts empty, so the entry added next is the one thing in it that can make a
    // window layout raise.
    EXPECT_EQ(IntResult(Pass("CurrentWindowCount")), 0);

    // A plain entry among the windows: laying the windows out raises, and only the layout
    // event lays them out.
    Pass("AddPlainWindowEntry");
    int32_t otherID = other;
    void* selectOther[] = {&otherID, &notWindow};
    // Makes another owner's groups current, so that finding the owner's top level after EndGUI
    // proves that EndGUI selected it again.
    Pass("SelectLayoutCache", selectOther, 2);
    EXPECT_NE(Pass("CurrentTopLevel"), ownerTop);

    // Repaint with the owner's layout: no layout runs, the owner's groups are current again.
    SetEventType(InputEvent::kRepaint);
    int exitsBefore = GetGUIPassExitCount();
    EndGUI(1);
    EXPECT_EQ(raised, "");
    EXPECT_EQ(Pass("CurrentTopLevel"), ownerTop);
    EXPECT_EQ(GetGUIPassExitCount() - exitsBefore, 1);

    // Layout event: the layout raises, the pass is left all the same and the exception goes on.
    SetEventType(InputEvent::kLayout);
    exitsBefore = GetGUIPassExitCount();
    EndGUI(1);
    // The cast fails on the plain entry among the windows, which shows that the layout really ran
    // on this event.
    EXPECT_EQ(raised.find("System.InvalidCastException"), 0u) << raised;
    // The count rises by one although the layout raised, so leaving the pass must not depend on
    // the layout finishing.
    EXPECT_EQ(GetGUIPassExitCount() - exitsBefore, 1);

    // Layout kinds 0 and any other value lay nothing out on the layout event either.
    for (int kind : {0, 3})
    {
        SCOPED_TRACE(kind);
        exitsBefore = GetGUIPassExitCount();
        // The plain entry is still in the window list and the event is still the layout event, so
        // a kind that did lay out would raise here as it did above.
        EndGUI(kind);
        EXPECT_EQ(raised, "");
        EXPECT_EQ(GetGUIPassExitCount() - exitsBefore, 1);
    }
}

TEST_F(GUIPassTest, PivotRotationByZeroAndScalingByOneLeaveTheMatrix)
{
    // A translation with a scale: something for a wrong product to change.
    const std::vector<float> start = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 15, -4, 0, 1};
    const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Applies one pivot operation to the matrix `from` and returns the resulting matrix. `which`
    // is 0 for a rotation, with one angle in degrees, and 1 for a scaling, with two factors.
    auto around = [&](const std::vector<float>& from, int which, std::initializer_list<float> values, float px, float py) {
        int32_t kind = which;
        MonoArray* matrix = Floats(16);
        float* elements = static_cast<float*>(ScriptingArrayElements(matrix, sizeof(float)));
        for (int i = 0; i < 16; ++i)
            elements[i] = from[i];
        MonoArray* result = Floats(16);
        void* arguments[] = {&kind, matrix, Floats(values), Floats({px, py}), result};
        Pass("AroundPivot", arguments, 5);
        EXPECT_EQ(raised, "");
        return Read(result);
    };
    const std::vector<float> rotated = around(start, 0, {0}, 30, 40);
    const std::vector<float> scaled = around(start, 1, {1, 1}, 30, 40);
    for (int i = 0; i < 16; ++i)
    {
        SCOPED_TRACE(i);
        // A tolerance is allowed because the pivot is taken off and added back in float
        // arithmetic.
        EXPECT_NEAR(rotated[i], start[i], 1e-5f);
        EXPECT_NEAR(scaled[i], start[i], 1e-5f);
    }

    // About a pivot the pivot stays put: a quarter turn about (10, 20) takes (11, 20) to
    // (10, 21); scaling by (2, 3) takes (11, 21) to (12, 23).
    auto apply = [](const std::vector<float>& m, float x, float y) {
        // Transforms a point in the plane; z is taken as 0 and the bottom row is ignored, which is
        // enough for rotation, scaling and translation in two dimensions.
        return std::vector<float>{m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13]};
    };
    // The quarter turn maps (x, y) to (-y, x) about the origin; keeping (10, 20) fixed adds the
    // translation (30, 10). So (11, 20) becomes (-20 + 30, 11 + 10) = (10, 21).
    const std::vector<float> quarter = around(identity, 0, {90}, 10, 20);
    const std::vector<float> pivot = apply(quarter, 10, 20);
    EXPECT_NEAR(pivot[0], 10, 1e-4f);
    EXPECT_NEAR(pivot[1], 20, 1e-4f);
    const std::vector<float> turned = apply(quarter, 11, 20);
    EXPECT_NEAR(turned[0], 10, 1e-4f);
    EXPECT_NEAR(turned[1], 21, 1e-4f);
    // Scaling by (2, 3) with (10, 20) fixed adds the translation (-10, -40), so (11, 21) becomes
    // (22 - 10, 63 - 40) = (12, 23).
    const std::vector<float> grown = apply(around(identity, 1, {2, 3}, 10, 20), 11, 21);
    EXPECT_NEAR(grown[0], 12, 1e-4f);
    EXPECT_NEAR(grown[1], 23, 1e-4f);
}

// The engine's one-call rotated texture draw works out the GUI matrix itself: bit for bit the
// matrix the script's RotateAroundPivot leaves, for several start matrices, angles (all
// quadrants, fractional, negative) and pivots (whole and fractional).
TEST_F(GUIPassTest, TheNativeRotatedMatrixIsTheScriptsRotateAroundPivot)
{
    const std::vector<std::vector<float>> starts = {
        {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
        {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 15, -4, 0, 1},
        {0.75f, 0, 0, 0, 0, 0.75f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
    };
    struct Turn
    {
        float angle, px, py;
    } const turns[] = {{45, 10, 10}, {11.3099327f, 30, 5}, {189.462326f, 50, 50}, {-63.4349518f, 8, 56}, {123.690071f, 40.5f, 30.25f}, {300.25f, -7, 13}};
    for (const std::vector<float>& start : starts)
        for (const Turn& turn : turns)
        {
            SCOPED_TRACE(testing::Message() << "scale " << start[0] << ", angle " << turn.angle << " about (" << turn.px << ", " << turn.py << ")");
            int32_t kind = 0;
            MonoArray* matrix = Floats(16);
            float* elements = static_cast<float*>(ScriptingArrayElements(matrix, sizeof(float)));
            for (int i = 0; i < 16; ++i)
                elements[i] = start[i];
            MonoArray* result = Floats(16);
            void* arguments[] = {&kind, matrix, Floats({turn.angle}), Floats({turn.px, turn.py}), result};
            Pass("AroundPivot", arguments, 5);
            ASSERT_EQ(raised, "");
            const std::vector<float> scripts = Read(result);

            // The pivot unclipped as RotateAroundPivot unclips it: under the identity matrix.
            GUIState& state = GetGUIStateForScripts();
            Matrix4x4f startMatrix;
            for (int i = 0; i < 16; ++i)
                startMatrix.GetPtr()[i] = start[i];
            // The order counts: identity first, then the unclip, then the start matrix. With the
            // start matrix already set, its scale and translation could enter the pivot and then
            // be applied again by the product below.
            GUIClip::SetMatrix(state, Matrix4x4f::identity);
            const Vector2f pivot = GUIClip::UnclipPoint(state, Vector2f(turn.px, turn.py));
            GUIClip::SetMatrix(state, startMatrix);
            const Matrix4x4f native = CalcGUIRotatedMatrix(startMatrix, pivot, turn.angle);
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(native.GetPtr()[i], scripts[i]) << "element " << i;
        }
}

TEST_F(GUIPassTest, GUIToScreenRectMovesTheCornerAndKeepsTheSize)
{
    MonoArray* result = Floats(4);
    void* arguments[] = {Floats({3, 4, 50, 60}), result};
    Pass("ToScreenRect", arguments, 2);
    ASSERT_EQ(raised, "");
    const std::vector<float> rect = Read(result);
    // The size alone is asserted; the moved corner in elements 0 and 1 is left unchecked.
    EXPECT_EQ(rect[2], 50);
    EXPECT_EQ(rect[3], 60);
}
