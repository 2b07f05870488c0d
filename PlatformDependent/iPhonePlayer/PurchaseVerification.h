#pragma once
// The verification of an in-app purchase receipt by the game's purchase server: the request
// (GET <base>/sms/inapp.php?receipt=<Base64 receipt>&sandbox=<s>&user=<u>&gameid=<g>, every value
// percent-encoded) and the reading of its reply (a decimal integer; 0 means verified). The request
// goes over libcurl with certificate and host-name checks, synchronously on the calling thread.
// Nothing here logs the receipt, the user name or the URL.
#include <cstdint>
#include <string>
#include <vector>

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks): 4 * ceil(n / 3) characters.
std::string EncodeReceiptBase64(const uint8_t* bytes, size_t length);

// A URL query value (RFC 3986): letters, digits, "-", ".", "_" and "~" as they are, every other
// byte as "%" and two upper-case hex digits.
std::string PercentEncodeQueryValue(const std::string& value);

std::string BuildVerificationUrl(const std::string& base, const std::string& receiptBase64, const std::string& sandbox,
                                 const std::string& user, const std::string& gameID);

// The verdict of a reply: verified only for status 200 with a body whose leading integer (after
// white space, with an optional sign, at least one digit) is 0. An empty body, one that is not
// a number, or any other status is not verified.
enum class VerificationReply
{
    kVerified,
    kNotVerified,      // the server's number is not 0
    kNotANumber,
    kBadStatus,
};
VerificationReply ReadVerificationReply(long status, const std::string& body);

// The whole request's time limit, connecting included: a platform request's default.
const long kPurchaseVerificationTimeLimitSeconds = 60;

// Sends the request for the receipt to base (scheme, host, optional port) and reads the reply.
// False (not verified) for every failure: no base address, a connection or certificate failure,
// no whole answer within the time limit, a status other than 200, a reply that is not 0. Each
// failure other than the server's own "not verified" logs one warning, without the receipt, the
// user or the URL.
bool VerifyPurchaseReceipt(const std::string& base, const std::vector<uint8_t>& receipt, const std::string& sandbox,
                           const std::string& user, const std::string& gameID,
                           long timeLimitSeconds = kPurchaseVerificationTimeLimitSeconds);
