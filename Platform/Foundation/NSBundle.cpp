/*
 * Looks up resource files on disk, and keeps an information dictionary and a list of notification
 * observers in memory. Strings and arrays live in separate maps, so one key can hold both. Adding
 * an observer hands out a token, which is the only way to remove it again; a post calls the
 * matching observers directly, in the order they were added, before it returns.
 */
#include "Platform/Foundation/NSBundle.h"

#include "Platform/Foundation/ApplicationFolders.h"

#include <map>
#include <sys/stat.h>

namespace
{
std::map<std::string, std::string> s_InfoStrings;
std::map<std::string, std::vector<std::string>> s_InfoArrays;

struct Observer
{
    int token;
    std::string name;
    NSNotificationObserver observer;
};
std::vector<Observer> s_Observers;
int s_NextToken = 1;
}

std::string NSBundlePathForResource(const std::string& name, const std::string& type)
{
    // Name "Data/level" and type "txt" give "<contents>/Data/level.txt"; an empty type adds no
    // dot.
    const std::string path = GetApplicationContentsPath() + "/" + name + (type.empty() ? "" : "." + type);
    struct stat info;
    // A directory of that name counts as missing.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? path : std::string();
}

std::string NSBundleGetInfoString(const std::string& key)
{
    std::map<std::string, std::string>::const_iterator found = s_InfoStrings.find(key);
    return found != s_InfoStrings.end() ? found->second : std::string();
}

std::vector<std::string> NSBundleGetInfoArray(const std::string& key)
{
    std::map<std::string, std::vector<std::string>>::const_iterator found = s_InfoArrays.find(key);
    return found != s_InfoArrays.end() ? found->second : std::vector<std::string>();
}

void NSBundleSetInfoString(const std::string& key, const std::string& value) { s_InfoStrings[key] = value; }
void NSBundleSetInfoArray(const std::string& key, const std::vector<std::string>& values) { s_InfoArrays[key] = values; }

void NSBundleClearInfo()
{
    s_InfoStrings.clear();
    s_InfoArrays.clear();
}

int NSNotificationCenterAddObserver(const std::string& name, NSNotificationObserver observer)
{
    s_Observers.push_back(Observer{s_NextToken, name, std::move(observer)});
    // Tokens count up from 1 and are not handed out again after a removal, so removing with an old
    // token does nothing.
    return s_NextToken++;
}

void NSNotificationCenterRemoveObserver(int token)
{
    for (size_t i = 0; i < s_Observers.size(); ++i)
        if (s_Observers[i].token == token)
        {
            s_Observers.erase(s_Observers.begin() + static_cast<long>(i));
            return;
        }
}

void NSNotificationCenterPost(const char* name, const void* object)
{
    // Observers may remove themselves while they hear the post.
    const std::vector<Observer> observers = s_Observers;
    // The loop runs over the copy: an observer removed during the post is still called this time,
    // and one added is first called at the next post.
    for (const Observer& observer : observers)
        if (observer.name == name)
            observer.observer(name, object);
}
