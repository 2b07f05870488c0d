#pragma once
// Shader property IDs: every property name becomes one integer, computed once per name and
// never reused. Names of the graphics device's built-in parameters get their table index in a
// group of the two top bits (vectors 0x40000000, matrices 0x80000000, textures 0xC0000000); their
// values live in the device. Every other name gets the next value of a counter starting at 0.
//
// Thread: the name map is locked; IDs may be asked for on the loading thread and the main thread.
// Built into mirel_shaderproperties with the built-in tables it reads, below the shader state
// and the device, which both use the IDs.
namespace Quelvar
{
    struct PropertyName
    {
        enum : int
        {
            kNoProperty = -1,
            kBuiltinVectorGroup = 0x40000000,
            kBuiltinMatrixGroup = int(0x80000000u),
            kBuiltinTexEnvGroup = int(0xC0000000u),
            kBuiltinGroupMask = int(0xC0000000u),
        };

        int index = kNoProperty;

        // The name's ID, made on the name's first use. On first use also builds the device's
        // built-in parameter tables.
        static int Init(const char* name);
        static void Init(PropertyName& out, const char* name) { out.index = Init(name); }
        // "<noninit>" for -1 and for IDs no name has; the device's name for built-in IDs.
        static const char* GetName(int id);
        // Frees the name map and the built-in tables. The counter goes on: an ID is never reused.
        static void Cleanup();

        static bool IsBuiltin(int id) { return id != kNoProperty && (id & kBuiltinGroupMask) != 0; }
    };
}
