#pragma once
// Stand-in for the BSD calls that read an interface's hardware address: the index of an interface
// by name (if_nametoindex) and its link-layer record from the interface list (sysctl, in two
// calls: the first for the size). Answered from the Linux interfaces. Any thread.
#include <cstddef>
#include <cstdint>

// The interface's index, 0 when there is none. Linux has no "en0" as a rule: unless an interface
// is called so, "en0" stands for the first other interface by name (loopback excepted) with a
// 6-byte hardware address that is not all zeros.
unsigned NetInterfaceIndex(const char* name);

// The link-layer record of interface index: its 6-byte hardware address. With buffer null, size
// receives the record's size; otherwise up to *size bytes are written and *size is set to what
// was written. False when the interface has no such record (or, with a buffer, it is too small).
bool NetInterfaceLinkRecord(unsigned index, void* buffer, size_t* size);
constexpr size_t kNetInterfaceLinkRecordSize = 6;
