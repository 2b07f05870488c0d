/*
 * Builds query and row-update packets in a local BitStream for the attached peer to send, and
 * parses such packets back into a DatabaseRequest. Both kinds start with the same header of
 * identifier, tag, table name and password. The stream carries no field labels, so the writers and
 * the reader must keep the same order and widths. The reader stops at the first field that fails.
 */
#include "Platform/RakNet/LightweightDatabaseClient.h"

#include "Platform/RakNet/BitStream.h"

namespace
{
    // The tag length is cut to one byte, so callers must check it first. Null texts are written as
    // empty strings.
    void WriteHeader(BitStream& out, uint8_t identifier, const uint8_t* tag, size_t tagLength, const char* tableName,
                     const char* password)
    {
        out.WriteUInt8(identifier);
        out.WriteUInt8(static_cast<uint8_t>(tagLength));
        out.WriteBytes(tag, tagLength);
        out.WriteString(tableName != nullptr ? tableName : "");
        out.WriteString(password != nullptr ? password : "");
    }
}

bool LightweightDatabaseClient::QueryTable(const uint8_t* tag, size_t tagLength, const char* tableName, const char* password,
                                           const char** columnSubset, uint8_t columnCount, const uint32_t* rowIDs,
                                           uint32_t rowIDCount, const SystemAddress& address, bool broadcast)
{
    // Cast to a byte, a tag length of 300 would be written as 44 and the reader would take the
    // rest of the tag for the next fields.
    if (m_Peer == nullptr || tagLength > 255)
        return false;
    BitStream out;
    WriteHeader(out, ID_DATABASE_QUERY_REQUEST, tag, tagLength, tableName, password);
    // A null list is written as a count of 0 whatever columnCount says, in step with the loop,
    // which then writes no names.
    out.WriteUInt8(columnSubset != nullptr ? columnCount : 0);
    for (uint8_t i = 0; columnSubset != nullptr && i < columnCount; ++i)
        out.WriteString(columnSubset[i] != nullptr ? columnSubset[i] : "");
    out.WriteUInt32(rowIDs != nullptr ? rowIDCount : 0);
    for (uint32_t i = 0; rowIDs != nullptr && i < rowIDCount; ++i)
        out.WriteUInt32(rowIDs[i]);
    return m_Peer->Send(out, address, broadcast);
}

bool LightweightDatabaseClient::UpdateRow(const uint8_t* tag, size_t tagLength, const char* tableName, const char* password,
                                          uint8_t updateMode, bool hasRowID, uint32_t rowID, const DataTableUpdateCell* cells,
                                          uint16_t cellCount, const SystemAddress& address, bool broadcast)
{
    if (m_Peer == nullptr || tagLength > 255)
        return false;
    BitStream out;
    WriteHeader(out, ID_DATABASE_UPDATE_ROW, tag, tagLength, tableName, password);
    out.WriteUInt8(updateMode);
    out.WriteUInt8(hasRowID ? 1 : 0);
    // The field is written as 0 even without an identifier, so the reader takes the same fields in
    // both cases.
    out.WriteUInt32(hasRowID ? rowID : 0);
    out.WriteUInt16(cells != nullptr ? cellCount : 0);
    for (uint16_t i = 0; cells != nullptr && i < cellCount; ++i)
        WriteUpdateCell(out, cells[i]);
    return m_Peer->Send(out, address, broadcast);
}

bool ReadDatabaseRequest(const uint8_t* data, size_t length, DatabaseRequest& request)
{
    // The lists are filled by appending, so entries from an earlier use must go first.
    request = DatabaseRequest();
    BitStream in(data, length);
    uint8_t identifier = 0, tagLength = 0;
    if (!in.ReadUInt8(identifier) || (identifier != ID_DATABASE_QUERY_REQUEST && identifier != ID_DATABASE_UPDATE_ROW))
        return false;
    request.tag.resize(0);
    bool ok = in.ReadUInt8(tagLength);
    if (ok)
    {
        request.tag.resize(tagLength);
        ok = in.ReadBytes(request.tag.data(), tagLength);
    }
    const size_t maxText = LightweightDatabaseClient::kMaxTextLength;
    ok = ok && in.ReadString(request.tableName, maxText) && in.ReadString(request.password, maxText);
    if (ok && identifier == ID_DATABASE_QUERY_REQUEST)
    {
        uint8_t columnCount = 0;
        uint32_t rowIDCount = 0;
        ok = in.ReadUInt8(columnCount);
        for (uint8_t i = 0; ok && i < columnCount; ++i)
            ok = in.ReadString(request.columnSubset.emplace_back(), maxText);
        // An identifier takes four bytes, so a count of 5 needs 20 unread bytes; a larger claim
        // fails before the list grows.
        ok = ok && in.ReadUInt32(rowIDCount) && rowIDCount <= in.GetNumberOfUnreadBytes() / 4;
        for (uint32_t i = 0; ok && i < rowIDCount; ++i)
            ok = in.ReadUInt32(request.rowIDs.emplace_back());
    }
    else if (ok)
    {
        uint8_t hasRowID = 0;
        uint16_t cellCount = 0;
        ok = in.ReadUInt8(request.updateMode) && in.ReadUInt8(hasRowID) && hasRowID <= 1 && in.ReadUInt32(request.rowID) &&
             in.ReadUInt16(cellCount) && cellCount <= LightweightDatabaseClient::kMaxCells;
        request.hasRowID = hasRowID == 1;
        for (uint16_t i = 0; ok && i < cellCount; ++i)
            ok = ReadUpdateCell(in, request.cells.emplace_back());
    }
    ok = ok && in.GetNumberOfUnreadBytes() == 0;
    // Drops what was filled in before the failure, so the caller does not see half a request.
    if (!ok)
        request = DatabaseRequest();
    return ok;
}
