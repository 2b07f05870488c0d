// Script fields in the four transfer kinds: the stream bytes of each kind, type trees, round
// trips into fresh instances, reference remapping, field selection, nesting depth and damaged
// streams. Fixture scripts: Managed/ScriptFieldFixtures.cs and ScriptFieldValues.cs.
#include "Runtime/Animation/Curves/AnimationCurve.h"
#include "Runtime/IMGUI/Style/GUIStyle.h"
#include "Runtime/Math/Gradient/Gradient.h"
#include "Runtime/Mono/MonoBehaviourSerialization.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Runtime/Mono/ScriptComponentTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace
{
// Expected stream bytes, built field by field.
class Bytes
{
public:
    // Copies the four bytes as they lie in memory, so Int(5) gives 05 00 00 00 on a little-endian
    // host. The byte lists written out by hand in the tests assume the same order.
    Bytes& Int(int32_t value) { return Raw(&value, 4); }
    Bytes& Float(float value) { return Raw(&value, 4); }
    Bytes& Byte(uint8_t value) { return Raw(&value, 1); }
    // Stands in for a run of zero fields. It adds no padding, so the caller gives the exact byte
    // count.
    Bytes& Zeros(size_t count) { m_Data.insert(m_Data.end(), count, 0); return *this; }
    // Writes neither a length nor a terminator: a stored string is Int(length), then Text, then
    // Align. For "abc" that is 4 + 3 + 1 = 8 bytes.
    Bytes& Text(const char* text) { return Raw(text, std::strlen(text)); }
    // Pads to a multiple of four counted from the start of the buffer, not from the last field. 9
    // bytes grow to 12, and a size that is already a multiple of four is left alone.
    Bytes& Align() { while (m_Data.size() % 4 != 0) m_Data.push_back(0); return *this; }
    Bytes& Raw(const void* bytes, size_t size)
    {
        const uint8_t* in = static_cast<const uint8_t*>(bytes);
        m_Data.insert(m_Data.end(), in, in + size);
        return *this;
    }
    // Hands out a reference into this object, so a chain built on a temporary must be copied into
    // a vector within the same expression, as the tests do. A reference kept from such a chain
    // would dangle.
    const std::vector<uint8_t>& Get() const { return m_Data; }

private:
    std::vector<uint8_t> m_Data;
};

// Makes a mismatch readable in a failure message: a bar stands before each fourth byte after the
// first, so bytes 1, 0, 0, 0, 2 become "01 00 00 00 | 02" and the four-byte fields can be counted.
std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char* const kDigits = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (i != 0)
            text += (i % 4 == 0) ? " | " : " ";
        // The high half of the byte comes first, then the low half: 0xfe gives 'f' and then 'e'.
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

// One line per node below root: indentation, name, type, byte size, meta flags (hex).
void DumpTree(const TypeTree& node, int depth, std::string& out)
{
    // A line is cut at 255 characters, which would also drop its line break, so a fixture with
    // very long names needs a larger buffer.
    char line[256];
    // The width of "%*s" applied to an empty string makes the indentation, two spaces per depth.
    // The version is printed only when it is not 1, which keeps the expected texts short. The
    // temporary version string lives until the call has returned, so its c_str() is valid here.
    std::snprintf(line, sizeof(line), "%*s%s %s %d %x%s\n", depth * 2, "", node.m_Name.c_str(), node.m_Type.c_str(), node.m_ByteSize,
                  node.m_MetaFlag, node.m_Version != 1 ? (" v" + std::to_string(node.m_Version)).c_str() : "");
    out += line;
    for (const TypeTree& child : node.m_Children)
        DumpTree(child, depth + 1, out);
}

// Records what a remap walk visits and answers from a table. An ID without an entry is returned
// unchanged, so with an empty table the functor only observes.
class CountingFunctor : public GenerateIDFunctor
{
public:
    std::map<int32_t, int32_t> remap;
    std::vector<std::pair<int32_t, uint32_t>> seen;

    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        // The ID is noted before the lookup, so the list holds the IDs the walk found and not
        // those it was given back.
        seen.emplace_back(instanceID, metaFlags);
        auto found = remap.find(instanceID);
        return found != remap.end() ? found->second : instanceID;
    }
};

// Gives the tests a script instance and access to its fields by name, then runs the field
// transfers directly on that instance. WriteFields, ReadFields and FieldTree therefore see only
// script data. Tests that need the whole component use WriteObjectToVector, ReadObjectFromVector
// or TransferRemapPPtr on the component itself.
class ScriptFieldTest : public ScriptComponentTest
{
protected:
    // A script component of the class on a fresh game object, and its instance.
    MonoObject* NewScript(const char* className, MonoBehaviour** component = nullptr)
    {
        // The component is passed out even when adding it failed, and the instance is then null,
        // so a test checks the returned instance before it touches a field.
        MonoBehaviour* added = AddScript(NewGameObject(className), className);
        if (component != nullptr)
            *component = added;
        return added != nullptr ? added->GetInstance() : nullptr;
    }

    static MonoClassField* Field(MonoObject* instance, const char* name)
    {
        // The lookup goes by the managed field's exact name. The check is an EXPECT because an
        // ASSERT returns without a value and cannot stand in a function that returns one.
        MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(instance), name);
        EXPECT_NE(field, nullptr) << name;
        return field;
    }
    // For value types only: Mono takes the address of a value type here, but the object itself for
    // a reference field, which is why the array case below calls mono_field_set_value directly. T
    // must have the managed field's size, hence MonoBoolean for a bool.
    template<class T>
    static void Set(MonoObject* instance, const char* name, T value) { mono_field_set_value(instance, Field(instance, name), &value); }
    template<class T>
    static T Get(MonoObject* instance, const char* name)
    {
        // Unlike setting, getting takes the address of the destination for both values and
        // references, so this also works with T = MonoObject*. T must be as wide as the field,
        // since Mono copies the field's full size.
        T value{};
        mono_field_get_value(instance, Field(instance, name), &value);
        return value;
    }
    static MonoObject* GetObject(MonoObject* instance, const char* name) { return Get<MonoObject*>(instance, name); }

    // The engine record behind a managed GUIStyle or RectOffset.
    template<class Record>
    static Record* Native(MonoObject* object)
    {
        // Stays null for a null object, so a null field and an object without a record give the
        // same answer. The record type is not checked, so the caller must name the one that
        // belongs to the object's class. The pointer is only borrowed from the managed object.
        void* pointer = nullptr;
        if (object != nullptr)
            mono_field_get_value(object, mono_class_get_field_from_name(mono_object_get_class(object), "m_Ptr"), &pointer);
        return static_cast<Record*>(pointer);
    }
    // The record of a style or offset field (made when null).
    template<class Record>
    static Record* NativeOfField(MonoObject* instance, const char* name)
    {
        // The class is taken from the field's declared type, because a null field has no object
        // that could be asked for its class.
        MonoClassField* field = Field(instance, name);
        return Native<Record>(GetOrCreateScriptFieldObject(mono_class_from_mono_type(mono_field_get_type(field)), field, instance));
    }

    // The script fields alone, written / read / as a type tree.
    static std::vector<uint8_t> WriteFields(MonoObject* instance, uint32_t flags = 0)
    {
        // The bytes are copied out only after CompleteWriting, so that nothing the cached writer
        // still holds is left out of the result.
        dynamic_array<uint8_t> data(kMemDynamicArray);
        MemoryCacheWriter cacher(data);
        BinaryWriteTransfer transfer(flags);
        transfer.GetCachedWriter().InitWrite(cacher);
        TransferScriptFieldsWrite(transfer, instance, mono_object_get_class(instance));
        transfer.GetCachedWriter().CompleteWriting();
        return std::vector<uint8_t>(data.begin(), data.end());
    }
    // Returns the position at which the reader ended. Tests compare it with the size of the input
    // to show that the walk consumed the whole stream, neither stopping early nor running over.
    static size_t ReadFields(MonoObject* instance, const std::vector<uint8_t>& bytes)
    {
        dynamic_array<uint8_t> data(kMemDynamicArray);
        data.assign(bytes.begin(), bytes.end());
        MemoryCacheReader cacher(data);
        BinaryReadTransfer transfer(0);
        transfer.GetCachedReader().InitRead(cacher, 0, data.size());
        TransferScriptFieldsRead(transfer, instance, mono_object_get_class(instance));
        return transfer.GetCachedReader().EndRead();
    }
    static std::string FieldTree(MonoObject* instance)
    {
        TypeTree tree;
        TypeTreeTransfer transfer(tree, 0, nullptr, 0);
        // The transfer needs an enclosing node to hang the fields on. Only its children are
        // dumped, so the text starts with the script's first field at indentation 0.
        transfer.BeginTransfer("Base", "MonoBehaviour", nullptr, 0);
        TransferScriptFieldsTypeTree(transfer, instance, mono_object_get_class(instance));
        transfer.EndTransfer();
        std::string out;
        for (const TypeTree& child : tree.m_Children)
            DumpTree(child, 0, out);
        return out;
    }

    // Lets managed code compare the instance with what Fill put in. The round-trip test expects an
    // empty string back.
    static std::string Verify(MonoObject* instance)
    {
        void* arguments[] = {instance};
        return ScriptingStringToStdString(reinterpret_cast<MonoString*>(InvokeTestStatic("AllKindsValues", "Verify", arguments, 1)));
    }

    // Fills an AllKinds instance: the managed values, then the bounds, the offset and the styles.
    void FillAllKinds(MonoObject* instance, MonoObject* reference)
    {
        // Reference arguments are passed to the managed method as the objects themselves, not as
        // addresses of the pointers.
        void* arguments[] = {instance, reference};
        InvokeTestStatic("AllKindsValues", "Fill", arguments, 2);
        const AABB bounds(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
        // The engine's AABB is copied raw into the managed Bounds field, which works only while
        // both have the same layout.
        Set(instance, "bounds", bounds);
        *NativeOfField<RectOffset>(instance, "offset") = RectOffset{1, -2, 3, -4};
        // The style record is changed in place through the pointer, so the managed object does not
        // have to be stored again.
        GUIStyle* style = NativeOfField<GUIStyle>(instance, "style");
        style->m_Name = "fancy";
        style->m_FontSize = 13;
        style->m_States[3].textColor = ColorRGBAf(0.5f, 0.25f, 1, 1);
        style->m_Offsets[2] = RectOffset{5, 6, 7, 8};
        // Fill must leave element 0 of both arrays non-null, because Native gives null for a null
        // element and the result is used at once. Element 1 of the styles stays null, and the
        // round-trip test relies on that.
        MonoArray* styles = reinterpret_cast<MonoArray*>(GetObject(instance, "styles"));
        Native<GUIStyle>(mono_array_get(styles, MonoObject*, 0))->m_Name = "first";
        MonoArray* offsets = reinterpret_cast<MonoArray*>(GetObject(instance, "offsets"));
        *Native<RectOffset>(mono_array_get(offsets, MonoObject*, 0)) = RectOffset{9, 10, 11, 12};
    }

    MonoObject* TransformWrapper(GameObject& gameObject)
    {
        return GetScriptingWrapper(gameObject.QueryComponent<Transform>());
    }
};

// Each case gets a fresh component, so a value set by one case cannot show up in the bytes of
// another.
TEST_F(ScriptFieldTest, SingleFieldsWriteTheBytesOfTheirKind)
{
    struct Case
    {
        const char* name;
        const char* className;
        // A plain function pointer, so the lambdas in the table cannot capture anything and build
        // what they need themselves.
        void (*set)(MonoObject*);
        std::vector<uint8_t> expected;
    };
    // A lone bool or byte still takes four bytes because of the padding after it. A null string,
    // array or list is written as count 0, the same bytes as an empty one, so the stream does not
    // tell null from empty.
    const Case cases[] = {
        {"bool true", "OneBool", [](MonoObject* o) { Set<MonoBoolean>(o, "flag", 1); }, {0x01, 0, 0, 0}},
        {"byte 255", "OneByte", [](MonoObject* o) { Set<uint8_t>(o, "value", 255); }, {0xff, 0, 0, 0}},
        {"string abc", "OneString", [](MonoObject* o) { SetStringField(o, "text", "abc"); }, {3, 0, 0, 0, 'a', 'b', 'c', 0}},
        {"empty string", "OneString", [](MonoObject* o) { SetStringField(o, "text", ""); }, {0, 0, 0, 0}},
        {"null string", "OneString", [](MonoObject* o) {}, {0, 0, 0, 0}},
        {"color32 bytes", "OneColor32", [](MonoObject* o) { const uint8_t c[4] = {1, 2, 0xfe, 0xff}; mono_field_set_value(o, Field(o, "color"), const_cast<uint8_t*>(c)); }, {1, 2, 0xfe, 0xff}},
        {"null int array", "OneIntArray", [](MonoObject* o) {}, {0, 0, 0, 0}},
        {"null list", "OneIntList", [](MonoObject* o) {}, {0, 0, 0, 0}},
        {"five bytes", "OneByteArray", [](MonoObject* o) {
             // Byte elements are packed and padded once at the end, not one by one: 4 for the
             // count, 5 for the values and 3 of padding make 12 bytes.
             MonoArray* a = mono_array_new(mono_domain_get(), mono_get_byte_class(), 5);
             for (int i = 0; i < 5; ++i) mono_array_set(a, uint8_t, i, static_cast<uint8_t>(i + 1));
             mono_field_set_value(o, Field(o, "values"), a); },
         Bytes().Int(5).Byte(1).Byte(2).Byte(3).Byte(4).Byte(5).Align().Get()},
        {"list of capacity 8 holding 3", "OneIntList", [](MonoObject* o) {
             // Integer arguments are passed by address and the object directly. The list's count
             // decides what is written, not its capacity: 3 elements give 4 + 3 * 4 = 16 bytes,
             // and the five spare slots leave no trace.
             void* arguments[] = {o, nullptr, nullptr};
             int capacity = 8, count = 3;
             arguments[1] = &capacity;
             arguments[2] = &count;
             InvokeTestStatic("ScriptFieldHelpers", "SetIntList", arguments, 3); },
         Bytes().Int(3).Int(10).Int(11).Int(12).Get()},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        MonoObject* instance = NewScript(test.className);
        ASSERT_NE(instance, nullptr);
        test.set(instance);
        // Both sides are compared as hex text rather than as vectors, so a failure prints the
        // bytes in groups of four.
        EXPECT_EQ(Hex(WriteFields(instance)), Hex(test.expected));
    }
}

TEST_F(ScriptFieldTest, TheFiveFieldClassWritesFourFieldsInOrder)
{
    MonoObject* instance = NewScript("FiveFields");
    ASSERT_NE(instance, nullptr);
    Set<int32_t>(instance, "number", 7);
    // The field that must not be written gets a non-zero value, so that it would change the bytes
    // if the selection let it through.
    Set<float>(instance, "hidden", 2.5f);
    SetStringField(instance, "text", "hello");
    Set<MonoBoolean>(instance, "flag", 1);
    // The private single is absent; the null texture is (0, 0).
    const std::vector<uint8_t> expected = Bytes().Int(7).Int(5).Text("hello").Align().Byte(1).Align().Int(0).Int(0).Get();
    EXPECT_EQ(Hex(WriteFields(instance)), Hex(expected));

    // A size of -1 marks a node whose length depends on the data. The texture's 8 bytes are its
    // two four-byte children, which are the two zeros at the end of the stream above.
    EXPECT_EQ(FieldTree(instance),
              "number int 4 800\n"
              "text string -1 8800\n"
              "  Array Array -1 4801\n"
              "    size SInt32 4 801\n"
              "    data char 1 801\n"
              "flag UInt8 1 4900\n"
              "texture PPtr<$Texture> 8 800\n"
              "  m_FileID SInt32 4 801\n"
              "  m_PathID SInt32 4 801\n");
}

TEST_F(ScriptFieldTest, CurveAndGradientFieldsGoThroughTheirEngineRecords)
{
    MonoObject* instance = NewScript("CurveAndGradient");
    ASSERT_NE(instance, nullptr);
    Set<int32_t>(instance, "before", 5);
    Set<int32_t>(instance, "after", 9);
    // The null curve field is given a constructed object (and so an engine curve) by the walk.
    AnimationCurve* curve = NativeOfField<AnimationCurve>(instance, "curve");
    ASSERT_NE(curve, nullptr);
    curve->AddKey(Keyframe(0.0f, 1.0f));
    curve->AddKey(Keyframe(2.0f, 3.0f));

    // The gradient object has no engine record of its own: it writes a zero gradient.
    Bytes expected;
    expected.Int(5).Int(2);
    // The slopes are read back from the curve instead of being written as numbers, so the test
    // fixes their place in the stream but not the values a new key starts with.
    for (int key = 0; key < 2; ++key)
        expected.Float(curve->GetKey(key).time).Float(curve->GetKey(key).value).Float(curve->GetKey(key).inSlope).Float(curve->GetKey(key).outSlope);
    expected.Int(static_cast<int>(curve->GetPreInfinityInternal())).Int(static_cast<int>(curve->GetPostInfinityInternal()));
    // 66 zero bytes: eight entries of four bytes, two rows of eight two-byte entries and two
    // one-byte key counts. They start at offset 48 and end at 114, so Align adds two more before
    // the last integer.
    for (int i = 0; i < 8 * 4 + 8 * 2 + 8 * 2 + 2; ++i)
        expected.Byte(0);
    expected.Align().Int(9);
    const std::vector<uint8_t> written = WriteFields(instance);
    EXPECT_EQ(Hex(written), Hex(expected.Get()));
    EXPECT_NE(GetObject(instance, "gradient"), nullptr) << "the null gradient field was given an object";

    // The engine records have long subtrees, so only telling lines are searched for, and their
    // positions are compared to prove the order of the fields.
    const std::string tree = FieldTree(instance);
    EXPECT_NE(tree.find("curve AnimationCurve "), std::string::npos) << tree;
    EXPECT_NE(tree.find("  m_Curve vector "), std::string::npos) << tree;
    EXPECT_NE(tree.find("  m_PreInfinity int 4 "), std::string::npos) << tree;
    EXPECT_NE(tree.find("gradient GradientNEW "), std::string::npos) << tree;
    EXPECT_NE(tree.find("  m_NumAlphaKeys UInt8 1 "), std::string::npos) << tree;
    EXPECT_LT(tree.find("before int"), tree.find("curve AnimationCurve"));
    EXPECT_LT(tree.find("gradient GradientNEW"), tree.find("after int"));

    // Read into a fresh instance: the curve's keys, and a gradient record made for the data read
    // (its reader raises the zero counts to two keys).
    MonoObject* fresh = NewScript("CurveAndGradient");
    ASSERT_NE(fresh, nullptr);
    // A wrong size for the curve or the gradient would shift everything behind it. The full byte
    // count together with the 9 in the last field shows that the reader stayed in step.
    EXPECT_EQ(ReadFields(fresh, written), written.size());
    EXPECT_EQ(Get<int32_t>(fresh, "after"), 9);
    const AnimationCurve* copy = Native<AnimationCurve>(GetObject(fresh, "curve"));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetKeyCount(), 2);
    EXPECT_EQ(copy->GetKey(1).time, 2.0f);
    EXPECT_EQ(copy->GetKey(1).value, 3.0f);
    const Gradient* gradient = Native<Gradient>(GetObject(fresh, "gradient"));
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->m_NumColorKeys, 2);
    EXPECT_EQ(gradient->ctime[1], 65535);
}

TEST_F(ScriptFieldTest, AStyleFieldWritesItsRecordInTheStoredOrder)
{
    MonoObject* instance = NewScript("OneStyle");
    ASSERT_NE(instance, nullptr);
    GUIStyle* style = NativeOfField<GUIStyle>(instance, "style");
    ASSERT_NE(style, nullptr);
    *style = GUIStyle();
    style->m_Name = "abc";
    // Text colours, rich text and stretch width are cleared by hand, so the expected bytes can be
    // zero whatever values a new style starts with.
    for (GUIStyleState& state : style->m_States)
        state.textColor = ColorRGBAf(0, 0, 0, 0);
    style->m_RichText = false;
    style->m_StretchWidth = false;
    // All references null and all values zero.
    Bytes zero;
    // The parts add up to 316 bytes: name 8, eight states of 24, four offsets of 16, font
    // reference 8, three integers 12, two flags padded to 4, two integers 8, four floats 16, and
    // two flags padded to 4.
    zero.Int(3).Text("abc").Align();
    for (int i = 0; i < 8; ++i)
        zero.Int(0).Int(0).Zeros(16);
    zero.Zeros(64).Int(0).Int(0).Zeros(12).Zeros(2).Align().Zeros(8).Zeros(16).Zeros(2).Align();
    EXPECT_EQ(Hex(WriteFields(instance)), Hex(zero.Get()));

    // Every value distinct: each lands in its place.
    style->m_States[7].background = 0;
    // Only the last state and the second offset are filled, so a walk that visits them in another
    // order or stops early puts the numbers in the wrong place.
    style->m_States[7].textColor = ColorRGBAf(1, 2, 3, 4);
    style->m_Offsets[1] = RectOffset{5, 6, 7, 8};
    style->m_FontSize = 9;
    style->m_FontStyle = 10;
    style->m_Alignment = 11;
    style->m_WordWrap = true;
    style->m_TextClipping = 12;
    style->m_ImagePosition = 13;
    style->m_ContentOffset = Vector2f(14, 15);
    style->m_FixedWidth = 16;
    style->m_FixedHeight = 17;
    style->m_StretchHeight = true;
    Bytes distinct;
    distinct.Int(3).Text("abc").Align();
    for (int i = 0; i < 7; ++i)
        distinct.Int(0).Int(0).Zeros(16);
    distinct.Int(0).Int(0).Float(1).Float(2).Float(3).Float(4);
    // The second of four 16-byte offsets has 16 zero bytes before it and 32 after it. Then come
    // the null font as two zeros, the integers 9, 10 and 11, and word wrap on with rich text off.
    // The two flags share one padded group of four bytes.
    distinct.Zeros(16).Int(5).Int(6).Int(7).Int(8).Zeros(32).Int(0).Int(0).Int(9).Int(10).Int(11).Byte(1).Byte(0).Align();
    distinct.Int(12).Int(13).Float(14).Float(15).Float(16).Float(17).Byte(0).Byte(1).Align();
    EXPECT_EQ(Hex(WriteFields(instance)), Hex(distinct.Get()));

    // The keys in the type tree, in order.
    TypeTree tree;
    // The tree is built here instead of through FieldTree, because the test needs the nodes
    // themselves and not only their text.
    TypeTreeTransfer transfer(tree, 0, nullptr, 0);
    transfer.BeginTransfer("Base", "MonoBehaviour", nullptr, 0);
    TransferScriptFieldsTypeTree(transfer, instance, mono_object_get_class(instance));
    transfer.EndTransfer();
    ASSERT_EQ(tree.m_Children.size(), 1u);
    const TypeTree& node = tree.m_Children.front();
    EXPECT_EQ(node.m_Type, "GUIStyle");
    EXPECT_EQ(node.m_MetaFlag & 0x800, 0x800u);
    std::string keys;
    for (const TypeTree& child : node.m_Children)
        keys += child.m_Name + ":" + child.m_Type + " ";
    EXPECT_EQ(keys, "m_Name:string m_Normal:GUIStyleState m_Hover:GUIStyleState m_Active:GUIStyleState m_Focused:GUIStyleState "
                    "m_OnNormal:GUIStyleState m_OnHover:GUIStyleState m_OnActive:GUIStyleState m_OnFocused:GUIStyleState "
                    "m_Border:RectOffset m_Margin:RectOffset m_Padding:RectOffset m_Overflow:RectOffset m_Font:PPtr<Font> "
                    "m_FontSize:int m_FontStyle:int m_Alignment:int m_WordWrap:bool m_RichText:bool m_TextClipping:int "
                    "m_ImagePosition:int m_ContentOffset:Vector2f m_FixedWidth:float m_FixedHeight:float m_StretchWidth:bool "
                    "m_StretchHeight:bool ");
    std::string state;
    // The second child is the first state, right after the name. Its 24 bytes are the 8 of the
    // reference and the 16 of the colour.
    DumpTree(*std::next(node.m_Children.begin()), 0, state);
    EXPECT_EQ(state,
              "m_Normal GUIStyleState 24 800\n"
              "  m_Background PPtr<Texture2D> 8 800\n"
              "    m_FileID SInt32 4 801\n"
              "    m_PathID SInt32 4 801\n"
              "  m_TextColor ColorRGBA 16 800\n"
              "    r float 4 800\n"
              "    g float 4 800\n"
              "    b float 4 800\n"
              "    a float 4 800\n");
}

TEST_F(ScriptFieldTest, EveryKindRoundTripsIntoAFreshInstance)
{
    GameObject& target = NewGameObject("target");
    MonoBehaviour* source = nullptr;
    MonoObject* instance = NewScript("AllKinds", &source);
    ASSERT_NE(instance, nullptr);
    FillAllKinds(instance, TransformWrapper(target));

    // Capturing starts only after the instance is filled, so the count covers the write, the
    // creation of the copy and the read.
    LogCapture log;
    dynamic_array<uint8_t> data(kMemDynamicArray);
    // Here the whole component is written, not just the script fields, so the data also passes
    // through the component's own reading and writing.
    WriteObjectToVector(*source, data, 0);
    // Writing made the null nested element.
    MonoArray* written = reinterpret_cast<MonoArray*>(GetObject(instance, "inners"));
    EXPECT_NE(mono_array_get(written, MonoObject*, 1), nullptr);

    MonoBehaviour* copy = nullptr;
    MonoObject* fresh = NewScript("AllKinds", &copy);
    ASSERT_NE(fresh, nullptr);
    ReadObjectFromVector(*copy, data, 0);
    ASSERT_EQ(copy->GetInstance(), fresh) << "the instance of an unchanged script is kept";
    EXPECT_EQ(Verify(fresh), "");
    EXPECT_EQ(log.Count(), 0u) << (log.Count() != 0 ? log.Entries()[0].message : "");

    // The initialisers of RectOffset run left, right, top, bottom. {1, -2, 3, -4} gives left 1 and
    // bottom -4, {5, 6, 7, 8} gives top 7, and {9, 10, 11, 12} gives right 10.
    const RectOffset* offset = NativeOfField<RectOffset>(fresh, "offset");
    EXPECT_EQ(offset->left, 1);
    EXPECT_EQ(offset->bottom, -4);
    const GUIStyle* style = NativeOfField<GUIStyle>(fresh, "style");
    EXPECT_EQ(style->m_Name, "fancy");
    EXPECT_EQ(style->m_FontSize, 13);
    EXPECT_EQ(style->m_States[3].textColor.g, 0.25f);
    EXPECT_EQ(style->m_Offsets[2].top, 7);
    MonoArray* styles = reinterpret_cast<MonoArray*>(GetObject(fresh, "styles"));
    EXPECT_EQ(Native<GUIStyle>(mono_array_get(styles, MonoObject*, 0))->m_Name, "first");
    EXPECT_EQ(Native<GUIStyle>(mono_array_get(styles, MonoObject*, 1))->m_Name, "") << "a null style element is a default style";
    MonoArray* offsets = reinterpret_cast<MonoArray*>(GetObject(fresh, "offsets"));
    EXPECT_EQ(Native<RectOffset>(mono_array_get(offsets, MonoObject*, 0))->right, 10);
    // Comparing pointers is enough here: the restored reference must be the very wrapper object
    // that the target's transform already has.
    EXPECT_EQ(GetObject(fresh, "reference"), TransformWrapper(target));

    // The copy writes the same bytes.
    dynamic_array<uint8_t> again(kMemDynamicArray);
    // Writing the copy again also covers values that neither the managed check nor the single
    // expectations above look at.
    WriteObjectToVector(*copy, again, 0);
    EXPECT_EQ(Hex(std::vector<uint8_t>(again.begin(), again.end())), Hex(std::vector<uint8_t>(data.begin(), data.end())));

    // The type tree describes exactly the bytes written: as many as its minimum for the fixed
    // part, and its nodes are the stored fields in order.
    TypeTree tree;
    GenerateTypeTree(*copy, tree, 0);
    std::string names;
    for (const TypeTree& node : tree.m_Children)
        names += node.m_Name + " ";
    // The text is searched for inside the names rather than compared with all of them, because the
    // component's own nodes are in the same tree. As one unbroken run, it also proves that no
    // other node lies between the script's fields.
    EXPECT_NE(names.find("flag small number single precise text v2 v3 v4 rotation area matrix bounds color color32 mask byteKind intKind "
                         "reference offset style inner ints intList bytes flags singles texts points colors references offsets styles "
                         "inners innerList byteKinds textList last "), std::string::npos) << names;
}

TEST_F(ScriptFieldTest, ListsAndNullArraysReadBackAtTheirCount)
{
    MonoObject* holder = NewScript("OneIntList");
    ASSERT_NE(holder, nullptr);
    // Writing is not free of side effects: the walk stores an object in the null field, as the
    // next check shows.
    EXPECT_EQ(Hex(WriteFields(holder)), "00 00 00 00");
    EXPECT_NE(GetObject(holder, "values"), nullptr) << "a null list becomes an empty list when written";

    int capacity = 8, count = 3;
    void* arguments[] = {holder, &capacity, &count};
    InvokeTestStatic("ScriptFieldHelpers", "SetIntList", arguments, 3);
    const std::vector<uint8_t> bytes = WriteFields(holder);
    MonoObject* fresh = NewScript("OneIntList");
    EXPECT_EQ(ReadFields(fresh, bytes), bytes.size());
    void* of[] = {fresh};
    // Value results come back boxed and must be unboxed. The source list had room for 8, but the
    // list that was read has an item array of exactly 3, so capacity does not survive the stream.
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(InvokeTestStatic("ScriptFieldHelpers", "ListItemArrayLength", of, 1))), 3);
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(InvokeTestStatic("ScriptFieldHelpers", "ListCountOf", of, 1))), 3);
    // The helper fills the list with 10, 11 and 12, so index 2 must give 12.
    int index = 2;
    void* item[] = {fresh, &index};
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(InvokeTestStatic("ScriptFieldHelpers", "ListItem", item, 2))), 12);

    MonoObject* array = NewScript("OneIntArray");
    EXPECT_EQ(ReadFields(array, Bytes().Int(0).Get()), 4u);
    MonoArray* read = reinterpret_cast<MonoArray*>(GetObject(array, "values"));
    ASSERT_NE(read, nullptr) << "count 0 reads as an empty array, not null";
    EXPECT_EQ(mono_array_length(read), 0u);
}

TEST_F(ScriptFieldTest, NestedObjectsStopAtDepthEightAndNullOnesAreMade)
{
    MonoObject* holder = NewScript("DepthHolder");
    ASSERT_NE(holder, nullptr);
    // Depths 1 to 8 are walked; the object at depth 8 leaves out its nested array and ends at its
    // nested field, so depth 9 and the fields after it are absent. The node's own type is skipped.
    const std::vector<uint8_t> expected = Bytes().Int(1).Int(2).Int(3).Int(4).Int(5).Int(6).Int(7).Int(8).Int(80).Int(77)
                                              .Int(0).Int(0).Int(99).Get();
    EXPECT_EQ(Hex(WriteFields(holder)), Hex(expected));
    // Reaches the object at depth 8 through a managed method after the write, so it sees the
    // objects that the walk made.
    MonoObject* eighth = mono_runtime_invoke(mono_class_get_method_from_name(mono_object_get_class(holder), "Eighth", 0), holder, nullptr, nullptr);
    ASSERT_NE(eighth, nullptr) << "writing made the null nested objects";
    EXPECT_EQ(GetObject(eighth, "child"), nullptr) << "depth 9 is never reached";
    EXPECT_EQ(GetObject(eighth, "items"), nullptr);

    // Every kind stops at the same place, and makes the null nested objects on its way.
    MonoObject* described = NewScript("DepthHolder");
    std::string tree = FieldTree(described);
    EXPECT_NE(GetObject(described, "d1"), nullptr) << "the type tree made the nested object";
    MonoObject* remapped = NewScript("DepthHolder");
    CountingFunctor functor;
    // The functor's table is empty and the second argument is false, so this pass leaves every
    // reference as it is. What it does change is the null nested objects, which it fills in.
    RemapTransfer remap(0, false);
    remap.SetGenerateIDFunctor(&functor);
    TransferScriptFieldsRemap(remap, remapped, mono_object_get_class(remapped));
    EXPECT_NE(GetObject(remapped, "d1"), nullptr) << "the remap pass made the nested object";
    // The first nested object sits at indentation 0, so depth 8 sits at 7 * 2 = 14 spaces and its
    // fields at 16. The "after" field at 14 spaces belongs to depth 7, which shows that the walk
    // goes on there once the deepest object has ended. Size 8 is the two integers that remain of
    // D8.
    EXPECT_NE(tree.find("child D8 8 800\n                v int 4 800\n                between int 4 800\n              after int"), std::string::npos) << tree;
    EXPECT_EQ(tree.find("child D9"), std::string::npos) << tree;
    EXPECT_NE(tree.find("between int"), std::string::npos) << tree;
    EXPECT_EQ(tree.find("items"), std::string::npos) << tree;

    MonoObject* fresh = NewScript("DepthHolder");
    std::vector<uint8_t> changed = expected;
    // Changes the low byte of the ninth integer, the depth 8 object's "between" value, from 80 to
    // 81. The changed value must pass through a read and a write, which shows that reading stops
    // at the same depth as writing.
    changed[8 * 4] = 81;
    EXPECT_EQ(ReadFields(fresh, changed), changed.size());
    EXPECT_EQ(Hex(WriteFields(fresh)), Hex(changed));
}

TEST_F(ScriptFieldTest, FieldSelectionFollowsAccessAndAttributes)
{
    MonoObject* instance = NewScript("SelectionRules");
    ASSERT_NE(instance, nullptr);
    // Base first: its private field is covered by its class attribute; in the derived class only
    // the public field, the [SerializeField] private and the last public one.
    EXPECT_EQ(Hex(WriteFields(instance)), Hex(Bytes().Int(1).Int(2).Int(3).Int(5).Int(14).Get()));
    EXPECT_EQ(FieldTree(instance), "basePublic int 4 800\nbasePrivate int 4 800\npublicField int 4 800\nserializedPrivate int 4 800\nlastField int 4 800\n");
}

TEST_F(ScriptFieldTest, AnUnsupportedEnumIsLoggedAndLeftOutOfEveryKind)
{
    MonoObject* instance = NewScript("ShortEnumField");
    ASSERT_NE(instance, nullptr);
    Set<int32_t>(instance, "before", 1);
    Set<int32_t>(instance, "after", 2);
    LogCapture log;
    EXPECT_EQ(Hex(WriteFields(instance)), Hex(Bytes().Int(1).Int(2).Get()));
    // "kind" is also the beginning of "kinds", so the first search counts both messages and the
    // second only the array's. Together they prove one message for each field.
    EXPECT_EQ(log.CountContaining("Unsupported enum type: kind"), 2u) << "the field and the array";
    EXPECT_EQ(log.CountContaining("Unsupported enum type: kinds"), 1u);
    // Cleared so that the messages of the type tree walk are counted apart from those of the
    // write.
    log.Clear();
    EXPECT_EQ(FieldTree(instance), "before int 4 800\nafter int 4 800\n");
    EXPECT_EQ(log.CountContaining("Unsupported enum type: "), 2u);
}

TEST_F(ScriptFieldTest, TheRemapPassVisitsAndRewritesReferences)
{
    GameObject& first = NewGameObject("first");
    GameObject& second = NewGameObject("second");
    MonoBehaviour* component = nullptr;
    MonoObject* instance = NewScript("AllKinds", &component);
    FillAllKinds(instance, TransformWrapper(first));
    const int32_t from = first.QueryComponent<Transform>()->GetInstanceID();
    const int32_t to = second.QueryComponent<Transform>()->GetInstanceID();

    CountingFunctor functor;
    // Only the first transform has an entry. Other IDs, the one of a null reference included, come
    // back unchanged.
    functor.remap[from] = to;
    // With false the functor is asked about each reference but its answers are not stored, so the
    // fields still point at the first transform afterwards.
    RemapTransfer look(0, false);
    look.SetGenerateIDFunctor(&functor);
    TransferScriptFieldsRemap(look, instance, mono_object_get_class(instance));
    // reference, inner.target, references[0], references[1] (null), the styles' 2 x 9 references,
    // the style field's 9, the nested elements' targets.
    size_t fromCount = 0;
    for (const auto& [id, flags] : functor.seen)
    {
        EXPECT_EQ(flags & 0x800, 0x800u) << id;
        fromCount += id == from ? 1 : 0;
    }
    // The three hits are the reference field, the target of the inner object and element 0 of the
    // references, the same three places that are checked after the rewrite.
    EXPECT_EQ(fromCount, 3u);
    EXPECT_EQ(GetObject(instance, "reference"), TransformWrapper(first)) << "no write-back";

    // With true the answers are written into the fields. This pass goes through the component's
    // own remap entry, so that path is covered as well as the bare field walk.
    RemapTransfer rewrite(0, true);
    rewrite.SetGenerateIDFunctor(&functor);
    component->TransferRemapPPtr(rewrite);
    EXPECT_EQ(GetObject(instance, "reference"), TransformWrapper(second));
    EXPECT_EQ(GetObject(GetObject(instance, "inner"), "target"), TransformWrapper(second));
    MonoArray* references = reinterpret_cast<MonoArray*>(GetObject(instance, "references"));
    EXPECT_EQ(mono_array_get(references, MonoObject*, 0), TransformWrapper(second));
    EXPECT_EQ(mono_array_get(references, MonoObject*, 1), nullptr);
}

TEST_F(ScriptFieldTest, ANestedArrayOfTheSameLengthKeepsItsElements)
{
    GameObject& target = NewGameObject("target");
    MonoObject* instance = NewScript("AllKinds");
    FillAllKinds(instance, TransformWrapper(target));
    const std::vector<uint8_t> bytes = WriteFields(instance);

    MonoObject* fresh = NewScript("AllKinds");
    // The second instance is filled like the first, so its arrays already have the lengths found
    // in the stream. That is the condition for keeping nested elements.
    FillAllKinds(fresh, TransformWrapper(target));
    MonoArray* inners = reinterpret_cast<MonoArray*>(GetObject(fresh, "inners"));
    MonoObject* kept = mono_array_get(inners, MonoObject*, 0);
    MonoArray* styles = reinterpret_cast<MonoArray*>(GetObject(fresh, "styles"));
    MonoObject* styleElement = mono_array_get(styles, MonoObject*, 0);
    // A value that the stream does not hold: finding 1 afterwards proves that the kept element was
    // read into and not merely left alone.
    Set<int32_t>(kept, "id", 1234);
    EXPECT_EQ(ReadFields(fresh, bytes), bytes.size());
    EXPECT_EQ(GetObject(fresh, "inners"), reinterpret_cast<MonoObject*>(inners));
    EXPECT_EQ(mono_array_get(inners, MonoObject*, 0), kept);
    EXPECT_EQ(Get<int32_t>(kept, "id"), 1);
    // The styles array is fetched again, since reading may have put a new array into the field.
    MonoArray* newStyles = reinterpret_cast<MonoArray*>(GetObject(fresh, "styles"));
    EXPECT_NE(mono_array_get(newStyles, MonoObject*, 0), styleElement) << "style elements are new objects";
}

TEST_F(ScriptFieldTest, DamagedStreamsReadZerosAndNeverRunPastTheData)
{
    GameObject& target = NewGameObject("target");
    MonoObject* instance = NewScript("AllKinds");
    FillAllKinds(instance, TransformWrapper(target));
    const std::vector<uint8_t> whole = WriteFields(instance);
    // Offset of the "text" count: flag (4), small (4), number, single, precise (8).
    const size_t textCount = 4 + 4 + 4 + 4 + 8;
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // The count is overwritten in a copy of a good stream, so everything before it stays readable.
    // The value is positive and far larger than the stream, which tests the check against the
    // bytes left and not the one for negative counts.
    std::vector<uint8_t> pastEnd = whole;
    const int32_t huge = 0x7ffffff0;
    std::memcpy(&pastEnd[textCount], &huge, 4);
    std::vector<uint8_t> negative = whole;
    const int32_t minusOne = -1;
    std::memcpy(&negative[textCount], &minusOne, 4);
    const Case cases[] = {
        {"truncated in the middle", std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2), "is corrupted"},
        {"truncated after one field", std::vector<uint8_t>(whole.begin(), whole.begin() + 4), "is corrupted"},
        {"empty", {}, "is corrupted"},
        {"length prefix past the end", pastEnd, "is corrupted"},
        {"negative length", negative, "is corrupted"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        MonoObject* fresh = NewScript("AllKinds");
        LogCapture log;
        // The returned position is not checked, because with damaged data only the message and the
        // values left in the fields matter.
        ReadFields(fresh, test.bytes);
        EXPECT_TRUE(log.Contains(test.message));
        // What lay past the damage reads as zeros: the last field, the list and the text.
        EXPECT_EQ(Get<int32_t>(fresh, "last"), 0);
        MonoString* text = reinterpret_cast<MonoString*>(GetObject(fresh, "text"));
        // The count lies at offset 24, so the text has to be empty only when the stream has at
        // most 32 bytes, here the empty one and the one cut after 4. Longer streams pass whatever
        // the text holds.
        EXPECT_TRUE(text == nullptr || mono_string_length(text) == 0 || test.bytes.size() > textCount + 8);
    }
}

TEST_F(ScriptFieldTest, NestedArrayCountsAreBoundedByTheBytesLeft)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool corrupted;
        int empties;
    };
    // Each stream is three integers: the count of the first array, the count of "empties" and the
    // value of "after". Elements without bytes need a rule of their own, since any number of them
    // fits into what is left: 3 are accepted and 0x7fffffff is refused.
    const Case cases[] = {
        {"negative count", Bytes().Int(-1).Int(0).Int(5).Get(), true, 0},
        {"count past the end", Bytes().Int(0x7fffffff).Int(0).Int(5).Get(), true, 0},
        {"elements of no bytes", Bytes().Int(0).Int(3).Int(5).Get(), false, 3},
        {"too many elements of no bytes", Bytes().Int(0).Int(0x7fffffff).Int(5).Get(), true, 0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        MonoObject* instance = NewScript("NestedArrays");
        LogCapture log;
        ReadFields(instance, test.bytes);
        EXPECT_EQ(log.Contains("is corrupted"), test.corrupted);
        // The stream holds 5 for this field in each case, but after damage the rest reads as zero,
        // so 0 shows that the reader did not carry on behind the bad count.
        EXPECT_EQ(Get<int32_t>(instance, "after"), test.corrupted ? 0 : 5);
        MonoArray* empties = reinterpret_cast<MonoArray*>(GetObject(instance, "empties"));
        // A null array and an empty one both count as 0, so the test does not fix which of them a
        // refused count leaves behind.
        EXPECT_EQ(empties != nullptr ? static_cast<int>(mono_array_length(empties)) : 0, test.empties);
    }
}

TEST_F(ScriptFieldTest, AStyleWalkedAsABaseClassIsAppliedAfterARead)
{
    MonoObject* holder = NewScript("DerivedStyleHolder");
    ASSERT_NE(holder, nullptr);
    const std::vector<uint8_t> bytes = WriteFields(holder);
    // The 3 is the style's "extra" field and the 4 the holder's "after" field, the same two that
    // are read back as 30 and 40 below.
    EXPECT_EQ(Hex(bytes), Hex(Bytes().Int(3).Int(4).Get())) << "the engine style's own fields are not script data";

    MonoObject* fresh = NewScript("DerivedStyleHolder");
    LogCapture log;
    // Both values differ from those a new instance writes, so finding them proves that they came
    // from the stream.
    std::vector<uint8_t> changed = Bytes().Int(30).Int(40).Get();
    EXPECT_EQ(ReadFields(fresh, changed), changed.size());
    // GUIStyle.Apply was found and ran on the style (a missing method or a raise is logged).
    EXPECT_EQ(log.Count(), 0u) << (log.Count() != 0 ? log.Entries()[0].message : "");
    EXPECT_EQ(Get<int32_t>(GetObject(fresh, "style"), "extra"), 30);
    EXPECT_EQ(Get<int32_t>(fresh, "after"), 40);
}
}
