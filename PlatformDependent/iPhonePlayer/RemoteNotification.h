#pragma once
// A received remote (push) notification, read from its payload dictionary.
#include <memory>
#include <string>

class NSDictionary;

struct RemoteNotification
{
    // Reads the payload's "aps" entry (alert text or dictionary with "body" and "show-view",
    // "badge", "sound"); every other top-level entry goes to the user info. Values of another
    // type than expected are skipped and leave the default.
    explicit RemoteNotification(const NSDictionary& payload);

    std::string alertBody;
    bool hasAction = true;
    int badge = 0;
    std::string soundName;
    // Every top-level payload entry other than "aps"; null when there is none.
    std::shared_ptr<NSDictionary> userInfo;
};
