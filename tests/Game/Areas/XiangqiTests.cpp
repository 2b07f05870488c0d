// The Xiangqi table on the host level's controller (probe XiangqiProbe): the RC4 generator and
// the hash keys against a plain RC4 written here; the board tables; position strings; move
// counts against an independent rules check; the piece rules, repetition and bad piece codes;
// the board view's cursor, taps, marks, selection, glide and game end on a 320 x 480 screen at
// scale 1 (cells of 28 x 27, column 0 and row 0 at (34, 80)); the table's start, timer and moves,
// whose requests go over the shared transport to the game-server peer (tools/gamepeer) in this
// process and are checked byte for byte.
#include "tests/Game/Areas/AreaProbeValues.h"
#include "tests/Game/Controller/HostTestLevel.h"
#include "tools/gamepeer/GamePeer.h"

#include <mono/metadata/object.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace XiangqiCases
{
using namespace AreaProbeValues;
using XiangqiTest = HostLevelTest;

MonoClass* Xiangqi() { return ProbeClass("XiangqiProbe"); }
// A value argument is passed as the address of a local variable and a string or array argument as
// the object itself, so the callers copy const case fields into locals before the call.
MonoObject* XqCall(const char* name, std::vector<void*> args) { return ProbeCall(Xiangqi(), name, std::move(args)); }

// A null result becomes -1, which the one caller, expecting a length of 69, reports as a mismatch
// rather than crashing on the unbox.
int32_t XqInt(MonoObject* result) { return result ? *static_cast<int32_t*>(mono_object_unbox(result)) : -1; }

// The probe must return a boxed 64-bit integer here: the unboxed pointer is read as eight bytes,
// so a 32-bit return value would be read past its end.
int64_t XqLong(MonoObject* result) { return result ? *static_cast<int64_t*>(mono_object_unbox(result)) : -1; }

// ---- A plain RC4 ----------------------------------------------------------------------------

struct PlainRc4
{
    // The permutation and the two indices are the whole state, so two generators built from one
    // key give the same stream, and a generator already drawn from can't be used to start the
    // stream again.
    uint8_t s[256];
    int i = 0, j = 0;

    // The key must hold at least one byte, because the schedule takes k % key.size().
    explicit PlainRc4(const std::vector<uint8_t>& key)
    {
        for (int k = 0; k < 256; ++k)
            s[k] = static_cast<uint8_t>(k);
        int j2 = 0;
        for (int k = 0; k < 256; ++k)
        {
            // With the key "Key", step 0 gives j2 = 0 + 0 + 75 = 75 and swaps s[0] with s[75];
            // step 1 gives 75 + 1 + 101 = 177. A key shorter than 256 bytes is repeated, and a
            // long one is read byte by byte.
            j2 = (j2 + s[k] + key[k % key.size()]) % 256;
            std::swap(s[k], s[j2]);
        }
    }

    uint8_t Next()
    {
        // The index moves before it is used, so the first byte drawn starts from s[1], not s[0].
        i = (i + 1) % 256;
        j = (j + s[i]) % 256;
        std::swap(s[i], s[j]);
        // The lookup has to follow the swap: the sum of the two entries is the same either way,
        // but the entry it points at may be one of the two just exchanged.
        return s[(s[i] + s[j]) % 256];
    }

    // Builds one integer from four draws, lowest byte first. Under the key "Key" the bytes EB 9F
    // 77 81 give 0x81779FEB, which is negative as a signed value.
    int32_t NextInt()
    {
        // The bytes are gathered in an unsigned value because the fourth one is shifted up into
        // bit 31, which would be the sign bit of an int.
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k)
            v |= static_cast<uint32_t>(Next()) << (8 * k);
        return static_cast<int32_t>(v);
    }
};

// Three sources are compared: the probe's bytes, the generator written here and, for two keys,
// fixed byte lists. The fixed lists keep a mistake shared by both generators from passing unseen.
TEST_F(XiangqiTest, Rc4StreamIsThePublishedGenerator)
{
    const struct
    {
        const char* name;
        std::vector<uint8_t> key;
        std::vector<int> known;  // published keystream bytes, where the case has them
    } cases[] = {
        // The keystreams of the widely published vectors, the ciphertext XORed with the plaintext:
        // "Plaintext" under "Key" is BB F3 16 E8 D9 40 AF 0A D3, "pedia" under "Wiki" 10 21 BF 04 20.
        {"key Key", {'K', 'e', 'y'}, {0xEB, 0x9F, 0x77, 0x81, 0xB7, 0x34, 0xCA, 0x72, 0xA7}},
        {"key Wiki", {'W', 'i', 'k', 'i'}, {0x60, 0x44, 0xDB, 0x6D, 0x41}},
        {"one zero byte", {0}, {}},
        {"a long key", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 200, 255}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PlainRc4 plain(c.key);
        std::vector<int> expected;
        // The 64 bytes go well past the nine known ones, so the comparison also covers keys that
        // have no fixed list.
        for (int k = 0; k < 64; ++k)
            expected.push_back(plain.Next());
        int n = 64;
        const std::vector<int> bytes = ProbeArrayOf<int32_t>(XqCall("Rc4Bytes", {ProbeBytes(c.key), &n}));
        EXPECT_EQ(bytes, expected);
        // The at() call throws if the probe returned too few bytes; the comparison above records a
        // failure but doesn't stop the test.
        for (size_t k = 0; k < c.known.size(); ++k)
            EXPECT_EQ(bytes.at(k), c.known[k]) << k;
        // A second generator is needed because the first has already advanced by 64 bytes, while
        // the probe's integers are expected from the start of the stream.
        PlainRc4 again(c.key);
        std::vector<int> ints;
        for (int k = 0; k < 8; ++k)
            ints.push_back(again.NextInt());
        // The same local now carries the number of integers, so this call covers the first 32
        // bytes of the stream.
        n = 8;
        EXPECT_EQ(ProbeArrayOf<int32_t>(XqCall("Rc4Ints", {ProbeBytes(c.key), &n})), ints) << "the first byte drawn is the lowest";
    }
}

// The side key first, two values skipped, then per row and square one key and two skipped.
TEST_F(XiangqiTest, HashKeysComeFromTheStreamInOrder)
{
    // Everything below is drawn from this one generator, so a single draw added, dropped or moved
    // shifts all the later keys.
    PlainRc4 plain({0});
    const int32_t side = plain.NextInt();
    plain.NextInt();
    plain.NextInt();
    // The table is filled completely before the picks are read, because the stream can't be
    // entered in the middle. The key of (row, square) is integer number 3 * (1 + row * 256 +
    // square), counted from 0; for (6, 199) that is 3 * 1736 = 5208.
    std::vector<std::vector<int32_t>> keys(14, std::vector<int32_t>(256));
    for (int row = 0; row < 14; ++row)
        for (int square = 0; square < 256; ++square)
        {
            keys[row][square] = plain.NextInt();
            plain.NextInt();
            plain.NextInt();
        }
    // The picks sit where an ordering mistake shows: neighbouring squares for the number of
    // skipped values, (0, 255) and (1, 0) for the step from one row to the next, and (13, 255) for
    // the end of the table.
    const std::vector<std::pair<int, int>> picks = {{0, 0}, {0, 1}, {0, 2}, {0, 255}, {1, 0}, {6, 199}, {7, 55}, {13, 254}, {13, 255}};
    std::vector<int> flat;
    // The side key comes first in the expected list, ahead of the picked keys in the order they
    // were asked for.
    std::vector<int32_t> expected = {side};
    for (const auto& [row, square] : picks)
    {
        // The probe takes the picks as one flat list, row then square, two numbers to a pick.
        flat.insert(flat.end(), {row, square});
        expected.push_back(keys[row][square]);
    }
    EXPECT_EQ(ProbeArrayOf<int32_t>(XqCall("HashKeys", {ProbeInts(flat)})), expected);
}

// ---- Tables -----------------------------------------------------------------------------------

std::string XqSquares(bool (*in)(int file, int rank))
{
    // Lists the squares for which the test function holds, in rising order, as "square=1" entries
    // parted by spaces. The parameter is a plain function pointer, so a lambda passed in can't
    // capture anything.
    std::string text;
    // A square packs the file in the low four bits and the rank above them: 51 is file 3 (51 & 15)
    // and rank 3 (51 >> 4), the top-left corner of the playing area.
    for (int s = 0; s < 256; ++s)
        if (in(s & 15, s >> 4))
            text += (text.empty() ? "" : " ") + std::to_string(s) + "=1";
    return text;
}

TEST_F(XiangqiTest, BoardTablesHoldTheirEntries)
{
    // The squares of the playing area in rising order, from 51 (file 3, rank 3) to 203 (file 11,
    // rank 12). Turning the board maps s to 254 - s, which swaps these two corners and keeps the
    // set the same.
    std::string flip;
    for (int s = 0; s < 256; ++s)
        if ((s & 15) >= 3 && (s & 15) <= 11 && (s >> 4) >= 3 && (s >> 4) <= 12)
            flip += (flip.empty() ? "" : " ") + std::to_string(s);
    // The keys of LegalSpan and KnightPin are differences between squares. One rank is 16, so 1
    // and 16 are straight steps, 15 and 17 one diagonal step, and 30 and 34 two diagonal steps. In
    // KnightPin, -33 is two ranks up and one file left, and its value -16 is the square directly
    // above, where the leg stands.
    const struct
    {
        const char* table;
        std::string entries;
    } cases[] = {
        {"InBoard", XqSquares([](int f, int r) { return f >= 3 && f <= 11 && r >= 3 && r <= 12; })},
        {"InFort", XqSquares([](int f, int r) { return f >= 6 && f <= 8 && ((r >= 3 && r <= 5) || (r >= 10 && r <= 12)); })},
        {"LegalSpan", "-34=3 -30=3 -17=2 -16=1 -15=2 -1=1 1=1 15=2 16=1 17=2 30=3 34=3"},
        {"KnightPin", "-33=-16 -31=-16 -18=-1 -14=1 14=-1 18=1 31=16 33=16"},
        {"KingDelta", "-16 -1 1 16"},
        {"AdvisorDelta", "-17 -15 15 17"},
        {"KnightDelta", "-33/-31 -18/14 -14/18 31/33"},
        {"KnightCheckDelta", "-33/-18 -31/-14 14/31 18/33"},
        {"FlipOnBoard", flip},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(ProbeStr(XqCall("Table", {NewString(c.table)})), c.entries);
    }
    // These two checks guard the expected texts built above rather than the probe's tables: nine
    // files by ten ranks make 90 entries, and two palaces of nine squares make 18.
    EXPECT_EQ(std::count(cases[0].entries.begin(), cases[0].entries.end(), '='), 90);
    EXPECT_EQ(std::count(cases[1].entries.begin(), cases[1].entries.end(), '='), 18);
}

// ---- Position strings -------------------------------------------------------------------------

const char* const kStart = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";

// The start position as the board's squares (file + rank * 16, files 3..11, ranks 3..12).
std::string XqStartPieces()
{
    // The start position is written out square by square, so the expected text does not depend on
    // reading the compact string that the probe is being tested with.
    const char* rows[10] = {"rnbakabnr", ".........", ".c.....c.", "p.p.p.p.p", ".........",
                            ".........", "P.P.P.P.P", ".C.....C.", ".........", "RNBAKABNR"};
    // The place of a letter in this string, plus one, is the piece type: k is 1, r is 5 and p is
    // 7. The order must match the piece codes the probe reports.
    const std::string types = "kabnrcp";
    std::string text;
    for (int rank = 3; rank <= 12; ++rank)
        for (int file = 3; file <= 11; ++file)
        {
            // The drawn rows start at index 0 while files and ranks start at 3, hence the two
            // subtractions.
            const char c = rows[rank - 3][file - 3];
            if (c == '.')
                continue;
            const bool red = c >= 'A' && c <= 'Z';
            // Adding 32 turns an ASCII capital into its small letter, so both colours share one
            // type lookup.
            const int type = static_cast<int>(types.find(static_cast<char>(red ? c + 32 : c))) + 1;
            // Red codes start from 8 and black ones from 16. The black rook in the top-left corner
            // gives "51:21" (3 + 3 * 16, 16 + 5), and the red king gives "199:9" (7 + 12 * 16, 8 +
            // 1).
            text += (text.empty() ? "" : " ") + std::to_string(file + rank * 16) + ":" + std::to_string((red ? 8 : 16) + type);
        }
    return text;
}

TEST_F(XiangqiTest, PositionStringsSetTheWholePosition)
{
    const std::string start = XqStartPieces();
    // Some expected squares, traced: in "99K" the digits stop at file 11, so the king lands on 11
    // + 3 * 16 = 59. In "2EHK4" the last rank puts E on 197 with the bishop code 11 and H on 198
    // with the knight code 12. The unknown X keeps the bare red base 8 as its code.
    const struct
    {
        const char* name;
        std::string text;
        std::string described;
    } cases[] = {
        {"the start, red to move", kStart, "side 0 pieces " + start + " key ok count 1"},
        {"b makes black move", "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b - - 0 1",
         "side 1 pieces " + start + " key ok count 1"},
        {"another letter keeps red", "4k4/9/9/9/9/9/9/9/9/4K4 x", "side 0 pieces 55:17 199:9 key ok count 1"},
        {"digits stop at file 11", "99K/9/9/9/9/9/9/9/9/4K4 w", "side 0 pieces 59:9 199:9 key ok count 1"},
        {"letters past file 11 are dropped", "4k3ab/9/9/9/9/9/9/9/9/4K4 w", "side 0 pieces 55:17 59:18 199:9 key ok count 1"},
        {"other characters are skipped", "4#k4/9/9/9/9/9/9/9/9/4K-4 w", "side 0 pieces 55:17 199:9 key ok count 1"},
        {"the other letters of knight and bishop", "4k4/9/9/9/9/9/9/9/9/2EHK4 b", "side 1 pieces 55:17 197:11 198:12 199:9 key ok count 1"},
        {"an unknown letter is a bad code, logged and left out of the key", "4k4/9/9/9/9/9/9/9/9/4KX3 w",
         "side 0 pieces 55:17 199:9 200:8 key ok count 1"},
        {"an eleventh rank ends the reading", "4k4/9/9/9/9/9/9/9/9/4K4/R8 b", "side 0 pieces 55:17 199:9 key ok count 1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProbeStr(XqCall("Fen", {NewString(c.text)})), c.described);
    }
    // 69 is the length of kStart: 59 characters for the ranks and their separators and 10 for the
    // fields behind them.
    EXPECT_EQ(XqInt(XqCall("StartLength", {})), 69);
}

// ---- Move counts ------------------------------------------------------------------------------

const char* const kMiddle = "3akab2/9/2n1b2c1/p1p1p3p/4c1r2/2P3P2/P3P3P/1C2B1N2/4A4/2BAK1R2 w - - 0 1";

// Counts through the generator and MakeMove against an independent check of every (from, to)
// pair; for the start position also the published counts 44, 1,920 and 79,666.
TEST_F(XiangqiTest, MoveCountsMatchAnIndependentCount)
{
    // The depth is the number of single moves played in a row, so depth 2 counts the replies to
    // each first move. A case marked -1 has no fixed number and rests on the two counts agreeing.
    const struct
    {
        const char* name;
        const char* fen;
        int depth;
        int64_t published;  // -1 none
    } cases[] = {
        {"start, depth 1", kStart, 1, 44},
        {"start, depth 2", kStart, 2, 1920},
        {"start, depth 3", kStart, 3, 79666},
        {"a middle game, depth 2", kMiddle, 2, -1},
        {"a middle game, black to move, depth 2", "3akab2/9/2n1b2c1/p1p1p3p/4c1r2/2P3P2/P3P3P/1C2B1N2/4A4/2BAK1R2 b", 2, -1},
        {"kings on one file with one piece between, depth 3", "4k4/9/9/9/4R4/9/9/4n4/9/4K4 w", 3, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int depth = c.depth;
        const int64_t counted = XqLong(XqCall("MoveCount", {NewString(c.fen), &depth}));
        const int64_t plain = XqLong(XqCall("PlainMoveCount", {NewString(c.fen), &depth}));
        // This comparison finds a difference between the two counting methods; the fixed number
        // below also catches an error that both of them share.
        EXPECT_EQ(counted, plain);
        if (c.published >= 0)
        {
            EXPECT_EQ(counted, c.published);
        }
    }
    // Both numbers must be the 44 that the start position gives at depth 1.
    EXPECT_EQ(ProbeArrayOf<int32_t>(XqCall("StartMovesAccepted", {})), (std::vector<int> {44, 44}));
}

// ---- Rules ------------------------------------------------------------------------------------

// Kings at (3, 0) and (5, 9) unless the case says otherwise; (column, row), row 0 at the top.
TEST_F(XiangqiTest, PieceRulesAcceptAndRefuse)
{
    // The outcome of a move that passes all the tests. The word after "same" is a dash unless the
    // move was tried and taken back.
    const std::string yes = "legal True generated True made True same -";
    // A move that breaks a piece rule must fail in both the direct test and the generator; it is
    // then not tried at all, so "made" is a dash too.
    const std::string no = "legal False generated False made - same -";
    // Besides the two outcomes above there is a third: the piece rules and the generator accept
    // the move, but making it fails because the mover's king would be open to capture, and the
    // position must then be unchanged. This is how the cases "opening the file between the kings"
    // and "staying on the rook's line" end.
    const struct
    {
        const char* name;
        const char* fen;
        int c0, r0, c1, r1;
        std::string outcome;
    } cases[] = {
        {"knight with its leg blocked", "3k5/9/9/9/9/9/1P7/1N7/9/5K3 w", 1, 7, 2, 5, no},
        {"knight with its leg free", "3k5/9/9/9/9/9/1P7/1N7/9/5K3 w", 1, 7, 3, 6, yes},
        {"bishop across the river", "3k5/9/9/9/9/2B6/9/9/9/5K3 w", 2, 5, 4, 3, no},
        {"bishop on its own side", "3k5/9/9/9/9/2B6/9/9/9/5K3 w", 2, 5, 4, 7, yes},
        {"bishop over an occupied eye", "3k5/9/9/9/9/9/9/9/3A5/2B2K3 w", 2, 9, 4, 7, no},
        {"advisor out of the palace", "3k5/9/9/9/9/9/9/9/9/3A1K3 w", 3, 9, 2, 8, no},
        {"advisor inside the palace", "3k5/9/9/9/9/9/9/9/9/3A1K3 w", 3, 9, 4, 8, yes},
        {"king out of the palace", "3k5/9/9/9/9/9/9/9/9/5K3 w", 5, 9, 6, 9, no},
        {"king inside the palace", "3k5/9/9/9/9/9/9/9/9/5K3 w", 5, 9, 5, 8, yes},
        {"black king out of the palace", "3k5/9/9/9/9/9/9/9/9/5K3 b", 3, 0, 2, 0, no},
        {"cannon onto an empty square", "3k5/9/1p7/9/1P7/9/9/1C7/9/5K3 w", 1, 7, 1, 5, yes},
        {"cannon onto an empty square beyond a piece", "3k5/9/1p7/9/1P7/9/9/1C7/9/5K3 w", 1, 7, 1, 3, no},
        {"cannon captures over one piece", "3k5/9/1p7/9/1P7/9/9/1C7/9/5K3 w", 1, 7, 1, 2, yes},
        {"cannon captures over none", "3k5/9/1p7/9/9/9/9/1C7/9/5K3 w", 1, 7, 1, 2, no},
        {"cannon captures over two", "3k5/9/1p7/1p7/1P7/9/9/1C7/9/5K3 w", 1, 7, 1, 2, no},
        {"cannon sideways", "3k5/9/9/9/9/9/9/1C7/9/5K3 w", 1, 7, 8, 7, yes},
        {"rook cannot jump", "3k5/9/1p7/9/1P7/9/9/1R7/9/5K3 w", 1, 7, 1, 2, no},
        {"rook up to the piece", "3k5/9/1p7/9/1P7/9/9/1R7/9/5K3 w", 1, 7, 1, 5, yes},
        {"rook onto its own piece", "3k5/9/1p7/9/1P7/9/9/1R7/9/5K3 w", 1, 7, 1, 4, no},
        {"rook captures", "3k5/9/1p7/9/9/9/9/1R7/9/5K3 w", 1, 7, 1, 2, yes},
        {"rook not on a line", "3k5/9/9/9/9/9/9/1R7/9/5K3 w", 1, 7, 2, 6, no},
        {"pawn forward before the river", "3k5/9/9/9/9/9/4P4/9/9/5K3 w", 4, 6, 4, 5, yes},
        {"pawn sideways before the river", "3k5/9/9/9/9/9/4P4/9/9/5K3 w", 4, 6, 3, 6, no},
        {"pawn back", "3k5/9/9/9/9/9/4P4/9/9/5K3 w", 4, 6, 4, 7, no},
        {"pawn sideways after the river", "3k5/9/9/9/4P4/9/9/9/9/5K3 w", 4, 4, 3, 4, yes},
        {"pawn back after the river", "3k5/9/9/9/4P4/9/9/9/9/5K3 w", 4, 4, 4, 5, no},
        {"black pawn sideways before the river", "3k5/9/9/9/4p4/9/9/9/9/5K3 b", 4, 4, 3, 4, no},
        {"black pawn forward", "3k5/9/9/9/4p4/9/9/9/9/5K3 b", 4, 4, 4, 5, yes},
        {"black pawn sideways after the river", "3k5/9/9/9/9/4p4/9/9/9/5K3 b", 4, 5, 5, 5, yes},
        {"black pawn back after the river", "3k5/9/9/9/9/4p4/9/9/9/5K3 b", 4, 5, 4, 4, no},
        {"an opponent's piece", "3k5/9/9/9/9/4p4/9/9/9/5K3 w", 4, 5, 4, 6, no},
        {"opening the file between the kings", "4k4/9/9/9/4R4/9/9/9/9/4K4 w", 4, 4, 0, 4,
         "legal True generated True made False same True"},
        {"stepping into the rook's line", "3k5/9/9/9/9/9/9/9/9/r4K3 w", 5, 9, 5, 8, yes},
        {"staying on the rook's line", "3k5/9/9/9/9/9/9/9/5r3/4K4 w", 4, 9, 5, 9, "legal True generated True made False same True"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int c0 = c.c0, r0 = c.r0, c1 = c.c1, r1 = c.r1;
        // A single text holds the answers of all the steps, so a failure shows at once whether the
        // direct test, the generator or the making of the move went the other way.
        EXPECT_EQ(ProbeStr(XqCall("Rule", {NewString(c.fen), &c0, &r0, &c1, &r1})), c.outcome);
    }
}

// LegalMove and the generator agree on every pair of squares of the playing area.
TEST_F(XiangqiTest, MoveTestAgreesWithTheGenerator)
{
    // For the start position the count must also be 44; for the other positions the two methods
    // are just compared with each other.
    const struct
    {
        const char* name;
        const char* fen;
        int moves;
    } cases[] = {
        {"the start", kStart, 44},
        {"a middle game", kMiddle, -1},
        {"black to move in the middle game", "3akab2/9/2n1b2c1/p1p1p3p/4c1r2/2P3P2/P3P3P/1C2B1N2/4A4/2BAK1R2 b", -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string result = ProbeStr(XqCall("RulesAgree", {NewString(c.fen)}));
        // This has to stop the test, since substr on a position that was not found would throw in
        // the next check.
        ASSERT_NE(result.find("differ: "), std::string::npos) << result;
        // The pairs on which the two methods disagree would follow this label, so a text that ends
        // with the label means full agreement.
        EXPECT_EQ(result.substr(result.find("differ: ")), "differ: ") << result;
        if (c.moves >= 0)
        {
            // The number of moves stands in front of the first space of the result.
            EXPECT_EQ(result.substr(0, result.find(' ')), std::to_string(c.moves));
        }
    }
}

// Rooks shuffling: the position repeats every four moves; SetIrreversible ("!") cuts the
// history; a capture starts it anew; a side whose every move gave check adds 4 (the opponent's)
// to the result.
TEST_F(XiangqiTest, RepetitionIsFoundSinceTheLastCaptureOnly)
{
    // Each side moves its rook one row and then back, so after four moves the pieces and the side
    // to move are as before.
    const std::vector<std::string> cycle = {"0,9-0,8", "8,0-8,1", "0,8-0,9", "8,1-8,0"};
    // Puts n whole cycles one after another, then the extra moves, so that a case can act on the
    // position right after the last cycle.
    auto cycles = [&](int n, std::vector<std::string> tail = {}) {
        std::vector<std::string> moves;
        for (int i = 0; i < n; ++i)
            moves.insert(moves.end(), cycle.begin(), cycle.end());
        moves.insert(moves.end(), tail.begin(), tail.end());
        return moves;
    };
    // The kings stand on different files and the rooks on opposite edges, so the shuffling gives
    // no check and captures nothing.
    const char* rooks = "3k4r/9/9/9/9/9/9/9/9/R4K3 w";
    // The number n is how many earlier appearances are asked for: one cycle brings the position
    // back once, so n = 1 finds it and n = 2 doesn't. In the capture case the fifth move returns
    // the rook to (0, 5), the position right after the capture; with four moves nothing has come
    // back yet. In the last case 5 is 1 for the repetition plus 4 for red's checks.
    const struct
    {
        const char* name;
        const char* fen;
        std::vector<std::string> moves;
        int n;
        std::string result;
    } cases[] = {
        {"one cycle, once before", rooks, cycles(1), 1, "1"},
        {"one cycle, twice before", rooks, cycles(1), 2, "0"},
        {"two cycles, twice before", rooks, cycles(2), 2, "1"},
        {"two cycles, three times before", rooks, cycles(2), 3, "0"},
        {"three cycles, three times before", rooks, cycles(3), 3, "1"},
        {"no move yet", rooks, {}, 1, "0"},
        {"half a cycle", rooks, {"0,9-0,8", "8,0-8,1"}, 1, "0"},
        {"the history cut after the cycle", rooks, cycles(1, {"!"}), 1, "0"},
        {"the history cut in the middle", rooks, {"0,9-0,8", "8,0-8,1", "!", "0,8-0,9", "8,1-8,0"}, 1, "0"},
        {"a repetition after a capture", "3k4r/9/9/9/9/p8/9/9/9/R4K3 w",
         {"0,9-0,5", "8,0-8,1", "0,5-0,6", "8,1-8,0", "0,6-0,5"}, 1, "1"},
        {"the capture itself is not walked past", "3k4r/9/9/9/9/p8/9/9/9/R4K3 w",
         {"0,9-0,5", "8,0-8,1", "0,5-0,6", "8,1-8,0"}, 1, "0"},
        {"every opponent move gave check", "3k5/9/9/9/9/3R5/9/9/9/5K3 b", {"3,0-4,0", "3,5-4,5", "4,0-3,0", "4,5-3,5"}, 1, "5"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int n = c.n;
        EXPECT_EQ(ProbeStr(XqCall("Repetition", {NewString(c.fen), NewStringArray(c.moves), &n})), c.result);
    }
}

// Codes outside 9..15 and 17..23 are logged and leave the key as it was; the square keeps the
// code written.
TEST_F(XiangqiTest, BadPieceCodesAreLoggedAndLeaveTheKey)
{
    // The values sit on both sides of each limit: 9 and 15, 17 and 23 are accepted, while 8, 16
    // and 24 lie just outside. The number in the outcome is read back from the square, so a
    // refused code is still seen there.
    const struct
    {
        int code;
        const char* outcome;
        size_t logged;
    } cases[] = {
        {9, "square 9 key changed", 0},  {15, "square 15 key changed", 0}, {17, "square 17 key changed", 0},
        {23, "square 23 key changed", 0}, {0, "square 0 key same", 1},      {8, "square 8 key same", 1},
        {16, "square 16 key same", 1},   {24, "square 24 key same", 1},    {-1, "square -1 key same", 1},
        {127, "square 127 key same", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        // A new capture for each case, in place before the probe call, keeps one case's log lines
        // out of the next case's count.
        LogCapture log;
        int code = c.code;
        EXPECT_EQ(ProbeStr(XqCall("AddCode", {&code})), c.outcome);
        // A refused code must be logged exactly once and an accepted one not at all.
        EXPECT_EQ(log.CountContaining("Piece code refused"), c.logged);
    }
}

// ---- The board view ---------------------------------------------------------------------------

TEST_F(XiangqiTest, TheCursorWrapsAtTheEdges)
{
    // Each text is one step and its digits are the keys held in that step: 2 up, 8 down, 4 left, 6
    // right. "26" therefore moves from (1, 7) to (2, 6), and an empty text leaves the cursor in
    // place. The outcome lists the cursor after each step.
    const struct
    {
        const char* name;
        int column, row;
        std::vector<std::string> keys;
        const char* seen;
    } cases[] = {
        {"left of column 0", 0, 9, {"4"}, "8,9"},
        {"right of column 8", 8, 9, {"6"}, "0,9"},
        {"below row 9", 0, 9, {"8"}, "0,0"},
        {"above row 0", 3, 0, {"2"}, "3,9"},
        {"up and down together: down wins", 3, 4, {"28"}, "3,5"},
        {"left and right together: right wins", 3, 4, {"46"}, "4,4"},
        {"a walk", 0, 9, {"2", "2", "6", "26", ""}, "0,8 0,7 1,7 2,6 2,6"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int column = c.column, row = c.row;
        EXPECT_EQ(ProbeStr(XqCall("CursorKeys", {&column, &row, NewStringArray(c.keys)})), c.seen);
    }
}

// The hit rectangle: x from 20, y from 82, 268 x 288 (edges inclusive); a tap selects at the
// cursor, reaching a red piece (selected) or showing the refusal text.
TEST_F(XiangqiTest, TapsPickTheCellWithinTheHitRectangle)
{
    // The rectangle is larger than the grid, so the cell is limited to the board. For (285, 365)
    // the row would be (365 - 80) / 27 = 10 and becomes 9; for x = 288 the column would be 9 and
    // becomes 8. A tap outside leaves the cursor at (0, 9) without a hit.
    const struct
    {
        const char* name;
        int x, y;
        const char* outcome;
    } cases[] = {
        {"the black rook's cell", 48, 93, "0,0 hit"},
        {"the top-left corner of the rectangle", 20, 82, "0,0 hit"},
        {"below the last row and right of the last column", 285, 365, "8,9 hit"},
        {"the bottom-right corner of the rectangle", 288, 370, "8,9 hit"},
        {"the red cannon's cell", 34 + 7 * 28 + 3, 80 + 7 * 27 + 3, "7,7 hit"},
        {"left of the rectangle", 19, 200, "0,9"},
        {"right of the rectangle", 289, 200, "0,9"},
        {"below the rectangle", 100, 371, "0,9"},
        {"above the rectangle", 100, 81, "0,9"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int x = c.x, y = c.y;
        EXPECT_EQ(ProbeStr(XqCall("Tap", {&x, &y})), c.outcome);
    }
}

TEST_F(XiangqiTest, LayoutFollowsTheScreenAndScale)
{
    int unit = 1;
    // The first four numbers are the place of column 0 and row 0 and the width and height of a
    // cell.
    EXPECT_EQ(ProbeArrayOf<int32_t>(XqCall("LayoutNumbers", {&unit})), (std::vector<int> {34, 80, 28, 27, 232, 251, 46, 98}));
    // 640 x 960 at scale 2: view 640 x 910, cells 56 x 54.
    unit = 2;
    // The cells and the left edge double with the scale, but row 0 goes from 80 to 185 rather than
    // 160, so the layout can't be had by multiplying the numbers of scale 1.
    EXPECT_EQ(ProbeArrayOf<int32_t>(XqCall("LayoutNumbers", {&unit})), (std::vector<int> {68, 185, 56, 54, 456, 494, 94, 217}));
}

// The cursor's mark A shows, unturned, over black pieces and empty squares; turned for black,
// only over red pieces.
TEST_F(XiangqiTest, TheCursorMarkFollowsTheTurnedBoard)
{
    // On the turned board the screen cell (c, r) shows the piece of (8 - c, 9 - r). The cell (7,
    // 2) therefore shows the red cannon of (1, 7), and (0, 9) shows a black rook.
    const struct
    {
        const char* name;
        bool flipped;
        int column, row;
        const char* mark;
    } cases[] = {
        {"red over a red rook", false, 0, 9, "none"},
        {"red over a black rook", false, 0, 0, "markA"},
        {"red over an empty square", false, 4, 4, "markA"},
        {"black over the black rook at the bottom", true, 0, 9, "none"},
        {"black over the red rook at the top", true, 0, 0, "markA"},
        {"black over an empty square", true, 4, 4, "none"},
        {"black over the red cannon", true, 7, 2, "markA"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        mono_bool flipped = c.flipped;
        int column = c.column, row = c.row;
        EXPECT_EQ(ProbeStr(XqCall("CursorMark", {&flipped, &column, &row})), c.mark);
    }
}

// The drawing call expected for a piece, as text. For the red king at (4, 9), x is 34 + 112 + 14 +
// 1 = 161 and y is 80 + 243 + 13 + 1 + 7 = 344, giving "piece 0 161 344 a3". The 13 is half of 27
// rounded down.
std::string XqPieceAt(int frame, int column, int row)
{
    const int x = 34 + column * 28 + 14 + 1, y = 80 + row * 27 + 13 + 1 + 7;
    return "piece " + std::to_string(frame) + " " + std::to_string(x) + " " + std::to_string(y) + " a3";
}

// The whole text must match, so a frame or position off by one fails. The order of the drawing
// calls is not looked at.
bool XqHas(const std::vector<std::string>& calls, const std::string& call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// The board at (29, 83); each piece centred on its cell and 8 px lower (frames: red 0 king ..
// 6 pawn, black 7..13); turned for black; after a move the capture-colour square on its source
// and mark B on its target.
TEST_F(XiangqiTest, TheBoardIsPaintedUnturnedForRedAndTurnedForBlack)
{
    // The absent entries matter as much as the present ones: they show that the king has left its
    // unturned place on the turned board, and that the moved cannon is no longer drawn on its
    // source cell. For that move the square is at (237, 282) and mark B at (143, 273).
    const struct
    {
        const char* name;
        bool flipped, moved;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } cases[] = {
        {"red", false, false,
         {"board 29 83 a20", XqPieceAt(0, 4, 9), XqPieceAt(7, 4, 0), XqPieceAt(5, 1, 7), XqPieceAt(13, 8, 3), XqPieceAt(4, 8, 9)},
         {XqPieceAt(0, 4, 0)}},
        {"black", true, false,
         {"board 29 83 a20", XqPieceAt(0, 4, 0), XqPieceAt(7, 4, 9), XqPieceAt(5, 7, 2), XqPieceAt(13, 0, 6), XqPieceAt(4, 0, 0)},
         {XqPieceAt(0, 4, 9)}},
        {"red after the cannon moved from (7, 7) to (4, 7)", false, true,
         {XqPieceAt(5, 4, 7), "rect 652A04 " + std::to_string(34 + 7 * 28 + 7) + " " + std::to_string(80 + 7 * 27 + 6 + 7) + " 14 13",
          "markB " + std::to_string(34 + 4 * 28 - 3) + " " + std::to_string(80 + 7 * 27 + 7 - 3) + " a20"},
         {XqPieceAt(5, 7, 7)}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        mono_bool flipped = c.flipped, moved = c.moved;
        // The cursor is kept in one corner for all the cases, so the differences between them come
        // from the turning and the move.
        int column = 0, row = 9;
        const std::vector<std::string> calls = StringArray(XqCall("Paint", {&flipped, &moved, &column, &row}));
        // The full list of calls is joined so that a failed check can print what was really drawn.
        std::string all;
        for (const std::string& call : calls)
            all += call + "\n";
        for (const std::string& call : c.present)
            EXPECT_TRUE(XqHas(calls, call)) << call << "\n" << all;
        for (const std::string& call : c.absent)
            EXPECT_FALSE(XqHas(calls, call)) << call << "\n" << all;
        // The move shown captures nothing, so all three cases draw 32 pieces. The count also
        // catches a piece drawn twice, which the searches above would miss.
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& s) { return s.rfind("piece ", 0) == 0; }), 32) << all;
    }
}

// Squares: (column, row) is file column + 3, rank row + 3, square file + rank * 16.
int XqSq(int column, int row) { return column + 3 + (row + 3) * 16; }

TEST_F(XiangqiTest, SelectionPlaysOrRefusesTheMove)
{
    // A refused selection leaves no pending move, no glide and an unchanged position; -999 is what
    // the kind reads when no move was played.
    const std::string refused = "pending none text That move is not allowed. kind -999 moving False same True";
    // Builds the outcome of an accepted move. For (1, 7) to (4, 7) it begins "pending 164,167",
    // since 1 + 3 + 10 * 16 = 164 and 4 + 3 + 10 * 16 = 167.
    auto played = [](int c0, int r0, int c1, int r1, const std::string& text, int kind) {
        return "pending " + std::to_string(XqSq(c0, r0)) + "," + std::to_string(XqSq(c1, r1)) + " text " + text + " kind " + std::to_string(kind)
            + " moving True same False";
    };
    // A first cell of (-1, -1) means that nothing is selected beforehand. Choosing another own
    // piece is not a refusal, so no text appears. In the last case the cells are those of the
    // turned screen: (7, 7) and (4, 7) stand for the board cells (1, 2) and (4, 2). The kinds seen
    // are 2 for a plain move, 4 for a capture and 6 for a check.
    const struct
    {
        const char* name;
        const char* fen;
        bool flipped;
        int c0, r0, c1, r1;
        std::string outcome;
    } cases[] = {
        {"a plain move", kStart, false, 1, 7, 4, 7, played(1, 7, 4, 7, "none", 2)},
        {"a capture", kStart, false, 1, 7, 1, 0, played(1, 7, 1, 0, "none", 4)},
        {"a check", "3k5/9/9/9/9/9/9/9/9/R4K3 w", false, 0, 9, 0, 0, played(0, 9, 0, 0, "Check!", 6)},
        {"a move the piece rules refuse", kStart, false, 1, 7, 2, 5, refused},
        {"another own piece changes the selection", kStart, false, 1, 7, 2, 6, "pending none text none kind -999 moving False same True"},
        {"a target with nothing selected", kStart, false, -1, -1, 4, 4, refused},
        {"an opponent's piece with nothing selected", kStart, false, -1, -1, 0, 0, refused},
        {"a move that leaves the own king open", "4k4/9/9/9/4R4/9/9/9/9/4K4 w", false, 4, 4, 0, 4, refused},
        {"black on the turned board", "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b", true, 7, 7, 4, 7,
         "pending " + std::to_string(XqSq(1, 2)) + "," + std::to_string(XqSq(4, 2)) + " text none kind 2 moving True same False"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        mono_bool flipped = c.flipped;
        int c0 = c.c0, r0 = c.r0, c1 = c.c1, r1 = c.r1;
        EXPECT_EQ(ProbeStr(XqCall("Select", {NewString(c.fen), &flipped, &c0, &r0, &c1, &r1})), c.outcome);
    }
}

// The glide: a quarter cell (7 px) per frame on each axis, the knight two steps on its long
// axis; each coordinate stops at its target.
TEST_F(XiangqiTest, MovesGlideAndTheKnightTakesTwoStepsOnItsLongAxis)
{
    // Works out the expected points by itself from the cell sizes. A rook going from row 9 to row
    // 7 starts at y = 323 and must reach 269: 316, 309 and so on down to 274, then a last step of
    // 5 px, eight draws in all.
    auto path = [](int c0, int r0, int c1, int r1, int stepX, int stepY) {
        int x = 34 + c0 * 28, y = 80 + r0 * 27;
        const int x1 = 34 + c1 * 28, y1 = 80 + r1 * 27;
        std::string text;
        // The min and max cut the last step short, which is needed because 27 is not a multiple of
        // 7; without them a coordinate would pass its target and swing back and forth around it.
        auto toward = [](int v, int t, int s) { return v < t ? std::min(v + s, t) : v > t ? std::max(v - s, t) : v; };
        // The limit ends the loop even if the target were never reached. The longest glide here,
        // three columns or 84 px at 7 a step, takes 12 rounds.
        for (int i = 0; i < 40; ++i)
        {
            x = toward(x, x1, stepX);
            y = toward(y, y1, stepY);
            // The point of arrival is written as a word in place of its coordinates, and both axes
            // must have reached their targets. For a knight, 28 px at 7 and 54 px at 14 both take
            // four steps, so the axes finish together.
            text += (text.empty() ? "" : " ") + (x == x1 && y == y1 ? std::string("arrived") : std::to_string(x) + "," + std::to_string(y));
            if (x == x1 && y == y1)
                break;
        }
        return text;
    };
    const struct
    {
        const char* name;
        const char* fen;
        int c0, r0, c1, r1;
        std::string points;
    } cases[] = {
        {"a rook two rows up", kStart, 0, 9, 0, 7, path(0, 9, 0, 7, 7, 7)},
        {"a cannon three columns", kStart, 1, 7, 4, 7, path(1, 7, 4, 7, 7, 7)},
        {"a knight, the long axis vertical", kStart, 1, 9, 2, 7, path(1, 9, 2, 7, 7, 14)},
        {"a knight, the long axis horizontal", "3k5/9/9/9/9/9/9/9/9/1N3K3 w", 1, 9, 3, 8, path(1, 9, 3, 8, 14, 7)},
        {"a knight, the long axis vertical, downwards", "3k5/9/9/9/9/9/9/1N7/9/5K3 w", 1, 7, 0, 9, path(1, 7, 0, 9, 7, 14)},
        {"a pawn one row", kStart, 0, 6, 0, 5, path(0, 6, 0, 5, 7, 7)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int c0 = c.c0, r0 = c.r0, c1 = c.c1, r1 = c.r1;
        EXPECT_EQ(ProbeStr(XqCall("Glide", {NewString(c.fen), &c0, &r0, &c1, &r1})), c.points);
    }
}

TEST_F(XiangqiTest, TheGameEndsOnMateRepetitionOrTheMoveLimit)
{
    const std::vector<std::string> cycle = {"0,9-0,8", "8,0-8,1", "0,8-0,9", "8,1-8,0"};
    // Plays the cycle for a number of single moves rather than whole cycles, so a game can end in
    // the middle of one.
    auto shuffle = [&](int plies) {
        std::vector<std::string> moves;
        for (int i = 0; i < plies; ++i)
            moves.push_back(cycle[i % 4]);
        return moves;
    };
    const char* rooks = "3k4r/9/9/9/9/9/9/9/9/R4K3 w";
    // After moves 1, 5, 9 and 13 the position is the same. The 13th move thus finds three earlier
    // appearances and ends the game, while the 9th finds two and doesn't. The count is one more
    // than the moves played. In the mate the second rook holds row 1; without it the black king
    // can step down out of check.
    const struct
    {
        const char* name;
        const char* fen;
        std::vector<std::string> moves;
        const char* outcome;
    } cases[] = {
        {"mate by two rooks", "3k5/8R/R8/9/9/9/9/9/9/5K3 w", {"0,2-0,0"}, "over True state 3 count 2"},
        {"check, not mate", "3k5/9/R8/9/9/9/9/9/9/5K3 w", {"0,2-0,0"}, "over False state 0 count 2"},
        {"the third repetition", rooks, shuffle(13), "over True state 3 count 14"},
        {"the second repetition", rooks, shuffle(9), "over False state 1 count 10"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProbeStr(XqCall("GameOver", {NewString(c.fen), NewStringArray(c.moves)})), c.outcome);
    }
    // The end is expected at a count of exactly 100; the neighbours on both sides must leave the
    // game running.
    const struct
    {
        int count;
        const char* outcome;
    } limits[] = {{99, "over False state 0"}, {100, "over True state 3"}, {101, "over False state 0"}};
    for (const auto& c : limits)
    {
        SCOPED_TRACE(c.count);
        int count = c.count;
        EXPECT_EQ(ProbeStr(XqCall("MoveLimit", {&count})), c.outcome);
    }
}

// An opponent move off the board or from an empty square: nothing thrown, the position and key
// as they were; a real move as the control.
TEST_F(XiangqiTest, BadOpponentMovesLeaveThePositionConsistent)
{
    // Squares off the playing area are 0, 32 (file 0, rank 2) and 7 (file 7, rank 0). The target
    // XqSq(4, 5) - 256 is -121, the signed-byte form of square 135. The last case moves a knight
    // from 52 to 85 and must change the board, which shows that the test can see a change.
    const struct
    {
        const char* name;
        int a, b;
        const char* outcome;
    } cases[] = {
        {"a source off the board", 0, XqSq(2, 2), "thrown none key ok board same state 1"},
        {"a target off the board", XqSq(1, 0), 32, "thrown none key ok board same state 1"},
        {"the king onto the board's edge", XqSq(4, 0), 7, "thrown none key ok board same state 1"},
        {"an empty source", XqSq(4, 4), XqSq(4, 5) - 256, "thrown none key ok board same state 1"},
        {"both bytes negative", -1, -2, "thrown none key ok board same state 1"},
        {"a knight's move", XqSq(1, 0), XqSq(2, 2), "thrown none key ok board changed state 1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The squares go in as plain integers, so the negative values reach the probe with their
        // sign.
        int a = c.a, b = c.b;
        EXPECT_EQ(ProbeStr(XqCall("BadOpponentMove", {&a, &b})), c.outcome);
    }
}

// The opponent's move from the server while the local move still glides (or has glided but not
// yet been followed by the wait): the local side's turn follows, and the opponent's glide is
// drawn over the board with the local move made. The knight's glide from (1, 0) to (2, 2): 54
// px down at 14 a draw, 4 draws.
TEST_F(XiangqiTest, AnOpponentMoveDuringTheLocalGlideGivesTheTurnBack)
{
    // The cases differ in the moment at which the opponent's move comes in, yet share one outcome:
    // the timing must not affect whose turn follows, which move is drawn under the glide or how
    // many draws the glide takes.
    const struct
    {
        const char* name;
        int frames, after;
        const char* outcome;
    } cases[] = {
        {"after the wait began", 30, 2, "state 1 kind -999 cannon shown True draws 4"},
        {"in the middle of the glide", 3, 2, "state 1 kind -999 cannon shown True draws 4"},
        {"at once", 0, 2, "state 1 kind -999 cannon shown True draws 4"},
        {"just arrived, before the wait", 12, 2, "state 1 kind -999 cannon shown True draws 4"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int frames = c.frames, after = c.after;
        EXPECT_EQ(ProbeStr(XqCall("OpponentDuringGlide", {&frames, &after})), c.outcome);
    }
}

// ---- The table --------------------------------------------------------------------------------

TEST_F(XiangqiTest, RedMovesFirstOnAnUnturnedBoardAndBlackWaits)
{
    // Player 7 is red and player 8 black, and the first turn belongs to 7 in both cases. The
    // cursor starts at the bottom-left screen cell, which is square 195 for red and, on the turned
    // board, 254 - 195 = 59 for black.
    const struct
    {
        const char* name;
        int player;
        std::string outcome;
    } cases[] = {
        {"red", 7, "flipped False state 0 cursor square " + std::to_string(XqSq(0, 9)) + " playing True turn 7 seconds 30"},
        {"black", 8, "flipped True state 2 cursor square " + std::to_string(254 - XqSq(0, 9)) + " playing True turn 7 seconds 30"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int player = c.player;
        EXPECT_EQ(ProbeStr(XqCall("Start", {&player})), c.outcome);
    }
}

// Every move from the server, the local player's echo included, restarts the 30-second timer.
TEST_F(XiangqiTest, TheMoveTimerRestartsWithEveryServerMove)
{
    for (int mover : {7, 8})
    {
        SCOPED_TRACE(mover);
        const std::vector<int64_t> values = ProbeArrayOf<int64_t>(XqCall("TimerAfterMove", {&mover}));
        // The values are indexed below, so a result of the wrong length has to stop the test here.
        ASSERT_EQ(values.size(), 4u);
        // This and the next check use bounds on either side of 30,000 milliseconds instead of an
        // exact value, because the clock may advance while the call runs.
        EXPECT_GE(values[0], 30000);
        EXPECT_LE(values[1], 30000);
        EXPECT_EQ(values[2], 7) << "the next mover's turn";
        EXPECT_EQ(values[3], 1) << "moves are confirmed";
    }
}

// A probe call with the transport connected to a fresh peer, then a plain request 6 as a
// marker; what came between the connection's first frame and the marker.
std::vector<gamepeer::Frame> XqReceived(const char* name, std::vector<void*> args)
{
    // The peer must be listening before the probe connects, since its port is known only then. It
    // is a new one for each call, so frames from an earlier case can't be mixed in.
    gamepeer::Peer peer({});
    // An EXPECT is used because the fatal ASSERT macros can't be used in a function that returns a
    // value.
    EXPECT_TRUE(peer.Start());
    int port = peer.Port();
    CallStatic(ProbeClass("AreasProbe"), "Connect", {&port});
    XqCall(name, args);
    // The marker goes over the same connection after the call under test. Once it has arrived,
    // whatever the call sent before it has arrived too, so an empty list really means that nothing
    // was sent.
    CallStatic(ProbeClass("TableProbe"), "Marker", {});
    // The last recorded frame must be the marker; an empty record list is tested first because
    // back() on it would be undefined.
    const bool marked = peer.WaitFor([](const gamepeer::Record& r) { return !r.frames.empty() && r.frames.back().frame.command == 6; });
    // The connection is closed before the result of the wait is checked and while the peer still
    // exists, also when the marker never came.
    CallStatic(ProbeClass("AreasProbe"), "Disconnect", {});
    EXPECT_TRUE(marked);
    std::vector<gamepeer::Frame> frames = peer.Snapshot().FramesOf(1);
    if (!frames.empty())
        frames.erase(frames.begin());
    // The marker is removed only if it is there. After a failed wait the last frame may belong to
    // the call under test and is kept for the failure text.
    if (!frames.empty() && frames.back().command == 6)
        frames.pop_back();
    return frames;
}

// Gives the byte that travels for a square: 195 is sent as 0xC3, the same bits a signed byte would
// hold as -61.
uint8_t XqB(int square) { return static_cast<uint8_t>(square); }

// A move by two taps: 21 with the area bytes, source and target (squares above 127 as their
// low byte); a final move 22 with source, target, 6, 10, 1, 0, kept pending and sent again by a
// second use of command 4; nothing without a pending move.
TEST_F(XiangqiTest, MovesReachTheServerByteForByte)
{
    // The payload of the final move: the two area bytes, source 83 for (0, 2), target 51 for (0,
    // 0), and the four closing bytes.
    const std::vector<uint8_t> mate = {3, 4, XqB(XqSq(0, 2)), XqB(XqSq(0, 0)), 6, 10, 1, 0};
    // The moves are column and row pairs, one pair per tap, and "extra" is how many more times
    // command 4 is used afterwards. The two cases with an extra command after an accepted move
    // show the difference: a plain move isn't sent twice, whereas the final one is.
    const struct
    {
        const char* name;
        const char* fen;
        std::vector<int> moves;
        int extra;
        std::vector<gamepeer::Frame> frames;
    } cases[] = {
        {"the cannon to the centre", kStart, {1, 7, 4, 7}, 0, {{21, {3, 4, XqB(XqSq(1, 7)), XqB(XqSq(4, 7))}}}},
        {"a second command sends nothing more", kStart, {1, 7, 4, 7}, 1, {{21, {3, 4, XqB(XqSq(1, 7)), XqB(XqSq(4, 7))}}}},
        {"a rook from the bottom row", kStart, {0, 9, 0, 8}, 0, {{21, {3, 4, 0xC3, 0xB3}}}},
        {"a refused move sends nothing", kStart, {1, 7, 2, 5}, 1, {}},
        {"the mating move", "3k5/8R/R8/9/9/9/9/9/9/5K3 w", {0, 2, 0, 0}, 0, {{22, mate}}},
        {"the mating move sent again", "3k5/8R/R8/9/9/9/9/9/9/5K3 w", {0, 2, 0, 0}, 1, {{22, mate}, {22, mate}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int extra = c.extra;
        const std::vector<gamepeer::Frame> frames = XqReceived("TapMoves", {NewString(c.fen), ProbeInts(c.moves), &extra});
        // The whole list is compared, so a frame too many, too few or out of order fails just as a
        // wrong byte does.
        EXPECT_EQ(frames, c.frames) << PeerFrameText(frames);
    }
    // Command 4 without a move played before it must put nothing between the first frame and the
    // marker.
    const std::vector<gamepeer::Frame> none = XqReceived("CommandWithoutMove", {});
    EXPECT_EQ(none, std::vector<gamepeer::Frame>()) << PeerFrameText(none);
}
} // namespace XiangqiCases
