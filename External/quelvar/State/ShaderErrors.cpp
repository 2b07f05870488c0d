/*
 * Collects compile messages in a set; when line and text repeat, the first record stays, so its
 * warning flag is the one HasErrors sees.
 */
#include "External/quelvar/State/ShaderErrors.h"

namespace Quelvar
{
    void ShaderErrors::AddShaderError(const std::string& message, int line, bool warning)
    {
        ShaderError error;
        error.message = message;
        error.line = line;
        error.warning = warning;
        m_Errors.insert(error);
    }

    bool ShaderErrors::HasErrors() const
    {
        for (const ShaderError& error : m_Errors)
        {
            if (!error.warning)
                return true;
        }
        return false;
    }
}
