// The internal calls of MirelEngine.GUIStyle, GUIStyleState and RectOffset over their engine
// records, called through the runtime as scripts call them: new records and their defaults,
// field round trips, the pointers borrowing wrappers keep, rect arithmetic, fonts, measuring
// content, the draw argument records, and the refusal of objects without a record.
#include "Runtime/ExportGenerated/GUIStyleBindings.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/TextUtil.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "tests/Runtime/ExportGenerated/EngineCallTest.h"
#include "tests/Runtime/Filters/Misc/TestFont.h"

#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include <cstddef>
#include <string>
#include <vector>

namespace
{
// Builds on the base fixture's Call, which leaves in raised what the last call threw, or an empty
// string. The tests compare two views of the same data: what managed calls return and what the
// native record holds.
class GUIStyleBindingsTest : public EngineCallTest
{
protected:
    // A managed object of the class with its constructor run (its record made).
    MonoObject* New(const char* className)
    {
        // Allocation and construction are separate steps. The record is made by the constructor,
        // which is why NewWithoutRecord can stop after the first.
        MonoObject* object = ScriptingObjectNew(EngineClass(className));
        MonoObject* exception = nullptr;
        RunDefaultConstructor(object, &exception);
        EXPECT_EQ(exception, nullptr);
        return object;
    }
    // One whose constructor never ran: no record.
    MonoObject* NewWithoutRecord(const char* className) { return ScriptingObjectNew(EngineClass(className)); }

    // Copies the value out of the box. A null box is what a call that raised gives back, so the
    // failure prints the exception, and a default value keeps the test from reading through null.
    template<class T>
    T Unbox(MonoObject* boxed)
    {
        EXPECT_NE(boxed, nullptr) << raised;
        return boxed != nullptr ? *static_cast<T*>(mono_object_unbox(boxed)) : T();
    }

    // Serves any call with one argument that must not raise, including getters that write their
    // result through it. Numbers and structs are passed by address; strings and wrappers are
    // passed as the object itself, where null is a null reference.
    void Set(const char* className, const char* method, MonoObject* self, void* value)
    {
        void* arguments[] = {value};
        Call(className, method, self, arguments, 1);
        EXPECT_EQ(raised, "") << className << "." << method;
    }

    // A managed GUIContent with this text.
    MonoObject* NewContent(const char* text)
    {
        MonoObject* content = New("GUIContent");
        // Writes the field directly, so the content needs no other managed call to carry its text.
        mono_field_set_value(content, mono_class_get_field_from_name(EngineClass("GUIContent"), "m_Text"), ScriptingStringNew(text));
        return content;
    }

    // Compares to within a few units in the last place, so rounding in the rect arithmetic does
    // not count as a difference.
    static void ExpectRect(const Rectf& actual, const Rectf& expected)
    {
        EXPECT_FLOAT_EQ(actual.x, expected.x);
        EXPECT_FLOAT_EQ(actual.y, expected.y);
        EXPECT_FLOAT_EQ(actual.width, expected.width);
        EXPECT_FLOAT_EQ(actual.height, expected.height);
    }
};
}

TEST_F(GUIStyleBindingsTest, RectOffsetSidesSumsAndRectArithmetic)
{
    MonoObject* offset = New("RectOffset");
    // Four different values, so a setter that reached the wrong side would be seen.
    int left = 2, right = 3, top = 4, bottom = 5;
    Set("RectOffset", "set_left", offset, &left);
    Set("RectOffset", "set_right", offset, &right);
    Set("RectOffset", "set_top", offset, &top);
    Set("RectOffset", "set_bottom", offset, &bottom);

    // A reference into the live record rather than a copy, so it shows what the setters wrote.
    const RectOffset& record = *GetNativeRecord<RectOffset>(offset);
    EXPECT_EQ(record.left, 2);
    EXPECT_EQ(record.right, 3);
    EXPECT_EQ(record.top, 4);
    EXPECT_EQ(record.bottom, 5);
    EXPECT_EQ(Unbox<int>(Call("RectOffset", "get_left", offset, nullptr, 0)), 2);
    EXPECT_EQ(Unbox<int>(Call("RectOffset", "get_right", offset, nullptr, 0)), 3);
    EXPECT_EQ(Unbox<int>(Call("RectOffset", "get_top", offset, nullptr, 0)), 4);
    EXPECT_EQ(Unbox<int>(Call("RectOffset", "get_bottom", offset, nullptr, 0)), 5);
    // Horizontal is left plus right, 2 + 3 = 5, and vertical is top plus bottom, 4 + 5 = 9.
    EXPECT_EQ(Unbox<int>(Call("RectOffset", "get_horizontal", offset, nullptr, 0)), 5);
    EXPECT_EQ(Unbox<int>(Call("RectOffset", "get_vertical", offset, nullptr, 0)), 9);

    Rectf rect(10, 10, 100, 50);
    // Through the managed forms, which hand the rect to the engine by reference.
    void* arguments[] = {&rect};
    // Add grows the rect outwards: x 10 - 2 = 8, y 10 - 4 = 6, width 100 + 5 = 105, height 50 + 9
    // = 59.
    ExpectRect(Unbox<Rectf>(Call("RectOffset", "Add", offset, arguments, 1)), Rectf(8, 6, 105, 59));
    // Remove shrinks the same rect: x 10 + 2 = 12, y 10 + 4 = 14, width 100 - 5 = 95, height 50 -
    // 9 = 41. The argument still holds the original rect.
    ExpectRect(Unbox<Rectf>(Call("RectOffset", "Remove", offset, arguments, 1)), Rectf(12, 14, 95, 41));
}

TEST_F(GUIStyleBindingsTest, NewRecordsHaveTheirDefaults)
{
    MonoObject* style = New("GUIStyle");
    const GUIStyle* record = GetNativeRecord<GUIStyle>(style);
    ASSERT_NE(record, nullptr);
    // The two stretch flags start out different: on for the width, off for the height.
    EXPECT_TRUE(CallBool("GUIStyle", "get_stretchWidth", style));
    EXPECT_FALSE(CallBool("GUIStyle", "get_stretchHeight", style));
    EXPECT_EQ(raised, "");
    EXPECT_TRUE(record->m_RichText);
    EXPECT_FALSE(record->m_WordWrap);
    // An ID of 0 means the style has no font of its own, in which case GetFont falls back to the
    // default font.
    EXPECT_EQ(record->m_Font, 0);
    EXPECT_EQ(record->m_FontSize, 0);
    EXPECT_EQ(CallString("GUIStyle", "get_name", style), "");
    EXPECT_EQ(Unbox<float>(Call("GUIStyle", "get_fixedWidth", style, nullptr, 0)), 0.0f);
    EXPECT_EQ(Unbox<float>(Call("GUIStyle", "get_fixedHeight", style, nullptr, 0)), 0.0f);
    // Every state starts with no background and opaque black text. An alpha of 0 here would make
    // the text of new styles invisible.
    for (const GUIStyleState& state : record->m_States)
    {
        EXPECT_EQ(state.background, 0);
        EXPECT_EQ(state.textColor, ColorRGBAf(0, 0, 0, 1));
    }
    for (const RectOffset& offset : record->m_Offsets)
        EXPECT_TRUE(offset.left == 0 && offset.right == 0 && offset.top == 0 && offset.bottom == 0);

    // State and offset objects made on their own get their own records, with the same defaults as
    // those inside a style.
    const GUIStyleState* state = GetNativeRecord<GUIStyleState>(New("GUIStyleState"));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->background, 0);
    EXPECT_EQ(state->textColor, ColorRGBAf(0, 0, 0, 1));
    const RectOffset* offset = GetNativeRecord<RectOffset>(New("RectOffset"));
    ASSERT_NE(offset, nullptr);
    EXPECT_TRUE(offset->left == 0 && offset->right == 0 && offset->top == 0 && offset->bottom == 0);
}

TEST_F(GUIStyleBindingsTest, SettersReachTheRecordAndGettersReadIt)
{
    MonoObject* style = New("GUIStyle");
    const GUIStyle& record = *GetNativeRecord<GUIStyle>(style);

    // The two escaped bytes are one accented letter in UTF-8. Managed strings are UTF-16, so the
    // name is converted on the way in and again on the way out, and must come back byte for byte.
    Set("GUIStyle", "set_name", style, ScriptingStringNew("caption \xc3\xa9"));
    EXPECT_EQ(record.m_Name, "caption \xc3\xa9");
    EXPECT_EQ(CallString("GUIStyle", "get_name", style), "caption \xc3\xa9");

    int size = 17, alignment = 4;
    Set("GUIStyle", "set_fontSize", style, &size);
    Set("GUIStyle", "set_alignment", style, &alignment);
    EXPECT_EQ(record.m_FontSize, 17);
    EXPECT_EQ(record.m_Alignment, 4);

    // Both numbers are exact in binary floating point, so they can be compared with plain equality
    // after the round trip.
    Vector2f offset(3.5f, -2.0f);
    Set("GUIStyle", "INTERNAL_set_contentOffset", style, &offset);
    EXPECT_EQ(record.m_ContentOffset, Vector2f(3.5f, -2.0f));
    Vector2f readBack(0, 0);
    // This getter returns nothing and writes through its argument, which is why Set can call it.
    Set("GUIStyle", "INTERNAL_get_contentOffset", style, &readBack);
    EXPECT_EQ(readBack, Vector2f(3.5f, -2.0f));
    Vector2f clip(7, 9);
    Set("GUIStyle", "INTERNAL_set_Internal_clipOffset", style, &clip);
    EXPECT_EQ(record.m_ClipOffset, Vector2f(7, 9));
    EXPECT_EQ(record.m_ContentOffset, Vector2f(3.5f, -2.0f)) << "the clip offset is a field of its own";

    // The opposite of the defaults, so each setter has to change its field for the checks to pass.
    MonoBoolean no = 0, yes = 1;
    Set("GUIStyle", "set_stretchWidth", style, &no);
    Set("GUIStyle", "set_stretchHeight", style, &yes);
    EXPECT_FALSE(record.m_StretchWidth);
    EXPECT_TRUE(record.m_StretchHeight);
    EXPECT_FALSE(CallBool("GUIStyle", "get_stretchWidth", style));
    EXPECT_TRUE(CallBool("GUIStyle", "get_stretchHeight", style));

    // The fixed sizes are written into the record directly, so only their getters are tested here.
    GetNativeRecord<GUIStyle>(style)->m_FixedWidth = 40;
    GetNativeRecord<GUIStyle>(style)->m_FixedHeight = 22;
    EXPECT_EQ(Unbox<float>(Call("GUIStyle", "get_fixedWidth", style, nullptr, 0)), 40.0f);
    EXPECT_EQ(Unbox<float>(Call("GUIStyle", "get_fixedHeight", style, nullptr, 0)), 22.0f);

    MonoObject* state = New("GUIStyleState");
    ColorRGBAf red(1, 0, 0, 0.5f);
    Set("GUIStyleState", "INTERNAL_set_textColor", state, &red);
    EXPECT_EQ(GetNativeRecord<GUIStyleState>(state)->textColor, red);
}

TEST_F(GUIStyleBindingsTest, StateAndOffsetPointersPointIntoTheStyleRecord)
{
    MonoObject* style = New("GUIStyle");
    GUIStyle& record = *GetNativeRecord<GUIStyle>(style);
    for (int index = 0; index < GUIStyle::kStateCount; ++index)
    {
        void* arguments[] = {&index};
        // The addresses must be those of the array elements themselves. A pointer to a copy would
        // hold the right values, but edits through it would never reach the style.
        EXPECT_EQ(Unbox<void*>(Call("GUIStyle", "GetStyleStatePtr", style, arguments, 1)), &record.m_States[index]) << index;
    }
    for (int index = 0; index < GUIStyle::kOffsetCount; ++index)
    {
        void* arguments[] = {&index};
        EXPECT_EQ(Unbox<void*>(Call("GUIStyle", "GetRectOffsetPtr", style, arguments, 1)), &record.m_Offsets[index]) << index;
    }
    // Ties the plain numbers that managed code passes to the engine's names: state 0 is normal,
    // state 7 is on and focused, offset 3 is the overflow.
    EXPECT_EQ(&record.m_States[0], &record.m_States[GUIStyle::kNormal]);
    EXPECT_EQ(&record.m_States[7], &record.m_States[GUIStyle::kOnFocused]);
    EXPECT_EQ(&record.m_Offsets[3], &record.Overflow());

    // A wrapper over a borrowed pointer changes the style's own record.
    int seven = 7;
    void* arguments[] = {&seven};
    // No constructor runs, since it would make a record that the borrowed pointer then replaced
    // without freeing.
    MonoObject* onFocused = ScriptingObjectNew(EngineClass("GUIStyleState"));
    SetNativeRecordPointer(onFocused, Unbox<void*>(Call("GUIStyle", "GetStyleStatePtr", style, arguments, 1)));
    ColorRGBAf green(0, 1, 0, 1);
    Set("GUIStyleState", "INTERNAL_set_textColor", onFocused, &green);
    EXPECT_EQ(record.m_States[GUIStyle::kOnFocused].textColor, green);
    // Made without its source style, the wrapper would free the borrowed state when finalised.
    SetNativeRecordPointer(onFocused, nullptr);

    struct Case
    {
        const char* method;
        int index;
    };
    // The values just outside each range: states run from 0 to 7 and offsets from 0 to 3.
    const Case refused[] = {{"GetStyleStatePtr", -1}, {"GetStyleStatePtr", 8}, {"GetRectOffsetPtr", -1}, {"GetRectOffsetPtr", 4}};
    for (const Case& each : refused)
    {
        SCOPED_TRACE(std::string(each.method) + " " + std::to_string(each.index));
        int index = each.index;
        void* indexArguments[] = {&index};
        EXPECT_EQ(Call("GUIStyle", each.method, style, indexArguments, 1), nullptr);
        // Finding the name at position 0 means the text starts with it. The message that may
        // follow is left open.
        EXPECT_EQ(raised.rfind("System.IndexOutOfRangeException", 0), 0u) << raised;
    }
}

TEST_F(GUIStyleBindingsTest, InitCopyMakesARecordOfItsOwn)
{
    MonoObject* source = New("GUIStyle");
    GUIStyle& sourceRecord = *GetNativeRecord<GUIStyle>(source);
    // One field of each kind, a string, a number, a state and an offset, so a copy that skipped
    // one of them shows.
    sourceRecord.m_Name = "source";
    sourceRecord.m_FontSize = 12;
    sourceRecord.m_States[GUIStyle::kHover].textColor = ColorRGBAf(0.25f, 0.5f, 0.75f, 1);
    sourceRecord.m_Offsets[GUIStyle::kPadding].left = 6;

    // Made without its constructor, because InitCopy is what gives this object its record.
    MonoObject* copy = ScriptingObjectNew(EngineClass("GUIStyle"));
    void* arguments[] = {source};
    Call("GUIStyle", "InitCopy", copy, arguments, 1);
    ASSERT_EQ(raised, "");
    GUIStyle* copyRecord = GetNativeRecord<GUIStyle>(copy);
    ASSERT_NE(copyRecord, nullptr);
    // The addresses must differ. Two objects sharing one record would both free it.
    EXPECT_NE(copyRecord, &sourceRecord);
    EXPECT_EQ(copyRecord->m_Name, "source");
    EXPECT_EQ(copyRecord->m_FontSize, 12);
    EXPECT_EQ(copyRecord->m_States[GUIStyle::kHover].textColor, ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    EXPECT_EQ(copyRecord->m_Offsets[GUIStyle::kPadding].left, 6);
    int size = 30;
    Set("GUIStyle", "set_fontSize", copy, &size);
    // The copy now has size 30 and the source keeps 12, so nothing is shared after the copy.
    EXPECT_EQ(sourceRecord.m_FontSize, 12);

    // The public copy constructor is the same call.
    MonoObject* constructed = ScriptingObjectNew(EngineClass("GUIStyle"));
    MonoMethod* constructor = nullptr;
    void* iterator = nullptr;
    // The iterator has to start as null, and each call moves it on until null is returned. A class
    // has several methods named .ctor, so the parameter count picks the one that takes a style.
    while (MonoMethod* method = mono_class_get_methods(EngineClass("GUIStyle"), &iterator))
        if (std::string(mono_method_get_name(method)) == ".ctor" && mono_signature_get_param_count(mono_method_signature(method)) == 1)
            constructor = method;
    ASSERT_NE(constructor, nullptr);
    MonoObject* exception = nullptr;
    // The argument array still holds the source object, so both ways of copying start from the
    // same record.
    mono_runtime_invoke(constructor, constructed, arguments, &exception);
    EXPECT_EQ(exception, nullptr);
    ASSERT_NE(GetNativeRecord<GUIStyle>(constructed), nullptr);
    EXPECT_EQ(GetNativeRecord<GUIStyle>(constructed)->m_Name, "source");
}

TEST_F(GUIStyleBindingsTest, SetFontSizeOnAStyleWithoutRecordRaises)
{
    MonoObject* style = NewWithoutRecord("GUIStyle");
    int size = 12;
    void* arguments[] = {&size};
    Call("GUIStyle", "set_fontSize", style, arguments, 1);
    // The exact text matters: the type name alone, with no message after it.
    EXPECT_EQ(raised, "System.NullReferenceException");
}

// Every call on the managed object raises the null-reference exception, empty message, for an
// object without a record and for one whose record Cleanup freed, and changes nothing; calls on
// a native style do so for a null style.
TEST_F(GUIStyleBindingsTest, ObjectsWithoutRecordRaiseNullReference)
{
    struct Case
    {
        const char* className;
        const char* method;
        // Used both to find the method and as the number of arguments passed. With 0 the argument
        // array is ignored.
        int parameterCount;
    };
    const Case cases[] = {
        {"GUIStyle", "get_name", 0},
        {"GUIStyle", "set_name", 1},
        {"GUIStyle", "GetStyleStatePtr", 1},
        {"GUIStyle", "GetRectOffsetPtr", 1},
        {"GUIStyle", "set_fontSize", 1},
        {"GUIStyle", "set_alignment", 1},
        {"GUIStyle", "INTERNAL_get_contentOffset", 1},
        {"GUIStyle", "INTERNAL_set_contentOffset", 1},
        {"GUIStyle", "INTERNAL_set_Internal_clipOffset", 1},
        {"GUIStyle", "get_fixedWidth", 0},
        {"GUIStyle", "get_fixedHeight", 0},
        {"GUIStyle", "get_stretchWidth", 0},
        {"GUIStyle", "set_stretchWidth", 1},
        {"GUIStyle", "get_stretchHeight", 0},
        {"GUIStyle", "set_stretchHeight", 1},
        {"GUIStyleState", "INTERNAL_set_textColor", 1},
        {"RectOffset", "get_left", 0},
        {"RectOffset", "set_left", 1},
        {"RectOffset", "get_right", 0},
        {"RectOffset", "set_right", 1},
        {"RectOffset", "get_top", 0},
        {"RectOffset", "set_top", 1},
        {"RectOffset", "get_bottom", 0},
        {"RectOffset", "set_bottom", 1},
        {"RectOffset", "get_horizontal", 0},
        {"RectOffset", "get_vertical", 0},
        {"RectOffset", "Add", 1},
        {"RectOffset", "Remove", 1},
    };
    // Big enough for any argument of these calls (a Rect, a Color, a string reference).
    alignas(16) unsigned char argument[16] = {};
    // A string argument must be a real managed object, so set_name can't use the zeroed bytes that
    // serve the other calls.
    MonoString* text = ScriptingStringNew("changed");
    for (const Case& each : cases)
    {
        SCOPED_TRACE(std::string(each.className) + "." + each.method);
        // The buffer is passed as an address that the runtime reads a value from, while the string
        // is passed as the object reference itself.
        void* arguments[] = {std::string(each.method) == "set_name" ? static_cast<void*>(text) : argument};

        // First way of having no record: the constructor never ran.
        Call(each.className, each.method, NewWithoutRecord(each.className), arguments, each.parameterCount);
        EXPECT_EQ(raised, "System.NullReferenceException") << "never made";

        // Second way: a record existed and was freed. A fresh object is made for each method, so
        // no case depends on an earlier one.
        MonoObject* released = New(each.className);
        Call(each.className, "Cleanup", released, nullptr, 0);
        ASSERT_EQ(raised, "");
        // Cleanup has to clear the pointer as well as free the record. That is how later calls
        // notice it is gone and why a second Cleanup frees nothing.
        EXPECT_EQ(GetNativeRecord<void>(released), nullptr);
        Call(each.className, each.method, released, arguments, each.parameterCount);
        EXPECT_EQ(raised, "System.NullReferenceException") << "freed by Cleanup";
        Call(each.className, "Cleanup", released, nullptr, 0);
        EXPECT_EQ(raised, "") << "a second Cleanup does nothing";
    }

    // InitCopy refuses a source without a record and leaves the new style without one.
    MonoObject* copy = NewWithoutRecord("GUIStyle");
    // The source is a live managed object without a record. Further down it is replaced by a null
    // reference, and both must give the same exception.
    void* sources[] = {NewWithoutRecord("GUIStyle")};
    Call("GUIStyle", "InitCopy", copy, sources, 1);
    EXPECT_EQ(raised, "System.NullReferenceException");
    EXPECT_EQ(GetNativeRecord<GUIStyle>(copy), nullptr);
    sources[0] = nullptr;
    Call("GUIStyle", "InitCopy", copy, sources, 1);
    EXPECT_EQ(raised, "System.NullReferenceException");

    // The calls on a native style pointer, and the draw calls whose argument record carries a
    // null style: refused before the content is read or anything is drawn (the content here is
    // null too, which would raise the same exception, so a real content is passed).
    MonoObject* content = NewContent("text");
    // The address of this variable is passed, so the argument itself exists and its value is a
    // null style pointer.
    void* noStyle = nullptr;
    Rectf rect(0, 0, 10, 10);
    Vector2f point(1, 1);
    ColorRGBAf color(1, 1, 1, 1);
    int index = 0;
    float width = 50;
    MonoBoolean on = 1;
    // Everything except the style is filled in plausibly, so the null style is the only possible
    // reason for the refusal.
    GUIStyleDrawArguments draw = {nullptr, rect, 1, 1, 1, 1};
    GUIStyleDrawWithTextSelectionArguments selection = {nullptr, rect, 0, 2, color, color, 1, 1, 1, 1, 1};
    struct NativeCase
    {
        const char* method;
        // Holds addresses of the locals above, so these must outlive the loop. The content stands
        // in the list as the object itself.
        std::vector<void*> arguments;
    };
    const NativeCase nativeCases[] = {
        {"Internal_GetLineHeight", {&noStyle}},
        {"Internal_CalcHeight", {&noStyle, content, &width}},
        {"Internal_CalcSize", {&noStyle, content, &point}},
        {"INTERNAL_CALL_Internal_GetCursorStringIndex", {&noStyle, &rect, content, &point}},
        {"INTERNAL_CALL_Internal_GetCursorPixelPosition", {&noStyle, &rect, content, &index, &point}},
        {"Internal_Draw", {content, &draw}},
        {"INTERNAL_CALL_Internal_Draw2", {&noStyle, &rect, content, &index, &on}},
        {"Internal_DrawWithTextSelection", {content, &selection}},
        {"INTERNAL_CALL_Internal_DrawCursor", {&noStyle, &rect, content, &index, &color}},
    };
    for (const NativeCase& each : nativeCases)
    {
        SCOPED_TRACE(each.method);
        // A copy, because the table is const and Call takes pointers it could write through.
        std::vector<void*> arguments = each.arguments;
        // Some of these calls take the point as input and others write their result to it. Setting
        // it again keeps a write made in one case from being blamed on the next.
        point = Vector2f(1, 1);
        Call("GUIStyle", each.method, arguments.data(), static_cast<int>(arguments.size()));
        EXPECT_EQ(raised, "System.NullReferenceException");
        EXPECT_EQ(point, Vector2f(1, 1)) << "no result written";
    }

    // set_font checks the style like every other accessor.
    void* noFont[] = {nullptr};
    // Null is a valid font for a style that has a record, so the exception can only come from the
    // missing record.
    Call("GUIStyle", "set_font", NewWithoutRecord("GUIStyle"), noFont, 1);
    EXPECT_EQ(raised, "System.NullReferenceException");
}

// The draw argument records are read in place: the engine's mirrors must match the managed
// layouts field by field.
TEST_F(GUIStyleBindingsTest, DrawArgumentRecordsMatchTheManagedLayouts)
{
    // Checks the total size and the offset of each field, with the managed name on the left and
    // the engine's field on the right. If one side gained or moved a field, the engine would read
    // the wrong bytes without any compile error.
    ExpectManagedRecordLayout(EngineClass("Internal_DrawArguments"), sizeof(GUIStyleDrawArguments),
                              {{"target", offsetof(GUIStyleDrawArguments, target)},
                               {"position", offsetof(GUIStyleDrawArguments, position)},
                               {"isHover", offsetof(GUIStyleDrawArguments, isHover)},
                               {"isActive", offsetof(GUIStyleDrawArguments, isActive)},
                               {"on", offsetof(GUIStyleDrawArguments, on)},
                               {"hasKeyboardFocus", offsetof(GUIStyleDrawArguments, hasKeyboardFocus)}});
    using Selection = GUIStyleDrawWithTextSelectionArguments;
    // Here some names differ between the sides: firstPos and lastPos are the selected character
    // indices. The cursor colour comes before the selection colour, and as both have the same
    // type, a swap would show only in the offsets.
    ExpectManagedRecordLayout(EngineClass("Internal_DrawWithTextSelectionArguments"), sizeof(Selection),
                              {{"target", offsetof(Selection, target)},
                               {"position", offsetof(Selection, position)},
                               {"firstPos", offsetof(Selection, firstSelectedCharacter)},
                               {"lastPos", offsetof(Selection, lastSelectedCharacter)},
                               {"cursorColor", offsetof(Selection, cursorColor)},
                               {"selectionColor", offsetof(Selection, selectionColor)},
                               {"isHover", offsetof(Selection, isHover)},
                               {"isActive", offsetof(Selection, isActive)},
                               {"on", offsetof(Selection, on)},
                               {"hasKeyboardFocus", offsetof(Selection, hasKeyboardFocus)},
                               {"drawSelectionAsComposition", offsetof(Selection, drawSelectionAsComposition)}});
}

TEST_F(GUIStyleBindingsTest, SetFontKeepsTheInstanceIDAndTheDefaultFontCanBeRestored)
{
    TestFont font;
    // The managed object that stands for the native font; set_font and SetDefaultFont take this
    // and not the font's pointer.
    MonoObject* wrapper = GetScriptingWrapper(font.Get());
    ASSERT_NE(wrapper, nullptr);
    MonoObject* style = New("GUIStyle");
    const GUIStyle& record = *GetNativeRecord<GUIStyle>(style);

    Set("GUIStyle", "set_font", style, wrapper);
    // The record keeps the font's instance ID and no pointer, and GetFont turns the ID back into
    // the object.
    EXPECT_EQ(record.m_Font, font->GetInstanceID());
    EXPECT_EQ(record.GetFont(), font.Get());
    Set("GUIStyle", "set_font", style, nullptr);
    EXPECT_EQ(record.m_Font, 0) << "null clears the font";

    // The default font is static and shared by every style in the process, so it is remembered
    // here and put back below.
    Font* const before = GUIStyle::GetDefaultFont();
    void* arguments[] = {wrapper};
    Call("GUIStyle", "SetDefaultFont", arguments, 1);
    ASSERT_EQ(raised, "");
    EXPECT_EQ(GUIStyle::GetDefaultFont(), font.Get());
    EXPECT_EQ(record.GetFont(), font.Get()) << "a style without a font of its own takes the default";
    // Null does not leave styles without a default: the builtin font takes over, as the two checks
    // after the call show.
    arguments[0] = nullptr;
    Call("GUIStyle", "SetDefaultFont", arguments, 1);
    ASSERT_EQ(raised, "");
    EXPECT_NE(GUIStyle::GetDefaultFont(), font.Get());
    EXPECT_EQ(GUIStyle::GetDefaultFont(), GUIStyle::GetBuiltinDefaultFont());
    GUIStyle::SetDefaultFont(before);

    // A font destroyed behind its wrapper is no font.
    Font* gone = static_cast<Font*>(CreateObjectOfClass(ClassID(Font), 0, kMemFont, kCreateObjectDefault));
    // Brings the bare object into its loaded state before a wrapper is made for it.
    gone->Reset();
    gone->AfterLoad(kAfterLoadFromDisk);
    MonoObject* goneWrapper = GetScriptingWrapper(gone);
    ASSERT_NE(goneWrapper, nullptr);
    // A live font goes in first, so the 0 at the end proves that the last call cleared the field.
    Set("GUIStyle", "set_font", style, wrapper);
    // The managed wrapper outlives the native font. Passing it afterwards must count as passing
    // null, and must not store the ID of an object that no longer exists.
    DeleteObjectWithLabel(gone);
    Set("GUIStyle", "set_font", style, goneWrapper);
    EXPECT_EQ(record.m_Font, 0);
}

// Measuring through the managed calls gives what the style measures for the same content; the
// content's text reaches the style (a longer text measures wider).
TEST_F(GUIStyleBindingsTest, ContentMeasuringAndCursorMappingGoThroughTheStyle)
{
    TestFont font;
    MonoObject* style = New("GUIStyle");
    GUIStyle& record = *GetNativeRecord<GUIStyle>(style);
    record.m_Font = font->GetInstanceID();
    // Four different paddings, so two sides taken for each other would change the measured
    // results.
    record.Padding() = RectOffset {3, 4, 2, 1};
    // The native calls take the style pointer as a value, so they are given the address of this
    // variable.
    void* target = &record;

    // Builds the native content with the same text, so each managed result can be compared with
    // the style's own answer.
    const auto native = [](const char* text) {
        GUIContent content;
        content.text = UTF16String(text);
        return content;
    };
    struct Case
    {
        const char* text;
        // The width that the height is measured at, also used for the rect in the cursor checks.
        // Only the last text is paired with a narrow one.
        float width;
    } const cases[] = {{"Wi", 200}, {"Hello World", 200}, {"Hello World again and again", 60}};
    // The texts are listed from short to long, so each must measure wider than the one before.
    // Starting at 0 also requires the first to have some width.
    float previousWidth = 0;
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.text);
        MonoObject* content = NewContent(each.text);
        const GUIContent expected = native(each.text);

        // One line, unwrapped, for the size; wrapped at the width for the height.
        record.m_WordWrap = false;
        // Starts from values no measurement gives, so a call that wrote nothing would fail the
        // comparison.
        Vector2f size(-1, -1);
        void* sizeArguments[] = {&target, content, &size};
        Call("GUIStyle", "Internal_CalcSize", sizeArguments, 3);
        ASSERT_EQ(raised, "");
        // Exact equality holds because both sides run the same calculation on the same record and
        // text.
        EXPECT_EQ(size, record.CalcSize(expected));
        EXPECT_GT(size.x, previousWidth);
        previousWidth = size.x;

        // Written straight into the record. It also applies to the cursor checks below, so the
        // managed and native calls see the same wrapping.
        record.m_WordWrap = true;
        float width = each.width;
        void* heightArguments[] = {&target, content, &width};
        const float height = Unbox<float>(Call("GUIStyle", "Internal_CalcHeight", heightArguments, 3));
        EXPECT_EQ(height, record.CalcHeight(expected, each.width));

        Rectf rect(10, 20, each.width, 40);
        // Index 0 is the start of the text. Index 2 lies inside the longer texts, but for "Wi" it
        // is the end, after its last character.
        for (int index : {0, 2})
        {
            Vector2f pixel(-1, -1);
            void* pixelArguments[] = {&target, &rect, content, &index, &pixel};
            Call("GUIStyle", "INTERNAL_CALL_Internal_GetCursorPixelPosition", pixelArguments, 5);
            ASSERT_EQ(raised, "");
            EXPECT_EQ(pixel, record.GetCursorPixelPosition(rect, expected, index)) << index;

            // The pixel just returned is the input here, which closes the round trip from index to
            // pixel and back.
            void* indexArguments[] = {&target, &rect, content, &pixel};
            EXPECT_EQ(Unbox<int>(Call("GUIStyle", "INTERNAL_CALL_Internal_GetCursorStringIndex", indexArguments, 4)), index)
                << "the pixel of a character maps back to it";
        }
    }
    // A narrower width wraps the long text onto more lines.
    MonoObject* content = NewContent("Hello World again and again");
    // Word wrap is still on from the last pass of the loop. Without it the width would not matter
    // and both heights would be equal.
    float wide = 400, narrow = 60;
    void* wideArguments[] = {&target, content, &wide};
    void* narrowArguments[] = {&target, content, &narrow};
    EXPECT_GT(Unbox<float>(Call("GUIStyle", "Internal_CalcHeight", narrowArguments, 3)),
              Unbox<float>(Call("GUIStyle", "Internal_CalcHeight", wideArguments, 3)));
}

