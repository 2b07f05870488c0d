/*
 * Drives the master server interface against a MasterPeer in the same process and judges it mainly
 * by the captured log, the recorded events and the requests the master received. Data takes one of
 * two paths: in the end-to-end tests a call opens a connection and Pump carries the packets both
 * ways, while the packet tests hand built bytes straight to ProcessPacket. Periodic work follows
 * the test's clock, so a test first advances it and then calls NetworkUpdate. Tests that need a
 * fresh state for each case call TearDown and SetUp inside their loop.
 */
#include "Platform/RakNet/BitStream.h"
#include "tests/Runtime/Network/MasterServerTestSupport.h"

#include <cmath>
#include <memory>

using namespace network_test;

namespace
{
    // Returns a pointer into the request, to the first cell with that column name, or null when
    // there is none. The tests dereference it at once, so they may ask only for columns the
    // request must hold.
    const DataTableUpdateCell* FindCell(const DatabaseRequest& request, const std::string& column)
    {
        for (const DataTableUpdateCell& cell : request.cells)
            if (cell.columnName == column)
                return &cell;
        return nullptr;
    }

    std::vector<uint8_t> Bytes(const BitStream& stream)
    {
        return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
    }

    // The packet borrows the bytes: data points into the caller's vector, which must stay alive
    // and unchanged in size until ProcessPacket returns. The non-const reference keeps temporaries
    // out, so callers with const case data copy it into a local vector first.
    Packet MakePacket(std::vector<uint8_t>& bytes, const SystemAddress& from)
    {
        Packet packet;
        packet.systemAddress = from;
        packet.length = static_cast<uint32_t>(bytes.size());
        packet.data = bytes.data();
        return packet;
    }

    // ---- Registration -------------------------------------------------------------------------

    TEST_F(MasterServerTest, ConstructedWithTheDefaults)
    {
        EXPECT_EQ(-1, masterServer->GetRowID());
        EXPECT_EQ(10, masterServer->GetUpdateInterval());
        EXPECT_FALSE(masterServer->IsRegistered());
        // Both arrays run parallel to the host row, so the position of a column is checked as well
        // as its name and type. The columns exist from construction on, but their cells start
        // without a value.
        const char* names[8] = {"NAT", "Game name", "Connected players", "Player limit", "Password protected", "IP address", "Port", "Comment"};
        const DataTableColumnType types[8] = {kNumericColumn, kTextColumn, kNumericColumn, kNumericColumn, kNumericColumn, kBinaryColumn,
                                              kNumericColumn, kTextColumn};
        for (int i = 0; i < 8; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(names[i], masterServer->GetHostRow()[i].columnName);
            EXPECT_EQ(types[i], masterServer->GetHostRow()[i].columnType);
            EXPECT_FALSE(masterServer->GetHostRow()[i].cell.isSet);
        }
        // SetUp has already pointed the interface at the test master, so the default endpoint
        // shows only after Shutdown: the default port with address 0, which stands for an
        // unresolved address.
        masterServer->Shutdown();
        EXPECT_EQ(MasterServerInterface::kDefaultPort, masterServer->GetMasterServerAddress().port);
        EXPECT_EQ(0u, masterServer->GetMasterServerAddress().address);
    }

    TEST_F(MasterServerTest, RefusedRegistrationsSayWhyAndSendNothing)
    {
        struct Case
        {
            const char* name;
            const char* type;
            const char* gameName;
            bool started;
            const char* error;
            int event;
        };
        // Each case breaks one precondition and keeps the other two, so the event value tells
        // which check refused: 0 for the type, 1 for the name, 2 for a host that is not running.
        // The stopped case comes last, which lets the first two share one running server.
        const Case cases[] = {
            {"empty type", "", "Game", true, "Empty game type given during host registration, aborting", 0},
            {"empty name", "type", "", true, "Empty game name given during host registration, aborting", 1},
            {"not running", "type", "Game", false, "It's not possible to register a host until it is running.", 2},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            Events().clear();
            log.Clear();
            if (c.started && network->GetPort() == 0)
            {
                ASSERT_TRUE(network->InitializeServer(4, 0));
            }
            if (!c.started)
                network->Shutdown();
            masterServer->RegisterHost(c.type, c.gameName, "");
            EXPECT_TRUE(log.Contains(c.error));
            EXPECT_EQ((std::vector<NetworkEvent> {{"OnMasterServerEvent", c.event}}), Events());
            EXPECT_FALSE(masterServer->IsRegistrationPending());
            EXPECT_EQ(0u, network->GetPeer()->NumberOfConnections());
        }
    }

    TEST_F(MasterServerTest, RegistrationWaitsForTheConnectionAndSendsTheEightCells)
    {
        // Port 0 lets the system pick a free port, and GetPort then gives the real number. The 4
        // is the number of remote players allowed, which comes back below as a player limit of 5.
        ASSERT_TRUE(network->InitializeServer(4, 0));
        masterServer->RegisterHost("Test type", "Game one", "a comment");
        EXPECT_TRUE(masterServer->IsRegistrationPending());
        EXPECT_TRUE(log.Contains("Attempting to connect to master server at 127.0.0.1:" + std::to_string(master->GetPort())));
        EXPECT_EQ(0u, CountReceived(ID_DATABASE_UPDATE_ROW));
        // The row cannot go out before the connection stands, so until then it is held as pending.
        // Pump completes the connection; once the row has arrived, the pending flag is down and
        // the host counts as registered.
        ASSERT_TRUE(Pump([&] { return master->FindLast(ID_DATABASE_UPDATE_ROW) != nullptr; }));
        EXPECT_FALSE(masterServer->IsRegistrationPending());
        EXPECT_TRUE(masterServer->IsRegistered());

        const DatabaseRequest& request = master->FindLast(ID_DATABASE_UPDATE_ROW)->request;
        // The length is given because the tag contains zero bytes: a plain literal would end at
        // the first of them and compare as one character.
        EXPECT_EQ(std::string("\2\0\0", 3), request.tag);
        EXPECT_EQ("Test type", request.tableName);
        EXPECT_EQ(1, request.updateMode);
        EXPECT_FALSE(request.hasRowID);
        ASSERT_EQ(8u, request.cells.size());
        EXPECT_EQ(0, FindCell(request, "NAT")->cell.numeric);
        EXPECT_EQ("Game one", FindCell(request, "Game name")->cell.bytes);
        // The host counts itself: with nobody connected there is 1 player, and the limit is 4
        // remote players plus the host, 5.
        EXPECT_EQ(1, FindCell(request, "Connected players")->cell.numeric);
        EXPECT_EQ(5, FindCell(request, "Player limit")->cell.numeric);
        EXPECT_EQ(0, FindCell(request, "Password protected")->cell.numeric);
        // An address fills a slot of 16 bytes padded with zeros, here 8 characters and 8 zeros.
        // The loopback entry of the fed interface list takes no slot, or the cell would be 32
        // bytes long.
        EXPECT_EQ(std::string("10.1.2.3\0\0\0\0\0\0\0\0", 16), FindCell(request, "IP address")->cell.bytes);
        EXPECT_EQ(network->GetPort(), FindCell(request, "Port")->cell.numeric);
        EXPECT_NE(0, network->GetPort());
        EXPECT_EQ("a comment", FindCell(request, "Comment")->cell.bytes);
        EXPECT_TRUE(log.Contains("Connected to master server at 127.0.0.1:"));
        EXPECT_TRUE(log.Contains("Sent host registration to master server, registering a non-NAT assisted game as\n"
                                 " \"Game one\", 1, 5, not password protected, \"a comment\""));

        // The master's identifier arrives as event 3.
        ASSERT_TRUE(Pump([&] { return HasEvent("OnMasterServerEvent", 3); }));
        EXPECT_EQ(1, masterServer->GetRowID());
        EXPECT_TRUE(log.Contains("Received identifier 1 from master server"));

        // A second registration within 2 seconds is ignored; after them it is sent again.
        clock.Advance(1.5);
        masterServer->RegisterHost("Test type", "Game two", "");
        EXPECT_EQ(1u, log.CountContaining("Sent host registration"));
        // The first row went out at 1000.0 and the ignored call came at 1001.5; now it is 1002.5,
        // 2.5 seconds after the send. Had the ignored call restarted the wait, only 1.0 second
        // would have passed and this call would be dropped too.
        clock.Advance(1.0);
        masterServer->RegisterHost("Test type", "Game two", "");
        EXPECT_EQ(2u, log.CountContaining("Sent host registration"));
    }

    TEST_F(MasterServerTest, PeriodicUpdatesNeedANameOfTwoCharactersAndAChange)
    {
        struct Case
        {
            const char* name;
            bool resent;
        };
        // The order matters: SetUp does not clear the captured log, and the check made before the
        // interval has passed expects no update line in it. The case that sends nothing must
        // therefore run first.
        for (const Case& c : {Case {"G", false}, Case {"Gm", true}})
        {
            SCOPED_TRACE(c.name);
            TearDown();
            SetUp();
            RegisterStartedHost("Test type", c.name, "");
            const size_t updatesBefore = CountReceived(ID_DATABASE_UPDATE_ROW);
            // A player connects: the row's count changes.
            std::unique_ptr<RakPeer, void (*)(RakPeer*)> player(RakPeer::GetInstance(), &RakPeer::DestroyInstance);
            SocketDescriptor any;
            ASSERT_TRUE(player->Startup(1, 0, &any, 1));
            ASSERT_TRUE(player->Connect("127.0.0.1", static_cast<uint16_t>(network->GetPort()), nullptr, 0));
            ASSERT_TRUE(Pump([&] {
                // Pump does not service this extra peer, so the condition does it on each pass. A
                // received packet belongs to the peer and has to be handed back to it.
                if (Packet* packet = player->Receive())
                    player->DeallocatePacket(packet);
                return network->GetConnectionCount() == 1;
            }));
            // Not before the interval has passed.
            clock.Advance(9.0);
            masterServer->NetworkUpdate();
            EXPECT_FALSE(log.Contains("Sent host update to master server with identifier"));
            // 9 + 2 makes 11 seconds, past the interval of 10. Now only the name decides: "G" is
            // held back and "Gm" goes out, though the player count rose from 1 to 2 in both cases.
            clock.Advance(2.0);
            masterServer->NetworkUpdate();
            EXPECT_EQ(c.resent, log.Contains("Sent host update to master server with identifier 1"));
            if (!c.resent)
                continue;
            ASSERT_TRUE(Pump([&] { return CountReceived(ID_DATABASE_UPDATE_ROW) == updatesBefore + 1; }));
            const DatabaseRequest& update = master->FindLast(ID_DATABASE_UPDATE_ROW)->request;
            EXPECT_TRUE(update.hasRowID);
            EXPECT_EQ(1u, update.rowID);
            EXPECT_EQ(2, FindCell(update, "Connected players")->cell.numeric);
            // Unchanged since: the next interval sends nothing.
            clock.Advance(11.0);
            masterServer->NetworkUpdate();
            EXPECT_EQ(1u, log.CountContaining("Sent host update to master server with identifier 1"));
        }
    }

    TEST_F(MasterServerTest, UnsetMasterServerHostSendsNothing)
    {
        masterServer->SetMasterServerEndpoint("", MasterServerInterface::kDefaultPort);
        ASSERT_TRUE(network->InitializeServer(4, 0));
        masterServer->RegisterHost("Test type", "Game", "");
        masterServer->QueryHostList("Test type");
        // Two lines, one from each call: both stop at the missing host before a peer is started.
        // Unlike a refused registration this posts no event, so the log is the only sign.
        EXPECT_EQ(2u, log.CountContaining("The master server's host is not set (the player's -master-server option)"));
        EXPECT_FALSE(masterServer->IsRegistrationPending());
        EXPECT_FALSE(masterServer->IsQueryPending());
        EXPECT_FALSE(masterServer->GetQueryPeer()->IsActive());
        EXPECT_EQ(0u, masterServer->GetMasterServerAddress().address);
        EXPECT_FALSE(log.Contains("Attempting to connect"));
        EXPECT_TRUE(Events().empty());
    }

    // ---- Queries ------------------------------------------------------------------------------

    TEST_F(MasterServerTest, QueryReturnsTheRegisteredHosts)
    {
        masterServer->QueryHostList("");
        EXPECT_TRUE(log.Contains("Empty game type given in QueryHostList(), aborting query."));
        EXPECT_FALSE(masterServer->GetQueryPeer()->IsActive());

        RegisterStartedHost("Test type", "Game one", "hello");
        masterServer->QueryHostList("Test type");
        // Queries use a peer of their own, apart from the host's connection. This one therefore
        // waits as pending although the host is already connected to the master.
        EXPECT_TRUE(masterServer->IsQueryPending());
        ASSERT_TRUE(Pump([&] { return HasEvent("OnMasterServerEvent", 4); }));
        ASSERT_EQ(1u, masterServer->GetHostList().size());
        const HostData& host = masterServer->GetHostList()[0];
        EXPECT_EQ("Test type", host.gameType);
        EXPECT_EQ("Game one", host.gameName);
        EXPECT_EQ(1, host.connectedPlayers);
        EXPECT_EQ(5, host.playerLimit);
        EXPECT_EQ(network->GetPort(), host.port);
        EXPECT_EQ((std::vector<std::string> {"10.1.2.3"}), host.IP);
        EXPECT_EQ("hello", host.comment);
        EXPECT_FALSE(host.passwordProtected);
        EXPECT_FALSE(host.serverText.empty());
        EXPECT_EQ("Test type", master->FindLast(ID_DATABASE_QUERY_REQUEST)->request.tableName);

        // A second query on the connected peer goes straight out.
        masterServer->QueryHostList("Test type");
        EXPECT_FALSE(masterServer->IsQueryPending());
        ASSERT_TRUE(Pump([&] { return CountReceived(ID_DATABASE_QUERY_REQUEST) == 2; }));
    }

    TEST_F(MasterServerTest, MalformedRowsAreSkippedAndOddAddressColumnsGiveNoAddresses)
    {
        // Cells are addressed by their position in this table: 5 holds the name, 9 the addresses
        // and 10 the port. The interface reads them back into gameName, IP and port.
        DataTable table = masterpeer::MakeHostListTable();
        auto addRow = [&](const char* name, double port, const std::string& addresses) {
            DataTableRow& row = table.AddRow(static_cast<uint32_t>(table.rows.size() + 1));
            row.cells[5].SetBytes(name, std::strlen(name));
            // A port of 0 leaves the cell unset, which makes a row with no port at all instead of
            // one that says 0.
            if (port != 0)
                row.cells[10].SetNumeric(port);
            row.cells[9].SetBytes(addresses.data(), addresses.size());
            row.cells[12].SetBytes("seen", 4);
        };
        // Addresses of exactly 16 bytes without a terminator are read whole.
        addRow("first", 1000, std::string("10.0.0.1\0\0\0\0\0\0\0\0", 16) + "123.123.123.1234");
        addRow("no port", 0, std::string("10.0.0.2\0\0\0\0\0\0\0\0", 16));
        // Ports that are no port numbers count as none.
        addRow("port NaN", std::nan(""), std::string("10.0.0.3\0\0\0\0\0\0\0\0", 16));
        addRow("port 0.5", 0.5, std::string("10.0.0.4\0\0\0\0\0\0\0\0", 16));
        // Larger than 65535. Cut down to 16 bits it would turn into 4464 and look like a usable
        // port.
        addRow("port 70000", 70000, std::string("10.0.0.5\0\0\0\0\0\0\0\0", 16));
        // 20 is not a multiple of 16, so the column cannot be split into slots. The row still has
        // a good port and is kept, with an empty address list.
        addRow("odd addresses", 3000, std::string(20, 'x'));
        BitStream reply;
        reply.WriteUInt8(ID_DATABASE_QUERY_REPLY);
        table.Serialize(reply);
        // From here the master answers a query with these bytes, the identifier and then the
        // table, so no host has to be registered.
        master->SetReply(ID_DATABASE_QUERY_REQUEST, Bytes(reply));

        masterServer->QueryHostList("Test type");
        ASSERT_TRUE(Pump([&] { return HasEvent("OnMasterServerEvent", 4); }));
        // Four rows have no usable port: the missing one, NaN, 0.5 and 70000. Of the six rows that
        // leaves two.
        EXPECT_EQ(4u, log.CountContaining("Received malformed data in the host list from the master server\n"));
        EXPECT_EQ(1u, log.CountContaining("Malformed data inside IP information packet. Size was 20.000000"));
        ASSERT_EQ(2u, masterServer->GetHostList().size());
        EXPECT_EQ("first", masterServer->GetHostList()[0].gameName);
        EXPECT_EQ((std::vector<std::string> {"10.0.0.1", "123.123.123.1234"}), masterServer->GetHostList()[0].IP);
        EXPECT_EQ("odd addresses", masterServer->GetHostList()[1].gameName);
        EXPECT_TRUE(masterServer->GetHostList()[1].IP.empty());
        EXPECT_EQ(3000, masterServer->GetHostList()[1].port);
        // Event 4 comes once, after all rows.
        EXPECT_EQ((std::vector<NetworkEvent> {{"OnMasterServerEvent", 4}}), Events());
    }

    TEST_F(MasterServerTest, IdleQueryPeerShutsDownAfterTwentySeconds)
    {
        master->SetReply(ID_DATABASE_QUERY_REQUEST, {ID_DATABASE_UNKNOWN_TABLE});
        masterServer->QueryHostList("Test type");
        // The engine clock stands still while Pump runs, so the answer arrives at the same engine
        // time as the query and the 20 seconds count from there.
        ASSERT_TRUE(Pump([&] { return log.Contains("Unkown game type"); }));
        clock.Advance(19.0);
        masterServer->NetworkUpdate();
        EXPECT_TRUE(masterServer->GetQueryPeer()->IsActive());
        // 19 + 2 makes 21 seconds. The update at 19 must not count as activity, or only 2 seconds
        // of idling would have passed here.
        clock.Advance(2.0);
        masterServer->NetworkUpdate();
        EXPECT_FALSE(masterServer->GetQueryPeer()->IsActive());
    }

    // ---- Packets ------------------------------------------------------------------------------

    TEST_F(MasterServerTest, EachPacketGivesItsLogAndEvent)
    {
        // The first byte is the packet identifier, the rest its content. The server flag says
        // whether the network runs as a server when the packet arrives, and an empty events list
        // means that scripts hear nothing.
        struct Case
        {
            const char* name;
            std::vector<uint8_t> bytes;
            bool server;
            const char* log;
            std::vector<NetworkEvent> events;
        };
        // Where an event is posted, its value is the packet identifier itself. 20 appears twice
        // because the outcome depends on the role: without a running server it posts the event,
        // with one the interface reconnects and posts none. In the two 202 cases four bytes give
        // the text length, high byte first: 0, 0, 0, 3 takes abc, while a length of 100 with two
        // bytes left yields just xy.
        const Case cases[] = {
            {"attempt failed", {15}, false, "Failed to connect to master server at 127.0.0.1:", {{"OnFailedToConnectToMasterServer", 15}}},
            {"already connected", {16}, false, "Already connected to the master server, the server probably hasn't cleaned up because of an abrupt disconnection.",
             {{"OnFailedToConnectToMasterServer", 16}}},
            {"disconnected", {19}, false, "Disconnected from master server", {{"OnDisconnectedFromMasterServer", 19}}},
            {"lost, client", {20}, false, "Connection with master server lost", {{"OnDisconnectedFromMasterServer", 20}}},
            {"lost, server", {20}, true, "Lost connection to master server, reconnecting and resending host info", {}},
            {"banned", {22}, false, "Temporarily banned from the master server", {{"OnFailedToConnectToMasterServer", 22}}},
            {"unknown type", {79}, false, "Unkown game type", {}},
            {"password", {80}, false, "Incorrect master server password", {}},
            {"message", {202, 0, 0, 0, 3, 'a', 'b', 'c'}, false, "Message from master server: abc", {}},
            {"message longer than the packet", {202, 0, 0, 0, 100, 'x', 'y'}, false, "Message from master server: xy", {}},
            {"unknown", {99}, false, "Unknown message from master server (127.0.0.1:", {}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            TearDown();
            SetUp();
            if (c.server)
            {
                ASSERT_TRUE(network->InitializeServer(4, 0));
            }
            std::vector<uint8_t> bytes = c.bytes;
            masterServer->ProcessPacket(MakePacket(bytes, master->GetAddress()));
            // The log still holds the lines of earlier cases, so the text of a case has to differ
            // from those before it. The events were cleared by SetUp and can be compared as a
            // whole.
            EXPECT_TRUE(log.Contains(c.log));
            EXPECT_EQ(c.events, Events());
            // The full address cannot stand in the table, since the master's port is known only at
            // run time.
            if (c.bytes[0] == 99)
            {
                EXPECT_TRUE(log.Contains("Unknown message from master server (" + master->GetAddress().ToString() + ") 99"));
            }
            if (c.server)
            {
                EXPECT_TRUE(log.Contains("Attempting to connect to master server"));    // the reconnection
            }
        }
    }

    TEST_F(MasterServerTest, AFailedQueryConnectionLetsTheNextQueryThrough)
    {
        masterServer->QueryHostList("Test type");
        ASSERT_TRUE(masterServer->IsQueryPending());
        // Fed in by hand while the real attempt goes on, so the interface is told of a failure
        // (15) that its peer has not seen. It must drop the pending state, or it would hold on to
        // a query whose connection it believes lost.
        std::vector<uint8_t> failed = {ID_CONNECTION_ATTEMPT_FAILED};
        masterServer->ProcessPacket(MakePacket(failed, master->GetAddress()));
        EXPECT_FALSE(masterServer->IsQueryPending());
        EXPECT_EQ((std::vector<NetworkEvent> {{"OnFailedToConnectToMasterServer", 15}}), Events());
        // The peer's own attempt still runs: the next query waits for it and goes out on 14.
        masterServer->QueryHostList("Test type");
        EXPECT_TRUE(masterServer->IsQueryPending());
        ASSERT_TRUE(Pump([&] { return CountReceived(ID_DATABASE_QUERY_REQUEST) == 1; }));
    }

    TEST_F(MasterServerTest, ConnectionRefusalsReachScripts)
    {
        for (uint8_t reason : {uint8_t(ID_ALREADY_CONNECTED), uint8_t(ID_CONNECTION_BANNED)})
        {
            SCOPED_TRACE(int(reason));
            TearDown();
            SetUp();
            // The master turns the connection down with this identifier, so the refusal travels
            // over the network instead of being fed in by hand. It has to be set before the query
            // starts to connect.
            master->SetRefusal(reason);
            masterServer->QueryHostList("Test type");
            ASSERT_TRUE(Pump([&] { return HasEvent("OnFailedToConnectToMasterServer", reason); }));
            EXPECT_EQ(0u, CountReceived(ID_DATABASE_QUERY_REQUEST));
        }
    }

    TEST_F(MasterServerTest, RedirectRerunsTheLastQueryAtTheNewMasterServer)
    {
        // Pump services only the fixture's master by itself; this one must be passed in as an
        // extra peer whenever it has to answer.
        masterpeer::MasterPeer second;
        ASSERT_TRUE(second.Start());
        master->SetReply(ID_DATABASE_QUERY_REQUEST, {});
        masterServer->QueryHostList("Test type");
        // The redirect goes out over the query's connection, so the first query must have arrived
        // before it can be sent.
        ASSERT_TRUE(Pump([&] { return CountReceived(ID_DATABASE_QUERY_REQUEST) == 1; }));

        BitStream redirect;
        redirect.WriteUInt8(201);
        redirect.WriteAddress(second.GetAddress());
        redirect.WriteAddress(SystemAddress {0x7F000001, 9});
        ASSERT_TRUE(master->SendToAll(Bytes(redirect)));
        ASSERT_TRUE(Pump([&] { return second.FindLast(ID_DATABASE_QUERY_REQUEST) != nullptr; }, {&second}));
        // No second QueryHostList call was made: the interface kept the game type and repeated the
        // query by itself.
        EXPECT_EQ("Test type", second.FindLast(ID_DATABASE_QUERY_REQUEST)->request.tableName);
        EXPECT_EQ(second.GetAddress(), masterServer->GetMasterServerAddress());
        EXPECT_EQ(master->GetAddress(), network->GetOldMasterServerAddress());
        EXPECT_EQ((SystemAddress {0x7F000001, 9}), network->GetFacilitatorAddress());
        EXPECT_TRUE(log.Contains("Redirecting master server host list queries to " + second.GetAddress().ToString()));
        EXPECT_TRUE(log.Contains("Changing facilitator location to 127.0.0.1:9"));
        // No host is registered at the second master, so an empty list and an unknown type are
        // both acceptable answers, and the wait ends with either.
        ASSERT_TRUE(Pump([&] { return HasEvent("OnMasterServerEvent", 4) || log.Contains("Unkown game type"); }, {&second}));
    }

    TEST_F(MasterServerTest, WithoutANetworkManagerRegistrationsAndRedirectsDoNothing)
    {
        // Only the slot is emptied; the manager object stays alive through the network pointer,
        // which puts it back at the end.
        SetGameManager(kNetworkManagerSlot, nullptr);
        const SystemAddress address = masterServer->GetMasterServerAddress();
        // Refused or not, a registration checks, logs and sends nothing.
        const char* types[] = {"", "Test type"};
        // With a manager present, the empty type would give a log line and event 0. Getting
        // neither shows that the missing manager ends the call before the arguments are reported
        // on.
        for (const char* type : types)
        {
            SCOPED_TRACE(type);
            log.Clear();
            Events().clear();
            masterServer->RegisterHost(type, "Game", "");
            EXPECT_EQ(0u, log.Count());
            EXPECT_TRUE(Events().empty());
            EXPECT_FALSE(masterServer->IsRegistrationPending());
            EXPECT_FALSE(masterServer->IsRegistered());
        }
        // A redirect keeps the master server the interface knows.
        BitStream redirect;
        redirect.WriteUInt8(201);
        redirect.WriteAddress(SystemAddress {0x7F000001, 7});
        redirect.WriteAddress(SystemAddress {0x7F000001, 9});
        std::vector<uint8_t> bytes = Bytes(redirect);
        log.Clear();
        masterServer->ProcessPacket(MakePacket(bytes, master->GetAddress()));
        EXPECT_EQ(address, masterServer->GetMasterServerAddress());
        EXPECT_EQ(0u, log.Count());
        EXPECT_TRUE(Events().empty());
        SetGameManager(kNetworkManagerSlot, network);
    }

    // ---- Bad input ----------------------------------------------------------------------------

    TEST_F(MasterServerTest, TruncatedAndUndecodablePacketsAreDroppedWithAWarning)
    {
        // A host list to keep.
        RegisterStartedHost("Test type", "Game one", "");
        masterServer->QueryHostList("Test type");
        ASSERT_TRUE(Pump([&] { return HasEvent("OnMasterServerEvent", 4); }));
        ASSERT_EQ(1u, masterServer->GetHostList().size());

        BitStream undecodable;
        undecodable.WriteUInt8(ID_DATABASE_QUERY_REPLY);
        undecodable.WriteUInt16(2);
        BitStream fewColumns;
        fewColumns.WriteUInt8(ID_DATABASE_QUERY_REPLY);
        // This table decodes but has a single column, while a host row is read at positions such
        // as 5, 9 and 10. It must be refused before a cell is read.
        DataTable small;
        small.columns = {{"a", kNumericColumn}};
        small.AddRow(1);
        small.Serialize(fewColumns);
        struct Case
        {
            const char* name;
            std::vector<uint8_t> bytes;
            const char* warning;
        };
        // A packet has to be complete before its content is used. The redirect, for one, ends
        // before the facilitator, and the new master server in front of it must not be taken over
        // on its own.
        const Case cases[] = {
            {"identifier of 2 bytes", {200, 0, 7}, "Truncated identifier packet"},
            {"identifier alone", {200}, "Truncated identifier packet"},
            {"redirect without the facilitator", {201, 0x80, 0xFF, 0xFF, 0xFE, 0x5B, 0xAA, 0x80}, "Truncated redirect packet"},
            {"message without its length", {202, 0, 0}, "Truncated message packet"},
            {"cut table", Bytes(undecodable), "Undecodable host list"},
            {"table without the host columns", Bytes(fewColumns), "Undecodable host list"},
        };
        const SystemAddress address = masterServer->GetMasterServerAddress();
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            Events().clear();
            log.Clear();
            std::vector<uint8_t> bytes = c.bytes;
            masterServer->ProcessPacket(MakePacket(bytes, master->GetAddress()));
            EXPECT_TRUE(log.Contains(c.warning));
            EXPECT_TRUE(Events().empty());
            // Still 1, the value from the registration: the two bytes of the short identifier
            // packet were not taken for a new one.
            EXPECT_EQ(1, masterServer->GetRowID());
            EXPECT_EQ(address, masterServer->GetMasterServerAddress());
            ASSERT_EQ(1u, masterServer->GetHostList().size());
            EXPECT_EQ("Game one", masterServer->GetHostList()[0].gameName);
        }
    }
}
