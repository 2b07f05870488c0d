// The draw calls of MirelEngine.GUIStyle called from managed code as scripts call them, drawn on
// the OpenGL ES 2.0 device (Mesa pbuffer) through the GUI's clip shaders, pixels read back: the
// flags of the argument records choosing the state drawn, the hot control choosing it for the
// control form, the selection, the composition form and the cursor.
#include "Runtime/ExportGenerated/GUIStyleBindings.h"

#include "External/quelvar/Library/ShaderCompiler.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/Text/TextMeshGenerator2.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/BuiltinTexturesTestHooks.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/GfxDevice/Images/TextureFormat.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUIClipTextureTestHooks.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/TextUtil.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Camera/RenderLayers/GUITextureShaderTestSupport.h"
#include "tests/Runtime/ExportGenerated/EngineCallTest.h"
#include "tests/Runtime/Filters/Misc/TestFont.h"
#include "tests/Runtime/GfxDevice/GLES20DrawTestFixture.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Pairs a builtin resource's file ID with the source file whose text SetUp compiles into the
// shader object it creates under that ID.
struct StyleDrawShader
{
    // Together with the resource path this gives the instance ID the shader is created under, so a
    // lookup of the builtin resource by that ID finds the test's shader.
    int32_t localFileID;
    const char* name;
};
const StyleDrawShader kStyleDrawShaders[] = {
    {9000, "Internal-GUITextureClip.shader"},
    {9001, "Internal-GUITextureClipText.shader"},
    {9002, "Internal-GUITexture.shader"},
};

// Channels are 0 to 255 and either empty or full, so the tolerance of 3 used when comparing can't
// take one colour for another. They are ints so that differences can go below zero.
const std::array<int, 4> kStyleRed{255, 0, 0, 255}, kStyleGreen{0, 255, 0, 255}, kStyleBlue{0, 0, 255, 255}, kStyleYellow{255, 255, 0, 255},
    kStyleWhite{255, 255, 255, 255}, kStyleBlack{0, 0, 0, 255}, kStyleMagenta{255, 0, 255, 255}, kStyleCyan{0, 255, 255, 255};

// Each drawing goes through Repaint and CallStyle and is then checked on the frame itself. Global
// managers that already exist are reused, and the two flags at the end record which of them
// TearDown has to take down again.
class GUIStyleDrawBindingTest : public GLES20DrawTest
{
protected:
    void SetUp() override
    {
        EnsureTestScriptingRuntime();
        InitializeEngineClassesOnce();
        GLES20DrawTest::SetUp();
        // An ASSERT that fails in the base SetUp only returns from that function, so without this
        // check the rest would run with no device.
        if (HasFatalFailure())
            return;
        // The folder changes before the manager is built, because the assembly is given by its
        // bare name.
        m_Working = std::make_unique<ScopedWorkingFolder>(TestDataFolder());
        m_Manager = std::make_unique<MonoManager>(std::vector<std::string>{"MirelEngine.dll"});
        ASSERT_EQ(m_Manager->AfterLoad(), kReloadAssemblySuccess);

        // Made once when the process has none, and not taken down by TearDown, so later tests find
        // it here.
        if (GetTimeManagerPtr() == nullptr)
            SetGameManager(kTimeManagerSlot,
                           static_cast<TimeManager*>(CreateObjectOfClass(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault)));
        // The static initialiser runs at most once per process. The object is made for its
        // registration, since the loop below uses GetPersistentManager() without a null check. The
        // variable itself stays null when a manager already existed.
        static PathNamePersistentManager* const persistentManager = GetPersistentManager() == nullptr ? new PathNamePersistentManager(0, 2) : nullptr;
        (void)persistentManager;
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        if (!resources.AreAllResourcesAvailable())
            resources.RegisterBuiltinResources();
        for (const StyleDrawShader& entry : kStyleDrawShaders)
        {
            // The ID comes first and the shader object is then created under it. An object created
            // with ID 0 would not be tied to the builtin resource.
            const int32_t id = GetPersistentManager()->GetInstanceIDFromPathAndFileID(resources.GetResourcePath(), entry.localFileID);
            Shader* shader = CastToShader(CreateObjectOfClass(ClassID(Shader), id, kMemBaseObject, kCreateObjectDefault));
            ASSERT_NE(shader, nullptr);
            shader->SetText(ReadBuiltinShaderText(entry.name));
            ASSERT_TRUE(shader->IsSupported()) << entry.name;
            m_Shaders.push_back(shader);
        }
        ResetGUIClipTextureForTests();
        // The white texture the selection and cursor draw with.
        InitializeBuiltinTextures();
        ASSERT_NE(GetWhiteTexture(), nullptr);
        ASSERT_NE(GetGUIBlendMaterial(), nullptr);
        ASSERT_NE(GetGUITextMaterial(), nullptr);
        // The clip texture joins the list of test textures, so TearDown deletes it with them,
        // before the reset of its global binding.
        m_Objects.push_back(GetGUIClipTexture());

        // A screen manager that was already there is shared with other tests. Only one made here
        // is released by TearDown.
        if (GetScreenManager() == nullptr)
        {
            InitializeScreenManager();
            m_OwnScreen = true;
        }
        // Screen and window both get the size of the surface, so one GUI unit is one pixel and
        // GUIPixel can address the frame without scaling.
        GetScreenManager()->SetSize(kSize, kSize);
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));

        // Opaque glyph cells: every glyph quad draws solid in the text colour.
        Texture2D* glyphs = NewTexture(128, 8, kTexFormatAlpha8, kStyleWhite);
        // Text is sampled from the font's texture, so swapping it makes the result independent of
        // how glyphs would be rasterised. Only their positions and sizes still matter.
        m_Font->m_Texture = PPtr<Texture>(glyphs);
        // Has to be read before Create, which makes the state and would hide whether one existed
        // before.
        m_MadeState = GetGUIStatePtr() == nullptr;
        GUIState::Create();
        TextMeshGenerator2::Flush();
    }
    void TearDown() override
    {
        TextMeshGenerator2::Flush();
        // The state can be missing here when SetUp stopped early. When it outlives the test, a
        // control left hot would change the hover results of the next one.
        if (GetGUIStatePtr() != nullptr)
            GetGUIIDState().hotControl = 0;
        if (m_MadeState)
            GUIState::Cleanup();
        // Textures go before the shaders, and the global bindings are reset between the two.
        for (Object* object : m_Objects)
            DeleteObjectWithLabel(object);
        ResetGUIClipTextureForTests();
        CleanupBuiltinTexturesForTests();
        for (Shader* shader : m_Shaders)
            DeleteObjectWithLabel(shader);
        Shader::CleanupClass();
        Quelvar::InitShaderGlobals();
        if (m_OwnScreen)
            ReleaseScreenManager();
        // Releases in the opposite order to SetUp and ahead of the device. Left to the member
        // destructors, both would live on past the base TearDown.
        m_Manager.reset();
        m_Working.reset();
        GLES20DrawTest::TearDown();
    }

    // A texture of one colour.
    Texture2D* NewTexture(int width, int height, int format, const std::array<int, 4>& color)
    {
        // The texture is put on the list at once, so it is deleted even when one of the
        // expectations below fails.
        Texture2D* texture = CreateTexture2DFromCode(kAfterLoadFromCode, kMemBaseObject);
        m_Objects.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(width, height, format, 0));
        texture->SetFilterMode(0);
        texture->SetWrapMode(1);
        const ColorRGBAf texel(color[0] / 255.0f, color[1] / 255.0f, color[2] / 255.0f, color[3] / 255.0f);
        // SetPixels takes one texel per pixel together with their count: 16 for a 4 by 4
        // background, 1024 for the 128 by 8 glyph texture.
        const std::vector<ColorRGBAf> texels(static_cast<size_t>(width * height), texel);
        EXPECT_TRUE(texture->SetPixels(0, 0, width, height, static_cast<int>(texels.size()), texels.data()));
        texture->Apply(false, false);
        return texture;
    }

    // Gives null for a name the engine image does not have.
    MonoClass* EngineClass(const char* name) { return mono_class_from_name(m_Manager->GetEngineImage(), "MirelEngine", name); }

    MonoObject* NewContent(const char* text)
    {
        MonoObject* content = mono_object_new(mono_domain_get(), EngineClass("GUIContent"));
        mono_runtime_object_init(content);
        // The text goes straight into the field. For a reference field the runtime wants the
        // string object itself, not the address of a variable holding it.
        mono_field_set_value(content, mono_class_get_field_from_name(EngineClass("GUIContent"), "m_Text"), ScriptingStringNew(text));
        return content;
    }

    // A static internal call of GUIStyle through the runtime; what it raised, "" for nothing.
    std::string CallStyle(const char* method, std::vector<void*> arguments)
    {
        // Methods are found by name and argument count, so the length of the vector also chooses
        // the overload.
        MonoMethod* found = mono_class_get_method_from_name(EngineClass("GUIStyle"), method, static_cast<int>(arguments.size()));
        // The returned text is not empty, so a caller's check against "" fails and names the
        // method instead of invoking null.
        if (found == nullptr)
            return std::string("no method ") + method;
        MonoObject* exception = nullptr;
        // Value arguments are passed by address and object arguments as the object itself. With a
        // place given for the exception, a managed throw comes back here as a value, so EndOnGUI
        // in Repaint still runs.
        mono_runtime_invoke(found, nullptr, arguments.data(), &exception);
        return DescribeManagedException(exception);
    }

    // One repaint with the mouse at `mouse`, the clip stack around the drawing, on a clear frame.
    template<class Draw>
    void Repaint(const Vector2f& mouse, Draw draw)
    {
        ClearTo(0, 0, 0, 1);
        TextMeshGenerator2::Flush();
        GUIState& state = GetGUIState();
        // The event is set up before BeginOnGUI, and it stays in the shared GUI state afterwards,
        // so each repaint writes both fields again.
        state.GetEvent().type = InputEvent::kRepaint;
        state.GetEvent().mousePosition = mouse;
        GUIClip::BeginOnGUI(state);
        draw();
        GUIClip::EndOnGUI(state);
    }

    // GUI pixel (x, y downwards) read back.
    std::array<uint8_t, 4> GUIPixel(int x, int y) { return ReadPixel(x, kSize - 1 - y); }

    // Scans the box row by row and stops at the first match. The right and bottom edges are
    // exclusive, alpha is ignored, and a width or height of zero or less finds nothing.
    bool AnyPixelOf(int x0, int y0, int width, int height, const std::array<int, 4>& color)
    {
        for (int y = y0; y < y0 + height; ++y)
            for (int x = x0; x < x0 + width; ++x)
            {
                // The bytes widen to int before the subtraction, so 0 against 255 gives -255 and
                // not a wrapped value.
                const std::array<uint8_t, 4> p = GUIPixel(x, y);
                if (std::abs(p[0] - color[0]) <= 3 && std::abs(p[1] - color[1]) <= 3 && std::abs(p[2] - color[2]) <= 3)
                    return true;
            }
        return false;
    }

public:
    // The cases: one device for all of them, since the global clip texture binding keeps links
    // into the device's built-in values for the life of the process.
    void TheArgumentFlagsChooseTheStateDrawn();
    void TheControlFormFollowsTheHotControlAndTheMouse();
    void TheSelectionTheCompositionAndTheCursor();

protected:
    TestFont m_Font;
    // The managed calls receive this object's address, and run_test cases share it, so it is
    // replaced with a default style before each case.
    GUIStyle m_Style;
    // Kept apart from m_Objects because the shaders have to outlive the textures during TearDown.
    std::vector<Shader*> m_Shaders;
    std::vector<Object*> m_Objects;

private:
    std::unique_ptr<ScopedWorkingFolder> m_Working;
    std::unique_ptr<MonoManager> m_Manager;
    bool m_OwnScreen = false;
    bool m_MadeState = false;
};

// A background of its own colour per state.
void GiveEachStateABackground(GUIStyle& style, const std::array<Texture2D*, 5>& textures)
{
    // The order here is the order callers list their textures: red normal, green hover, blue
    // active, yellow focused, white on. The remaining states keep their default of no background.
    const int states[] = {GUIStyle::kNormal, GUIStyle::kHover, GUIStyle::kActive, GUIStyle::kFocused, GUIStyle::kOnNormal};
    for (int i = 0; i < 5; ++i)
        style.m_States[states[i]].background = textures[i]->GetInstanceID();
}

// Internal_Draw reads its record in place: the rect places the background, and each non-zero
// int flag counts as set.
void GUIStyleDrawBindingTest::TheArgumentFlagsChooseTheStateDrawn()
{
    // The 4 by 4 textures are stretched over a 20 by 16 rect. Each has one colour, so the scaling
    // can't change what is read back.
    GiveEachStateABackground(m_Style, {NewTexture(4, 4, kTexFormatRGBA32, kStyleRed), NewTexture(4, 4, kTexFormatRGBA32, kStyleGreen),
                                       NewTexture(4, 4, kTexFormatRGBA32, kStyleBlue), NewTexture(4, 4, kTexFormatRGBA32, kStyleYellow),
                                       NewTexture(4, 4, kTexFormatRGBA32, kStyleWhite)});
    // Empty text leaves the background as the only thing drawn.
    MonoObject* content = NewContent("");
    struct Case
    {
        const char* name;
        // The values 7, -1 and 2 in the table show that any non-zero number sets a flag. Active
        // takes effect only together with hover: 1 and -1 give blue, while 0 and 1 stay red.
        int hover, active, on, focus;
        std::array<int, 4> color;
    } const cases[] = {
        {"nothing set: normal", 0, 0, 0, 0, kStyleRed},
        {"hover", 1, 0, 0, 0, kStyleGreen},
        {"hover as another non-zero number", 7, 0, 0, 0, kStyleGreen},
        {"hover and active", 1, -1, 0, 0, kStyleBlue},
        {"active without hover: normal", 0, 1, 0, 0, kStyleRed},
        {"keyboard focus", 0, 0, 0, 1, kStyleYellow},
        {"on", 0, 0, 2, 0, kStyleWhite},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Filled by position, so the order must follow the record: style, rect, hover, active, on,
        // focus. The record lives on the stack, which suffices because the call ends inside
        // Repaint.
        GUIStyleDrawArguments arguments = {&m_Style, Rectf(8, 10, 20, 16), c.hover, c.active, c.on, c.focus};
        std::string raised;
        // The mouse is far outside the rect, so a hover colour can only come from the flag.
        Repaint(Vector2f(-100, -100), [&] { raised = CallStyle("Internal_Draw", {content, &arguments}); });
        ASSERT_EQ(raised, "");
        ExpectColor(GUIPixel(18, 18), c.color, 3);
        // The rect covers x from 8 to 27 (8 + 20 - 1) and y from 10 to 25 (10 + 16 - 1). This is
        // its first pixel and the next check reads its last.
        ExpectColor(GUIPixel(8, 10), c.color, 3);
        ExpectColor(GUIPixel(27, 25), c.color, 3);
        // One pixel beyond the left edge, then the right one at 28 and the bottom one at 26, where
        // the clear colour must remain.
        ExpectColor(GUIPixel(7, 18), kStyleBlack, 3);
        ExpectColor(GUIPixel(28, 18), kStyleBlack, 3);
        ExpectColor(GUIPixel(18, 26), kStyleBlack, 3);
    }
}

// Internal_Draw2: hover when the mouse is inside and no other control is hot, active when this
// control is hot; the mouse over the control marks the mouse used.
void GUIStyleDrawBindingTest::TheControlFormFollowsTheHotControlAndTheMouse()
{
    GiveEachStateABackground(m_Style, {NewTexture(4, 4, kTexFormatRGBA32, kStyleRed), NewTexture(4, 4, kTexFormatRGBA32, kStyleGreen),
                                       NewTexture(4, 4, kTexFormatRGBA32, kStyleBlue), NewTexture(4, 4, kTexFormatRGBA32, kStyleYellow),
                                       NewTexture(4, 4, kTexFormatRGBA32, kStyleWhite)});
    MonoObject* content = NewContent("");
    // Differs from 0, which stands for no hot control, and from the 7 used as another control's
    // ID.
    const int controlID = 42;
    struct Case
    {
        const char* name;
        Vector2f mouse;
        int hot;
        bool on;
        std::array<int, 4> color;
        // Goes by the mouse position alone: with another control hot the background stays normal,
        // yet the mouse still counts as used.
        bool mouseUsed;
    } const cases[] = {
        {"mouse outside", Vector2f(-50, -50), 0, false, kStyleRed, false},
        {"mouse inside, nothing hot", Vector2f(15, 15), 0, false, kStyleGreen, true},
        {"mouse inside, another control hot", Vector2f(15, 15), 7, false, kStyleRed, true},
        {"mouse inside, this control hot", Vector2f(15, 15), controlID, false, kStyleBlue, true},
        {"on, mouse outside", Vector2f(-50, -50), 0, true, kStyleWhite, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GUIState& state = GetGUIState();
        GetGUIIDState().hotControl = c.hot;
        // Cleared for every case, or the mark left by one with the mouse inside would show up in
        // the next.
        state.mouseUsed = 0;
        // The native pointer is itself a value argument, so the call gets the address of this
        // variable. Internal_Draw differs in that its record carries the pointer.
        void* style = &m_Style;
        Rectf rect(8, 10, 20, 16);
        // A copy that is not const, since arguments are passed as void*.
        int id = controlID;
        MonoBoolean on = c.on ? 1 : 0;
        std::string raised;
        Repaint(c.mouse, [&] { raised = CallStyle("Internal_Draw2", {&style, &rect, content, &id, &on}); });
        ASSERT_EQ(raised, "");
        ExpectColor(GUIPixel(18, 18), c.color, 3);
        ExpectColor(GUIPixel(30, 18), kStyleBlack, 3);
        EXPECT_EQ(state.mouseUsed != 0, c.mouseUsed);
    }
    // The next case runs on the same GUI state. When an ASSERT leaves the loop early, TearDown
    // does this instead.
    GetGUIIDState().hotControl = 0;
}

// Internal_DrawWithTextSelection with keyboard focus draws the selection under the text; with
// the composition flag the range is underlined and the selection collapses to a cursor at the
// last index; without focus neither is drawn. Internal_DrawCursor draws a cursor line at the
// character's position.
void GUIStyleDrawBindingTest::TheSelectionTheCompositionAndTheCursor()
{
    m_Style.m_Font = m_Font->GetInstanceID();
    // Red text, magenta selection and cyan cursor are told apart by colour alone, so one scan per
    // colour over the whole rect is enough.
    m_Style.m_States[GUIStyle::kNormal].textColor = ColorRGBAf(1, 0, 0, 1);
    m_Style.Padding() = RectOffset {2, 2, 2, 2};
    MonoObject* content = NewContent("abcd");
    const Rectf rect(4, 8, 56, 24);
    const ColorRGBAf magenta(1, 0, 1, 1), cyan(0, 1, 1, 1);
    struct Case
    {
        const char* name;
        // The last case sets composition without focus, which shows that the focus flag governs
        // both.
        int focus, composition;
        bool selection, cursor, underline;
    } const cases[] = {
        {"focus: the selection", 1, 0, true, false, false},
        {"focus and composition: underline, then a cursor at the last index", 1, 1, false, true, true},
        {"no focus: neither", 0, 1, false, false, false},
    };
    // A native twin of the managed content, used to ask the style where the characters lie.
    GUIContent native;
    native.text = UTF16String("abcd");
    const float lineHeight = m_Style.GetLineHeight();
    // With a height of zero the cursor scan further down would cover no pixels and could find
    // nothing.
    ASSERT_GT(lineHeight, 0.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // 1 and 3 are the ends of the range. The cursor colour comes before the selection colour,
        // and the three zeros are hover, active and on.
        GUIStyleDrawWithTextSelectionArguments arguments = {&m_Style, rect, 1, 3, cyan, magenta, 0, 0, 0, c.focus, c.composition};
        std::string raised;
        Repaint(Vector2f(-100, -100), [&] { raised = CallStyle("Internal_DrawWithTextSelection", {content, &arguments}); });
        ASSERT_EQ(raised, "");
        EXPECT_TRUE(AnyPixelOf(4, 8, 56, 24, kStyleRed)) << "the text";
        EXPECT_EQ(AnyPixelOf(4, 8, 56, 24, kStyleMagenta), c.selection);
        EXPECT_EQ(AnyPixelOf(4, 8, 56, 24, kStyleCyan), c.cursor);
        // The underline lies under the glyphs, at the bottom of the line, between indices 1 and 3.
        const Vector2f from = m_Style.GetCursorPixelPosition(rect, native, 1);
        const Vector2f to = m_Style.GetCursorPixelPosition(rect, native, 3);
        // With the line's top at 10 and a height of 20 this is 10 + 19 - 1 = 28, the row just
        // above the bottom of the line.
        const int underlineY = static_cast<int>(from.y + 0.95f * lineHeight - 1.0f);
        // The underline has the text's own colour, so the check needs a row that no glyph covers.
        // One pixel is left out at each end: from 10 to 30, it reads 11 to 28.
        EXPECT_EQ(AnyPixelOf(static_cast<int>(from.x) + 1, underlineY, static_cast<int>(to.x - from.x) - 2, 1, kStyleRed), c.underline);
    }

    // The cursor form: a line in the cursor colour at index 2, nowhere else.
    const Vector2f at = m_Style.GetCursorPixelPosition(rect, native, 2);
    void* style = &m_Style;
    Rectf position = rect;
    int index = 2;
    ColorRGBAf color = cyan;
    std::string raised;
    Repaint(Vector2f(-100, -100), [&] { raised = CallStyle("Internal_DrawCursor", {&style, &position, content, &index, &color}); });
    ASSERT_EQ(raised, "");
    EXPECT_TRUE(AnyPixelOf(static_cast<int>(at.x), static_cast<int>(at.y), 1, static_cast<int>(lineHeight), kStyleCyan));
    // For a cursor at x 30 this reads columns 4 to 28. Column 29 is left out to allow for
    // rounding.
    EXPECT_FALSE(AnyPixelOf(4, 8, static_cast<int>(at.x) - 4 - 1, 24, kStyleCyan)) << "left of the cursor";
    // For the same cursor this reads columns 32 to 59, up to the rect's right edge at 4 + 56 = 60.
    EXPECT_FALSE(AnyPixelOf(static_cast<int>(at.x) + 2, 8, 60 - static_cast<int>(at.x) - 2, 24, kStyleCyan)) << "right of the cursor";
}
} // namespace

namespace
{
TEST_F(GUIStyleDrawBindingTest, StatesSelectionsAndCursorsReadBack)
{
    struct Case
    {
        const char* name;
        // The methods are public because a pointer to a protected base member can't be formed
        // through the base class's name in the class TEST_F derives.
        void (GUIStyleDrawBindingTest::*run)();
    } const cases[] = {
        {"the argument flags choose the state drawn", &GUIStyleDrawBindingTest::TheArgumentFlagsChooseTheStateDrawn},
        {"the control form follows the hot control and the mouse", &GUIStyleDrawBindingTest::TheControlFormFollowsTheHotControlAndTheMouse},
        {"the selection, the composition and the cursor", &GUIStyleDrawBindingTest::TheSelectionTheCompositionAndTheCursor},
    };
    // A failed ASSERT returns only from the method it is in, so the remaining cases still run.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Drops the backgrounds, font and padding of the case before. The textures themselves stay
        // until TearDown.
        m_Style = GUIStyle();
        (this->*c.run)();
    }
}
} // namespace
