/*
 * Implements number conversions and an ordered dictionary. A number carries both an integer and a
 * floating form, filled in when it is made, and its kind decides which one IntValue reads. The
 * typed finders build on Find, which searches the entries from the front, and answer with pointers
 * into the dictionary's own storage.
 */
#include "Platform/Foundation/NSDictionary.h"

#include <cmath>
#include <limits>

NSNumber NSNumber::Real(double value)
{
    // NaN and the infinities keep 0 as their integer form.
    int64_t integer = 0;
    if (std::isfinite(value))
    {
        const double limit = 9.2233720368547748e18;   // 2^63
        // Casting a double outside the range of int64_t is undefined, so both ends are clamped
        // first.
        integer = value >= limit ? std::numeric_limits<int64_t>::max() : value <= -limit ? std::numeric_limits<int64_t>::min() : static_cast<int64_t>(value);
    }
    return NSNumber(kReal, integer, value);
}

int32_t NSNumber::IntValue() const
{
    if (m_Kind == kReal)
    {
        if (!std::isfinite(m_Real))
            return 0;
        if (m_Real >= 2147483647.0)
            return std::numeric_limits<int32_t>::max();
        if (m_Real <= -2147483648.0)
            return std::numeric_limits<int32_t>::min();
        return static_cast<int32_t>(m_Real);
    }
    // Only the low 32 bits are kept: 4294967297 gives 1, and 2147483648 gives -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(m_Integer)));
}

void NSDictionary::Set(const std::string& key, NSPropertyValue value)
{
    for (Entry& entry : m_Entries)
    {
        if (entry.first == key)
        {
            entry.second = std::move(value);
            return;
        }
    }
    m_Entries.emplace_back(key, std::move(value));
}

// The pointer may dangle after a later Set, since a new key can move the entries.
const NSPropertyValue* NSDictionary::Find(const std::string& key) const
{
    for (const Entry& entry : m_Entries)
    {
        if (entry.first == key)
            return &entry.second;
    }
    return nullptr;
}

const std::string* NSDictionary::FindString(const std::string& key) const
{
    const NSPropertyValue* value = Find(key);
    return value != nullptr ? std::get_if<std::string>(value) : nullptr;
}

const NSNumber* NSDictionary::FindNumber(const std::string& key) const
{
    const NSPropertyValue* value = Find(key);
    return value != nullptr ? std::get_if<NSNumber>(value) : nullptr;
}

const NSDictionary* NSDictionary::FindDictionary(const std::string& key) const
{
    const NSPropertyValue* value = Find(key);
    if (value == nullptr)
        return nullptr;
    const std::shared_ptr<const NSDictionary>* dictionary = std::get_if<std::shared_ptr<const NSDictionary>>(value);
    return dictionary != nullptr ? dictionary->get() : nullptr;
}
