#pragma once
// The GPU program of one program slot of a pass: its sub-programs, each a variant for a set of
// shader keywords, and the choice among them for the current keyword set (cached per set).
// Shared by reference between pass copies; destroyed, with its sub-programs, on the last release.
#include "External/quelvar/State/PropertySheet.h"

#include <cstdint>
#include <vector>

struct ShaderKeywordSet;

namespace Quelvar
{
    class SubProgram;

    class Program : public ThreadSharedObject
    {
    public:
        explicit Program(int capacity);
        ~Program() override; // every sub-program goes through the device's DestroySubProgram

        // A null sub-program is ignored. One without a GPU program, or whose program failed to
        // build, marks the program as having errors and is destroyed (except on the null device).
        void AddSubProgram(SubProgram* subProgram, uint32_t keywordsLow, uint32_t keywordsHigh);

        // For the current keyword set, or null. Score: keywords both in the mask and the set, minus
        // 16 for each keyword of the mask not in the set; the first highest score wins.
        SubProgram* SelectSubProgram();
        SubProgram* SelectSubProgram(uint64_t keywords);

        void ComputeShadowVariants();
        // Runs ComputeShadowVariants; the OR of the sub-programs' source-channel masks.
        uint32_t GetChannelMask();

        bool HasSubPrograms() const { return m_HasSubPrograms; }
        bool HadErrors() const { return m_HadErrors; }
        bool IsUsable() const { return m_HasSubPrograms && !m_HadErrors; }
        bool HasShadowVariants() const { return m_HasShadowVariants; }
        int GetSubProgramCount() const { return static_cast<int>(m_SubPrograms.size()); }
        SubProgram* GetSubProgram(int index) const { return m_SubPrograms[static_cast<size_t>(index)]; }
        uint64_t GetKeywordMask(int index) const { return m_Masks[static_cast<size_t>(index)]; }

    private:
        size_t m_Capacity;
        std::vector<SubProgram*> m_SubPrograms;
        std::vector<uint64_t> m_Masks;
        uint64_t m_CachedKeywords = 0;
        int m_CachedIndex = -1;
        bool m_HasSubPrograms = false;
        bool m_HadErrors = false;
        bool m_HasShadowVariants = false;
    };
}
