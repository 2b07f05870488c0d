/*
 * Turns markup such as <b>, <color=red> and <quad size=20> in UTF-16 text into a list of format
 * changes. Parse walks the text once; at a '<' it lets ParseTag recognise a name, then reads the
 * value or the quad's attributes and records where the tag starts and how many characters it takes
 * up. The text itself is not altered. At the end ValidateNesting checks the whole list, and one
 * tag out of place empties it, so callers get either all the changes or none.
 */
#include "Runtime/Filters/Misc/Text/RichText.h"

#include "Runtime/IMGUI/TextUtil.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
    // Tags 0-5, then the quad's own attribute names 6-9.
    enum { kTagBold, kTagItalic, kTagColor, kTagSize, kTagMaterial, kTagQuad, kAttrX, kAttrY, kAttrWidth, kAttrHeight, kNameCount };
    // Indexed by the enum above, so both must keep the same order. The names must be lower case,
    // because MatchName lowers only the text's side.
    const char* const kNames[kNameCount] = { "b", "i", "color", "size", "material", "quad", "x", "y", "width", "height" };
    // Covers the six tags only; an index must be checked against kTagQuad before it is used here.
    const int kTagFlags[kTagQuad + 1] = { TextFormatChange::kBold, TextFormatChange::kItalic, TextFormatChange::kColor,
                                          TextFormatChange::kSize, TextFormatChange::kMaterial, TextFormatChange::kQuad };

    struct NamedColor
    {
        const char* name;
        ColorRGBA32 color;
    };
    const NamedColor kColorNames[] = {
        {"red", {0xff, 0x00, 0x00, 0xff}},       {"cyan", {0x00, 0xff, 0xff, 0xff}},
        {"blue", {0x00, 0x00, 0xff, 0xff}},      {"darkblue", {0x00, 0x00, 0xa0, 0xff}},
        {"lightblue", {0xad, 0xd8, 0xe6, 0xff}}, {"purple", {0x80, 0x00, 0x80, 0xff}},
        {"yellow", {0xff, 0xff, 0x00, 0xff}},    {"lime", {0x00, 0xff, 0x00, 0xff}},
        {"fuchsia", {0xff, 0x00, 0xff, 0xff}},   {"white", {0xff, 0xff, 0xff, 0xff}},
        {"silver", {0xc0, 0xc0, 0xc0, 0xff}},    {"grey", {0x80, 0x80, 0x80, 0xff}},
        {"black", {0x00, 0x00, 0x00, 0xff}},     {"orange", {0xff, 0xa5, 0x00, 0xff}},
        {"brown", {0xa5, 0x2a, 0x2a, 0xff}},     {"maroon", {0x80, 0x00, 0x00, 0xff}},
        {"green", {0x00, 0x80, 0x00, 0xff}},     {"olive", {0x80, 0x80, 0x00, 0xff}},
        {"navy", {0x00, 0x00, 0x80, 0xff}},      {"teal", {0x00, 0x80, 0x80, 0xff}},
        {"aqua", {0x00, 0xff, 0xff, 0xff}},      {"magenta", {0xff, 0x00, 0xff, 0xff}},
    };
    const ColorRGBA32 kWhite(255, 255, 255, 255);

    char LowByte(uint16_t c) { return static_cast<char>(c & 0xff); }
    char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

    // Whether the name stands at position p (case-insensitive, never past the end).
    bool MatchName(const uint16_t* text, int length, int p, const char* name, int& end)
    {
        int k = 0;
        for (; name[k] != '\0'; ++k)
        {
            if (p + k >= length || AsciiLower(LowByte(text[p + k])) != name[k])
                return false;
        }
        // Set only on a match. The name may be a mere prefix of a longer word, so the caller has
        // to look at the character at `end`.
        end = p + k;
        return true;
    }

    // At text[i] == '<' (not the last character): the accepted name's index with position at
    // the character after the name, or -1 with position unchanged.
    int ParseTag(const uint16_t* text, int length, int i, int& position, bool& closing)
    {
        closing = text[i + 1] == '/';
        const int nameStart = closing ? i + 2 : i + 1;
        for (int t = 0; t < kNameCount; ++t)
        {
            int j;
            // A name that runs up to the end of the text is no tag: a final "<b" stays plain text.
            if (!MatchName(text, length, nameStart, kNames[t], j) || j >= length)
                continue;
            const uint16_t c = text[j];
            // In "<blue>" the name "b" matches, but the 'l' after it rejects the tag. A '=' is
            // refused in a closing tag, and a space is accepted only after quad, whose attributes
            // follow it.
            if ((!closing && c == '=') || (c == ' ' && t == kTagQuad) || c == '>')
            {
                position = j;
                return t;
            }
        }
        return -1;
    }

    // The characters from `from` up to (not including) the next '>' (and, with stopAtSpace, the
    // next space) or the end of the text, low 8 bits each; `end` is where it stopped. A value
    // of 3 or more characters that starts and ends with the same character loses both.
    std::string ParseValue(const uint16_t* text, int length, int from, bool stopAtSpace, int& end)
    {
        std::string value;
        int p = from;
        for (; p < length; ++p)
        {
            if (text[p] == '>' || (stopAtSpace && text[p] == ' '))
                break;
            value.push_back(LowByte(text[p]));
        }
        end = p;
        // Strips quotes of either kind: "red" in double quotes is five characters and becomes the
        // bare word.
        if (value.size() >= 3 && value.front() == value.back())
            value = value.substr(1, value.size() - 2);
        return value;
    }

    // The C library's decimal conversion, kept within int.
    int ParseInt(const std::string& value)
    {
        // Clamped because long may be wider than int; where both have the same width, neither test
        // below can hold.
        const long v = StringToInt(value.c_str());
        if (v > INT_MAX)
            return INT_MAX;
        if (v < INT_MIN)
            return INT_MIN;
        return static_cast<int>(v);
    }

    // "%f"; a value that does not parse keeps the default.
    void ParseFloat(const std::string& value, float& out)
    {
        float v;
        if (std::sscanf(value.c_str(), "%f", &v) == 1)
            out = v;
    }

    // The attribute name at p directly followed by '=': its index with p at the '=', or -1.
    int ParseAttributeName(const uint16_t* text, int length, int& p)
    {
        for (int t = 0; t < kNameCount; ++t)
        {
            int end;
            // The '=' must follow at once, so "size =20" is not read as an attribute.
            if (MatchName(text, length, p, kNames[t], end) && end < length && text[end] == '=')
            {
                p = end;
                return t;
            }
        }
        return -1;
    }

    // From the quad's name end until '>' or the end of the text; returns where it stopped.
    int ParseQuadAttributes(const uint16_t* text, int length, int p, TextFormatChange& change)
    {
        while (p < length && text[p] != '>')
        {
            const int t = ParseAttributeName(text, length, p);
            if (t < 0)
            {
                // Moves on by one character, which steps over spaces and unknown words until a
                // known name with its '=' begins.
                ++p;
                continue;
            }
            // The start is passed by value, so p can also receive the end. It then stands on the
            // space or '>' that ended the value, and the loop goes on from there.
            const std::string value = ParseValue(text, length, p + 1, true, p);
            switch (t)
            {
            case kTagColor: change.flags |= TextFormatChange::kColor; change.color = RichText::ParseColor(value.c_str()); break;
            case kTagSize: change.flags |= TextFormatChange::kSize; change.size = ParseInt(value); break;
            case kTagMaterial: change.flags |= TextFormatChange::kMaterial; change.material = ParseInt(value); break;
            case kAttrX: ParseFloat(value, change.x); break;
            case kAttrY: ParseFloat(value, change.y); break;
            case kAttrWidth: ParseFloat(value, change.width); break;
            case kAttrHeight: ParseFloat(value, change.height); break;
            default: break; // b, i and quad have no effect here
            }
        }
        return p;
    }

    // Tags close in reverse order of opening, each naming the tag it closes, and all close.
    bool ValidateNesting(const std::vector<TextFormatChange>& changes)
    {
        // Holds the flags of the tags still open, innermost last. For "<b><i></b>" the closing
        // bold meets italic on top, and the check fails.
        std::vector<int> stack;
        for (const TextFormatChange& change : changes)
        {
            if ((change.flags & TextFormatChange::kClosing) == 0)
            {
                stack.push_back(change.flags);
                continue;
            }
            if (stack.empty() || (change.flags & ~TextFormatChange::kClosing) != stack.back())
                return false;
            stack.pop_back();
        }
        // A tag left open also fails the check; an empty list passes.
        return stack.empty();
    }
}

ColorRGBA32 RichText::ParseColor(const char* value)
{
    if (value[0] == '#')
    {
        std::string hex(value);
        for (char& c : hex)
            c = AsciiLower(c);
        // Short forms have each digit doubled: "#f00" becomes "#ff0000", and "#f008" becomes
        // "#ff000088" with alpha 136.
        if (hex.size() == 4 || hex.size() == 5)
        {
            std::string doubled = "#";
            for (size_t k = 1; k < hex.size(); ++k)
                doubled.append(2, hex[k]);
            hex = doubled;
        }
        // Alpha starts at 255, and the six-digit form writes only the first three bytes, so it
        // stays opaque.
        uint8_t bytes[4] = {0, 0, 0, 255};
        if (hex.size() == 7)
            HexToBytes(hex.c_str() + 1, 3, bytes);
        else if (hex.size() == 9)
            HexToBytes(hex.c_str() + 1, 4, bytes);
        else
            return kWhite;
        return ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]);
    }
    for (const NamedColor& named : kColorNames)
    {
        size_t k = 0;
        // The end of `value` differs from any name character still expected, so the loop stops
        // there and does not read past it.
        while (named.name[k] != '\0' && AsciiLower(value[k]) == named.name[k])
            ++k;
        // Both strings must end together, or "blue" would also accept "blues".
        if (named.name[k] == '\0' && value[k] == '\0')
            return named.color;
    }
    // Unknown names and the empty value of "<color>" end up white.
    return kWhite;
}

void RichText::Parse(const UTF16String& text, std::vector<TextFormatChange>& changes)
{
    Parse(text.GetText(), text.GetLength(), changes);
}

void RichText::Parse(const uint16_t* text, int length, std::vector<TextFormatChange>& changes)
{
    changes.clear();
    if (text == nullptr)
        return;
    int a = 0;
    while (a < length)
    {
        int reached = a;
        bool closing = false;
        // A '<' as the last character is not passed on, since ParseTag reads the one after it.
        // Without a tag, `reached` stays at a and the scan moves on by one character.
        const int t = (text[a] == '<' && a + 1 < length) ? ParseTag(text, length, a, reached, closing) : -1;
        if (t >= 0)
        {
            TextFormatChange change;
            change.start = a;
            const int bit = t <= kTagQuad ? kTagFlags[t] : 0;
            // A quad attribute name used as a tag, such as <x=1>, is recorded as a closing that
            // names no tag. No open tag matches it, so ValidateNesting rejects the text.
            change.flags = t <= kTagQuad ? bit : TextFormatChange::kClosing;
            if (closing)
                change.flags = TextFormatChange::kClosing | bit;
            else if (t == kTagColor || t == kTagSize || t == kTagMaterial)
            {
                // The value follows the '='; a tag ended at its '>' has an empty value.
                std::string value;
                if (text[reached] == '=')
                    value = ParseValue(text, length, reached + 1, false, reached);
                if (t == kTagColor)
                    change.color = ParseColor(value.c_str());
                else if (t == kTagSize)
                    change.size = ParseInt(value);
                else
                    change.material = ParseInt(value);
            }
            else if (t == kTagQuad)
                reached = ParseQuadAttributes(text, length, reached, change);
            // Counts from '<' through the character at `reached`: "<color=red>" starting at 0
            // stops at 10 and gives 11.
            change.skip = reached - a + 1;
            changes.push_back(change);
            if (t == kTagQuad && !closing)
            {
                // A quad has no content and is closed on the spot. The copy keeps the attribute
                // flags, because ValidateNesting compares the full set with the opening entry. An
                // explicit </quad> therefore finds no open quad and fails the check.
                TextFormatChange close = change;
                close.flags |= TextFormatChange::kClosing;
                // The opening entry already covers the tag's characters, so the closing one must
                // not count them again.
                close.skip = 0;
                changes.push_back(close);
            }
        }
        a = reached + 1;
    }
    if (!ValidateNesting(changes))
        changes.clear();
}
