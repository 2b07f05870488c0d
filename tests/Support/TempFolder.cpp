#include "tests/Support/TempFolder.h"

#include <cstdlib>
#include <filesystem>

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "mirel-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr)
        m_Path = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code error;
    if (!m_Path.empty())
        std::filesystem::remove_all(m_Path, error);
}
