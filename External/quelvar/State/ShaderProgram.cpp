/*
 * Holds the keyword variants of one GPU program and picks the best match for a keyword set.
 * Sub-programs and masks sit in two vectors under the same index, so both must grow together. The
 * program owns what it is given and has the device destroy it. Add all variants before the first
 * selection, because adding leaves the cached choice in place.
 */
#include "External/quelvar/State/ShaderProgram.h"

#include "External/quelvar/State/ShaderStateDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/Keywords/ShaderKeywords.h"
#include "External/quelvar/State/ChannelAssigns.h"
#include "External/quelvar/State/SubProgram.h"

#include <bit>

namespace Quelvar
{
    Program::Program(int capacity)
        : m_Capacity(capacity > 0 ? static_cast<size_t>(capacity) : 0)
    {
        m_SubPrograms.reserve(m_Capacity);
        m_Masks.reserve(m_Capacity);
    }

    Program::~Program()
    {
        for (SubProgram* subProgram : m_SubPrograms)
            GetShaderStateDevice()->DestroySubProgram(subProgram);
    }

    void Program::AddSubProgram(SubProgram* subProgram, uint32_t keywordsLow, uint32_t keywordsHigh)
    {
        if (subProgram == nullptr)
            return;
        m_HasSubPrograms = true;
        GpuProgram* gpuProgram = subProgram->GetGpuProgram();
        const GpuProgramGL* glProgram = dynamic_cast<const GpuProgramGL*>(gpuProgram);
        const bool failed = gpuProgram == nullptr || (glProgram != nullptr && !glProgram->IsSupported());
        // The null device keeps failed sub-programs, so there a selected one may have no GPU
        // program.
        if (failed && !GetShaderStateDevice()->IsNullDevice())
        {
            m_HadErrors = true;
            GetShaderStateDevice()->DestroySubProgram(subProgram);
            return;
        }
        if (m_SubPrograms.size() >= m_Capacity)
        {
            // More than the parser kept: the capacity is fixed, so the extra one is not kept.
            GetShaderStateDevice()->DestroySubProgram(subProgram);
            return;
        }
        m_SubPrograms.push_back(subProgram);
        // Widening before the shift is needed, as shifting a 32-bit value by 32 is undefined. High
        // 1 and low 2 give 0x100000002.
        m_Masks.push_back((uint64_t(keywordsHigh) << 32) | keywordsLow);
    }

    SubProgram* Program::SelectSubProgram()
    {
        return SelectSubProgram(GetCurrentShaderKeywords().Mask());
    }

    // For keywords 0b011, mask 0b001 scores 1, an empty mask 0, and 0b111 scores 2 - 16 = -14, so
    // a variant wanting a missing keyword loses to a plainer one.
    SubProgram* Program::SelectSubProgram(uint64_t keywords)
    {
        if (m_CachedIndex >= 0 && m_CachedKeywords == keywords)
            return m_SubPrograms[static_cast<size_t>(m_CachedIndex)];
        m_CachedKeywords = keywords;
        if (m_SubPrograms.empty())
        {
            m_CachedIndex = -1;
            return nullptr;
        }
        int best = 0;
        int bestScore = 0;
        for (size_t i = 0; i < m_Masks.size(); ++i)
        {
            const uint64_t mask = m_Masks[i];
            const int score = std::popcount(mask & keywords) - 16 * std::popcount(mask & ~keywords);
            // The first entry always sets the score; otherwise the initial 0 would block later
            // negative scores that beat it.
            if (i == 0 || score > bestScore)
            {
                best = static_cast<int>(i);
                bestScore = score;
            }
        }
        m_CachedIndex = best;
        return m_SubPrograms[static_cast<size_t>(best)];
    }

    void Program::ComputeShadowVariants()
    {
        static const int kShadowKeywords[3] = {
            GetShaderKeywordIndex("SHADOWS_DEPTH"), GetShaderKeywordIndex("SHADOWS_SCREEN"), GetShaderKeywordIndex("SHADOWS_CUBE")};
        uint64_t shadowMask = 0;
        for (int index : kShadowKeywords)
        {
            // Keeps an index outside the keyword range out of the shift.
            if (index >= 0 && index < kMaxShaderKeywords)
                shadowMask |= uint64_t(1) << index;
        }
        m_HasShadowVariants = false;
        for (uint64_t mask : m_Masks)
        {
            if (mask & shadowMask)
                m_HasShadowVariants = true;
        }
    }

    uint32_t Program::GetChannelMask()
    {
        ComputeShadowVariants();
        uint32_t channels = 0;
        for (SubProgram* subProgram : m_SubPrograms)
            channels |= subProgram->GetChannels().sourceMask;
        return channels;
    }
}
