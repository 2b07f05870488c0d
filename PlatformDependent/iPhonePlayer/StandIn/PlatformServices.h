#pragma once
// Stand-in for what the player uses of the platform services: the touch input (iPhoneInput.h),
// the on-screen keyboard (TouchScreenKeyboard.h), the queue of messages native code sends to named
// game objects (SendMessageQueue.h). Nothing feeds the notification queues yet.
// The platform-services area replaces this file.
#include "Platform/UIKit/UIApplication.h"
#include "PlatformDependent/iPhonePlayer/SendMessageQueue.h"
#include "PlatformDependent/iPhonePlayer/TouchScreenKeyboard.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"

#include <string>
#include <vector>

// The notifications kept for scripts (they read them once the notification services come) and
// the remote-notification registration's outcome.
struct NotificationQueues
{
    std::vector<UINotification> local;
    std::vector<UINotification> remote;
    std::string deviceToken;
    std::string registrationError;
};
inline NotificationQueues& GetNotificationQueues()
{
    static NotificationQueues queues;
    return queues;
}
inline void QueueLocalNotification(const UINotification& notification) { GetNotificationQueues().local.push_back(notification); }
inline void QueueRemoteNotification(const UINotification& notification) { GetNotificationQueues().remote.push_back(notification); }
inline void SetRemoteNotificationDeviceToken(const std::string& token) { GetNotificationQueues().deviceToken = token; }
inline void SetRemoteNotificationError(const std::string& error) { GetNotificationQueues().registrationError = error; }

