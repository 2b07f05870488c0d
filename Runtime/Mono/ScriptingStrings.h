#pragma once
// Text crossing between the engine (UTF-8) and managed code (UTF-16 strings). Conversions never
// fail: text the runtime refuses becomes the empty managed string, a null managed string the
// empty native string. The returned MonoString* is valid only during the calling native call.
#include "Runtime/Mono/ScriptingTypes.h"

#include <cstdint>
#include <string>

// New managed string from UTF-8 text; invalid UTF-8 or null gives a new empty string.
MonoString* ScriptingStringNew(const char* utf8);
MonoString* ScriptingStringNewFromStdString(const std::string& utf8);
// From the first byteCount bytes of a UTF-8 buffer.
MonoString* ScriptingStringNewLength(const char* utf8, int byteCount);
// From NUL-terminated UTF-16 text; null gives the empty string.
MonoString* ScriptingStringNewUTF16(const uint16_t* utf16);

// UTF-8 of a managed string; null gives "". Short ASCII strings (at most 256 units) are copied
// unit by unit without the runtime's conversion. Unpaired surrogates become U+FFFD.
std::string ScriptingStringToStdString(MonoString* text);
// The same for a string argument passed by reference to an internal call.
std::string ScriptingStringArgToStdString(MonoString* const* text);
// Length in UTF-16 units of a string passed by reference (no null check).
int ScriptingStringArgLength(MonoString* const* text);

// True when every unit is below 128.
bool ScriptingStringIsASCII(const uint16_t* units, int count);
