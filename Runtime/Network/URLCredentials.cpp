#include "Runtime/Network/URLCredentials.h"

std::string TakeURLCredentials(const std::string& url, std::string& user, std::string& passwd)
{
    user.clear();
    passwd.clear();
    const size_t scheme = url.find("://");
    const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t authorityEnd = url.find_first_of("/?#", start);
    const size_t at = url.find('@', start);
    if (at == std::string::npos || (authorityEnd != std::string::npos && at > authorityEnd))
        return url;
    const std::string userInfo = url.substr(start, at - start);
    const size_t colon = userInfo.find(':');
    user = userInfo.substr(0, colon).substr(0, kMaxURLCredentialLength);
    if (colon != std::string::npos)
        passwd = userInfo.substr(colon + 1).substr(0, kMaxURLCredentialLength);
    return url.substr(0, start) + url.substr(at + 1);
}
