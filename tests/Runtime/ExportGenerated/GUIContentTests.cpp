// GUIContent's managed side: the shared scratch contents of the short control forms, the fresh
// contents of the array forms, the `none` marker and the text hash of control IDs.
#include "tests/Runtime/ExportGenerated/GUIBindingsTest.h"

namespace
{
// Checks which managed object each content helper hands back and what its fields hold. Calls go
// through static methods of GUIContentProbe, and the results are inspected by reading their fields
// by name through Mono, so no accessor sits in between. Comparing MonoObject pointers stands for
// comparing managed identity. The scratch objects outlive a single call, so the order of calls
// inside a test matters: a later call can rewrite an object that an earlier variable still points
// to.
class GUIContentTest : public GUIBindingsTest
{
protected:
    MonoObject* Field(MonoObject* content, const char* name)
    {
        MonoObject* value = nullptr;
        // For a reference-type field Mono writes the object reference itself into value, so this
        // helper suits reference fields only; a value-type field would have its raw bytes copied
        // over the pointer. The content must not be null and the name must exist in the class.
        mono_field_get_value(content, mono_class_get_field_from_name(EngineClass("GUIContent"), name), &value);
        return value;
    }
    std::string Text(MonoObject* content) { return StringOrNull(Field(content, "m_Text")); }
    MonoObject* Image(MonoObject* content) { return Field(content, "m_Image"); }

    MonoObject* TempText(const char* text)
    {
        // A null text travels as a null string reference, distinct from an empty string.
        void* arguments[] = {text != nullptr ? ScriptingStringNew(text) : nullptr};
        return Probe("GUIContentProbe", "TempText", arguments, 1);
    }
    MonoObject* TempImage(MonoObject* image)
    {
        void* arguments[] = {image};
        return Probe("GUIContentProbe", "TempImage", arguments, 1);
    }
    MonoObject* TempTextAndImage(const char* text, MonoObject* image)
    {
        void* arguments[] = {ScriptingStringNew(text), image};
        return Probe("GUIContentProbe", "TempTextAndImage", arguments, 2);
    }
    // A managed texture wrapper; the contents only keep the reference.
    MonoObject* NewTexture() { return NewEngineObject("Texture2D", false); }
};
}

TEST_F(GUIContentTest, ScratchContentsAreReusedAndKeepTheirOtherField)
{
    MonoObject* first = TempText("one");
    MonoObject* second = TempText("two");
    ASSERT_NE(first, nullptr) << raised;
    EXPECT_EQ(first, second) << "the same scratch object";
    // Both variables name one object, so the "one" written by the first call is gone by now.
    EXPECT_EQ(Text(second), "two");

    MonoObject* texture = NewTexture();
    MonoObject* image = TempImage(texture);
    ASSERT_NE(image, nullptr) << raised;
    EXPECT_NE(image, first);
    EXPECT_EQ(Image(image), texture);
    EXPECT_EQ(Text(image), "") << "the image scratch never has a text";
    // Runs after an image was given to the image scratch, and also leaves "three" in the object
    // behind first, which the last check of this test relies on.
    EXPECT_EQ(Image(TempText("three")), nullptr) << "the text scratch never has an image";
    EXPECT_EQ(Text(TempImage(nullptr)), "");

    MonoObject* both = TempTextAndImage("four", texture);
    EXPECT_NE(both, first);
    EXPECT_NE(both, image);
    EXPECT_EQ(Text(both), "four");
    EXPECT_EQ(Image(both), texture);
    // Passing a null image must overwrite the texture left by the previous call, not keep it.
    EXPECT_EQ(TempTextAndImage("five", nullptr), both);
    EXPECT_EQ(Image(both), nullptr);
    EXPECT_EQ(Text(first), "three") << "the other scratches are untouched";
}

TEST_F(GUIContentTest, ArrayFormsMakeFreshContents)
{
    MonoArray* none = ScriptingArrayNew(mono_get_string_class(), 0);
    void* noArguments[] = {none};
    MonoObject* empty = Probe("GUIContentProbe", "TempTexts", noArguments, 1);
    ASSERT_NE(empty, nullptr) << raised;
    EXPECT_EQ(ScriptingArrayLength(reinterpret_cast<MonoArray*>(empty)), 0);

    MonoArray* texts = ScriptingArrayNew(mono_get_string_class(), 2);
    mono_array_setref(texts, 0, ScriptingStringNew("a"));
    mono_array_setref(texts, 1, ScriptingStringNew("b"));
    void* textArguments[] = {texts};
    MonoArray* contents = reinterpret_cast<MonoArray*>(Probe("GUIContentProbe", "TempTexts", textArguments, 1));
    ASSERT_EQ(ScriptingArrayLength(contents), 2);
    // Made before the elements are read: an element that aliased the text scratch would now read
    // "scratch" instead of "a" or "b".
    MonoObject* scratch = TempText("scratch");
    EXPECT_EQ(Text(mono_array_get(contents, MonoObject*, 0)), "a");
    EXPECT_EQ(Text(mono_array_get(contents, MonoObject*, 1)), "b");
    EXPECT_NE(mono_array_get(contents, MonoObject*, 0), scratch);
    EXPECT_NE(mono_array_get(contents, MonoObject*, 0), mono_array_get(contents, MonoObject*, 1));

    MonoObject* texture = NewTexture();
    MonoArray* images = ScriptingArrayNew(EngineClass("Texture"), 1);
    mono_array_setref(images, 0, texture);
    void* imageArguments[] = {images};
    MonoArray* imageContents = reinterpret_cast<MonoArray*>(Probe("GUIContentProbe", "TempImages", imageArguments, 1));
    ASSERT_EQ(ScriptingArrayLength(imageContents), 1);
    EXPECT_EQ(Image(mono_array_get(imageContents, MonoObject*, 0)), texture);
    EXPECT_EQ(Text(mono_array_get(imageContents, MonoObject*, 0)), "");
    // Both contents hold the same texture and an empty text, so only identity can tell them apart.
    EXPECT_NE(mono_array_get(imageContents, MonoObject*, 0), TempImage(texture));
}

TEST_F(GUIContentTest, NoneIsOneEmptyObject)
{
    MonoObject* none = Probe("GUIContentProbe", "None");
    ASSERT_NE(none, nullptr) << raised;
    EXPECT_EQ(Probe("GUIContentProbe", "None"), none);
    EXPECT_EQ(Text(none), "");
    EXPECT_EQ(StringOrNull(Field(none, "m_Tooltip")), "");
    EXPECT_EQ(Image(none), nullptr);
    EXPECT_NE(TempText(""), none) << "an equal-looking content is another object";
}

TEST_F(GUIContentTest, HashIsTheTextHashTimes37)
{
    MonoMethod* stringHash = mono_class_get_method_from_name(mono_get_string_class(), "GetHashCode", 0);
    const char* const texts[] = {nullptr, "", "x", "Button", "a longer label"};
    for (const char* text : texts)
    {
        SCOPED_TRACE(text != nullptr ? text : "(null)");
        // Each content carries the same tooltip, so the zero expected for a null or empty text
        // also shows that the tooltip adds nothing to the hash.
        MonoObject* content = NewContent(text, "tip");
        void* arguments[] = {content};
        const int32_t hash = IntResult(Probe("GUIContentProbe", "Hash", arguments, 1));
        if (text == nullptr || text[0] == '\0')
        {
            EXPECT_EQ(hash, 0);
            continue;
        }
        // The expected value comes from the runtime's own string hash, so no hash constants are
        // fixed here.
        MonoObject* expected = mono_runtime_invoke(stringHash, ScriptingStringNew(text), nullptr, nullptr);
        ASSERT_NE(expected, nullptr);
        // Multiplying as unsigned wraps modulo 2^32, where signed overflow would be undefined in
        // C++. A string hash of 100000000 gives 3700000000, which as a 32-bit signed value is
        // -594967296.
        EXPECT_EQ(hash, static_cast<int32_t>(static_cast<uint32_t>(IntResult(expected)) * 37u));
    }
}
