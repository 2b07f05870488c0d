#pragma once
// CRC-32 of IEEE 802.3 and zlib (reflected polynomial 0x04C11DB7, initial value 0xFFFFFFFF,
// final complement), in three steps so that data arriving in pieces can be folded in as it comes:
//   UInt32 state = CrcInit(); state = CrcUpdate(state, bytes, n); ... ; UInt32 crc = CrcFinish(state);
// Thread-safe: the state is the caller's, the table is built once.
#include <cstddef>
#include <cstdint>

inline uint32_t CrcInit() { return 0xFFFFFFFFu; }
// Folds length bytes into state and returns the new state.
uint32_t CrcUpdate(uint32_t state, const void* bytes, size_t length);
inline uint32_t CrcFinish(uint32_t state) { return ~state; }
