// Fuzz target: the network kit's peer (`RakPeer`) as packets from a remote reach its event step
// (`Service`, run by `Receive`): a peer started on the loopback and a remote ENet host beside it
// that the input drives, connecting to the peer and being connected to, sending packets of the
// input's bytes and raw datagrams into the peer's socket, disconnecting with any data word or
// dropping silently, while the peer connects, sends, closes and refuses. After every step both
// sides are serviced and the peer's packets drained.
//
// Input: steps, each an operation byte (its low 3 bits the operation: 0 the remote connects,
// 1 it sends a packet, 2 it disconnects, 3 it drops its peers, 4 a raw datagram, 5 the peer
// connects to the remote, 6 the peer closes its connections, 7 the peer sends; bit 3 reliable
// or notify, bit 4 the remote answers the peer's connection with the acceptance byte, bit 5 the
// peer refuses incoming connections), then the step's bytes: a length byte and that many bytes
// (1, 4, 7), a data word byte (0, 2), nothing (3, 5, 6).
//
// Properties: the sanitizers'; every packet handed up has its bytes and comes from the remote; the established connections never outnumber the peer's maximum.
#include "tests/Fuzz/FuzzSupport.h"

#include "Platform/RakNet/RakNetTypes.h"
#include "Platform/RakNet/RakPeer.h"

#include <enet/enet.h>

#include <algorithm>
#include <vector>

namespace
{
    constexpr unsigned kMaxConnections = 4;
    constexpr uint32_t kLoopback = 0x7F000001;

    struct Remote
    {
        ENetHost* host = nullptr;
        std::vector<ENetPeer*> peers;
    };

    // The remote's events: its peers kept, packets read and freed.
    void ServiceRemote(Remote& remote, bool accept)
    {
        ENetEvent event;
        while (enet_host_service(remote.host, &event, 0) > 0)
        {
            if (event.type == ENET_EVENT_TYPE_CONNECT)
            {
                if (std::find(remote.peers.begin(), remote.peers.end(), event.peer) == remote.peers.end())
                {
                    remote.peers.push_back(event.peer);
                    if (accept)
                    {
                        const uint8_t accepted = 0;
                        enet_peer_send(event.peer, 0, enet_packet_create(&accepted, 1, ENET_PACKET_FLAG_RELIABLE));
                    }
                }
            }
            else if (event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
            else if (event.type == ENET_EVENT_TYPE_DISCONNECT)
                remote.peers.erase(std::remove(remote.peers.begin(), remote.peers.end(), event.peer), remote.peers.end());
        }
        enet_host_flush(remote.host);
    }

    void Drain(RakPeer& peer, const SystemAddress& remote)
    {
        while (Packet* packet = peer.Receive())
        {
            MIREL_FUZZ_CHECK(packet->length > 0 && packet->data != nullptr, "a packet of %u bytes", packet->length);
            MIREL_FUZZ_CHECK(packet->systemAddress == remote, "a packet from %s", packet->systemAddress.ToString(true).c_str());
            (void)packet->data[packet->length - 1];
            peer.DeallocatePacket(packet);
        }
        MIREL_FUZZ_CHECK(peer.NumberOfConnections() <= kMaxConnections, "%u connections", peer.NumberOfConnections());
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    enet_initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RakPeer peer;
    SocketDescriptor descriptor;
    descriptor.hostAddress = "127.0.0.1";
    if (!peer.Startup(kMaxConnections, 0, &descriptor, 1))
        return 0;
    const SystemAddress peerAddress = peer.GetInternalID();
    ENetAddress bind {};
    bind.host = ENET_HOST_TO_NET_32(kLoopback);
    bind.port = 0;
    Remote remote;
    remote.host = enet_host_create(&bind, kMaxConnections + 2, 1, 0, 0);
    if (remote.host == nullptr)
        return 0;
    ENetAddress remoteBound {};
    enet_socket_get_address(remote.host->socket, &remoteBound);
    ENetAddress peerENet {};
    peerENet.host = ENET_HOST_TO_NET_32(peerAddress.address);
    peerENet.port = peerAddress.port;
    const SystemAddress remoteAddress {kLoopback, remoteBound.port};

    size_t at = 0;
    int steps = 0;
    while (at < size && steps++ < 64)
    {
        const uint8_t operation = data[at++];
        const bool flag = (operation & 8) != 0;
        const bool accept = (operation & 16) != 0;
        peer.SetIncomingRefusal((operation & 32) != 0 ? static_cast<uint8_t>(ID_CONNECTION_BANNED) : 0);
        size_t length = 0;
        const uint8_t* bytes = nullptr;
        const int kind = operation & 7;
        if (kind == 1 || kind == 4 || kind == 7)
        {
            length = at < size ? data[at++] : 0;
            length = std::min(length, size - at);
            bytes = data + at;
            at += length;
        }
        uint8_t word = 0;
        if ((kind == 0 || kind == 2) && at < size)
            word = data[at++];
        switch (kind)
        {
        case 0:
            enet_host_connect(remote.host, &peerENet, 1, word);
            break;
        case 1:
            for (ENetPeer* remotePeer : remote.peers)
                if (ENetPacket* packet = enet_packet_create(bytes, length, flag ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED))
                    if (enet_peer_send(remotePeer, 0, packet) != 0)
                        enet_packet_destroy(packet);
            break;
        case 2:
            for (ENetPeer* remotePeer : remote.peers)
                enet_peer_disconnect(remotePeer, word);
            break;
        case 3:
            for (ENetPeer* remotePeer : remote.peers)
                enet_peer_reset(remotePeer);
            remote.peers.clear();
            break;
        case 4:
        {
            ENetBuffer buffer;
            buffer.data = const_cast<uint8_t*>(bytes);
            buffer.dataLength = length;
            enet_socket_send(remote.host->socket, &peerENet, &buffer, 1);
            break;
        }
        case 5:
            peer.Connect("127.0.0.1", remoteBound.port, nullptr, 0, 1, 20, 50);
            break;
        case 6:
            peer.CloseConnection(remoteAddress, flag);
            break;
        case 7:
            if (length > 0)
                peer.Send(bytes, length, remoteAddress, false);
            break;
        }
        enet_host_flush(remote.host);
        for (int round = 0; round < 3; ++round)
        {
            ServiceRemote(remote, accept);
            Drain(peer, remoteAddress);
        }
    }
    peer.Shutdown(0);
    ServiceRemote(remote, false);
    enet_host_destroy(remote.host);
    return 0;
}
