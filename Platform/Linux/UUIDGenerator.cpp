/*
 * Fills 16 bytes from getrandom, continuing after short or interrupted reads, then overwrites the
 * version and variant bits.
 */
#include "Platform/Linux/UUIDGenerator.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>

bool GenerateRandomUUID(unsigned char bytes[16])
{
    size_t filled = 0;
    while (filled < 16)
    {
        const ssize_t got = getrandom(bytes + filled, 16 - filled, 0);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            // Bytes from earlier rounds are cleared too, so a failure leaves no partly random
            // value.
            std::memset(bytes, 0, 16);
            return false;
        }
        filled += static_cast<size_t>(got);
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);   // version 4: random
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);   // RFC 4122 variant
    return true;
}
