/*
 * Turns tables and single cells into bytes of a BitStream and back. A table goes column list
 * first, then rows, and shares the cell functions with row updates. A cell's bytes do not say what
 * type they are, so the reader must know the type beforehand: from the column list in a table,
 * from the type byte ahead of the value in an update.
 */
#include "Platform/RakNet/DataTable.h"

#include "Platform/RakNet/BitStream.h"

void DataTableCell::SetBytes(const void* data, size_t length)
{
    // The number is reset because operator== compares it too; a leftover would make equal texts
    // differ.
    isSet = true;
    numeric = 0.0;
    bytes.assign(static_cast<const char*>(data), length);
}

// The reference points into the rows vector, so the next AddRow may leave it dangling.
DataTableRow& DataTable::AddRow(uint32_t rowID)
{
    DataTableRow& row = rows.emplace_back();
    row.rowID = rowID;
    row.cells.resize(columns.size());
    return row;
}

void WriteCellValue(BitStream& out, DataTableColumnType type, const DataTableCell& cell)
{
    out.WriteUInt8(cell.isSet ? 1 : 0);
    if (!cell.isSet)
        return;
    if (type == kNumericColumn)
        out.WriteDouble(cell.numeric);
    else
        out.WriteString(cell.bytes);
}

bool ReadCellValue(BitStream& in, DataTableColumnType type, DataTableCell& cell)
{
    uint8_t set = 0;
    if (!in.ReadUInt8(set) || set > 1)
        return false;
    // Clearing first keeps a reused cell from holding on to its earlier value when the flag is 0.
    cell.Clear();
    if (set == 0)
        return true;
    cell.isSet = true;
    if (type == kNumericColumn)
        return in.ReadDouble(cell.numeric);
    return in.ReadString(cell.bytes, DataTable::kMaxValueLength);
}

void WriteUpdateCell(BitStream& out, const DataTableUpdateCell& cell)
{
    out.WriteString(cell.columnName);
    out.WriteUInt8(cell.columnType);
    WriteCellValue(out, cell.columnType, cell.cell);
}

bool ReadUpdateCell(BitStream& in, DataTableUpdateCell& cell)
{
    uint8_t type = 0;
    if (!in.ReadString(cell.columnName, DataTable::kMaxNameLength) || !in.ReadUInt8(type) || type > kBinaryColumn)
        return false;
    cell.columnType = static_cast<DataTableColumnType>(type);
    return ReadCellValue(in, cell.columnType, cell.cell);
}

void DataTable::Serialize(BitStream& out) const
{
    out.WriteUInt16(static_cast<uint16_t>(columns.size()));
    for (const DataTableColumn& column : columns)
    {
        out.WriteString(column.name);
        out.WriteUInt8(column.type);
    }
    out.WriteUInt32(static_cast<uint32_t>(rows.size()));
    for (const DataTableRow& row : rows)
    {
        out.WriteUInt32(row.rowID);
        // A row shorter than the column list is padded with unset cells and extra cells are left
        // out, so the reader finds exactly one per column.
        for (size_t i = 0; i < columns.size(); ++i)
            WriteCellValue(out, columns[i].type, i < row.cells.size() ? row.cells[i] : DataTableCell());
    }
}

bool DataTable::Deserialize(BitStream& in)
{
    columns.clear();
    rows.clear();
    uint16_t columnCount = 0;
    uint32_t rowCount = 0;
    bool ok = in.ReadUInt16(columnCount) && columnCount <= kMaxColumns;
    for (uint16_t i = 0; ok && i < columnCount; ++i)
    {
        DataTableColumn& column = columns.emplace_back();
        uint8_t type = 0;
        ok = in.ReadString(column.name, kMaxNameLength) && in.ReadUInt8(type) && type <= kBinaryColumn;
        column.type = static_cast<DataTableColumnType>(type);
    }
    // With two columns a row needs at least 4 + 2 = 6 bytes, so 60 unread bytes admit no more than
    // 10 rows.
    ok = ok && in.ReadUInt32(rowCount);
    // Each row takes at least its identifier and a set flag per column: a count the stream
    // cannot hold is refused before anything is reserved for it.
    ok = ok && rowCount <= in.GetNumberOfUnreadBytes() / (4 + columns.size());
    for (uint32_t r = 0; ok && r < rowCount; ++r)
    {
        uint32_t rowID = 0;
        ok = in.ReadUInt32(rowID);
        if (!ok)
            break;
        // AddRow sizes the cells to the column count, which keeps the index below in range.
        DataTableRow& row = AddRow(rowID);
        for (size_t c = 0; ok && c < columns.size(); ++c)
            ok = ReadCellValue(in, columns[c].type, row.cells[c]);
    }
    if (!ok)
    {
        columns.clear();
        rows.clear();
    }
    return ok;
}
