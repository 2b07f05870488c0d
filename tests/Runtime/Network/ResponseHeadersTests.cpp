// The header lines of a response as the download back end keeps them.
#include "Runtime/Network/ResponseHeaders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ResponseHeadersTest, LinesOfTheFinalResponse)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> lines;
        std::string text;
        long status;
        std::string reason;
    };
    const Case cases[] = {
        {"status line, headers, end", {"HTTP/1.1 200 OK\r\n", "Content-Type: text/html\r\n", "X-A:b\r\n", "\r\n"},
            "Content-Type: text/html\nX-A: b\n", 200, "OK"},
        {"a redirect's headers give way", {"HTTP/1.1 302 Found\r\n", "Location: /x\r\n", "\r\n", "HTTP/1.1 404 Not Found\r\n", "Server: t\r\n"},
            "Server: t\n", 404, "Not Found"},
        {"blanks before the value go, after it stay", {"HTTP/1.0 200 OK\n", "A: \t v \r\n"}, "A: v \n", 200, "OK"},
        {"no colon, or nothing before it: dropped", {"HTTP/1.1 500 Server Error\r\n", "garbage\r\n", ": value\r\n"}, "", 500, "Server Error"},
        {"a CR inside a line ends it", {"HTTP/1.1 200 OK\r\n", "A: 1\rB: 2\r\n"}, "A: 1\n", 200, "OK"},
        {"no reason phrase", {"HTTP/2 204\r\n"}, "", 204, ""},
        {"no status line yet", {"A: 1\r\n"}, "A: 1\n", 0, ""},
        {"a status line without a number", {"HTTP/1.1 abc\r\n"}, "", 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResponseHeaders headers;
        for (const std::string& line : c.lines)
            headers.AddLine(line.data(), line.size());
        EXPECT_EQ(headers.GetText(), c.text);
        EXPECT_EQ(headers.GetStatus(), c.status);
        EXPECT_EQ(headers.GetReason(), c.reason);
    }
}
