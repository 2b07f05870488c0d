#pragma once
// The test master server: a network-kit peer on 127.0.0.1 that keeps one table per game type
// (a row per registered host) and answers the master-server client's row updates (76) and
// queries (75). Single-threaded: Service receives and answers what has arrived, so a test
// pumps it beside the client, and the program (MasterPeerMain.cpp) in a loop.
#include "Platform/RakNet/DataTable.h"
#include "Platform/RakNet/LightweightDatabaseClient.h"
#include "Platform/RakNet/RakNetTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class RakPeer;

namespace masterpeer
{
    // Columns of every table: the master server's four, the client's eight cells (in the order
    // the client sends them), then the sender's address as the master server saw it.
    constexpr int kHostListColumnCount = 13;
    DataTable MakeHostListTable();

    // Something the peer received, as the tests and the program print it.
    struct Received
    {
        SystemAddress from;
        uint8_t identifier = 0;
        DatabaseRequest request;     // for 75 and 76
    };

    class MasterPeer
    {
    public:
        MasterPeer();
        ~MasterPeer();

        // Binds 127.0.0.1:port (0: any free port). False when it cannot.
        bool Start(uint16_t port = 0);
        uint16_t GetPort() const;
        SystemAddress GetAddress() const;
        // Receives and answers what has arrived.
        void Service();

        // What arrived so far (connection events as their identifier alone).
        const std::vector<Received>& GetReceived() const { return m_Received; }
        // The last received request of that identifier, or null.
        const Received* FindLast(uint8_t identifier) const;
        const std::map<std::string, DataTable>& GetTables() const { return m_Tables; }

        // Instead of the usual answer to a request of identifier (75 or 76), send these bytes;
        // empty bytes: send nothing. Removed by ClearReply.
        void SetReply(uint8_t identifier, const std::vector<uint8_t>& bytes) { m_Replies[identifier] = bytes; }
        void ClearReply(uint8_t identifier) { m_Replies.erase(identifier); }
        // Sends bytes (any first byte) to every connected client, or to one.
        bool SendToAll(const std::vector<uint8_t>& bytes);
        bool SendTo(const SystemAddress& address, const std::vector<uint8_t>& bytes);
        // Refuse new connections (16 or 22; 0 accepts).
        void SetRefusal(uint8_t reason);
        // Close a client's connection with notice (it hears 19).
        void Disconnect(const SystemAddress& address);
        // Stop without notice (clients hear 20 after their time-out).
        void StopWithoutNotice();
        RakPeer& GetPeer() { return *m_Peer; }

    private:
        void Answer(const Received& received);

        RakPeer* m_Peer;
        std::vector<Received> m_Received;
        std::map<std::string, DataTable> m_Tables;
        std::map<uint8_t, std::vector<uint8_t>> m_Replies;
        uint32_t m_NextRowID = 1;
    };
}
