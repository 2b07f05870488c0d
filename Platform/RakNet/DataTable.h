#pragma once
// The remote table of the lightweight database: named, typed columns and rows of cells. A row
// update carries cells (each naming its column); a query reply carries a whole table.
//
// Wire form (BitStream.h): column count (16 bits), each column its name and type (8 bits); row
// count (32 bits), each row its identifier (32 bits) and one cell per column: set flag (8 bits),
// then when set a numeric value (64-bit double) or the bytes of a text or binary value (as a
// string). A cell on its own (row updates) carries its column name and type ahead of that.
#include <cstdint>
#include <string>
#include <vector>

class BitStream;

enum DataTableColumnType : uint8_t
{
    kNumericColumn = 0,
    kTextColumn = 1,
    kBinaryColumn = 2,
};

struct DataTableCell
{
    bool isSet = false;
    double numeric = 0.0;
    std::string bytes;     // text or binary value

    void Clear() { isSet = false; numeric = 0.0; bytes.clear(); }
    void SetNumeric(double value) { isSet = true; numeric = value; bytes.clear(); }
    void SetBytes(const void* data, size_t length);
    bool operator==(const DataTableCell& other) const = default;
};

// A cell of a row update: the column it goes to, its type and its value.
struct DataTableUpdateCell
{
    std::string columnName;
    DataTableColumnType columnType = kNumericColumn;
    DataTableCell cell;
};

struct DataTableColumn
{
    std::string name;
    DataTableColumnType type = kNumericColumn;
};

struct DataTableRow
{
    uint32_t rowID = 0;
    std::vector<DataTableCell> cells;    // one per column
};

class DataTable
{
public:
    // Longest name and value the reader accepts, and the most columns and rows.
    static constexpr size_t kMaxNameLength = 256;
    static constexpr size_t kMaxValueLength = 65536;
    static constexpr size_t kMaxColumns = 256;

    std::vector<DataTableColumn> columns;
    std::vector<DataTableRow> rows;

    // Appends a row with an empty cell per column; answers it.
    DataTableRow& AddRow(uint32_t rowID);

    void Serialize(BitStream& out) const;
    // False for a stream that is short, holds an unknown column type or a count beyond the
    // limits; the table is then left empty.
    bool Deserialize(BitStream& in);
};

void WriteCellValue(BitStream& out, DataTableColumnType type, const DataTableCell& cell);
bool ReadCellValue(BitStream& in, DataTableColumnType type, DataTableCell& cell);
void WriteUpdateCell(BitStream& out, const DataTableUpdateCell& cell);
bool ReadUpdateCell(BitStream& in, DataTableUpdateCell& cell);
