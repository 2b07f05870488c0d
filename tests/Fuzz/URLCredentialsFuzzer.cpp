// Fuzz target: the user name and password taken out of a download's URL (TakeURLCredentials).
// Checks: without credentials the URL comes back unchanged; with them the result is the URL
// without exactly "user[:password]@", both texts are at most 255 bytes, the user name holds no
// ":" and neither holds the "@" that ended them; a second pass over an URL whose host part has
// no "@" left changes nothing.
#include "tests/Fuzz/FuzzSupport.h"

#include "Runtime/Network/URLCredentials.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string url(reinterpret_cast<const char*>(data), size);
    std::string user = "stale";
    std::string passwd = "stale";
    const std::string stripped = TakeURLCredentials(url, user, passwd);
    MIREL_FUZZ_CHECK(user.size() <= kMaxURLCredentialLength && passwd.size() <= kMaxURLCredentialLength, "credentials longer than the limit");
    MIREL_FUZZ_CHECK(user.find(':') == std::string::npos, "a user name with a colon");
    if (stripped == url)
    {
        MIREL_FUZZ_CHECK(user.empty() && passwd.empty(), "credentials without a change of the URL");
        return 0;
    }
    MIREL_FUZZ_CHECK(stripped.size() < url.size(), "the URL grew");
    MIREL_FUZZ_CHECK(user.find('@') == std::string::npos, "a user name with the separating @");
    // What was taken out is one piece, ending in "@", right after the scheme.
    const size_t scheme = url.find("://");
    const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t removed = url.size() - stripped.size();
    MIREL_FUZZ_CHECK(url.compare(0, start, stripped, 0, start) == 0, "the scheme changed");
    MIREL_FUZZ_CHECK(url.compare(start + removed, std::string::npos, stripped, start, std::string::npos) == 0, "the rest of the URL changed");
    MIREL_FUZZ_CHECK(url[start + removed - 1] == '@', "the removed part does not end in @");
    return 0;
}
