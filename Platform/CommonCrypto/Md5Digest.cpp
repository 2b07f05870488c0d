/*
 * Computes MD5 through nettle, either in one call over a whole buffer or in pieces through a
 * context kept on the heap.
 */
#include "Platform/CommonCrypto/Md5Digest.h"

#include <nettle/md5.h>

void Md5Digest(const void* bytes, size_t length, uint8_t digest[kMd5DigestLength])
{
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, length, static_cast<const uint8_t*>(bytes));
    md5_digest(&context, kMd5DigestLength, digest);
}

Md5Accumulator::Md5Accumulator() : m_Context(new md5_ctx)
{
    md5_init(m_Context.get());
}

// Defined here because unique_ptr needs the complete md5_ctx to delete it, and the header only
// declares that type.
Md5Accumulator::~Md5Accumulator() = default;

void Md5Accumulator::Add(const void* bytes, size_t length)
{
    md5_update(m_Context.get(), length, static_cast<const uint8_t*>(bytes));
}

void Md5Accumulator::Finish(uint8_t digest[kMd5DigestLength])
{
    md5_digest(m_Context.get(), kMd5DigestLength, digest);
}
