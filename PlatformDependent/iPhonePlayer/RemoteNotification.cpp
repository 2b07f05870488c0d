/*
 * Sorts a push payload into the notification's fields in one pass over its top-level entries, so
 * whatever the payload lacks keeps its member default.
 */
#include "PlatformDependent/iPhonePlayer/RemoteNotification.h"

#include "Platform/Foundation/NSDictionary.h"

#include <variant>

RemoteNotification::RemoteNotification(const NSDictionary& payload)
{
    for (const NSDictionary::Entry& entry : payload.GetEntries())
    {
        if (entry.first != "aps")
        {
            if (userInfo == nullptr)
                userInfo = std::make_shared<NSDictionary>();
            userInfo->Set(entry.first, entry.second);
            continue;
        }
        // The payload comes from the network: an "aps" of another type is skipped as a whole.
        const NSDictionary* aps = payload.FindDictionary("aps");
        if (aps == nullptr)
            continue;
        // The alert is tried as a dictionary first and as plain text second; when it is neither,
        // alertBody stays empty.
        if (const NSDictionary* alert = aps->FindDictionary("alert"))
        {
            if (const std::string* body = alert->FindString("body"))
                alertBody = *body;
            // Only a dictionary alert can change hasAction, so a text alert or a missing
            // "show-view" leaves it true.
            if (const NSNumber* showView = alert->FindNumber("show-view"))
                hasAction = showView->BoolValue();
        }
        else if (const std::string* text = aps->FindString("alert"))
            alertBody = *text;
        if (const NSNumber* number = aps->FindNumber("badge"))
            badge = number->IntValue();
        if (const std::string* sound = aps->FindString("sound"))
            soundName = *sound;
    }
}
