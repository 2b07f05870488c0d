#pragma once
// Stand-in for the main bundle's resource lookup and information dictionary, and for the default
// notification centre. The bundle is the application contents folder (ApplicationFolders.h); its
// information dictionary holds what the application's settings put there (nothing by default:
// this system has no property-list file). Main thread only.
#include <functional>
#include <string>
#include <vector>

// pathForResource:ofType: the file "<bundle>/<name>.<type>" when it exists, else empty.
std::string NSBundlePathForResource(const std::string& name, const std::string& type);

// The information dictionary's string and string-list values; empty when the key is absent.
std::string NSBundleGetInfoString(const std::string& key);
std::vector<std::string> NSBundleGetInfoArray(const std::string& key);
void NSBundleSetInfoString(const std::string& key, const std::string& value);
void NSBundleSetInfoArray(const std::string& key, const std::vector<std::string>& values);
void NSBundleClearInfo();

// The default notification centre: observers of a name hear every post of it with its object.
typedef std::function<void(const char* name, const void* object)> NSNotificationObserver;
int NSNotificationCenterAddObserver(const std::string& name, NSNotificationObserver observer);
void NSNotificationCenterRemoveObserver(int token);
void NSNotificationCenterPost(const char* name, const void* object);
