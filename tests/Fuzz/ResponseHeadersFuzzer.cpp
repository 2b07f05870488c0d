// Fuzz target: the header lines of an HTTP response as a server sends them (the download back
// end's ResponseHeaders). The input is cut into lines after each LF, as libcurl hands them over.
// Checks: the kept text holds only "name: value" lines without CR, each name non-empty and free
// of colons; one kept line per header line after the last status line; the status is never
// negative and the reason holds no line end.
#include "tests/Fuzz/FuzzSupport.h"

#include "Runtime/Network/ResponseHeaders.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    ResponseHeaders headers;
    size_t expectedLines = 0;
    size_t start = 0;
    while (start < size)
    {
        size_t end = start;
        while (end < size && text[end] != '\n')
            ++end;
        const size_t length = (end < size ? end + 1 : end) - start;
        headers.AddLine(text + start, length);

        // What the line should leave behind: the part before its first CR or LF.
        std::string line(text + start, length);
        line = line.substr(0, line.find_first_of("\r\n"));
        if (line.compare(0, 5, "HTTP/") == 0)
            expectedLines = 0;
        else if (line.find(':') != std::string::npos && line[0] != ':')
            ++expectedLines;
        start += length;
    }

    const std::string& kept = headers.GetText();
    MIREL_FUZZ_CHECK(kept.find('\r') == std::string::npos, "a kept header holds a CR");
    size_t lines = 0;
    for (size_t lineStart = 0; lineStart < kept.size();)
    {
        const size_t lineEnd = kept.find('\n', lineStart);
        MIREL_FUZZ_CHECK(lineEnd != std::string::npos, "the kept text does not end its last line");
        const std::string line = kept.substr(lineStart, lineEnd - lineStart);
        const size_t separator = line.find(": ");
        MIREL_FUZZ_CHECK(separator != std::string::npos && separator > 0, "a kept line has no name or no separator");
        MIREL_FUZZ_CHECK(line.find(':') == separator, "a kept name holds a colon");
        ++lines;
        lineStart = lineEnd + 1;
    }
    MIREL_FUZZ_CHECK(lines == expectedLines, "%zu header lines kept, %zu expected", lines, expectedLines);
    MIREL_FUZZ_CHECK(headers.GetStatus() >= 0, "negative status %ld", headers.GetStatus());
    MIREL_FUZZ_CHECK(headers.GetReason().find_first_of("\r\n") == std::string::npos, "the reason holds a line end");
    return 0;
}
