/*
 * Shared helpers for the networking code: levelled logging, script events, master server lookup
 * and listing of local IPv4 addresses. The three log functions differ only in the level and mode
 * they pass to one common routine. The observer and the interface-listing functions are file-wide
 * pointers that can be swapped at run time, and a swap affects all later calls.
 */
#include "Runtime/Network/NetworkUtility.h"

#include "Platform/RakNet/RakNetTypes.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
    constexpr size_t kMaxLogLength = 10240;

    NetworkMessageObserver s_Observer = nullptr;
    InterfaceListFunction s_ListInterfaces = &getifaddrs;
    InterfaceListRelease s_ReleaseInterfaces = &freeifaddrs;

    // Drops the line when the manager's level is below the minimum. At level 0 a warning (minimum
    // 0) passes while an info line (minimum 1) does not; at -1 all three kinds are dropped. The
    // caller starts and ends the argument list.
    void LogNetworkLine(NetworkManager* manager, int minimumLevel, int mode, const char* format, va_list arguments)
    {
        if (manager == nullptr || manager->GetDebugLevel() < minimumLevel)
            return;
        char text[kMaxLogLength];
        // Longer text is cut to 10239 characters plus the terminator.
        std::vsnprintf(text, sizeof(text), format, arguments);
        LogMessage(text, 0, __FILE__, __LINE__, mode, manager->GetInstanceID(), 0);
    }
}

void NetworkLogInfo(NetworkManager* manager, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    LogNetworkLine(manager, 1, kLogModeInfo, format, arguments);
    va_end(arguments);
}

void NetworkLogFull(NetworkManager* manager, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    LogNetworkLine(manager, 2, kLogModeInfo, format, arguments);
    va_end(arguments);
}

void NetworkLogWarning(NetworkManager* manager, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    LogNetworkLine(manager, 0, kLogModeError, format, arguments);
    va_end(arguments);
}

void SendNetworkMessageToAll(const MessageIdentifier& message, int value)
{
    // The observer runs before the message goes out, so it sees the event ahead of the receivers.
    if (s_Observer != nullptr)
        s_Observer(message, value);
    MessageData data;
    data.SetInt(value);
    SendMessageToEveryone(message, data);
}

void SetNetworkMessageObserver(NetworkMessageObserver observer)
{
    s_Observer = observer;
}

int ResolveMasterServerAddress(SystemAddress& address, const char* hostName)
{
    // A non-zero address counts as resolved and skips the lookup, so a new host name takes effect
    // only once the address is back at 0.
    if (address.address != 0)
        return 1;
    if (hostName == nullptr || hostName[0] == '\0')
    {
        ErrorString("The master server's host is not set (the player's -master-server option): nothing is sent to a master server.");
        return 0;
    }
    std::string dotted;
    // Working on a copy leaves the caller's address at 0 when the lookup fails, so the next call
    // tries again.
    SystemAddress resolved = address;
    if (!DomainNameToIP(hostName, dotted) || !resolved.SetAddress(dotted.c_str()))
    {
        ErrorString("Cannot resolve master server address, you must be connected to the internet before using it or set the address to something accessible to you.");
        return 0;
    }
    address = resolved;
    return 1;
}

int GetInterfaceAddresses(char buffer[kMaxInterfaceAddresses][kInterfaceAddressLength])
{
    // Clearing everything first makes the slots past the returned count read as empty strings.
    std::memset(buffer, 0, kMaxInterfaceAddresses * kInterfaceAddressLength);
    ifaddrs* list = nullptr;
    if (s_ListInterfaces(&list) != 0)
    {
        ErrorString(FormatString("Error getting interface addresses: %s", std::strerror(errno)));
        return 0;
    }
    int count = 0;
    for (ifaddrs* entry = list; entry != nullptr && count < kMaxInterfaceAddresses; entry = entry->ifa_next)
    {
        // The system may list an interface without an address, so the null test must come before
        // the family is read.
        if ((entry->ifa_flags & IFF_UP) == 0 || entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        const sockaddr_in* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, buffer[count], kInterfaceAddressLength) == nullptr)
        {
            LogString(FormatString("%s: inet_ntop failed!\n", entry->ifa_name != nullptr ? entry->ifa_name : ""));
            continue;
        }
        // The loopback address takes no slot: the next address overwrites it.
        if (std::strcmp(buffer[count], "127.0.0.1") == 0)
        {
            std::memset(buffer[count], 0, kInterfaceAddressLength);
            continue;
        }
        ++count;
    }
    // Reached also when the buffer filled up early, so the whole list is released either way.
    if (list != nullptr)
        s_ReleaseInterfaces(list);
    return count;
}

// Null restores the system function for that pointer alone. The two must match, since release
// receives the list that the other one allocated.
void SetInterfaceListFunctions(InterfaceListFunction list, InterfaceListRelease release)
{
    s_ListInterfaces = list != nullptr ? list : &getifaddrs;
    s_ReleaseInterfaces = release != nullptr ? release : &freeifaddrs;
}
