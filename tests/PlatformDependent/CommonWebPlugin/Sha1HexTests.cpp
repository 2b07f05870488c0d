/*
 * Checks the SHA-1 code in two ways. Sha1Hex is compared with known digests, which proves the
 * values themselves; the incremental Init, Update, Final calls are then compared only with each
 * other, which proves that cutting the input into pieces changes nothing.
 */
#include "PlatformDependent/CommonWebPlugin/Sha1Hex.h"

#include "Platform/CommonCrypto/Sha1Digest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(Sha1Hex, PublishedTestVectors)
{
    struct Case { const char* name; std::string input; const char* expected; };
    const Case cases[] = {
        { "empty", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709" },
        { "abc", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d" },
        { "two blocks of padding", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1" },
        { "896 bits", "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
          "a49b2446a02c645bf419f995b67091253a04a259" },
        { "million a", std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f" },
        { "fox", "The quick brown fox jumps over the lazy dog", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Sha1Hex(c.input.data(), c.input.size()), c.expected);
    }
}

// Every length around the padding boundaries, split at every point, gives the one-shot digest.
TEST(Sha1Digest, SplitUpdatesMatchOneShot)
{
    // 140 bytes reach past two 64-byte blocks, so the lengths cross the padding limits at 55/56
    // and 119/120 as well as the block ends at 64 and 128. As 31 and 53 share no factor, 53 bytes
    // in a row differ, so misplaced input shows.
    std::string data;
    for (int i = 0; i < 140; ++i)
        data.push_back(char('A' + (i * 31) % 53));

    for (size_t length = 0; length <= data.size(); ++length)
    {
        uint8_t whole[kSha1DigestLength];
        Sha1Context context;
        Sha1Init(context);
        Sha1Update(context, data.data(), length);
        Sha1Final(context, whole);
        for (size_t split = 0; split <= length; ++split)
        {
            uint8_t pieces[kSha1DigestLength];
            // The context has already been finalised, so it must be initialised again before
            // reuse.
            Sha1Init(context);
            Sha1Update(context, data.data(), split);
            // At split 0 or split == length one of the two updates is empty and must change
            // nothing.
            Sha1Update(context, data.data() + split, length - split);
            Sha1Final(context, pieces);
            ASSERT_EQ(std::memcmp(whole, pieces, kSha1DigestLength), 0) << "length " << length << " split " << split;
        }
    }
}
