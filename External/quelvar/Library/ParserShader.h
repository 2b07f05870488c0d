#pragma once
// The parser's output: plain records of one parsed shader text (shader, properties, subshaders,
// passes with their inherited state, texture stages and GPU programs). The parser makes them; the
// conversion into runtime shaders reads them and then deletes the ParserShader, which owns
// everything below it. Property IDs are those of Quelvar::PropertyName, tag IDs those of the tag
// table (ShaderTags.h). Codes (comparison functions, blend factors, channels, dimensions, ...)
// are the values the scanner gives the words (ShaderLanguageScanner.l).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "External/quelvar/State/ShaderValues.h"

namespace Quelvar
{
    class ShaderErrors;

    typedef std::map<int, int> ParserTagMap; // tag ID to tag-value ID
    enum { kParserChannelSlots = 29 }; // channel codes 0..28; slot 0 is never written

    struct ParserBindChannels
    {
        ParserBindChannels();

        int sources[kParserChannelSlots]; // vertex source per channel code, -1 unbound
        uint32_t channelMask = 0;         // bit per channel code below 32
        uint32_t sourceMask = 0;          // bit per source index below 32

        // With check set, a binding refused by IsValidChannelBinding leaves the record unchanged.
        void Bind(int source, int channel, bool check, ShaderErrors& errors);
        // Every slot set in other overwrites this record's slot; both masks are or-ed in.
        void Merge(const ParserBindChannels& other);
    };

    // "VERTEX" 0, "NORMAL" 1, "COLOR" 2, "TEXCOORD" 3, "TEXCOORD1" 4, "TANGENT" 5, after conversion to
    // upper case; any other name -1.
    int GetVertexSourceByName(const std::string& name);
    // True when the source may feed the channel; otherwise adds "Invalid channel binding (%d to %d)"
    // as an error with line 0.
    bool IsValidChannelBinding(int source, int channel, ShaderErrors& errors);

    // The inheritable render state: each pass starts from the state current where it is written.
    struct ParserShaderState
    {
        ParserShaderState(); // the default state a parse starts from

        std::string name; // upper case
        int zTest = 4;    // comparison code, 0 off
        int alphaTest = 0;
        SerializedFloat alphaTestRef;
        SerializedFloat shininess;
        int cullMode = 2; // 0 off, 1 front, 2 back
        bool zWrite = true;
        bool lighting = false;
        bool alphaToMask = false;
        int srcBlend = 1, dstBlend = 0, srcBlendAlpha = 1, dstBlendAlpha = 0;
        int blendOp = 0, blendOpAlpha = 0;
        int colorMask = 15; // A 1, B 2, G 4, R 8
        SerializedVector color;
        SerializedVector matDiffuse, matAmbient, matSpecular, matEmission;
        bool separateSpecular = false;
        SerializedFloat fogStart, fogEnd, fogDensity;
        SerializedVector fogColor;
        int fogMode = -1; // Off 0, Linear 1, Exp 2, Exp2 3, Global -1
        float offsetFactor = 0.0f, offsetUnits = 0.0f;
        int colorMaterial = 0; // 0 none, 1 emission, 2 ambient and diffuse
        ParserBindChannels channels;
        ParserTagMap tags;
        int lod = 0;
    };

    // Property types of a Properties block.
    enum ParserPropertyType { kPropColor = 0, kPropVector, kPropFloat, kPropRange, kPropTexture };
    enum { kPropFlagHideInInspector = 1 };

    struct ParserProperty
    {
        std::string name, description;
        int type = kPropColor;
        int flags = 0;
        float defaults[4] = {0, 0, 0, 0}; // colour/vector; float: [0]; range: default, min, max
        // Texture properties only.
        std::string texMatrixName, defaultTextureName;
        int texDimension = 2;
        int texGenMode = 0;
    };

    // The option block after a texture property's default.
    struct ParserTextureOptions
    {
        std::string matrixName, defaultName;
        int dimension = 5; // any
        int texGenMode = 0;
    };

    // Combiner codes: byte 3 scale, byte 2 first operand, byte 1 operation, byte 0 second (or third)
    // operand. Sources: 0 previous, 1 texture, 2 constant, 3 primary; +4 alpha; +8 one minus.
    inline uint32_t MakeCombinerCode(int scale, int first, int operation, int second)
    {
        return (uint32_t(scale & 0xFF) << 24) | (uint32_t(first & 0xFF) << 16) | (uint32_t(operation & 0xFF) << 8) |
               uint32_t(second & 0xFF);
    }

    struct ParserTextureStage
    {
        int texture = -1;       // property ID
        int textureMatrix = -1; // property ID
        uint32_t colorCombiner = MakeCombinerCode(1, 1, 0, 0); // take the texture
        uint32_t alphaCombiner = MakeCombinerCode(1, 5, 0, 4); // take the texture's alpha
        SerializedVector constantColor;
        bool hasConstantColor = false;

        ParserTextureStage();
    };

    // GPU program parameters a sub-program declares.
    struct ParserVectorParam { std::string name; int index = 0; int dimension = 4; };
    struct ParserMatrixParam { std::string name; int index = 0; int rowCount = 4; };
    struct ParserTextureParam { std::string name; int index = 0; int dimension = 2; int samplerIndex = 0; };
    struct ParserBufferParam { std::string name; int index = 0; };
    struct ParserConstantBuffer
    {
        std::string name;
        int size = 0;
        std::vector<ParserMatrixParam> matrixParams;
        std::vector<ParserVectorParam> vectorParams;
    };

    struct ParserSubProgram
    {
        std::string programText;
        ParserBindChannels channels;
        uint64_t keywordMask = 0; // bit n: shader keyword index n
        std::vector<ParserVectorParam> vectorParams;
        std::vector<ParserMatrixParam> matrixParams;
        std::vector<ParserTextureParam> textureParams;
        std::vector<ParserBufferParam> bufferParams;
        std::vector<ParserConstantBuffer> constantBuffers;
        std::vector<ParserBufferParam> constantBufferBindings;
    };

    // The sub-programs kept for the running renderer.
    struct ParserProgram
    {
        std::vector<std::unique_ptr<ParserSubProgram>> subPrograms;
    };

    enum ParserPassKind { kParserPassNormal = 0, kParserPassUse = 1, kParserPassGrab = 2 };
    // Program slots by type: 1 "vp", 2 "fp", 3 "gp", 4 "hp", 5 "dp"; slot 0 is never filled.
    enum { kParserProgramSlots = 6 };

    class ParserBasePass
    {
    public:
        explicit ParserBasePass(int kind) : m_Kind(kind) {}
        virtual ~ParserBasePass() {}
        int GetKind() const { return m_Kind; }

    private:
        int m_Kind;
    };

    class ParserPass : public ParserBasePass
    {
    public:
        explicit ParserPass(const ParserShaderState& passState) : ParserBasePass(kParserPassNormal), state(passState) {}

        ParserShaderState state; // as it stood at the end of the pass
        std::vector<ParserTextureStage> stages;
        std::unique_ptr<ParserProgram> programs[kParserProgramSlots];
    };

    class ParserUsePass : public ParserBasePass
    {
    public:
        explicit ParserUsePass(const std::string& text) : ParserBasePass(kParserPassUse), useName(text) {}
        std::string useName; // shader name, '/', pass name
    };

    class ParserGrabPass : public ParserBasePass
    {
    public:
        ParserGrabPass() : ParserBasePass(kParserPassGrab) {}
        std::string name; // upper case
        std::string textureName;
        ParserTagMap tags;
    };

    struct ParserSubShader
    {
        std::vector<std::unique_ptr<ParserBasePass>> passes;
        ParserTagMap tags;
        int lod = 0;
    };

    struct ParserShader
    {
        std::vector<ParserProperty> properties;
        std::vector<std::unique_ptr<ParserSubShader>> subShaders;
        std::string name;
        std::string fallbackName;
        bool fallbackOff = false;
        std::vector<std::pair<std::string, std::string>> dependencies; // (dependency name, shader name)
    };
}
