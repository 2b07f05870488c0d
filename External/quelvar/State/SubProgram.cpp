/*
 * Builds a program record around the device's program creation and manages its parameter lists.
 * Create publishes the unfinished record in a file-level pointer, and the device reads it through
 * GetBeingCreated during the call. GetParams goes through the views, so MakeParameterLists must
 * refresh them whenever the lists change.
 */
#include "External/quelvar/State/SubProgram.h"

#include "External/quelvar/State/ShaderErrors.h"
#include "External/quelvar/State/GpuProgramParameters.h"
#include "External/quelvar/State/ShaderStateDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"

namespace
{
    // Set only while SubProgram::Create runs the device's program creation (main thread).
    Quelvar::SubProgram* s_SubProgramBeingCreated = nullptr;
}

namespace Quelvar
{
    SubProgram::SubProgram()
    {
        MakeParameterLists(1);
    }

    SubProgram::SubProgram(GpuProgram* program)
        : SubProgram()
    {
        m_Program = program;
    }

    SubProgram::~SubProgram()
    {
        delete m_Program;
    }

    SubProgram* SubProgram::Create(const std::string& programText, ShaderErrors& errors)
    {
        SubProgram* record = new SubProgram();
        // Saving the outer record lets a creation nested inside another one restore the pointer
        // when it ends.
        SubProgram* outer = s_SubProgramBeingCreated;
        s_SubProgramBeingCreated = record;
        GpuProgram* program = GetShaderStateDevice()->CreateGpuProgram(programText, errors);
        s_SubProgramBeingCreated = outer;
        if (program == nullptr)
        {
            delete record;
            return nullptr;
        }
        record->m_Program = program;
        return record;
    }

    SubProgram* SubProgram::GetBeingCreated()
    {
        return s_SubProgramBeingCreated;
    }

    void SubProgram::SetGpuProgram(GpuProgram* program)
    {
        // Setting the program already held must not delete it.
        if (program != m_Program)
            delete m_Program;
        m_Program = program;
    }

    void SubProgram::MakeParameterLists(int count)
    {
        // There are only two layouts: a count of 3 gives one list, a count of 6 gives four. Lists
        // that stay keep their contents.
        const int lists = count >= kParamViews ? kParamViews : 1;
        for (int i = 0; i < kParamViews; ++i)
        {
            if (i < lists && !m_Lists[i])
                m_Lists[i] = std::make_unique<GpuProgramParameters>();
            else if (i >= lists)
                m_Lists[i].reset();
            m_Views[i] = m_Lists[i < lists ? i : 0].get();
        }
        m_ListCount = lists;
    }
}
