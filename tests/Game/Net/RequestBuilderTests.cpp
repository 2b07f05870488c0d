// The map, item and list request builders (MapRequests, ItemRequests, ListRequests, C#) as the
// game-server peer (tools/gamepeer, in this process) receives them: every builder is one or more
// rows of (call, expected frame), the expected bytes written out from the request's field list,
// sent through the shared transport on one connection and compared with what the peer
// decoded. After each call the probe queues an empty separator frame, so a row that sends
// nothing (or two frames) shows as such. The wait and message boxes the builders open and close
// are checked against a recorder: the box at the moment the request was handed over, and after.
#include "tests/Game/GameTestModule.h"
#include "tests/Support/LogCapture.h"
#include "tools/gamepeer/GamePeer.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <string>
#include <vector>

using namespace gamepeer;

namespace
{
const int8_t kBuilderSeparator = 127;

MonoClass* BuilderProbeClass() { return ProbeClass("BuilderProbe"); }

MonoArray* NewInt32Array(const std::vector<int>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int32_t, i, values[i]);
    return array;
}

// One builder call and the frame it must send. `text` null passes a null text; `sends` false:
// the call sends nothing. `body` is the expected body in hex, "" for none.
struct BuilderRow
{
    const char* call;
    int mode;
    std::vector<int> args;
    const char* text;
    bool sends;
    int command;
    const char* body;
};

std::string DescribeRow(const BuilderRow& row)
{
    std::string text = std::string(row.call) + " (";
    for (size_t i = 0; i < row.args.size(); ++i)
        text += (i ? ", " : "") + std::to_string(row.args[i]);
    if (row.text)
        text += std::string(row.args.empty() ? "" : ", ") + "\"" + row.text + "\"";
    return text + ") in game mode " + std::to_string(row.mode);
}

std::string PeerFrameText(const Frame& frame)
{
    return std::to_string(frame.command) + ": " + Hex(frame.body);
}

// Runs the rows over one connection to a fresh peer and checks each row's frames.
void CheckBuilderRows(const std::vector<BuilderRow>& rows)
{
    EnsureGameTestRuntime();
    CallStatic(BuilderProbeClass(), "Reset", {});
    Peer peer({});
    ASSERT_TRUE(peer.Start());
    int port = peer.Port();
    CallStatic(BuilderProbeClass(), "Connect", {&port});
    for (const BuilderRow& row : rows)
    {
        int mode = row.mode;
        std::string raised;
        CallStatic(BuilderProbeClass(), "Call", {NewString(row.call), &mode, NewInt32Array(row.args), row.text ? NewString(row.text) : nullptr}, &raised);
        EXPECT_EQ(raised, "") << DescribeRow(row);
    }
    const size_t separators = rows.size();
    const bool all = peer.WaitFor([separators](const Record& r) {
        size_t seen = 0;
        for (const Record::Received& received : r.frames)
            seen += received.frame.command == kBuilderSeparator;
        return seen == separators;
    });
    CallStatic(BuilderProbeClass(), "Disconnect", {});
    ASSERT_TRUE(all) << "not every separator arrived";

    const std::vector<Frame> frames = peer.Snapshot().FramesOf(1);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0], (Frame {kKeyCommand, {}}));
    size_t at = 1;
    for (const BuilderRow& row : rows)
    {
        SCOPED_TRACE(DescribeRow(row));
        std::vector<std::string> got;
        for (; at < frames.size() && frames[at].command != kBuilderSeparator; ++at)
            got.push_back(PeerFrameText(frames[at]));
        ++at;
        std::vector<std::string> expected;
        if (row.sends)
        {
            std::vector<uint8_t> body;
            ASSERT_TRUE(ParseHex(row.body, body)) << row.body;
            expected.push_back(PeerFrameText({static_cast<int8_t>(row.command), body}));
        }
        EXPECT_EQ(got, expected);
    }
}
}

// -14 writes the low 16 bits of its value; 57 goes out only in game modes 9 and 11; -46 writes
// the low byte of each item between its count and a 16-bit 0; -74 and -66 write the marker's
// tile column and row (pixels / 24); -75 writes its value only for kind 1; -84 the low byte of
// its 16-bit value. A missing item list or marker is logged and the fields written before it go.
TEST(RequestBuilderTest, MapRequestsSendTheirFieldsInOrder)
{
    const std::vector<BuilderRow> rows = {
        {"MapRequests.SendCmdM11", 8, {}, nullptr, true, -11, ""},
        {"MapRequests.SendCmdM14", 8, {300}, nullptr, true, -14, "01 2C"},
        {"MapRequests.SendCmdM14", 8, {70000}, nullptr, true, -14, "11 70"},
        {"MapRequests.SendCmdM15", 8, {}, nullptr, true, -15, ""},
        {"MapRequests.SendCmdM16", 8, {}, nullptr, true, -16, ""},
        {"MapRequests.SendCmdM37", 8, {}, nullptr, true, -37, ""},
        {"MapRequests.SendCmdM40", 8, {}, nullptr, true, -40, ""},
        {"MapRequests.SendCmdM41", 8, {}, nullptr, true, -41, ""},
        {"MapRequests.SendCmd57", 9, {5}, nullptr, true, 57, "05"},
        {"MapRequests.SendCmd57", 11, {-3}, nullptr, true, 57, "FD"},
        {"MapRequests.SendCmd57", 8, {5}, nullptr, false, 0, ""},
        {"MapRequests.SendCmd57", 10, {5}, nullptr, false, 0, ""},
        {"MapRequests.SendCmd57", 0, {5}, nullptr, false, 0, ""},
        {"MapRequests.SendCmdM24", 8, {300, -2}, nullptr, true, -24, "01 2C FE"},
        // value 7, items 1, 2, 3
        {"MapRequests.SendCmdM46", 8, {7, 1, 2, 3}, nullptr, true, -46, "00 07 00 03 01 02 03 00 00"},
        // value -1, items 0x1234 and -1: their low bytes
        {"MapRequests.SendCmdM46", 8, {-1, 0x1234, -1}, nullptr, true, -46, "FF FF 00 02 34 FF 00 00"},
        {"MapRequests.SendCmdM46", 8, {0}, nullptr, true, -46, "00 00 00 00 00 00"},
        {"MapRequests.SendCmdM46ItemsNull", 8, {7}, nullptr, true, -46, "00 07"},
        {"MapRequests.SendCmdM43", 8, {}, nullptr, true, -43, ""},
        // a marker at (50, 95) of kind 4, entry 0x0102, transform 2: tiles 2 and 3
        {"MapRequests.SendCmdM74", 8, {50, 95, 4, 0x0102, 2}, nullptr, true, -74, "01 02 02 03 04"},
        {"MapRequests.SendCmdM74", 8, {47, 48, -1, -2, 0}, nullptr, true, -74, "FF FE 01 02 FF"},
        {"MapRequests.SendCmdM74MarkerNull", 8, {}, nullptr, true, -74, ""},
        {"MapRequests.SendCmdM65", 8, {0x01020304}, nullptr, true, -65, "01 02 03 04"},
        {"MapRequests.SendCmdM66", 8, {50, 95, 4, 0x0102, 2}, nullptr, true, -66, "01 02 02 03 02"},
        {"MapRequests.SendCmdM66MarkerNull", 8, {}, nullptr, true, -66, ""},
        {"MapRequests.SendCmdM67", 8, {-1}, nullptr, true, -67, "FF"},
        {"MapRequests.SendCmdM69", 8, {-2}, nullptr, true, -69, "FF FF FF FE"},
        {"MapRequests.SendCmdM70", 8, {123456}, nullptr, true, -70, "00 01 E2 40"},
        {"MapRequests.SendCmdM71", 8, {0x1234, 1, 2, 3, 4, -5}, nullptr, true, -71, "12 34 01 02 03 04 FB"},
        {"MapRequests.SendCmdM73", 8, {}, nullptr, true, -73, ""},
        // text, value, kind
        {"MapRequests.SendCmdM75", 8, {5, 1}, "ab", true, -75, "01 00 02 61 62 00 00 00 05"},
        {"MapRequests.SendCmdM75", 8, {5, 2}, "ab", true, -75, "02 00 02 61 62"},
        {"MapRequests.SendCmdM75", 8, {-1, 0}, "", true, -75, "00 00 00"},
        {"MapRequests.SendCmdM76", 8, {}, "ab", true, -76, "00 02 61 62"},
        {"MapRequests.SendCmdM76", 8, {}, "\xC3\xA9", true, -76, "00 02 C3 A9"},
        {"MapRequests.SendCmdM80", 8, {0x1234}, nullptr, true, -80, "12 34"},
        {"MapRequests.SendCmdM84", 8, {0x0180}, nullptr, true, -84, "80"},
    };
    CheckBuilderRows(rows);
}

// Codes 51 to 75; 71 sends the record's id. A missing record is logged and 71 goes out empty.
TEST(RequestBuilderTest, ItemRequestsSendTheirFieldsInOrder)
{
    const std::vector<BuilderRow> rows = {
        {"ItemRequests.SendCmd51", 8, {}, nullptr, true, 51, ""},
        {"ItemRequests.SendCmd54", 8, {0x0102}, nullptr, true, 54, "01 02"},
        {"ItemRequests.SendCmd55", 8, {}, nullptr, true, 55, ""},
        {"ItemRequests.SendCmd56", 8, {}, nullptr, true, 56, ""},
        {"ItemRequests.SendCmd60", 8, {}, nullptr, true, 60, ""},
        {"ItemRequests.SendCmd61", 8, {-1}, nullptr, true, 61, "FF FF FF FF"},
        {"ItemRequests.SendCmd62", 8, {0x0203, -1, 2}, nullptr, true, 62, "02 03 FF 02"},
        {"ItemRequests.SendCmd63", 8, {7}, nullptr, true, 63, "00 07"},
        {"ItemRequests.SendCmd64", 8, {0x01020304, 5, 6}, nullptr, true, 64, "01 02 03 04 05 06"},
        {"ItemRequests.SendCmd65", 8, {0x01020304, 5, 0x0607}, nullptr, true, 65, "01 02 03 04 05 06 07"},
        {"ItemRequests.SendCmd66", 8, {9, 1}, nullptr, true, 66, "00 00 00 09 01"},
        {"ItemRequests.SendCmd69", 8, {9}, nullptr, true, 69, "00 00 00 09"},
        {"ItemRequests.SendCmd70", 8, {9, 2}, nullptr, true, 70, "00 00 00 09 02"},
        // a record with id -7, then 2
        {"ItemRequests.SendCmd71", 8, {-7, 2}, nullptr, true, 71, "F9 02"},
        {"ItemRequests.SendCmd71EntryNull", 8, {0, 2}, nullptr, true, 71, ""},
        {"ItemRequests.SendCmd72", 8, {0x7FFFFFFF, 3}, nullptr, true, 72, "7F FF FF FF 03"},
        {"ItemRequests.SendCmd73", 8, {1, 4}, nullptr, true, 73, "00 00 00 01 04"},
        {"ItemRequests.SendCmd74", 8, {2, 5}, nullptr, true, 74, "00 00 00 02 05"},
        {"ItemRequests.SendCmd75", 8, {3, 0x106}, nullptr, true, 75, "00 00 00 03 06"},
    };
    CheckBuilderRows(rows);
}

// 50 writes the low 16 bits of the world's saved position; the text request is 77 only in game
// mode 10; 84 writes its flag, a count byte and the values. A missing value list is logged.
TEST(RequestBuilderTest, ListRequestsSendTheirFieldsInOrder)
{
    const std::vector<BuilderRow> rows = {
        // a 21, b 0, saved x 0x1234, saved y 0x10005
        {"ListRequests.SendCmd50", 8, {21, 0, 0x1234, 0x10005}, nullptr, true, 50, "15 00 12 34 00 05"},
        {"ListRequests.SendCmd50", 8, {-1, 2, -3, 0}, nullptr, true, 50, "FF 02 FF FD 00 00"},
        {"ListRequests.SendCmd54", 8, {0x0102, 0x0304, 5}, nullptr, true, 54, "01 02 03 04 05"},
        {"ListRequests.SendCmd77Or55", 10, {}, "ab", true, 77, "00 02 61 62"},
        {"ListRequests.SendCmd77Or55", 8, {}, "ab", true, 55, "00 02 61 62"},
        {"ListRequests.SendCmd77Or55", 9, {}, "ab", true, 55, "00 02 61 62"},
        {"ListRequests.SendCmd77Or55", 11, {}, "", true, 55, "00 00"},
        {"ListRequests.SendCmdM21", 8, {5}, nullptr, true, -21, "00 00 00 05"},
        {"ListRequests.SendCmdM19", 8, {5, 1}, nullptr, true, -19, "00 00 00 05 01"},
        {"ListRequests.SendCmdM19", 8, {-5, 0}, nullptr, true, -19, "FF FF FF FB 00"},
        {"ListRequests.SendCmd58", 8, {1, 0x0203, 4}, nullptr, true, 58, "00 00 00 01 02 03 04"},
        {"ListRequests.SendCmd59", 8, {1, 0x0203}, nullptr, true, 59, "00 00 00 01 02 03"},
        {"ListRequests.SendCmdM22", 8, {6}, nullptr, true, -22, "00 00 00 06"},
        {"ListRequests.SendCmd60", 8, {-2}, nullptr, true, 60, "FE"},
        {"ListRequests.SendCmdM38", 8, {-2}, nullptr, true, -38, "FF FE"},
        {"ListRequests.SendCmd82", 8, {}, nullptr, true, 82, ""},
        // flag, then the values
        {"ListRequests.SendCmd84", 8, {1, 1, -1, 3}, nullptr, true, 84, "01 03 01 FF 03"},
        {"ListRequests.SendCmd84", 8, {0}, nullptr, true, 84, "00 00"},
        {"ListRequests.SendCmd84ValuesNull", 8, {1}, nullptr, true, 84, "01"},
        {"ListRequests.SendCmd85", 8, {}, nullptr, true, 85, ""},
        {"ListRequests.SendCmd86", 8, {}, nullptr, true, 86, ""},
        {"ListRequests.SendCmdM68", 8, {3, 0x01020304}, nullptr, true, -68, "03 01 02 03 04"},
        {"ListRequests.SendCmdM77", 8, {1, 2, 3}, nullptr, true, -77, "00 00 00 01 02 03"},
        {"ListRequests.SendCmdM78", 8, {1, 2, 0x0304}, nullptr, true, -78, "00 00 00 01 02 03 04"},
    };
    CheckBuilderRows(rows);
}

// The area requests: after the area bytes 3 and 7 are set, the area ones begin with them, the
// plain ones do not. 65 writes its runs of slot values with FF between kinds and after a run an
// empty slot ends; 67 leaves out -1; 68 stops at the first -1 or after five values; the grid of
// 64 sends its marked cells' indexes and clears their marks, the counts of 21 are reset once
// written (the probe raises when a mark or count is left). A missing list is logged and the
// area bytes still go.
TEST(RequestBuilderTest, AreaRequestsSendTheAreaBytesAndTheirFieldsInOrder)
{
    CheckBuilderRows({
        {"AreaRequests.SetZone", 8, {3, 7}, nullptr, false, 0, ""},
        {"AreaRequests.SendCmd9", 8, {}, "hi", true, 9, "03 07 00 02 68 69"},
        // kinds 1, 1, 2, 0, 2, 0, 0, 0, 0, 0; values 10, 11, 12, 13
        {"AreaRequests.SendCmd65", 8, {1, 1, 2, 0, 2, 0, 0, 0, 0, 0, 10, 11, 12, 13}, nullptr, true, 65, "03 07 0A 0B FF 0C FF 0D FF"},
        // a last run that no empty slot ends has no separator after it
        {"AreaRequests.SendCmd65", 8, {0, 1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9}, nullptr, true, 65,
         "03 07 01 02 03 04 05 06 07 08 FF 09"},
        {"AreaRequests.SendCmd65", 8, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, nullptr, true, 65, "03 07"},
        // first 2, values 5, -1, 7
        {"AreaRequests.SendCmd68", 8, {2, 5, -1, 7}, nullptr, true, 68, "03 07 02 05"},
        {"AreaRequests.SendCmd68", 8, {1, 1, 2, 3, 4, 5, 6}, nullptr, true, 68, "03 07 01 01 02 03 04 05"},
        {"AreaRequests.SendCmd67", 8, {-1, 4, -1, 9}, nullptr, true, 67, "03 07 04 09"},
        // cells (0, 1) and (7, 7)
        {"AreaRequests.SendCmd64Variant2", 8, {7, 7, 0, 1}, nullptr, true, 64, "03 07 01 3F"},
        {"AreaRequests.SendCmd22", 8, {1, 2, 3, 4, 5, 6}, nullptr, true, 22, "03 07 05 06 01 02 03 04"},
        {"AreaRequests.SendItemCounts", 8, {3, -1, 0}, nullptr, true, 21, "03 07 03 FF 00"},
        {"AreaRequests.SendItemCounts", 8, {}, nullptr, true, 21, "03 07"},
        {"AreaRequests.SendItemCountsNull", 8, {}, nullptr, true, 21, "03 07"},
        {"AreaRequests.SendCmd56", 8, {9}, nullptr, true, 56, "03 07 09"},
        {"AreaRequests.SendCmd49", 8, {}, nullptr, true, 49, "03 07"},
        {"AreaRequests.SendCmd53", 8, {}, nullptr, true, 53, "03 07"},
        {"AreaRequests.SendCmd21Variant3", 8, {1, -2}, nullptr, true, 21, "03 07 01 FE"},
        {"AreaRequests.SendCmd21Variant4", 8, {0x105}, nullptr, true, 21, "03 07 05"},
        {"AreaRequests.SendCmd63", 8, {}, nullptr, true, 63, "03 07"},
        // the low byte of each value, then last
        {"AreaRequests.SendCmd64", 8, {1, 0x102, 9}, nullptr, true, 64, "03 07 01 02 09"},
        {"AreaRequests.SendCmd15", 8, {}, nullptr, true, 15, "03 07"},
        {"AreaRequests.SendCmd16", 8, {1}, nullptr, true, 16, "03 07 01"},
        {"AreaRequests.SendCmd11", 8, {0x01020304, 5, 6}, nullptr, true, 11, "03 07 01 02 03 04"},
        {"AreaRequests.SendCmd21Variant5", 8, {4, 5}, nullptr, true, 21, "03 07 04 05"},
        {"AreaRequests.SendCmd49Variant2", 8, {}, nullptr, true, 49, "03 07"},
        {"AreaRequests.SendCmd24", 8, {}, nullptr, true, 24, "03 07"},
        {"AreaRequests.SendCmd49Variant3", 8, {}, nullptr, true, 49, "03 07"},
        // plain begins: no area bytes
        {"AreaRequests.SendCmd6", 8, {}, nullptr, true, 6, ""},
        {"AreaRequests.SendCmd7", 8, {-5}, nullptr, true, 7, "FB"},
        {"AreaRequests.SendCmd8", 8, {1, 2}, "ab", true, 8, "01 02 00 02 61 62"},
        {"AreaRequests.SendCmd28", 8, {}, nullptr, true, 28, ""},
        {"AreaRequests.SendCmdM18", 8, {}, nullptr, true, -18, ""},
        {"AreaRequests.SendCmd21", 8, {1, 2, 5, -6}, nullptr, true, 21, "01 02 02 05 FA"},
        {"AreaRequests.SendCmd21Null", 8, {1, 2}, nullptr, true, 21, "01 02"},
        {"AreaRequests.SendCmd65Variant2", 8, {1, 2, 3, 4}, nullptr, true, 65, "01 02 03 04"},
        // other area bytes
        {"AreaRequests.SetZone", 8, {-1, 0}, nullptr, false, 0, ""},
        {"AreaRequests.SendCmd15", 8, {}, nullptr, true, 15, "FF 00"},
    });
}

// The boxes around the requests, from a question box with the backdrop on and a pending choice:
// the data-table requests -14, -15, -16, -37 show the wait box after handing the request over
// and clear the backdrop; 54, 55, 56 show it after, keeping the backdrop; -65 and 50 show the
// loading box first; 62 closes the box after; 71 clears the pending choice and closes the box
// before; the others leave the box as it was.
// The dialog panel's reply command answers -58 with its byte.
TEST(RequestBuilderTest, TheDialogReplySendsItsByte)
{
    CheckBuilderRows({
        {"DialogReplyAction.Run", 8, {5}, nullptr, true, -58, "05"},
        {"DialogReplyAction.Run", 8, {-3}, nullptr, true, -58, "FD"},
    });
}

TEST(RequestBuilderTest, WaitAndMessageBoxesComeBeforeOrAfterTheRequestAsEachSays)
{
    EnsureGameTestRuntime();
    CallStatic(BuilderProbeClass(), "Reset", {});
    const std::string question = "box 'Question' mode 0";
    const std::string waiting = "box (waiting text) mode 1";
    const std::string kept = "backdrop on, farm held";
    const struct
    {
        const char* call;
        std::string atSend;
        std::string after;
        std::string flags;
    } cases[] = {
        {"MapRequests.SendCmdM14", question, waiting, "backdrop off, farm held"},
        {"MapRequests.SendCmdM15", question, waiting, "backdrop off, farm held"},
        {"MapRequests.SendCmdM16", question, waiting, "backdrop off, farm held"},
        {"MapRequests.SendCmdM37", question, waiting, "backdrop off, farm held"},
        {"MapRequests.SendCmdM65", waiting, waiting, kept},
        {"MapRequests.SendCmdM40", question, question, kept},
        {"MapRequests.SendCmd57", "nothing sent", question, kept},
        {"ItemRequests.SendCmd54", question, waiting, kept},
        {"ItemRequests.SendCmd55", question, waiting, kept},
        {"ItemRequests.SendCmd56", question, waiting, kept},
        {"ItemRequests.SendCmd62", question, "no box", kept},
        {"ItemRequests.SendCmd71", "no box", "no box", "backdrop on, farm dropped"},
        {"ItemRequests.SendCmd71EntryNull", "no box", "no box", "backdrop on, farm dropped"},
        {"ItemRequests.SendCmd61", question, question, kept},
        {"ListRequests.SendCmd50", waiting, waiting, kept},
        {"ListRequests.SendCmd54", question, question, kept},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        std::string raised;
        const std::vector<std::string> got = StringArray(CallStatic(BuilderProbeClass(), "Order", {NewString(c.call)}, &raised));
        EXPECT_EQ(raised, "");
        EXPECT_EQ(got, (std::vector<std::string> {c.atSend, c.after, c.flags}));
    }
}

// A request whose list or marker is missing logs the failure once and is still sent.
TEST(RequestBuilderTest, AMissingListOrMarkerIsLoggedAndTheRequestStillGoesOut)
{
    EnsureGameTestRuntime();
    CallStatic(BuilderProbeClass(), "Reset", {});
    for (const char* call : {"MapRequests.SendCmdM46ItemsNull", "MapRequests.SendCmdM74MarkerNull", "MapRequests.SendCmdM66MarkerNull",
                             "ItemRequests.SendCmd71EntryNull", "ListRequests.SendCmd84ValuesNull"})
    {
        SCOPED_TRACE(call);
        LogCapture log;
        std::string raised;
        const std::vector<std::string> got = StringArray(CallStatic(BuilderProbeClass(), "Order", {NewString(call)}, &raised));
        EXPECT_EQ(raised, "");
        ASSERT_EQ(got.size(), 3u);
        EXPECT_NE(got[0], "nothing sent");
        EXPECT_EQ(log.CountContaining("NullReferenceException"), 1u);
    }
}
