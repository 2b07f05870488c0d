#pragma once
// The message list of one shader compile, shared by the scanner, the parser and the conversion.
// Records are kept ordered by line, then by message text; a record equal in line and text to one
// already present is not added again.
#include <set>
#include <string>

namespace Quelvar
{
    class ShaderErrors
    {
    public:
        struct ShaderError
        {
            std::string message;
            std::string file;  // always empty for shader text
            int line = -1;     // -1 or 0 when no line applies
            bool warning = false;

            bool operator<(const ShaderError& other) const
            {
                if (line != other.line)
                    return line < other.line;
                return message < other.message;
            }
        };
        typedef std::set<ShaderError> ErrorSet;

        void AddShaderError(const std::string& message, int line, bool warning);
        // True when a record is an error, not a warning.
        bool HasErrors() const;
        void Clear() { m_Errors.clear(); }

        const ErrorSet& GetErrors() const { return m_Errors; }
        bool IsEmpty() const { return m_Errors.empty(); }

    private:
        ErrorSet m_Errors;
    };
}
