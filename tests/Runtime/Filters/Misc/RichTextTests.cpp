// The rich-text markup parser: records of well-formed tags, values with and without quotes,
// colours by code and by name, quads with their attributes, and the markup that is dropped
// whole (unclosed, crossed, closing the wrong tag, named like a quad attribute).
#include "Runtime/Filters/Misc/Text/RichText.h"

#include "Runtime/IMGUI/TextUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// The text is converted to UTF-16 before parsing, so the positions in the records count 16-bit
// units, not UTF-8 bytes.
std::vector<TextFormatChange> ParseUtf8(const char* text)
{
    UTF16String utf16(text);
    std::vector<TextFormatChange> changes;
    RichText::Parse(utf16, changes);
    return changes;
}

// Puts all fields of a record into one line, so a failed comparison shows readable records. The %g
// format keeps six significant digits, so the rectangle values are compared to that precision.
std::string Describe(const TextFormatChange& c)
{
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, "{start %d skip %d flags 0x%x colour %02x%02x%02x%02x size %d material %d uv %g %g %g %g}", c.start, c.skip,
                  c.flags, c.color.r, c.color.g, c.color.b, c.color.a, c.size, c.material, c.x, c.y, c.width, c.height);
    return buffer;
}

std::string Describe(const std::vector<TextFormatChange>& changes)
{
    std::string out;
    for (const TextFormatChange& c : changes)
        out += Describe(c) + "\n";
    // An empty list gets a text of its own, so a failure shows plainly that one side had no
    // records.
    return out.empty() ? "(none)\n" : out;
}

// Fields not set here keep the defaults of TextFormatChange. Comparing whole records therefore
// also checks that a tag leaves the values it does not own alone.
TextFormatChange Change(int start, int skip, int flags)
{
    TextFormatChange c;
    c.start = start;
    c.skip = skip;
    c.flags = flags;
    return c;
}
// This helper and the three below take a record by value and return the changed copy, so they can
// be nested to describe a tag with several attributes.
TextFormatChange WithColor(TextFormatChange c, ColorRGBA32 color)
{
    c.color = color;
    return c;
}
TextFormatChange WithSize(TextFormatChange c, int size)
{
    c.size = size;
    return c;
}
TextFormatChange WithMaterial(TextFormatChange c, int material)
{
    c.material = material;
    return c;
}
TextFormatChange WithUV(TextFormatChange c, float x, float y, float w, float h)
{
    c.x = x;
    c.y = y;
    c.width = w;
    c.height = h;
    return c;
}

const ColorRGBA32 kWhite(255, 255, 255, 255);
// The tag flags are single bits, so a quad can carry the bits of its attributes as well. CL is
// added to the same bits in the record that ends a tag.
enum { B = 1, I = 2, COL = 4, SZ = 8, MAT = 0x10, QUAD = 0x20, CL = 0x8000 };

TEST(RichTextTest, MarkupTable)
{
    struct Case
    {
        const char* name;
        const char* text;
        // Start is the position of '<' in the source text and skip is the length of the tag. In
        // "<b>bold</b>" the opening tag is 0 and 3, the closing one 7 and 4. A quad has no closing
        // tag, so a second record with skip 0 ends it at the same start. Markup that does not pair
        // up leaves no records at all, not even for its well-formed tags.
        std::vector<TextFormatChange> expected;
    } cases[] = {
        {"plain text", "no tags here", {}},
        {"bold", "<b>bold</b>", {Change(0, 3, B), Change(7, 4, B | CL)}},
        {"italic in the middle", "a<i>b</i>c", {Change(1, 3, I), Change(5, 4, I | CL)}},
        {"nested properly", "<b><i>x</i></b>", {Change(0, 3, B), Change(3, 3, I), Change(7, 4, I | CL), Change(11, 4, B | CL)}},
        {"crossed nesting is dropped", "<b><i>x</b></i>", {}},
        {"a lone opening tag is dropped", "<b>bold", {}},
        {"a lone closing tag is dropped", "bold</b>", {}},
        {"closing the wrong tag is dropped", "<b>x</i>", {}},
        {"upper-case names", "<B>x</B>", {Change(0, 3, B), Change(4, 4, B | CL)}},
        {"colour #rgb", "<color=#f00>x</color>", {WithColor(Change(0, 12, COL), {255, 0, 0, 255}), Change(13, 8, COL | CL)}},
        {"colour #rrggbbaa", "<color=#ff000080>x</color>", {WithColor(Change(0, 17, COL), {255, 0, 0, 0x80}), Change(18, 8, COL | CL)}},
        {"colour #rgba doubles each digit", "<color=#ff00>x</color>", {WithColor(Change(0, 13, COL), {255, 255, 0, 0}), Change(14, 8, COL | CL)}},
        {"colour of six characters is white", "<color=#12345>x</color>", {WithColor(Change(0, 14, COL), kWhite), Change(15, 8, COL | CL)}},
        {"colour #rrggbb", "<color=#102030>x</color>", {WithColor(Change(0, 15, COL), {0x10, 0x20, 0x30, 255}), Change(16, 8, COL | CL)}},
        {"upper-case hex digits", "<color=#A0B0C0>x</color>", {WithColor(Change(0, 15, COL), {0xa0, 0xb0, 0xc0, 255}), Change(16, 8, COL | CL)}},
        {"colour name, any case", "<COLOR=Red>x</COLOR>", {WithColor(Change(0, 11, COL), {255, 0, 0, 255}), Change(12, 8, COL | CL)}},
        {"colour name in apostrophes", "<color='navy'>x</color>", {WithColor(Change(0, 14, COL), {0, 0, 0x80, 255}), Change(15, 8, COL | CL)}},
        {"colour name in double quotes", "<color=\"lightblue\">x</color>", {WithColor(Change(0, 19, COL), {0xad, 0xd8, 0xe6, 255}), Change(20, 8, COL | CL)}},
        {"code in double quotes", "<color=\"#00ff00\">x</color>", {WithColor(Change(0, 17, COL), {0, 255, 0, 255}), Change(18, 8, COL | CL)}},
        {"unknown colour name is white", "<color=mauve>x</color>", {WithColor(Change(0, 13, COL), kWhite), Change(14, 8, COL | CL)}},
        {"size", "<size=40>x</size>", {WithSize(Change(0, 9, SZ), 40), Change(10, 7, SZ | CL)}},
        {"size in quotes", "<size='12'>x</size>", {WithSize(Change(0, 11, SZ), 12), Change(12, 7, SZ | CL)}},
        {"size without digits is 0", "<size=big>x</size>", {WithSize(Change(0, 10, SZ), 0), Change(11, 7, SZ | CL)}},
        {"material", "<material=2>x</material>", {WithMaterial(Change(0, 12, MAT), 2), Change(13, 11, MAT | CL)}},
        {"a value before '=' ends the bold tag there", "<b=1>x</b>", {Change(0, 3, B), Change(6, 4, B | CL)}},
        {"unknown tags are text", "<bold>x</bold><u>y</u>", {}},
        {"a tag named like a quad attribute drops the markup", "<b>x</b><x>", {}},
        {"width tag drops the markup", "<width=3>", {}},
        {"quad with attributes",
         "<quad material=1 size=20 x=0.5 y=0 width=0.5 height=1>",
         {WithUV(WithSize(WithMaterial(Change(0, 54, QUAD | SZ | MAT), 1), 20), 0.5f, 0, 0.5f, 1),
          WithUV(WithSize(WithMaterial(Change(0, 0, QUAD | SZ | MAT | CL), 1), 20), 0.5f, 0, 0.5f, 1)}},
        {"quad with a colour and a bad number", "<quad color=#0000ff x=abc>",
         {WithColor(Change(0, 26, QUAD | COL), {0, 0, 255, 255}), WithColor(Change(0, 0, QUAD | COL | CL), {0, 0, 255, 255})}},
        {"quad without attributes", "a<quad>b", {Change(1, 6, QUAD), Change(1, 0, QUAD | CL)}},
        {"a closing quad tag has nothing to close", "</quad>", {}},
        {"a value runs to the end of the text", "<size=12", {}},
        {"a '<' at the very end", "<b>x</b><", {Change(0, 3, B), Change(4, 4, B | CL)}},
    };
    // For "<b=1>x</b>" the opening record skips 3 units, "<b=", so "1>" stays in the text and the
    // closing tag is found at 6.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<TextFormatChange> actual = ParseUtf8(c.text);
        // The descriptions are compared instead of the records, and the source text is added to
        // the failure output.
        EXPECT_EQ(Describe(actual), Describe(c.expected)) << c.text;
    }
}

TEST(RichTextTest, ColourNames)
{
    struct Case
    {
        // Letter case is ignored, but the whole name must match: "re" and "redd" fall back to
        // white instead of finding red. Some colours have two names, such as aqua and cyan, while
        // lime and green differ: 0xff and 0x80 in the green channel.
        const char* name;
        ColorRGBA32 color;
    } cases[] = {
        {"red", {0xff, 0, 0, 0xff}},        {"cyan", {0, 0xff, 0xff, 0xff}},      {"blue", {0, 0, 0xff, 0xff}},
        {"darkblue", {0, 0, 0xa0, 0xff}},   {"lightblue", {0xad, 0xd8, 0xe6, 0xff}}, {"purple", {0x80, 0, 0x80, 0xff}},
        {"yellow", {0xff, 0xff, 0, 0xff}},  {"lime", {0, 0xff, 0, 0xff}},         {"fuchsia", {0xff, 0, 0xff, 0xff}},
        {"white", {0xff, 0xff, 0xff, 0xff}}, {"silver", {0xc0, 0xc0, 0xc0, 0xff}}, {"grey", {0x80, 0x80, 0x80, 0xff}},
        {"black", {0, 0, 0, 0xff}},         {"orange", {0xff, 0xa5, 0, 0xff}},    {"brown", {0xa5, 0x2a, 0x2a, 0xff}},
        {"maroon", {0x80, 0, 0, 0xff}},     {"green", {0, 0x80, 0, 0xff}},        {"olive", {0x80, 0x80, 0, 0xff}},
        {"navy", {0, 0, 0x80, 0xff}},       {"teal", {0, 0x80, 0x80, 0xff}},      {"aqua", {0, 0xff, 0xff, 0xff}},
        {"MAGENTA", {0xff, 0, 0xff, 0xff}}, {"re", {0xff, 0xff, 0xff, 0xff}},     {"redd", {0xff, 0xff, 0xff, 0xff}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ColorRGBA32 actual = RichText::ParseColor(c.name);
        EXPECT_EQ(actual, c.color);
    }
}

// Names are compared on the low 8 bits of each character: U+0162 reads as 'b'.
TEST(RichTextTest, NamesUseTheLowByteOfEachCharacter)
{
    const uint16_t text[] = {'<', 0x0162, '>', 'x', '<', '/', 'b', '>'};
    std::vector<TextFormatChange> changes;
    // The array has no terminating zero, so the length is passed explicitly and the parser must
    // stay within those 8 units.
    RichText::Parse(text, 8, changes);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].flags, 1);
    // 0x8001 is the bold bit with the closing bit added, so the plain 'b' in the closing tag was
    // matched with the wide character in the opening one.
    EXPECT_EQ(changes[1].flags, 0x8001);
}

TEST(RichTextTest, ParseEmptiesTheList)
{
    // The list starts with three stale records. Parsing no text at all must still remove them.
    std::vector<TextFormatChange> changes(3);
    RichText::Parse(nullptr, 0, changes);
    EXPECT_TRUE(changes.empty());
    // Filled again, so the next check cannot pass just because the list was already empty. This
    // time the text has an unclosed tag, and neither the old records nor one for that tag may
    // remain.
    changes.resize(2);
    RichText::Parse(UTF16String("<b>x"), changes);
    EXPECT_TRUE(changes.empty());
}
} // namespace
