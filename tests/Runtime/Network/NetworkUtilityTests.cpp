/*
 * Checks the free functions below the network manager without any master server: listing interface
 * addresses, filtering log lines by debug level and resolving the master's address. The fixture
 * installs only the interface hooks, so a test describes its interfaces and reads back what
 * Addresses collects. The test that needs a manager creates and deletes it itself, and each test
 * that reads the log holds its own LogCapture.
 */
#include "tests/Runtime/Network/MasterServerTestSupport.h"

using namespace network_test;

namespace
{
    class NetworkUtilityTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            Interfaces() = FakeInterfaceList();
            SetInterfaceListFunctions(&ListFakeInterfaces, &ReleaseFakeInterfaces);
        }
        void TearDown() override { SetInterfaceListFunctions(nullptr, nullptr); }

        // Returns every slot, used or not, so that tests can check the unused ones too. The buffer
        // is filled with x beforehand: a slot the function failed to clear would show up as text,
        // and strnlen stops at the slot's end even without a terminator.
        std::vector<std::string> Addresses(int& count)
        {
            char buffer[kMaxInterfaceAddresses][kInterfaceAddressLength];
            std::memset(buffer, 'x', sizeof(buffer));
            count = GetInterfaceAddresses(buffer);
            std::vector<std::string> texts;
            for (int i = 0; i < kMaxInterfaceAddresses; ++i)
                texts.emplace_back(buffer[i], strnlen(buffer[i], kInterfaceAddressLength));
            return texts;
        }
    };

    TEST_F(NetworkUtilityTest, InterfaceAddressesSkipLoopbackDownAndOtherFamilies)
    {
        int count = -1;
        Interfaces().interfaces = {{"lo", true, "127.0.0.1"}};
        std::vector<std::string> texts = Addresses(count);
        EXPECT_EQ(0, count);
        EXPECT_EQ(std::vector<std::string>(10, ""), texts);    // zeroed, loopback removed

        // Of five entries only the first and the last qualify. They land in slots 0 and 1, so
        // skipped entries leave no gaps.
        Interfaces().interfaces = {{"eth0", true, "10.0.0.1"}, {"lo", true, "127.0.0.1"}, {"down", false, "10.0.0.9"},
                                   {"six", true, ""}, {"wlan0", true, "192.168.1.20"}};
        texts = Addresses(count);
        EXPECT_EQ(2, count);
        EXPECT_EQ("10.0.0.1", texts[0]);
        EXPECT_EQ("192.168.1.20", texts[1]);
        EXPECT_EQ("", texts[2]);
    }

    TEST_F(NetworkUtilityTest, TwelveInterfacesGiveTheFirstTen)
    {
        // All twelve would qualify, but the buffer has room for ten; the last two are dropped and
        // the order is kept.
        for (int i = 1; i <= 12; ++i)
            Interfaces().interfaces.push_back({"eth" + std::to_string(i), true, "10.0.0." + std::to_string(i)});
        int count = 0;
        const std::vector<std::string> texts = Addresses(count);
        ASSERT_EQ(10, count);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ("10.0.0." + std::to_string(i + 1), texts[i]);
    }

    TEST_F(NetworkUtilityTest, AFailedListingIsLoggedAndGivesNone)
    {
        LogCapture log;
        Interfaces().fail = true;
        // Starts at a value the function does not return, so the 0 below proves that the count was
        // written on the failure path.
        int count = -1;
        Addresses(count);
        EXPECT_EQ(0, count);
        EXPECT_TRUE(log.Contains("Error getting interface addresses"));
    }

    TEST_F(NetworkUtilityTest, DebugLevelGovernsTheLogKinds)
    {
        // This fixture does not register the engine classes, and the manager cannot be produced
        // without them.
        InitializeEngineClassesOnce();
        NetworkManager* manager = static_cast<NetworkManager*>(ProduceObject<NetworkManager>(kMemNetwork, kCreateObjectDefault));
        struct Case
        {
            int level;
            bool warning, info, full;
        };
        // A kind is logged when the level reaches its threshold: 0 for warnings, 1 for info, 2 for
        // full. Level -1 silences all three.
        const Case cases[] = {{-1, false, false, false}, {0, true, false, false}, {1, true, true, false}, {2, true, true, true}};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.level);
            manager->SetDebugLevel(c.level);
            // A new capture for each level starts empty, so lines from the level before cannot
            // satisfy a check.
            LogCapture log;
            NetworkLogWarning(manager, "warning %d", 1);
            NetworkLogInfo(manager, "info %s", "x");
            NetworkLogFull(manager, "full %d", 2);
            EXPECT_EQ(c.warning, log.Contains("warning 1"));
            EXPECT_EQ(c.info, log.Contains("info x"));
            EXPECT_EQ(c.full, log.Contains("full 2"));
            // Warnings are logged with the error type; the other two kinds are plain log lines.
            for (const CapturedLog& entry : log.Entries())
                EXPECT_EQ(entry.message == "warning 1" ? kLogTypeError : kLogTypeLog, entry.type) << entry.message;
        }
        // Without a manager nothing is logged at all.
        LogCapture log;
        NetworkLogWarning(nullptr, "orphan");
        EXPECT_EQ(0u, log.Count());
        DeleteObjectWithLabel(manager);
    }

    TEST_F(NetworkUtilityTest, ResolvingLooksUpOnlyAnUnsetAddress)
    {
        LogCapture log;
        // Set: kept as it is, whatever the name says (an unset one would be an error).
        SystemAddress address {0x0A000001, 23466};
        EXPECT_EQ(1, ResolveMasterServerAddress(address, ""));
        EXPECT_EQ(0x0A000001u, address.address);
        EXPECT_EQ(0u, log.Count());

        // An address of 0 is what counts as unset; the port alone does not make it set.
        SystemAddress unset {0, 23466};
        EXPECT_EQ(0, ResolveMasterServerAddress(unset, ""));
        EXPECT_TRUE(log.Contains("-master-server"));
        EXPECT_EQ(0u, unset.address);

        // The failed attempt left the address at 0, so the same variable can be resolved now. Only
        // the address is filled in, and the port keeps its 23466.
        EXPECT_EQ(1, ResolveMasterServerAddress(unset, "127.0.0.1"));
        EXPECT_EQ(0x7F000001u, unset.address);
        EXPECT_EQ(23466, unset.port);
    }
}
