#pragma once
// One compiled variant of a GPU program slot: the device's GPU program, the channel assignment
// from the variant's Bind lines, and its parameter lists. It starts with one parameter list
// (all four views point to it); a device that keeps one program per fog mode asks for four.
// The record owns its GPU program and its lists. Main thread only.
#include "External/quelvar/State/ChannelAssigns.h"

#include <memory>
#include <string>

class GpuProgram;
class GpuProgramParameters;

namespace Quelvar
{
    class ShaderErrors;

    class SubProgram
    {
    public:
        enum { kParamViews = 4 };

        SubProgram();
        explicit SubProgram(GpuProgram* program); // takes ownership
        ~SubProgram(); // deletes the GPU program through its virtual destructor, then the lists
        SubProgram(const SubProgram&) = delete;
        SubProgram& operator=(const SubProgram&) = delete;

        // Makes the record first, so that the device's program can register its parameters and
        // vertex inputs into it while it is built, then creates the program through the current
        // device (GfxDevice::CreateGpuProgram). Null when the device makes no program of the text.
        static SubProgram* Create(const std::string& programText, ShaderErrors& errors);
        // The record whose program Create is building, or null (the device's program takes it).
        static SubProgram* GetBeingCreated();

        GpuProgram* GetGpuProgram() const { return m_Program; }
        void SetGpuProgram(GpuProgram* program); // takes ownership; deletes the previous one
        // The list of one fog mode (0..3); every mode shares list 0 until four are asked for.
        GpuProgramParameters& GetParams(int fogMode) const { return *m_Views[fogMode & 3]; }
        ChannelAssigns& GetChannels() { return m_Channels; }
        const ChannelAssigns& GetChannels() const { return m_Channels; }

        // The device's request: count 4 gives each fog mode a list of its own (list 0 stays
        // the first), count 1 points every view at list 0. Lists beyond the count are freed.
        void MakeParameterLists(int count);
        int GetParameterListCount() const { return m_ListCount; }

    private:
        GpuProgram* m_Program = nullptr;
        std::unique_ptr<GpuProgramParameters> m_Lists[kParamViews];
        GpuProgramParameters* m_Views[kParamViews];
        int m_ListCount = 0;
        ChannelAssigns m_Channels;
    };
}
