#pragma once
// The notifications the application delegate hands over: received local and remote
// notifications kept in two lists, the remote-notification device token and the registration
// error; and the two tables between the system's calendar identifiers and the engine's calendar
// codes (0 Gregorian .. 10 ISO 8601), built at program load. Main thread only. Nothing of the
// player reads the lists yet; this system delivers no notifications of its own (tests feed them
// through the forwarders).
#include "PlatformDependent/iPhonePlayer/RemoteNotification.h"
#include "Platform/UIKit/UIApplication.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class NSDictionary;
class NSNumber;
struct NSError;

// A received local notification: a copy of the platform's object (its text and its payload).
struct LocalNotificationRecord
{
    UINotification notification;
};

void AppendLocalNotification(const UINotification& notification);
// Copies the payload and appends the notification read from the copy.
void AppendRemoteNotification(const NSDictionary& payload);
// Keeps a copy of the token, letting the previous one go.
void StoreRemoteNotificationToken(const std::string& tokenData);
// The error's localized description, or "unknown error" when it has none.
void StoreRemoteNotificationError(const NSError& error);

const std::vector<LocalNotificationRecord>& GetLocalNotifications();
const std::vector<std::unique_ptr<RemoteNotification>>& GetRemoteNotifications();
const std::string& GetRemoteNotificationToken();
const std::string& GetRemoteNotificationError();
// Empties the lists and forgets the token and the error (tests).
void ClearNotifications();

// The calendar tables. The codes 7 to 10 exist from system version 4.0 on.
struct CalendarTables
{
    std::map<std::string, int> codeForIdentifier;
    std::map<int, std::string> identifierForCode;
};
CalendarTables BuildCalendarTables(const char* systemVersion);
// The tables built at program load for the system's version.
const CalendarTables& GetCalendarTables();

// The application shell's forwarders (AppController.cpp).
void QueueLocalNotification(const UINotification& notification);
void QueueRemoteNotification(const UINotification& notification);
void SetRemoteNotificationDeviceToken(const std::string& token);
// An empty description stands for an error without one.
void SetRemoteNotificationError(const std::string& description);
