#pragma once
// Pelmor: the rig an animator animates, the library's skeleton description with the names of its
// nodes by identifier (name hash). No engine class: a level cannot hold one, so code makes it
// (the tests' tool, from library definitions) and keeps it, and its definition, alive while
// animators use it. Main thread only.
#include "Runtime/Animation/Clips/TorvaneSupport.h"

#include <utility>

namespace torvane
{
    struct PelmorDefinition;
}

class Pelmor
{
public:
    Pelmor(const torvane::PelmorDefinition* definition, PelmorNameTable names) : m_Definition(definition), m_Names(std::move(names)) {}

    // The skeleton description; null when there is none or it has no skeleton.
    const torvane::PelmorDefinition* GetDefinition() const;
    const PelmorNameTable& GetNameTable() const { return m_Names; }

private:
    const torvane::PelmorDefinition* m_Definition;   // not owned
    PelmorNameTable m_Names;
};
