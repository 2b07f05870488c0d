// GUIUtility.Internal_LoadSkin over the player's own built-in resources, as the data builder
// writes them: slot 0 is the built-in game skin, read from its stored form into a managed
// MirelEngine.GUISkin whose fields hold what the builder wrote, styles drawing with the skin
// images of the same file.
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/ExportGenerated/GUIStyleBindings.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "tests/Runtime/ExportGenerated/EngineCallTest.h"
#include "tests/Runtime/ExportGenerated/PlayerEngineSuite.h"
#include "tests/Support/LogCapture.h"
#include "tools/databuilder/BuiltinSkin.h"

#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <string>
#include <utility>

using namespace DataBuilder;

namespace
{
// Each test gets the engine from SharedPlayerEngine(), calls a managed method or constructor
// through Mono, and checks the result by reading managed fields by name. For a style, ExpectStyle
// goes one step further, from the managed object to its native GUIStyle record, and compares that
// with the data builder's description. The fixture has no TearDown, so a test that changes
// engine-wide state, such as the default font, has to put it back itself.
class GUISkinLoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so the helpers below reach the
        // manager only once the engine has started and loaded.
        ASSERT_TRUE(SharedPlayerEngine().started) << SharedPlayerEngine().printed;
        ASSERT_TRUE(SharedPlayerEngine().loaded);
    }

    static MonoClass* EngineClass(const char* name) { return mono_class_from_name(SharedPlayerEngine().manager->GetEngineImage(), "MirelEngine", name); }

    // GUIUtility.Internal_LoadSkin(slot); what it raised lands in `raised`.
    MonoObject* LoadSkin(int slot)
    {
        // The last argument is the parameter count, which selects the overload taking one
        // parameter.
        MonoMethod* method = mono_class_get_method_from_name(EngineClass("GUIUtility"), "Internal_LoadSkin", 1);
        EXPECT_NE(method, nullptr);
        // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded
        // above and the null is handled here. `raised` then keeps the text of the call before.
        if (method == nullptr)
            return nullptr;
        // Mono takes a value-type argument as a pointer to the value, hence the address of the
        // int.
        void* arguments[] = {&slot};
        MonoObject* exception = nullptr;
        // The null second argument stands for the absent instance of a static method. Because an
        // exception slot is passed, a managed exception is stored there for the test to examine.
        MonoObject* skin = mono_runtime_invoke(method, nullptr, arguments, &exception);
        // Overwritten by each call that gets this far, and empty when nothing was thrown, so a
        // test must look at it before it loads another slot.
        raised = DescribeManagedException(exception);
        return skin;
    }

    // Reads a field of reference type. A null result can mean a null field or a missing one; the
    // missing one also records a failure with the field's name.
    static MonoObject* ObjectField(MonoObject* object, const char* name)
    {
        MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), name);
        EXPECT_NE(field, nullptr) << name;
        MonoObject* value = nullptr;
        if (field != nullptr)
            mono_field_get_value(object, field, &value);
        return value;
    }

    // Mono copies the field's raw bytes into `value`, so T must have the managed field's size and
    // layout. That is why the callers read a managed bool as MonoBoolean and not as C++ bool. A
    // missing field records a failure and gives a zeroed T.
    template<class T>
    static T ValueField(MonoObject* object, const char* name)
    {
        MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), name);
        EXPECT_NE(field, nullptr) << name;
        T value{};
        if (field != nullptr)
            mono_field_get_value(object, field, &value);
        return value;
    }

    // The loaded style against what the builder wrote; a background must be the skin image of
    // the described row.
    static void ExpectStyle(MonoObject* managed, const BuiltinSkinStyle& expected)
    {
        // A fatal failure here leaves this helper only. The caller's loop goes on to the next
        // style, so one run can report several broken styles.
        ASSERT_NE(managed, nullptr);
        const GUIStyle* style = GetNativeRecord<GUIStyle>(managed);
        ASSERT_NE(style, nullptr);
        const GUIStyle& want = expected.record;
        // One helper checks many styles, so the trace puts the style's name into the failure
        // messages that follow.
        SCOPED_TRACE(want.m_Name);
        EXPECT_EQ(style->m_Name, want.m_Name);
        for (int i = 0; i < GUIStyle::kStateCount; ++i)
        {
            SCOPED_TRACE("state " + std::to_string(i));
            EXPECT_EQ(style->m_States[i].textColor, want.m_States[i].textColor);
            // An empty image name in the description means the state has no background, which the
            // record stores as reference 0. There is then no texture to look up.
            if (expected.backgrounds[i].empty())
            {
                EXPECT_EQ(style->m_States[i].background, 0);
                continue;
            }
            // The record holds an instance ID, not a pointer. It is resolved to the object and
            // compared by identity with the resource found under the described name, so a
            // different texture with the same pixels would fail.
            const Object* texture = InstanceIDToObject(style->m_States[i].background);
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(texture->GetClassID(), ClassID(Texture2D));
            EXPECT_EQ(texture, GetBuiltinResourceManager().GetResource(ClassID(Texture2D), expected.backgrounds[i].c_str()));
        }
        for (int i = 0; i < GUIStyle::kOffsetCount; ++i)
        {
            SCOPED_TRACE("offset " + std::to_string(i));
            EXPECT_EQ(style->m_Offsets[i].left, want.m_Offsets[i].left);
            EXPECT_EQ(style->m_Offsets[i].right, want.m_Offsets[i].right);
            EXPECT_EQ(style->m_Offsets[i].top, want.m_Offsets[i].top);
            EXPECT_EQ(style->m_Offsets[i].bottom, want.m_Offsets[i].bottom);
        }
        // Checked against the literal 0 and not against the description, so a font set in the
        // description would not slip through.
        EXPECT_EQ(style->m_Font, 0);
        EXPECT_EQ(style->m_FontSize, want.m_FontSize);
        EXPECT_EQ(style->m_FontStyle, want.m_FontStyle);
        EXPECT_EQ(style->m_Alignment, want.m_Alignment);
        EXPECT_EQ(style->m_WordWrap, want.m_WordWrap);
        EXPECT_EQ(style->m_RichText, want.m_RichText);
        EXPECT_EQ(style->m_TextClipping, want.m_TextClipping);
        EXPECT_EQ(style->m_ImagePosition, want.m_ImagePosition);
        EXPECT_EQ(style->m_ContentOffset, want.m_ContentOffset);
        EXPECT_EQ(style->m_FixedWidth, want.m_FixedWidth);
        EXPECT_EQ(style->m_FixedHeight, want.m_FixedHeight);
        EXPECT_EQ(style->m_StretchWidth, want.m_StretchWidth);
        EXPECT_EQ(style->m_StretchHeight, want.m_StretchHeight);
    }

    // Description of the managed exception from the latest LoadSkin call, empty if there was none.
    std::string raised;

};
}

TEST_F(GUISkinLoadTest, TheBuiltinSkinLoadsWithItsStoredFields)
{
    // Has to exist before LoadSkin runs, so that messages logged during the load are counted.
    LogCapture log;
    MonoObject* skin = LoadSkin(0);
    // Checked before the null test, so that a failed load reports the exception's text and not
    // just a null skin.
    ASSERT_EQ(raised, "");
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(mono_object_get_class(skin), EngineClass("GUISkin"));
    // Read without a complaint (a stored form that does not match the class logs its size).
    EXPECT_EQ(log.Count(), 0u) << (log.Count() != 0 ? log.Entries()[0].message : "");

    // The managed object of the built-in resource itself.
    Object* resource = GetBuiltinResourceManager().GetResource(ClassID(MonoBehaviour), "GameSkin/GameSkin.guiskin");
    ASSERT_NE(resource, nullptr);
    // The link is checked in both directions: from wrapper to native object, and from native
    // object back to the same wrapper.
    EXPECT_EQ(ScriptingWrapperToObject(skin), resource);
    EXPECT_EQ(GetScriptingWrapper(resource), skin);

    // The skin's font reference, stored before the styles, is none: the GUI draws with the
    // built-in default font.
    EXPECT_EQ(ObjectField(skin, "m_Font"), nullptr);

    // The field names and the described styles are parallel arrays: entry i of one belongs to
    // entry i of the other, so their order must stay in step.
    const BuiltinSkinDescription& expected = GetBuiltinSkinDescription();
    for (int i = 0; i < kBuiltinSkinStyleCount; ++i)
        ExpectStyle(ObjectField(skin, kBuiltinSkinStyleFields[i]), expected.styles[i]);

    // The names the skin's look-ups by name will use: each style's key, and the variants the
    // toolbar and the scrollbars ask for.
    const std::pair<const char*, const char*> names[] = {
        {"m_Button", "button"}, {"m_TextField", "textfield"}, {"m_HorizontalScrollbarThumb", "horizontalscrollbarthumb"},
        {"m_VerticalScrollbarDownButton", "verticalscrollbardownbutton"}, {"m_ScrollView", "scrollview"},
    };
    // ExpectStyle compares with the builder's own description, so a name misspelt there would pass
    // it. These literals pin the names independently.
    for (const auto& [field, name] : names)
        EXPECT_EQ(GetNativeRecord<GUIStyle>(ObjectField(skin, field))->m_Name, name) << field;

    MonoArray* custom = reinterpret_cast<MonoArray*>(ObjectField(skin, "m_CustomStyles"));
    // Fatal because mono_array_get does no bounds check, and the loop below runs to the expected
    // count.
    ASSERT_EQ(ScriptingArrayLength(custom), static_cast<int>(expected.customStyles.size()));
    ASSERT_FALSE(expected.customStyles.empty());
    for (size_t i = 0; i < expected.customStyles.size(); ++i)
        ExpectStyle(mono_array_get(custom, MonoObject*, i), expected.customStyles[i]);
    // The order counts as well as the names: index 0 is the left cell, 1 the middle and 2 the
    // right.
    ASSERT_EQ(ScriptingArrayLength(custom), 3);
    const char* const cells[] = {"buttonleft", "buttonmid", "buttonright"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GetNativeRecord<GUIStyle>(mono_array_get(custom, MonoObject*, i))->m_Name, cells[i]);

    MonoObject* settings = ObjectField(skin, "m_Settings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(ValueField<MonoBoolean>(settings, "m_DoubleClickSelectsWord") != 0, expected.settings.doubleClickSelectsWord);
    EXPECT_EQ(ValueField<MonoBoolean>(settings, "m_TripleClickSelectsLine") != 0, expected.settings.tripleClickSelectsLine);
    EXPECT_EQ(ValueField<ColorRGBAf>(settings, "m_CursorColor"), expected.settings.cursorColor);
    EXPECT_EQ(ValueField<float>(settings, "m_CursorFlashSpeed"), expected.settings.cursorFlashSpeed);
    EXPECT_EQ(ValueField<ColorRGBAf>(settings, "m_SelectionColor"), expected.settings.selectionColor);
    // The comparison above would also hold if the description used the default colour. This one
    // shows that the stored value differs from the default, so the load must have replaced it.
    EXPECT_FALSE(ValueField<ColorRGBAf>(settings, "m_SelectionColor") == ColorRGBAf(0.5f, 0.5f, 1, 1))
        << "the stored colour, not the one a new GUISettings starts with";
}

// With the player's built-in resources present, a null default font brings back the built-in
// font of the resources file.
TEST_F(GUISkinLoadTest, ANullDefaultFontRestoresTheBuiltinFont)
{
    Object* builtinFont = GetBuiltinResourceManager().GetResource(ClassID(Font), "Arial.ttf");
    ASSERT_NE(builtinFont, nullptr);
    MonoMethod* setDefault = mono_class_get_method_from_name(EngineClass("GUIStyle"), "SetDefaultFont", 1);
    ASSERT_NE(setDefault, nullptr);
    // Another font as the default first.
    Object* other = CreateObjectOfClass(ClassID(Font), 0, kMemFont, kCreateObjectDefault);
    ASSERT_NE(other, nullptr);
    // If the built-in font were already the default, the call with null could do nothing and the
    // test would still pass.
    GUIStyle::SetDefaultFont(static_cast<Font*>(other));
    ASSERT_EQ(GUIStyle::GetDefaultFont(), other);
    // A reference-type argument is passed as the object pointer itself, not as an address as with
    // the slot number in LoadSkin, so this entry is a null font.
    void* arguments[] = {nullptr};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(setDefault, nullptr, arguments, &exception);
    EXPECT_EQ(DescribeManagedException(exception), "");
    EXPECT_EQ(GUIStyle::GetDefaultFont(), builtinFont);
    // Deleted only after the default has moved back to the built-in font, so that the default does
    // not refer to a destroyed object.
    DeleteObjectWithLabel(other);
}

TEST_F(GUISkinLoadTest, SlotsOfTheSkinTable)
{
    MonoObject* first = LoadSkin(0);
    ASSERT_NE(first, nullptr) << raised;
    EXPECT_EQ(LoadSkin(0), first) << "the same skin object every time";
    for (int empty : {1, 2})
    {
        // An empty slot and a slot out of range both give null; the text in `raised` tells them
        // apart. Slots 0 to 2 are accepted, while -1 and 3 throw.
        EXPECT_EQ(LoadSkin(empty), nullptr) << empty;
        EXPECT_EQ(raised, "") << empty;
    }
    for (int outside : {-1, 3})
    {
        EXPECT_EQ(LoadSkin(outside), nullptr) << outside;
        // rfind with position 0 can match only at the start, so this is a prefix test: it gives 0
        // for text beginning with the type name and npos otherwise, whatever message follows.
        EXPECT_EQ(raised.rfind("System.IndexOutOfRangeException", 0), 0u) << outside << ": " << raised;
    }
}

TEST_F(GUISkinLoadTest, TheSkinImagesAreSmallPicturesOfTheirOwn)
{
    int images = 0;
    const Texture2D* button = nullptr;
    const Texture2D* hover = nullptr;
    for (const BuiltinResourceRow& row : GetBuiltinResourceRows())
    {
        if (!IsBuiltinSkinImage(row.name))
            continue;
        ++images;
        SCOPED_TRACE(row.name);
        // The cast gives null both for a resource that is absent and for one that is not a
        // Texture2D, so the assertion below covers both.
        const Texture2D* texture = dynamic_cast<Texture2D*>(GetBuiltinResourceManager().GetResource(ClassID(Texture2D), row.name));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetDataWidth(), 12);
        EXPECT_EQ(texture->GetDataHeight(), 12);
        if (std::string(row.name) == "GameSkin/button.png")
            button = texture;
        if (std::string(row.name) == "GameSkin/button hover.png")
            hover = texture;
    }
    // Guards against a filter that matches too little: with no matching rows, the loop would check
    // nothing and pass.
    EXPECT_EQ(images, 26);
    ASSERT_TRUE(button != nullptr && hover != nullptr);
    // Compares the red channel of one pixel well inside the 12 x 12 image, where valid coordinates
    // run from 0 to 11.
    EXPECT_GT(hover->GetPixel(0, 5, 5).r, button->GetPixel(0, 5, 5).r) << "hover is lighter";
}

// A skin made with new: one absent custom style, settings with the values a new GUISettings
// starts with; the loaded built-in skin differs from it where its stored values do.
TEST_F(GUISkinLoadTest, ANewSkinHasOneAbsentCustomStyleAndDefaultSettings)
{
    LogCapture log;
    MonoObject* skin = ScriptingObjectNew(EngineClass("GUISkin"));
    MonoObject* exception = nullptr;
    // The values checked below are those of a constructed object, so the constructor must run, and
    // its exception be ruled out, before any field is read.
    RunDefaultConstructor(skin, &exception);
    ASSERT_EQ(exception, nullptr) << DescribeManagedException(exception);

    MonoArray* custom = reinterpret_cast<MonoArray*>(ObjectField(skin, "m_CustomStyles"));
    // The array exists with one element and that element is null, which is not the same as an
    // empty array. The fatal check also protects the unchecked read of index 0.
    ASSERT_EQ(ScriptingArrayLength(custom), 1);
    EXPECT_EQ(mono_array_get(custom, MonoObject*, 0), nullptr);
    for (const char* field : kBuiltinSkinStyleFields)
        EXPECT_EQ(ObjectField(skin, field), nullptr) << field;

    MonoObject* settings = ObjectField(skin, "m_Settings");
    ASSERT_NE(settings, nullptr);
    EXPECT_NE(ValueField<MonoBoolean>(settings, "m_DoubleClickSelectsWord"), 0);
    EXPECT_NE(ValueField<MonoBoolean>(settings, "m_TripleClickSelectsLine"), 0);
    EXPECT_EQ(ValueField<ColorRGBAf>(settings, "m_CursorColor"), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(ValueField<float>(settings, "m_CursorFlashSpeed"), -1.0f);
    EXPECT_EQ(ValueField<ColorRGBAf>(settings, "m_SelectionColor"), ColorRGBAf(0.5f, 0.5f, 1, 1));
    // The data builder starts its stored settings from the same values.
    const BuiltinSkinSettings builder;
    // The defaults exist twice, in the managed class and in the builder's C++ struct. Comparing
    // them here makes a change to just one of the two fail.
    EXPECT_EQ(ValueField<MonoBoolean>(settings, "m_DoubleClickSelectsWord") != 0, builder.doubleClickSelectsWord);
    EXPECT_EQ(ValueField<MonoBoolean>(settings, "m_TripleClickSelectsLine") != 0, builder.tripleClickSelectsLine);
    EXPECT_EQ(ValueField<ColorRGBAf>(settings, "m_CursorColor"), builder.cursorColor);
    EXPECT_EQ(ValueField<float>(settings, "m_CursorFlashSpeed"), builder.cursorFlashSpeed);
    EXPECT_EQ(ValueField<ColorRGBAf>(settings, "m_SelectionColor"), builder.selectionColor);
}
