#pragma once
// Stand-in for the platform's MD5 digest, over nettle's (the Debian package nettle-dev).
#include <cstddef>
#include <cstdint>

enum { kMd5DigestLength = 16 };

// Writes the 16-byte digest of the bytes, first byte first.
void Md5Digest(const void* bytes, size_t length, uint8_t digest[kMd5DigestLength]);
