#pragma once
// Stand-in for the platform's MD5 digest, over nettle's (the Debian package nettle-dev).
#include <cstddef>
#include <cstdint>
#include <memory>

enum { kMd5DigestLength = 16 };

// Writes the 16-byte digest of the bytes, first byte first.
void Md5Digest(const void* bytes, size_t length, uint8_t digest[kMd5DigestLength]);

struct md5_ctx;

// The digest of bytes given in pieces: the same digest as Md5Digest over them all.
class Md5Accumulator
{
public:
    Md5Accumulator();
    ~Md5Accumulator();
    Md5Accumulator(const Md5Accumulator&) = delete;
    Md5Accumulator& operator=(const Md5Accumulator&) = delete;

    void Add(const void* bytes, size_t length);
    // Writes the digest of everything added; the accumulator then starts over.
    void Finish(uint8_t digest[kMd5DigestLength]);

private:
    std::unique_ptr<md5_ctx> m_Context;
};
