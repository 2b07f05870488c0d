#pragma once
// A fresh folder under the system's temporary folder, deleted with everything in it when the
// object goes away.
#include <string>

class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    // Path + "/" + relative.
    std::string operator/(const std::string& relative) const { return m_Path + "/" + relative; }

private:
    std::string m_Path;
};

// A new folder kept for the whole process (the engine keeps its files open until then) and
// removed when the process exits, after the exit handlers registered later have run.
TempFolder& NewProcessTempFolder();
