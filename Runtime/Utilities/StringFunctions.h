#pragma once
// The engine's small text routines. Everything works on byte strings; case rules are ASCII only.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Characters and comparison
char ToLower(char c);
char ToUpper(char c);
// 0 when a and b are equal ignoring ASCII case; otherwise the difference (as unsigned bytes) of
// the first differing characters after lowering "A"-"Z".
int StrICmp(const char* a, const char* b);
// Exact byte comparisons.
bool BeginsWith(std::string_view text, std::string_view prefix);
bool EndsWith(std::string_view text, std::string_view suffix);

// Numbers
// The C library's decimal conversion to a long (leading white space, optional sign, digits).
long StringToInt(const char* text);
// Decimal text, formatted with "%i".
std::string IntToString(int value);
// An optional "+" or "-", decimal digits, then optionally "." and decimal digits; no exponent.
// consumedOut (may be null) receives the number of characters used; a "." without digits after
// it is still used.
float StringToFloat(const char* text, int* consumedOut = nullptr);
// Reads 2 * count characters of text as count bytes, the first of each pair the high nibble;
// digits "0"-"9" and letters "a"-"f". Returns false when text ends early or holds another
// character: the bytes from there on are 0.
bool HexToBytes(const char* text, int count, uint8_t* bytes);
// Packs an engine version such as "4.0.0r7" into 32 bits that order like the versions
// (0x04008007): major (two digits), minor, fix, release kind, revision (three digits).
uint32_t VersionStringToNumber(const char* text);

// Formatting and editing
// printf-style formatting; results longer than 10,239 characters are cut there.
std::string VFormatString(const char* format, va_list arguments);
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string ConcatCStrings(const char* a, const char* b);
// From position start on, replaces every occurrence of from by to; the search goes on after each
// inserted replacement. An empty from changes nothing.
void ReplaceString(std::string& text, const std::string& from, const std::string& to, size_t start = 0);
// The pieces of text[0, length) between occurrences of separator; empty pieces are left out.
std::vector<std::string> SplitString(const char* text, size_t length, char separator);
