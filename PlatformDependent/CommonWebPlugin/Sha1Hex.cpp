/*
 * Hashes the range in one pass, then spells each digest byte as two digits, high nibble first, so
 * 0x0A becomes "0a" and keeps its leading zero.
 */
#include "PlatformDependent/CommonWebPlugin/Sha1Hex.h"

#include "Platform/CommonCrypto/Sha1Digest.h"

std::string Sha1Hex(const void* bytes, size_t length)
{
    Sha1Context context;
    Sha1Init(context);
    Sha1Update(context, bytes, length);
    uint8_t digest[kSha1DigestLength];
    Sha1Final(context, digest);

    static const char kDigits[] = "0123456789abcdef";
    std::string hex(2 * kSha1DigestLength, '0');
    for (int i = 0; i < kSha1DigestLength; ++i)
    {
        hex[2 * i] = kDigits[digest[i] >> 4];
        hex[2 * i + 1] = kDigits[digest[i] & 0xF];
    }
    return hex;
}
