/*
 * Plays a small master server on top of a network peer. Service drains the waiting packets,
 * records each one it can read and hands requests to Answer, which sends a scripted reply if one
 * is set and otherwise works on the tables. Updates create tables and rows, queries only read
 * them. Nothing happens between calls to Service, so the caller has to keep calling it.
 */
#include "tools/masterpeer/MasterPeer.h"

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/RakPeer.h"

namespace masterpeer
{
    DataTable MakeHostListTable()
    {
        // The order matters: Answer writes cells 0, 1 and 12 by index and matches the client's
        // cells against columns 4 to 11, so a moved column would receive the wrong data.
        DataTable table;
        table.columns = {
            {"Row address", kTextColumn}, {"Row port", kNumericColumn}, {"Row created", kNumericColumn}, {"Row updated", kNumericColumn},
            {"NAT", kNumericColumn}, {"Game name", kTextColumn}, {"Connected players", kNumericColumn}, {"Player limit", kNumericColumn},
            {"Password protected", kNumericColumn}, {"IP address", kBinaryColumn}, {"Port", kNumericColumn}, {"Comment", kTextColumn},
            {"External address", kTextColumn},
        };
        return table;
    }

    MasterPeer::MasterPeer() : m_Peer(RakPeer::GetInstance()) {}

    MasterPeer::~MasterPeer()
    {
        RakPeer::DestroyInstance(m_Peer);
    }

    bool MasterPeer::Start(uint16_t port)
    {
        SocketDescriptor descriptor;
        descriptor.port = port;
        descriptor.hostAddress = "127.0.0.1";
        return m_Peer->Startup(32, 0, &descriptor, 1);
    }

    uint16_t MasterPeer::GetPort() const
    {
        // Asks the peer for the port it really bound, which after Start(0) differs from the one
        // requested.
        return m_Peer->GetInternalID().port;
    }

    SystemAddress MasterPeer::GetAddress() const
    {
        return SystemAddress {0x7F000001, GetPort()};
    }

    const Received* MasterPeer::FindLast(uint8_t identifier) const
    {
        // Searches from the newest entry back. The pointer leads into m_Received, so a later
        // Service call that adds an entry can invalidate it.
        for (auto it = m_Received.rbegin(); it != m_Received.rend(); ++it)
            if (it->identifier == identifier)
                return &*it;
        return nullptr;
    }

    void MasterPeer::Service()
    {
        while (Packet* packet = m_Peer->Receive())
        {
            Received received;
            received.from = packet->systemAddress;
            // An empty packet is recorded with identifier 0.
            received.identifier = packet->length > 0 ? packet->data[0] : 0;
            const bool request = received.identifier == ID_DATABASE_QUERY_REQUEST || received.identifier == ID_DATABASE_UPDATE_ROW;
            // Only the two database requests are parsed; one that fails to parse is neither
            // recorded nor answered. Parsing has to come before the packet is released, as its
            // data belongs to the packet.
            const bool readable = !request || ReadDatabaseRequest(packet->data, packet->length, received.request);
            m_Peer->DeallocatePacket(packet);
            if (!readable)
                continue;
            m_Received.push_back(received);
            if (request)
                Answer(m_Received.back());
        }
    }

    void MasterPeer::Answer(const Received& received)
    {
        // A scripted reply replaces the whole handling: an update answered this way leaves the
        // tables untouched, and an empty reply means silence.
        auto reply = m_Replies.find(received.identifier);
        if (reply != m_Replies.end())
        {
            if (!reply->second.empty())
                SendTo(received.from, reply->second);
            return;
        }
        const DatabaseRequest& request = received.request;
        if (received.identifier == ID_DATABASE_QUERY_REQUEST)
        {
            auto table = m_Tables.find(request.tableName);
            BitStream out;
            if (table == m_Tables.end())
            {
                out.WriteUInt8(ID_DATABASE_UNKNOWN_TABLE);
            }
            else
            {
                out.WriteUInt8(ID_DATABASE_QUERY_REPLY);
                table->second.Serialize(out);
            }
            m_Peer->Send(out, received.from, false);
            return;
        }
        // A row update: a new row without an identifier (answered with 200 and the new one),
        // else the row it names.
        DataTable& table = m_Tables.try_emplace(request.tableName, MakeHostListTable()).first->second;
        DataTableRow* row = nullptr;
        // Without an identifier, or with one this table doesn't hold, row stays null and a new row
        // is added.
        for (DataTableRow& existing : table.rows)
            if (request.hasRowID && existing.rowID == request.rowID)
                row = &existing;
        const bool added = row == nullptr;
        if (added)
        {
            // The counter is shared by all tables, so identifiers don't repeat between them: the
            // first row gets 1, the next 2, even in another table.
            row = &table.AddRow(m_NextRowID++);
            const std::string address = received.from.ToString(false);
            row->cells[0].SetBytes(address.data(), address.size());
            row->cells[1].SetNumeric(received.from.port);
        }
        // A cell is stored only when both name and type match one of columns 4 to 11; others are
        // dropped silently. A client therefore can't overwrite the row's own columns or the
        // external address.
        for (const DataTableUpdateCell& cell : request.cells)
            for (size_t c = 4; c < 12; ++c)
                if (table.columns[c].name == cell.columnName && table.columns[c].type == cell.columnType)
                    row->cells[c] = cell.cell;
        // Refreshed on every update, unlike cells 0 and 1, which keep the address and port the row
        // was created from.
        const std::string external = received.from.ToString();
        row->cells[12].SetBytes(external.data(), external.size());
        if (added)
        {
            // Only a new row is answered, with its identifier, which the client needs to name the
            // row in later updates.
            BitStream out;
            out.WriteUInt8(ID_USER_PACKET_ENUM);
            out.WriteUInt32(row->rowID);
            m_Peer->Send(out, received.from, false);
        }
    }

    bool MasterPeer::SendToAll(const std::vector<uint8_t>& bytes)
    {
        // The unassigned address with the broadcast flag excludes nobody, so every connected
        // client is reached.
        return !bytes.empty() && m_Peer->Send(bytes.data(), bytes.size(), UNASSIGNED_SYSTEM_ADDRESS, true);
    }

    bool MasterPeer::SendTo(const SystemAddress& address, const std::vector<uint8_t>& bytes)
    {
        return !bytes.empty() && m_Peer->Send(bytes.data(), bytes.size(), address, false);
    }

    void MasterPeer::SetRefusal(uint8_t reason)
    {
        m_Peer->SetIncomingRefusal(reason);
    }

    void MasterPeer::Disconnect(const SystemAddress& address)
    {
        m_Peer->CloseConnection(address, true);
    }

    void MasterPeer::StopWithoutNotice()
    {
        m_Peer->Shutdown(0);
    }
}
