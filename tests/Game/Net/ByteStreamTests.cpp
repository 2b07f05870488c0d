// The game's byte streams in the embedded runtime: ByteReader's lenient and strict reads,
// ByteWriter's big-endian writes, growth and refused long texts, each as a table of operations
// answered by GameTests.StreamProbe; random buffers read with every read kind until the end let
// only the reader's own failures escape; ConvertTextFile rewrites a UTF-16 file as UTF-8.
#include "tests/Game/GameTestModule.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
typedef std::vector<std::string> Texts;

// Starts the runtime first: the arguments are made in it.
MonoClass* Streams() { return ProbeClass("StreamProbe"); }

std::vector<int8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<int8_t> bytes;
    for (int value : values)
        bytes.push_back(static_cast<int8_t>(value));
    return bytes;
}

Texts Reads(const std::vector<int8_t>& bytes, const Texts& operations)
{
    MonoClass* streams = Streams();
    return StringArray(CallStatic(streams, "Reads", {NewSByteArray(bytes), NewStringArray(operations)}));
}

Texts Writes(const Texts& operations)
{
    MonoClass* streams = Streams();
    return StringArray(CallStatic(streams, "Writes", {NewStringArray(operations)}));
}

std::string Join(const Texts& texts)
{
    std::string joined;
    for (const std::string& text : texts)
        joined += (joined.empty() ? "" : " | ") + text;
    return joined;
}
}

TEST(ByteReaderTest, ReadsAsTheTableSays)
{
    const struct
    {
        const char* name;
        std::vector<int8_t> bytes;
        Texts operations;
        Texts expected;
    } cases[] = {
        {"an empty reader: lenient reads give 0 (Read -1), a strict read fails", {},
         {"Byte", "Read", "Available", "Bool", "UnsignedByte", "Short"}, {"0", "-1", "0", "false", "0", "!IndexOutOfRangeException"}},
        {"every strict kind fails on an empty reader", {}, {"UnsignedShort", "Int", "Long", "String"},
         {"!IndexOutOfRangeException", "!IndexOutOfRangeException", "!IndexOutOfRangeException", "!IndexOutOfRangeException"}},
        {"a last 0xFF reads as -1, 255 and false", Bytes({0xFF, 0xFF, 0xFF}), {"Byte", "UnsignedByte", "Bool", "Read"},
         {"-1", "255", "false", "-1"}},
        {"Read gives -1 only past the end", Bytes({0x7F, 0x80}), {"Read", "Read", "Read", "Available"}, {"127", "-128", "-1", "0"}},
        {"bytes above 0 read as true", Bytes({0x01, 0x7F, 0x00, 0x80}), {"Bool", "Bool", "Bool", "Bool"}, {"true", "true", "false", "false"}},
        {"00 03 41 42: the text is A, B and a NUL", Bytes({0x00, 0x03, 0x41, 0x42}), {"String", "Available", "Byte"},
         {"\"AB\\u0000\"", "0", "0"}},
        {"strict numbers are big-endian", Bytes({0xFF, 0xFE, 0xFF, 0xFE, 0x00, 0x00, 0x00, 0x01, 0x80, 0, 0, 0, 0, 0, 0, 1}),
         {"Short", "UnsignedShort", "Int", "Long"}, {"-2", "65534", "1", "-9223372036854775807"}},
        {"a strict read that fails moves one past the missing byte; lenient reads hold the end", Bytes({0x12, 0x34, 0x56}),
         {"Int", "Available", "Byte", "Available"}, {"!IndexOutOfRangeException", "-1", "0", "0"}},
        {"ReadFully too long reads nothing and keeps the position; ReadInto pads zeros", Bytes({1, 2, 3}),
         {"Byte", "Fully:3", "Available", "Into:3", "Available"}, {"1", "555555", "2", "3 020300", "0"}},
        {"ReadFully of exactly what is left", Bytes({1, 2, 3}), {"Fully:3", "Available", "Fully:0"}, {"010203", "0", ""}},
        {"ReadInto past the end fills zeros and gives the array's length", {}, {"Into:2", "Available"}, {"2 0000", "0"}},
        {"invalid UTF-8 gives replacements, the position advancing by n", Bytes({0x00, 0x04, 0xC3, 0x28, 0xFF, 0x41, 0x07}),
         {"String", "Available", "Byte"}, {"\"\\uFFFD(\\uFFFDA\"", "1", "7"}},
        {"a truncated UTF-8 sequence at the end of the text", Bytes({0x00, 0x02, 0x41, 0xE2}), {"String", "Available"},
         {"\"A\\uFFFD\"", "0"}},
        {"a string longer than the buffer: the missing bytes are NULs", Bytes({0x00, 0x05, 0x43}), {"String", "Available"},
         {"\"C\\u0000\\u0000\\u0000\\u0000\"", "0"}},
        {"a negative string length fails", Bytes({0xFF, 0xFF, 0x41}), {"String", "Available"}, {"!FormatException", "1"}},
        {"a closed reader reads as empty", Bytes({1, 2}), {"Close", "Byte", "Read", "Available", "Short"},
         {"", "0", "-1", "0", "!IndexOutOfRangeException"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Texts answers = Reads(c.bytes, c.operations);
        EXPECT_EQ(answers, c.expected) << Join(answers);
    }
}

TEST(ByteWriterTest, WritesAsTheTableSays)
{
    const struct
    {
        const char* name;
        Texts operations;
        std::string bytes; // in hex
    } cases[] = {
        {"WriteInt(1)", {"Int:1"}, "00000001"},
        {"WriteShort(-2)", {"Short:-2"}, "FFFE"},
        {"the unsigned short writes the same bytes", {"UShort:65534"}, "FFFE"},
        {"WriteLong(1)", {"Long:1"}, "0000000000000001"},
        {"WriteLong of the smallest long", {"Long:-9223372036854775808"}, "8000000000000000"},
        {"bytes: the low 8 bits of an int, signed and unsigned", {"Byte:511", "SByte:-1", "UByte:128", "Byte:-128"}, "FFFF8080"},
        {"booleans", {"Bool:1", "Bool:0"}, "0100"},
        {"U+00E9 as WriteString", {"String:\xC3\xA9"}, "0002C3A9"},
        {"U+00E9 as WriteChars", {"Chars:\xC3\xA9"}, "0001E9"},
        {"WriteChars keeps the low 8 bits of each unit", {"Chars:\xE2\x82\xAC" "A"}, "0002AC41"},
        {"the empty text", {"String:", "Chars:"}, "00000000"},
        {"ToArray of nothing is empty", {}, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Texts answers = Writes(c.operations);
        ASSERT_EQ(answers.size(), c.operations.size() + 1);
        for (size_t i = 0; i < c.operations.size(); ++i)
            EXPECT_EQ(answers[i], "") << c.operations[i];
        EXPECT_EQ(answers.back(), c.bytes);
    }
}

// 2048 single bytes fill the first buffer; the 2049th grows it by 1 + 1024. A bulk write grows
// by its own size plus 1024 over the old capacity, not over the position.
TEST(ByteWriterTest, GrowsByTheRequestPlus1024)
{
    const Texts answers = Writes({"Capacity", "Bytes:2048", "Capacity", "Bytes:1", "Capacity", "Bytes:1023", "Capacity", "Long:7", "Capacity"});
    ASSERT_EQ(answers.size(), 10u);
    EXPECT_EQ(answers[0], "2048");
    EXPECT_EQ(answers[2], "2048");
    EXPECT_EQ(answers[4], "3073");
    EXPECT_EQ(answers[6], "3073") << "3072 bytes fit";
    EXPECT_EQ(answers[8], "4105") << "3073 + 8 + 1024";
    ASSERT_EQ(answers[9].size(), 2u * 3080);
    EXPECT_EQ(answers[9].substr(0, 8), "00010203");
    EXPECT_EQ(answers[9].substr(2 * 2048, 2), "00") << "the 2049th byte, 2048 & 0xFF";
    EXPECT_EQ(answers[9].substr(2 * 3072), "0000000000000007");
}

// A count over 65535 would wrap in its 16 bits and shift every later field of the message for
// the peer: such texts are refused with a clear error, and nothing of them is written.
TEST(ByteWriterTest, TextsWhoseCountDoesNotFitAreRefusedWholly)
{
    const struct
    {
        const char* name;
        std::string operation;
        bool refused;
        std::string countHex; // the count written when not refused
    } cases[] = {
        {"65535 UTF-8 bytes fit", "StringOf:65535:a", false, "FFFF"},
        {"65536 UTF-8 bytes do not", "StringOf:65536:a", true, ""},
        {"32768 two-byte characters are 65536 bytes", "StringOf:32768:\xC3\xA9", true, ""},
        {"32767 two-byte characters fit", "StringOf:32767:\xC3\xA9", false, "FFFE"},
        {"65535 code units fit WriteChars", "CharsOf:65535:a", false, "FFFF"},
        {"65536 code units do not", "CharsOf:65536:a", true, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Texts answers = Writes({"Byte:7", c.operation, "Byte:9"});
        ASSERT_EQ(answers.size(), 4u);
        if (c.refused)
        {
            EXPECT_EQ(answers[1].rfind("!ArgumentException: ", 0), 0u) << answers[1];
            EXPECT_NE(answers[1].find("16-bit count"), std::string::npos) << answers[1];
            EXPECT_EQ(answers[3], "0709") << "the writer keeps only the fields around the refused text";
        }
        else
        {
            EXPECT_EQ(answers[1], "");
            EXPECT_EQ(answers[3].substr(0, 6), "07" + c.countHex);
            EXPECT_EQ(answers[3].substr(answers[3].size() - 2), "09");
        }
    }
}

// A writer's bytes read back by a reader give the same values.
TEST(ByteStreamTest, WrittenFieldsReadBack)
{
    const Texts written = Writes({"Byte:-5", "Bool:1", "Short:-300", "Int:-70000", "Long:1234567890123", "String:h\xC3\xA9llo", "Chars:ok"});
    ASSERT_EQ(written.size(), 8u);
    std::vector<int8_t> bytes;
    for (size_t i = 0; i + 1 < written.back().size(); i += 2)
        bytes.push_back(static_cast<int8_t>(std::stoi(written.back().substr(i, 2), nullptr, 16)));
    const Texts answers = Reads(bytes, {"Byte", "Bool", "Short", "Int", "Long", "String", "Short", "Byte", "Byte", "Available"});
    EXPECT_EQ(answers, (Texts{"-5", "true", "-300", "-70000", "1234567890123", "\"h\\u00E9llo\"", "2", "111", "107", "0"}))
        << Join(answers);
}

// Server bytes of any shape: reading them with every read kind in turn until the end lets only
// the reader's own failures escape (a missing byte of a strict read, a negative string length),
// never another exception of the runtime.
TEST(ByteReaderTest, RandomBuffersLetOnlyTheReadersOwnFailuresEscape)
{
    std::mt19937 random(76);
    const std::set<std::string> allowed = {"IndexOutOfRangeException", "FormatException"};
    std::set<std::string> seen;
    for (int round = 0; round < 3000; ++round)
    {
        std::vector<int8_t> bytes(random() % 48);
        for (int8_t& b : bytes)
        {
            // Many small lengths, NULs and UTF-8 lead and continuation bytes.
            const unsigned pick = random() % 4;
            b = static_cast<int8_t>(pick == 0 ? 0 : pick == 1 ? (random() % 8) : pick == 2 ? (0x80 | (random() % 0x80)) : random());
        }
        int seed = static_cast<int>(random() % 1000);
        MonoClass* streams = Streams();
        const Texts answers = StringArray(CallStatic(streams, "ReadUntilEnd", {NewSByteArray(bytes), &seed}));
        ASSERT_FALSE(answers.empty());
        for (size_t i = 0; i + 1 < answers.size(); ++i)
        {
            seen.insert(answers[i]);
            ASSERT_TRUE(allowed.count(answers[i])) << answers[i] << " escaped in round " << round;
        }
        ASSERT_LT(std::stoi(answers.back()), 10000) << "the reads reach the end";
    }
    EXPECT_EQ(seen, allowed) << "both failures occur among the random buffers";
}

// UTF-16 little-endian without a mark (the default) and UTF-8 with a mark both become UTF-8
// with a mark; the target is replaced.
TEST(ByteWriterTest, ConvertTextFileRewritesAsUtf8WithAMark)
{
    TempFolder folder;
    const std::string utf8 = "A\xC3\xA9\xE2\x82\xAC";
    const std::vector<uint8_t> expected = {0xEF, 0xBB, 0xBF, 'A', 0xC3, 0xA9, 0xE2, 0x82, 0xAC};
    const struct
    {
        const char* name;
        std::string source;
    } cases[] = {
        {"UTF-16 little-endian", std::string("A\0\xE9\0\xAC\x20", 6)},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string source = folder / "source.txt", target = folder / "target.txt";
        std::ofstream(source, std::ios::binary) << c.source;
        std::ofstream(target, std::ios::binary) << "old contents that are longer";
        LogCapture log;
        MonoClass* streams = Streams();
        MonoObject* bytes = CallStatic(streams, "Convert", {NewString(source), NewString(target)});
        const std::vector<int8_t> read = SByteArray(bytes);
        EXPECT_EQ(std::vector<uint8_t>(read.begin(), read.end()), expected);
        EXPECT_EQ(log.CountContaining("System.IO.StreamWriter"), 1u) << "the target writer's own text form is logged";
    }
}
