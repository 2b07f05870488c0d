// Fuzz target: a remote notification's payload, a dictionary from the network, read into its
// record. The input describes the dictionary: entries of (key, value) until a 0 byte or the end;
// a key byte below 8 names one of the payload's own keys ("aps", "alert", "body", "show-view",
// "badge", "sound", "room", "from"), else (byte - 8) bytes of text follow; a value byte picks the
// type (1 text with a length byte, 2 integer of 8 bytes, 3 boolean, 4 real of 8 bytes, 5 nested
// dictionary, anything else nothing). The record must match what a reader that checks each
// value's type expects: wrongly typed values leave the defaults, the user info holds every other
// top-level key.
#include "tests/Fuzz/FuzzSupport.h"

#include "Platform/Foundation/NSDictionary.h"
#include "PlatformDependent/iPhonePlayer/RemoteNotification.h"

#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace
{
    const char* const kKeys[] = {"aps", "alert", "body", "show-view", "badge", "sound", "room", "from"};

    struct Reader
    {
        const uint8_t* data;
        size_t size;
        size_t at = 0;
        bool Byte(uint8_t& out)
        {
            if (at >= size)
                return false;
            out = data[at++];
            return true;
        }
        bool Bytes(void* out, size_t count)
        {
            if (size - at < count)
                return false;
            std::memcpy(out, data + at, count);
            at += count;
            return true;
        }
    };

    std::shared_ptr<NSDictionary> ReadDictionary(Reader& reader, int depth)
    {
        auto dictionary = std::make_shared<NSDictionary>();
        uint8_t keyByte = 0;
        while (reader.Byte(keyByte) && keyByte != 0xFF)
        {
            std::string key;
            if (keyByte < 8)
                key = kKeys[keyByte];
            else
            {
                key.resize(keyByte - 8);
                if (!reader.Bytes(key.data(), key.size()))
                    break;
            }
            uint8_t type = 0;
            if (!reader.Byte(type))
                break;
            NSPropertyValue value;
            switch (type)
            {
            case 1:
            {
                uint8_t length = 0;
                std::string text;
                if (reader.Byte(length))
                {
                    text.resize(length);
                    if (!reader.Bytes(text.data(), text.size()))
                        text.clear();
                }
                value = text;
                break;
            }
            case 2:
            {
                int64_t integer = 0;
                reader.Bytes(&integer, sizeof(integer));
                value = NSNumber::Integer(integer);
                break;
            }
            case 3:
            {
                uint8_t flag = 0;
                reader.Byte(flag);
                value = NSNumber::Bool(flag != 0);
                break;
            }
            case 4:
            {
                double real = 0.0;
                reader.Bytes(&real, sizeof(real));
                value = NSNumber::Real(real);
                break;
            }
            case 5:
                if (depth < 6)
                    value = std::shared_ptr<const NSDictionary>(ReadDictionary(reader, depth + 1));
                break;
            default:
                break;
            }
            dictionary->Set(key, value);
        }
        return dictionary;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader reader{data, size};
    const std::shared_ptr<NSDictionary> payload = ReadDictionary(reader, 0);
    const RemoteNotification notification(*payload);

    // The oracle: the same reading, spelled out.
    std::string body;
    bool hasAction = true;
    int badge = 0;
    std::string sound;
    std::set<std::string> others;
    for (const NSDictionary::Entry& entry : payload->GetEntries())
    {
        if (entry.first != "aps")
        {
            others.insert(entry.first);
            continue;
        }
        const auto* aps = std::get_if<std::shared_ptr<const NSDictionary>>(&entry.second);
        if (aps == nullptr)
            continue;
        const NSPropertyValue* alert = (*aps)->Find("alert");
        if (alert != nullptr && std::holds_alternative<std::shared_ptr<const NSDictionary>>(*alert))
        {
            const NSDictionary& inner = *std::get<std::shared_ptr<const NSDictionary>>(*alert);
            if (const std::string* text = inner.FindString("body"))
                body = *text;
            if (const NSNumber* number = inner.FindNumber("show-view"))
                hasAction = number->BoolValue();
        }
        else if (alert != nullptr && std::holds_alternative<std::string>(*alert))
            body = std::get<std::string>(*alert);
        if (const NSNumber* number = (*aps)->FindNumber("badge"))
            badge = number->IntValue();
        if (const std::string* text = (*aps)->FindString("sound"))
            sound = *text;
    }
    MIREL_FUZZ_CHECK(notification.alertBody == body, "alert body differs from the typed reading");
    MIREL_FUZZ_CHECK(notification.hasAction == hasAction, "has-action differs from the typed reading");
    MIREL_FUZZ_CHECK(notification.badge == badge, "badge differs from the typed reading");
    MIREL_FUZZ_CHECK(notification.soundName == sound, "sound differs from the typed reading");
    MIREL_FUZZ_CHECK((notification.userInfo == nullptr) == others.empty(), "user info present exactly with other keys");
    if (notification.userInfo != nullptr)
    {
        MIREL_FUZZ_CHECK(notification.userInfo->GetCount() == others.size(), "user info holds every other key once");
        MIREL_FUZZ_CHECK(notification.userInfo->Find("aps") == nullptr, "aps is not user info");
    }
    return 0;
}
