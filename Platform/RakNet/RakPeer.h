#pragma once
// The network kit's peer over ENet (reliable UDP): one socket, its connections, and the packets
// received on them. Single-threaded: all work happens in the calls, on the caller's thread;
// Receive services the socket (sends, resends, time-outs, incoming data) without blocking, so
// a peer that is not asked to Receive regularly lets its connections time out.
//
// Connection events arrive as one-byte packets (RakNetTypes.h). An outgoing connection is up
// (14) once the remote's peer has accepted it; every attempt unanswered gives 15; a refusal by
// the remote gives its reason, 16 or 22 (it travels in ENet's disconnect data word). A
// connection closed with notice gives 19 on the other side, one that stops answering 20.
#include "Platform/RakNet/RakNetTypes.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class BitStream;
class RakPeer;
struct _ENetHost;
struct _ENetPeer;

// Something attached to a peer that sends through it (LightweightDatabaseClient).
class PluginInterface
{
public:
    virtual ~PluginInterface() = default;
    virtual void OnAttach(RakPeer& peer) = 0;
    virtual void OnDetach(RakPeer& peer) = 0;
};

class RakPeer
{
public:
    // The kit's factory.
    static RakPeer* GetInstance();
    static void DestroyInstance(RakPeer* peer);

    RakPeer() = default;
    ~RakPeer();
    RakPeer(const RakPeer&) = delete;
    RakPeer& operator=(const RakPeer&) = delete;

    // Binds the first descriptor's port and address and allows maxConnections connections, in
    // and out. threadSleepTimer and threadPriority are accepted for the callers' sake: the
    // peer has no thread. False when already active or the socket cannot be bound.
    bool Startup(unsigned maxConnections, int threadSleepTimer, const SocketDescriptor* descriptors, unsigned descriptorCount,
                 int threadPriority = -99999);
    // Starts a connection to host (dotted text or a name) and port. attempts tries timeBetweenMs
    // apart before 15; timeoutMs is how long an established connection may stay silent before
    // 20 (0: 10 seconds). False when the peer is not active, the host does not resolve or
    // every connection slot is taken.
    bool Connect(const char* host, uint16_t port, const char* password, int passwordLength, unsigned attempts = 12,
                 unsigned timeBetweenMs = 500, uint32_t timeoutMs = 0);
    // Closes every connection (with notice when blockMs > 0, waiting up to blockMs for the
    // remotes to take it) and the socket; received packets not yet returned are dropped.
    void Shutdown(unsigned blockMs, uint8_t orderingChannel = 0, int priority = 3);
    bool IsActive() const { return m_Host != nullptr; }

    // The next received packet, or null. Release it with DeallocatePacket.
    Packet* Receive();
    void DeallocatePacket(Packet* packet);

    // Established connections (either direction).
    unsigned NumberOfConnections() const;
    unsigned GetMaximumNumberOfPeers() const { return m_MaxConnections; }
    // Ends the connection to address, pending or established (notify: the remote hears 19).
    void CloseConnection(const SystemAddress& address, bool notify, uint8_t orderingChannel = 0, int priority = 3);
    // True when a connection to address is established.
    bool IsConnected(const SystemAddress& address) const;
    // The bound address of the socket (UNASSIGNED_SYSTEM_ADDRESS when not active).
    SystemAddress GetInternalID() const;

    void AttachPlugin(PluginInterface* plugin);
    void DetachPlugin(PluginInterface* plugin);

    // Sends reliably and in order to the established connection to address, or to every one
    // but address with broadcast. False when nothing was sent.
    bool Send(const BitStream& stream, const SystemAddress& address, bool broadcast);
    bool Send(const uint8_t* data, size_t length, const SystemAddress& address, bool broadcast);

    // The password remotes give to connect (kept for the callers to read; length 0 = none).
    void SetIncomingPassword(const char* password, int length);
    const std::string& GetIncomingPassword() const { return m_IncomingPassword; }

    // Refuse every new incoming connection with this reason (16 or 22; 0 accepts them). For
    // servers, and the tests that play one.
    void SetIncomingRefusal(uint8_t reason) { m_IncomingRefusal = reason; }

private:
    struct Connection
    {
        _ENetPeer* peer = nullptr;
        SystemAddress address;
        bool outgoing = false;
        bool established = false;
        uint32_t timeoutMs = 0;
    };

    void Service();
    void QueueEvent(uint8_t identifier, const SystemAddress& from);
    void QueuePacket(const uint8_t* data, size_t length, const SystemAddress& from);
    Connection* FindConnection(_ENetPeer* peer);
    const Connection* FindEstablished(const SystemAddress& address) const;
    void RemoveConnection(_ENetPeer* peer);

    _ENetHost* m_Host = nullptr;
    unsigned m_MaxConnections = 0;
    std::vector<Connection> m_Connections;
    std::deque<Packet*> m_Received;         // filled by Service, drained by Receive
    std::vector<PluginInterface*> m_Plugins;
    std::string m_IncomingPassword;
    uint8_t m_IncomingRefusal = 0;
};
