// Received notifications: the remote payload read into its record, the user info, values of the
// wrong type, the token and error store, and the calendar tables by system version.
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/UIKit/UIApplication.h"
#include "PlatformDependent/iPhonePlayer/Notifications.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// Feeds hand-built notifications and errors through the queue and store functions and reads the
// results back through the getters. Payloads are nested dictionaries; a remote one is unpacked
// into a RemoteNotification, while a local one is kept as a copy of the whole notification. The
// lists are shared by the whole process, so they are cleared around each test and again before
// each payload case. The calendar tables stand apart: they are built from a version string alone.
std::shared_ptr<const NSDictionary> PayloadDictionary(std::initializer_list<NSDictionary::Entry> entries)
{
    auto dictionary = std::make_shared<NSDictionary>();
    // Entries are added in the order written, which the test of the user info order relies on.
    for (const NSDictionary::Entry& entry : entries)
        dictionary->Set(entry.first, entry.second);
    return dictionary;
}

// What a remote record should hold after unpacking. Where the payload gives no usable value, the
// record keeps an empty body and sound, a badge of 0 and hasAction true.
struct ExpectedRemote
{
    std::string body;
    // Goes false only in the case where show-view is a false boolean. The number 1 leaves it true,
    // and so does the text "NO", which has the wrong type.
    bool hasAction;
    int badge;
    std::string sound;
    size_t userInfoCount;   // 0: no user info at all
};

// Clearing on both sides keeps records of other tests out of these lists and leaves none behind
// for later ones.
class NotificationsTest : public ::testing::Test
{
protected:
    void SetUp() override { ClearNotifications(); }
    void TearDown() override { ClearNotifications(); }
};
}

TEST_F(NotificationsTest, RemotePayloads_AreReadIntoTheirRecords)
{
    // Each case changes one aspect of the payload. A value of the wrong type costs only its own
    // field: with the number 5 as alert and 2 as badge, the body stays empty but the badge is
    // still read as 2. A real badge of 4.9 becomes 4.
    const struct
    {
        const char* name;
        std::shared_ptr<const NSDictionary> payload;
        ExpectedRemote expected;
    } cases[] = {
        {"only an alert text", PayloadDictionary({{"aps", PayloadDictionary({{"alert", std::string("Hello")}})}}), {"Hello", true, 0, "", 0}},
        {"alert dictionary, show-view false",
         PayloadDictionary({{"aps", PayloadDictionary({{"alert", PayloadDictionary({{"body", std::string("Body")}, {"show-view", NSNumber::Bool(false)}})}})}}),
         {"Body", false, 0, "", 0}},
        {"alert dictionary without body keeps the empty text", PayloadDictionary({{"aps", PayloadDictionary({{"alert", PayloadDictionary({{"show-view", NSNumber::Integer(1)}})}})}}), {"", true, 0, "", 0}},
        {"badge and sound", PayloadDictionary({{"aps", PayloadDictionary({{"alert", std::string("a")}, {"badge", NSNumber::Integer(7)}, {"sound", std::string("ping.caf")}})}}), {"a", true, 7, "ping.caf", 0}},
        {"two custom keys", PayloadDictionary({{"room", std::string("12")}, {"aps", PayloadDictionary({{"alert", std::string("x")}})}, {"from", NSNumber::Integer(3)}}), {"x", true, 0, "", 2}},
        {"no aps at all", PayloadDictionary({{"k", std::string("v")}}), {"", true, 0, "", 1}},
        {"empty payload", PayloadDictionary({}), {"", true, 0, "", 0}},
        // Values of the wrong type are skipped: the defaults stay.
        {"badge as text", PayloadDictionary({{"aps", PayloadDictionary({{"alert", std::string("b")}, {"badge", std::string("3")}})}}), {"b", true, 0, "", 0}},
        {"alert as a number", PayloadDictionary({{"aps", PayloadDictionary({{"alert", NSNumber::Integer(5)}, {"badge", NSNumber::Integer(2)}})}}), {"", true, 2, "", 0}},
        {"aps not a dictionary", PayloadDictionary({{"aps", std::string("alert")}}), {"", true, 0, "", 0}},
        {"body and sound as numbers, show-view as text",
         PayloadDictionary({{"aps", PayloadDictionary({{"alert", PayloadDictionary({{"body", NSNumber::Integer(1)}, {"show-view", std::string("NO")}})}, {"sound", NSNumber::Bool(true)}})}}),
         {"", true, 0, "", 0}},
        {"a real badge is truncated", PayloadDictionary({{"aps", PayloadDictionary({{"badge", NSNumber::Real(4.9)}})}}), {"", true, 4, "", 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this the records of earlier cases would pile up, and both the size check and
        // index 0 would refer to the wrong case.
        ClearNotifications();
        UINotification notification;
        notification.payload = c.payload;
        QueueRemoteNotification(notification);
        ASSERT_EQ(GetRemoteNotifications().size(), 1u);
        const RemoteNotification& received = *GetRemoteNotifications()[0];
        EXPECT_EQ(received.alertBody, c.expected.body);
        EXPECT_EQ(received.hasAction, c.expected.hasAction);
        EXPECT_EQ(received.badge, c.expected.badge);
        EXPECT_EQ(received.soundName, c.expected.sound);
        // With no custom keys the pointer itself is null rather than pointing to an empty
        // dictionary, so code using a record must check it before reading.
        if (c.expected.userInfoCount == 0)
            EXPECT_EQ(received.userInfo, nullptr);
        else
        {
            ASSERT_NE(received.userInfo, nullptr);
            EXPECT_EQ(received.userInfo->GetCount(), c.expected.userInfoCount);
            // The system's own entry is left out of the user info: the payload with "room", "aps"
            // and "from" has three entries but a count of 2.
            EXPECT_EQ(received.userInfo->Find("aps"), nullptr);
        }
    }
}

TEST_F(NotificationsTest, UserInfo_KeepsTheCustomValuesInPayloadOrder)
{
    UINotification notification;
    // "aps" sits between the two custom keys, so the check also shows that dropping it closes the
    // gap: "room" is entry 0 and "from" is entry 1.
    notification.payload = PayloadDictionary({{"room", std::string("12")}, {"aps", PayloadDictionary({})}, {"from", NSNumber::Integer(3)}});
    QueueRemoteNotification(notification);
    const RemoteNotification& received = *GetRemoteNotifications().at(0);
    ASSERT_NE(received.userInfo, nullptr);
    ASSERT_EQ(received.userInfo->GetCount(), 2u);
    EXPECT_EQ(received.userInfo->GetEntries()[0].first, "room");
    EXPECT_EQ(*received.userInfo->FindString("room"), "12");
    EXPECT_EQ(received.userInfo->GetEntries()[1].first, "from");
    EXPECT_EQ(received.userInfo->FindNumber("from")->IntValue(), 3);
}

TEST_F(NotificationsTest, Lists_KeepArrivalOrder_AndRemoteMissingPayloadIsAnEmptyRecord)
{
    // The same object is queued twice with changes in between. The first record must still read
    // "first" with its payload, although the text is overwritten and the payload set to null
    // before the second call.
    UINotification local;
    local.text = "first";
    auto payload = std::make_shared<NSDictionary>();
    payload->Set("level", std::string("harbour"));
    local.payload = payload;
    QueueLocalNotification(local);
    local.text = "second";
    local.payload = nullptr;
    QueueLocalNotification(local);
    // A remote notification without a payload is not dropped: it still adds a record, holding the
    // defaults.
    QueueRemoteNotification(UINotification());
    // Each record is a whole copy of the notification, its payload too.
    ASSERT_EQ(GetLocalNotifications().size(), 2u);
    EXPECT_EQ(GetLocalNotifications()[0].notification.text, "first");
    ASSERT_NE(GetLocalNotifications()[0].notification.payload, nullptr);
    ASSERT_NE(GetLocalNotifications()[0].notification.payload->FindString("level"), nullptr);
    EXPECT_EQ(*GetLocalNotifications()[0].notification.payload->FindString("level"), "harbour");
    EXPECT_EQ(GetLocalNotifications()[1].notification.text, "second");
    EXPECT_EQ(GetLocalNotifications()[1].notification.payload, nullptr);
    ASSERT_EQ(GetRemoteNotifications().size(), 1u);
    EXPECT_EQ(GetRemoteNotifications()[0]->alertBody, "");
    EXPECT_TRUE(GetRemoteNotifications()[0]->hasAction);
}

TEST_F(NotificationsTest, TokenAndError_AreStored_TheLatestWins)
{
    // The length is passed explicitly because a token is raw bytes and may contain zeros; built
    // from the literal alone, this one would stop after two bytes.
    SetRemoteNotificationDeviceToken(std::string("\x01\x02\x00\xff", 4));
    // Shorter than the first token, so bytes left over from it would make the comparison fail.
    SetRemoteNotificationDeviceToken(std::string("\x0a\x00", 2));
    EXPECT_EQ(GetRemoteNotificationToken(), std::string("\x0a\x00", 2));

    // A flag, not the text, tells whether there is a description. The third case has the flag set
    // and stores its empty text as it is; the second has it unset and stores "unknown error",
    // ignoring the other text it carries.
    const struct
    {
        const char* name;
        NSError error;
        const char* stored;
    } cases[] = {
        {"with a description", {3010, "NSCocoaErrorDomain", true, "no push here", false, ""}, "no push here"},
        {"without a description", {3000, "NSCocoaErrorDomain", false, "", true, "reason"}, "unknown error"},
        {"an empty description is still one", {1, "", true, "", false, ""}, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        StoreRemoteNotificationError(c.error);
        EXPECT_EQ(GetRemoteNotificationError(), c.stored);
    }
    // Given directly, an empty text does turn into "unknown error", unlike the empty description
    // in the last case above.
    SetRemoteNotificationError("");
    EXPECT_EQ(GetRemoteNotificationError(), "unknown error") << "the delegate's error without a text";
}

TEST_F(NotificationsTest, CalendarTables_ByVersion)
{
    // The larger table starts at version 4.0. "10.0" guards against comparing versions as text,
    // where it would sort before "4.0" and get 7 codes; an empty version gets the smaller table.
    const struct
    {
        const char* version;
        int codes;
    } cases[] = {{"3.1.3", 7}, {"3.0", 7}, {"4.0", 11}, {"4.3.2", 11}, {"10.0", 11}, {"", 7}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        const CalendarTables tables = BuildCalendarTables(c.version);
        ASSERT_EQ(tables.identifierForCode.size(), static_cast<size_t>(c.codes));
        ASSERT_EQ(tables.codeForIdentifier.size(), static_cast<size_t>(c.codes));
        // Equal sizes together with every code found again through its identifier make the mapping
        // one to one.
        for (const auto& [code, identifier] : tables.identifierForCode)
            EXPECT_EQ(tables.codeForIdentifier.at(identifier), code) << "the two tables are inverse";
        // These two keep the same codes in both table sizes, while "iso8601" exists only in the
        // larger one.
        EXPECT_EQ(tables.codeForIdentifier.at("gregorian"), 0);
        EXPECT_EQ(tables.codeForIdentifier.at("japanese"), 6);
        EXPECT_EQ(tables.codeForIdentifier.count("iso8601"), c.codes == 11 ? 1u : 0u);
    }
    EXPECT_EQ(GetCalendarTables().identifierForCode.size(), 11u) << "this system's default version is past 4.0";
}
