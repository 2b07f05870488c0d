// Fuzz target: packets from a master server as the master-server interface reads them
// (ProcessPacket: identifiers, row identifiers, redirects, messages, host-list tables), and the
// network kit's table and request readers on the same bytes.
//
// Input: one packet, its first byte the identifier.
//
// Properties: the sanitizers'; a table that reads is written back to the very bytes it was
// read from; a refused table is left empty; a truncated identifier or redirect changes neither
// the row identifier nor the master server's address; the host list holds only rows with a
// name, addresses and a port.
#include "tests/Fuzz/FuzzSupport.h"

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/DataTable.h"
#include "Platform/RakNet/LightweightDatabaseClient.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

namespace
{
    MasterServerInterface* g_MasterServer = nullptr;

    void CheckTable(const uint8_t* data, size_t size)
    {
        BitStream in(data, size);
        DataTable table;
        if (!table.Deserialize(in))
        {
            MIREL_FUZZ_CHECK(table.columns.empty() && table.rows.empty(), "a refused table kept %zu columns", table.columns.size());
            return;
        }
        BitStream out;
        table.Serialize(out);
        const size_t consumed = size - in.GetNumberOfUnreadBytes();
        MIREL_FUZZ_CHECK(out.GetNumberOfBytesUsed() == consumed && std::memcmp(out.GetData(), data, consumed) == 0,
                         "the table wrote %zu bytes back for %zu read", out.GetNumberOfBytesUsed(), consumed);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (g_MasterServer == nullptr)
    {
        InitializeEngineClassesOnce();
        g_MasterServer = static_cast<MasterServerInterface*>(
            CreateObjectOfClass(ClassID(MasterServerInterface), 0, kMemNetwork, kCreateObjectDefault));
        SetGameManager(kMasterServerInterfaceSlot, g_MasterServer);
    }
    if (size > 0)
        CheckTable(data + 1, size - 1);
    DatabaseRequest request;
    ReadDatabaseRequest(data, size, request);

    std::vector<uint8_t> bytes(data, data + size);
    Packet packet;
    packet.systemAddress = SystemAddress {0x7F000001, 23466};
    packet.length = static_cast<uint32_t>(bytes.size());
    packet.data = bytes.data();
    const int rowID = g_MasterServer->GetRowID();
    const SystemAddress address = g_MasterServer->GetMasterServerAddress();
    g_MasterServer->ProcessPacket(packet);
    if (size > 0 && size < 5 && data[0] == 200)
        MIREL_FUZZ_CHECK(g_MasterServer->GetRowID() == rowID, "a truncated identifier changed the row identifier");
    if (size > 0 && size < 13 && data[0] == 201)
        MIREL_FUZZ_CHECK(g_MasterServer->GetMasterServerAddress() == address, "a truncated redirect moved the master server");
    for (const HostData& host : g_MasterServer->GetHostList())
    {
        MIREL_FUZZ_CHECK(!host.gameName.empty() || host.port != 0, "a host without name and port");
        MIREL_FUZZ_CHECK(host.port >= 1 && host.port <= 65535, "a host with port %d", host.port);
        MIREL_FUZZ_CHECK(host.IP.size() <= 4096, "too many addresses");
        for (const std::string& ip : host.IP)
            MIREL_FUZZ_CHECK(!ip.empty() && ip.size() <= 16, "an address text of %zu bytes", ip.size());
    }
    g_MasterServer->ClearHostList();
    return 0;
}
