// The Texture, Texture2D and RenderTexture bindings over the real textures, called through the
// runtime as scripts call them: creation limits, the readable check of the pixel calls, image
// decoding and the sampler setters.
#include "Runtime/ExportGenerated/TextureBindings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "tests/Runtime/ExportGenerated/EngineCallTest.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"
#include "tests/Support/EncodedImages.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <string>
#include <vector>

namespace
{
// Tests compare this with `raised` for exact equality, so it must match the whole description:
// exception type, colon, message and final full stop.
const char* const kInvalidParameters = "MirelEngine.MirelException: Failed to create texture because of invalid parameters.";

// Fixture for calls made by class and method name. The inherited Call leaves the exception's
// description in `raised`, or an empty string when nothing was raised, and starts afresh for each
// call. Tests therefore look at `raised` right after the call it belongs to. Arguments follow the
// runtime's invoke convention: value types go in by address, object references as they are, and a
// static method has no self.
class TextureBindingsTest : public EngineCallTest
{
protected:
    // Engine objects go first and the base fixture last. An entry in the list must still be bound
    // to a live object, so a test that deletes a texture itself has to take it out of the list, as
    // NullOrDestroyedTexturesRaiseBeforeAnything does by clearing it.
    void TearDown() override
    {
        for (MonoObject* wrapper : wrappers)
            DeleteObjectWithLabel(ScriptingWrapperToObject(wrapper));
        wrappers.clear();
        EngineCallTest::TearDown();
    }

    // Counts the engine objects of class Texture2D or derived from it. Tests compare a count with
    // an earlier one, so textures that exist for other reasons do not disturb the result.
    int LiveTextureCount()
    {
        dynamic_array<Object*> textures(kMemDynamicArray);
        return Object::FindAllDerivedObjects(ClassID(Texture2D), &textures, false);
    }

    // Texture2D.Internal_Create on a fresh managed object (no constructor run), as the managed
    // constructors call it; the object when the engine bound it.
    MonoObject* Create(int width, int height, int format, bool mipmap = false, bool linear = false)
    {
        MonoObject* mono = ScriptingObjectNew(EngineClass("Texture2D"));
        // The invoke reads a managed bool through a pointer to the runtime's own boolean type, so
        // the C++ flags are copied into variables of that type and passed by address.
        MonoBoolean mip = mipmap, lin = linear;
        void* arguments[] = {mono, &width, &height, &format, &mip, &lin};
        Call("Texture2D", "Internal_Create", arguments, 6);
        // A refused creation leaves the managed object without an engine object. It is reported as
        // null and kept out of `wrappers`, so TearDown has nothing to delete for it.
        if (ScriptingWrapperToObject(mono) == nullptr)
            return nullptr;
        wrappers.push_back(mono);
        return mono;
    }

    // The cast is unchecked, so the wrapper has to belong to a Texture2D. An unbound wrapper gives
    // null, which is why the tests assert on the result of Create before they use this.
    Texture2D* Native(MonoObject* wrapper) { return static_cast<Texture2D*>(ScriptingWrapperToObject(wrapper)); }

    // A value-type result comes back boxed. A call that raised has no box and yields -1, which no
    // test expects as a size.
    int IntResult(MonoObject* boxed) { return boxed != nullptr ? *static_cast<int*>(mono_object_unbox(boxed)) : -1; }

    // Texture2D.GetPixel from compiled managed code (a colour result comes back in registers).
    ColorRGBAf GetPixel(MonoObject* self, int x, int y)
    {
        // The probe writes red, green, blue and alpha into this four-element float array, so the
        // colour is read from memory here and not from a native return value. The probe is static,
        // hence the texture travels as its first argument.
        MonoArray* result = ScriptingArrayNew(mono_get_single_class(), 4);
        void* arguments[] = {self, &x, &y, result};
        InvokeTestStatic("TextureProbe", "GetPixel", arguments, 4);
        const float* c = static_cast<const float*>(ScriptingArrayElements(result, sizeof(float)));
        return ColorRGBAf(c[0], c[1], c[2], c[3]);
    }

    MonoArray* Colors(const std::vector<ColorRGBAf>& colors)
    {
        // The colours are written straight into the storage of a managed Color array. This holds
        // as long as ColorRGBAf and the managed struct share one layout of four floats.
        MonoArray* array = ScriptingArrayNew(EngineClass("Color"), static_cast<int>(colors.size()));
        ColorRGBAf* elements = static_cast<ColorRGBAf*>(ScriptingArrayElements(array, sizeof(ColorRGBAf)));
        for (size_t i = 0; i < colors.size(); ++i)
            elements[i] = colors[i];
        return array;
    }

    bool LoadImage(MonoObject* self, const std::vector<uint8_t>& bytes)
    {
        MonoArray* data = ScriptingArrayNew(mono_get_byte_class(), static_cast<int>(bytes.size()));
        // An empty vector may hand out a null data pointer, which memcpy must not be given even
        // for zero bytes. The managed array still exists then, with length 0.
        if (!bytes.empty())
            std::memcpy(ScriptingArrayElements(data, 1), bytes.data(), bytes.size());
        void* arguments[] = {data};
        return CallBool("Texture2D", "LoadImage", self, arguments, 1);
    }

    // Wrappers whose engine objects TearDown deletes. Create adds its own; a test that obtains a
    // wrapper another way adds it by hand.
    std::vector<MonoObject*> wrappers;
};

// The tolerance is one step of an eight-bit channel, so rounding on storage passes. For example
// 1/12 is 21.25 steps of 1/255, and a stored 21 or 22 both lie within one step.
void ExpectColor(const ColorRGBAf& actual, const ColorRGBAf& expected)
{
    EXPECT_NEAR(actual.r, expected.r, 1.0f / 255) << "r";
    EXPECT_NEAR(actual.g, expected.g, 1.0f / 255) << "g";
    EXPECT_NEAR(actual.b, expected.b, 1.0f / 255) << "b";
    EXPECT_NEAR(actual.a, expected.a, 1.0f / 255) << "a";
}
}

TEST_F(TextureBindingsTest, Create_SizeAndFormatLimits)
{
    struct Case
    {
        int width, height, format;
        bool accepted;
    };
    // The cases sit on both sides of each limit: 10000 is accepted and 10001 refused in either
    // direction, zero is accepted and -1 refused. For formats, 13, 30 and 40 pass while their
    // neighbours 14, 29 and 41 do not, and neither does 0.
    const Case cases[] = {
        {10000, 1, 1, true},   {10001, 1, 1, false}, {1, 10000, 1, true}, {1, 10001, 1, false}, {-1, 4, 4, false},
        {4, -1, 4, false},     {0, 0, 4, true},      {4, 4, 13, true},    {4, 4, 14, false},    {4, 4, 0, false},
        {4, 4, 30, true},      {4, 4, 40, true},     {4, 4, 29, false},   {4, 4, 41, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " format " << c.format);
        // Taken anew for each case, because accepted textures stay alive until TearDown and the
        // count grows as the loop runs.
        const int before = LiveTextureCount();
        MonoObject* texture = Create(c.width, c.height, c.format);
        if (c.accepted)
        {
            EXPECT_EQ(raised, "");
            // Fatal, since the next checks dereference the engine object.
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(Native(texture)->GetDataWidth(), c.width);
            EXPECT_EQ(Native(texture)->GetDataHeight(), c.height);
            EXPECT_EQ(Native(texture)->GetTextureFormat(), c.format);
            EXPECT_EQ(LiveTextureCount(), before + 1);
        }
        else
        {
            EXPECT_EQ(raised, kInvalidParameters);
            EXPECT_EQ(texture, nullptr);
            EXPECT_EQ(LiveTextureCount(), before) << "the refused texture stays behind";
        }
    }
}

TEST_F(TextureBindingsTest, Create_BindsTheWrapperWithTheColourSpaceAndMipChain)
{
    // Both textures share size and format and have the two flags the opposite way round. Had the
    // binding swapped mipmap and linear, the checks on colour space and mip chain would both fail.
    MonoObject* plain = Create(8, 4, 5, true, false);
    MonoObject* linear = Create(8, 4, 5, false, true);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(linear, nullptr);
    // Checks the link from the engine object back to the managed one; Native has already followed
    // it the other way.
    EXPECT_EQ(GetScriptingWrapper(Native(plain)), plain);
    EXPECT_NE(ScriptingWrapperInstanceID(plain), 0);
    EXPECT_EQ(Native(plain)->GetStoredColorSpace(), 1);
    EXPECT_EQ(Native(linear)->GetStoredColorSpace(), 0);
    EXPECT_TRUE(Native(plain)->HasMipMap());
    EXPECT_FALSE(Native(linear)->HasMipMap());
    EXPECT_TRUE(Native(plain)->IsReadable());

    // The managed two-argument constructor: format 5 with mipmaps.
    MonoObject* constructed = ScriptingObjectNew(EngineClass("Texture2D"));
    // Here the managed constructor does run, through a direct invoke. Its exception arrives in the
    // out parameter and not in `raised`, so it is described separately.
    int width = 16, height = 2;
    void* arguments[] = {&width, &height};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(mono_class_get_method_from_name(EngineClass("Texture2D"), ".ctor", 2), constructed, arguments, &exception);
    ASSERT_EQ(DescribeManagedException(exception), "");
    // Create did not make this object, so it has to be registered here for TearDown to delete its
    // texture.
    wrappers.push_back(constructed);
    EXPECT_EQ(Native(constructed)->GetTextureFormat(), 5);
    EXPECT_TRUE(Native(constructed)->HasMipMap());
    EXPECT_EQ(IntResult(Call("Texture", "get_width", constructed, nullptr, 0)), 16);
    EXPECT_EQ(IntResult(Call("Texture", "get_height", constructed, nullptr, 0)), 2);
}

TEST_F(TextureBindingsTest, PixelCalls_ReadAndWriteImageZero)
{
    MonoObject* texture = Create(4, 3, 4);
    ASSERT_NE(texture, nullptr);
    int x = 2, y = 1;
    // The channels fall on whole eight-bit steps: 0.2 is 51/255 and 0.6 is 153/255.
    ColorRGBAf color(1.0f, 0.0f, 0.2f, 0.6f);
    void* setArguments[] = {&x, &y, &color};
    Call("Texture2D", "SetPixel", texture, setArguments, 3);
    EXPECT_EQ(raised, "");
    // The pixel is read through managed code and again directly from image 0 of the engine object.
    // A setter and a getter that were wrong in the same way could otherwise hide each other's
    // error.
    ExpectColor(GetPixel(texture, 2, 1), color);
    ExpectColor(Native(texture)->GetPixel(0, 2, 1), color);

    // Twelve colours fill the 4 x 3 image. Red rises and green falls by 1/12 from one to the next,
    // about 21 eight-bit steps, so a shifted or swapped pixel is far outside the tolerance of
    // ExpectColor.
    std::vector<ColorRGBAf> block;
    for (int i = 0; i < 12; ++i)
        block.push_back(ColorRGBAf(i / 12.0f, 1.0f - i / 12.0f, 0.5f, 1.0f));
    int zero = 0, w = 4, h = 3, mip = 0;
    void* setPixels[] = {&zero, &zero, &w, &h, Colors(block), &mip};
    Call("Texture2D", "SetPixels", texture, setPixels, 6);
    EXPECT_EQ(raised, "");

    // Four arguments select the overload without a mip level; the tests of failing calls use the
    // one with five.
    void* getPixels[] = {&zero, &zero, &w, &h};
    MonoArray* read = reinterpret_cast<MonoArray*>(Call("Texture2D", "GetPixels", texture, getPixels, 4));
    ASSERT_NE(read, nullptr) << raised;
    // Fatal, because the loop below reads twelve elements directly from the array's storage
    // without a bounds check.
    ASSERT_EQ(ScriptingArrayLength(read), 12);
    const ColorRGBAf* elements = static_cast<const ColorRGBAf*>(ScriptingArrayElements(read, sizeof(ColorRGBAf)));
    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE(i);
        ExpectColor(elements[i], block[i]);
    }

    // Apply(false, false) keeps the pixels readable.
    MonoBoolean no = 0;
    void* apply[] = {&no, &no};
    Call("Texture2D", "Apply", texture, apply, 2);
    EXPECT_EQ(raised, "");
    EXPECT_TRUE(Native(texture)->IsReadable());
}

TEST_F(TextureBindingsTest, PixelCalls_RaiseOnAnUnreadableTextureNamingIt)
{
    MonoObject* texture = Create(4, 4, 4);
    ASSERT_NE(texture, nullptr);
    Native(texture)->SetName("tiles");
    MonoBoolean no = 0, yes = 1;
    // The second flag is the one that gives up the readable pixels. The two asserts below make
    // sure of that, as the later calls would otherwise succeed and say nothing about the check.
    void* apply[] = {&no, &yes};
    Call("Texture2D", "Apply", texture, apply, 2);
    ASSERT_EQ(raised, "");
    ASSERT_FALSE(Native(texture)->IsReadable());

    const std::string expected = "MirelEngine.MirelException: Texture 'tiles' is not readable, the texture memory can not be accessed from "
                                 "scripts. Mark the texture readable when the data is built.";
    int zero = 0, one = 1;
    ColorRGBAf color(1, 1, 1, 1);
    MonoArray* colors = Colors({color});
    struct Case
    {
        const char* method;
        std::vector<void*> arguments;
    };
    // The arguments are valid for a 4 x 4 texture, a single pixel or a 1 x 1 block at the origin,
    // so the readable check is what refuses the call. INTERNAL_CALL_SetPixel is static and carries
    // the texture in its argument list; the others get it as self.
    const Case cases[] = {
        {"GetPixel", {&zero, &zero}},
        {"INTERNAL_CALL_SetPixel", {texture, &zero, &zero, &color}},
        {"GetPixels", {&zero, &zero, &one, &one, &zero}},
        {"SetPixels", {&zero, &zero, &one, &one, colors, &zero}},
        {"Apply", {&no, &no}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method);
        // Copied because the case is const and Call takes a pointer to mutable arguments.
        std::vector<void*> arguments = c.arguments;
        const bool isStatic = std::string(c.method) == "INTERNAL_CALL_SetPixel";
        Call("Texture2D", c.method, isStatic ? nullptr : texture, arguments.data(), static_cast<int>(arguments.size()));
        EXPECT_EQ(raised, expected);
    }
}

TEST_F(TextureBindingsTest, LoadImage_CompressionRequestFollowsTheCurrentFormat)
{
    struct Case
    {
        int format;
        int request;
    };
    // Formats 10 to 12 ask for compression with request 2. Their neighbours 9 and 13 mark both
    // ends of that range and give 0.
    const Case cases[] = {{10, 2}, {11, 2}, {12, 2}, {4, 0}, {5, 0}, {9, 0}, {13, 0}, {30, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(LoadImageCompressionRequest(c.format), c.request) << "format " << c.format;
}

TEST_F(TextureBindingsTest, LoadImage_DecodesIntoTheTextureOrLeavesThePlaceholder)
{
    // The picture is 5 x 3 while the textures start as 4 x 4, so a size of 5 x 3 afterwards shows
    // that the image replaced the texture's own dimensions. Colour type 2 is RGB without alpha.
    EncodedImages::PNGDescription png;
    png.width = 5;
    png.height = 3;
    png.colorType = 2;
    png.rows = EncodedImages::PatternRows8(5, 3, 3);
    const EncodedImages::Bytes file = EncodedImages::WritePNG(png);
    ASSERT_FALSE(file.empty());

    // A DXT texture asks for compression, which no OpenGL ES device honours: the decoded
    // picture stands, readable.
    for (int format : {4, 10})
    {
        SCOPED_TRACE(format);
        MonoObject* texture = Create(4, 4, format);
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(LoadImage(texture, file));
        EXPECT_EQ(raised, "");
        EXPECT_EQ(Native(texture)->GetDataWidth(), 5);
        EXPECT_EQ(Native(texture)->GetDataHeight(), 3);
        EXPECT_TRUE(Native(texture)->IsReadable());
        // Top row first in the file, bottom row first in the texture.
        const ColorRGBAf pixel = GetPixel(texture, 1, 2);
        // Texture row 2 of 3 is the top one, which is file row 3 - 1 - 2 = 0. Hence the expected
        // values come from column 1, row 0 of the pattern.
        EXPECT_NEAR(pixel.r, EncodedImages::Pattern8(1, 0, 0) / 255.0f, 1e-3f);
        EXPECT_NEAR(pixel.g, EncodedImages::Pattern8(1, 0, 1) / 255.0f, 1e-3f);
    }

    MonoObject* garbage = Create(4, 4, 4);
    ASSERT_NE(garbage, nullptr);
    // Bytes that are no image still return true and raise nothing. The texture becomes an 8 x 8
    // placeholder of format 3, so the return value does not tell whether decoding worked.
    EXPECT_TRUE(LoadImage(garbage, {1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Native(garbage)->GetDataWidth(), 8);
    EXPECT_EQ(Native(garbage)->GetDataHeight(), 8);
    EXPECT_EQ(Native(garbage)->GetTextureFormat(), 3);

    void* none[] = {nullptr};
    // A null array, unlike undecodable bytes, raises and returns false. The width stays at the
    // placeholder's 8 because the texture is not touched.
    EXPECT_FALSE(CallBool("Texture2D", "LoadImage", garbage, none, 1));
    EXPECT_EQ(raised, "System.NullReferenceException");
    EXPECT_EQ(Native(garbage)->GetDataWidth(), 8);
}

TEST_F(TextureBindingsTest, SamplerSettersAndSizes)
{
    MonoObject* texture = Create(8, 2, 4, true);
    ASSERT_NE(texture, nullptr);
    int filter = 2, wrap = 1, aniso = 7;
    float bias = -0.5f;
    // The temporary vector lives until the end of the full statement, so the pointer from data()
    // stays valid throughout the call.
    Call("Texture", "set_filterMode", texture, std::vector<void*>{&filter}.data(), 1);
    Call("Texture", "set_wrapMode", texture, std::vector<void*>{&wrap}.data(), 1);
    Call("Texture", "set_anisoLevel", texture, std::vector<void*>{&aniso}.data(), 1);
    Call("Texture", "set_mipMapBias", texture, std::vector<void*>{&bias}.data(), 1);
    EXPECT_EQ(raised, "");
    EXPECT_EQ(Native(texture)->GetFilterMode(), 2);
    EXPECT_EQ(Native(texture)->GetWrapMode(), 1);
    EXPECT_EQ(Native(texture)->GetAnisoLevel(), 7);
    // Exact comparison is fine here, as -0.5 has an exact float representation.
    EXPECT_EQ(Native(texture)->GetMipMapBias(), -0.5f);
    // The static form takes the texture as an argument and has no self. The width of 8 and height
    // of 2 differ, so mixing them up would show.
    EXPECT_EQ(IntResult(Call("Texture", "Internal_GetWidth", nullptr, std::vector<void*>{texture}.data(), 1)), 8);
    EXPECT_EQ(IntResult(Call("Texture", "Internal_GetHeight", nullptr, std::vector<void*>{texture}.data(), 1)), 2);

    // The render texture answers its own stored size.
    RenderTexture* target = static_cast<RenderTexture*>(CreateObjectOfClass(ClassID(RenderTexture), 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(target, nullptr);
    // Reset runs before the sizes are set, so no default it applies can replace 64 and 32.
    target->Reset();
    target->SetWidth(64);
    target->SetHeight(32);
    MonoObject* wrapper = GetScriptingWrapper(target);
    // The target was made by the engine and not by Create; listing its wrapper lets TearDown
    // delete it.
    wrappers.push_back(wrapper);
    EXPECT_EQ(IntResult(Call("RenderTexture", "get_width", wrapper, nullptr, 0)), 64);
    EXPECT_EQ(IntResult(Call("RenderTexture", "get_height", wrapper, nullptr, 0)), 32);
}

TEST_F(TextureBindingsTest, NullOrDestroyedTexturesRaiseBeforeAnything)
{
    MonoObject* texture = Create(2, 2, 4);
    ASSERT_NE(texture, nullptr);
    // Only the engine object goes; the managed object lives on and serves as the destroyed texture
    // below. Clearing the list keeps TearDown from deleting it a second time.
    DeleteObjectWithLabel(Native(texture));
    wrappers.clear();
    int zero = 0;
    struct Case
    {
        const char* className;
        const char* method;
        MonoObject* self;
        std::vector<void*> arguments;
    };
    // Two situations must give the same exception: a null reference passed to a static method, and
    // a managed object whose engine object is gone. LoadImage gets an empty but existing array, so
    // its exception comes from the texture and not from the data.
    const Case cases[] = {
        {"Texture", "Internal_GetWidth", nullptr, {nullptr}},
        {"Texture", "set_filterMode", texture, {&zero}},
        {"Texture2D", "GetPixel", texture, {&zero, &zero}},
        {"Texture2D", "LoadImage", texture, {ScriptingArrayNew(mono_get_byte_class(), 0)}},
        {"RenderTexture", "Internal_GetHeight", nullptr, {nullptr}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method);
        std::vector<void*> arguments = c.arguments;
        Call(c.className, c.method, c.self, arguments.data(), static_cast<int>(arguments.size()));
        EXPECT_EQ(raised, "System.NullReferenceException");
    }
}

TEST_F(TextureBindingsTest, BadArgumentsFromScriptsRaiseOrReadAsEmpty)
{
    MonoObject* texture = Create(4, 4, 4);
    ASSERT_NE(texture, nullptr);
    int zero = 0, two = 2, huge = 100000, negative = -3;

    void* nullColors[] = {&zero, &zero, &two, &two, nullptr, &zero};
    Call("Texture2D", "SetPixels", texture, nullColors, 6);
    EXPECT_EQ(raised, "System.NullReferenceException");

    // A block whose element count does not fit an array is refused before anything is made.
    void* hugeBlock[] = {&zero, &zero, &huge, &huge, &zero};
    // 100000 x 100000 is 10,000,000,000 elements, beyond the 2,147,483,647 a 32-bit signed count
    // can hold.
    EXPECT_EQ(Call("Texture2D", "GetPixels", texture, hugeBlock, 5), nullptr);
    // Searched for and not compared whole, so text after the exception's type does not matter.
    EXPECT_NE(raised.find("System.IndexOutOfRangeException"), std::string::npos) << raised;

    // A negative size is an empty block.
    void* negativeBlock[] = {&zero, &zero, &negative, &negative, &zero};
    // Multiplied as they stand, -3 and -3 would give 9 elements. The expected length of 0 pins
    // down that negative sizes are handled before the product is formed.
    MonoArray* empty = reinterpret_cast<MonoArray*>(Call("Texture2D", "GetPixels", texture, negativeBlock, 5));
    EXPECT_EQ(raised, "");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(ScriptingArrayLength(empty), 0);
}
