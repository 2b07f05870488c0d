#include "Platform/CommonCrypto/Md5Digest.h"

#include <nettle/md5.h>

void Md5Digest(const void* bytes, size_t length, uint8_t digest[kMd5DigestLength])
{
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, length, static_cast<const uint8_t*>(bytes));
    md5_digest(&context, kMd5DigestLength, digest);
}
