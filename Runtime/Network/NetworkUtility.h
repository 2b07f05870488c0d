#pragma once
// Small utilities of multiplayer networking: log lines governed by the network manager's debug
// level, the broadcast of network events to scripts, the master server's address and the
// device's IPv4 addresses. Main thread only.
#include <cstddef>

class MessageIdentifier;
class NetworkManager;
struct SystemAddress;
struct ifaddrs;

// printf-style lines (at most 10240 bytes) logged with the manager's instance ID; nothing at all
// without a manager. Info: debug level above 0; full: above 1 (both plain log lines). Warning:
// level 0 or more, as an error.
void NetworkLogInfo(NetworkManager* manager, const char* format, ...) __attribute__((format(printf, 2, 3)));
void NetworkLogFull(NetworkManager* manager, const char* format, ...) __attribute__((format(printf, 2, 3)));
void NetworkLogWarning(NetworkManager* manager, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The engine message with an int parameter to every game object active in the hierarchy.
void SendNetworkMessageToAll(const MessageIdentifier& message, int value);
// Called with every message SendNetworkMessageToAll sends, before it is sent (tests; null: none).
typedef void (*NetworkMessageObserver)(const MessageIdentifier& message, int value);
void SetNetworkMessageObserver(NetworkMessageObserver observer);

// With address already set (non-zero), 1 and no lookup. Otherwise looks hostName up (first
// IPv4 address) into address: 1 when it resolved. 0 on failure, logged: an empty hostName is
// the unset setting (the player's -master-server option); the address is then left unset.
int ResolveMasterServerAddress(SystemAddress& address, const char* hostName);

// The device's IPv4 addresses other than 127.0.0.1 as dotted texts, into at most 10 slots of 16
// bytes (the buffer is zeroed first); answers how many were written.
constexpr int kMaxInterfaceAddresses = 10;
constexpr int kInterfaceAddressLength = 16;
int GetInterfaceAddresses(char buffer[kMaxInterfaceAddresses][kInterfaceAddressLength]);

// The platform call that lists the interfaces (getifaddrs and freeifaddrs unless a test gives
// its own list; null restores them).
typedef int (*InterfaceListFunction)(ifaddrs** list);
typedef void (*InterfaceListRelease)(ifaddrs* list);
void SetInterfaceListFunctions(InterfaceListFunction list, InterfaceListRelease release);
