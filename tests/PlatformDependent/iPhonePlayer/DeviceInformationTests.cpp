// Device answers: generation and density by model, language by preference, version ranges,
// reachability by flags, and the device identifier with its errors.
#include "PlatformDependent/iPhonePlayer/DeviceInformation.h"
#include "PlatformDependent/iPhonePlayer/DeviceInformationTestHooks.h"

#include "Platform/Linux/SystemInfo.h"
#include "Platform/SystemConfiguration/NetworkInterfaces.h"
#include "Platform/SystemConfiguration/NetworkInterfacesTestHooks.h"
#include "Platform/SystemConfiguration/SCNetworkReachability.h"
#include "Platform/SystemConfiguration/SCNetworkReachabilityTestHooks.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{
// The fake device, network and memory settings and the cached answers outlive a single test.
// Resetting both before and after keeps a test from inheriting them or passing them on.
class DeviceInformationTest : public ::testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        UIDeviceResetSettings();
        NetInterfacesResetForTests();
        SCNetworkReachabilityResetForTests();
        ResetDeviceInformationForTests();
        SetHostMemoryStatisticsPathForTests(nullptr);
    }
};

TEST_F(DeviceInformationTest, GenerationAndDensityFollowTheModel)
{
    struct Case
    {
        std::string model;
        float scale;
        int generation;
        float dpi;
    };
    // Density is a base value times the scale: 130 for iPad models, 167 for generation 15 and 160
    // for the rest, so "iPad2,5" at scale 2 gives 334. The number after the comma matters:
    // "iPad2,4" is generation 10 and "iPad2,5" is 15. A missing number falls on the low side, and
    // one too long for an integer must still count as large. An unknown model has generation 0 but
    // keeps a density. In the last row the explicit length keeps the embedded zero, yet c_str() is
    // read only up to it, which leaves "iPhone1,1".
    const Case cases[] = {
        {"iPad2,5", 1.0f, 15, 167.0f},
        {"iPad2,5", 2.0f, 15, 334.0f},
        {"iPad2,4", 2.0f, 10, 260.0f},
        {"iPhone5,2", 2.0f, 13, 320.0f},
        {"iPhone6,1", 1.0f, 0, 160.0f},
        {"iPhone3,1", 2.0f, 8, 320.0f},
        {"iPhone1,1", 1.0f, 1, 160.0f},
        {"iPod5,1", 2.0f, 14, 320.0f},
        {"iPod4,1", 2.0f, 9, 320.0f},
        {"iPad3,3", 2.0f, 12, 260.0f},
        {"iPad3,4", 2.0f, 16, 260.0f},
        {"iPad1,1", 1.0f, 7, 130.0f},
        {"iPad2,", 1.0f, 10, 130.0f},
        {"iPad2,99999999999999999999", 1.0f, 15, 167.0f},
        {"iPad", 1.0f, 0, 130.0f},
        {"", 1.0f, 0, 160.0f},
        {std::string(100000, 'i'), 1.0f, 0, 160.0f},
        {std::string("iPhone1,1\0x", 11), 1.0f, 1, 160.0f},
    };
    for (const Case& c : cases)
    {
        // The cut keeps the 100000-character model out of the failure output.
        SCOPED_TRACE(c.model.substr(0, 30));
        UIDeviceSetHardwareModel(c.model.c_str());
        UIScreenSetMain(320, 480, c.scale);
        // The answers are cached, so without this each case would see the first model's values.
        ResetDeviceInformationForTests();
        EXPECT_EQ(GetDeviceGeneration(), c.generation);
        EXPECT_FLOAT_EQ(GetScreenDPI(), c.dpi);
    }
    // A screen that does not answer "scale" counts as scale 1.
    UIDeviceSetHardwareModel("iPhone3,1");
    // The scale is set to 2, but the last argument makes the screen not answer, so the density is
    // 160 and not 320.
    UIScreenSetMain(320, 480, 2.0f, false);
    ResetDeviceInformationForTests();
    EXPECT_FLOAT_EQ(GetScreenDPI(), 160.0f);
    // Cached: a later change of the model is not seen.
    UIDeviceSetHardwareModel("iPad2,5");
    // 8 belongs to "iPhone3,1"; "iPad2,5" would give 15. Only the density was asked for before the
    // model changed, so that query must already have fixed the generation.
    EXPECT_EQ(GetDeviceGeneration(), 8);
}

TEST_F(DeviceInformationTest, TheLanguageIsTheFirstPreferredOnesCode)
{
    struct Case
    {
        const char* language;
        int code;
    };
    // Only the part before "-" or "_" counts, in either case, and the older code "iw" gives the
    // same 17 as "HE". Empty, one-letter and unknown codes give 40. Keep "vi" last: its 39 is what
    // the caching check after the loop expects.
    const Case cases[] = {{"pt-PT", 28}, {"HE", 17}, {"", 40}, {"iw", 17}, {"en_US.UTF-8", 10}, {"x", 40}, {"zz", 40}, {"vi", 39}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.language);
        UIDeviceSetFirstPreferredLanguage(c.language);
        ResetDeviceInformationForTests();
        EXPECT_EQ(GetPreferredSystemLanguage(), c.code);
        EXPECT_EQ(SystemInfo::GetSystemLanguage(), c.code);
    }
    UIDeviceSetFirstPreferredLanguage("de");
    EXPECT_EQ(GetPreferredSystemLanguage(), 39) << "computed once: still the last one's";
}

TEST_F(DeviceInformationTest, VersionRangesCompareNumberByNumber)
{
    struct Case
    {
        const char* version;
        const char* from;
        const char* to;
        bool inRange;
    };
    // The lower bound is included and the upper one is not, so equal bounds match nothing. Parts
    // compare as numbers: 4.10 lies above 4.2, though as text it would sort below. Missing parts
    // count as 0, which makes "4" equal to "4.0". An empty version is in no range.
    const Case cases[] = {
        {"4.3.5", "4.0", "5.0", true}, {"5.0", "4.0", "5.0", false}, {"4.0", "4.0", "5.0", true}, {"3.9.9", "4.0", "5.0", false},
        {"4.10", "4.2", "5.0", true},  {"4", "4.0", "4.0.1", true},  {"", "4.0", "5.0", false},   {"6.1", "6.1", "6.1", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.version) + " in [" + c.from + ", " + c.to + ")");
        UIDeviceSetSystemVersion(c.version[0] != '\0' ? c.version : nullptr);
        EXPECT_EQ(IsVersionInRange(c.version, c.from, c.to), c.inRange);
        // For the empty version the device was given null, so only the function that takes the
        // version as text is checked.
        if (c.version[0] != '\0')
        {
            EXPECT_EQ(IsIOSVersionInRange(c.from, c.to), c.inRange);
        }
    }
    EXPECT_FALSE(IsIOSVersionInRange(nullptr, "5.0"));
    EXPECT_FALSE(IsIOSVersionInRange("4.0", nullptr));
    UIDeviceSetSystemName("iPhone OS");
    UIDeviceSetSystemVersion("4.3.5");
    EXPECT_EQ(SystemInfo::GetOperatingSystem(), "iPhone OS 4.3.5");
}

TEST_F(DeviceInformationTest, ReachabilityFollowsTheFlags)
{
    struct Case
    {
        const char* name;
        bool readable;
        uint32_t flags;
        int expected;
    };
    // Bit 2 means reachable, 4 connection required and 0x40000 the carrier network. Without bit 2
    // the answer is 0, whatever else is set. With it, the carrier bit gives 1 even if a connection
    // is required; otherwise bit 4 gives 0 and its absence 2. Other bits, such as 8 and 0x10000,
    // change nothing. Unreadable flags give 0 even where their value, 0x40002, would mean carrier.
    const Case cases[] = {
        {"flags unreadable", false, 0x40002, 0},
        {"no flags", true, 0, 0},
        {"reachable clear", true, 0x40004, 0},
        {"connection required without carrier", true, 2 | 4, 0},
        {"carrier", true, 2 | 0x40000, 1},
        {"carrier with connection required", true, 2 | 4 | 0x40000, 1},
        {"local network", true, 2, 2},
        {"local network, other flags", true, 2 | 8 | 0x10000, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InternetReachabilityForFlags(c.readable, c.flags), c.expected);
        SCNetworkReachabilitySetFlagsForTests(c.readable, c.flags);
        EXPECT_EQ(GetInternetReachability(), c.expected) << "read anew on every call";
    }
    SCNetworkReachabilityResetForTests();
    // With the test flags cleared the result depends on the machine running the test, so only its
    // range can be checked.
    const int machine = GetInternetReachability();
    EXPECT_TRUE(machine >= 0 && machine <= 2) << machine;
}

TEST_F(DeviceInformationTest, TheIdentifierIsTheMd5OfTheAddressTextAndErrorsRetryNextCall)
{
    const uint8_t address[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    const std::string expected = "4a7074688ea4a32cd257f7c672d56365";   // MD5 of "00:11:22:33:44:55"
    EXPECT_EQ(DeviceUniqueIdentifierOfHardwareAddress(address), expected);

    struct Case
    {
        int failingStep;
        const char* line;
    };
    // The steps are the interface lookup and then the two sysctl calls; each has its own message,
    // so the console text tells which one failed.
    const Case cases[] = {
        {1, "Error: if_nametoindex error\n"},
        {2, "Error: sysctl, take 1\n"},
        {3, "Error: sysctl, take 2\n"},
    };
    LogCapture log;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        ResetDeviceInformationForTests();
        NetInterfacesSetForTests(address, c.failingStep);
        ConsoleCapture console;
        EXPECT_EQ(GetDeviceUniqueIdentifier(), "");
        EXPECT_EQ(GetDeviceUniqueIdentifier(), "") << "tried again, failing again";
        // Two failed calls print the line twice, which shows that an empty answer is not cached.
        EXPECT_EQ(console.Stop(), std::string(c.line) + c.line);
        // The failure is gone: the next call finds the identifier.
        NetInterfacesSetForTests(address, 0);
        ConsoleCapture quiet;
        EXPECT_EQ(GetDeviceUniqueIdentifier(), expected);
        const std::string printed = quiet.Stop();
        EXPECT_EQ(printed, "") << "neither the identifier nor the address is printed";
    }
    EXPECT_EQ(log.Count(), 0u) << "nothing goes to the log";
}
}

TEST_F(DeviceInformationTest, PhysicalMemoryIsTheFreeActiveInactiveAndWiredPages)
{
    // The process id in the name keeps test runs in parallel from overwriting each other's file.
    const std::string path = ::testing::TempDir() + "meminfo-" + std::to_string(getpid());
    const auto write = [&path](const char* text) {
        FILE* file = std::fopen(path.c_str(), "w");
        // A failed ASSERT in a lambda leaves only the lambda; the test itself goes on.
        ASSERT_NE(file, nullptr);
        std::fputs(text, file);
        std::fclose(file);
    };
    // 100 + 200 + 300 + (16 + 8) MiB, with a total that the answer must not use.
    write("MemTotal: 8388608 kB\nMemFree: 102400 kB\nActive: 204800 kB\nInactive: 307200 kB\n"
          "Unevictable: 16384 kB\nPageTables: 8192 kB\n");
    SetHostMemoryStatisticsPathForTests(path.c_str());
    EXPECT_EQ(SystemInfo::GetPhysicalMemoryMB(), 624);
    // These lines add up to only 3 kB, so 624 can come only from the cache.
    write("MemFree: 1 kB\nActive: 1 kB\nInactive: 1 kB\n");
    EXPECT_EQ(SystemInfo::GetPhysicalMemoryMB(), 624) << "cached after the first answer";

    // A failed statistics call answers 0 and caches nothing.
    ResetDeviceInformationForTests();
    SetHostMemoryStatisticsPathForTests((path + ".missing").c_str());
    EXPECT_EQ(SystemInfo::GetPhysicalMemoryMB(), 0);
    // 2048 kB is 2 MiB; the two lines left out here, Unevictable and PageTables, count as 0.
    write("MemFree: 2048 kB\nActive: 0 kB\nInactive: 0 kB\n");
    SetHostMemoryStatisticsPathForTests(path.c_str());
    EXPECT_EQ(SystemInfo::GetPhysicalMemoryMB(), 2) << "asked again after the failure";
    std::remove(path.c_str());
}
