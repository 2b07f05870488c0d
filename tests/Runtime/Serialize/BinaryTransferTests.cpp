// Binary stream form of every primitive and container, written by BinaryWriteTransfer and read
// back by BinaryReadTransfer, against the bytes built by hand rules.
#include "tests/Runtime/Serialize/TransferTestSupport.h"

#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <random>

using namespace TransferTest;

namespace
{
    // Twelve bools from an aligned position, then alignment, then an int.
    struct BoolRun
    {
        bool flags[12] = {};
        int after = 0;
        bool operator==(const BoolRun&) const = default;
        DECLARE_SERIALIZE_NO_PPTR(BoolRun)
    };

    // One template serves both directions: the writer reads these fields and the reader fills
    // them, so their order here is the order of the bytes. The bools go as twelve separate fields,
    // not as a container, so no count comes before them.
    template<class TransferFunction>
    void BoolRun::Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[12] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};
        for (int i = 0; i < 12; ++i)
            transfer.Transfer(flags[i], kNames[i]);
        // Twelve one-byte bools end on a multiple of 4 already, so from an aligned start this adds
        // nothing and the int begins at byte 12.
        transfer.Align();
        transfer.Transfer(after, "after");
    }

    // One bool, alignment, an int: the padding the class routine asks for.
    struct BoolThenInt
    {
        bool flag = false;
        int value = 0;
        bool operator==(const BoolThenInt&) const = default;
        DECLARE_SERIALIZE_NO_PPTR(BoolThenInt)
    };

    // The flag takes byte 0, the alignment bytes 1 to 3 and the int bytes 4 to 7, eight bytes in
    // all. Without the Align the int would start at byte 1.
    template<class TransferFunction>
    void BoolThenInt::Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(flag, "flag");
        transfer.Align();
        transfer.Transfer(value, "value");
    }

    // Raw bytes between two fields.
    struct Typeless
    {
        uint8_t lead = 0;
        std::vector<uint8_t> bytes;
        int tail = 0;
        bool operator==(const Typeless&) const = default;
        DECLARE_SERIALIZE_NO_PPTR(Typeless)
    };

    // Raw bytes go in two calls: TransferTypelessData moves the count, TransferTypelessDataBody
    // the bytes themselves. The split gives a reader the chance to make room between the two.
    template<class TransferFunction>
    void Typeless::Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(lead, "lead");
        transfer.Align();
        // This local works both ways: a writer sends the vector's size from it, and a reader
        // overwrites it with the count found in the stream.
        int32_t size = static_cast<int32_t>(bytes.size());
        transfer.TransferTypelessData("bytes", size);
        // The buffer must have its final size before the body call, which fills it through a bare
        // pointer. A writer's vector already has that size, so the branch exists for readers
        // alone.
        if constexpr (TransferFunction::kIsReading)
            bytes.resize(static_cast<size_t>(size));
        // The body call pads to a multiple of 4 by itself, so the tail needs no Align of its own.
        // With a count of 0 there are no bytes and no padding.
        transfer.TransferTypelessDataBody(size, bytes.data());
        transfer.Transfer(tail, "tail");
    }

    // A record as a container element: a string and a reference.
    struct Entry
    {
        std::string name;
        Reference target;
        float weight = 0;
        bool operator==(const Entry&) const = default;
        // Order looks at the name alone, while equality compares all the fields. In a std::set two
        // entries with the same name are therefore duplicates, and the one inserted first stays.
        bool operator<(const Entry& other) const { return name < other.name; }
        DECLARE_SERIALIZE(Entry)
    };

    // No Align is needed after the name, since a string pads itself. An entry named "one" takes 4
    // + 3 + 1 bytes for the name, 8 for the reference and 4 for the weight: 20 bytes.
    template<class TransferFunction>
    void Entry::Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(target, "target");
        transfer.Transfer(weight, "weight");
    }

    // Checks one value both ways: the bytes written must equal the expected ones, and reading them
    // back must give an equal value. The read starts from the written bytes, not the expected
    // ones, so a wrong layout and a failed round trip show up as separate failures.
    template<class T>
    void ExpectLayout(const char* name, T value, const Bytes& expected, uint32_t flags = 0)
    {
        SCOPED_TRACE(name);
        const Bytes written = Write(value, flags);
        EXPECT_TRUE(SameBytes(expected, written));
        T back = T();
        // Read returns the position where the reader stopped. Comparing it with the expected size
        // catches a reader that leaves bytes behind even though the value came out right.
        EXPECT_EQ(expected.size(), Read(back, written, flags));
        EXPECT_TRUE(SameValue(value, back));
    }

    // Copies a bit pattern into a float unchanged, for values whose exact bits matter. A cast
    // would convert the number instead: 0x7f800000 must become infinity, not 2139095040.
    float Bits(uint32_t bits)
    {
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
}

TEST(BinaryTransfer, PrimitivesAreTheirLittleEndianBytes)
{
    // Each byte of the value differs from the others, so any change in byte order shows.
    ExpectLayout("int", int(0x12345678), {0x78, 0x56, 0x34, 0x12});
    // -2 is 0xfffffffe in two's complement, so the low byte 0xfe comes first.
    ExpectLayout("negative int", int(-2), {0xfe, 0xff, 0xff, 0xff});
    ExpectLayout("unsigned int", 0xa1b2c3d4u, {0xd4, 0xc3, 0xb2, 0xa1});
    ExpectLayout("UInt16", uint16_t(0xbeef), {0xef, 0xbe});
    // A primitive on its own is not padded: one byte in, one byte out. Padding comes from Align or
    // from the types that pad themselves.
    ExpectLayout("UInt8", uint8_t(0x9c), {0x9c});
    ExpectLayout("char", 'q', {'q'});
    ExpectLayout("bool true", true, {1});
    ExpectLayout("bool false", false, {0});
    // 1.0f has the bits 0x3f800000. In the next line -2.0 has 0xc000000000000000, so just its last
    // byte is not zero.
    ExpectLayout("float", 1.0f, {0x00, 0x00, 0x80, 0x3f});
    ExpectLayout("double", -2.0, {0, 0, 0, 0, 0, 0, 0, 0xc0});
}

TEST(BinaryTransfer, StringsVectorsSetsAndMaps)
{
    ExpectLayout("empty string", std::string(), StreamBuilder().I32(0).Get());
    ExpectLayout("abc is 4 + 3 + 1 padding", std::string("abc"), {3, 0, 0, 0, 'a', 'b', 'c', 0});
    ExpectLayout("four characters need no padding", std::string("abcd"), StreamBuilder().I32(4).Raw("abcd", 4).Get());
    ExpectLayout("empty vector", std::vector<int>(), StreamBuilder().I32(0).Get());
    ExpectLayout("vector of int", std::vector<int>{7, -1, 3}, StreamBuilder().I32(3).I32(7).I32(-1).I32(3).Get());
    // The count and three two-byte elements make 10 bytes, and the stream is left off a multiple
    // of 4. A caller with a larger field next has to call Align, as Mixed does after its shorts.
    ExpectLayout("vector of UInt16 is not padded", std::vector<uint16_t>{1, 2, 3},
                 StreamBuilder().I32(3).U16(1).U16(2).U16(3).Get());
    ExpectLayout("vector of bool", std::vector<uint8_t>{1, 0}, StreamBuilder().I32(2).U8(1).U8(0).Get());
    // The padding sits inside the list, after each string: 4 for the count, 8 for "a", 4 for the
    // empty string and 12 for "bcdef", 28 bytes together.
    ExpectLayout("vector of strings aligns after each", std::vector<std::string>{"a", "", "bcdef"},
                 StreamBuilder().I32(3).Str("a").Str("").Str("bcdef").Get());
    // The set iterates in sorted order, so the 30, 10, 20 given here are written as 10, 20, 30.
    ExpectLayout("set in order", std::set<int>{30, 10, 20}, StreamBuilder().I32(3).I32(10).I32(20).I32(30).Get());
    ExpectLayout("map of string to int", std::map<std::string, int>{{"b", 2}, {"a", 1}},
                 StreamBuilder().I32(2).Str("a").I32(1).Str("b").I32(2).Get());
    // Each value carries its own count right after its key: key 4 is followed by 2 and two
    // strings, key 9 by a bare 0.
    ExpectLayout("map of int to vector of strings", std::map<int, std::vector<std::string>>{{4, {"x", "yz"}}, {9, {}}},
                 StreamBuilder().I32(2).I32(4).I32(2).Str("x").Str("yz").I32(9).I32(0).Get());
    // A pair has no count, since its size is fixed: four bytes for the int and one for the bool,
    // with nothing added after it.
    ExpectLayout("pair", std::pair<int, bool>(5, true), StreamBuilder().I32(5).U8(1).Get());
    ExpectLayout("vector of vectors", std::vector<std::vector<int>>{{1}, {}, {2, 3}},
                 StreamBuilder().I32(3).I32(1).I32(1).I32(0).I32(2).I32(2).I32(3).Get());

    // A dynamic_array has the same stream form as a std::vector: a count, then the elements.
    dynamic_array<float> floats;
    floats.push_back(1.5f);
    floats.push_back(-0.25f);
    ExpectLayout("dynamic_array of float", floats, StreamBuilder().I32(2).F32(1.5f).F32(-0.25f).Get());
    dynamic_array<std::string> names;
    names.push_back("mirel");
    ExpectLayout("dynamic_array of strings", names, StreamBuilder().I32(1).Str("mirel").Get());
}

TEST(BinaryTransfer, AlignmentAndRawBytes)
{
    BoolRun run;
    // Flags 0, 3, 6 and 9 are set. An uneven pattern shows a flag that lands in its neighbour's
    // place, which twelve equal flags would hide.
    for (int i = 0; i < 12; ++i)
        run.flags[i] = (i % 3) == 0;
    run.after = 99;
    // The expected bytes are built without a Pad, which is the point of the case: the int follows
    // the twelfth flag directly.
    StreamBuilder runBytes;
    for (int i = 0; i < 12; ++i)
        runBytes.U8(run.flags[i] ? 1 : 0);
    ExpectLayout("twelve bools take exactly 12 bytes", run, runBytes.I32(99).Get());

    ExpectLayout("bool, alignment, int", BoolThenInt{true, -7}, StreamBuilder().U8(1).Pad().I32(-7).Get());

    // The pieces are 1 + 3 bytes for the lead, 4 for the count, 5 + 3 for the raw bytes and 4 for
    // the tail, 20 bytes in all.
    ExpectLayout("five raw bytes: count, bytes, padding", Typeless{3, {1, 2, 3, 4, 5}, 8},
                 StreamBuilder().U8(3).Pad().I32(5).Raw("\1\2\3\4\5", 5).Pad().I32(8).Get());
    ExpectLayout("no raw bytes: the count alone", Typeless{3, {}, 8}, StreamBuilder().U8(3).Pad().I32(0).I32(8).Get());
}

TEST(BinaryTransfer, MathValues)
{
    ExpectLayout("Vector2f", Vector2f(-1, 2.5f), StreamBuilder().F32(-1).F32(2.5f).Get());
    ExpectLayout("Vector3f", Vector3f(1, 2, 3), StreamBuilder().F32(1).F32(2).F32(3).Get());
    ExpectLayout("Quaternionf", Quaternionf(0, 0, 0, 1), StreamBuilder().F32(0).F32(0).F32(0).F32(1).Get());
    ExpectLayout("Rectf", Rectf(1, 2, 30, 40), StreamBuilder().F32(1).F32(2).F32(30).F32(40).Get());
    ExpectLayout("ColorRGBA", ColorRGBAf(0.25f, 0.5f, 0.75f, 1), StreamBuilder().F32(0.25f).F32(0.5f).F32(0.75f).F32(1).Get());
    ExpectLayout("AABB", AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)),
                 StreamBuilder().F32(1).F32(2).F32(3).F32(4).F32(5).F32(6).Get());

    // Matrix elements go row by row ("e00", "e01", ...), not in memory order.
    Matrix4x4f matrix;
    StreamBuilder rows;
    for (int i = 0; i < 16; ++i)
        matrix.m_Data[i] = static_cast<float>(i);
    // The element at a row and column lies at m_Data[column * 4 + row], and each element holds its
    // own index. The expected stream therefore starts 0, 4, 8, 12, 1, 5, while memory order would
    // give 0, 1, 2, 3.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            rows.F32(static_cast<float>(column * 4 + row));
    ExpectLayout("Matrix4x4f", matrix, rows.Get());

    // Infinity and negative zero are here for their bits. -0.0f compares equal to 0.0f, so a lost
    // sign would pass a comparison of values; the expected stream spells both out as integers to
    // catch it.
    std::vector<Vector3f> points = {Vector3f(1, 2, 3), Vector3f(Bits(0x7f800000), -0.0f, 5)};
    ExpectLayout("vector of Vector3f in one block", points,
                 StreamBuilder().I32(2).F32(1).F32(2).F32(3).U32(0x7f800000).U32(0x80000000).F32(5).Get());
}

TEST(BinaryTransfer, References)
{
    // Without the file flag a reference is its instance ID and a zero path ID.
    ExpectLayout("instance ID and 0", Reference{-10002}, StreamBuilder().I32(-10002).I32(0).Get());

    // With it, the instance ID is converted to (file ID, path ID) and back.
    FakeFileIdentifiers identifiers;
    // The converter is never passed in: the identifiers object puts it in place while it lives. It
    // splits 3042 into file 3 and path 42, and joins them again on reading.
    ExpectLayout("file ID and path ID", Reference{3042}, StreamBuilder().I32(3).I32(42).Get(), kTransferFileLocalReferences);
    // One entry comes from the write, which converted instance ID 3042, and one from the read,
    // which converted file ID 3. A third would mean an extra conversion.
    EXPECT_EQ((std::vector<int32_t>{3042, 3}), identifiers.converted);

    // Reading without the flag takes the first value and ignores the second.
    Reference read;
    Read(read, StreamBuilder().I32(1234).I32(77).Get());
    EXPECT_EQ(1234, read.instanceID);

    // The second entry covers the zero cases: an empty name is a bare count, and instance ID 0 is
    // written as file 0 and path 0.
    ExpectLayout("records with references in a vector",
                 std::vector<Entry>{{"one", Reference{2010}, 0.5f}, {"", Reference{0}, 1.0f}},
                 StreamBuilder().I32(2).Str("one").I32(2).I32(10).F32(0.5f).Str("").I32(0).I32(0).F32(1.0f).Get(),
                 kTransferFileLocalReferences);
}

TEST(BinaryTransfer, WithoutAConverterFileReferencesAreNull)
{
    // A converter left in place by another test would change both results below, so the test stops
    // here if one is set.
    ASSERT_EQ(nullptr, GetLocalIdentifierConverter());
    Reference reference{4004};
    EXPECT_TRUE(SameBytes(StreamBuilder().I32(0).I32(0).Get(), Write(reference, kTransferFileLocalReferences)));
    // The reference still holds 4004 and the stream holds two non-zero IDs, so a result of 0 shows
    // that reading sets the reference to null rather than leaving it alone or copying an ID.
    Read(reference, StreamBuilder().I32(1).I32(2).Get(), kTransferFileLocalReferences);
    EXPECT_EQ(0, reference.instanceID);
}

TEST(BinaryTransfer, ReadingReplacesWhatTheContainersHeld)
{
    std::vector<int> vector = {1, 2, 3, 4};
    Read(vector, StreamBuilder().I32(1).I32(9).Get());
    EXPECT_EQ(std::vector<int>{9}, vector);
    // Neither old key is in the stream. A reader that added to the map would leave three entries
    // instead of one.
    std::map<int, int> map = {{1, 1}, {5, 5}};
    Read(map, StreamBuilder().I32(1).I32(2).I32(3).Get());
    EXPECT_EQ((std::map<int, int>{{2, 3}}), map);
    // A count of 0 must still clear the set, though there is no element to read.
    std::set<int> set = {4};
    Read(set, StreamBuilder().I32(0).Get());
    EXPECT_TRUE(set.empty());
    std::string text = "long text";
    Read(text, StreamBuilder().Str("ab").Get());
    EXPECT_EQ("ab", text);
}

TEST(BinaryTransfer, MultimapKeepsEqualKeysInInsertionOrder)
{
    typedef std::multimap<std::string, int> Multimap;
    typedef std::vector<std::pair<std::string, int>> Pairs;
    // Flattens the map into a list of pairs in iteration order, so the comparison covers the order
    // among equal keys too.
    const auto pairsOf = [](const Multimap& map) { return Pairs(map.begin(), map.end()); };

    // Written in stored order: sorted by key, equal keys as inserted.
    Multimap written;
    // emplace puts an equal key after those already there, so "a" holds 2, 4 and "b" holds 1, 3,
    // 5.
    for (const auto& [key, value] : Pairs{{"b", 1}, {"a", 2}, {"b", 3}, {"a", 4}, {"b", 5}})
        written.emplace(key, value);
    ExpectLayout("equal keys as inserted", written,
                 StreamBuilder().I32(5).Str("a").I32(2).Str("a").I32(4).Str("b").I32(1).Str("b").I32(3).Str("b").I32(5).Get());

    // A stream that is not sorted still reads equal keys in stream order, whatever was there.
    struct Case
    {
        const char* name;
        Pairs stream;
        // The stream's pairs sorted by key, with pairs of equal key left in stream order.
        Pairs expected;
    };
    // In the unsorted row "c" arrives first and again third, so its values must come out as 1, 3
    // behind "a" and "b". The values under the one key fall from 9 to 7, so a reader that sorted
    // them or inserted at the front would show.
    const Case cases[] = {
        {"sorted", {{"a", 1}, {"a", 2}, {"c", 3}}, {{"a", 1}, {"a", 2}, {"c", 3}}},
        {"unsorted", {{"c", 1}, {"a", 2}, {"c", 3}, {"a", 4}, {"b", 5}}, {{"a", 2}, {"a", 4}, {"b", 5}, {"c", 1}, {"c", 3}}},
        {"one key", {{"k", 9}, {"k", 8}, {"k", 7}}, {{"k", 9}, {"k", 8}, {"k", 7}}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StreamBuilder stream;
        stream.I32(static_cast<int32_t>(c.stream.size()));
        for (const auto& [key, value] : c.stream)
            stream.Str(key).I32(value);
        // The old entry must be gone after every row, the empty one included.
        Multimap read = {{"old", 0}};
        EXPECT_EQ(stream.Size(), Read(read, stream.Get()));
        EXPECT_EQ(c.expected, pairsOf(read));
    }
}

TEST(BinaryTransfer, BoolReadsAnyNonZeroByteAsTrue)
{
    std::vector<bool> seen;
    // A bool whose memory holds 2 or 0xff is not a valid value in C++, so the reader has to turn
    // the byte into true or false rather than copy it.
    for (uint8_t byte : {uint8_t(0), uint8_t(1), uint8_t(2), uint8_t(0xff)})
    {
        bool value = false;
        Read(value, Bytes{byte});
        seen.push_back(value);
    }
    EXPECT_EQ((std::vector<bool>{false, true, true, true}), seen);
}

namespace
{
    // A record of everything at once, for the random round trips.
    struct Mixed
    {
        int number = 0;
        bool flag = false;
        uint8_t small = 0;
        uint16_t medium = 0;
        double real = 0;
        std::string text;
        std::vector<int> numbers;
        std::vector<std::string> words;
        std::map<std::string, std::vector<int>> table;
        std::vector<uint16_t> shorts;
        std::set<Entry> entries;
        std::vector<Vector3f> points;
        std::vector<uint8_t> raw;
        Reference reference;
        bool operator==(const Mixed&) const = default;
        DECLARE_SERIALIZE(Mixed)
    };

    // The Aligns follow the fields that can end off a multiple of 4. From an aligned start the
    // number takes bytes 0 to 3, the flag 4, small 5, then padding to 8; medium takes 8 and 9,
    // then padding to 12. The double starts at 12, so it is aligned to 4, not to 8.
    template<class TransferFunction>
    void Mixed::Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(number, "number");
        transfer.Transfer(flag, "flag");
        transfer.Transfer(small, "small");
        transfer.Align();
        transfer.Transfer(medium, "medium");
        transfer.Align();
        transfer.Transfer(real, "real");
        transfer.Transfer(text, "text");
        transfer.Transfer(numbers, "numbers");
        transfer.Transfer(words, "words");
        transfer.Transfer(table, "table");
        transfer.Transfer(shorts, "shorts");
        // An odd number of shorts ends two bytes off a multiple of 4; this moves the count of the
        // next container back onto one.
        transfer.Align();
        transfer.Transfer(entries, "entries");
        transfer.Transfer(points, "points");
        int32_t size = static_cast<int32_t>(raw.size());
        transfer.TransferTypelessData("raw", size);
        if constexpr (TransferFunction::kIsReading)
            raw.resize(static_cast<size_t>(size));
        transfer.TransferTypelessDataBody(size, raw.data());
        transfer.Transfer(reference, "reference");
    }

    // One text in five may be up to 699 characters long, the others have 0 to 8. The short ones
    // cover the empty string and each amount of padding, the long ones span many small blocks.
    std::string RandomText(std::mt19937& random)
    {
        std::string text(random() % 5 == 0 ? random() % 700 : random() % 9, ' ');
        for (char& c : text)
            c = static_cast<char>('a' + random() % 26);
        return text;
    }

    // Fills each field with sizes that are mostly small and now and then large, so that one record
    // can fit inside a block and another cross several. Empty containers come up as well.
    Mixed RandomMixed(std::mt19937& random)
    {
        Mixed m;
        m.number = static_cast<int>(random());
        m.flag = random() % 2 != 0;
        m.small = static_cast<uint8_t>(random());
        m.medium = static_cast<uint16_t>(random());
        m.real = static_cast<double>(random()) / 7.0;
        m.text = RandomText(random);
        // One list in four may reach 2999 ints, nearly 12000 bytes, which is more than a block of
        // 7168.
        m.numbers.resize(random() % 4 == 0 ? random() % 3000 : random() % 5);
        for (int& n : m.numbers)
            n = static_cast<int>(random());
        for (unsigned i = random() % 6; i > 0; --i)
            m.words.push_back(RandomText(random));
        for (unsigned i = random() % 4; i > 0; --i)
            m.table[RandomText(random)].assign(random() % 70, static_cast<int>(random()));
        m.shorts.assign(random() % 9, static_cast<uint16_t>(random()));
        // Entries whose random names are equal collapse into one, so the set may hold fewer than
        // the number drawn.
        for (unsigned i = random() % 4; i > 0; --i)
            m.entries.insert(Entry{RandomText(random), Reference{static_cast<int32_t>(random() % 100000) * 2}, 0.5f});
        m.points.resize(random() % 50, Vector3f(1, static_cast<float>(random()), 3));
        m.raw.resize(random() % 3 == 0 ? random() % 1000 : random() % 7);
        for (uint8_t& b : m.raw)
            b = static_cast<uint8_t>(random());
        m.reference.instanceID = -2 * static_cast<int32_t>(random() % 5000);
        return m;
    }
}

TEST(BinaryTransfer, RandomRecordsRoundTripThroughEveryBlockSize)
{
    // The fixed seed gives the same numbers on each run, so a failing round can be run again.
    std::mt19937 random(1234);
    for (int round = 0; round < 60; ++round)
    {
        SCOPED_TRACE(round);
        std::vector<Mixed> records(random() % 6);
        for (Mixed& m : records)
            m = RandomMixed(random);
        const Bytes bytes = Write(records);
        ASSERT_EQ(0u, bytes.size() % 4);   // every record ends aligned (its last field is a reference)

        // With blocks of 4 bytes each double has to be put together from more than one block. 12
        // is a block size that is not a power of two, and the larger ones hold many fields at
        // once.
        for (size_t blockSize : {size_t(4), size_t(12), size_t(256), size_t(7168), size_t(102400)})
        {
            SCOPED_TRACE(blockSize);
            std::vector<Mixed> back;
            EXPECT_EQ(bytes.size(), ReadInBlocks(back, bytes, blockSize));
            // Comparing inside ASSERT_TRUE keeps a failure short, with no dump of the records; the
            // two traces name the round and the block size.
            ASSERT_TRUE(records == back);
        }
    }
}

TEST(BinaryTransfer, AlignmentCountsFromTheStartOfTheStream)
{
    // An object read from inside a larger stream: its window starts at 8, and alignment still
    // pads to multiples of 4 of the whole stream.
    BoolThenInt value{true, 0x01020304};
    const Bytes object = Write(value);
    // The filler before and after the object is not zero, so a read outside the window would give
    // a visibly wrong flag or number.
    Bytes stream = {0xee, 0xee, 0xee, 0xee, 0xee, 0xee, 0xee, 0xee};
    stream.insert(stream.end(), object.begin(), object.end());
    stream.insert(stream.end(), 4, 0xee);

    const dynamic_array<uint8_t> array = ToArray(stream);
    MemoryCacheReader cacher(array);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().InitRead(cacher, 8, object.size());
    BoolThenInt back;
    transfer.Transfer(back, "Base");
    // EndRead returns a position in the whole stream, not in the window: 8 + 8 = 16.
    EXPECT_EQ(8 + object.size(), transfer.GetCachedReader().EndRead());
    EXPECT_EQ(value, back);
}

TEST(BinaryTransfer, TypelessBodyWithoutABufferSkipsAndAligns)
{
    const Bytes bytes = StreamBuilder().I32(3).Raw("xyz", 3).Pad().I32(11).Get();
    const dynamic_array<uint8_t> array = ToArray(bytes);
    MemoryCacheReader cacher(array);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().InitRead(cacher, 0, array.size());
    int32_t size = 0;
    transfer.TransferTypelessData("data", size);
    EXPECT_EQ(3, size);
    // With a null buffer the three bytes are stepped over and the padding after them too, from 4
    // to 7 and on to 8. Without that last step the next int would start one byte early.
    transfer.TransferTypelessDataBody(size, nullptr);
    int after = 0;
    transfer.Transfer(after, "after");
    EXPECT_EQ(11, after);
    EXPECT_EQ(bytes.size(), transfer.GetCachedReader().EndRead());
}
