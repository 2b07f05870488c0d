/*
 * Allocates, copies and frees the units behind UTF16String. Early returns in the constructors rely
 * on the member defaults, which already form the empty string. Copying and destruction both
 * release through FreeOwned, where m_Owns alone decides whether memory is freed.
 */
#include "Runtime/IMGUI/TextUtil.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/UTF8.h"

#include <cstring>

namespace
{
    uint16_t* AllocateUnits(int count)
    {
        return static_cast<uint16_t*>(MallocAlignedWithLabel(sizeof(uint16_t) * static_cast<size_t>(count), 16, kMemUTF16String, 0, __FILE__, __LINE__));
    }
}

UTF16String::UTF16String(const char* utf8)
{
    // The cap of 1073741823 bytes keeps the int casts in range; longer text reads as empty.
    const size_t bytes = utf8 != nullptr ? std::strlen(utf8) : 0;
    if (bytes == 0 || bytes > static_cast<size_t>(INT32_MAX / 2))
        return;
    // Sized by bytes, not units: a lone "é" takes two units of storage and ends with length 1.
    m_Text = AllocateUnits(static_cast<int>(bytes));
    m_Owns = true;
    int written = 0;
    // An invalid sequence reports 0 units written: the string stays owned and reads as empty.
    UTF8ToUTF16(utf8, static_cast<int>(bytes), m_Text, &written);
    m_Length = written;
}

UTF16String::UTF16String(const uint16_t* units, int length)
{
    if (units == nullptr || length <= 0)
        return;
    m_Text = AllocateUnits(length);
    std::memcpy(m_Text, units, sizeof(uint16_t) * static_cast<size_t>(length));
    m_Length = length;
    m_Owns = true;
}

UTF16String::UTF16String(const UTF16String& other)
{
    CopyFrom(other);
}

void UTF16String::CopyFrom(const UTF16String& other)
{
    // Without this check, FreeOwned would destroy the source before it is copied.
    if (this == &other)
        return;
    FreeOwned();
    if (other.IsEmpty())
        return;
    m_Text = AllocateUnits(other.m_Length);
    std::memcpy(m_Text, other.m_Text, sizeof(uint16_t) * static_cast<size_t>(other.m_Length));
    m_Length = other.m_Length;
    // Owned even when the source only borrows, so the copy can outlive the script string.
    m_Owns = true;
}

void UTF16String::FreeOwned()
{
    if (m_Owns)
        FreeWithLabel(m_Text, kMemUTF16String);
    Clear();
}
