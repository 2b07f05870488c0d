/*
 * Runs peers against each other on the loopback address and checks which packets follow from
 * connecting, refusal, closing and silence. Every event arrives as a packet whose first byte is
 * its identifier, so a test starts peers, connects to the port the server was given and then polls
 * Receive until the expected byte turns up. Each packet has to go back to the peer that delivered
 * it. The database test uses the same path, with a plugin on the client sending requests that the
 * server side decodes.
 */
#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/LightweightDatabaseClient.h"
#include "Platform/RakNet/RakPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
    struct PeerDeleter
    {
        // Peers come from GetInstance and have to go back through DestroyInstance, so a plain
        // delete would be wrong here.
        void operator()(RakPeer* peer) const { RakPeer::DestroyInstance(peer); }
    };
    using PeerPtr = std::unique_ptr<RakPeer, PeerDeleter>;

    // With port 0 the system picks a free port, which keeps tests from colliding; PortOf then
    // tells which one it was.
    PeerPtr StartPeer(unsigned connections, uint16_t port = 0)
    {
        PeerPtr peer(RakPeer::GetInstance());
        SocketDescriptor descriptor;
        descriptor.port = port;
        descriptor.hostAddress = "127.0.0.1";
        // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
        // The peer is returned even when the start fails.
        EXPECT_TRUE(peer->Startup(connections, 30, &descriptor, 1));
        return peer;
    }

    // Services every peer until one of `waiter`'s packets begins with identifier (answers its
    // bytes), or the deadline passes (answers nothing). Other packets of waiter are skipped.
    std::vector<uint8_t> WaitForPacket(RakPeer& waiter, uint8_t identifier, std::vector<RakPeer*> others, int seconds = 10,
                                       SystemAddress* from = nullptr)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end)
        {
            // Packets of the other peers are given back unread. An event a test still needs must
            // therefore be awaited with its peer as the waiter.
            for (RakPeer* other : others)
                if (Packet* packet = other->Receive())
                    other->DeallocatePacket(packet);
            while (Packet* packet = waiter.Receive())
            {
                // Copied first, since the packet's data may not be touched once it is deallocated.
                std::vector<uint8_t> bytes(packet->data, packet->data + packet->length);
                // Set for skipped packets too. After a match it holds the sender of that match;
                // after a time-out it may hold the sender of some other packet.
                if (from != nullptr)
                    *from = packet->systemAddress;
                waiter.DeallocatePacket(packet);
                if (!bytes.empty() && bytes[0] == identifier)
                    return bytes;
            }
            std::this_thread::yield();
        }
        // A match has at least its identifier byte, so an empty result can only mean the deadline
        // passed.
        return {};
    }

    uint16_t PortOf(RakPeer& peer) { return peer.GetInternalID().port; }

    TEST(RakPeerTest, ConnectionIsReportedOnBothSidesAndCounted)
    {
        PeerPtr server = StartPeer(4);
        PeerPtr client = StartPeer(1);
        // Port 0 was asked for, so a non-zero value shows that the peer reports the port it really
        // got.
        ASSERT_NE(0, PortOf(*server));
        EXPECT_EQ(4u, server->GetMaximumNumberOfPeers());
        ASSERT_TRUE(client->Connect("127.0.0.1", PortOf(*server), nullptr, 0, 12, 500));
        SystemAddress from;
        EXPECT_FALSE(WaitForPacket(*server, ID_NEW_INCOMING_CONNECTION, {client.get()}, 10, &from).empty());
        EXPECT_EQ(PortOf(*client), from.port);
        // The whole packet is compared, so the acceptance must be the identifier byte and nothing
        // more.
        EXPECT_EQ(std::vector<uint8_t> {ID_CONNECTION_REQUEST_ACCEPTED},
                  WaitForPacket(*client, ID_CONNECTION_REQUEST_ACCEPTED, {server.get()}, 10, &from));
        EXPECT_EQ((SystemAddress {0x7F000001, PortOf(*server)}), from);
        EXPECT_TRUE(client->IsConnected(from));
        EXPECT_EQ(1u, client->NumberOfConnections());
        EXPECT_EQ(1u, server->NumberOfConnections());
    }

    TEST(RakPeerTest, RefusalsArriveAsTheirReason)
    {
        // Each reason gets a new pair of peers, so nothing is carried over from the previous
        // round.
        for (uint8_t reason : {uint8_t(ID_ALREADY_CONNECTED), uint8_t(ID_CONNECTION_BANNED)})
        {
            SCOPED_TRACE(int(reason));
            PeerPtr server = StartPeer(4);
            // Set before the client connects, so that the very first request already meets it.
            server->SetIncomingRefusal(reason);
            PeerPtr client = StartPeer(1);
            ASSERT_TRUE(client->Connect("127.0.0.1", PortOf(*server), nullptr, 0, 12, 500));
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            std::vector<uint8_t> seen;
            // WaitForPacket would skip packets with other identifiers. This loop keeps the first
            // packet the client gets, whatever it is, so an earlier connection event would show up
            // in the comparison.
            while (seen.empty() && std::chrono::steady_clock::now() < end)
            {
                if (Packet* packet = server->Receive())
                    server->DeallocatePacket(packet);
                if (Packet* packet = client->Receive())
                {
                    seen.assign(packet->data, packet->data + packet->length);
                    client->DeallocatePacket(packet);
                }
            }
            // The refusal is the first thing the client hears: no connection event before it.
            EXPECT_EQ(std::vector<uint8_t> {reason}, seen);
            EXPECT_EQ(0u, client->NumberOfConnections());
            EXPECT_EQ(0u, server->NumberOfConnections());
        }
    }

    TEST(RakPeerTest, UnansweredAttemptsGiveConnectionAttemptFailed)
    {
        // Starting a peer and destroying it at the end of the block yields a port number on which
        // no peer of this test answers any more.
        uint16_t freePort;
        {
            PeerPtr gone = StartPeer(1);
            freePort = PortOf(*gone);
        }
        PeerPtr client = StartPeer(1);
        ASSERT_TRUE(client->Connect("127.0.0.1", freePort, nullptr, 0, 3, 100));
        EXPECT_FALSE(WaitForPacket(*client, ID_CONNECTION_ATTEMPT_FAILED, {}, 10).empty());
        EXPECT_EQ(0u, client->NumberOfConnections());
    }

    TEST(RakPeerTest, NotifiedCloseAndSilenceGiveTheirEventsOnBothForms)
    {
        // The server closes with notice: the client hears 19.
        {
            PeerPtr server = StartPeer(4);
            PeerPtr client = StartPeer(1);
            ASSERT_TRUE(client->Connect("127.0.0.1", PortOf(*server), nullptr, 0));
            SystemAddress clientAddress;
            // ASSERT, because the close below needs the address filled in here: the client as the
            // server sees it.
            ASSERT_FALSE(WaitForPacket(*server, ID_NEW_INCOMING_CONNECTION, {client.get()}, 10, &clientAddress).empty());
            ASSERT_FALSE(WaitForPacket(*client, ID_CONNECTION_REQUEST_ACCEPTED, {server.get()}).empty());
            server->CloseConnection(clientAddress, true);
            EXPECT_FALSE(WaitForPacket(*client, ID_DISCONNECTION_NOTIFICATION, {server.get()}).empty());
            // By the time the notification is handed out, the connection must already be gone from
            // the count.
            EXPECT_EQ(0u, client->NumberOfConnections());
        }
        // The client shuts down with notice: the server hears 19.
        {
            PeerPtr server = StartPeer(4);
            PeerPtr client = StartPeer(1);
            ASSERT_TRUE(client->Connect("127.0.0.1", PortOf(*server), nullptr, 0));
            ASSERT_FALSE(WaitForPacket(*client, ID_CONNECTION_REQUEST_ACCEPTED, {server.get()}).empty());
            // The non-zero argument leaves room for the notice to go out; the last block passes 0
            // and sends none.
            client->Shutdown(200);
            EXPECT_FALSE(client->IsActive());
            // The client is no longer active, so there is no other peer to service.
            EXPECT_FALSE(WaitForPacket(*server, ID_DISCONNECTION_NOTIFICATION, {}).empty());
        }
        // The server goes away without notice: the client hears 20 after its time-out.
        {
            PeerPtr server = StartPeer(4);
            PeerPtr client = StartPeer(1);
            ASSERT_TRUE(client->Connect("127.0.0.1", PortOf(*server), nullptr, 0, 12, 500, 500));
            ASSERT_FALSE(WaitForPacket(*client, ID_CONNECTION_REQUEST_ACCEPTED, {server.get()}).empty());
            server->Shutdown(0);
            // No notice was sent, so the client can only conclude this from silence. It gets 20
            // seconds here instead of the usual 10.
            EXPECT_FALSE(WaitForPacket(*client, ID_CONNECTION_LOST, {}, 20).empty());
        }
    }

    TEST(RakPeerTest, DatabaseClientRequestsArriveAsSent)
    {
        PeerPtr server = StartPeer(4);
        PeerPtr client = StartPeer(1);
        LightweightDatabaseClient database;
        const uint8_t tag[3] = {2, 0, 0};
        // A plugin that is not attached to a peer has nothing to send through, so the query must
        // report failure.
        EXPECT_FALSE(database.QueryTable(tag, 3, "t", nullptr, nullptr, 0, nullptr, 0, SystemAddress(), false));
        client->AttachPlugin(&database);
        ASSERT_EQ(client.get(), database.GetPeer());
        ASSERT_TRUE(client->Connect("127.0.0.1", PortOf(*server), nullptr, 0));
        SystemAddress serverAddress;
        ASSERT_FALSE(WaitForPacket(*client, ID_CONNECTION_REQUEST_ACCEPTED, {server.get()}, 10, &serverAddress).empty());

        const char* columns[] = {"a", "b"};
        const uint32_t rows[] = {5, 6};
        ASSERT_TRUE(database.QueryTable(tag, 3, "Game type", "pw", columns, 2, rows, 2, serverAddress, false));
        // The returned bytes still begin with the identifier, which ReadDatabaseRequest checks
        // first.
        std::vector<uint8_t> bytes = WaitForPacket(*server, ID_DATABASE_QUERY_REQUEST, {client.get()});
        DatabaseRequest request;
        ASSERT_TRUE(ReadDatabaseRequest(bytes.data(), bytes.size(), request));
        EXPECT_EQ(std::string("\2\0\0", 3), request.tag);
        EXPECT_EQ("Game type", request.tableName);
        EXPECT_EQ("pw", request.password);
        EXPECT_EQ((std::vector<std::string> {"a", "b"}), request.columnSubset);
        EXPECT_EQ((std::vector<uint32_t> {5, 6}), request.rowIDs);

        DataTableUpdateCell cells[2];
        cells[0].columnName = "Port";
        cells[0].cell.SetNumeric(25000);
        cells[1].columnName = "IP address";
        cells[1].columnType = kBinaryColumn;
        // Nine characters and seven written-out zeros make the 16 bytes, so the length stays
        // inside the literal.
        cells[1].cell.SetBytes("127.0.0.1\0\0\0\0\0\0\0", 16);
        ASSERT_TRUE(database.UpdateRow(tag, 3, "Game type", nullptr, 1, true, 77, cells, 2, serverAddress, false));
        bytes = WaitForPacket(*server, ID_DATABASE_UPDATE_ROW, {client.get()});
        // The request still holds the query read above, so this read has to replace the old
        // fields. The values 1, true and 77 come back as update mode, row ID flag and row ID.
        ASSERT_TRUE(ReadDatabaseRequest(bytes.data(), bytes.size(), request));
        EXPECT_EQ(1, request.updateMode);
        EXPECT_TRUE(request.hasRowID);
        EXPECT_EQ(77u, request.rowID);
        ASSERT_EQ(2u, request.cells.size());
        EXPECT_EQ("Port", request.cells[0].columnName);
        EXPECT_EQ(25000, request.cells[0].cell.numeric);
        EXPECT_EQ(kBinaryColumn, request.cells[1].columnType);
        EXPECT_EQ(16u, request.cells[1].cell.bytes.size());

        // The plugin is declared after the client and so is destroyed before it. Detaching first
        // keeps the client from holding a pointer to a dead object.
        client->DetachPlugin(&database);
        EXPECT_EQ(nullptr, database.GetPeer());
    }

    TEST(RakPeerTest, CallsOnAnInactivePeerFail)
    {
        // Created but never started, so each call below must fail without having a socket.
        PeerPtr peer(RakPeer::GetInstance());
        EXPECT_FALSE(peer->IsActive());
        EXPECT_FALSE(peer->Connect("127.0.0.1", 1, nullptr, 0));
        EXPECT_EQ(nullptr, peer->Receive());
        EXPECT_EQ(UNASSIGNED_SYSTEM_ADDRESS, peer->GetInternalID());
        const uint8_t byte = 200;
        EXPECT_FALSE(peer->Send(&byte, 1, SystemAddress(), true));
        SocketDescriptor bad;
        bad.hostAddress = "not an address";
        // A host address that cannot be parsed makes the start fail, and so does asking for zero
        // connections on the next line.
        EXPECT_FALSE(peer->Startup(1, 30, &bad, 1));
        EXPECT_FALSE(peer->Startup(0, 30, nullptr, 0));
    }

    TEST(RakPeerTest, HostNamesResolveToDottedText)
    {
        std::string dotted;
        ASSERT_TRUE(DomainNameToIP("localhost", dotted));
        SystemAddress address;
        // Only the form is checked: the text must parse as an address, whichever one the name
        // resolves to.
        EXPECT_TRUE(address.SetAddress(dotted.c_str()));
        EXPECT_FALSE(DomainNameToIP("", dotted));
    }
}
