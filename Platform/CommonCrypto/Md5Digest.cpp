#include "Platform/CommonCrypto/Md5Digest.h"

#include <nettle/md5.h>

#include <new>

static_assert(sizeof(md5_ctx) <= 128 && alignof(md5_ctx) <= 8, "Md5Stream's context holds nettle's md5_ctx");

void Md5Digest(const void* bytes, size_t length, uint8_t digest[kMd5DigestLength])
{
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, length, static_cast<const uint8_t*>(bytes));
    md5_digest(&context, kMd5DigestLength, digest);
}

Md5Stream::Md5Stream()
{
    md5_init(new (m_Context) md5_ctx);
}

void Md5Stream::Update(const void* bytes, size_t length)
{
    md5_update(reinterpret_cast<md5_ctx*>(m_Context), length, static_cast<const uint8_t*>(bytes));
}

void Md5Stream::Finish(uint8_t digest[kMd5DigestLength])
{
    md5_digest(reinterpret_cast<md5_ctx*>(m_Context), kMd5DigestLength, digest);
}
