// GUI styles drawn on the OpenGL ES 2.0 device (Mesa pbuffer) through the real path: the GUI's
// built-in clip shaders served as built-in resources, the clip texture, real Texture2D objects
// and a static font whose glyph cells are opaque; a native driver stands in for the scripts and
// draws a label with a background through the clip stack on a repaint, and a window with a
// button and a label through the windows. Pixels are read back.
#include "Runtime/IMGUI/Style/GUIStyle.h"

#include "External/quelvar/Library/ShaderCompiler.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Camera/RenderLayers/DrawGUITexture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/Text/TextMeshGenerator2.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/GfxDevice/Images/TextureFormat.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUIClipTextureTestHooks.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIRotatedTextures.h"
#include "Runtime/IMGUI/Style/GUIControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Camera/RenderLayers/GUITextureShaderTestSupport.h"
#include "tests/Runtime/Filters/Misc/TestFont.h"
#include "tests/Runtime/GfxDevice/GLES20DrawTestFixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
struct BuiltinShader
{
    int32_t localFileID;
    const char* name;
};
const BuiltinShader kShaders[] = {
    {9000, "Internal-GUITextureClip.shader"},
    {9001, "Internal-GUITextureClipText.shader"},
    {9002, "Internal-GUITexture.shader"},
};

class GUIStylePixelTest : public GLES20DrawTest
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        GLES20DrawTest::SetUp();
        if (HasFatalFailure())
            return;
        if (GetTimeManagerPtr() == nullptr)
            SetGameManager(kTimeManagerSlot,
                           static_cast<TimeManager*>(CreateObjectOfClass(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault)));
        static PathNamePersistentManager* const persistentManager = GetPersistentManager() == nullptr ? new PathNamePersistentManager(0, 2) : nullptr;
        (void)persistentManager;
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        if (!resources.AreAllResourcesAvailable())
            resources.RegisterBuiltinResources();
        // The shader objects at their built-in instance IDs, made for each test's device.
        for (const BuiltinShader& entry : kShaders)
        {
            const int32_t id = GetPersistentManager()->GetInstanceIDFromPathAndFileID(resources.GetResourcePath(), entry.localFileID);
            Shader* shader = CastToShader(CreateObjectOfClass(ClassID(Shader), id, kMemBaseObject, kCreateObjectDefault));
            ASSERT_NE(shader, nullptr);
            shader->SetText(ReadBuiltinShaderText(entry.name));
            ASSERT_TRUE(shader->IsSupported()) << entry.name;
            m_Shaders.push_back(shader);
        }
        ResetGUIClipTextureForTests();
        ASSERT_NE(GetGUIBlendMaterial(), nullptr);
        ASSERT_NE(GetGUITextMaterial(), nullptr);
        m_Objects.push_back(GetGUIClipTexture());

        if (GetScreenManager() == nullptr)
        {
            InitializeScreenManager();
            m_OwnScreen = true;
        }
        GetScreenManager()->SetSize(kSize, kSize);
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));

        // Opaque glyph cells: every glyph quad draws solid in the text colour.
        Texture2D* glyphs = NewTexture(128, 8, kTexFormatAlpha8, [](int, int) { return ColorRGBAf(1, 1, 1, 1); });
        m_Font->m_Texture = PPtr<Texture>(glyphs);
        style.m_Font = m_Font->GetInstanceID();
        TextMeshGenerator2::Flush();
        ClearTo(0, 0, 0, 1);
    }
    void TearDown() override
    {
        TextMeshGenerator2::Flush();
        for (Object* object : m_Objects)
            DeleteObjectWithLabel(object);
        ResetGUIClipTextureForTests();
        for (Shader* shader : m_Shaders)
            DeleteObjectWithLabel(shader);
        Shader::CleanupClass();
        Quelvar::InitShaderGlobals();
        if (m_OwnScreen)
            ReleaseScreenManager();
        GLES20DrawTest::TearDown();
    }

    template<class Texel>
    Texture2D* NewTexture(int w, int h, int format, Texel texel)
    {
        Texture2D* texture = CreateTexture2DFromCode(kAfterLoadFromCode, kMemBaseObject);
        m_Objects.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(w, h, format, 0));
        texture->SetFilterMode(0);
        texture->SetWrapMode(1);
        std::vector<ColorRGBAf> colors;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                colors.push_back(texel(x, y));
        EXPECT_TRUE(texture->SetPixels(0, 0, w, h, static_cast<int>(colors.size()), colors.data()));
        texture->Apply(false, false);
        return texture;
    }

    // GUI pixel (x, y downwards) read back.
    std::array<uint8_t, 4> GUIPixel(int x, int y) { return ReadPixel(x, kSize - 1 - y); }

    // The native driver: one repaint with the clip stack around the drawing.
    template<class Draw>
    void Repaint(Draw draw)
    {
        state.GetEvent().type = InputEvent::kRepaint;
        state.GetEvent().mousePosition = Vector2f(-100, -100);
        GUIClip::BeginOnGUI(state);
        draw();
        GUIClip::EndOnGUI(state);
    }

public:
    // The cases: one device for all of them, since the global clip texture binding keeps links
    // into the device's built-in values for the life of the process.
    void ALabelWithABackgroundAndText();
    void AClipMovesAndMasksItsContent();
    void TextInAClipIsCutAtTheClipsEdges();
    void GUITextDrawsSubmeshZeroOnlyAndRestoresTheMatrices();
    void AWindowWithAButtonAndALabel();
    void RotatedTexturesLandWhereTheRotatedMatrixPutsThem();
    void TextureRectsInOneDrawMatchThemDrawnOneByOne();

protected:
    // Whether any GUI pixel of the rect (x, y, width, height) has this colour.
    bool AnyPixelOf(int x0, int y0, int width, int height, std::array<int, 4> color)
    {
        for (int y = y0; y < y0 + height; ++y)
            for (int x = x0; x < x0 + width; ++x)
            {
                const std::array<uint8_t, 4> p = GUIPixel(x, y);
                if (std::abs(p[0] - color[0]) <= 3 && std::abs(p[1] - color[1]) <= 3 && std::abs(p[2] - color[2]) <= 3)
                    return true;
            }
        return false;
    }

    // The windows' native driver: a window function runs windowContents; a window style is the
    // address of a native style.
    static void CallWindow(ScriptingObjectPtr, int, ScriptingObjectPtr, bool, float, float, ScriptingObjectPtr)
    {
        if (s_WindowTest != nullptr && s_WindowTest->windowContents)
            s_WindowTest->windowContents();
    }
    static void DrawWindowStyle(GUIState& state, ScriptingObjectPtr style, const Rectf& rect, const GUIContent& content, bool isHover,
                                bool isActive, bool on, bool hasKeyboardFocus)
    {
        reinterpret_cast<const GUIStyle*>(style)->Draw(state, rect, content, isHover, isActive, on, hasKeyboardFocus);
    }
    static inline GUIStylePixelTest* s_WindowTest = nullptr;
    std::function<void()> windowContents;

    TestFont m_Font;
    GUIState state;
    GUIStyle style;
    std::vector<Shader*> m_Shaders;
    std::vector<Object*> m_Objects;
    bool m_OwnScreen = false;
};

// A label "ab" on a blue nine-sliced background, red text: the background fills its rect, the
// glyph quads lie where the layout puts them, the rest stays clear.
void GUIStylePixelTest::ALabelWithABackgroundAndText()
{
    // 4 x 4 texels: a green one-texel frame around a blue middle.
    Texture2D* background = NewTexture(4, 4, kTexFormatRGBA32, [](int x, int y) {
        const bool frame = x == 0 || y == 0 || x == 3 || y == 3;
        return frame ? ColorRGBAf(0, 1, 0, 1) : ColorRGBAf(0, 0, 1, 1);
    });
    style.m_States[GUIStyle::kNormal].background = background->GetInstanceID();
    style.m_States[GUIStyle::kNormal].textColor = ColorRGBAf(1, 0, 0, 1);
    style.Border() = {1, 1, 1, 1};
    style.Padding() = {4, 4, 4, 4};
    GUIContent content;
    content.text = UTF16String("ab");
    const Rectf rect(8, 10, 40, 28);
    Repaint([&] { IMGUI::DoLabel(state, rect, content, style); });

    // Where the layout puts the first glyph: its quad in the text rect at the padded corner.
    TextMeshGenerator2* generator = style.GetGenerator(rect, content);
    ASSERT_NE(generator, nullptr);
    const std::vector<TextVertex>& vertices = generator->GetGeometry().vertices;
    ASSERT_GE(vertices.size(), 8u);
    Rectf imageRect, textRect;
    Vector2f size;
    GUIStyle::CalcContentRects(Rectf(12, 14, 32, 20), Vector2f(0, 0),
                               Vector2f(generator->GetTextRect().width, generator->GetTextRect().height), 0, 0, Vector2f(0, 0), imageRect,
                               textRect, size);
    const Vector2f offset = generator->GetTextOffset(textRect);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int i = 0; i < 4; ++i)
    {
        minX = std::min(minX, vertices[i].position.x + offset.x);
        maxX = std::max(maxX, vertices[i].position.x + offset.x);
        minY = std::min(minY, vertices[i].position.y + offset.y);
        maxY = std::max(maxY, vertices[i].position.y + offset.y);
    }
    const int glyphX = static_cast<int>((minX + maxX) / 2), glyphY = static_cast<int>((minY + maxY) / 2);
    ASSERT_GT(maxX - minX, 2.0f);

    struct Sample
    {
        const char* name;
        int x, y;
        std::array<int, 4> color;
    } const samples[] = {
        {"background frame, left", 8, 24, {0, 255, 0, 255}},
        {"background frame, bottom", 30, 37, {0, 255, 0, 255}},
        {"background middle", 40, 34, {0, 0, 255, 255}},
        {"first glyph", glyphX, glyphY, {255, 0, 0, 255}},
        {"left of the background", 7, 24, {0, 0, 0, 255}},
        {"right of the background", 48, 24, {0, 0, 0, 255}},
        {"below the background", 30, 38, {0, 0, 0, 255}},
    };
    for (const Sample& s : samples)
    {
        SCOPED_TRACE(s.name);
        ExpectColor(GUIPixel(s.x, s.y), s.color, 3);
    }
}

// Inside a clip, the clip texture masks what lies outside the clip's visible rect, and local
// coordinates are the clip's own.
void GUIStylePixelTest::AClipMovesAndMasksItsContent()
{
    Texture2D* white = NewTexture(4, 4, kTexFormatRGBA32, [](int, int) { return ColorRGBAf(1, 1, 1, 1); });
    style.m_States[GUIStyle::kNormal].background = white->GetInstanceID();
    GUIContent content;
    Repaint([&] {
        GUIClip::Push(state, Rectf(16, 16, 32, 32), Vector2f(0, 0), Vector2f(0, 0), false);
        // Local (-8, -8) - (24, 24): cut to the clip's (0, 0) - (24, 24), in GUI pixels 16 .. 40.
        style.Draw(state, Rectf(-8, -8, 32, 32), content, false, false, false, false);
        GUIClip::Pop(state);
    });
    struct Sample
    {
        const char* name;
        int x, y;
        std::array<int, 4> color;
    } const samples[] = {
        {"inside", 20, 20, {255, 255, 255, 255}},
        {"last pixel inside", 39, 39, {255, 255, 255, 255}},
        {"left of the clip", 12, 20, {0, 0, 0, 255}},
        {"above the clip", 20, 12, {0, 0, 0, 255}},
        {"past the rect", 41, 41, {0, 0, 0, 255}},
    };
    for (const Sample& s : samples)
    {
        SCOPED_TRACE(s.name);
        ExpectColor(GUIPixel(s.x, s.y), s.color, 3);
    }
}

// Text placed well inside a pushed clip (its layout origin far from the clip's corner): the
// clip masks it at the clip's own right and bottom edges, not nearer. Every GUI pixel is
// compared with what the glyph quads (opaque cells) and the clip's visible rect give; pixels
// within a pixel of an edge are left out.
void GUIStylePixelTest::TextInAClipIsCutAtTheClipsEdges()
{
    style.m_States[GUIStyle::kNormal].textColor = ColorRGBAf(1, 0, 0, 1);
    GUIContent content;
    content.text = UTF16String("abcd");
    const Rectf rect(12, 6, 60, 24); // clip-local
    TextMeshGenerator2* generator = style.GetGenerator(rect, content);
    ASSERT_NE(generator, nullptr);
    Rectf imageRect, textRect;
    Vector2f size;
    GUIStyle::CalcContentRects(rect, Vector2f(0, 0), Vector2f(generator->GetTextRect().width, generator->GetTextRect().height), 0, 0,
                               Vector2f(0, 0), imageRect, textRect, size);
    const Vector2f offset = generator->GetTextOffset(textRect);
    ASSERT_GT(offset.x, 8.0f);
    const std::vector<TextVertex>& vertices = generator->GetGeometry().vertices;
    ASSERT_GE(vertices.size(), 16u);
    std::vector<Rectf> quads; // clip-local
    for (int glyph = 0; glyph < 4; ++glyph)
    {
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (int i = 0; i < 4; ++i)
        {
            const Vector3f& p = vertices[glyph * 4 + i].position;
            minX = std::min(minX, p.x + offset.x);
            maxX = std::max(maxX, p.x + offset.x);
            minY = std::min(minY, p.y + offset.y);
            maxY = std::max(maxY, p.y + offset.y);
        }
        quads.push_back(Rectf(minX, minY, maxX - minX, maxY - minY));
    }
    // The clip's right edge runs through the third glyph, its bottom edge through every glyph.
    const float clipWidth = 38;
    const float clipHeight = std::floor(quads[0].y + quads[0].height / 2);
    ASSERT_LT(quads[2].x + 2, clipWidth);
    ASSERT_GT(quads[2].x + quads[2].width - 2, clipWidth);
    ASSERT_GT(clipHeight, quads[0].y + 2);
    const Vector2f clipAt(4, 10);
    Repaint([&] {
        GUIClip::Push(state, Rectf(clipAt.x, clipAt.y, clipWidth, clipHeight), Vector2f(0, 0), Vector2f(0, 0), false);
        IMGUI::DoLabel(state, rect, content, style);
        GUIClip::Pop(state);
    });

    std::vector<uint8_t> frame(kSize * kSize * 4);
    ASSERT_TRUE(m_Device->CaptureScreenshot(0, 0, kSize, kSize, frame.data()));
    // Distance of a point into a rect (negative outside).
    const auto depth = [](const Rectf& r, float x, float y) {
        return std::min(std::min(x - r.x, r.x + r.width - x), std::min(y - r.y, r.y + r.height - y));
    };
    const Rectf visible(0, 0, clipWidth, clipHeight);
    int drawn = 0, wrong = 0;
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            const float lx = x + 0.5f - clipAt.x, ly = y + 0.5f - clipAt.y;
            float inGlyph = -1e9f;
            for (const Rectf& q : quads)
                inGlyph = std::max(inGlyph, depth(q, lx, ly));
            const float inside = std::min(inGlyph, depth(visible, lx, ly));
            if (std::fabs(inside) < 1.0f)
                continue;
            const uint8_t* p = &frame[((kSize - 1 - y) * kSize + x) * 4];
            const bool red = p[0] > 128 && p[1] < 64 && p[2] < 64;
            const bool black = p[0] < 64 && p[1] < 64 && p[2] < 64;
            if (inside > 0 ? !red : !black)
            {
                if (++wrong <= 5)
                    ADD_FAILURE() << "GUI pixel (" << x << ", " << y << ") is (" << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2]) << "), expected "
                                  << (inside > 0 ? "the text" : "clear");
            }
            drawn += inside > 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(drawn, 0);
}
} // namespace

namespace
{
// Quads drawn in one call by DrawGUITexturesRotated against the same quads each drawn the
// general way, under the GUI matrix rotated about its pivot (as RotateAroundPivot makes it) and
// the projection the clip stack gives the device: every GUI pixel the same, for lines (1 high,
// fractional lengths, all quadrants), thicker quads turned about an inner point, inside a clip
// group, inside a group cut by its parent, under a scaled GUI matrix and under one with a
// perspective part (drawn quad by quad). The GUI matrix is left exactly as it was.
void GUIStylePixelTest::RotatedTexturesLandWhereTheRotatedMatrixPutsThem()
{
    Texture2D* white = NewTexture(1, 1, kTexFormatRGBA32, [](int, int) { return ColorRGBAf(1, 1, 1, 1); });
    const std::vector<GUIRotatedQuad> quads = {
        {Rectf(10, 10, 56.5685f, 1), 45.0f, Vector2f(10, 10)},
        {Rectf(30, 5, 25.4951f, 1), 11.3099f, Vector2f(30, 5)},
        {Rectf(50, 50, 30.4138f, 1), 189.4623f, Vector2f(50, 50)},
        {Rectf(8, 56, 44.7214f, 1), -63.4349f, Vector2f(8, 56)},
        {Rectf(40, 30, 18.0278f, 1), 123.6901f, Vector2f(40, 30)},
        {Rectf(20, 30, 20, 3), 33.7f, Vector2f(26, 31)},
        {Rectf(33, 40, 12, 5), 300.25f, Vector2f(35.5f, 41.25f)},
    };
    struct Setting
    {
        const char* name;
        bool group;
        Rectf groupRect;
        float scale;
        float perspective; // the matrix's (3, 0): w grows with x
    } const settings[] = {
        {"no group", false, Rectf(), 1.0f, 0.0f},
        {"inside a group", true, Rectf(3, 4, 50, 40), 1.0f, 0.0f},
        {"inside a group cut by its parent", true, Rectf(-6, -5, 60, 50), 1.0f, 0.0f},
        {"under a scaled matrix", false, Rectf(), 0.75f, 0.0f},
        {"under a matrix with a perspective part", false, Rectf(), 1.0f, 0.004f},
    };
    const auto readAll = [&] {
        std::vector<std::array<uint8_t, 4>> pixels;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                pixels.push_back(GUIPixel(x, y));
        return pixels;
    };
    for (const Setting& setting : settings)
    {
        SCOPED_TRACE(setting.name);
        Matrix4x4f scaled;
        scaled.SetScale(Vector3f(setting.scale, setting.scale, 1.0f));
        scaled.Get(3, 0) = setting.perspective;
        ClearTo(0, 0, 0, 1);
        Repaint([&] {
            GUIClip::SetMatrix(state, scaled);
            for (const GUIRotatedQuad& quad : quads)
            {
                const GUIClipEntry& top = state.clip.stack.back();
                const Vector2f pivot(quad.pivot.x + top.scrollOffset.x + top.screenRect.x, quad.pivot.y + top.scrollOffset.y + top.screenRect.y);
                GUIClip::SetMatrix(state, CalcGUIRotatedMatrix(scaled, pivot, quad.angle));
                // The rect inside the group, at the same place in GUI space.
                Rectf rect = quad.rect;
                if (setting.group)
                {
                    GUIClip::Push(state, setting.groupRect, Vector2f(0, 0), Vector2f(0, 0), false);
                    const GUIClipEntry& group = state.clip.stack.back();
                    rect.x -= group.screenRect.x + group.scrollOffset.x;
                    rect.y -= group.screenRect.y + group.scrollOffset.y;
                }
                DrawGUITexture(rect, white, Rectf(0, 0, 1, 1), 0, 0, 0, 0, ColorRGBA32(128, 128, 128, 128), nullptr);
                if (setting.group)
                    GUIClip::Pop(state);
                GUIClip::SetMatrix(state, scaled);
            }
        });
        const std::vector<std::array<uint8_t, 4>> oneByOne = readAll();
        int lit = 0;
        for (const std::array<uint8_t, 4>& p : oneByOne)
            lit += p[0] > 128;
        EXPECT_GT(lit, 120) << "the quads drawn the general way cover too little to compare";

        ClearTo(0, 0, 0, 1);
        Matrix4x4f after;
        Repaint([&] {
            GUIClip::SetMatrix(state, scaled);
            if (setting.group)
                GUIClip::Push(state, setting.groupRect, Vector2f(0, 0), Vector2f(0, 0), false);
            // In the group the quads' rects and pivots are local to it.
            std::vector<GUIRotatedQuad> local = quads;
            if (setting.group)
            {
                const GUIClipEntry& top = state.clip.stack.back();
                for (GUIRotatedQuad& quad : local)
                {
                    const float dx = top.screenRect.x + top.scrollOffset.x, dy = top.screenRect.y + top.scrollOffset.y;
                    quad.rect.x -= dx;
                    quad.rect.y -= dy;
                    quad.pivot.x -= dx;
                    quad.pivot.y -= dy;
                }
            }
            DrawGUITexturesRotated(state, white, local.data(), local.size());
            after = GUIClip::GetMatrix(state);
            if (setting.group)
                GUIClip::Pop(state);
        });
        const std::vector<std::array<uint8_t, 4>> together = readAll();
        int differing = 0;
        std::string first;
        for (size_t i = 0; i < together.size(); ++i)
            if (together[i] != oneByOne[i] && differing++ == 0)
                first = "first at (" + std::to_string(i % kSize) + ", " + std::to_string(i / kSize) + ")";
        int litTogether = 0;
        for (const std::array<uint8_t, 4>& p : together)
            litTogether += p[0] > 128;
        EXPECT_EQ(differing, 0) << first << "; lit " << lit << " one by one, " << litTogether << " together";
        EXPECT_EQ(std::memcmp(after.GetPtr(), scaled.GetPtr(), sizeof(float) * 16), 0) << "the GUI matrix changed";
    }
}

// Parts of one texture drawn by DrawGUITextureRects in one draw against each drawn alone by
// DrawGUITexture: every GUI pixel the same, overlaps keeping the later quad on top, for whole
// and partial sources, a mirrored quad (negative width) and fractional rects that snap.
void GUIStylePixelTest::TextureRectsInOneDrawMatchThemDrawnOneByOne()
{
    // 4 x 4 texels, each its own colour.
    Texture2D* texels = NewTexture(4, 4, kTexFormatRGBA32, [](int x, int y) { return ColorRGBAf(x / 3.0f, y / 3.0f, (x + y) % 2, 1); });
    const std::vector<GUITextureRect> rects = {
        {Rectf(2, 3, 20, 16), Rectf(0, 0, 1, 1)},
        {Rectf(12, 10, 24, 24), Rectf(0.25f, 0.25f, 0.5f, 0.5f)},
        {Rectf(50, 4, -12, 30), Rectf(0, 0.5f, 0.75f, 0.5f)},
        {Rectf(30.4f, 40.6f, 17.3f, 9.5f), Rectf(0.5f, 0, 0.5f, 1)},
        {Rectf(8, 30, 40, 6), Rectf(0, 0.75f, 1, 0.25f)},
    };
    const auto readAll = [&] {
        std::vector<std::array<uint8_t, 4>> pixels;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                pixels.push_back(GUIPixel(x, y));
        return pixels;
    };
    ClearTo(0, 0, 0, 1);
    Repaint([&] {
        for (const GUITextureRect& rect : rects)
            DrawGUITexture(rect.screenRect, texels, rect.sourceRect, 0, 0, 0, 0, ColorRGBA32(128, 128, 128, 128), nullptr);
    });
    const std::vector<std::array<uint8_t, 4>> oneByOne = readAll();
    int lit = 0;
    for (const std::array<uint8_t, 4>& p : oneByOne)
        lit += p[0] + p[1] + p[2] > 0;
    EXPECT_GT(lit, 600) << "the quads drawn one by one cover too little to compare";
    ClearTo(0, 0, 0, 1);
    Repaint([&] { DrawGUITextureRects(rects.data(), rects.size(), texels); });
    const std::vector<std::array<uint8_t, 4>> together = readAll();
    int differing = 0;
    std::string first;
    for (size_t i = 0; i < together.size(); ++i)
        if (together[i] != oneByOne[i] && differing++ == 0)
            first = "first at (" + std::to_string(i % kSize) + ", " + std::to_string(i / kSize) + ")";
    EXPECT_EQ(differing, 0) << first;
}

TEST_F(GUIStylePixelTest, LabelsBackgroundsClipsAndTextReadBack)
{
    struct Case
    {
        const char* name;
        void (GUIStylePixelTest::*run)();
    } const cases[] = {
        {"a label with a background and text", &GUIStylePixelTest::ALabelWithABackgroundAndText},
        {"a clip moves and masks its content", &GUIStylePixelTest::AClipMovesAndMasksItsContent},
        {"text in a clip is cut at the clip's edges", &GUIStylePixelTest::TextInAClipIsCutAtTheClipsEdges},
        {"text draws submesh 0 only and restores the matrices", &GUIStylePixelTest::GUITextDrawsSubmeshZeroOnlyAndRestoresTheMatrices},
        {"a window with a button and a label", &GUIStylePixelTest::AWindowWithAButtonAndALabel},
        {"rotated textures land where the rotated GUI matrix puts them", &GUIStylePixelTest::RotatedTexturesLandWhereTheRotatedMatrixPutsThem},
        {"texture rects in one draw match them drawn one by one", &GUIStylePixelTest::TextureRectsInOneDrawMatchThemDrawnOneByOne},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        style = GUIStyle();
        style.m_Font = m_Font->GetInstanceID();
        TextMeshGenerator2::Flush();
        ClearTo(0, 0, 0, 1);
        (this->*c.run)();
    }
}

// The text draw renders material slot 0 only: a glyph a material tag moves to slot 1 stays
// undrawn. The device's view and world matrices are those of before the draw.
void GUIStylePixelTest::GUITextDrawsSubmeshZeroOnlyAndRestoresTheMatrices()
{
    style.m_States[GUIStyle::kNormal].textColor = ColorRGBAf(1, 1, 0, 1);
    style.m_RichText = true;
    GUIContent content;
    content.text = UTF16String("a<material=1>b</material>c");
    const Rectf rect(4, 4, 56, 30);
    Matrix4x4f viewBefore, worldBefore;
    Matrix4x4f viewAfter, worldAfter;
    Repaint([&] {
        Matrix4x4f world;
        world.SetTranslate(Vector3f(0, 0, 0.5f));
        m_Device->SetWorldMatrix(world);
        CopyMatrix4x4Scalar(viewBefore.GetPtr(), m_Device->GetViewMatrix());
        CopyMatrix4x4Scalar(worldBefore.GetPtr(), m_Device->GetWorldMatrix());
        IMGUI::DoLabel(state, rect, content, style);
        CopyMatrix4x4Scalar(viewAfter.GetPtr(), m_Device->GetViewMatrix());
        CopyMatrix4x4Scalar(worldAfter.GetPtr(), m_Device->GetWorldMatrix());
    });
    EXPECT_TRUE(CompareMatricesApproximately(viewAfter, viewBefore, 1e-6f));
    EXPECT_TRUE(CompareMatricesApproximately(worldAfter, worldBefore, 1e-6f));

    // The centres of the three glyph quads, from the layout.
    TextMeshGenerator2* generator = style.GetGenerator(rect, content);
    ASSERT_NE(generator, nullptr);
    const Vector2f offset = generator->GetTextOffset(rect);
    const std::vector<TextVertex>& vertices = generator->GetGeometry().vertices;
    const auto centre = [&](int glyph) {
        float x = 0, y = 0;
        for (int i = 0; i < 4; ++i)
        {
            x += vertices[glyph * 4 + i].position.x / 4;
            y += vertices[glyph * 4 + i].position.y / 4;
        }
        return std::array<int, 2>{static_cast<int>(x + offset.x), static_cast<int>(y + offset.y)};
    };
    // Characters of the markup have vertices too; the glyphs are the first, the one after the
    // opening tag and the one after the closing tag.
    const int opening = static_cast<int>(std::string("a<material=1>").size());
    const int closing = opening + 1 + static_cast<int>(std::string("</material>").size());
    ASSERT_GE(vertices.size(), static_cast<size_t>((closing + 1) * 4));
    const std::array<int, 2> a = centre(0), b = centre(opening), c = centre(closing);
    EXPECT_GT(b[0], a[0] + 5);
    EXPECT_GT(c[0], b[0] + 5);
    ExpectColor(GUIPixel(a[0], a[1]), {255, 255, 0, 255}, 3);
    ExpectColor(GUIPixel(b[0], b[1]), {0, 0, 0, 255}, 3);
    ExpectColor(GUIPixel(c[0], c[1]), {255, 255, 0, 255}, 3);
}
} // namespace

namespace
{
// A window registered by a native driver standing in for a script: the layout pass runs its
// function once, the repaint draws its grey background with a white title and, inside the
// window's clip, a button (blue, red text "ab") and a label (green) at window-local places.
void GUIStylePixelTest::AWindowWithAButtonAndALabel()
{
    FakeScriptingBridge bridge;   // the window's weak handles of its function and style
    static constexpr GUIWindowCallbacks kDriver = {&CallWindow, &DrawWindowStyle};
    SetGUIWindowCallbacks(&kDriver);
    s_WindowTest = this;

    Texture2D* grey = NewTexture(4, 4, kTexFormatRGBA32, [](int, int) { return ColorRGBAf(0.5f, 0.5f, 0.5f, 1); });
    Texture2D* blue = NewTexture(4, 4, kTexFormatRGBA32, [](int, int) { return ColorRGBAf(0, 0, 1, 1); });
    Texture2D* green = NewTexture(4, 4, kTexFormatRGBA32, [](int, int) { return ColorRGBAf(0, 1, 0, 1); });
    GUIStyle windowStyle;
    windowStyle.m_Font = m_Font->GetInstanceID();
    windowStyle.m_States[GUIStyle::kNormal].background = grey->GetInstanceID();
    windowStyle.m_States[GUIStyle::kNormal].textColor = ColorRGBAf(1, 1, 1, 1);
    windowStyle.m_States[GUIStyle::kOnNormal] = windowStyle.m_States[GUIStyle::kNormal];
    windowStyle.Padding() = {2, 2, 2, 2};
    style.m_States[GUIStyle::kNormal].background = blue->GetInstanceID();
    style.m_States[GUIStyle::kNormal].textColor = ColorRGBAf(1, 0, 0, 1);
    style.Padding() = {2, 2, 2, 2};
    GUIStyle labelStyle;
    labelStyle.m_Font = m_Font->GetInstanceID();
    labelStyle.m_States[GUIStyle::kNormal].background = green->GetInstanceID();

    GUIContent buttonText;
    buttonText.text = UTF16String("ab");
    GUIContent empty;
    int calls = 0;
    windowContents = [&] {
        ++calls;
        IMGUI::DoButton(state, Rectf(4, 16, 24, 16), buttonText, style);
        IMGUI::DoLabel(state, Rectf(32, 16, 20, 16), empty, labelStyle);
    };
    GUIContent title;
    title.text = UTF16String("W");
    const Rectf windowRect(4, 4, 56, 40);
    // One event: the window pass around the script's OnGUI, which registers the window.
    const auto event = [&](int type) {
        state.GetEvent().type = type;
        state.GetEvent().mousePosition = Vector2f(-100, -100);
        GUIWindows::BeginWindows(state, true);
        GUIClip::BeginOnGUI(state);
        GUIWindows::DoWindow(state, 1, windowRect, reinterpret_cast<ScriptingObjectPtr>(this), title,
                             reinterpret_cast<ScriptingObjectPtr>(&windowStyle), nullptr, false);
        GUIClip::EndOnGUI(state);
        GUIClip::BeginOnGUI(state);
        GUIWindows::EndWindows(state);
        GUIClip::EndOnGUI(state);
    };
    event(InputEvent::kLayout);
    EXPECT_EQ(calls, 1);
    event(InputEvent::kRepaint);
    EXPECT_EQ(calls, 2);

    struct Sample
    {
        const char* name;
        int x, y;
        std::array<int, 4> color;
    } const samples[] = {
        {"window background", 6, 42, {128, 128, 128, 255}},
        {"window background between the controls", 34, 30, {128, 128, 128, 255}},
        {"button background, window-local (5, 30)", 9, 34, {0, 0, 255, 255}},
        {"label, window-local (50, 30)", 54, 34, {0, 255, 0, 255}},
        {"left of the window", 3, 20, {0, 0, 0, 255}},
        {"below the window", 30, 44, {0, 0, 0, 255}},
        {"right of the window", 60, 20, {0, 0, 0, 255}},
    };
    for (const Sample& s : samples)
    {
        SCOPED_TRACE(s.name);
        ExpectColor(GUIPixel(s.x, s.y), s.color, 3);
    }
    EXPECT_TRUE(AnyPixelOf(8, 20, 24, 16, {255, 0, 0, 255})) << "the button's text";
    EXPECT_TRUE(AnyPixelOf(4, 4, 56, 12, {255, 255, 255, 255})) << "the window's title";
    EXPECT_FALSE(AnyPixelOf(0, 0, 64, 4, {255, 255, 255, 255})) << "nothing above the window";

    state.windows.reset();
    windowContents = nullptr;
    s_WindowTest = nullptr;
    SetGUIWindowCallbacks(nullptr);
}
} // namespace
