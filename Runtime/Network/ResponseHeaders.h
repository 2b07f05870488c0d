#pragma once
// The header lines of an HTTP response as they arrive (libcurl hands them over one by one, each
// with its line end): the status code and reason phrase of the latest status line, and the
// headers since then as "name: value\n" lines. A status line starts a new response (after a
// redirect or an interim "100 Continue"), so only the final response's headers remain. Lines
// without a colon (the empty line that ends the headers) and lines starting with one are
// dropped; the value loses its leading blanks and every line end.
#include <cstddef>
#include <string>

class ResponseHeaders
{
public:
    void AddLine(const char* text, size_t length);

    const std::string& GetText() const { return m_Text; }
    // 0 before the first status line, or when it had no number.
    long GetStatus() const { return m_Status; }
    const std::string& GetReason() const { return m_Reason; }

private:
    std::string m_Text;
    std::string m_Reason;
    long m_Status = 0;
};
