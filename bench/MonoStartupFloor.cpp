// The managed runtime's start-up floor: the runtime started ahead-of-time only on the player's
// compiled modules, and the engine module opened; with "-gl" also the OpenGL ES 2.0 context on
// its off-screen surface, as the player creates it (the GL driver's own start-up). Prints
// "ready" when done. Arguments: the player's "Managed" folder [-gl].
#include "Classes/RegisterMonoModules.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/Mono/MonoRuntimeAdapter.h"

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
    }
    std::puts("ready");
    std::fflush(stdout);
    return 0;
}
