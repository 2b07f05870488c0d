/*
 * Checks that dotted system versions compare as numbers, part by part, with the device's version
 * set through the environment.
 */
#include "Platform/UIKit/UIApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(UIDevice, SystemVersionsCompareNumberByNumber)
{
    struct Case
    {
        const char* system;
        const char* version;
        bool atLeast;
    };
    // 4.3 is below 4.10 because 3 < 10, and a missing part counts as zero, so 5.0 reaches 5.
    const Case cases[] = {
        {"6.1", "3.1", true}, {"3.1", "3.1", true}, {"3.0", "3.1", false}, {"3.1.3", "3.1", true},
        {"3", "3.1", false}, {"10.0", "9.3", true}, {"4.3", "4.10", false}, {"5.0", "5", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.system) + " vs " + c.version);
        ASSERT_EQ(setenv("MIREL_SYSTEM_VERSION", c.system, 1), 0);
        EXPECT_STREQ(UIDeviceGetSystemVersion(), c.system);
        EXPECT_EQ(UIDeviceSystemVersionAtLeast(c.version), c.atLeast);
    }
    unsetenv("MIREL_SYSTEM_VERSION");
    // Without the variable, 6.1 is reported.
    EXPECT_STREQ(UIDeviceGetSystemVersion(), "6.1");
}
