/*
 * Replaces the engine's surroundings through hooks, so that a test decides which interfaces exist,
 * what time it is and when packets are handled. The hooks are plain functions without an object,
 * so the event list and the fake interfaces live in static storage that outlasts a test, and SetUp
 * resets both. SetUp installs the hooks before it creates the managers and registers them in their
 * slots; TearDown empties the slots before it deletes anything. In between, a test makes a call
 * and then runs Pump until the log, the events or the master show the result.
 */
#pragma once
// A host and a test master server in one process: the network manager (slot 15) started as a
// server, the master-server interface (slot 16) pointed at a MasterPeer on loopback, a fed
// interface list, the engine clock held by the test and every network event recorded. Pump
// services all of them until a condition holds.
#include "Platform/RakNet/RakPeer.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ManualClock.h"
#include "tools/masterpeer/MasterPeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace network_test
{
    struct NetworkEvent
    {
        std::string message;
        int value;
        bool operator==(const NetworkEvent& other) const = default;
    };
    // Lets the test framework print events in readable form when a comparison of two lists fails.
    inline std::ostream& operator<<(std::ostream& out, const NetworkEvent& event) { return out << event.message << " " << event.value; }

    // A static inside an inline function gives the whole program one list, even when several test
    // files include this header.
    inline std::vector<NetworkEvent>& Events()
    {
        static std::vector<NetworkEvent> events;
        return events;
    }
    inline void RecordEvent(const MessageIdentifier& message, int value) { Events().push_back({message.messageName, value}); }

    // An interface list the test writes: name, up, IPv4 dotted text (empty: an IPv6 entry).
    struct FakeInterface
    {
        std::string name;
        bool up;
        std::string address;
    };
    // Holds both the description a test writes and the system structures built from it. The chain
    // handed out points into these vectors and strings, so a test must not change them while the
    // list is in use.
    struct FakeInterfaceList
    {
        std::vector<FakeInterface> interfaces;
        std::vector<ifaddrs> entries;
        std::vector<sockaddr_in6> addresses;    // big enough for either family
        bool fail = false;
    };
    inline FakeInterfaceList& Interfaces()
    {
        static FakeInterfaceList list;
        return list;
    }
    // Follows the contract of getifaddrs: 0 and a linked list on success, -1 with errno set on
    // failure. No interfaces give a null list, which is still a success.
    inline int ListFakeInterfaces(ifaddrs** out)
    {
        FakeInterfaceList& list = Interfaces();
        if (list.fail)
        {
            errno = EACCES;
            return -1;
        }
        // Both vectors get their full size before the loop takes addresses of their elements;
        // growing them inside it could move the elements and leave earlier links dangling.
        list.entries.assign(list.interfaces.size(), ifaddrs {});
        list.addresses.assign(list.interfaces.size(), sockaddr_in6 {});
        for (size_t i = 0; i < list.interfaces.size(); ++i)
        {
            const FakeInterface& source = list.interfaces[i];
            ifaddrs& entry = list.entries[i];
            entry.ifa_name = const_cast<char*>(source.name.c_str());
            entry.ifa_flags = source.up ? IFF_UP : 0;
            sockaddr* address = reinterpret_cast<sockaddr*>(&list.addresses[i]);
            if (source.address.empty())
                address->sa_family = AF_INET6;
            else
            {
                sockaddr_in* ipv4 = reinterpret_cast<sockaddr_in*>(address);
                ipv4->sin_family = AF_INET;
                inet_pton(AF_INET, source.address.c_str(), &ipv4->sin_addr);
            }
            entry.ifa_addr = address;
            // Entries link in the order of the description, and the last one ends the chain with
            // null. With two interfaces, entry 0 points to entry 1 and entry 1 to nothing.
            entry.ifa_next = i + 1 < list.interfaces.size() ? &list.entries[i + 1] : nullptr;
        }
        *out = list.entries.empty() ? nullptr : &list.entries[0];
        return 0;
    }
    // The list stays the property of Interfaces(), so there is nothing to free.
    inline void ReleaseFakeInterfaces(ifaddrs*) {}

    class MasterServerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeEngineClassesOnce();
            Events().clear();
            SetNetworkMessageObserver(&RecordEvent);
            Interfaces() = FakeInterfaceList();
            Interfaces().interfaces = {{"lo", true, "127.0.0.1"}, {"eth0", true, "10.1.2.3"}};
            SetInterfaceListFunctions(&ListFakeInterfaces, &ReleaseFakeInterfaces);
            master = std::make_unique<masterpeer::MasterPeer>();
            ASSERT_TRUE(master->Start());
            network = static_cast<NetworkManager*>(ProduceObject<NetworkManager>(kMemNetwork, kCreateObjectDefault));
            // The highest level the tests use. Lower ones would drop the info or full messages
            // that many checks look for in the log.
            network->SetDebugLevel(2);
            SetGameManager(kNetworkManagerSlot, network);
            masterServer = static_cast<MasterServerInterface*>(
                CreateObjectOfClass(ClassID(MasterServerInterface), 0, kMemNetwork, kCreateObjectDefault));
            ASSERT_NE(nullptr, masterServer);
            SetGameManager(kMasterServerInterfaceSlot, masterServer);
            ASSERT_EQ(masterServer, GetMasterServerInterfacePtr());
            masterServer->SetMasterServerEndpoint("127.0.0.1", master->GetPort());
        }

        // Also called from within tests, followed by SetUp, to start over. That pair renews the
        // managers, the master and the events but neither the clock nor the log, which keep their
        // state for the whole test. The slots are emptied first, so that a lookup during deletion
        // cannot return a dying manager.
        void TearDown() override
        {
            SetGameManager(kMasterServerInterfaceSlot, nullptr);
            SetGameManager(kNetworkManagerSlot, nullptr);
            DeleteObjectWithLabel(masterServer);
            DeleteObjectWithLabel(network);
            SetInterfaceListFunctions(nullptr, nullptr);
            SetNetworkMessageObserver(nullptr);
            master.reset();
            masterServer = nullptr;
            network = nullptr;
        }

        // Services the master, the host and the interface (and extra peers) until done() holds;
        // false when 10 seconds pass first.
        bool Pump(const std::function<bool()>& done, std::vector<masterpeer::MasterPeer*> others = {})
        {
            // Real time, not the engine clock: that one stands still here, and a limit based on it
            // would never run out.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (std::chrono::steady_clock::now() < end)
            {
                master->Service();
                for (masterpeer::MasterPeer* other : others)
                    other->Service();
                network->NetworkUpdate();
                masterServer->NetworkUpdate();
                // Checked after servicing, so at least one round runs even when the condition
                // already holds.
                if (done())
                    return true;
                std::this_thread::yield();
            }
            return false;
        }

        bool HasEvent(const std::string& message, int value) const
        {
            for (const NetworkEvent& event : Events())
                if (event.message == message && event.value == value)
                    return true;
            return false;
        }
        size_t CountReceived(uint8_t identifier) const
        {
            size_t count = 0;
            for (const masterpeer::Received& received : master->GetReceived())
                count += received.identifier == identifier;
            return count;
        }

        // The host started and registered: the master holds its row and the identifier came back.
        void RegisterStartedHost(const std::string& type, const std::string& name, const std::string& comment)
        {
            // A failed ASSERT leaves only this helper, and the test body goes on. On success event
            // 3 remains in the list, so a test that compares all events has to clear it first.
            ASSERT_TRUE(network->InitializeServer(4, 0));
            masterServer->RegisterHost(type, name, comment);
            ASSERT_TRUE(Pump([&] { return HasEvent("OnMasterServerEvent", 3); }));
        }

        ManualClock clock {1000.0};
        LogCapture log;
        std::unique_ptr<masterpeer::MasterPeer> master;
        // Not owned by a smart pointer: both managers are engine objects and are deleted through
        // DeleteObjectWithLabel in TearDown.
        NetworkManager* network = nullptr;
        MasterServerInterface* masterServer = nullptr;
    };
}
