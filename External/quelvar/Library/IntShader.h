#pragma once
// The runtime form of a compiled shader: its subshaders (best first, then those of the fallback
// shader), the subshader each render path uses, the active subshader, the render queue, the
// default property sheet every material copies, the fallback name and the dependency lines.
// Made by the conversion (ShaderCompiler.h) and owned by its Shader asset. Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Quelvar
{
    class Pass;
    class PropertySheet;

    // Render paths: 0 vertex lighting, 1 vertex lighting with lightmaps, 2 forward, 3 pre-pass.
    enum { kRenderPathCount = 4 };

    class SubShader
    {
    public:
        SubShader() = default;
        // The fallback chain's copy: the same passes (one more reference each), tags and LOD;
        // every pass counted; flags and channel mask cleared.
        SubShader(const SubShader& source);
        SubShader& operator=(const SubShader&) = delete;
        ~SubShader(); // releases every pass

        // Takes over the caller's reference and counts the pass.
        void AddPass(Pass* pass);
        // Adds a reference of its own.
        void AddPassAtFront(Pass* pass);
        int GetPassCount() const { return m_PassCount; }
        int GetTotalPassCount() const { return static_cast<int>(m_Passes.size()); }
        Pass* GetPass(int index) const { return m_Passes[static_cast<size_t>(index)]; }

        // Keeps supported passes; an unsupported shadow pass is kept but not counted; with
        // fixed-function support an unsupported "VertexLMRGBM" pass is dropped and any other
        // unsupported pass fails the subshader; without it unsupported passes are dropped.
        bool IsSupported(const PropertySheet* sheet);
        void ComputePassFlags();
        void ComputeChannelMask(const PropertySheet* sheet);

        std::map<int, int> tags;
        int lod = 0;
        // The property IDs its passes read through their state and texture stages (each once; the
        // passes a UsePass brings count with their own subshader's). Per-renderer overrides are
        // applied only for these.
        std::vector<int> usedProperties;
        int renderPathFlags = 0; // bit n: serves render path n
        bool hasForwardAdd = false;
        bool forwardAddHasShadows = false;
        bool onlyShadowPasses = false;
        uint32_t channelMask = 0;

    private:
        std::vector<Pass*> m_Passes;
        int m_PassCount = 0;
    };

    class IntShader
    {
    public:
        // Finds shaders by name for the fallback, Dependency and UsePass lines while a shader is
        // converted (the shader asset's name registry and its dependency list).
        class Resolver
        {
        public:
            virtual IntShader* FindShaderForDependency(const std::string& name) = 0;

        protected:
            ~Resolver() = default;
        };

        IntShader();
        IntShader(const IntShader&) = delete;
        IntShader& operator=(const IntShader&) = delete;
        ~IntShader(); // releases the default sheet, deletes the subshaders

        void AddSubShader(SubShader* subShader) { m_SubShaders.push_back(subShader); } // takes ownership
        void AddFallbackSubShaders(Resolver* resolver);
        void ResolveDependencies(Resolver* resolver);
        void PostParseSetup();

        // The tag-value ID of the tag, or -1: with activeOnly the active subshader's tags,
        // otherwise the first subshader that has the tag.
        int GetTag(int tagID, bool activeOnly) const;
        // The first subshader whose tag has the value, or -1.
        int FindSubShaderWithTagValue(int tagID, int valueID) const;
        // A copy of the default sheet, owned by the caller (reference count 1).
        PropertySheet* CreatePropertySheet() const;

        int GetSubShaderCount() const { return static_cast<int>(m_SubShaders.size()); }
        SubShader& GetSubShader(int index) const { return *m_SubShaders[static_cast<size_t>(index)]; }
        SubShader& GetActiveSubShader() const { return *m_SubShaders[static_cast<size_t>(m_ActiveSubShader)]; }
        int GetActiveSubShaderIndex() const { return m_ActiveSubShader; }
        int GetRenderPathSubShader(int path) const { return m_RenderPaths[path & 3]; }
        int GetQueue() const { return m_Queue; }
        bool GetIgnoreProjector() const { return m_IgnoreProjector; }
        const PropertySheet* GetDefaultProperties() const { return m_Properties; }
        void SetDefaultProperties(PropertySheet* sheet); // takes the reference

        std::string fallbackName;
        std::vector<std::pair<std::string, std::string>> dependencies; // (dependency name, shader name)
        int maximumLOD = -1; // -1: the global maximum

    private:
        std::vector<SubShader*> m_SubShaders;
        int m_RenderPaths[kRenderPathCount] = {-1, -1, -1, -1};
        int m_ActiveSubShader = 0;
        int m_Queue = 2000;
        bool m_IgnoreProjector = false;
        PropertySheet* m_Properties = nullptr;
    };

    // The LOD limit of shaders whose own maximum is -1 (set once by InitShaderGlobals).
    void SetGlobalMaximumShaderLOD(int lod);
    int GetGlobalMaximumShaderLOD();

    // The render queue a "QUEUE" tag value names ("Transparent+1" 3001, "geometry-10" 1990,
    // "Background-1001" -1) into queue; false when no queue name starts it.
    bool ParseRenderQueue(const std::string& value, int& queue);
}
