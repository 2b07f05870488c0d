#pragma once
// Stand-in for the platform's message-digest service: SHA-1 in three steps (init, update, final).
// Plain C++, no state outside the context; any thread may use its own context.
#include <cstddef>
#include <cstdint>

enum { kSha1DigestLength = 20 };

struct Sha1Context
{
    uint32_t state[5];
    uint64_t totalBytes;     // bytes folded in so far
    uint8_t buffer[64];      // the unfinished 64-byte block
    size_t buffered;         // bytes held in buffer (0 ... 63)
};

void Sha1Init(Sha1Context& context);
void Sha1Update(Sha1Context& context, const void* bytes, size_t length);
// Writes the 20-byte digest, first byte first. The context must be initialised again for reuse.
void Sha1Final(Sha1Context& context, uint8_t digest[kSha1DigestLength]);
