#pragma once
// MasterServerInterface (class 155, manager-table slot 16): registers a running host with a
// master server and fetches the hosts registered for a game type. A host is one row of the
// master server's table named after the game type. Registrations and updates travel on the
// network manager's peer (the host's own connection); host-list queries on a second peer of
// this interface. Events reach scripts as "OnMasterServerEvent",
// "OnFailedToConnectToMasterServer" and "OnDisconnectedFromMasterServer" (int parameter).
// Main thread only.
#include "Platform/RakNet/DataTable.h"
#include "Platform/RakNet/LightweightDatabaseClient.h"
#include "Platform/RakNet/RakNetTypes.h"
#include "Runtime/BaseClasses/GameManager.h"

#include <string>
#include <vector>

class RakPeer;

struct HostData
{
    int useNat = 0;
    std::string gameType;
    std::string gameName;
    int connectedPlayers = 0;
    int playerLimit = 0;
    std::vector<std::string> IP;
    int port = 0;
    bool passwordProtected = false;
    std::string comment;
    std::string serverText;    // the master server's own column (its view of the host's address)
};

// Events of "OnMasterServerEvent".
enum MasterServerEvent
{
    kRegistrationFailedGameType = 0,
    kRegistrationFailedGameName = 1,
    kRegistrationFailedNoServer = 2,
    kRegistrationSucceeded = 3,
    kHostListReceived = 4,
};

class MasterServerInterface : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID(MasterServerInterface);
    static constexpr uint16_t kDefaultPort = 23466;
    static constexpr int kDefaultUpdateInterval = 10;

    MasterServerInterface(MemLabelId label, ObjectCreationMode mode);
    ~MasterServerInterface() override;
    int GetClassID() const override { return kClassID; }

    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void SendHostUpdate();
    void QueryHostList(const std::string& gameType);
    // One packet from the master server (either peer).
    void ProcessPacket(const Packet& packet);
    // 1 when the network manager's peer is connected to the master server; else starts that
    // connection and answers 0.
    int EnsureHostPeerConnected();

    void NetworkUpdate() override;
    void Shutdown();

    const std::vector<HostData>& GetHostList() const { return m_HostList; }
    void ClearHostList() { m_HostList.clear(); }
    const SystemAddress& GetMasterServerAddress() const { return m_MasterServerAddress; }
    // The endpoint setting: host name or dotted address, and port. Setting it forgets the
    // resolved address.
    void SetMasterServerEndpoint(const std::string& hostName, uint16_t port);
    const std::string& GetMasterServerHostName() const { return m_MasterServerHostName; }
    int GetUpdateInterval() const { return m_UpdateInterval; }
    void SetUpdateInterval(int seconds) { m_UpdateInterval = seconds; }
    bool IsRegistered() const { return m_Registered; }
    bool IsRegistrationPending() const { return m_PendingRegister; }
    bool IsQueryPending() const { return m_PendingQuery; }
    int GetRowID() const { return m_RowID; }
    RakPeer* GetQueryPeer() const { return m_QueryPeer; }
    const DataTableUpdateCell* GetHostRow() const { return m_HostRow; }

    static void RegisterClass();

private:
    void ConnectHostPeer();
    void ConnectQueryPeer();
    // Refreshes the row; 1 when a value changed (all cells rewritten), 0 when not, -1 when the
    // host's addresses cannot be had (logged; nothing is to be sent).
    int BuildHostRow();
    void SendRowUpdate();
    void ReadHostList(const Packet& packet);
    void ReadRedirect(const Packet& packet);
    // The engine clock (Platform/Linux/Clock.h), seconds: send and query times.
    double Now() const;

    RakPeer* m_QueryPeer = nullptr;                  // owned, made by the kit's factory
    LightweightDatabaseClient m_QueryClient;         // attached to the query peer
    LightweightDatabaseClient m_RegistrationClient;  // attached to the network manager's peer
    bool m_PendingRegister = false;
    bool m_PendingQuery = false;
    std::string m_GameType;
    std::string m_GameName;
    std::string m_Comment;
    std::vector<HostData> m_HostList;
    int m_RowID = -1;
    bool m_Registered = false;
    double m_LastSendTime;
    SystemAddress m_MasterServerAddress;             // address 0: not resolved yet
    std::string m_MasterServerHostName;
    uint8_t m_TableTag[3] = {2, 0, 0};
    int m_UpdateInterval = kDefaultUpdateInterval;
    DataTableUpdateCell m_HostRow[8];
    double m_LastQueryTime;
};

// The slot-16 manager, or null.
MasterServerInterface* GetMasterServerInterfacePtr();
// Lets the class registration make real interfaces (before the classes are registered).
void InstallMasterServerInterfaceClassRegistration();
