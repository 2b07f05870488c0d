/*
 * Checks the byte form of DataTable and the reader for database requests, both built on BitStream.
 * A table with numeric, text and binary cells is serialized, read back and compared, and cut or
 * malformed bytes must then be refused. The request test writes its bytes by hand and expects the
 * reader to use them up exactly.
 */
#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/DataTable.h"
#include "Platform/RakNet/LightweightDatabaseClient.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    DataTable MakeTable()
    {
        DataTable table;
        // The columns are set before any row is added, because the cells of a new row are indexed
        // by column straight away.
        table.columns = {{"Number", kNumericColumn}, {"Name", kTextColumn}, {"Blob", kBinaryColumn}};
        DataTableRow& first = table.AddRow(3);
        first.cells[0].SetNumeric(42);
        first.cells[1].SetBytes("host", 4);
        // The length is given because the first byte is zero, which would end a C string at once.
        first.cells[2].SetBytes("\0\1\2", 3);
        table.AddRow(9).cells[0].SetNumeric(-1);    // text and binary unset
        return table;
    }

    TEST(DataTableTest, RoundTripsColumnsRowsAndUnsetCells)
    {
        const DataTable table = MakeTable();
        BitStream out;
        table.Serialize(out);
        BitStream in(out.GetData(), out.GetNumberOfBytesUsed());
        DataTable read;
        ASSERT_TRUE(read.Deserialize(in));
        ASSERT_EQ(3u, read.columns.size());
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(table.columns[i].name, read.columns[i].name);
            EXPECT_EQ(table.columns[i].type, read.columns[i].type);
        }
        ASSERT_EQ(2u, read.rows.size());
        for (size_t r = 0; r < 2; ++r)
        {
            EXPECT_EQ(table.rows[r].rowID, read.rows[r].rowID);
            EXPECT_TRUE(table.rows[r].cells == read.rows[r].cells) << "row " << r;
        }
        // An unset cell must come back as unset, not as an empty text.
        EXPECT_FALSE(read.rows[1].cells[1].isSet);
    }

    // Every cut of a valid table is refused and leaves the table empty.
    TEST(DataTableTest, TruncatedTablesAreRefused)
    {
        BitStream out;
        MakeTable().Serialize(out);
        for (size_t length = 0; length < out.GetNumberOfBytesUsed(); ++length)
        {
            SCOPED_TRACE(length);
            BitStream in(out.GetData(), length);
            // Starting from a filled table shows that a failed read clears what was there before.
            DataTable read = MakeTable();
            EXPECT_FALSE(read.Deserialize(in));
            EXPECT_TRUE(read.columns.empty());
            EXPECT_TRUE(read.rows.empty());
        }
    }

    TEST(DataTableTest, BadTypesAndCountsAreRefused)
    {
        struct Case
        {
            const char* name;
            std::vector<uint8_t> bytes;
        };
        // The bytes run: two-byte column count, each column's name and type byte, four-byte row
        // count, then per row a four-byte ID and a set flag for each cell. The first case has type
        // 3, the second ends in flag 2, the third claims 0xFFFFFFFF rows with no data left, and
        // the last claims 65535 columns.
        const Case cases[] = {
            {"unknown column type", {0, 1, 0, 0, 0, 1, 'a', 3, 0, 0, 0, 0}},
            {"set flag 2", {0, 1, 0, 0, 0, 1, 'a', 1, 0, 0, 0, 1, 0, 0, 0, 0, 2}},
            {"row count beyond the data", {0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
            {"too many columns", {0xFF, 0xFF}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            BitStream in(c.bytes.data(), c.bytes.size());
            DataTable read;
            EXPECT_FALSE(read.Deserialize(in));
        }
    }

    TEST(DataTableTest, RequestReaderRefusesTrailingBytesAndOtherIdentifiers)
    {
        BitStream out;
        out.WriteUInt8(ID_DATABASE_QUERY_REQUEST);
        // The tag is one length byte followed by its raw bytes, so the zeros inside it survive.
        out.WriteUInt8(3);
        out.WriteBytes("\2\0\0", 3);
        out.WriteString("type");
        out.WriteString("");
        out.WriteUInt8(0);
        out.WriteUInt32(0);
        DatabaseRequest request;
        ASSERT_TRUE(ReadDatabaseRequest(out.GetData(), out.GetNumberOfBytesUsed(), request));
        EXPECT_EQ(std::string("\2\0\0", 3), request.tag);
        EXPECT_EQ("type", request.tableName);
        std::vector<uint8_t> longer(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
        longer.push_back(0);
        EXPECT_FALSE(ReadDatabaseRequest(longer.data(), longer.size(), request));
        // The extra byte is taken off again, so the changed identifier is the only reason left to
        // refuse.
        longer.pop_back();
        longer[0] = ID_DATABASE_QUERY_REPLY;
        EXPECT_FALSE(ReadDatabaseRequest(longer.data(), longer.size(), request));
    }
}
