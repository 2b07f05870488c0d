/*
 * Keeps what the system reports about notifications in one store: the Append and Store functions
 * fill it, the getters expose it by reference. The Queue and Set forwarders turn the shell's
 * arguments into those calls. Apart from that, two maps between calendar identifiers and codes are
 * built once at load, a code being the identifier's position in the array.
 */
#include "PlatformDependent/iPhonePlayer/Notifications.h"

#include "Platform/Foundation/NSDictionary.h"
#include "Platform/UIKit/UIApplication.h"

#include <utility>

namespace
{
struct NotificationStore
{
    std::vector<LocalNotificationRecord> local;
    std::vector<std::unique_ptr<RemoteNotification>> remote;
    std::string token;
    std::string error;
};

// The store is created on the first call, so it is ready even for a caller that runs during
// program load.
NotificationStore& Store()
{
    static NotificationStore store;
    return store;
}

// The system's calendar identifiers by engine code.
const char* const kCalendarIdentifiers[] = {
    "gregorian", "buddhist", "chinese", "hebrew", "islamic", "islamic-civil", "japanese",
    "roc", "persian", "indian", "iso8601",
};
// The first seven entries, codes 0 to 6. Reordering the array would change the codes.
const int kCalendarsBefore40 = 7;

// Built at program load, as the tables are asked for by code scheduling notifications.
const CalendarTables s_CalendarTables = BuildCalendarTables(UIDeviceGetSystemVersion());
}

void AppendLocalNotification(const UINotification& notification)
{
    Store().local.push_back(LocalNotificationRecord{notification});
}

void AppendRemoteNotification(const NSDictionary& payload)
{
    const NSDictionary copy = payload;
    Store().remote.push_back(std::make_unique<RemoteNotification>(copy));
}

void StoreRemoteNotificationToken(const std::string& tokenData)
{
    Store().token = tokenData;
}

void StoreRemoteNotificationError(const NSError& error)
{
    Store().error = error.hasLocalizedDescription ? error.localizedDescription : std::string("unknown error");
}

// This is the live list: a later append may move its records. The remote list holds pointers, so
// its notifications stay in place when it grows.
const std::vector<LocalNotificationRecord>& GetLocalNotifications() { return Store().local; }
const std::vector<std::unique_ptr<RemoteNotification>>& GetRemoteNotifications() { return Store().remote; }
const std::string& GetRemoteNotificationToken() { return Store().token; }
const std::string& GetRemoteNotificationError() { return Store().error; }

void ClearNotifications()
{
    Store() = NotificationStore();
}

CalendarTables BuildCalendarTables(const char* systemVersion)
{
    // The same numeric, dot by dot comparison as the device layer's.
    int major = 0;
    // Reads the leading digits only, as a number: "10.3" gives 10, which as text would sort before
    // "4". Null or empty text gives 0, and the limit keeps a long run of digits from overflowing.
    for (const char* c = systemVersion != nullptr ? systemVersion : ""; *c >= '0' && *c <= '9'; ++c)
        major = major < 1000 ? major * 10 + (*c - '0') : major;
    // "3.1" gives 7 calendars, ending with "japanese"; "4.0" gives all 11.
    const int count = major >= 4 ? static_cast<int>(sizeof(kCalendarIdentifiers) / sizeof(kCalendarIdentifiers[0])) : kCalendarsBefore40;
    CalendarTables tables;
    for (int code = 0; code < count; ++code)
    {
        tables.codeForIdentifier[kCalendarIdentifiers[code]] = code;
        tables.identifierForCode[code] = kCalendarIdentifiers[code];
    }
    return tables;
}

const CalendarTables& GetCalendarTables()
{
    return s_CalendarTables;
}

void QueueLocalNotification(const UINotification& notification)
{
    AppendLocalNotification(notification);
}

void QueueRemoteNotification(const UINotification& notification)
{
    // A notification without a payload still gets an entry, read from an empty dictionary.
    if (notification.payload != nullptr)
        AppendRemoteNotification(*notification.payload);
    else
        AppendRemoteNotification(NSDictionary());
}

void SetRemoteNotificationDeviceToken(const std::string& token)
{
    StoreRemoteNotificationToken(token);
}

void SetRemoteNotificationError(const std::string& description)
{
    NSError error;
    // An empty description clears the flag, so "unknown error" is what gets stored.
    error.hasLocalizedDescription = !description.empty();
    error.localizedDescription = description;
    StoreRemoteNotificationError(error);
}
