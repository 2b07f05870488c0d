#include "Runtime/Network/ResponseHeaders.h"

#include <climits>

namespace
{
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
}

void ResponseHeaders::AddLine(const char* text, size_t length)
{
    // A header line never keeps a line break: everything from the first CR or LF goes.
    size_t end = 0;
    while (end < length && text[end] != '\r' && text[end] != '\n')
        ++end;
    const std::string line(text, end);

    if (line.compare(0, 5, "HTTP/") == 0)
    {
        // "HTTP/1.1 404 Not Found": the code after the first space, the reason after the next.
        m_Text.clear();
        m_Reason.clear();
        m_Status = 0;
        const size_t codeStart = line.find(' ');
        if (codeStart == std::string::npos)
            return;
        size_t i = codeStart + 1;
        long code = 0;
        for (; i < line.size() && IsDigit(line[i]); ++i)
        {
            if (code > (LONG_MAX - 9) / 10)
                break;
            code = code * 10 + (line[i] - '0');
        }
        m_Status = code;
        const size_t reasonStart = line.find(' ', codeStart + 1);
        if (reasonStart != std::string::npos)
            m_Reason = line.substr(reasonStart + 1);
        return;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0)
        return;
    size_t valueStart = colon + 1;
    while (valueStart < line.size() && (line[valueStart] == ' ' || line[valueStart] == '\t'))
        ++valueStart;
    m_Text.append(line, 0, colon).append(": ").append(line, valueStart, std::string::npos).append("\n");
}
