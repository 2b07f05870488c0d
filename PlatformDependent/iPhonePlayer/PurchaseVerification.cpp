/*
 * Asks the purchase server about a receipt with one blocking GET request. VerifyPurchaseReceipt
 * encodes the receipt, builds the address, collects the reply through OnBody and has
 * ReadVerificationReply judge it. Only status 200 with the number zero gives true; all else gives
 * false, with a warning unless the server plainly answered another number.
 */
#include "PlatformDependent/iPhonePlayer/PurchaseVerification.h"

#include "Runtime/Utilities/Logging/Logging.h"

#include <curl/curl.h>

#include <cctype>
#include <mutex>

namespace
{
const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// A reply is one number: a longer one is no answer of the purchase server.
const size_t kMaxReplyBytes = 64 * 1024;

struct Reply
{
    std::string body;
    bool tooLong = false;
};

// libcurl calls this for each piece of the body, with the Reply set as CURLOPT_WRITEDATA.
// Returning a count other than the one received makes the transfer fail.
size_t OnBody(char* data, size_t size, size_t count, void* context)
{
    Reply& reply = *static_cast<Reply*>(context);
    const size_t bytes = size * count;
    // Tested before appending, so the body never exceeds 65536 bytes: with 65000 held, another
    // 1000 are refused.
    if (reply.body.size() + bytes > kMaxReplyBytes)
    {
        reply.tooLong = true;
        return 0;   // ends the transfer
    }
    reply.body.append(data, bytes);
    return bytes;
}
}

std::string EncodeReceiptBase64(const uint8_t* bytes, size_t length)
{
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((length + 2) / 3 * 4);
    for (size_t i = 0; i < length; i += 3)
    {
        const size_t left = length - i;
        // Missing bytes count as zero and their characters become "=". The two bytes 0x4D 0x61
        // form 0x4D6100, whose six-bit parts 19, 22 and 4 give "TWE=".
        const uint32_t group = (static_cast<uint32_t>(bytes[i]) << 16) | (left > 1 ? static_cast<uint32_t>(bytes[i + 1]) << 8 : 0u) |
                               (left > 2 ? static_cast<uint32_t>(bytes[i + 2]) : 0u);
        out += kBase64[(group >> 18) & 63];
        out += kBase64[(group >> 12) & 63];
        out += left > 1 ? kBase64[(group >> 6) & 63] : '=';
        out += left > 2 ? kBase64[group & 63] : '=';
    }
    return out;
}

std::string PercentEncodeQueryValue(const std::string& value)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size() * 3);
    for (unsigned char c : value)
    {
        // The range test is needed because isalnum follows the locale and may accept bytes from
        // 0x80 up, which have to be escaped.
        if (std::isalnum(c) != 0 && c < 0x80)
            out += static_cast<char>(c);
        else if (c == '-' || c == '.' || c == '_' || c == '~')
            out += static_cast<char>(c);
        else
        {
            // Base64's "+", "/" and "=" become "%2B", "%2F" and "%3D"; a bare "+" in a query is
            // commonly read as a space.
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string BuildVerificationUrl(const std::string& base, const std::string& receiptBase64, const std::string& sandbox,
                                 const std::string& user, const std::string& gameID)
{
    // The base goes in unescaped, since it carries the scheme and host. Each value is escaped, so
    // a "&" in a user name cannot begin another parameter.
    return base + "/sms/inapp.php?receipt=" + PercentEncodeQueryValue(receiptBase64) + "&sandbox=" + PercentEncodeQueryValue(sandbox) +
           "&user=" + PercentEncodeQueryValue(user) + "&gameid=" + PercentEncodeQueryValue(gameID);
}

VerificationReply ReadVerificationReply(long status, const std::string& body)
{
    if (status != 200)
        return VerificationReply::kBadStatus;
    size_t at = 0;
    while (at < body.size() && std::isspace(static_cast<unsigned char>(body[at])) != 0)
        ++at;
    if (at < body.size() && (body[at] == '+' || body[at] == '-'))
        ++at;
    const size_t digits = at;
    bool zero = true;
    while (at < body.size() && body[at] >= '0' && body[at] <= '9')
    {
        // Only whether all digits are zero is kept, not the value, so a long number cannot
        // overflow. " 000" and "-0" count as verified, "10" does not.
        zero = zero && body[at] == '0';
        ++at;
    }
    // No digit was passed: an empty body, a lone sign or a text such as "ok".
    if (at == digits)
        return VerificationReply::kNotANumber;
    return zero ? VerificationReply::kVerified : VerificationReply::kNotVerified;
}

bool VerifyPurchaseReceipt(const std::string& base, const std::vector<uint8_t>& receipt, const std::string& sandbox,
                           const std::string& user, const std::string& gameID, long timeLimitSeconds)
{
    if (base.empty())
    {
        WarningString("The purchase server's address is not set (the player's -purchase-server option): the purchase cannot be verified.");
        return false;
    }
    static std::once_flag once;
    // libcurl's global set-up has to precede the first handle; call_once makes simultaneous first
    // callers wait for it.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (curl == nullptr)
    {
        WarningString("Purchase verification failed: the transfer could not be set up.");
        return false;
    }
    const std::string url = BuildVerificationUrl(base, EncodeReceiptBase64(receipt.data(), receipt.size()), sandbox, user, gameID);
    Reply reply;
    // A plain GET, no body and no headers of our own (libcurl's "Accept" is left out too);
    // certificates and host names are checked. The request blocks the calling thread, so it ends
    // after the time limit even when a server accepts and never answers. Redirects are not
    // followed: the receipt goes only to the configured server.
    curl_slist* headers = curl_slist_append(nullptr, "Accept:");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its timeouts, which does not suit a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Covers the whole transfer, connecting included. To libcurl 0 means no limit, so a caller
    // that must not hang passes a positive number.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeLimitSeconds);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    // Read before the clean-up, as the answer belongs to the handle. The header list is freed only
    // afterwards because libcurl does not copy it.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);

    if (result != CURLE_OK)
    {
        // libcurl's text for the code only: its error buffer would name the host and port.
        WarningString(reply.tooLong ? std::string("Purchase verification failed: the server's reply is too long.")
                                    : std::string("Purchase verification failed: ") + curl_easy_strerror(result) + ".");
        return false;
    }
    switch (ReadVerificationReply(status, reply.body))
    {
    case VerificationReply::kVerified: return true;
    case VerificationReply::kNotVerified: return false;
    case VerificationReply::kNotANumber: WarningString("Purchase verification failed: the server's reply is not a number."); return false;
    case VerificationReply::kBadStatus: WarningString("Purchase verification failed: the server answered status " + std::to_string(status) + "."); return false;
    }
    return false;
}
