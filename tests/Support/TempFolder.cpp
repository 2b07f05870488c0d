/*
 * Makes the folder with mkdtemp and, for process folders, deletes each one through an exit handler
 * of its own.
 */
#include "tests/Support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

TempFolder::TempFolder()
{
    // mkdtemp fills in the X's in place; when it fails, m_Path stays empty and the destructor
    // removes nothing.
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

namespace
{
std::vector<TempFolder*>& ProcessFolders()
{
    // Never freed, so the exit handlers can still use the list after static destructors.
    static std::vector<TempFolder*>* s_Folders = new std::vector<TempFolder*>();
    return *s_Folders;
}
}

TempFolder& NewProcessTempFolder()
{
    TempFolder* folder = new TempFolder();
    ProcessFolders().push_back(folder);
    // Exit handlers run last registered first: each removes the newest folder left.
    std::atexit([] {
        delete ProcessFolders().back();
        ProcessFolders().pop_back();
    });
    return *folder;
}
