#pragma once
// Stand-in for the property-list objects the platform hands over in notifications and errors:
// number objects (a boolean, an integer or a floating value), texts, and dictionaries that keep
// their keys in the order they were set. Values are immutable once stored; a dictionary shares
// its nested dictionaries (copying one copies the references). Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// NSNumber: answers boolValue / intValue whatever it was made from.
class NSNumber
{
public:
    enum Kind
    {
        kBool,
        kInteger,
        kReal,
    };
    static NSNumber Bool(bool value) { return NSNumber(kBool, value ? 1 : 0, value ? 1.0 : 0.0); }
    static NSNumber Integer(int64_t value) { return NSNumber(kInteger, value, static_cast<double>(value)); }
    static NSNumber Real(double value);

    Kind GetKind() const { return m_Kind; }
    bool BoolValue() const { return m_Kind == kReal ? m_Real != 0.0 : m_Integer != 0; }
    // Cut to 32 bits as intValue does; a real value is truncated toward zero (clamped when out of range).
    int32_t IntValue() const;
    int64_t LongLongValue() const { return m_Integer; }
    double DoubleValue() const { return m_Real; }
    bool operator==(const NSNumber& other) const { return m_Kind == other.m_Kind && m_Integer == other.m_Integer && m_Real == other.m_Real; }

private:
    NSNumber(Kind kind, int64_t integer, double real) : m_Kind(kind), m_Integer(integer), m_Real(real) {}
    Kind m_Kind;
    int64_t m_Integer;
    double m_Real;
};

class NSDictionary;
// One value of a dictionary: nothing (a missing key), a text, a number or a dictionary.
using NSPropertyValue = std::variant<std::monostate, std::string, NSNumber, std::shared_ptr<const NSDictionary>>;

class NSDictionary
{
public:
    using Entry = std::pair<std::string, NSPropertyValue>;

    // Sets a key's value; a new key goes last, an existing one keeps its place.
    void Set(const std::string& key, NSPropertyValue value);
    // The value of a key, or null when the key is missing.
    const NSPropertyValue* Find(const std::string& key) const;
    // Typed reads: null when the key is missing or holds another type.
    const std::string* FindString(const std::string& key) const;
    const NSNumber* FindNumber(const std::string& key) const;
    const NSDictionary* FindDictionary(const std::string& key) const;

    const std::vector<Entry>& GetEntries() const { return m_Entries; }
    size_t GetCount() const { return m_Entries.size(); }

private:
    std::vector<Entry> m_Entries;
};

// NSError as far as the engine reads it: the code, the domain, and the localized texts, which an
// error may lack.
struct NSError
{
    int32_t code = 0;
    std::string domain;
    bool hasLocalizedDescription = false;
    std::string localizedDescription;
    bool hasLocalizedFailureReason = false;
    std::string localizedFailureReason;
};
