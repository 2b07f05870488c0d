/*
 * Runs the host's peer from start to stop and keeps the player list in step with what the peer
 * reports. InitializeServer has to succeed first, because NetworkUpdate returns at once while the
 * peer is inactive. From then on each update drains the peer's queue, handing packets to the
 * master-server interface or using them to add and remove players. Shutdown empties that list and
 * drops the server role.
 */
#include "Runtime/Network/NetworkManager.h"

#include "Platform/RakNet/RakPeer.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>

NetworkManager::NetworkManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Peer(RakPeer::GetInstance())
{
}

NetworkManager::~NetworkManager()
{
    RakPeer::DestroyInstance(m_Peer);
}

bool NetworkManager::InitializeServer(int connections, int port, bool useNat)
{
    if (m_Peer->IsActive())
    {
        ErrorString("The network manager's peer is running already.");
        return false;
    }
    // Port 0 passes this check, as does a count of 0, which still leaves one slot for the master
    // server.
    if (connections < 0 || port < 0 || port > 65535)
    {
        ErrorString("A server needs a connection count of 0 or more and a port of 0 to 65535.");
        return false;
    }
    SocketDescriptor descriptor;
    descriptor.port = static_cast<uint16_t>(port);
    // One connection more than the players: the link to the master server.
    if (!m_Peer->Startup(static_cast<unsigned>(connections) + 1, 1, &descriptor, 1))
    {
        ErrorString("Failed to initialize the network interface: the port may be in use.");
        return false;
    }
    // State changes only after the peer has started, so a refused start keeps the earlier values.
    // The stored limit leaves out the extra link: for 8 players the peer is started with 9
    // connections, but 8 is kept here.
    m_PeerType = kServer;
    m_MaxConnections = connections;
    m_UseNat = useNat;
    m_Players.clear();
    return true;
}

bool NetworkManager::IsPasswordProtected() const
{
    return !m_Peer->GetIncomingPassword().empty();
}

int NetworkManager::GetPort() const
{
    return m_Peer->IsActive() ? m_Peer->GetInternalID().port : 0;
}

int NetworkManager::SetFacilitatorAddress(const SystemAddress& address)
{
    m_Peer->CloseConnection(m_FacilitatorAddress, true, 0, 3);
    // Saved before the overwrite, because the check below asks about the previous endpoint.
    m_OldFacilitatorAddress = m_FacilitatorAddress;
    m_FacilitatorAddress = address;
    if (!m_Peer->IsConnected(m_OldFacilitatorAddress))
        return 0;
    if (!m_Peer->Connect(address.ToString(false).c_str(), address.port, nullptr, 0, 12, 500))
    {
        ErrorString("Internal problem connecting to new facilitator address");
        return 0;
    }
    return 1;
}

void NetworkManager::NetworkUpdate()
{
    if (!m_Peer->IsActive())
        return;
    MasterServerInterface* masterServer = GetMasterServerInterfacePtr();
    while (Packet* packet = m_Peer->Receive())
    {
        // Sender address decides the route before the packet type is looked at, so the master
        // server's own connect and disconnect packets never alter the player list.
        const bool fromMasterServer = masterServer != nullptr && packet->systemAddress == masterServer->GetMasterServerAddress();
        if (fromMasterServer)
            masterServer->ProcessPacket(*packet);
        else if (packet->length > 0 && packet->data[0] == ID_NEW_INCOMING_CONNECTION)
            m_Players.push_back(packet->systemAddress);
        else if (packet->length > 0 && (packet->data[0] == ID_DISCONNECTION_NOTIFICATION || packet->data[0] == ID_CONNECTION_LOST))
            m_Players.erase(std::remove(m_Players.begin(), m_Players.end(), packet->systemAddress), m_Players.end());
        // Every branch ends here, so a handler has the packet only for the length of its call.
        m_Peer->DeallocatePacket(packet);
    }
}

void NetworkManager::Shutdown()
{
    m_Peer->Shutdown(100, 0, 3);
    m_Players.clear();
    m_PeerType = kDisconnected;
}

NetworkManager* GetNetworkManagerPtr()
{
    return static_cast<NetworkManager*>(FindGameManager(kNetworkManagerSlot));
}
