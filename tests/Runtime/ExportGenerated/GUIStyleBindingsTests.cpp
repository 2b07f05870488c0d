// The internal calls of MirelEngine.GUIStyle, GUIStyleState and RectOffset over their engine
// records, called through the runtime as scripts call them: new records and their defaults,
// field round trips, the pointers borrowing wrappers keep, rect arithmetic, and the refusal of
// objects without a record.
#include "Runtime/ExportGenerated/GUIStyleBindings.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Runtime/ExportGenerated/EngineCallTest.h"

#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include <string>

namespace
{
class GUIStyleBindingsTest : public EngineCallTest
{
protected:
    // A managed object of the class with its constructor run (its record made).
    MonoObject* New(const char* className)
    {
        MonoObject* object = ScriptingObjectNew(EngineClass(className));
        MonoObject* exception = nullptr;
        RunDefaultConstructor(object, &exception);
        EXPECT_EQ(exception, nullptr);
        return object;
    }
    // One whose constructor never ran: no record.
    MonoObject* NewWithoutRecord(const char* className) { return ScriptingObjectNew(EngineClass(className)); }

    template<class T>
    T Unbox(MonoObject* boxed)
    {
        EXPECT_NE(boxed, nullptr) << raised;
        return boxed != nullptr ? *static_cast<T*>(mono_object_unbox(boxed)) : T();
    }

    void Set(const char* className, const char* method, MonoObject* self, void* value)
    {
        void* arguments[] = {value};
        Call(className, method, self, arguments, 1);
        EXPECT_EQ(raised, "") << className << "." << method;
    }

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
    int left = 2, right = 3, top = 4, bottom = 5;
    Set("RectOffset", "set_left", offset, &left);
    Set("RectOffset", "set_right", offset, &right);
    Set("RectOffset", "set_top", offset, &top);
    Set("RectOffset", "set_bottom", offset, &bottom);

    const RectOffset& record = *GetNativeRecord<RectOffset>(offset);
    EXPECT_EQ(record.left, 2);
    EXPECT_EQ(record.right, 3);
    EXPECT_EQ(record.top, 4);
    EXPECT_EQ(record.bottom, 5);
    EXPECT_EQ(Unbox<int>(Call("RectOffset", "get_left", offset, nullptr, 0)), 2);
    EXPECT_EQ(Unbox<int>(Call("RectOffset", "get_right", offset, nullptr, 0)), 3);
    EXPECT_EQ(Unbox<int>(Call("RectOffset", "get_top", offset, nullptr, 0)), 4);
    EXPECT_EQ(Unbox<int>(Call("RectOffset", "get_bottom", offset, nullptr, 0)), 5);
    EXPECT_EQ(Unbox<int>(Call("RectOffset", "get_horizontal", offset, nullptr, 0)), 5);
    EXPECT_EQ(Unbox<int>(Call("RectOffset", "get_vertical", offset, nullptr, 0)), 9);

    Rectf rect(10, 10, 100, 50);
    // Through the managed forms, which hand the rect to the engine by reference.
    void* arguments[] = {&rect};
    ExpectRect(Unbox<Rectf>(Call("RectOffset", "Add", offset, arguments, 1)), Rectf(8, 6, 105, 59));
    ExpectRect(Unbox<Rectf>(Call("RectOffset", "Remove", offset, arguments, 1)), Rectf(12, 14, 95, 41));
}

TEST_F(GUIStyleBindingsTest, NewRecordsHaveTheirDefaults)
{
    MonoObject* style = New("GUIStyle");
    const GUIStyle* record = GetNativeRecord<GUIStyle>(style);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(CallBool("GUIStyle", "get_stretchWidth", style));
    EXPECT_FALSE(CallBool("GUIStyle", "get_stretchHeight", style));
    EXPECT_EQ(raised, "");
    EXPECT_TRUE(record->m_RichText);
    EXPECT_FALSE(record->m_WordWrap);
    EXPECT_EQ(record->m_Font, 0);
    EXPECT_EQ(record->m_FontSize, 0);
    EXPECT_EQ(CallString("GUIStyle", "get_name", style), "");
    EXPECT_EQ(Unbox<float>(Call("GUIStyle", "get_fixedWidth", style, nullptr, 0)), 0.0f);
    EXPECT_EQ(Unbox<float>(Call("GUIStyle", "get_fixedHeight", style, nullptr, 0)), 0.0f);
    for (const GUIStyleState& state : record->m_States)
    {
        EXPECT_EQ(state.background, 0);
        EXPECT_EQ(state.textColor, ColorRGBAf(0, 0, 0, 1));
    }
    for (const RectOffset& offset : record->m_Offsets)
        EXPECT_TRUE(offset.left == 0 && offset.right == 0 && offset.top == 0 && offset.bottom == 0);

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

    Set("GUIStyle", "set_name", style, ScriptingStringNew("caption \xc3\xa9"));
    EXPECT_EQ(record.m_Name, "caption \xc3\xa9");
    EXPECT_EQ(CallString("GUIStyle", "get_name", style), "caption \xc3\xa9");

    int size = 17, alignment = 4;
    Set("GUIStyle", "set_fontSize", style, &size);
    Set("GUIStyle", "set_alignment", style, &alignment);
    EXPECT_EQ(record.m_FontSize, 17);
    EXPECT_EQ(record.m_Alignment, 4);

    Vector2f offset(3.5f, -2.0f);
    Set("GUIStyle", "INTERNAL_set_contentOffset", style, &offset);
    EXPECT_EQ(record.m_ContentOffset, Vector2f(3.5f, -2.0f));
    Vector2f readBack(0, 0);
    Set("GUIStyle", "INTERNAL_get_contentOffset", style, &readBack);
    EXPECT_EQ(readBack, Vector2f(3.5f, -2.0f));
    Vector2f clip(7, 9);
    Set("GUIStyle", "INTERNAL_set_Internal_clipOffset", style, &clip);
    EXPECT_EQ(record.m_ClipOffset, Vector2f(7, 9));
    EXPECT_EQ(record.m_ContentOffset, Vector2f(3.5f, -2.0f)) << "the clip offset is a field of its own";

    MonoBoolean no = 0, yes = 1;
    Set("GUIStyle", "set_stretchWidth", style, &no);
    Set("GUIStyle", "set_stretchHeight", style, &yes);
    EXPECT_FALSE(record.m_StretchWidth);
    EXPECT_TRUE(record.m_StretchHeight);
    EXPECT_FALSE(CallBool("GUIStyle", "get_stretchWidth", style));
    EXPECT_TRUE(CallBool("GUIStyle", "get_stretchHeight", style));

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
        EXPECT_EQ(Unbox<void*>(Call("GUIStyle", "GetStyleStatePtr", style, arguments, 1)), &record.m_States[index]) << index;
    }
    for (int index = 0; index < GUIStyle::kOffsetCount; ++index)
    {
        void* arguments[] = {&index};
        EXPECT_EQ(Unbox<void*>(Call("GUIStyle", "GetRectOffsetPtr", style, arguments, 1)), &record.m_Offsets[index]) << index;
    }
    EXPECT_EQ(&record.m_States[0], &record.m_States[GUIStyle::kNormal]);
    EXPECT_EQ(&record.m_States[7], &record.m_States[GUIStyle::kOnFocused]);
    EXPECT_EQ(&record.m_Offsets[3], &record.Overflow());

    // A wrapper over a borrowed pointer changes the style's own record.
    int seven = 7;
    void* arguments[] = {&seven};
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
    const Case refused[] = {{"GetStyleStatePtr", -1}, {"GetStyleStatePtr", 8}, {"GetRectOffsetPtr", -1}, {"GetRectOffsetPtr", 4}};
    for (const Case& each : refused)
    {
        SCOPED_TRACE(std::string(each.method) + " " + std::to_string(each.index));
        int index = each.index;
        void* indexArguments[] = {&index};
        EXPECT_EQ(Call("GUIStyle", each.method, style, indexArguments, 1), nullptr);
        EXPECT_EQ(raised.rfind("System.IndexOutOfRangeException", 0), 0u) << raised;
    }
}

TEST_F(GUIStyleBindingsTest, InitCopyMakesARecordOfItsOwn)
{
    MonoObject* source = New("GUIStyle");
    GUIStyle& sourceRecord = *GetNativeRecord<GUIStyle>(source);
    sourceRecord.m_Name = "source";
    sourceRecord.m_FontSize = 12;
    sourceRecord.m_States[GUIStyle::kHover].textColor = ColorRGBAf(0.25f, 0.5f, 0.75f, 1);
    sourceRecord.m_Offsets[GUIStyle::kPadding].left = 6;

    MonoObject* copy = ScriptingObjectNew(EngineClass("GUIStyle"));
    void* arguments[] = {source};
    Call("GUIStyle", "InitCopy", copy, arguments, 1);
    ASSERT_EQ(raised, "");
    GUIStyle* copyRecord = GetNativeRecord<GUIStyle>(copy);
    ASSERT_NE(copyRecord, nullptr);
    EXPECT_NE(copyRecord, &sourceRecord);
    EXPECT_EQ(copyRecord->m_Name, "source");
    EXPECT_EQ(copyRecord->m_FontSize, 12);
    EXPECT_EQ(copyRecord->m_States[GUIStyle::kHover].textColor, ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    EXPECT_EQ(copyRecord->m_Offsets[GUIStyle::kPadding].left, 6);
    int size = 30;
    Set("GUIStyle", "set_fontSize", copy, &size);
    EXPECT_EQ(sourceRecord.m_FontSize, 12);

    // The public copy constructor is the same call.
    MonoObject* constructed = ScriptingObjectNew(EngineClass("GUIStyle"));
    MonoMethod* constructor = nullptr;
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(EngineClass("GUIStyle"), &iterator))
        if (std::string(mono_method_get_name(method)) == ".ctor" && mono_signature_get_param_count(mono_method_signature(method)) == 1)
            constructor = method;
    ASSERT_NE(constructor, nullptr);
    MonoObject* exception = nullptr;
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
    MonoString* text = ScriptingStringNew("changed");
    for (const Case& each : cases)
    {
        SCOPED_TRACE(std::string(each.className) + "." + each.method);
        void* arguments[] = {std::string(each.method) == "set_name" ? static_cast<void*>(text) : argument};

        Call(each.className, each.method, NewWithoutRecord(each.className), arguments, each.parameterCount);
        EXPECT_EQ(raised, "System.NullReferenceException") << "never made";

        MonoObject* released = New(each.className);
        Call(each.className, "Cleanup", released, nullptr, 0);
        ASSERT_EQ(raised, "");
        EXPECT_EQ(GetNativeRecord<void>(released), nullptr);
        Call(each.className, each.method, released, arguments, each.parameterCount);
        EXPECT_EQ(raised, "System.NullReferenceException") << "freed by Cleanup";
        Call(each.className, "Cleanup", released, nullptr, 0);
        EXPECT_EQ(raised, "") << "a second Cleanup does nothing";
    }

    // InitCopy refuses a source without a record and leaves the new style without one.
    MonoObject* copy = NewWithoutRecord("GUIStyle");
    void* sources[] = {NewWithoutRecord("GUIStyle")};
    Call("GUIStyle", "InitCopy", copy, sources, 1);
    EXPECT_EQ(raised, "System.NullReferenceException");
    EXPECT_EQ(GetNativeRecord<GUIStyle>(copy), nullptr);
    sources[0] = nullptr;
    Call("GUIStyle", "InitCopy", copy, sources, 1);
    EXPECT_EQ(raised, "System.NullReferenceException");

    // The calls on a native style pointer.
    void* noStyle = nullptr;
    void* styleArguments[] = {&noStyle};
    Call("GUIStyle", "Internal_GetLineHeight", styleArguments, 1);
    EXPECT_EQ(raised, "System.NullReferenceException");
}

