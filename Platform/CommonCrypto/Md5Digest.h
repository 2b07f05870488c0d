#pragma once
// Stand-in for the platform's MD5 digest, over nettle's (the Debian package nettle-dev).
#include <cstddef>
#include <cstdint>

enum { kMd5DigestLength = 16 };

// Writes the 16-byte digest of the bytes, first byte first.
void Md5Digest(const void* bytes, size_t length, uint8_t digest[kMd5DigestLength]);

// The same digest of bytes given a piece at a time (a file read in blocks, say): Update with each
// piece in order, then Finish, which writes the digest and starts the stream over.
class Md5Stream
{
public:
    Md5Stream();
    void Update(const void* bytes, size_t length);
    void Finish(uint8_t digest[kMd5DigestLength]);

private:
    // nettle's md5_ctx, kept opaque here: 4 state words, the block count, a 64-byte block and
    // its fill (checked against the real size in Md5Digest.cpp).
    alignas(8) unsigned char m_Context[128];
};
