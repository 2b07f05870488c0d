// The managed runtime's start-up floor: the runtime started ahead-of-time only on the player's
// compiled modules, and the engine module opened; with "-gl" also the OpenGL ES 2.0 context on
// its off-screen surface and the player's drawing surface (a framebuffer with an RGBA8 colour and
// a 16-bit depth renderbuffer, 640 x 960), as the player creates them (the GL driver's own
// start-up). Prints
// "ready" when done. Arguments: the player's "Managed" folder [-gl].
#include "Classes/RegisterMonoModules.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/Mono/MonoRuntimeAdapter.h"

#include <GLES2/gl2.h>
#include <mono/jit/jit.h>
#include <mono/metadata/assembly.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
        return 2;
    RegisterManagedModules();
    mono_set_dirs(argv[1], argv[1]);
    mono_set_assemblies_path(argv[1]);
    MonoRuntimeAdapter::SelectPreemptiveSuspend();
    MonoDomain* domain = mono_jit_init_version("Mirel Root Domain", "v2.0.50727");
    MonoAssembly* engine = domain != nullptr ? mono_domain_assembly_open(domain, (std::string(argv[1]) + "/MirelEngine.dll").c_str()) : nullptr;
    if (engine == nullptr)
        return 1;
    if (argc == 3 && std::string(argv[2]) == "-gl")
    {
        EAGLContext* context = EAGLContext::Create(kEAGLRenderingAPIOpenGLES2, 480, 320);
        if (context == nullptr || !context->MakeCurrent())
            return 1;
        GLuint colour = 0, depth = 0, framebuffer = 0;
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        EAGLDrawable drawable;
        drawable.width = 640;
        drawable.height = 960;
        if (!context->RenderbufferStorageFromDrawable(drawable))
            return 1;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, drawable.width, drawable.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    return 0;
}
