#include "External/quelvar/Library/ShaderParser.h"

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstring>

namespace Quelvar
{
    bool IsSubProgramForOtherRenderer(int rendererType, const char* rendererString)
    {
        if (rendererString == nullptr)
            return false;
        // The word each renderer's sub-programs carry; "gles " and "glesdesktop " with their blank.
        const char* word = nullptr;
        switch (rendererType)
        {
        case 0: word = "opengl"; break;
        case 1: word = "d3d9"; break;
        case 2: word = "d3d11"; break;
        case 3: word = "ps3"; break;
        case 5: return true;
        case 6: word = "xbox360"; break;
        case kGfxRendererOpenGLES20: word = "gles "; break;
        case 9: word = "flash"; break;
        case kGfxRendererOpenGLES20Alt: word = "glesdesktop "; break;
        default: return false; // the null device, OpenGL ES 1.1 and any other type keep them all
        }
        return std::strstr(rendererString, word) == nullptr;
    }
}
