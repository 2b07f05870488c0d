// Fuzz target: the purchase server's verification reply, and the encodings of the request. The
// input is two bytes of HTTP status (low byte first) and the reply body. The verdict must match
// strtoll's reading of the body (verified only for status 200 and a leading integer that is 0;
// no number at all is not verified); the body read as a receipt must encode to Base64 that
// decodes back to it, and read as a query value must percent-encode to unreserved characters
// and escapes that decode back to it.
#include "tests/Fuzz/FuzzSupport.h"

#include "PlatformDependent/iPhonePlayer/PurchaseVerification.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
    std::string DecodeBase64(const std::string& text)
    {
        static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        uint32_t bits = 0;
        int count = 0;
        for (char c : text)
        {
            if (c == '=')
                break;
            const char* at = std::strchr(kAlphabet, c);
            MIREL_FUZZ_CHECK(c != '\0' && at != nullptr, "Base64 holds a character outside its alphabet");
            bits = (bits << 6) | static_cast<uint32_t>(at - kAlphabet);
            count += 6;
            if (count >= 8)
            {
                count -= 8;
                out += static_cast<char>((bits >> count) & 0xFF);
            }
        }
        return out;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const long status = data[0] | (data[1] << 8);
    const std::string body(reinterpret_cast<const char*>(data) + 2, size - 2);

    // The oracle: strtoll on the text up to the first NUL byte, as a C string.
    const std::string text = body.substr(0, body.find('\0'));
    const char* start = text.c_str();
    while (*start == ' ' || (*start >= '\t' && *start <= '\r'))
        ++start;
    const char* digits = start + (*start == '+' || *start == '-');
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(start, &end, 10);
    const bool number = *digits >= '0' && *digits <= '9' && end != start;
    const VerificationReply expected = status != 200 ? VerificationReply::kBadStatus
                                       : !number     ? VerificationReply::kNotANumber
                                       : value == 0 && errno != ERANGE ? VerificationReply::kVerified
                                                                       : VerificationReply::kNotVerified;
    const VerificationReply reply = ReadVerificationReply(status, body);
    MIREL_FUZZ_CHECK(reply == expected, "the reply with status %ld reads as %d, strtoll says %d", status, static_cast<int>(reply),
                     static_cast<int>(expected));

    const std::string base64 = EncodeReceiptBase64(reinterpret_cast<const uint8_t*>(body.data()), body.size());
    MIREL_FUZZ_CHECK(base64.size() == (body.size() + 2) / 3 * 4, "%zu bytes encode to %zu characters", body.size(), base64.size());
    MIREL_FUZZ_CHECK(DecodeBase64(base64) == body, "the Base64 does not decode to the receipt");

    const std::string encoded = PercentEncodeQueryValue(body);
    std::string decoded;
    for (size_t i = 0; i < encoded.size(); ++i)
    {
        const char c = encoded[i];
        if (c == '%')
        {
            MIREL_FUZZ_CHECK(i + 2 < encoded.size(), "a cut escape");
            decoded += static_cast<char>(std::strtoul(encoded.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
            continue;
        }
        MIREL_FUZZ_CHECK((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (c != '\0' && std::strchr("-._~", c) != nullptr),
                         "a reserved character travels unencoded: 0x%02x", static_cast<unsigned char>(c));
        decoded += c;
    }
    MIREL_FUZZ_CHECK(decoded == body, "the percent-encoding does not decode to the value");
    return 0;
}
