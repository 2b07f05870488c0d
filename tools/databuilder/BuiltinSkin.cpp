#include "tools/databuilder/BuiltinSkin.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PlaceholderObject.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageCodecs.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Logging.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace DataBuilder
{
    const char* const kBuiltinSkinStyleFields[kBuiltinSkinStyleCount] = {
        "m_Box", "m_Button", "m_Toggle", "m_Label", "m_TextField", "m_TextArea", "m_Window",
        "m_HorizontalSlider", "m_HorizontalSliderThumb", "m_VerticalSlider", "m_VerticalSliderThumb",
        "m_HorizontalScrollbar", "m_HorizontalScrollbarThumb", "m_HorizontalScrollbarLeftButton", "m_HorizontalScrollbarRightButton",
        "m_VerticalScrollbar", "m_VerticalScrollbarThumb", "m_VerticalScrollbarUpButton", "m_VerticalScrollbarDownButton",
        "m_ScrollView",
    };

    namespace
    {
        const char* const kSkinImagePrefix = "GameSkin/";

        // ---- The skin's styles ------------------------------------------------------------

        // The style names are the keys the skin's style cache registers them under; the slider
        // and scrollbar parts are their bar's key followed by the suffix the controls append.
        const char* const kStyleNames[kBuiltinSkinStyleCount] = {
            "box", "button", "toggle", "label", "textfield", "textarea", "window",
            "horizontalslider", "horizontalsliderthumb", "verticalslider", "verticalsliderthumb",
            "horizontalscrollbar", "horizontalscrollbarthumb", "horizontalscrollbarleftbutton", "horizontalscrollbarrightbutton",
            "verticalscrollbar", "verticalscrollbarthumb", "verticalscrollbarupbutton", "verticalscrollbardownbutton",
            "scrollview",
        };

        enum SkinStyle
        {
            kBox, kButton, kToggle, kLabel, kTextField, kTextArea, kWindow,
            kHorizontalSlider, kHorizontalSliderThumb, kVerticalSlider, kVerticalSliderThumb,
            kHorizontalScrollbar, kHorizontalScrollbarThumb, kHorizontalScrollbarLeftButton, kHorizontalScrollbarRightButton,
            kVerticalScrollbar, kVerticalScrollbarThumb, kVerticalScrollbarUpButton, kVerticalScrollbarDownButton,
            kScrollView,
        };

        // Text anchors and image positions of the records.
        constexpr int kUpperLeft = 0, kUpperCenter = 1, kMiddleCenter = 4;
        constexpr int kClipText = 1;

        const ColorRGBAf kText(0.9f, 0.9f, 0.9f, 1.0f);
        const ColorRGBAf kTextBright(1.0f, 1.0f, 1.0f, 1.0f);
        const ColorRGBAf kTextDim(0.75f, 0.75f, 0.75f, 1.0f);

        void SetOffset(RectOffset& offset, int left, int right, int top, int bottom)
        {
            offset = RectOffset {left, right, top, bottom};
        }

        void SetBackground(BuiltinSkinStyle& style, int state, const char* image, const ColorRGBAf& text)
        {
            style.backgrounds[state] = std::string(kSkinImagePrefix) + image;
            style.record.m_States[state].textColor = text;
        }

        void SetAllTextColors(BuiltinSkinStyle& style, const ColorRGBAf& text)
        {
            for (GUIStyleState& state : style.record.m_States)
                state.textColor = text;
        }

        // A bar or thumb drawn as its image only, with a fixed cross size.
        void MakeBarPart(BuiltinSkinStyle& style, bool horizontal, float thickness)
        {
            style.record.m_ImagePosition = GUIStyle::kImageOnly;
            if (horizontal)
                style.record.m_FixedHeight = thickness;
            else
            {
                style.record.m_FixedWidth = thickness;
                style.record.m_StretchWidth = false;
                style.record.m_StretchHeight = true;
            }
        }

        void SetThumbImages(BuiltinSkinStyle& style)
        {
            SetBackground(style, GUIStyle::kNormal, "slider thumb.png", kText);
            SetBackground(style, GUIStyle::kHover, "slidert humb hover.png", kText);
            SetBackground(style, GUIStyle::kActive, "slider thumb active.png", kText);
        }

        void SetTextFieldImages(BuiltinSkinStyle& style)
        {
            SetBackground(style, GUIStyle::kNormal, "textfield.png", kTextDim);
            SetBackground(style, GUIStyle::kHover, "textfield hover.png", kText);
            SetBackground(style, GUIStyle::kFocused, "textfield on.png", kTextBright);
            SetOffset(style.record.m_Offsets[GUIStyle::kBorder], 3, 3, 3, 3);
            SetOffset(style.record.m_Offsets[GUIStyle::kMargin], 4, 4, 4, 4);
            SetOffset(style.record.m_Offsets[GUIStyle::kPadding], 3, 3, 3, 3);
            style.record.m_TextClipping = kClipText;
        }

        BuiltinSkinDescription DescribeBuiltinSkin()
        {
            BuiltinSkinDescription skin;
            for (int i = 0; i < kBuiltinSkinStyleCount; ++i)
            {
                skin.styles[i].record.m_Name = kStyleNames[i];
                SetAllTextColors(skin.styles[i], kText);
            }

            BuiltinSkinStyle& box = skin.styles[kBox];
            SetBackground(box, GUIStyle::kNormal, "box.png", kTextDim);
            SetOffset(box.record.m_Offsets[GUIStyle::kBorder], 6, 6, 6, 6);
            SetOffset(box.record.m_Offsets[GUIStyle::kMargin], 4, 4, 4, 4);
            SetOffset(box.record.m_Offsets[GUIStyle::kPadding], 4, 4, 4, 4);
            box.record.m_Alignment = kUpperCenter;

            BuiltinSkinStyle& button = skin.styles[kButton];
            SetBackground(button, GUIStyle::kNormal, "button.png", kText);
            SetBackground(button, GUIStyle::kHover, "button hover.png", kTextBright);
            SetBackground(button, GUIStyle::kActive, "button active.png", kText);
            SetBackground(button, GUIStyle::kOnNormal, "button on.png", kTextBright);
            SetBackground(button, GUIStyle::kOnHover, "button on hover.png", kTextBright);
            SetBackground(button, GUIStyle::kOnActive, "button active.png", kText);
            SetOffset(button.record.m_Offsets[GUIStyle::kBorder], 6, 6, 4, 4);
            SetOffset(button.record.m_Offsets[GUIStyle::kMargin], 4, 4, 4, 4);
            SetOffset(button.record.m_Offsets[GUIStyle::kPadding], 6, 6, 3, 3);
            button.record.m_Alignment = kMiddleCenter;

            BuiltinSkinStyle& toggle = skin.styles[kToggle];
            SetBackground(toggle, GUIStyle::kNormal, "toggle.png", kText);
            SetBackground(toggle, GUIStyle::kHover, "toggle hover.png", kTextBright);
            SetBackground(toggle, GUIStyle::kActive, "toggle active.png", kText);
            SetBackground(toggle, GUIStyle::kOnNormal, "toggle on.png", kText);
            SetBackground(toggle, GUIStyle::kOnHover, "toggle on hover.png", kTextBright);
            SetBackground(toggle, GUIStyle::kOnActive, "toggle on active.png", kText);
            SetOffset(toggle.record.m_Offsets[GUIStyle::kBorder], 14, 0, 14, 0);
            SetOffset(toggle.record.m_Offsets[GUIStyle::kMargin], 4, 4, 4, 4);
            SetOffset(toggle.record.m_Offsets[GUIStyle::kPadding], 15, 0, 3, 0);
            SetOffset(toggle.record.m_Offsets[GUIStyle::kOverflow], -1, 0, -4, 0);
            toggle.record.m_Alignment = kUpperLeft;

            BuiltinSkinStyle& label = skin.styles[kLabel];
            SetOffset(label.record.m_Offsets[GUIStyle::kPadding], 3, 3, 3, 3);
            SetOffset(label.record.m_Offsets[GUIStyle::kMargin], 4, 4, 4, 4);
            label.record.m_WordWrap = true;

            SetTextFieldImages(skin.styles[kTextField]);
            SetTextFieldImages(skin.styles[kTextArea]);
            skin.styles[kTextArea].record.m_WordWrap = true;

            BuiltinSkinStyle& window = skin.styles[kWindow];
            SetBackground(window, GUIStyle::kNormal, "window.png", kText);
            SetBackground(window, GUIStyle::kOnNormal, "window on.png", kTextBright);
            SetOffset(window.record.m_Offsets[GUIStyle::kBorder], 8, 8, 18, 8);
            SetOffset(window.record.m_Offsets[GUIStyle::kPadding], 8, 8, 20, 8);
            window.record.m_Alignment = kUpperCenter;
            window.record.m_ContentOffset = Vector2f(0, -18);

            BuiltinSkinStyle& hSlider = skin.styles[kHorizontalSlider];
            SetBackground(hSlider, GUIStyle::kNormal, "horizontalslider.png", kText);
            SetOffset(hSlider.record.m_Offsets[GUIStyle::kBorder], 3, 3, 0, 0);
            SetOffset(hSlider.record.m_Offsets[GUIStyle::kMargin], 4, 4, 4, 4);
            SetOffset(hSlider.record.m_Offsets[GUIStyle::kPadding], -1, -1, 0, 0);
            MakeBarPart(hSlider, true, 12);

            BuiltinSkinStyle& hThumb = skin.styles[kHorizontalSliderThumb];
            SetThumbImages(hThumb);
            SetOffset(hThumb.record.m_Offsets[GUIStyle::kBorder], 4, 4, 0, 0);
            SetOffset(hThumb.record.m_Offsets[GUIStyle::kPadding], 7, 7, 0, 0);
            MakeBarPart(hThumb, true, 12);

            BuiltinSkinStyle& vSlider = skin.styles[kVerticalSlider];
            SetBackground(vSlider, GUIStyle::kNormal, "verticalslider.png", kText);
            SetOffset(vSlider.record.m_Offsets[GUIStyle::kBorder], 0, 0, 3, 3);
            SetOffset(vSlider.record.m_Offsets[GUIStyle::kMargin], 4, 4, 4, 4);
            SetOffset(vSlider.record.m_Offsets[GUIStyle::kPadding], 0, 0, -1, -1);
            MakeBarPart(vSlider, false, 12);

            BuiltinSkinStyle& vThumb = skin.styles[kVerticalSliderThumb];
            SetThumbImages(vThumb);
            SetOffset(vThumb.record.m_Offsets[GUIStyle::kBorder], 0, 0, 4, 4);
            SetOffset(vThumb.record.m_Offsets[GUIStyle::kPadding], 0, 0, 7, 7);
            MakeBarPart(vThumb, false, 12);

            BuiltinSkinStyle& hBar = skin.styles[kHorizontalScrollbar];
            SetBackground(hBar, GUIStyle::kNormal, "horizontal scrollbar.png", kText);
            SetOffset(hBar.record.m_Offsets[GUIStyle::kBorder], 9, 9, 0, 0);
            SetOffset(hBar.record.m_Offsets[GUIStyle::kMargin], 4, 4, 1, 4);
            MakeBarPart(hBar, true, 15);

            BuiltinSkinStyle& hBarThumb = skin.styles[kHorizontalScrollbarThumb];
            SetBackground(hBarThumb, GUIStyle::kNormal, "horizontal scrollbar thumb.png", kText);
            SetOffset(hBarThumb.record.m_Offsets[GUIStyle::kBorder], 6, 6, 6, 6);
            SetOffset(hBarThumb.record.m_Offsets[GUIStyle::kPadding], 6, 6, 0, 0);
            MakeBarPart(hBarThumb, true, 13);

            BuiltinSkinStyle& vBar = skin.styles[kVerticalScrollbar];
            SetBackground(vBar, GUIStyle::kNormal, "vertical scrollbar.png", kText);
            SetOffset(vBar.record.m_Offsets[GUIStyle::kBorder], 0, 0, 9, 9);
            SetOffset(vBar.record.m_Offsets[GUIStyle::kMargin], 1, 4, 4, 4);
            MakeBarPart(vBar, false, 15);

            BuiltinSkinStyle& vBarThumb = skin.styles[kVerticalScrollbarThumb];
            SetBackground(vBarThumb, GUIStyle::kNormal, "vertical scrollbar thumb.png", kText);
            SetOffset(vBarThumb.record.m_Offsets[GUIStyle::kBorder], 6, 6, 6, 6);
            SetOffset(vBarThumb.record.m_Offsets[GUIStyle::kPadding], 0, 0, 6, 6);
            MakeBarPart(vBarThumb, false, 13);

            // The arrow buttons take no room: the bars scroll by dragging and by page clicks.
            for (int arrow : {kHorizontalScrollbarLeftButton, kHorizontalScrollbarRightButton, kVerticalScrollbarUpButton, kVerticalScrollbarDownButton})
                skin.styles[arrow].record.m_StretchWidth = false;

            // The toolbar's first, middle and last cells: the button, joined at the inner sides.
            const char* const cellSuffixes[] = {"left", "mid", "right"};
            for (int cell = 0; cell < 3; ++cell)
            {
                BuiltinSkinStyle style = button;
                style.record.m_Name = std::string(kStyleNames[kButton]) + cellSuffixes[cell];
                RectOffset& margin = style.record.m_Offsets[GUIStyle::kMargin];
                margin.left = cell == 0 ? 4 : 0;
                margin.right = cell == 2 ? 4 : 0;
                skin.customStyles.push_back(style);
            }

            skin.settings.selectionColor = ColorRGBAf(0.24f, 0.48f, 0.9f, 0.6f);
            return skin;
        }

        // ---- The skin's images ------------------------------------------------------------

        constexpr int kSkinImageSize = 12;

        // Grey level and opacity of an image's fill by the element it draws.
        void SkinImageFill(const std::string& name, float& grey, float& alpha)
        {
            struct Kind
            {
                const char* word;
                float grey;
                float alpha;
            };
            // The thumbs before the bars they sit on.
            const Kind kinds[] = {
                {"thumb", 0.55f, 1.0f}, {"humb", 0.55f, 1.0f}, {"scrollbar", 0.15f, 1.0f}, {"slider", 0.15f, 1.0f},
                {"button", 0.35f, 1.0f}, {"toggle", 0.3f, 1.0f}, {"textfield", 0.12f, 1.0f}, {"window", 0.18f, 0.95f},
                {"box", 0.2f, 0.8f},
            };
            grey = 0.25f;
            alpha = 1.0f;
            for (const Kind& kind : kinds)
            {
                if (name.find(kind.word) != std::string::npos)
                {
                    grey = kind.grey;
                    alpha = kind.alpha;
                    return;
                }
            }
        }

        uint8_t ToByte(float value)
        {
            return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
        }

        // ---- The stored objects -----------------------------------------------------------

        template<class T, class... Arguments>
        BuilderObject MakeBuilderObject(Arguments... arguments)
        {
            void* memory = MallocAlignedWithLabel(sizeof(T), static_cast<int>(alignof(T)), kMemBaseObject, 0, __FILE__, __LINE__);
            if (memory == nullptr)
                return BuilderObject(nullptr, DeleteObjectWithLabel);
            T* object = new (memory) T(kMemBaseObject, kCreateObjectDefault, arguments...);
            Object::AssignNewInstanceID(object);
            return BuilderObject(object, DeleteObjectWithLabel);
        }
    }

    // The skin as a script object: the script component's own part, then the fields of
    // MirelEngine.GUISkin as the script field walk stores them (styles in their stored form, the
    // custom styles as a counted array, the settings walked in place with each bool aligned).
    class BuiltinSkinObject : public PlaceholderScriptComponent
    {
    public:
        BuiltinSkinObject(MemLabelId label, ObjectCreationMode mode) : PlaceholderScriptComponent(label, mode, ClassID(MonoBehaviour)) {}

        DECLARE_OBJECT_SERIALIZE()

        GUIStyle m_Styles[kBuiltinSkinStyleCount];
        std::vector<GUIStyle> m_CustomStyles;
        BuiltinSkinSettings m_Settings;
    };

    template<class TransferFunction>
    void BuiltinSkinObject::Transfer(TransferFunction& transfer)
    {
        PlaceholderScriptComponent::Transfer(transfer);
        for (int i = 0; i < kBuiltinSkinStyleCount; ++i)
            transfer.Transfer(m_Styles[i], kBuiltinSkinStyleFields[i]);
        transfer.Transfer(m_CustomStyles, "m_CustomStyles");
        if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
        {
            transfer.Transfer(m_Settings.doubleClickSelectsWord, "m_DoubleClickSelectsWord");
            transfer.Align();
            transfer.Transfer(m_Settings.tripleClickSelectsLine, "m_TripleClickSelectsLine");
            transfer.Align();
            transfer.Transfer(m_Settings.cursorColor, "m_CursorColor");
            transfer.Transfer(m_Settings.cursorFlashSpeed, "m_CursorFlashSpeed");
            transfer.Transfer(m_Settings.selectionColor, "m_SelectionColor");
        }
    }

    IMPLEMENT_OBJECT_SERIALIZE(BuiltinSkinObject)

    const BuiltinSkinDescription& GetBuiltinSkinDescription()
    {
        static const BuiltinSkinDescription s_Skin = DescribeBuiltinSkin();
        return s_Skin;
    }

    bool IsBuiltinSkinImage(const char* rowName)
    {
        const size_t prefix = std::strlen(kSkinImagePrefix);
        const size_t length = std::strlen(rowName);
        return std::strncmp(rowName, kSkinImagePrefix, prefix) == 0 && length > prefix + 4 && std::strcmp(rowName + length - 4, ".png") == 0;
    }

    bool MakeBuiltinSkinImage(Texture2D& texture, const char* rowName)
    {
        const std::string name = rowName;
        float grey = 0, alpha = 1;
        SkinImageFill(name, grey, alpha);
        float blue = 0;
        if (name.find("hover") != std::string::npos)
            grey += 0.1f;
        if (name.find("active") != std::string::npos)
            grey -= 0.08f;
        if (name.find(" on") != std::string::npos)
            blue = 0.25f;

        // A one-pixel frame, darker than the fill.
        std::vector<uint8_t> pixels(kSkinImageSize * kSkinImageSize * 4);
        for (int y = 0; y < kSkinImageSize; ++y)
        {
            for (int x = 0; x < kSkinImageSize; ++x)
            {
                const bool frame = x == 0 || y == 0 || x == kSkinImageSize - 1 || y == kSkinImageSize - 1;
                const float shade = frame ? grey * 0.6f : grey;
                uint8_t* pixel = &pixels[static_cast<size_t>((y * kSkinImageSize + x) * 4)];
                pixel[0] = ToByte(shade);
                pixel[1] = ToByte(shade);
                pixel[2] = ToByte(shade + blue);
                pixel[3] = ToByte(alpha);
            }
        }
        dynamic_array<uint8_t> png;
        if (!EncodeImageToPNG(ImageReference(kSkinImageSize, kSkinImageSize, kSkinImageSize * 4, kTexFormatRGBA32, pixels.data()), png) ||
            !texture.LoadImage(png.data(), png.size(), false, false))
        {
            ErrorString(std::string("The data builder could not make the skin image ") + rowName);
            return false;
        }
        return true;
    }

    BuilderObject MakeBuiltinSkinScript(const char* name)
    {
        BuilderObject object = MakeBuilderObject<PlaceholderScript>(ClassID(MonoScript));
        if (PlaceholderScript* script = static_cast<PlaceholderScript*>(object.get()))
        {
            script->SetName(name);
            script->m_ClassName = "GUISkin";
            script->m_Namespace = "MirelEngine";
            script->m_AssemblyName = "MirelEngine.dll";
        }
        return object;
    }

    BuilderObject MakeBuiltinSkin(const char* name, Object& script, const std::function<Object*(const std::string&)>& textureByRow)
    {
        BuilderObject object = MakeBuilderObject<BuiltinSkinObject>();
        BuiltinSkinObject* skin = static_cast<BuiltinSkinObject*>(object.get());
        if (skin == nullptr)
            return object;
        skin->m_Name = name;
        skin->m_Script = PPtr<Object>(&script);
        const auto toRecord = [&textureByRow](const BuiltinSkinStyle& style) {
            GUIStyle record = style.record;
            for (int state = 0; state < GUIStyle::kStateCount; ++state)
            {
                Object* texture = style.backgrounds[state].empty() ? nullptr : textureByRow(style.backgrounds[state]);
                record.m_States[state].background = texture != nullptr ? texture->GetInstanceID() : 0;
            }
            return record;
        };
        const BuiltinSkinDescription& description = GetBuiltinSkinDescription();
        for (int i = 0; i < kBuiltinSkinStyleCount; ++i)
            skin->m_Styles[i] = toRecord(description.styles[i]);
        for (const BuiltinSkinStyle& style : description.customStyles)
            skin->m_CustomStyles.push_back(toRecord(style));
        skin->m_Settings = description.settings;
        return object;
    }
}
