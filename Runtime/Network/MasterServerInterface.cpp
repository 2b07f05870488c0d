/*
 * Keeps this game's host entry up to date at a master server and fetches the list of other hosts
 * from it, both as rows of a table named by the game type. Host rows go out through the network
 * manager's peer and queries through m_QueryPeer, while m_MasterServerAddress and m_GameType are
 * shared by both paths. A request made without a connection starts connecting and raises a pending
 * flag, and ProcessPacket repeats the request once the connection is accepted. NetworkUpdate
 * drives the rest: it sends timed host updates, closes an idle query peer and hands received
 * packets to ProcessPacket. Outcomes are announced through SendNetworkMessageToAll, and a decoded
 * host list stays in m_HostList.
 */
#include "Runtime/Network/MasterServerInterface.h"

#include "Platform/Linux/Clock.h"
#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/RakPeer.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/InstalledClassRegistration.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/PlayerRunOptions.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <cstdlib>
#include <cstring>

namespace
{
    // Host-row cells, in the order the master server keeps them (its columns 4 to 11).
    enum HostRowCell { kCellNat, kCellGameName, kCellPlayers, kCellLimit, kCellPassword, kCellAddresses, kCellPort, kCellComment };
    // Columns of a host-list reply: the master server's own four first, then the host row,
    // then the master server's text about the host.
    enum HostListColumn
    {
        // A host-row cell sits four columns further on in a reply: kCellPort is 6 and kColumnPort
        // is 10. Both enums must keep the same order.
        kColumnNat = 4, kColumnGameName, kColumnPlayers, kColumnLimit, kColumnPassword, kColumnAddresses, kColumnPort,
        kColumnComment, kColumnServerText, kHostListColumnCount
    };
    // Indexed by column minus kColumnNat, so it has nine entries for columns 4 to 12. The first
    // eight must agree with kTypes in the constructor, or ReadHostList would reject replies made
    // of such rows.
    constexpr DataTableColumnType kHostListColumnTypes[kHostListColumnCount - kColumnNat] = {
        kNumericColumn, kTextColumn, kNumericColumn, kNumericColumn, kNumericColumn, kBinaryColumn, kNumericColumn, kTextColumn, kTextColumn,
    };
    // Before any send: far enough back that the first registration is never "too soon".
    constexpr double kNever = -1.0e9;
    // In seconds, measured from the last row sent; RegisterHost ignores calls that come sooner.
    constexpr double kMinimumRegistrationSpacing = 2.0;
    // Time since the last QueryHostList call after which NetworkUpdate may shut the query peer
    // down.
    constexpr double kIdleQueryPeerSeconds = 20.0;

    // Set by the class registration: slot 16 then holds a real interface, not a placeholder.
    bool s_ClassRegistered = false;

    // Stores the value and raises changed when the cell was unset or held another value. The flag
    // is never lowered here, so one variable can gather the result over a whole row.
    void SetCellNumeric(DataTableUpdateCell& cell, double value, bool& changed)
    {
        if (!cell.cell.isSet || cell.cell.numeric != value)
            changed = true;
        cell.cell.SetNumeric(value);
    }

    // The counterpart of SetCellNumeric for text and binary cells. The size is passed explicitly,
    // so zero bytes inside an address block are kept.
    void SetCellBytes(DataTableUpdateCell& cell, const std::string& value, bool& changed)
    {
        if (!cell.cell.isSet || cell.cell.bytes != value)
            changed = true;
        cell.cell.SetBytes(value.data(), value.size());
    }

    // A numeric cell as an int: NaN is 0, values beyond int's range are its ends (a cast of
    // those would be undefined).
    int CellToInt(double value)
    {
        // Only NaN differs from itself.
        if (!(value == value))
            return 0;
        if (value >= 2147483647.0)
            return 2147483647;
        // The lowest int is written as a subtraction because 2147483648 does not fit an int
        // literal. Values between the two ends are truncated towards zero, so 3.9 becomes 3.
        if (value <= -2147483648.0)
            return -2147483647 - 1;
        return static_cast<int>(value);
    }

    // "HOST" or "HOST:PORT" of the player's option.
    void SplitEndpoint(const std::string& endpoint, std::string& host, uint16_t& port)
    {
        const size_t colon = endpoint.rfind(':');
        // Without a colon the port is left untouched, so the caller must have put its default
        // there first. "host:5000" gives "host" and 5000.
        if (colon == std::string::npos)
        {
            host = endpoint;
            return;
        }
        host = endpoint.substr(0, colon);
        port = static_cast<uint16_t>(std::atoi(endpoint.c_str() + colon + 1));
    }
}

MasterServerInterface::MasterServerInterface(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_QueryPeer(RakPeer::GetInstance()), m_LastSendTime(kNever)
{
    // Set before SplitEndpoint, which overwrites the port only when the option names one.
    m_MasterServerAddress.port = kDefaultPort;
    SplitEndpoint(GetPlayerRunOptions().masterServer, m_MasterServerHostName, m_MasterServerAddress.port);
    // Counts as a query, so the idle time of the query peer starts at construction and not at
    // zero.
    m_LastQueryTime = Now();
    static const char* const kNames[8] = {"NAT", "Game name", "Connected players", "Player limit", "Password protected",
                                          "IP address", "Port", "Comment"};
    static const DataTableColumnType kTypes[8] = {kNumericColumn, kTextColumn, kNumericColumn, kNumericColumn,
                                                  kNumericColumn, kBinaryColumn, kNumericColumn, kTextColumn};
    // The names and types follow the order of HostRowCell. Only the cells' values change later, in
    // BuildHostRow.
    for (int i = 0; i < 8; ++i)
    {
        m_HostRow[i].columnName = kNames[i];
        m_HostRow[i].columnType = kTypes[i];
    }
}

MasterServerInterface::~MasterServerInterface()
{
    // The registration plugin is attached to the network manager's peer, which can outlive this
    // object; without the detach that peer would keep a pointer to a destroyed plugin. The query
    // peer is this object's own and is destroyed while m_QueryClient, a member, still exists.
    if (RakPeer* peer = m_RegistrationClient.GetPeer())
        peer->DetachPlugin(&m_RegistrationClient);
    RakPeer::DestroyInstance(m_QueryPeer);
}

double MasterServerInterface::Now() const
{
    return GetTimeSinceStartup();
}

void MasterServerInterface::SetMasterServerEndpoint(const std::string& hostName, uint16_t port)
{
    m_MasterServerHostName = hostName;
    // The address found for the previous host name is dropped, and only the new port is filled in.
    // The name is looked up at the next registration, update or query.
    m_MasterServerAddress = SystemAddress();
    m_MasterServerAddress.port = port;
}

// ---- Registration -------------------------------------------------------------------------

void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment)
{
    // Dropped silently, without an event. m_LastSendTime moves only when a row is sent, so a call
    // that failed a check below does not delay the next attempt.
    if (m_PendingRegister || Now() - m_LastSendTime < kMinimumRegistrationSpacing)
        return;
    // Without a network manager there is no host to register: nothing is checked, logged or sent.
    NetworkManager* network = GetNetworkManagerPtr();
    if (network == nullptr)
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given during host registration, aborting");
        SendNetworkMessageToAll(kOnMasterServerEvent, kRegistrationFailedGameType);
        return;
    }
    if (gameName.empty())
    {
        ErrorString("Empty game name given during host registration, aborting");
        SendNetworkMessageToAll(kOnMasterServerEvent, kRegistrationFailedGameName);
        return;
    }
    if (network->GetPort() == 0)
    {
        ErrorString("It's not possible to register a host until it is running.");
        SendNetworkMessageToAll(kOnMasterServerEvent, kRegistrationFailedNoServer);
        return;
    }
    // Stored before the connection is checked: if it has to be set up first, ProcessPacket calls
    // this method again with these three members.
    m_GameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    // The plugin sends through the peer it is attached to, so it has to follow the network manager
    // when that has a different peer than at the last registration.
    if (m_RegistrationClient.GetPeer() != network->GetPeer())
    {
        if (RakPeer* old = m_RegistrationClient.GetPeer())
            old->DetachPlugin(&m_RegistrationClient);
        network->GetPeer()->AttachPlugin(&m_RegistrationClient);
    }
    // On 0 nothing is sent now. If a connection attempt was started, m_PendingRegister brings the
    // call back once it is accepted.
    if (EnsureHostPeerConnected() == 0)
        return;
    // Only a failure stops here. An unchanged row (0) is still sent, unlike in SendHostUpdate,
    // because the master server may not have it yet.
    if (BuildHostRow() < 0)
        return;
    m_LastSendTime = Now();
    // The "false, 0" pair means no row identifier: an explicit registration does not refer to an
    // earlier row, even if m_RowID holds one.
    m_RegistrationClient.UpdateRow(m_TableTag, sizeof(m_TableTag), m_GameType.c_str(), nullptr, 1, false, 0, m_HostRow, 8,
                                   m_MasterServerAddress, false);
    NetworkLogFull(network, "Sent host registration to master server, registering a %sNAT assisted game as\n \"%s\", %d, %d, %s, \"%s\"",
                   network->GetUseNat() ? "" : "non-", m_GameName.c_str(), static_cast<int>(m_HostRow[kCellPlayers].cell.numeric),
                   static_cast<int>(m_HostRow[kCellLimit].cell.numeric),
                   network->IsPasswordProtected() ? "password protected" : "not password protected", m_Comment.c_str());
    // Set on sending, not on the master server's answer. It enables the timed updates in
    // NetworkUpdate and keeps the query peer from being closed as idle.
    m_Registered = true;
}

// Returns 1 when a row can be sent at once. Otherwise it returns 0, either because there is no
// network manager or no resolved address, or because it has just called ConnectHostPeer.
int MasterServerInterface::EnsureHostPeerConnected()
{
    NetworkManager* network = GetNetworkManagerPtr();
    if (network == nullptr || !ResolveMasterServerAddress(m_MasterServerAddress, m_MasterServerHostName.c_str()))
        return 0;
    if (network->GetPeer()->IsConnected(m_MasterServerAddress) && network->GetPeer()->IsActive())
        return 1;
    ConnectHostPeer();
    return 0;
}

// The network manager is used unchecked, and the address must be resolved;
// EnsureHostPeerConnected, the only caller here, has seen to both.
void MasterServerInterface::ConnectHostPeer()
{
    NetworkManager* network = GetNetworkManagerPtr();
    // Formatted without the port, which Connect takes as an argument of its own.
    const std::string address = m_MasterServerAddress.ToString(false);
    if (!network->GetPeer()->Connect(address.c_str(), m_MasterServerAddress.port, nullptr, 0, 12, 500))
    {
        ErrorString("Internal error while attempting to connect to master server\n");
        SendNetworkMessageToAll(kOnFailedToConnectToMasterServer, -5);
    }
    NetworkLogInfo(network, "Attempting to connect to master server at %s:%d", address.c_str(), m_MasterServerAddress.port);
    // While this is set, RegisterHost returns at once and NetworkUpdate sends no timed update.
    // ProcessPacket, ReadRedirect and Shutdown clear it.
    m_PendingRegister = true;
}

// Fills m_HostRow from the network manager's current state and compares it with what the row held
// before. Returns 1 if any cell changed, 0 if none did and -1 if the row could not be built, in
// which case m_HostRow is untouched.
int MasterServerInterface::BuildHostRow()
{
    NetworkManager* network = GetNetworkManagerPtr();
    if (network == nullptr)
        return -1;
    char addresses[kMaxInterfaceAddresses][kInterfaceAddressLength];
    const int addressCount = GetInterfaceAddresses(addresses);
    if (addressCount == 0)
    {
        ErrorString("Could not retrieve internal IP address. Host registration failed.");
        return -1;
    }
    bool changed = false;
    SetCellNumeric(m_HostRow[kCellNat], network->GetUseNat() ? 1 : 0, changed);
    SetCellBytes(m_HostRow[kCellGameName], m_GameName, changed);
    // One is added to the count and to the limit: 3 connections with a maximum of 7 are sent as 4
    // players of 8.
    SetCellNumeric(m_HostRow[kCellPlayers], network->GetConnectionCount() + 1, changed);
    SetCellNumeric(m_HostRow[kCellLimit], network->GetMaxConnections() + 1, changed);
    SetCellNumeric(m_HostRow[kCellPassword], network->IsPasswordProtected() ? 1 : 0, changed);
    // The array's rows lie back to back, so the first addressCount of them form one block: two
    // addresses give 2 * kInterfaceAddressLength bytes. ReadHostList splits such a block again by
    // the same length.
    SetCellBytes(m_HostRow[kCellAddresses], std::string(&addresses[0][0], addressCount * kInterfaceAddressLength), changed);
    SetCellNumeric(m_HostRow[kCellPort], network->GetPort(), changed);
    SetCellBytes(m_HostRow[kCellComment], m_Comment, changed);
    return changed ? 1 : 0;
}

void MasterServerInterface::SendHostUpdate()
{
    // The connection is checked first on purpose. BuildHostRow overwrites the old values, so a
    // change it found while nothing could be sent would look unchanged at the next call. With a
    // connection, only a changed row goes out.
    if (EnsureHostPeerConnected() != 1 || BuildHostRow() != 1)
        return;
    NetworkManager* network = GetNetworkManagerPtr();
    m_LastSendTime = Now();
    // -1 means that the master server has not assigned an identifier yet. With one, the existing
    // row is updated; without one, the row is sent as a new one.
    const bool hasRowID = m_RowID != -1;
    m_RegistrationClient.UpdateRow(m_TableTag, sizeof(m_TableTag), m_GameType.c_str(), nullptr, 1, hasRowID,
                                   hasRowID ? static_cast<uint32_t>(m_RowID) : 0, m_HostRow, 8, m_MasterServerAddress, false);
    if (hasRowID)
        NetworkLogInfo(network, "Sent host update to master server with identifier %d", m_RowID);
    else
        NetworkLogInfo(network, "Sent new host update to master server");
    m_Registered = true;
}

// ---- Queries ------------------------------------------------------------------------------

void MasterServerInterface::QueryHostList(const std::string& gameType)
{
    // Taken before any early return, so even a repeated call while a query is pending counts as
    // activity and puts off the idle shutdown.
    m_LastQueryTime = Now();
    if (m_PendingQuery)
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    // Needed again later: ProcessPacket and ReadRedirect repeat the query with it, and
    // ReadHostList writes it into each host. RegisterHost sets the same member.
    m_GameType = gameType;
    if (!ResolveMasterServerAddress(m_MasterServerAddress, m_MasterServerHostName.c_str()))
        return;
    // With a live connection the query goes out directly and no pending flag is needed; the reply
    // arrives as ID_DATABASE_QUERY_REPLY.
    if (m_QueryPeer->IsActive() && m_QueryPeer->IsConnected(m_MasterServerAddress))
    {
        m_QueryClient.QueryTable(m_TableTag, sizeof(m_TableTag), m_GameType.c_str(), nullptr, nullptr, 0, nullptr, 0,
                                 m_MasterServerAddress, false);
        return;
    }
    ConnectQueryPeer();
    m_PendingQuery = true;
}

void MasterServerInterface::ConnectQueryPeer()
{
    if (!ResolveMasterServerAddress(m_MasterServerAddress, m_MasterServerHostName.c_str()))
        return;
    // The peer is inactive before its first use and again after the shutdowns in NetworkUpdate,
    // ReadRedirect and Shutdown, so it is started on demand.
    if (!m_QueryPeer->IsActive())
    {
        SocketDescriptor descriptor;
        if (!m_QueryPeer->Startup(1, 30, &descriptor, 1, -99999))
        {
            SendNetworkMessageToAll(kOnFailedToConnectToMasterServer, -2);
            return;
        }
    }
    m_QueryPeer->AttachPlugin(&m_QueryClient);
    const std::string address = m_MasterServerAddress.ToString(false);
    if (!m_QueryPeer->Connect(address.c_str(), m_MasterServerAddress.port, nullptr, 0, 12, 500))
    {
        // Tells a failed attempt apart from a peer with no room for another connection. The second
        // case is only logged and sends no event.
        if (m_QueryPeer->NumberOfConnections() < m_QueryPeer->GetMaximumNumberOfPeers())
        {
            ErrorString("Internal error while attempting to connect to master server.");
            SendNetworkMessageToAll(kOnFailedToConnectToMasterServer, -3);
        }
        else
            ErrorString("Internal error while connecting to master server. Too many connected peers.");
    }
}

// ---- Frame update and shutdown --------------------------------------------------------------

void MasterServerInterface::NetworkUpdate()
{
    if (m_QueryPeer == nullptr)
        return;
    // Host updates come before the IsActive check because they use the network manager's peer and
    // must go on while the query peer is closed. An interval of 0 or less turns them off, and so
    // does a game name shorter than two bytes.
    if (m_UpdateInterval > 0 && m_Registered && Now() - m_LastSendTime > m_UpdateInterval && m_GameName.size() >= 2 && !m_PendingRegister)
        SendHostUpdate();
    if (!m_QueryPeer->IsActive())
        return;
    // A registered host, or one waiting to register, keeps the peer open however old the last
    // query is. A later query starts the peer again through ConnectQueryPeer.
    if (!m_Registered && !m_PendingRegister && Now() - m_LastQueryTime > kIdleQueryPeerSeconds)
    {
        m_QueryPeer->Shutdown(50, 0, 3);
        return;
    }
    // Empties the queue each frame. Every packet goes back to the peer that handed it out,
    // whatever ProcessPacket made of it.
    while (Packet* packet = m_QueryPeer->Receive())
    {
        ProcessPacket(*packet);
        m_QueryPeer->DeallocatePacket(packet);
    }
}

void MasterServerInterface::Shutdown()
{
    m_QueryPeer->Shutdown(100, 0, 3);
    m_HostList.clear();
    m_Registered = false;
    m_MasterServerAddress = SystemAddress();
    m_MasterServerAddress.port = kDefaultPort;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_PendingRegister = false;
    m_PendingQuery = false;
    // Forgets the row at the master server, so a host update after this goes out as a new row.
    m_RowID = -1;
    m_UpdateInterval = kDefaultUpdateInterval;
}

// ---- Packets ------------------------------------------------------------------------------

void MasterServerInterface::ProcessPacket(const Packet& packet)
{
    // The first byte selects the message, so an empty packet has nothing to read.
    if (packet.length == 0)
        return;
    NetworkManager* network = GetNetworkManagerPtr();
    const std::string from = packet.systemAddress.ToString();
    switch (packet.data[0])
    {
    case ID_CONNECTION_REQUEST_ACCEPTED:
        NetworkLogInfo(network, "Connected to master server at %s", from.c_str());
        if (m_PendingRegister)
        {
            // Cleared before the call, because RegisterHost returns at once while it is set.
            m_PendingRegister = false;
            RegisterHost(m_GameType, m_GameName, m_Comment);
        }
        if (m_PendingQuery)
        {
            // Cleared first for the same reason: QueryHostList would otherwise take its own repeat
            // for a second query. The peer is connected now, so the query can go out directly.
            m_PendingQuery = false;
            QueryHostList(m_GameType);
        }
        break;
    case ID_CONNECTION_ATTEMPT_FAILED:
        ErrorString(FormatString("Failed to connect to master server at %s", from.c_str()));
        SendNetworkMessageToAll(kOnFailedToConnectToMasterServer, ID_CONNECTION_ATTEMPT_FAILED);
        m_PendingRegister = false;
        // A query waiting for this connection waits no more: otherwise every later query
        // would be ignored as pending.
        m_PendingQuery = false;
        break;
    case ID_ALREADY_CONNECTED:
        NetworkLogWarning(network, "Already connected to the master server, the server probably hasn't cleaned up because of an abrupt disconnection.");
        SendNetworkMessageToAll(kOnFailedToConnectToMasterServer, ID_ALREADY_CONNECTED);
        m_PendingQuery = false;
        break;
    case ID_DISCONNECTION_NOTIFICATION:
        NetworkLogInfo(network, "Disconnected from master server");
        SendNetworkMessageToAll(kOnDisconnectedFromMasterServer, ID_DISCONNECTION_NOTIFICATION);
        m_PendingQuery = false;
        break;
    case ID_CONNECTION_LOST:
        // A server wants its row back without being asked: SendHostUpdate finds no connection and
        // starts one, and the row is sent when that is accepted. Anyone else is told of the loss
        // and has to query again.
        if (network != nullptr && network->IsServer())
        {
            NetworkLogInfo(network, "Lost connection to master server, reconnecting and resending host info");
            m_PendingRegister = false;
            SendHostUpdate();
        }
        else
        {
            ErrorString("Connection with master server lost");
            SendNetworkMessageToAll(kOnDisconnectedFromMasterServer, ID_CONNECTION_LOST);
            m_PendingQuery = false;
        }
        break;
    case ID_CONNECTION_BANNED:
        ErrorString("Temporarily banned from the master server");
        SendNetworkMessageToAll(kOnFailedToConnectToMasterServer, ID_CONNECTION_BANNED);
        break;
    case ID_DATABASE_QUERY_REPLY:
        ReadHostList(packet);
        break;
    case ID_DATABASE_UNKNOWN_TABLE:
        ErrorString("Unkown game type");
        break;
    case ID_DATABASE_INCORRECT_PASSWORD:
        ErrorString("Incorrect master server password");
        break;
    case ID_USER_PACKET_ENUM:
    {
        // One byte of message type, then the 32-bit identifier. A shorter packet leaves m_RowID as
        // it was and reports no success.
        BitStream in(packet.data, packet.length);
        uint32_t identifier = 0;
        if (!in.IgnoreBytes(1) || !in.ReadUInt32(identifier))
        {
            NetworkLogWarning(network, "Truncated identifier packet from the master server (%s): dropped", from.c_str());
            break;
        }
        NetworkLogInfo(network, "Received identifier %u from master server", identifier);
        SendNetworkMessageToAll(kOnMasterServerEvent, kRegistrationSucceeded);
        // From here on SendHostUpdate names this row instead of adding a new one.
        m_RowID = static_cast<int>(identifier);
        break;
    }
    case ID_USER_PACKET_ENUM + 1:
        ReadRedirect(packet);
        break;
    case ID_USER_PACKET_ENUM + 2:
    {
        BitStream in(packet.data, packet.length);
        uint32_t length = 0;
        if (!in.IgnoreBytes(1) || !in.ReadUInt32(length))
        {
            NetworkLogWarning(network, "Truncated message packet from the master server (%s): dropped", from.c_str());
            break;
        }
        // The text is what the packet holds, never more than the length it announces.
        const size_t available = in.GetNumberOfUnreadBytes();
        // An announced length of 100 with 20 bytes left takes 20; an announced 5 with 20 left
        // takes 5.
        const size_t take = length < available ? length : available;
        // The text starts after the type byte and the 4-byte length, hence offset 5. It need not
        // end in a zero byte, so it is copied into a string before formatting with %s.
        if (take > 0)
            LogString(FormatString("Message from master server: %s",
                                   std::string(reinterpret_cast<const char*>(packet.data) + 5, take).c_str()));
        break;
    }
    default:
        NetworkLogWarning(network, "Unknown message from master server (%s) %d", from.c_str(), packet.data[0]);
        break;
    }
}

void MasterServerInterface::ReadRedirect(const Packet& packet)
{
    NetworkManager* network = GetNetworkManagerPtr();
    BitStream in(packet.data, packet.length);
    SystemAddress masterServer, facilitator;
    // Both addresses are read before anything is changed, so a truncated packet cannot leave the
    // facilitator and the master server half moved.
    if (!in.IgnoreBytes(1) || !in.ReadAddress(masterServer) || !in.ReadAddress(facilitator))
    {
        NetworkLogWarning(network, "Truncated redirect packet from the master server (%s): dropped", packet.systemAddress.ToString().c_str());
        return;
    }
    // Without a network manager there is no facilitator to move and no host to redirect: the
    // redirect changes nothing, and queries stay with the master server they know.
    if (network == nullptr)
        return;
    // Copied before m_MasterServerAddress is overwritten, as the network manager and
    // CloseConnection below still need the previous server.
    const SystemAddress old = m_MasterServerAddress;
    network->SetFacilitatorAddress(facilitator);
    network->SetOldMasterServerAddress(old);
    m_MasterServerAddress = masterServer;
    m_PendingRegister = false;
    if (network->IsServer())
    {
        network->GetPeer()->CloseConnection(old, true, 0, 3);
        NetworkLogInfo(network, "Redirecting master server host updates to %s", masterServer.ToString().c_str());
        NetworkLogInfo(network, "Changing facilitator location to %s", facilitator.ToString().c_str());
        // There is normally no connection to the new address yet, so this starts one, and the
        // registration follows when it is accepted.
        SendHostUpdate();
    }
    else
    {
        NetworkLogInfo(network, "Redirecting master server host list queries to %s", masterServer.ToString().c_str());
        NetworkLogInfo(network, "Changing facilitator location to %s", facilitator.ToString().c_str());
        // Once shut down, the peer is inactive, which makes QueryHostList connect anew instead of
        // querying over the old connection. ConnectQueryPeer attaches the plugin again.
        m_QueryPeer->Shutdown(200, 0, 3);
        m_QueryPeer->DetachPlugin(&m_QueryClient);
        QueryHostList(m_GameType);
    }
}

void MasterServerInterface::ReadHostList(const Packet& packet)
{
    NetworkManager* network = GetNetworkManagerPtr();
    NetworkLogInfo(network, "Incoming host list query response from master server.");
    BitStream in(packet.data, packet.length);
    DataTable table;
    // The column count is checked before the types, and the loop stops at the first mismatch, so
    // no missing column is indexed. Extra columns after the known ones are accepted.
    bool decoded = in.IgnoreBytes(1) && table.Deserialize(in) && table.columns.size() >= kHostListColumnCount;
    for (int c = kColumnNat; decoded && c < kHostListColumnCount; ++c)
        decoded = table.columns[c].type == kHostListColumnTypes[c - kColumnNat];
    if (!decoded)
    {
        NetworkLogWarning(network, "Undecodable host list from the master server (%s): dropped", packet.systemAddress.ToString().c_str());
        return;
    }
    // Reached only with a decoded table: a dropped reply keeps the previous list and sends no
    // event.
    m_HostList.clear();
    for (const DataTableRow& row : table.rows)
    {
        const std::vector<DataTableCell>& cells = row.cells;
        // A port that is no port number at all (NaN, beyond 65535, below 1) counts as none.
        const double port = cells[kColumnPort].numeric;
        // The range test is written as a negation so that NaN, for which both comparisons are
        // false, is rejected too. A malformed row is skipped and the remaining rows are still
        // read.
        if (!cells[kColumnGameName].isSet || cells[kColumnAddresses].bytes.empty() || !(port >= 1.0 && port < 65536.0) ||
            !cells[kColumnServerText].isSet)
        {
            ErrorString("Received malformed data in the host list from the master server\n");
            continue;
        }
        HostData host;
        host.useNat = CellToInt(cells[kColumnNat].numeric);
        // Not taken from the reply: it is the type last queried or registered.
        host.gameType = m_GameType;
        host.gameName = cells[kColumnGameName].bytes;
        host.connectedPlayers = CellToInt(cells[kColumnPlayers].numeric);
        host.playerLimit = CellToInt(cells[kColumnLimit].numeric);
        host.passwordProtected = cells[kColumnPassword].numeric != 0;
        host.port = static_cast<int>(port);
        host.comment = cells[kColumnComment].isSet ? cells[kColumnComment].bytes : std::string();
        host.serverText = cells[kColumnServerText].bytes;
        const std::string& addresses = cells[kColumnAddresses].bytes;
        // With 16-byte entries, 40 bytes leave a remainder of 8. None of the addresses is used
        // then, but the host is still listed, with an empty IP list.
        if (addresses.size() % kInterfaceAddressLength != 0)
            ErrorString(FormatString("Malformed data inside IP information packet. Size was %f", static_cast<double>(addresses.size())));
        else
        {
            for (size_t at = 0; at < addresses.size(); at += kInterfaceAddressLength)
            {
                // At most 16 bytes, with or without a terminator.
                const size_t length = strnlen(addresses.data() + at, kInterfaceAddressLength);
                // An entry that starts with a zero byte ends the list; entries after it are
                // ignored.
                if (length == 0)
                    break;
                host.IP.emplace_back(addresses.data() + at, length);
            }
        }
        m_HostList.push_back(std::move(host));
    }
    // Sent for an empty list as well, so a caller learns that the query was answered without
    // finding hosts.
    SendNetworkMessageToAll(kOnMasterServerEvent, kHostListReceived);
}

// ---- Class registration and access ----------------------------------------------------------

void MasterServerInterface::RegisterClass()
{
    // The base class has to be known before a class that names it as its parent; the check keeps
    // it from being registered twice.
    if (Object::GetClassInfo(ClassID(GlobalGameManager)) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(GlobalGameManager), "MasterServerInterface", sizeof(MasterServerInterface),
                              &ProduceObject<MasterServerInterface>, false);
    s_ClassRegistered = true;
}

MasterServerInterface* GetMasterServerInterfacePtr()
{
    // Without the registration installed, the slot's object is a placeholder of the class.
    GameManager* manager = FindGameManager(kMasterServerInterfaceSlot);
    // The class ID is compared before the cast, since the slot may hold another kind of manager.
    // Callers must expect null.
    return s_ClassRegistered && manager != nullptr && manager->GetClassID() == MasterServerInterface::kClassID
               ? static_cast<MasterServerInterface*>(manager) : nullptr;
}

void InstallMasterServerInterfaceClassRegistration()
{
    // Only hands RegisterClass over; GetMasterServerInterfacePtr returns null until that function
    // has run and set s_ClassRegistered.
    InstallClassRegistration(ClassID(MasterServerInterface), &MasterServerInterface::RegisterClass, nullptr, nullptr, nullptr);
}
