#pragma once
// The client of the remote tables (DataTable.h): queries a table and updates rows of it on a
// remote peer, through the peer it is attached to. The reply to a query is a packet of its own
// (78, the table follows the byte), received as any other.
//
// Wire form of a query (75): tag length (8 bits) and tag bytes, table name, password, column
// count (8 bits) and names, row-identifier count (32 bits) and identifiers. Of a row update
// (76): tag, table name, password, update mode (8 bits), row identifier present (8 bits) and
// value (32 bits), cell count (16 bits) and cells. Texts are strings of BitStream.h.
#include "Platform/RakNet/DataTable.h"
#include "Platform/RakNet/RakPeer.h"

#include <cstdint>
#include <string>
#include <vector>

// A query or a row update as the remote reads it.
struct DatabaseRequest
{
    std::string tag;
    std::string tableName;
    std::string password;
    // Query.
    std::vector<std::string> columnSubset;
    std::vector<uint32_t> rowIDs;
    // Row update.
    uint8_t updateMode = 0;
    bool hasRowID = false;
    uint32_t rowID = 0;
    std::vector<DataTableUpdateCell> cells;
};

// Reads a packet of identifier 75 or 76 (the identifier byte included). False for another
// identifier, a short packet or one with bytes left over.
bool ReadDatabaseRequest(const uint8_t* data, size_t length, DatabaseRequest& request);

class LightweightDatabaseClient : public PluginInterface
{
public:
    // Longest tag, name and password the reader accepts; most cells of an update.
    static constexpr size_t kMaxTextLength = 256;
    static constexpr size_t kMaxCells = 256;

    void OnAttach(RakPeer& peer) override { m_Peer = &peer; }
    void OnDetach(RakPeer& peer) override { if (m_Peer == &peer) m_Peer = nullptr; }
    RakPeer* GetPeer() const { return m_Peer; }

    // False when not attached or nothing was sent.
    bool QueryTable(const uint8_t* tag, size_t tagLength, const char* tableName, const char* password,
                    const char** columnSubset, uint8_t columnCount, const uint32_t* rowIDs, uint32_t rowIDCount,
                    const SystemAddress& address, bool broadcast);
    bool UpdateRow(const uint8_t* tag, size_t tagLength, const char* tableName, const char* password, uint8_t updateMode,
                   bool hasRowID, uint32_t rowID, const DataTableUpdateCell* cells, uint16_t cellCount,
                   const SystemAddress& address, bool broadcast);

private:
    RakPeer* m_Peer = nullptr;    // not owned
};
