/*
 * Compiles shader text into a runtime shader. CompileShader parses the text and hands the result
 * to CreateIntShader, which fills the default properties and converts the subshaders, which in
 * turn convert their passes, programs and texture stages. Property IDs met on the way are gathered
 * in a UsedProperties record and end up in the subshader's list. Problems go into one ShaderErrors
 * object, while a null result tells the caller that nothing usable came out. The resolver finds
 * other shaders by name for UsePass, fallbacks and dependencies.
 */
#include "External/quelvar/Library/ShaderCompiler.h"

#include "External/quelvar/Library/ParserShader.h"
#include "External/quelvar/Library/Pass.h"
#include "External/quelvar/Library/ProgramConversion.h"
#include "External/quelvar/State/PropertySheet.h"
#include "External/quelvar/State/ShaderErrors.h"
#include "External/quelvar/Library/ShaderParser.h"
#include "External/quelvar/State/ShaderProgram.h"
#include "External/quelvar/Library/ShaderState.h"
#include "External/quelvar/Library/ShaderTags.h"
#include "External/quelvar/State/TexEnv.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"

#include <algorithm>
#include <climits>

namespace
{
    bool g_ShaderGlobalsInitialized = false;

    // Adds a property ID to the subshader's used properties once.
    void AddUsedProperty(Quelvar::SubShader& target, int id)
    {
        // The linear search keeps the list free of duplicates and in order of first use.
        if (std::find(target.usedProperties.begin(), target.usedProperties.end(), id) == target.usedProperties.end())
            target.usedProperties.push_back(id);
    }

    // Every shared pass of the first subshader of the named shader whose name is passName.
    int AddUsePasses(const std::string& useName, Quelvar::SubShader& target, Quelvar::IntShader::Resolver* resolver,
                     Quelvar::ShaderErrors& errors)
    {
        // The last slash separates the names, since shader names may contain slashes themselves:
        // "A/B/MAIN" means pass MAIN of shader "A/B".
        const size_t slash = useName.rfind('/');
        if (slash == std::string::npos || slash == 0)
        {
            errors.AddShaderError("UsePass: unable to separate shader/passname part in '" + useName + "'", -1, false);
            return 0;
        }
        // The name buffer of the lookup holds 255 characters; a longer name names no shader.
        if (slash > 255 || resolver == nullptr)
            return 0;
        const std::string shaderName = useName.substr(0, slash);
        const std::string passName = useName.substr(slash + 1);
        Quelvar::IntShader* source = resolver->FindShaderForDependency(shaderName);
        if (source == nullptr || source->GetSubShaderCount() == 0)
            return 0;
        // Passes are taken from the first subshader only; the others are not searched.
        const Quelvar::SubShader& first = source->GetSubShader(0);
        int added = 0;
        bool usedAdded = false;
        for (int i = 0; i < first.GetTotalPassCount(); ++i)
        {
            Quelvar::Pass* pass = first.GetPass(i);
            // The comparison is exact and case-sensitive, and several passes may share the name,
            // so the loop goes on after a match.
            if (pass->name == passName)
            {
                // The pass is now shared between two subshaders and each needs its own reference,
                // or deleting one would destroy the pass under the other.
                pass->AddRef();
                target.AddPass(pass);
                ++added;
                // The borrowed passes bring their subshader's property list along, and one round
                // is enough however many passes match.
                if (!usedAdded)
                    for (int id : first.usedProperties)
                        AddUsedProperty(target, id);
                usedAdded = true;
            }
        }
        return added;
    }
}

namespace Quelvar
{
    void InitShaderGlobals()
    {
        // Repeated calls do nothing until CleanupShaderGlobals clears the flag.
        if (g_ShaderGlobalsInitialized)
            return;
        g_ShaderGlobalsInitialized = true;
        SetGlobalMaximumShaderLOD(INT_MAX);
        // This call and the next discard their results; they are made for the effect of having the
        // global sheet and the default 2D environment exist early.
        GetGlobalProperties();
        GetDefaultTexEnv(kShaderTexDim2D);
    }

    void CleanupShaderGlobals()
    {
        g_ShaderGlobalsInitialized = false;
        ClearTagTable();
    }

    bool AreShaderGlobalsInitialized() { return g_ShaderGlobalsInitialized; }

    IntShader* CompileShader(const char* text, size_t length, IntShader::Resolver* resolver, std::unique_ptr<ParserShader>& parsed,
                             ShaderErrors& errors, int rendererType)
    {
        // Errors of an earlier compilation would otherwise make the check after parsing fail.
        errors.Clear();
        parsed = ParseShader(text, length, rendererType, errors);
        // Any parse error stops the conversion, even when a record was returned. The record stays
        // with the caller through the parsed reference.
        if (!parsed || errors.HasErrors())
            return nullptr;
        IntShader* shader = CreateIntShader(*parsed, resolver, errors);
        if (shader == nullptr)
            return nullptr;
        // Only the number of subshaders counts here, so errors added during the conversion do not
        // discard a shader that still has one.
        if (shader->GetSubShaderCount() > 0)
            return shader;
        // A shader that turned its fallback off may end up empty without a message; the caller
        // still gets null.
        if (!parsed->fallbackOff)
            errors.AddShaderError("No subshaders can run on this graphics card", -1, true);
        delete shader;
        return nullptr;
    }

    IntShader* CreateIntShader(const ParserShader& parsed, IntShader::Resolver* resolver, ShaderErrors& errors)
    {
        IntShader* shader = new IntShader();
        // A shader naming itself as fallback would lead back to itself, so the name is left empty
        // and an error is added, but the build goes on.
        if (parsed.fallbackName.empty() || parsed.fallbackName != parsed.name)
            shader->fallbackName = parsed.fallbackName;
        else
            errors.AddShaderError("can't fallback to the same shader name '" + parsed.name + "'", 0, true);
        shader->dependencies = parsed.dependencies;

        PropertySheet* sheet = new PropertySheet();
        for (const ParserProperty& property : parsed.properties)
        {
            const int id = PropertyName::Init(property.name.c_str());
            switch (property.type)
            {
            case kPropColor:
                // Colours and vectors store the same four floats; the extra registration is what
                // marks the ID as a colour.
                sheet->AddColorName(id);
                sheet->SetVector(id, property.defaults);
                break;
            case kPropVector:
                sheet->SetVector(id, property.defaults);
                break;
            case kPropFloat:
            case kPropRange:
                // For a range this is the default; its minimum and maximum stay in the parsed
                // record and do not enter the sheet.
                sheet->SetFloat(id, property.defaults[0]);
                break;
            case kPropTexture:
                sheet->GetOrCreateTexEnv(id)->InitFromTextureProperty(property.texMatrixName.c_str(), property.defaultTextureName.c_str(),
                                                                      property.texDimension, property.texGenMode);
                break;
            default:
                break;
            }
        }
        shader->SetDefaultProperties(sheet);

        for (const std::unique_ptr<ParserSubShader>& parsedSubShader : parsed.subShaders)
        {
            // A subshader that could not be built is left out and the rest are still tried.
            if (SubShader* subShader = CreateSubShader(*parsedSubShader, resolver, errors))
                shader->AddSubShader(subShader);
        }
        // Runs after the shader's own subshaders are in place, and before CompileShader counts
        // them, so a fallback can still make the shader usable.
        shader->AddFallbackSubShaders(resolver);
        shader->ResolveDependencies(resolver);
        return shader;
    }

    SubShader* CreateSubShader(const ParserSubShader& parsed, IntShader::Resolver* resolver, ShaderErrors& errors)
    {
        SubShader* subShader = new SubShader();
        UsedProperties used;
        for (const std::unique_ptr<ParserBasePass>& parsedPass : parsed.passes)
        {
            switch (parsedPass->GetKind())
            {
            case kParserPassNormal:
                subShader->AddPass(CreatePass(static_cast<const ParserPass&>(*parsedPass), used, errors));
                break;
            case kParserPassGrab:
                subShader->AddPass(CreateGrabPass(static_cast<const ParserGrabPass&>(*parsedPass)));
                break;
            case kParserPassUse:
                // One UsePass that yields no pass makes the whole subshader fail, because drawing
                // it with a pass missing would give a different result. The passes converted so
                // far go with it.
                if (AddUsePasses(static_cast<const ParserUsePass&>(*parsedPass).useName, *subShader, resolver, errors) == 0)
                {
                    delete subShader;
                    return nullptr;
                }
                break;
            default:
                break;
            }
        }
        subShader->tags = parsed.tags;
        subShader->lod = parsed.lod;
        // Properties of borrowed passes may already be in the list, so these go through the same
        // duplicate check.
        for (int id : used.ids)
            AddUsedProperty(*subShader, id);
        return subShader;
    }

    Pass* CreatePass(const ParserPass& parsed, UsedProperties& used, ShaderErrors& errors)
    {
        // The new pass carries the creator's reference, which CreateSubShader hands on with
        // AddPass and does not release.
        Pass* pass = new Pass(Pass::kKindNormal);
        pass->GetState().FromParserState(parsed.state, used);

        ChannelAssigns& channels = pass->GetChannels();
        channels.Clear();
        for (int channel = 0; channel < kParserChannelSlots; ++channel)
        {
            if (parsed.state.channels.sources[channel] != kSourceNone)
                channels.Bind(parsed.state.channels.sources[channel], channel);
        }
        // The masks are copied after the loop because Bind and Clear work on the same assignment;
        // the values recorded by the parser are the ones that should remain.
        channels.targetMask = parsed.state.channels.channelMask;
        channels.sourceMask = parsed.state.channels.sourceMask;

        pass->tags = parsed.state.tags;
        pass->name = parsed.state.name;

        for (int slot = 0; slot < kParserProgramSlots; ++slot)
        {
            // An empty slot means that the pass has no program of that type. The slot number is
            // passed on unchanged as the program type.
            if (!parsed.programs[slot])
                continue;
            Program* program = CreateProgram(*parsed.programs[slot], errors);
            pass->extraChannels |= pass->GetState().SetProgram(slot, program);
            // Gives up the creator's reference, which leaves the state as the holder of the
            // program.
            program->Release();
        }

        for (const ParserTextureStage& parsedStage : parsed.stages)
        {
            TextureStage stage;
            stage.texturePropertyID = parsedStage.texture;
            stage.matrixPropertyID = parsedStage.textureMatrix;
            used.Add(parsedStage.textureMatrix);
            stage.colorCombiner = parsedStage.colorCombiner;
            stage.alphaCombiner = parsedStage.alphaCombiner;
            if (parsedStage.hasConstantColor)
            {
                stage.constantColor = parsedStage.constantColor;
                stage.hasConstantColor = true;
                // The colour can refer to a property as a whole or through single components, so
                // all five references are recorded.
                used.Add(parsedStage.constantColor.ref);
                used.Add(parsedStage.constantColor.x.ref);
                used.Add(parsedStage.constantColor.y.ref);
                used.Add(parsedStage.constantColor.z.ref);
                used.Add(parsedStage.constantColor.w.ref);
            }
            pass->stages.push_back(stage);
        }
        return pass;
    }

    Pass* CreateGrabPass(const ParserGrabPass& parsed)
    {
        Pass* pass = new Pass(Pass::kKindGrab);
        pass->name = parsed.name;
        pass->tags = parsed.tags;
        // Without a name the ID stays at -1, which stands for the shared default grab texture.
        if (!parsed.textureName.empty())
            pass->grabTextureName = PropertyName::Init(parsed.textureName.c_str());
        return pass;
    }
}
