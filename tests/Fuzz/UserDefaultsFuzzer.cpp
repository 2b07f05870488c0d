// Fuzz target: the preferences file of the user defaults. The input is the file. After loading
// it, writing the preferences back must give a file in the store's own form (a header line with
// the CRC-32 of the lines after it, then "<integer> <key>" or "s<hex bytes> <key>" lines, no key
// ending in the carriage return of a CR LF line end), and that file must load and write back
// unchanged, with every value readable under its key.
#include "tests/Fuzz/FuzzSupport.h"

#include "Platform/Foundation/UserDefaults.h"
#include "Runtime/Utilities/File.h"

#include <zlib.h>

#include <cerrno>
#include <cstdlib>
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
    const std::string written = WrittenFile();

    // The header: "#MirelUserDefaults " and eight hex digits, the checksum of the rest.
    const std::string header = "#MirelUserDefaults ";
    const size_t headerEnd = written.find('\n');
    MIREL_FUZZ_CHECK(written.compare(0, header.size(), header) == 0 && headerEnd == header.size() + 8,
                     "the written file does not start with its header line");
    const std::string body = written.substr(headerEnd + 1);
    const uint32_t checksum = static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    MIREL_FUZZ_CHECK(std::strtoul(written.substr(header.size(), 8).c_str(), nullptr, 16) == checksum,
                     "the header's checksum is not the CRC-32 of the written lines");

    size_t start = headerEnd + 1;
    while (start < written.size())
    {
        const size_t end = written.find('\n', start);
        MIREL_FUZZ_CHECK(end != std::string::npos, "the written file does not end its last line");
        const std::string line = written.substr(start, end - start);
        start = end + 1;

        const size_t space = line.find(' ');
        MIREL_FUZZ_CHECK(space != std::string::npos && space > 0 && space + 1 < line.size(), "written line \"%s\" has no value and key",
                         line.c_str());
        const std::string key = line.substr(space + 1);
        // A line end of CR LF belongs to the line end, not to the key.
        MIREL_FUZZ_CHECK(key.back() != '\r', "a key loaded with the carriage return of its line end: \"%s\"", key.c_str());
        if (line[0] == 's')
        {
            // A text value: its bytes as pairs of lower-case hex digits.
            const std::string hex = line.substr(1, space - 1);
            MIREL_FUZZ_CHECK(hex.size() % 2 == 0 && hex.find_first_not_of("0123456789abcdef") == std::string::npos,
                             "written text value of \"%s\" is not hex bytes", key.c_str());
            std::string bytes;
            for (size_t i = 0; i < hex.size(); i += 2)
                bytes += static_cast<char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
            std::string stored;
            MIREL_FUZZ_CHECK(UserDefaults::GetString(key, stored) && stored == bytes, "key \"%s\" does not read as its written text",
                             key.c_str());
            continue;
        }
        errno = 0;
        char* numberEnd = nullptr;
        const long value = std::strtol(line.c_str(), &numberEnd, 10);
        MIREL_FUZZ_CHECK(errno == 0 && numberEnd == line.c_str() + space, "written value of \"%s\" is not a number", key.c_str());
        int stored = 0;
        MIREL_FUZZ_CHECK(UserDefaults::GetInteger(key, stored) && stored == value, "key \"%s\" does not read as its written value",
                         key.c_str());
    }

    UserDefaults::SetStorageFile(g_Path);
    MIREL_FUZZ_CHECK(WrittenFile() == written, "the preferences changed on a second load and write");
    UserDefaults::SetStorageFile(std::string());
    return 0;
}
