/*
 * Builds the default GUI skin from tables: the style description, the generated images and the
 * script object that is stored. DescribeBuiltinSkin gives the styles names and text colours, lays
 * the table rows over them and derives the custom styles; the result is built once and shared.
 * MakeBuiltinSkin copies it into a script object, turning each background's row name into the
 * instance ID of the texture that textureByRow returns, so the script and the textures must be at
 * hand before the skin is made. One slot number ties together the field names, the SkinStyle
 * values and the style arrays, so their orders must agree.
 */
#include "tools/databuilder/BuiltinSkin.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/GameObjects/PlaceholderObject.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GfxDevice/Images/Image.h"
#include "Runtime/Graphics/ImageCodecs.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/GfxDevice/Images/TextureFormat.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

namespace DataBuilder
{
    // The header fixes the size, so a list cut short would still compile and leave null entries,
    // which StyleName would then read. Transfer also stores the styles under these strings.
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

        // A style's name: the key the skin's style cache registers it under, its field's name
        // without "m_" in lower case ("m_TextField": "textfield"). So the slider and scrollbar
        // parts are their bar's key followed by the suffix the controls append ("thumb",
        // "leftbutton", "rightbutton", "upbutton", "downbutton").
        std::string StyleName(int slot)
        {
            // Skipping two characters relies on every field name beginning with "m_". For example,
            // "m_HorizontalSliderThumb" becomes "horizontalsliderthumb".
            std::string name = kBuiltinSkinStyleFields[slot] + 2;
            // The parameter is an unsigned char because tolower is undefined for negative values
            // other than EOF.
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            return name;
        }

        // These values index kBuiltinSkinStyleFields and BuiltinSkinDescription::styles, so a
        // style is added, removed or moved in both lists together.
        enum SkinStyle
        {
            kBox, kButton, kToggle, kLabel, kTextField, kTextArea, kWindow,
            kHorizontalSlider, kHorizontalSliderThumb, kVerticalSlider, kVerticalSliderThumb,
            kHorizontalScrollbar, kHorizontalScrollbarThumb, kHorizontalScrollbarLeftButton, kHorizontalScrollbarRightButton,
            kVerticalScrollbar, kVerticalScrollbarThumb, kVerticalScrollbarUpButton, kVerticalScrollbarDownButton,
            kScrollView,
        };

        // Text anchors and clipping of the records.
        constexpr int kUpperLeft = 0, kUpperCenter = 1, kMiddleCenter = 4;
        constexpr int kClipText = 1;

        const ColorRGBAf kText(0.9f, 0.9f, 0.9f, 1.0f);
        const ColorRGBAf kTextBright(1.0f, 1.0f, 1.0f, 1.0f);
        const ColorRGBAf kTextDim(0.75f, 0.75f, 0.75f, 1.0f);

        // How one style looks: an image per state (null: none), the four offsets (border,
        // margin, padding, overflow as left, right, top, bottom), text anchor and layout.
        enum BarKind { kNotABar, kHorizontalBar, kVerticalBar };
        // Values left out of a row are zero or null: a missing image means no background for that
        // state, and a missing offset group means four zeros, not the record's default. The images
        // follow the numbering of the GUIStyle states, which is why some rows hold a nullptr to
        // skip one.
        struct StyleRow
        {
            int slot;
            const char* images[GUIStyle::kStateCount];
            int offsets[GUIStyle::kOffsetCount][4];
            int alignment;
            BarKind bar;
            float thickness;       // a bar's fixed cross size
            bool wordWrap;
            bool clipText;
        };

        // Both slider thumbs share this list. The names are lookup keys, so they have to match the
        // resource rows letter for letter; the "humb" entry in SkinImageFill is there to match the
        // second one.
        const char* const kThumbImages[GUIStyle::kStateCount] = {"slider thumb.png", "slidert humb hover.png", "slider thumb active.png"};
        const char* const kTextFieldImages[GUIStyle::kStateCount] = {"textfield.png", "textfield hover.png", nullptr, "textfield on.png"};

        // The arrow buttons of the scrollbars take no room: the bars scroll by dragging and by
        // page clicks. The scroll view draws nothing of its own.
        const StyleRow kStyleRows[] = {
            {kBox, {"box.png"}, {{6, 6, 6, 6}, {4, 4, 4, 4}, {4, 4, 4, 4}}, kUpperCenter, kNotABar, 0, false, false},
            {kButton, {"button.png", "button hover.png", "button active.png", nullptr, "button on.png", "button on hover.png", "button active.png"},
             {{6, 6, 4, 4}, {4, 4, 4, 4}, {6, 6, 3, 3}}, kMiddleCenter, kNotABar, 0, false, false},
            {kToggle, {"toggle.png", "toggle hover.png", "toggle active.png", nullptr, "toggle on.png", "toggle on hover.png", "toggle on active.png"},
             {{14, 0, 14, 0}, {4, 4, 4, 4}, {15, 0, 3, 0}, {-1, 0, -4, 0}}, kUpperLeft, kNotABar, 0, false, false},
            {kLabel, {}, {{}, {4, 4, 4, 4}, {3, 3, 3, 3}}, kUpperLeft, kNotABar, 0, true, false},
            {kTextField, {}, {{3, 3, 3, 3}, {4, 4, 4, 4}, {3, 3, 3, 3}}, kUpperLeft, kNotABar, 0, false, true},
            {kTextArea, {}, {{3, 3, 3, 3}, {4, 4, 4, 4}, {3, 3, 3, 3}}, kUpperLeft, kNotABar, 0, true, true},
            {kWindow, {"window.png", nullptr, nullptr, nullptr, "window on.png"},
             {{8, 8, 18, 8}, {}, {8, 8, 20, 8}}, kUpperCenter, kNotABar, 0, false, false},
            {kHorizontalSlider, {"horizontalslider.png"}, {{3, 3, 0, 0}, {4, 4, 4, 4}, {-1, -1, 0, 0}}, kUpperLeft, kHorizontalBar, 12, false, false},
            {kHorizontalSliderThumb, {}, {{4, 4, 0, 0}, {}, {7, 7, 0, 0}}, kUpperLeft, kHorizontalBar, 12, false, false},
            {kVerticalSlider, {"verticalslider.png"}, {{0, 0, 3, 3}, {4, 4, 4, 4}, {0, 0, -1, -1}}, kUpperLeft, kVerticalBar, 12, false, false},
            {kVerticalSliderThumb, {}, {{0, 0, 4, 4}, {}, {0, 0, 7, 7}}, kUpperLeft, kVerticalBar, 12, false, false},
            {kHorizontalScrollbar, {"horizontal scrollbar.png"}, {{9, 9, 0, 0}, {4, 4, 1, 4}}, kUpperLeft, kHorizontalBar, 15, false, false},
            {kHorizontalScrollbarThumb, {"horizontal scrollbar thumb.png"},
             {{6, 6, 6, 6}, {}, {6, 6, 0, 0}}, kUpperLeft, kHorizontalBar, 13, false, false},
            {kVerticalScrollbar, {"vertical scrollbar.png"}, {{0, 0, 9, 9}, {1, 4, 4, 4}}, kUpperLeft, kVerticalBar, 15, false, false},
            {kVerticalScrollbarThumb, {"vertical scrollbar thumb.png"}, {{6, 6, 6, 6}, {}, {0, 0, 6, 6}}, kUpperLeft, kVerticalBar, 13, false, false},
        };

        // Text colours: bright where the pointer or the keyboard is, dim on the resting box and
        // text fields.
        ColorRGBAf StateTextColor(int slot, int state)
        {
            // These states are tested first, so a hovered box is bright although a resting one is
            // dim.
            if (state == GUIStyle::kHover || state == GUIStyle::kOnHover || state == GUIStyle::kFocused)
                return kTextBright;
            // Only the plain normal state is dimmed; a box or text field in its "on" state gets
            // the ordinary text colour below.
            if (state == GUIStyle::kNormal && (slot == kBox || slot == kTextField || slot == kTextArea))
                return kTextDim;
            return kText;
        }

        // Lays one table row over a style that already has its name and text colours. Slots
        // without a row, the four arrow buttons and the scroll view, never come here and keep the
        // record's defaults for images, offsets and layout.
        void ApplyStyleRow(const StyleRow& row, BuiltinSkinStyle& style)
        {
            const char* const* images = row.images;
            // The rows of the slider thumbs and text fields leave their images empty, and the
            // shared lists take their place here.
            if (row.slot == kHorizontalSliderThumb || row.slot == kVerticalSliderThumb)
                images = kThumbImages;
            else if (row.slot == kTextField || row.slot == kTextArea)
                images = kTextFieldImages;
            for (int state = 0; state < GUIStyle::kStateCount; ++state)
            {
                // A state without an image keeps its empty string, which MakeBuiltinSkin later
                // stores as background 0.
                if (images[state] != nullptr)
                    style.backgrounds[state] = std::string(kSkinImagePrefix) + images[state];
            }
            // All offset groups are overwritten, including those the row leaves out, so no default
            // of the record survives here.
            for (int i = 0; i < GUIStyle::kOffsetCount; ++i)
                style.record.m_Offsets[i] = RectOffset {row.offsets[i][0], row.offsets[i][1], row.offsets[i][2], row.offsets[i][3]};
            style.record.m_Alignment = row.alignment;
            style.record.m_WordWrap = row.wordWrap;
            style.record.m_TextClipping = row.clipText ? kClipText : 0;
            // Bars and their thumbs show only their image. Other styles keep the record's default
            // image position.
            if (row.bar != kNotABar)
                style.record.m_ImagePosition = GUIStyle::kImageOnly;
            // A bar is fixed across its direction and free along it. The horizontal case sets only
            // the height and leaves stretching as the record has it; the vertical case has to swap
            // the two stretch flags as well.
            if (row.bar == kHorizontalBar)
                style.record.m_FixedHeight = row.thickness;
            else if (row.bar == kVerticalBar)
            {
                style.record.m_FixedWidth = row.thickness;
                style.record.m_StretchWidth = false;
                style.record.m_StretchHeight = true;
            }
        }

        // The order matters: names and colours first, then the rows, then the changes to single
        // styles. The toolbar cells come last because they copy the finished button; copied
        // earlier, they would lack its images and offsets.
        BuiltinSkinDescription DescribeBuiltinSkin()
        {
            BuiltinSkinDescription skin;
            for (int slot = 0; slot < kBuiltinSkinStyleCount; ++slot)
            {
                skin.styles[slot].record.m_Name = StyleName(slot);
                for (int state = 0; state < GUIStyle::kStateCount; ++state)
                    skin.styles[slot].record.m_States[state].textColor = StateTextColor(slot, state);
            }
            for (const StyleRow& row : kStyleRows)
                ApplyStyleRow(row, skin.styles[row.slot]);
            // The arrow buttons have no row in the table, so this is the only layout value set for
            // them.
            for (int arrow : {kHorizontalScrollbarLeftButton, kHorizontalScrollbarRightButton, kVerticalScrollbarUpButton, kVerticalScrollbarDownButton})
                skin.styles[arrow].record.m_StretchWidth = false;
            // The window row has a top padding of 20, so an offset of -18 puts the window's own
            // text 2 below its top edge while its contents still start at 20. Change the two
            // values together.
            skin.styles[kWindow].record.m_ContentOffset = Vector2f(0, -18);

            // The toolbar's first, middle and last cells: the button, joined at the inner sides.
            const char* const cellSuffixes[] = {"left", "mid", "right"};
            for (int cell = 0; cell < 3; ++cell)
            {
                // This is a copy, so the margin changes below leave the plain button as it is.
                BuiltinSkinStyle style = skin.styles[kButton];
                style.record.m_Name = StyleName(kButton) + cellSuffixes[cell];
                RectOffset& margin = style.record.m_Offsets[GUIStyle::kMargin];
                // The names come out as "buttonleft", "buttonmid" and "buttonright", with left and
                // right margins of 4 and 0, 0 and 0, 0 and 4. Neighbouring cells thus touch, while
                // the top and bottom margins stay the button's 4.
                margin.left = cell == 0 ? 4 : 0;
                margin.right = cell == 2 ? 4 : 0;
                skin.customStyles.push_back(style);
            }

            // The other settings keep the defaults of BuiltinSkinSettings.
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
            // Used when the name holds none of the words.
            grey = 0.25f;
            alpha = 1.0f;
            // The first word found wins, so the order of the table is part of its meaning:
            // "horizontal scrollbar thumb.png" holds both "thumb" and "scrollbar" and gets 0.55,
            // not 0.15. The search is case-sensitive and covers the whole row name, but the
            // "GameSkin/" prefix holds none of the words.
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
            // Clamping comes before the cast, because converting a float outside the byte's range
            // is undefined. Adding 0.5 rounds to the nearest step: 0.25 gives 63.75 and so 64,
            // where plain truncation would give 63.
            return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
        }

        // ---- The stored objects -----------------------------------------------------------

        template<class T, class... Arguments>
        BuilderObject MakeBuilderObject(Arguments... arguments)
        {
            // The memory comes from the labelled allocator, so the object is built in place with
            // the same label and its holder deletes it through DeleteObjectWithLabel, not with a
            // plain delete. When the allocation fails the holder is empty, and callers have to
            // test for that.
            void* memory = MallocAlignedWithLabel(sizeof(T), static_cast<int>(alignof(T)), kMemBaseObject, 0, __FILE__, __LINE__);
            if (memory == nullptr)
                return BuilderObject(nullptr, DeleteObjectWithLabel);
            T* object = new (memory) T(kMemBaseObject, kCreateObjectDefault, arguments...);
            // The ID is needed before the object is used, because the skin refers to other objects
            // by instance ID.
            Object::AssignNewInstanceID(object);
            return BuilderObject(object, DeleteObjectWithLabel);
        }
    }

    // The skin as a script object: the script component's own part, then the fields of
    // MirelEngine.GUISkin as the script field walk stores them (the font reference, styles in
    // their stored form, the custom styles as a counted array, the settings walked in place with
    // each bool aligned).
    class BuiltinSkinObject : public PlaceholderScriptComponent
    {
    public:
        // The class is fixed here, so MakeBuilderObject is called without further arguments for
        // this type, whereas PlaceholderScript is given its class by the caller.
        BuiltinSkinObject(MemLabelId label, ObjectCreationMode mode) : PlaceholderScriptComponent(label, mode, ClassID(MonoBehaviour)) {}

        DECLARE_OBJECT_SERIALIZE()

        // None: the GUI then draws with the built-in default font.
        PPtr<Font> m_Font;
        GUIStyle m_Styles[kBuiltinSkinStyleCount];
        std::vector<GUIStyle> m_CustomStyles;
        BuiltinSkinSettings m_Settings;
    };

    // The sequence of calls is the stored layout. A field moved, added or dropped here shifts
    // everything after it for a reader that expects the fields of GUISkin in their order.
    template<class TransferFunction>
    void BuiltinSkinObject::Transfer(TransferFunction& transfer)
    {
        PlaceholderScriptComponent::Transfer(transfer);
        transfer.Transfer(m_Font, "m_Font");
        for (int i = 0; i < kBuiltinSkinStyleCount; ++i)
            transfer.Transfer(m_Styles[i], kBuiltinSkinStyleFields[i]);
        transfer.Transfer(m_CustomStyles, "m_CustomStyles");
        // The settings hold no references to objects, so a pass that only remaps references has
        // nothing to do in them.
        if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
        {
            transfer.Transfer(m_Settings.doubleClickSelectsWord, "m_DoubleClickSelectsWord");
            // A bool does not fill an aligned unit, so each one is followed by padding; without it
            // the next field would start too early.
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
        // Built on the first call and kept until the program ends, so the returned reference stays
        // valid. The first call should not come from another file's static initializer, because
        // the colour constants above may not be constructed yet.
        static const BuiltinSkinDescription s_Skin = DescribeBuiltinSkin();
        return s_Skin;
    }

    bool IsBuiltinSkinImage(const char* rowName)
    {
        const size_t prefix = std::strlen(kSkinImagePrefix);
        const size_t length = std::strlen(rowName);
        // The length test requires at least one character between prefix and ending:
        // "GameSkin/.png" has 13 characters and is refused, "GameSkin/a.png" has 14 and passes. It
        // also keeps length - 4 from wrapping around for short names. The skin's own row shares
        // the prefix but fails on its ending.
        return std::strncmp(rowName, kSkinImagePrefix, prefix) == 0 && length > prefix + 4 && std::strcmp(rowName + length - 4, ".png") == 0;
    }

    // The picture depends on the row name alone: SkinImageFill picks the base shade by element,
    // then the state words adjust it. The adjustments add up, so "button on hover.png" has a fill
    // of 0.35 + 0.1 = 0.45 in red and green and 0.45 + 0.25 = 0.7 in blue.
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
        // The leading space matters, since "button" itself ends in "on" and would otherwise be
        // tinted in every state.
        if (name.find(" on") != std::string::npos)
            blue = 0.25f;

        // A one-pixel frame, darker than the fill.
        std::vector<uint8_t> pixels(kSkinImageSize * kSkinImageSize * 4);
        for (int y = 0; y < kSkinImageSize; ++y)
        {
            for (int x = 0; x < kSkinImageSize; ++x)
            {
                const bool frame = x == 0 || y == 0 || x == kSkinImageSize - 1 || y == kSkinImageSize - 1;
                // Only the grey is scaled for the frame. The blue is added afterwards in full, so
                // the frame of an "on" image is tinted as strongly as its fill.
                const float shade = frame ? grey * 0.6f : grey;
                // Four bytes per pixel in rows without padding: x = 2, y = 1 starts at byte (12 +
                // 2) * 4 = 56. The row stride passed to ImageReference below, 48 bytes, has to
                // agree with this.
                uint8_t* pixel = &pixels[static_cast<size_t>((y * kSkinImageSize + x) * 4)];
                pixel[0] = ToByte(shade);
                pixel[1] = ToByte(shade);
                pixel[2] = ToByte(shade + blue);
                pixel[3] = ToByte(alpha);
            }
        }
        dynamic_array<uint8_t> png;
        // The pixels reach the texture as an encoded PNG. If encoding fails, the load is not
        // tried, and either failure is logged with the row's name.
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
        // With a failed allocation the empty holder is returned as it is.
        if (PlaceholderScript* script = static_cast<PlaceholderScript*>(object.get()))
        {
            script->SetName(name);
            script->m_ClassName = "GUISkin";
            script->m_Namespace = "MirelEngine";
            script->m_AssemblyName = "MirelEngine.dll";
        }
        return object;
    }

    // The skin refers to the script and the textures without owning them; their holders stay with
    // the caller. The function textureByRow must be callable, as it is asked once for each state
    // that names an image.
    BuilderObject MakeBuiltinSkin(const char* name, Object& script, const std::function<Object*(const std::string&)>& textureByRow)
    {
        BuilderObject object = MakeBuilderObject<BuiltinSkinObject>();
        BuiltinSkinObject* skin = static_cast<BuiltinSkinObject*>(object.get());
        if (skin == nullptr)
            return object;
        skin->m_Name = name;
        skin->m_Script = PPtr<Object>(&script);
        // Works on a copy of the record, because the description is shared and constant. A state
        // without an image, or one for which textureByRow returns null, gets background 0, so a
        // missing texture is not reported here.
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
        // The custom styles go through the same conversion, so the toolbar cells look up the
        // button's images again by name.
        for (const BuiltinSkinStyle& style : description.customStyles)
            skin->m_CustomStyles.push_back(toRecord(style));
        skin->m_Settings = description.settings;
        return object;
    }
}
