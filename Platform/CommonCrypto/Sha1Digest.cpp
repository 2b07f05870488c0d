/*
 * Computes SHA-1 step by step in a context the caller owns. Whole 64-byte blocks are compressed
 * straight from the caller's memory, while leftovers wait in the context's buffer until later
 * input completes them. The final step sends the padding and the message length through the same
 * update path, then writes the five state words big-endian.
 */
#include "Platform/CommonCrypto/Sha1Digest.h"

#include <cstring>

namespace
{
    inline uint32_t RotateLeft(uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

    void ProcessBlock(uint32_t state[5], const uint8_t block[64])
    {
        uint32_t w[80];
        for (int i = 0; i < 16; ++i)
            w[i] = (uint32_t(block[4 * i]) << 24) | (uint32_t(block[4 * i + 1]) << 16) | (uint32_t(block[4 * i + 2]) << 8) | uint32_t(block[4 * i + 3]);
        for (int i = 16; i < 80; ++i)
            w[i] = RotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

        uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
        for (int i = 0; i < 80; ++i)
        {
            uint32_t f, k;
            if (i < 20) { f = (b & c) | (~b & d); k = 0x5A827999; }
            else if (i < 40) { f = b ^ c ^ d; k = 0x6ED9EBA1; }
            else if (i < 60) { f = (b & c) | (b & d) | (c & d); k = 0x8F1BBCDC; }
            else { f = b ^ c ^ d; k = 0xCA62C1D6; }
            const uint32_t next = RotateLeft(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = RotateLeft(b, 30);
            b = a;
            a = next;
        }
        // Adding to the old state, instead of replacing it, chains this block's result to those of
        // the blocks before it.
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
    }
}

void Sha1Init(Sha1Context& context)
{
    context.state[0] = 0x67452301;
    context.state[1] = 0xEFCDAB89;
    context.state[2] = 0x98BADCFE;
    context.state[3] = 0x10325476;
    context.state[4] = 0xC3D2E1F0;
    context.totalBytes = 0;
    context.buffered = 0;
}

void Sha1Update(Sha1Context& context, const void* bytes, size_t length)
{
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    context.totalBytes += length;
    if (context.buffered != 0)
    {
        // Tops up the partial block first: with 60 bytes held and 10 arriving, 4 complete the
        // block and 6 go on to the code below.
        const size_t take = length < 64 - context.buffered ? length : 64 - context.buffered;
        std::memcpy(context.buffer + context.buffered, in, take);
        context.buffered += take;
        in += take;
        length -= take;
        if (context.buffered < 64)
            return;
        ProcessBlock(context.state, context.buffer);
        context.buffered = 0;
    }
    for (; length >= 64; in += 64, length -= 64)
        ProcessBlock(context.state, in);
    if (length != 0)
    {
        std::memcpy(context.buffer, in, length);
        context.buffered = length;
    }
}

void Sha1Final(Sha1Context& context, uint8_t digest[kSha1DigestLength])
{
    // Padding: one 1 bit, zeros up to 56 bytes into the block, then the bit length big-endian.
    const uint64_t bitLength = context.totalBytes * 8;
    uint8_t padding[72] = { 0x80 };
    // Leaves exactly 8 bytes of a block for the length. With 3 bytes held the padding is 53 (3 +
    // 53 + 8 = 64); with 56 held the length no longer fits, so it is 64 and runs into a second
    // block (56 + 64 + 8 = 128).
    const size_t padLength = context.buffered < 56 ? 56 - context.buffered : 120 - context.buffered;
    uint8_t lengthBytes[8];
    for (int i = 0; i < 8; ++i)
        lengthBytes[i] = uint8_t(bitLength >> (56 - 8 * i));
    // Both updates raise totalBytes too, which is why bitLength is computed before them.
    Sha1Update(context, padding, padLength);
    Sha1Update(context, lengthBytes, 8);

    for (int i = 0; i < 5; ++i)
    {
        digest[4 * i] = uint8_t(context.state[i] >> 24);
        digest[4 * i + 1] = uint8_t(context.state[i] >> 16);
        digest[4 * i + 2] = uint8_t(context.state[i] >> 8);
        digest[4 * i + 3] = uint8_t(context.state[i]);
    }
}
