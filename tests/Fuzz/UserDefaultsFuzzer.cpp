// Fuzz target: the preferences file of the user defaults (both forms, and files written by
// hand). The input is the file. After loading it, writing the preferences back must give a file
// in the store's current form (a header line with the CRC-32 of the lines after it, then one
// "<kind><value> <key as hex>" line per preference, as many as the store holds), every line's
// key must read back as the object the line describes, and that file must load and write back
// unchanged.
#include "tests/Fuzz/FuzzSupport.h"

#include "Platform/Foundation/UserDefaults.h"
#include "Runtime/Utilities/File.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
    std::string g_Path;

    std::string WrittenFile()
    {
        MIREL_FUZZ_CHECK(UserDefaults::Synchronize(), "the preferences could not be written to %s", g_Path.c_str());
        std::string text;
        MIREL_FUZZ_CHECK(ReadFileToString(g_Path, text), "the written preferences cannot be read back");
        return text;
    }

    bool IsLowerHex(const std::string& text)
    {
        return text.size() % 2 == 0 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
    }

    std::string FromHex(const std::string& hex)
    {
        std::string bytes;
        for (size_t i = 0; i < hex.size(); i += 2)
            bytes += static_cast<char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
        return bytes;
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_Path = JoinPath(FuzzFolder(), "preferences");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteBytesToFile(data, size, g_Path))
        return 0;
    UserDefaults::SetStorageFile(g_Path);
    const size_t stored = UserDefaults::GetKeys().size();
    const std::string written = WrittenFile();

    // The header: "#MirelUserDefaults2 " and eight hex digits, the checksum of the rest.
    const std::string header = "#MirelUserDefaults2 ";
    const size_t headerEnd = written.find('\n');
    MIREL_FUZZ_CHECK(written.compare(0, header.size(), header) == 0 && headerEnd == header.size() + 8,
                     "the written file does not start with its header line");
    const std::string body = written.substr(headerEnd + 1);
    const uint32_t checksum = static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    MIREL_FUZZ_CHECK(std::strtoul(written.substr(header.size(), 8).c_str(), nullptr, 16) == checksum,
                     "the header's checksum is not the CRC-32 of the written lines");

    size_t lines = 0;
    size_t start = headerEnd + 1;
    while (start < written.size())
    {
        const size_t end = written.find('\n', start);
        MIREL_FUZZ_CHECK(end != std::string::npos, "the written file does not end its last line");
        const std::string line = written.substr(start, end - start);
        start = end + 1;
        ++lines;

        const size_t space = line.find(' ');
        MIREL_FUZZ_CHECK(space != std::string::npos && space > 0 && line.find(' ', space + 1) == std::string::npos,
                         "written line \"%s\" is not a value and a key", line.c_str());
        const std::string keyHex = line.substr(space + 1);
        MIREL_FUZZ_CHECK(IsLowerHex(keyHex), "written key \"%s\" is not hex bytes", keyHex.c_str());
        const std::string key = FromHex(keyHex);
        UserDefaultsValue value;
        MIREL_FUZZ_CHECK(UserDefaults::GetValue(key, value), "the key of line \"%s\" holds nothing", line.c_str());
        const std::string payload = line.substr(1, space - 1);
        switch (line[0])
        {
        case 't':
            MIREL_FUZZ_CHECK(IsLowerHex(payload) && value.kind == UserDefaultsValue::kText && value.text == FromHex(payload),
                             "line \"%s\" does not hold its key's text", line.c_str());
            break;
        case 'i':
            MIREL_FUZZ_CHECK(value.kind == UserDefaultsValue::kInteger && !payload.empty() && payload[0] == value.encoding &&
                                 std::strchr("cCiIsSlLqQ", value.encoding) != nullptr &&
                                 payload.substr(1) == std::to_string(value.integer),
                             "line \"%s\" does not hold its key's integer", line.c_str());
            break;
        case 'f':
            MIREL_FUZZ_CHECK(value.kind == UserDefaultsValue::kFloat, "line \"%s\" is no float of its key", line.c_str());
            break;
        case 'd':
            MIREL_FUZZ_CHECK(value.kind == UserDefaultsValue::kDouble, "line \"%s\" is no double of its key", line.c_str());
            break;
        default:
            MIREL_FUZZ_CHECK(false, "written line \"%s\" has no known kind", line.c_str());
        }
    }
    MIREL_FUZZ_CHECK(lines == stored, "%zu preferences were written as %zu lines", stored, lines);

    UserDefaults::SetStorageFile(g_Path);
    MIREL_FUZZ_CHECK(WrittenFile() == written, "the preferences changed on a second load and write");
    UserDefaults::SetStorageFile(std::string());
    return 0;
}
