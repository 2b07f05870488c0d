/*
 * Runs a peer on an ENet host: it connects, accepts and sends, and turns ENet's events into
 * packets whose first byte names the event. Incoming traffic is handled in Service, which Receive
 * calls, so a caller must keep calling Receive for connections, messages and time-outs to move on.
 * The connection list ties ENet peers to addresses and records whether each is established;
 * sending and counting look only at established ones. Startup must succeed before connecting or
 * sending, and Shutdown makes another Startup possible.
 */
#include "Platform/RakNet/RakPeer.h"

#include "Platform/RakNet/BitStream.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

namespace
{
    // An accepting peer's first message on a new connection, never handed up: the connecting
    // side reports the connection (14) only once it has it, so that a refusal (16, 22) is not
    // preceded by a connection event.
    constexpr uint8_t kAcceptedMessage = 0;
    // Applies to incoming connections, and to outgoing ones whose caller passes a time-out of 0.
    constexpr uint32_t kDefaultTimeoutMs = 10000;

    // ENet is set up per process, so all peers share one call, even when two start on different
    // threads.
    void InitializeENetOnce()
    {
        static std::once_flag once;
        std::call_once(once, [] { enet_initialize(); });
    }

    // ENet keeps the host in network order but the port in host order, so only the host is
    // swapped.
    SystemAddress ToSystemAddress(const ENetAddress& address)
    {
        return SystemAddress {ENET_NET_TO_HOST_32(address.host), address.port};
    }
}

RakPeer* RakPeer::GetInstance()
{
    return new RakPeer();
}

void RakPeer::DestroyInstance(RakPeer* peer)
{
    delete peer;
}

RakPeer::~RakPeer()
{
    // Closes without telling the remotes, then detaches from a copy of the list, because
    // DetachPlugin erases from the original. Plugins still attached must be alive here, as their
    // OnDetach is called.
    Shutdown(0);
    for (PluginInterface* plugin : std::vector<PluginInterface*>(m_Plugins))
        DetachPlugin(plugin);
}

bool RakPeer::Startup(unsigned maxConnections, int threadSleepTimer, const SocketDescriptor* descriptors, unsigned descriptorCount,
                      int threadPriority)
{
    // A running peer must be shut down before it can start again. The upper bound is ENet's own
    // limit for one host.
    if (m_Host != nullptr || maxConnections == 0 || maxConnections > ENET_PROTOCOL_MAXIMUM_PEER_ID)
        return false;
    InitializeENetOnce();
    ENetAddress address {};
    address.host = ENET_HOST_ANY;
    address.port = 0;
    // Only the first descriptor is used. With port 0 the system picks one, which GetInternalID can
    // then report.
    if (descriptors != nullptr && descriptorCount > 0)
    {
        address.port = descriptors[0].port;
        SystemAddress bind;
        if (!descriptors[0].hostAddress.empty())
        {
            if (!bind.SetAddress(descriptors[0].hostAddress.c_str()))
                return false;
            address.host = ENET_HOST_TO_NET_32(bind.address);
        }
    }
    // One channel is enough, as messages go out on channel 0; the last two zeros leave the
    // bandwidth unlimited.
    m_Host = enet_host_create(&address, maxConnections, 1, 0, 0);
    if (m_Host == nullptr)
        return false;
    m_MaxConnections = maxConnections;
    return true;
}

// True means only that the attempt has begun. Its outcome comes later through Receive, as packet
// 14, 15, 16 or 22. Resolving a host name can block the caller.
bool RakPeer::Connect(const char* host, uint16_t port, const char* password, int passwordLength, unsigned attempts,
                      unsigned timeBetweenMs, uint32_t timeoutMs)
{
    if (m_Host == nullptr || host == nullptr)
        return false;
    ENetAddress address {};
    if (enet_address_set_host(&address, host) != 0)
        return false;
    address.port = port;
    ENetPeer* peer = enet_host_connect(m_Host, &address, 1, 0);
    if (peer == nullptr)
        return false;
    // ENet resends the connection request until the peer's time-out: attempts tries apart.
    const uint32_t attemptWindow = std::max(1u, attempts) * std::max(1u, timeBetweenMs);
    // Minimum and maximum are equal, so the attempt ends after about that window: 12 tries 500 ms
    // apart give 6000 ms. Zeros were raised to 1 above because ENet reads 0 as its own default.
    enet_peer_timeout(peer, 1, attemptWindow, attemptWindow);
    Connection connection;
    connection.peer = peer;
    connection.address = ToSystemAddress(address);
    connection.outgoing = true;
    connection.timeoutMs = timeoutMs == 0 ? kDefaultTimeoutMs : timeoutMs;
    m_Connections.push_back(connection);
    enet_host_flush(m_Host);
    return true;
}

void RakPeer::Shutdown(unsigned blockMs, uint8_t orderingChannel, int priority)
{
    if (m_Host == nullptr)
        return;
    // Closing with code 19 lets the remotes report a closed connection instead of a lost one. With
    // blockMs 0 they are not told and find out by time-out.
    if (blockMs > 0)
    {
        size_t waiting = 0;
        for (Connection& connection : m_Connections)
        {
            enet_peer_disconnect(connection.peer, ID_DISCONNECTION_NOTIFICATION);
            ++waiting;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(blockMs);
        ENetEvent event;
        while (waiting > 0 && std::chrono::steady_clock::now() < end)
        {
            // Short waits of 5 ms keep the deadline checked; messages arriving meanwhile are freed
            // unread.
            const int got = enet_host_service(m_Host, &event, 5);
            if (got < 0)
                break;
            if (got > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT)
                --waiting;
            else if (got > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
        }
    }
    // The host owns the ENet peers that the connection records point to, so the records are
    // cleared with it.
    enet_host_destroy(m_Host);
    m_Host = nullptr;
    m_Connections.clear();
    // Only packets still queued are freed; those already returned by Receive remain the caller's
    // to deallocate.
    for (Packet* packet : m_Received)
        DeallocatePacket(packet);
    m_Received.clear();
}

// Finds attempts still under way as well as established connections. Don't keep the pointer across
// a change to the list.
RakPeer::Connection* RakPeer::FindConnection(_ENetPeer* peer)
{
    for (Connection& connection : m_Connections)
        if (connection.peer == peer)
            return &connection;
    return nullptr;
}

const RakPeer::Connection* RakPeer::FindEstablished(const SystemAddress& address) const
{
    for (const Connection& connection : m_Connections)
        if (connection.established && connection.address == address)
            return &connection;
    return nullptr;
}

void RakPeer::RemoveConnection(_ENetPeer* peer)
{
    m_Connections.erase(std::remove_if(m_Connections.begin(), m_Connections.end(),
                                       [peer](const Connection& connection) { return connection.peer == peer; }),
                        m_Connections.end());
}

// Copies the bytes, so the caller may free its own buffer right after. The two allocations are
// released by DeallocatePacket.
void RakPeer::QueuePacket(const uint8_t* data, size_t length, const SystemAddress& from)
{
    Packet* packet = new Packet();
    packet->systemAddress = from;
    packet->length = static_cast<uint32_t>(length);
    packet->data = new uint8_t[length > 0 ? length : 1];
    if (length > 0)
        std::memcpy(packet->data, data, length);
    m_Received.push_back(packet);
}

// An event is a packet of one byte, so events and messages share one queue and keep their order.
void RakPeer::QueueEvent(uint8_t identifier, const SystemAddress& from)
{
    QueuePacket(&identifier, 1, from);
}

// Drains ENet's events without waiting. An outgoing connection is recorded by Connect, then
// connected in ENet, and counts as established only when the acceptance message arrives.
void RakPeer::Service()
{
    ENetEvent event;
    while (m_Host != nullptr && enet_host_service(m_Host, &event, 0) > 0)
    {
        switch (event.type)
        {
        case ENET_EVENT_TYPE_CONNECT:
        {
            Connection* connection = FindConnection(event.peer);
            if (connection != nullptr)
                break;    // ours: reported when the remote's acceptance arrives
            const SystemAddress from = ToSystemAddress(event.peer->address);
            // The refusal code travels as ENet's disconnect data and becomes the event the remote
            // queues in its disconnect case. No record is added, so the disconnect event on this
            // side is ignored.
            if (m_IncomingRefusal != 0)
            {
                enet_peer_disconnect(event.peer, m_IncomingRefusal);
                break;
            }
            Connection incoming;
            incoming.peer = event.peer;
            incoming.address = from;
            incoming.established = true;
            incoming.timeoutMs = kDefaultTimeoutMs;
            enet_peer_timeout(event.peer, 32, incoming.timeoutMs, incoming.timeoutMs);
            m_Connections.push_back(incoming);
            // Sent before the caller learns of the connection, so it precedes any message of the
            // caller's. The remote discards whatever arrives ahead of it.
            ENetPacket* accepted = enet_packet_create(&kAcceptedMessage, 1, ENET_PACKET_FLAG_RELIABLE);
            enet_peer_send(event.peer, 0, accepted);
            enet_host_flush(m_Host);
            QueueEvent(ID_NEW_INCOMING_CONNECTION, from);
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE:
        {
            Connection* connection = FindConnection(event.peer);
            if (connection != nullptr && connection->outgoing && !connection->established)
            {
                if (event.packet->dataLength == 1 && event.packet->data[0] == kAcceptedMessage)
                {
                    connection->established = true;
                    // Replaces the attempt window set by Connect, which would otherwise go on
                    // deciding when a silent remote is dropped.
                    enet_peer_timeout(event.peer, 32, connection->timeoutMs, connection->timeoutMs);
                    QueueEvent(ID_CONNECTION_REQUEST_ACCEPTED, connection->address);
                }
            }
            else if (connection != nullptr && connection->established && event.packet->dataLength > 0)
                QueuePacket(event.packet->data, event.packet->dataLength, connection->address);
            // A received ENet packet belongs to the receiver, and QueuePacket has copied what is
            // kept.
            enet_packet_destroy(event.packet);
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT:
        {
            Connection* connection = FindConnection(event.peer);
            if (connection == nullptr)
                break;    // a refused or closed peer finishing its disconnection
            // Copied because RemoveConnection below destroys the record.
            const SystemAddress from = connection->address;
            uint8_t identifier;
            // Before acceptance, 16 and 22 are passed on as the refusal and other data, such as
            // the 0 of a time-out, becomes 15. After it, 19 is a deliberate close and the rest
            // counts as lost.
            if (!connection->established)
                identifier = event.data == ID_ALREADY_CONNECTED || event.data == ID_CONNECTION_BANNED
                                 ? static_cast<uint8_t>(event.data) : uint8_t(ID_CONNECTION_ATTEMPT_FAILED);
            else
                identifier = event.data == ID_DISCONNECTION_NOTIFICATION ? uint8_t(ID_DISCONNECTION_NOTIFICATION) : uint8_t(ID_CONNECTION_LOST);
            RemoveConnection(event.peer);
            QueueEvent(identifier, from);
            break;
        }
        default:
            break;
        }
    }
}

// Services the network first, so a message that has just arrived can be returned at once. Each
// call returns one packet, oldest first; null means none is waiting.
Packet* RakPeer::Receive()
{
    Service();
    if (m_Received.empty())
        return nullptr;
    Packet* packet = m_Received.front();
    m_Received.pop_front();
    return packet;
}

void RakPeer::DeallocatePacket(Packet* packet)
{
    if (packet == nullptr)
        return;
    delete[] packet->data;
    delete packet;
}

unsigned RakPeer::NumberOfConnections() const
{
    return static_cast<unsigned>(std::count_if(m_Connections.begin(), m_Connections.end(),
                                               [](const Connection& connection) { return connection.established; }));
}

// Drops pending attempts to the address as well. With notify, ENet sends what is queued before
// closing; otherwise the remote is not told. The records go at once, so no disconnect event is
// queued for the caller.
void RakPeer::CloseConnection(const SystemAddress& address, bool notify, uint8_t orderingChannel, int priority)
{
    for (const Connection& connection : m_Connections)
    {
        if (connection.address != address)
            continue;
        if (notify && connection.established)
            enet_peer_disconnect_later(connection.peer, ID_DISCONNECTION_NOTIFICATION);
        else
            enet_peer_reset(connection.peer);
    }
    m_Connections.erase(std::remove_if(m_Connections.begin(), m_Connections.end(),
                                       [&address](const Connection& connection) { return connection.address == address; }),
                        m_Connections.end());
    if (m_Host != nullptr)
        enet_host_flush(m_Host);
}

bool RakPeer::IsConnected(const SystemAddress& address) const
{
    return FindEstablished(address) != nullptr;
}

// Asks the socket itself, so the port is the real one even when Startup was given 0. Bound to
// every local address, the address part is 0.
SystemAddress RakPeer::GetInternalID() const
{
    if (m_Host == nullptr)
        return UNASSIGNED_SYSTEM_ADDRESS;
    ENetAddress bound {};
    if (enet_socket_get_address(m_Host->socket, &bound) != 0)
        return UNASSIGNED_SYSTEM_ADDRESS;
    return ToSystemAddress(bound);
}

void RakPeer::AttachPlugin(PluginInterface* plugin)
{
    // Attaching the same plugin twice is ignored, so OnAttach is not repeated.
    if (plugin == nullptr || std::find(m_Plugins.begin(), m_Plugins.end(), plugin) != m_Plugins.end())
        return;
    m_Plugins.push_back(plugin);
    plugin->OnAttach(*this);
}

void RakPeer::DetachPlugin(PluginInterface* plugin)
{
    auto found = std::find(m_Plugins.begin(), m_Plugins.end(), plugin);
    if (found == m_Plugins.end())
        return;
    // Erased before the callback, so a nested DetachPlugin from OnDetach finds nothing to do.
    m_Plugins.erase(found);
    plugin->OnDetach(*this);
}

bool RakPeer::Send(const BitStream& stream, const SystemAddress& address, bool broadcast)
{
    return Send(stream.GetData(), stream.GetNumberOfBytesUsed(), address, broadcast);
}

bool RakPeer::Send(const uint8_t* data, size_t length, const SystemAddress& address, bool broadcast)
{
    // A first byte of 0 is the peers' own acceptance message: never sent for a caller.
    if (m_Host == nullptr || length == 0 || data[0] == kAcceptedMessage)
        return false;
    bool sent = false;
    for (const Connection& connection : m_Connections)
    {
        // With broadcast, the address is the one to leave out: with A, B and C connected, passing
        // B sends to A and C. Without it, only that address is sent to.
        if (!connection.established || (broadcast ? connection.address == address : connection.address != address))
            continue;
        // ENet takes over a packet once enet_peer_send succeeds; after a failure it is still ours
        // to destroy.
        ENetPacket* packet = enet_packet_create(data, length, ENET_PACKET_FLAG_RELIABLE);
        if (packet != nullptr && enet_peer_send(connection.peer, 0, packet) == 0)
            sent = true;
        else if (packet != nullptr)
            enet_packet_destroy(packet);
    }
    enet_host_flush(m_Host);
    // True when at least one connection took the message, which means queued for sending, not
    // delivered.
    return sent;
}

// Goes by the given length, not a terminator, so the password may contain zero bytes.
void RakPeer::SetIncomingPassword(const char* password, int length)
{
    if (password == nullptr || length <= 0)
        m_IncomingPassword.clear();
    else
        m_IncomingPassword.assign(password, static_cast<size_t>(length));
}
