#pragma once
// SHA-1 digest of a byte range as 40 lowercase hexadecimal digits, first digest byte first.
// Names the download cache's folders.
#include <cstddef>
#include <string>

std::string Sha1Hex(const void* bytes, size_t length);
