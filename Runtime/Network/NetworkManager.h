#pragma once
// NetworkManager (manager-table slot 15): owns the host's network-kit peer and its connected
// players. It is no registered class and has no stored form, so a level cannot hold it; code
// makes it, puts it in slot 15 and starts it (InitializeServer). Its frame update receives the
// peer's packets: players come and go, and whatever comes from the master server goes to the
// master-server interface (slot 16). Main thread only.
#include "Platform/RakNet/RakNetTypes.h"
#include "Runtime/BaseClasses/GameManager.h"

#include <vector>

class RakPeer;

class NetworkManager : public GlobalGameManager
{
public:
    NetworkManager(MemLabelId label, ObjectCreationMode mode);
    ~NetworkManager() override;

    // Starts the peer as a server for connections players on port (0: any). False, logged, when
    // the peer is running already or cannot start.
    bool InitializeServer(int connections, int port, bool useNat = false);

    bool IsServer() const { return m_PeerType == kServer; }
    int GetMaxConnections() const { return m_MaxConnections; }
    // True when the peer has an incoming password of non-zero length.
    bool IsPasswordProtected() const;
    // The port of the peer's own address; 0 when the peer is not active.
    int GetPort() const;
    bool GetUseNat() const { return m_UseNat; }
    RakPeer* GetPeer() const { return m_Peer; }
    int GetConnectionCount() const { return static_cast<int>(m_Players.size()); }
    void SetOldMasterServerAddress(const SystemAddress& address) { m_OldMasterServerAddress = address; }
    const SystemAddress& GetOldMasterServerAddress() const { return m_OldMasterServerAddress; }
    // Moves the facilitator connection: closes the one to the current facilitator and, when the
    // peer is connected to the previous one, connects to the new. 0 when nothing was connected
    // (or the connect call failed, logged), else 1.
    int SetFacilitatorAddress(const SystemAddress& address);
    const SystemAddress& GetFacilitatorAddress() const { return m_FacilitatorAddress; }

    // 0: warnings only; 1: also info lines; 2: everything; -1: nothing.
    int GetDebugLevel() const { return m_DebugLevel; }
    void SetDebugLevel(int level) { m_DebugLevel = level; }

    void NetworkUpdate() override;
    // Closes every connection with notice and stops the peer.
    void Shutdown();

private:
    enum PeerType { kDisconnected = 0, kServer = 1 };

    int m_PeerType = kDisconnected;
    RakPeer* m_Peer = nullptr;              // owned, made by the kit's factory
    std::vector<SystemAddress> m_Players;   // connected players, in order of arrival
    bool m_UseNat = false;
    int m_MaxConnections = 0;
    SystemAddress m_FacilitatorAddress;
    SystemAddress m_OldFacilitatorAddress;
    SystemAddress m_OldMasterServerAddress;
    int m_DebugLevel = 0;
};

// The slot-15 manager, or null.
NetworkManager* GetNetworkManagerPtr();
