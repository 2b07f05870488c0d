/*
 * Converts IPv4 addresses between the host-order integer of SystemAddress, dotted text and host
 * names. The socket library works in network order, so SetAddress swaps the bytes, while ToString
 * takes the integer apart with shifts, highest byte first.
 */
#include "Platform/RakNet/RakNetTypes.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstdio>

const SystemAddress UNASSIGNED_SYSTEM_ADDRESS {0xFFFFFFFFu, 0xFFFF};

std::string SystemAddress::ToString(bool withPort) const
{
    char text[32];
    if (withPort)
        std::snprintf(text, sizeof(text), "%u.%u.%u.%u:%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                      address & 0xFF, port);
    else
        std::snprintf(text, sizeof(text), "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                      address & 0xFF);
    return text;
}

bool SystemAddress::SetAddress(const char* dotted)
{
    in_addr parsed {};
    if (dotted == nullptr || inet_pton(AF_INET, dotted, &parsed) != 1)
        return false;
    address = ntohl(parsed.s_addr);
    return true;
}

bool DomainNameToIP(const char* hostName, std::string& dotted)
{
    if (hostName == nullptr || hostName[0] == '\0')
        return false;
    addrinfo hints {};
    // Asking for IPv4 only is what makes the sockaddr_in cast below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(hostName, nullptr, &hints, &found) != 0 || found == nullptr)
        return false;
    char text[INET_ADDRSTRLEN] = {};
    const bool ok = inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof(text)) != nullptr;
    freeaddrinfo(found);
    if (ok)
        dotted = text;
    return ok;
}
