#pragma once
// Stand-in for the player's calls into multiplayer networking: the frame update and the
// shutdown of the network manager (slot 15, not a registered class in this player, so always
// absent) and of the master-server interface (slot 16). No connection exists yet. The network
// area replaces this file.
#include "Runtime/BaseClasses/GameManagerTable.h"

class MasterServerInterface
{
public:
    void NetworkUpdate() {}
    void Shutdown() {}
};

class NetworkManager
{
public:
    void NetworkUpdate() {}
    void Shutdown() {}
};

inline NetworkManager* GetNetworkManagerPtr()
{
    static NetworkManager manager;
    return FindGameManager(kNetworkManagerSlot) != nullptr ? &manager : nullptr;
}

inline MasterServerInterface* GetMasterServerInterfacePtr()
{
    static MasterServerInterface manager;
    return FindGameManager(kMasterServerInterfaceSlot) != nullptr ? &manager : nullptr;
}
