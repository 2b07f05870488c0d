#pragma once
// UTF-8 to UTF-16 conversion, lenient: surrogate code points and code points above U+10FFFF
// become U+FFFD; overlong forms and malformed sequences fail the conversion.
#include <cstddef>
#include <cstdint>
#include <string>

template<class T> class dynamic_array;

// Converts up to length bytes into at most length units. Returns false (countOut 0) for an
// illegal sequence; otherwise true with countOut the units written. A sequence cut off by the
// end of the input ends the conversion without failing it.
bool UTF8ToUTF16(const char* bytes, int length, uint16_t* units, int* countOut);

// Whether the length bytes are well-formed UTF-8 to the end: no illegal, overlong or surrogate
// sequence, nothing above U+10FFFF, no sequence cut off by the end.
bool IsValidUTF8(const char* bytes, size_t length);

// Converts text into array (sized to the units written; empty on failure).
bool UTF8StringToUTF16Array(const std::string& text, dynamic_array<uint16_t>& array);
