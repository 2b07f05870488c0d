#pragma once
// The user name and password a script may put into a download's URL
// ("http://user:password@host/..."): taken out of the URL, which is then requested without them,
// and kept to answer the server's authentication.
#include <cstddef>
#include <string>

// The longest user name and password kept, in bytes.
constexpr size_t kMaxURLCredentialLength = 255;

// The URL without "user:password@" when an "@" comes before the end of the host (the first "/",
// "?" or "#" after "://", or after the start without a scheme); the URL unchanged otherwise (an
// "@" in the path or the query is no user name). user gets the text before the first ":", passwd
// the rest; each cut to kMaxURLCredentialLength; both empty when there are none.
std::string TakeURLCredentials(const std::string& url, std::string& user, std::string& passwd);
