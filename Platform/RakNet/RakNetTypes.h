#pragma once
// The network kit's shared records: addresses, received packets, socket descriptors and the
// message identifiers that are the first byte of every packet the kit hands up.
#include <cstddef>
#include <cstdint>
#include <string>

// First byte of a packet. The connection events are made by the peer itself (RakPeer.cpp); the
// others are what peers send each other.
enum RakMessageIdentifier : uint8_t
{
    ID_CONNECTION_REQUEST_ACCEPTED = 14,    // our outgoing connection is up
    ID_CONNECTION_ATTEMPT_FAILED = 15,      // every connection attempt went unanswered
    ID_ALREADY_CONNECTED = 16,              // the remote refused us: it holds a connection from us
    ID_NEW_INCOMING_CONNECTION = 17,        // a remote connected to us
    ID_DISCONNECTION_NOTIFICATION = 19,     // the remote closed the connection and said so
    ID_CONNECTION_LOST = 20,                // the remote stopped answering
    ID_CONNECTION_BANNED = 22,              // the remote refused us: we are banned
    ID_DATABASE_QUERY_REQUEST = 75,         // LightweightDatabaseClient::QueryTable
    ID_DATABASE_UPDATE_ROW = 76,            // LightweightDatabaseClient::UpdateRow
    ID_DATABASE_QUERY_REPLY = 78,           // a table (DataTable::Serialize) follows the byte
    ID_DATABASE_UNKNOWN_TABLE = 79,
    ID_DATABASE_INCORRECT_PASSWORD = 80,
    ID_USER_PACKET_ENUM = 200,              // first identifier free for the peers' own messages
};

// An IPv4 endpoint. address is in host order (127.0.0.1 is 0x7F000001); 0 = not assigned.
struct SystemAddress
{
    uint32_t address = 0;
    uint16_t port = 0;

    bool operator==(const SystemAddress& other) const { return address == other.address && port == other.port; }
    bool operator!=(const SystemAddress& other) const { return !(*this == other); }

    // "a.b.c.d" (withPort: "a.b.c.d:port").
    std::string ToString(bool withPort = true) const;
    // Parses dotted IPv4 text; false (address unchanged) for anything else.
    bool SetAddress(const char* dotted);
};

// Address and port all ones: "no address".
extern const SystemAddress UNASSIGNED_SYSTEM_ADDRESS;

// One received message. Owned by the peer that returned it until RakPeer::DeallocatePacket.
struct Packet
{
    SystemAddress systemAddress;    // the sender
    uint32_t length = 0;            // bytes in data
    uint8_t* data = nullptr;
};

// Where a peer binds: port 0 = any, hostAddress empty = every local address.
struct SocketDescriptor
{
    uint16_t port = 0;
    std::string hostAddress;
};

// The first IPv4 address of a host name, as dotted text; false when it does not resolve.
bool DomainNameToIP(const char* hostName, std::string& dotted);
