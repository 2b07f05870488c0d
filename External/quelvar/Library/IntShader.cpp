/*
 * Turns a parsed shader into the form that rendering uses. AddFallbackSubShaders appends copies of
 * the fallback's subshaders, ResolveDependencies then deletes the unsupported ones and computes
 * channel masks, and PostParseSetup finally picks a subshader for each render path and reads the
 * queue from the active one. That order matters, because copies start without flags or masks and
 * the chosen subshaders are stored as indexes, which a later deletion would shift. Passes are
 * reference counted and may be shared between shaders, while each shader deletes its own
 * subshaders.
 */
#include "External/quelvar/Library/IntShader.h"

#include "External/quelvar/Library/Pass.h"
#include "External/quelvar/State/PropertySheet.h"
#include "External/quelvar/Library/ShaderParser.h"
#include "External/quelvar/Library/ShaderTags.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{
    int g_GlobalMaximumShaderLOD = INT_MAX;

    struct QueueName
    {
        const char* name;
        int base;
    };
    // The names are upper case because ParseRenderQueue converts its input before comparing. No
    // name is the start of another, so at most one entry can match and the order has no effect.
    const QueueName kQueueNames[] = {
        {"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000}};

    // Tag names and tag values are both compared as IDs from GetTagID. A pass without a
    // "LIGHTMODE" tag is no shadow pass.
    bool IsShadowPass(Quelvar::Pass& pass)
    {
        const int kLightModeTag = Quelvar::GetTagID("LIGHTMODE");
        const int kCaster = Quelvar::GetTagID("SHADOWCASTER");
        const int kCollector = Quelvar::GetTagID("SHADOWCOLLECTOR");
        auto it = pass.tags.find(kLightModeTag);
        return it != pass.tags.end() && (it->second == kCaster || it->second == kCollector);
    }

    bool IsRGBMLightmapPass(Quelvar::Pass& pass)
    {
        const int kLightModeTag = Quelvar::GetTagID("LIGHTMODE");
        const int kRGBM = Quelvar::GetTagID("VertexLMRGBM");
        auto it = pass.tags.find(kLightModeTag);
        return it != pass.tags.end() && it->second == kRGBM;
    }
}

namespace Quelvar
{
    // The limit is read in PostParseSetup, so shaders already set up keep the choice made under
    // the earlier value.
    void SetGlobalMaximumShaderLOD(int lod) { g_GlobalMaximumShaderLOD = lod; }
    int GetGlobalMaximumShaderLOD() { return g_GlobalMaximumShaderLOD; }

    bool ParseRenderQueue(const std::string& value, int& result)
    {
        std::string upper = value;
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a plain char can hold.
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (const QueueName& queue : kQueueNames)
        {
            const size_t length = std::strlen(queue.name);
            if (upper.compare(0, length, queue.name) != 0)
                continue;
            if (upper.size() == length)
            {
                result = queue.base;
                return true;
            }
            const char* rest = upper.c_str() + length;
            char* end = nullptr;
            // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE
            // would reject a good offset.
            errno = 0;
            // Reads the sign too: "Transparent+1" leaves "+1", giving 3000 + 1 = 3001. Text after
            // the number is ignored, and a suffix that does not start with a number makes the
            // match fail. On failure the result is left untouched.
            const long offset = std::strtol(rest, &end, 10);
            if (end == rest)
                continue;
            // A queue far outside the int range is no queue at all.
            if (errno == ERANGE || offset > INT_MAX - queue.base || offset < INT_MIN + queue.base)
                continue;
            result = queue.base + static_cast<int>(offset);
            return true;
        }
        return false;
    }

    // [SECTION] SubShader

    SubShader::SubShader(const SubShader& source)
        : tags(source.tags), lod(source.lod), usedProperties(source.usedProperties), m_Passes(source.m_Passes)
    {
        // The copy shares the source's passes, and both destructors release them, so each needs a
        // reference of its own.
        for (Pass* pass : m_Passes)
            pass->AddRef();
        m_PassCount = static_cast<int>(m_Passes.size());
    }

    SubShader::~SubShader()
    {
        for (Pass* pass : m_Passes)
            pass->Release();
    }

    void SubShader::AddPass(Pass* pass)
    {
        m_Passes.push_back(pass);
        ++m_PassCount;
    }

    void SubShader::AddPassAtFront(Pass* pass)
    {
        // Unlike AddPass, the caller keeps its own reference here. Inserting at the front moves
        // the index of the existing passes up by one.
        pass->AddRef();
        m_Passes.insert(m_Passes.begin(), pass);
        ++m_PassCount;
    }

    bool SubShader::IsSupported(const PropertySheet* sheet)
    {
        bool removed = false;
        std::vector<Pass*> kept;
        std::vector<Pass*> uncounted; // unsupported shadow passes: kept after the counted ones
        for (Pass* pass : m_Passes)
        {
            if (pass->IsSupported(sheet))
                kept.push_back(pass);
            else if (IsShadowPass(*pass))
                uncounted.push_back(pass);
            else if (gGraphicsCaps.reservedFlag0)
            {
                if (!IsRGBMLightmapPass(*pass))
                    return false; // the list stays whole; the subshader is deleted with it
                pass->Release();
                removed = true;
            }
            else
            {
                pass->Release();
                removed = true;
            }
        }
        // Counted passes go first, so indexes below GetPassCount are the supported ones and the
        // unsupported shadow passes lie between it and GetTotalPassCount. For supported A,
        // unsupported shadow B and supported C the list becomes A, C, B with a count of 2.
        m_PassCount = static_cast<int>(kept.size());
        m_Passes = kept;
        m_Passes.insert(m_Passes.end(), uncounted.begin(), uncounted.end());
        // With nothing dropped the subshader is accepted, even when its counted passes number zero
        // because they are all unsupported shadow passes.
        if (!removed)
            return true;
        if (m_Passes.empty())
            return false;
        // Once a pass has been dropped, the subshader survives only if what remains consists of
        // shadow passes; a single ordinary pass rejects it.
        for (Pass* pass : m_Passes)
        {
            if (!IsShadowPass(*pass))
                return false;
        }
        onlyShadowPasses = true;
        return true;
    }

    void SubShader::ComputePassFlags()
    {
        renderPathFlags = 0;
        forwardAddHasShadows = false;
        bool plainPass = false;
        for (Pass* pass : m_Passes)
        {
            // The light mode sits above the low 16 bits of the value. Each case sets the bit of
            // the path it serves, so a forward base pass together with a pre-pass final pass gives
            // 4 | 8 = 12. A forward-add pass sets no path bit of its own.
            switch (pass->GetLightMode() >> 16)
            {
            case kLightModeVertex: renderPathFlags |= 1; break;
            case kLightModeVertexLM:
            case kLightModeVertexLMRGBM: renderPathFlags |= 2; break;
            case kLightModeForwardBase: renderPathFlags |= 4; break;
            case kLightModePrePassBase:
            case kLightModePrePassFinal: renderPathFlags |= 8; break;
            case kLightModeForwardAdd:
                hasForwardAdd = true;
                if (pass->GetState().HasShadowPrograms())
                    forwardAddHasShadows = true;
                break;
            case kLightModeAlways: plainPass = true; break;
            default: break;
            }
        }
        // A subshader whose passes name no path but include an "always" pass serves vertex
        // lighting and forward: bits 0 and 2, hence 5. Beside a forward base pass the same pass
        // adds nothing, and the flags stay 4.
        if (renderPathFlags == 0 && plainPass)
            renderPathFlags = 5;
    }

    void SubShader::ComputeChannelMask(const PropertySheet* sheet)
    {
        channelMask = 0;
        // The union covers the uncounted shadow passes as well.
        for (Pass* pass : m_Passes)
            channelMask |= pass->GetChannelMask(sheet);
    }

    // [SECTION] IntShader

    IntShader::IntShader() = default;

    IntShader::~IntShader()
    {
        if (m_Properties != nullptr)
            m_Properties->Release();
        for (SubShader* subShader : m_SubShaders)
            delete subShader;
    }

    void IntShader::SetDefaultProperties(PropertySheet* sheet)
    {
        if (m_Properties != nullptr)
            m_Properties->Release();
        // No reference is added, since the caller's is taken over. With null, CreatePropertySheet
        // hands out empty sheets.
        m_Properties = sheet;
    }

    void IntShader::AddFallbackSubShaders(Resolver* resolver)
    {
        if (fallbackName.empty())
            return;
        IntShader* fallback = resolver != nullptr ? resolver->FindShaderForDependency(fallbackName) : nullptr;
        // A shader naming itself as fallback is treated as not found; otherwise the loop below
        // would append to the list it is walking.
        if (fallback == nullptr || fallback == this)
        {
            LogPrintf("Shader '%s': fallback shader '%s' not found\n", GetLastParsedShaderName().c_str(), fallbackName.c_str());
            return;
        }
        m_SubShaders.reserve(m_SubShaders.size() + fallback->m_SubShaders.size());
        // Appended after the shader's own subshaders, so they rank lower: PostParseSetup takes the
        // first match.
        for (const SubShader* subShader : fallback->m_SubShaders)
            m_SubShaders.push_back(new SubShader(*subShader));
    }

    void IntShader::ResolveDependencies(Resolver* resolver)
    {
        for (const auto& dependency : dependencies)
        {
            // A missing dependency is only logged; the shader is still set up without it.
            if (resolver == nullptr || resolver->FindShaderForDependency(dependency.second) == nullptr)
                LogPrintf("Shader '%s': dependency '%s' shader '%s' not found\n", GetLastParsedShaderName().c_str(),
                          dependency.first.c_str(), dependency.second.c_str());
        }
        // Runs from the back so that erasing an entry does not shift those still to be visited.
        // Support is tested with the default properties, which must therefore be set beforehand.
        for (size_t i = m_SubShaders.size(); i-- > 0;)
        {
            if (!m_SubShaders[i]->IsSupported(m_Properties))
            {
                delete m_SubShaders[i];
                m_SubShaders.erase(m_SubShaders.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        for (SubShader* subShader : m_SubShaders)
            subShader->ComputeChannelMask(m_Properties);
    }

    void IntShader::PostParseSetup()
    {
        for (SubShader* subShader : m_SubShaders)
            subShader->ComputePassFlags();
        // A subshader above this limit is passed over for all paths.
        const int limit = maximumLOD == -1 ? g_GlobalMaximumShaderLOD : maximumLOD;
        m_ActiveSubShader = -1;
        for (int path = 0; path < kRenderPathCount; ++path)
        {
            m_RenderPaths[path] = -1;
            for (size_t i = 0; i < m_SubShaders.size(); ++i)
            {
                const SubShader& subShader = *m_SubShaders[i];
                if (subShader.lod > limit)
                    continue;
                // The first subshader within the limit becomes active, whether or not it serves
                // the path being searched.
                if (m_ActiveSubShader < 0)
                    m_ActiveSubShader = static_cast<int>(i);
                if ((subShader.renderPathFlags & (1 << path)) != 0)
                {
                    m_RenderPaths[path] = static_cast<int>(i);
                    break;
                }
            }
            // A path is given up when an earlier path uses a better, lower-numbered subshader. If
            // subshader 0 serves only vertex lighting and subshader 1 only forward, path 0 gets 0
            // and path 2 falls from 1 to -1. With the roles swapped, path 0 gets 1, path 2 gets 0,
            // and both stay. Path 1 is exempt from this test but still counts as an earlier path
            // for 2 and 3.
            if (path == 1)
                continue;
            for (int earlier = 0; earlier < path; ++earlier)
            {
                if (m_RenderPaths[earlier] != -1 && m_RenderPaths[earlier] < m_RenderPaths[path])
                    m_RenderPaths[path] = -1;
            }
        }
        // With all subshaders above the limit, the first is still used, so the index is valid for
        // any non-empty list. An empty list returns below before the active subshader is read.
        if (m_ActiveSubShader < 0)
            m_ActiveSubShader = 0;

        const int kQueueTag = GetTagID("QUEUE");
        const int kIgnoreProjectorTag = GetTagID("IGNOREPROJECTOR");
        const int kTrue = GetTagID("true");
        m_Queue = 2000;
        m_IgnoreProjector = false;
        if (m_SubShaders.empty())
            return;
        const SubShader& active = GetActiveSubShader();
        auto queue = active.tags.find(kQueueTag);
        if (queue != active.tags.end())
        {
            const std::string value = GetTagName(queue->second);
            int parsed = 0;
            // An unknown queue name is reported and leaves the queue at 2000.
            if (ParseRenderQueue(value, parsed))
                m_Queue = parsed;
            else
                ErrorString("Undefined Queue: '" + value + "'");
        }
        auto ignore = active.tags.find(kIgnoreProjectorTag);
        m_IgnoreProjector = ignore != active.tags.end() && ignore->second == kTrue;
    }

    int IntShader::GetTag(int tagID, bool activeOnly) const
    {
        if (m_SubShaders.empty())
            return -1;
        if (activeOnly)
        {
            auto it = GetActiveSubShader().tags.find(tagID);
            return it != GetActiveSubShader().tags.end() ? it->second : -1;
        }
        // Searches all subshaders in order, including those above the LOD limit, so the answer can
        // differ from the active subshader's.
        for (const SubShader* subShader : m_SubShaders)
        {
            auto it = subShader->tags.find(tagID);
            if (it != subShader->tags.end())
                return it->second;
        }
        return -1;
    }

    int IntShader::FindSubShaderWithTagValue(int tagID, int valueID) const
    {
        for (size_t i = 0; i < m_SubShaders.size(); ++i)
        {
            auto it = m_SubShaders[i]->tags.find(tagID);
            if (it != m_SubShaders[i]->tags.end() && it->second == valueID)
                return static_cast<int>(i);
        }
        return -1;
    }

    PropertySheet* IntShader::CreatePropertySheet() const
    {
        return m_Properties != nullptr ? new PropertySheet(*m_Properties) : new PropertySheet();
    }
}
