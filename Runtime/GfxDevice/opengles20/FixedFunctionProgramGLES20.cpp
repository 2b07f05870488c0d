// The fixed-function shader generator: keys, their orderings, the generated GLSL text and the
// three caches (programs by full key, vertex shaders by vertex key, fragment shaders by fragment
// key).
#include "Runtime/GfxDevice/opengles20/FixedFunctionProgramGLES20.h"

#include "Runtime/GfxDevice/Properties/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GlslGpuProgramGLES20.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

// [SECTION] Keys

FixedFunctionStateGLES20::FixedFunctionStateGLES20()
    : texUnitCount(0)
    , lightingEnabled(false)
    , specularEnabled(true)
    , onlyDirectionalLights(false)
    , lightCount(0)
    , fogMode(0)
    , alphaTest(0)
    , useUniformInsteadOfVertexColor(false)
    , colorMaterialAmbientDiffuse(false)
    , colorMaterialEmission(false)
{
    // Gives each unit a defined value, including those beyond texUnitCount, which the key
    // comparisons do not read.
    for (int i = 0; i < kMaxSupportedTextureUnitsGLES; ++i)
    {
        texUnitColorCombiner[i] = ~0u;
        texUnitAlphaCombiner[i] = ~0u;
        texUnitCube[i] = false;
        texUnitTexGen[i] = kTexGenNone;
    }
}

// Reduces the device state to what changes the shader text. States that differ only in irrelevant
// settings should give equal keys, because each distinct key costs a program.
void BuildFixedFunctionKey(const DeviceStateGLES20& state, int fogMode, FixedFunctionStateGLES20& key)
{
    // Starting from defaults keeps leftovers out of the key. With lighting off, for example, light
    // count, specular and colour material stay at their defaults whatever the state holds.
    key = FixedFunctionStateGLES20();
    if (state.lighting)
    {
        key.lightingEnabled = true;
        const int lights = state.vertexLightCount;
        bool directionalOnly = true;
        for (int i = 0; i < lights && i < kMaxSupportedTextureUnitsGLES; ++i)
            directionalOnly = directionalOnly && state.vertexLightTypes[i] == kLightDirectional;
        key.onlyDirectionalLights = directionalOnly;
        // Directional lights are counted exactly, while mixed sets round up to a multiple of four
        // to limit the variants: 1 to 4 lights give 4, and 5 give (5 + 3) / 4 * 4 = 8. The shader
        // may therefore evaluate lights that are not in use, whose uniforms must contribute
        // nothing.
        key.lightCount = static_cast<int8_t>(directionalOnly ? lights : (lights + 3) / 4 * 4);
        key.specularEnabled = state.separateSpecular;
        switch (state.colorMaterial)
        {
        case kColorMatDisabled: break;
        case kColorMatEmission: key.colorMaterialEmission = true; break;
        case kColorMatAmbientAndDiffuse: key.colorMaterialAmbientDiffuse = true; break;
        default: ErrorString("Unsupported color material mode"); break;
        }
    }
    key.useUniformInsteadOfVertexColor = !state.vertexColorAttribute;

    // The clamp keeps the loop below, and later the loops of the generators, inside the per-unit
    // arrays.
    key.texUnitCount = std::clamp(state.textureCount, 0, static_cast<int>(kMaxSupportedTextureUnitsGLES));
    for (int i = 0; i < key.texUnitCount; ++i)
    {
        const TextureUnitStateGLES20& unit = state.textures[i];
        key.texUnitCube[i] = unit.texDim == kTexDimCUBE;
        key.texUnitColorCombiner[i] = static_cast<uint32_t>(unit.combColor);
        key.texUnitAlphaCombiner[i] = static_cast<uint32_t>(unit.combAlpha);
        // Negative modes all become kTexGenNone, so they cannot split the cache.
        key.texUnitTexGen[i] = unit.texGen < 0 ? kTexGenNone : unit.texGen;
    }

    key.fogMode = static_cast<int8_t>(fogMode <= 0 ? 0 : fogMode);
    const int alpha = state.alphaFunc;
    // The values for disabled, always and -1 all become 0, so those states share one program.
    key.alphaTest = static_cast<int8_t>(alpha == -1 || alpha == kFuncDisabled || alpha == kFuncNever || alpha == kFuncAlways ? 0 : alpha);
}

namespace
{
// Three-way comparison of one field: the first difference decides.
template<class T>
int CompareKeyField(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Compares the fields that precede the per-unit data and returns at the first difference. Flags
// are widened to unsigned so that false sorts before true.
int CompareVertexHead(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b)
{
    int c;
    if ((c = CompareKeyField<unsigned>(a.lightingEnabled, b.lightingEnabled)) != 0) return c;
    if ((c = CompareKeyField<unsigned>(a.specularEnabled, b.specularEnabled)) != 0) return c;
    if ((c = CompareKeyField<unsigned>(a.onlyDirectionalLights, b.onlyDirectionalLights)) != 0) return c;
    if ((c = CompareKeyField<int>(a.lightCount, b.lightCount)) != 0) return c;
    if ((c = CompareKeyField<unsigned>(a.useUniformInsteadOfVertexColor, b.useUniformInsteadOfVertexColor)) != 0) return c;
    if ((c = CompareKeyField<unsigned>(a.colorMaterialAmbientDiffuse, b.colorMaterialAmbientDiffuse)) != 0) return c;
    if ((c = CompareKeyField<unsigned>(a.colorMaterialEmission, b.colorMaterialEmission)) != 0) return c;
    if ((c = CompareKeyField<int>(a.fogMode, b.fogMode)) != 0) return c;
    // The unit count has to be settled here, because CompareUnits walks only the count of its
    // first argument.
    return CompareKeyField<int>(a.texUnitCount, b.texUnitCount);
}

// Per unit: cube flag and generation mode, then (withCombiners) the two combiner words.
int CompareUnits(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b, bool withCombiners)
{
    // Callers must already have found the two unit counts equal. Otherwise the result would depend
    // on the order of the arguments.
    for (int i = 0; i < a.texUnitCount && i < kMaxSupportedTextureUnitsGLES; ++i)
    {
        int c;
        if ((c = CompareKeyField<unsigned>(a.texUnitCube[i], b.texUnitCube[i])) != 0) return c;
        if ((c = CompareKeyField<int>(a.texUnitTexGen[i], b.texUnitTexGen[i])) != 0) return c;
        if (!withCombiners)
            continue;
        if ((c = CompareKeyField<uint32_t>(a.texUnitColorCombiner[i], b.texUnitColorCombiner[i])) != 0) return c;
        if ((c = CompareKeyField<uint32_t>(a.texUnitAlphaCombiner[i], b.texUnitAlphaCombiner[i])) != 0) return c;
    }
    return 0;
}
} // namespace

// Orders by everything either generator reads. A new key field that changes shader text must be
// added here and in the matching shader ordering, or different states would share one program.
bool FixedFunctionKeyLess::operator()(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b) const
{
    int c;
    if ((c = CompareVertexHead(a, b)) != 0) return c < 0;
    if ((c = CompareUnits(a, b, true)) != 0) return c < 0;
    return a.alphaTest < b.alphaTest;
}

// Leaves out the combiners and the alpha test, which GenerateVertexShader does not read. Keys that
// differ only there share one vertex shader.
bool VertexKeyLess::operator()(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b) const
{
    int c;
    if ((c = CompareVertexHead(a, b)) != 0) return c < 0;
    return CompareUnits(a, b, false) < 0;
}

// Leaves out lighting and colour material, since the fragment shader sees their result only
// through v_color. The unit count is compared before the units for the same reason as in
// CompareVertexHead.
bool FragmentKeyLess::operator()(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b) const
{
    int c;
    if ((c = CompareKeyField<int>(a.fogMode, b.fogMode)) != 0) return c < 0;
    if ((c = CompareKeyField<int>(a.texUnitCount, b.texUnitCount)) != 0) return c < 0;
    if ((c = CompareUnits(a, b, true)) != 0) return c < 0;
    return a.alphaTest < b.alphaTest;
}

// [SECTION] Vertex shader text

namespace
{
const char* MatrixName(int index)
{
    return GetBuiltinPerObjectMatrixName(index);
}

const char* VectorName(int index)
{
    return GetBuiltinVectorName(index);
}

// Decides whether the model-view matrix and the eyePosition variable are written at all. Each
// piece of text that uses eyePosition needs its condition here, or the generated shader refers to
// an undeclared name.
bool NeedsEyePosition(const FixedFunctionStateGLES20& key)
{
    // Directional lights are evaluated without a position, so they do not count.
    if (key.lightingEnabled && key.lightCount > 0 && !key.onlyDirectionalLights)
        return true;
    if (key.fogMode > 0)
        return true;
    for (int i = 0; i < key.texUnitCount; ++i)
    {
        if (key.texUnitTexGen[i] == kTexGenCubeReflect)
            return true;
    }
    return false;
}

// Writes the uniforms and functions used by the lit path of main. The diffuse argument is the GLSL
// expression for the diffuse colour, either a material field or vertexColor, which is why the
// generated functions take vertexColor as a parameter.
void WriteLightingDeclarations(std::ostringstream& out, const FixedFunctionStateGLES20& key, const char* diffuse)
{
    out << "struct LightModelParameters {\n"
        << "    vec4 ambient;\n"
        << "};\n"
        << "struct MaterialParameters {\n"
        << "    vec4 emission;\n"
        << "    vec4 ambient;\n"
        << "    vec4 diffuse;\n"
        << "    vec4 specular;\n"
        << "    float shininess;\n"
        << "};\n"
        << "uniform LightModelParameters _glesLightModel;\n"
        << "uniform MaterialParameters _glesFrontMaterial;\n";
    // Without lights only emission and ambient are used, so the light structure, normal matrix and
    // functions are left out.
    if (key.lightCount <= 0)
        return;
    out << "struct LightSourceParameters {\n"
        << "    vec4 diffuse;\n"
        << "    vec4 position;\n"
        << "    vec3 spotDirection;\n"
        << "    vec4 atten;\n"
        << "};\n";
    out << "uniform vec4 " << VectorName(kShaderVecLightModelAmbient) << ";\n";
    // Four lights are declared regardless of the count, matching the limit of four in the loop of
    // main.
    for (int i = 0; i < 4; ++i)
    {
        out << "uniform vec4 " << VectorName(kShaderVecLight0Diffuse + i) << ";\n";
        out << "uniform vec4 " << VectorName(kShaderVecLight0Position + i) << ";\n";
        out << "uniform vec4 " << VectorName(kShaderVecLight0SpotDirection + i) << ";\n";
        out << "uniform vec4 " << VectorName(kShaderVecLight0Atten + i) << ";\n";
    }
    out << "uniform mat3 _glesNormalMatrix;\n";

    // A difference of homogeneous points that needs no division. With from.w = 1, a light with w =
    // 1 gives to - from, and one with w = 0 gives its xyz unchanged, as a pure direction.
    out << "\nvec3 direction (vec4 from, vec4 to)\n"
        << "{\n"
        << "    return (to.xyz * from.w - from.xyz * to.w);\n"
        << "}\n";
    out << "\nvec3 computeLighting(LightSourceParameters light, vec3 dirToLight, vec3 eyeNormal, vec4 vertexColor)\n"
        << "{\n"
        << "    float NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n"
        << "    vec3 color = NdotL * " << diffuse << ".rgb * light.diffuse.rgb;\n";
    if (key.specularEnabled)
    {
        // The half vector uses the fixed view direction (0, 0, 1) instead of the real one to the
        // eye. The highlight is limited to surfaces facing the light, since the half vector alone
        // could light the far side.
        out << "    if (NdotL > 0.0)\n"
            << "    {\n"
            << "        vec3 h = normalize(dirToLight + vec3(0.0, 0.0, 1.0));\n"
            << "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n"
            << "        color += pow(HdotN, _glesFrontMaterial.shininess) * _glesFrontMaterial.specular.rgb * light.diffuse.rgb;\n"
            << "    }\n";
    }
    out << "    return color;\n"
        << "}\n";
    // The light position is taken as the direction to the light without normalising, so it must
    // already have unit length.
    out << "\nvec3 computeDirLight(LightSourceParameters light, vec3 eyeNormal, vec4 vertexColor)\n"
        << "{\n"
        << "    vec3 dirToLight = light.position.xyz;\n"
        << "    return clamp(computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n"
        << "}\n";
    // Distance and cone fade the light. With atten.z = 0.25 at distance 2, att is 1 / (1 + 0.25 *
    // 4) = 0.5. With atten.x = 0.5, atten.y = 4 and rho = 0.625, spotAtt is also 0.5. Values of -1
    // and 1 for atten.x and atten.y keep spotAtt at 1, which gives a light without a cone.
    out << "\nvec3 computeSpotLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n"
        << "{\n"
        << "    vec3 dirToLight = direction(eyePosition, light.position);\n"
        << "    float distSqr = dot(dirToLight, dirToLight);\n"
        << "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
        << "    dirToLight *= inversesqrt(distSqr);\n"
        << "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n"
        << "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n"
        << "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n"
        << "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n"
        << "}\n";
}
} // namespace

// Builds the text in the order GLSL needs: declarations, lighting functions, then main. It may
// read only fields that VertexKeyLess compares, because the result is cached under that ordering.
std::string GenerateVertexShader(const FixedFunctionStateGLES20& key)
{
    std::ostringstream out;
    const bool eyePosition = NeedsEyePosition(key);
    out << "uniform highp mat4 " << MatrixName(kShaderInstanceMatMVP) << ";\n";
    if (eyePosition)
        out << "uniform highp mat4 " << MatrixName(kShaderInstanceMatMV) << ";\n";

    out << "attribute highp vec4 _glesVertex;\n"
        << "attribute mediump vec3 _glesNormal;\n";
    out << (key.useUniformInsteadOfVertexColor ? "uniform lowp vec4 _glesFFColor;\n" : "attribute lowp vec4 _glesColor;\n");
    out << "varying lowp vec4 v_color;\n";

    // The fragment shader declares the same varying under the same condition. The two must agree
    // or the program does not link.
    if (key.fogMode > 0)
        out << "uniform highp vec4 _glesFogParams;\n"
            << "varying lowp float _glesFogFactor;\n";

    for (int i = 0; i < key.texUnitCount; ++i)
    {
        out << "attribute highp vec4 _glesMultiTexCoord" << i << ";\n";
        // The name and type chosen here must match the varying in GenerateFragmentShader: vec3 for
        // cubes, vec4 for object generation and vec2 for the rest.
        if (key.texUnitCube[i])
            out << "varying highp vec3 v_texCoord" << i;
        else if (key.texUnitTexGen[i] == kTexGenObject)
            out << "varying highp vec4 v_texGenObjCoord" << i;
        else
            out << "varying highp vec2 v_texCoord" << i;
        out << ";\n";
        out << "uniform highp mat4 " << MatrixName(kShaderInstanceMatTexture0 + i) << ";\n";
    }

    // Colour material is resolved while generating: these expressions name either the material
    // uniform or the local vertexColor of main, so the shader needs no branch.
    const char* emission = key.colorMaterialEmission ? "vertexColor" : "_glesFrontMaterial.emission";
    const char* ambient = key.colorMaterialAmbientDiffuse ? "vertexColor" : "_glesFrontMaterial.ambient";
    const char* diffuse = key.colorMaterialAmbientDiffuse ? "vertexColor" : "_glesFrontMaterial.diffuse";
    if (key.lightingEnabled)
        WriteLightingDeclarations(out, key, diffuse);

    out << "\nvoid main()\n"
        << "{\n"
        << "    gl_Position = " << MatrixName(kShaderInstanceMatMVP) << " * _glesVertex;\n";
    // Both sources of colour end in one local name, so the text that follows does not depend on
    // which was chosen.
    out << (key.useUniformInsteadOfVertexColor ? "    vec4 vertexColor = _glesFFColor;\n" : "    vec4 vertexColor = _glesColor;\n");
    if (eyePosition)
        out << "    highp vec4 eyePosition  = " << MatrixName(kShaderInstanceMatMV) << " * _glesVertex;\n";

    for (int i = 0; i < key.texUnitCount; ++i)
    {
        const char* matrix = MatrixName(kShaderInstanceMatTexture0 + i);
        if (key.texUnitCube[i])
        {
            out << "    v_texCoord" << i << " = vec3(" << matrix << " * _glesMultiTexCoord" << i << ");\n";
            // The transformed coordinate serves as the normal and is copied first, because the
            // same varying receives the reflection. The extra braces let several units each
            // declare their own n.
            if (key.texUnitTexGen[i] == kTexGenCubeReflect)
                out << "{\n"
                    << "    vec3 n = v_texCoord" << i << ".xyz;\n"
                    << "    v_texCoord" << i << " = reflect(eyePosition.xyz * eyePosition.w, n);\n"
                    << "}\n";
        }
        else if (key.texUnitTexGen[i] == kTexGenObject)
            out << "    v_texGenObjCoord" << i << " = (" << matrix << " * _glesMultiTexCoord" << i << ").xyzw;\n";
        else
        {
            // Plain coordinates are divided per vertex: a transformed (2, 4, 0, 2) becomes (1, 2).
            // The unit number in the temporary's name keeps the declarations of several units
            // apart.
            out << "    vec4 tmpTexCoord" << i << " = (" << matrix << " * _glesMultiTexCoord" << i << ").xyzw;\n";
            out << "    v_texCoord" << i << " = tmpTexCoord" << i << ".xy / tmpTexCoord" << i << ".w;\n";
        }
    }

    // In each mode a factor of 1 leaves the colour alone and 0 gives full fog. The distance is the
    // length of the eye-space position, not its depth.
    switch (key.fogMode)
    {
    case kFogLinear:
        // The parameters hold a slope and an offset: z = -0.01 and w = 1.5 give 0.5 at distance
        // 100 and reach 0 at 150.
        out << "\tfloat fogFragCoord = length(eyePosition.xyz);\n"
            << "\t_glesFogFactor = clamp(_glesFogParams.z * fogFragCoord + _glesFogParams.w, 0.0, 1.0);\n";
        break;
    case kFogExp:
        // With y = 0.01 the factor is 0.5 at distance 100 and 0.25 at 200.
        out << "\tfloat fogFragCoord = length(eyePosition.xyz);\n"
            << "\tfloat _fogArg = _glesFogParams.y * fogFragCoord;\n"
            << "\t_glesFogFactor = clamp(exp2(-_fogArg), 0.0, 1.0);\n";
        break;
    case kFogExp2:
        // The argument is squared: with x = 0.01 the factor is 0.5 at distance 100 but only 0.0625
        // at 200.
        out << "\tfloat fogFragCoord = length(eyePosition.xyz);\n"
            << "\tfloat _fogArg = _glesFogParams.x * fogFragCoord;\n"
            << "\t_glesFogFactor = clamp(exp2(-_fogArg*_fogArg), 0.0, 1.0);\n";
        break;
    default:
        break;
    }

    if (!key.lightingEnabled)
        out << "    v_color = vertexColor;\n";
    else
    {
        // This base term is present even without lights, and each light is then added to it.
        out << "    vec3 color        = " << emission << ".rgb + " << ambient << ".rgb * _glesLightModel.ambient.rgb;\n";
        if (key.lightCount > 0)
        {
            out << "    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);\n";
            // The limit of four matches the uniforms declared above. A larger count in the key
            // adds no further lights to the text.
            for (int i = 0; i < key.lightCount && i < 4; ++i)
            {
                // The separate uniform vectors are gathered into one structure so that the
                // lighting functions can take any light as an argument.
                out << "    LightSourceParameters light" << i << ";\n"
                    << "    light" << i << ".diffuse = " << VectorName(kShaderVecLight0Diffuse + i) << ";\n"
                    << "    light" << i << ".position = " << VectorName(kShaderVecLight0Position + i) << ";\n"
                    << "    light" << i << ".spotDirection = " << VectorName(kShaderVecLight0SpotDirection + i) << ".xyz;\n"
                    << "    light" << i << ".atten = " << VectorName(kShaderVecLight0Atten + i) << ";\n";
                if (key.onlyDirectionalLights)
                    out << "    color += computeDirLight(light" << i << ", eyeNormal, vertexColor);\n";
                else
                    out << "    color += computeSpotLight(light" << i << ", eyePosition, eyeNormal, vertexColor);\n";
            }
        }
        // Alpha comes from the diffuse colour alone, so lights do not change transparency.
        out << "    float alpha = " << diffuse << ".a;\n"
            << "    v_color = vec4(color, alpha);\n";
    }
    out << "}\n";
    return out.str();
}

// [SECTION] Fragment shader text

namespace
{
// These three tables are indexed by the channel argument of the combiner writers: 0 for all four
// components, 1 for colour only and 2 for alpha only.
const char* const kChannelSwizzle[3] = {".rgba", ".rgb", ".a"};
// Repeats alpha to the width of the channel, so an alpha operand can stand wherever a colour of
// that width is expected.
const char* const kChannelAlphaSwizzle[3] = {".aaaa", ".aaa", ".a"};
const char* const kChannelType[3] = {"vec4", "vec3", "float"};

// The values up to kCombDot3RGBA are read straight from the combiner word, so their numbers must
// not change. DecodeCombiner assigns the last two itself for three-argument words.
enum CombinerOperation
{
    kCombReplace = 0,
    kCombModulate,
    kCombAdd,
    kCombAddSigned,
    kCombSubtract,
    kCombLerp,
    kCombDot3,
    kCombDot3RGBA,
    kCombMulAdd,
    kCombMulSub,
};

// One combiner word taken apart. The fields of source C have a meaning only when threeArguments is
// set, because otherwise the same bits belong to the operation.
struct DecodedCombiner
{
    int sourceA, operandA, sourceB, operandB, sourceC, operandC;
    int operation;
    bool threeArguments;
    int scale;
};

// For example, 0x01010100 decodes to source A = 1, source B = 0, both operands 0, operation 1 and
// scale 1. WriteCombiner turns that into (texture).rgba * (prev).rgba.
DecodedCombiner DecodeCombiner(uint32_t word)
{
    DecodedCombiner d;
    d.sourceB = static_cast<int>(word & 3u);
    d.operandB = static_cast<int>((word >> 2) & 0x3Fu);
    d.sourceA = static_cast<int>((word >> 16) & 3u);
    d.operandA = static_cast<int>((word >> 18) & 0x3Fu);
    d.scale = static_cast<int>((word >> 24) & 0xFFu);
    d.sourceC = static_cast<int>((word >> 8) & 3u);
    // Gives only odd operands, and of these 1 reads alpha and 3 reads one minus alpha, which suits
    // a blend factor. A low half of 0x8100 thus means a lerp by the texture's alpha.
    d.operandC = 1 + 2 * static_cast<int>((word >> 11) & 3u);
    d.threeArguments = (word & 0x8000u) != 0;
    if (!d.threeArguments)
        d.operation = static_cast<int>((word >> 8) & 0xFFu);
    else
    {
        // Bits 13 and 14 choose the three-argument operation. Value 2 has no counterpart here, so
        // it is reported and then drawn as a lerp.
        switch ((word >> 13) & 3u)
        {
        case 1: d.operation = kCombMulAdd; break;
        case 3: d.operation = kCombMulSub; break;
        case 2:
            ErrorString("Combiner function not supported by OpenGLES, defaulting to LERP!");
            d.operation = kCombLerp;
            break;
        default: d.operation = kCombLerp; break;
        }
    }
    return d;
}

// Returns one argument as a string, so that WriteCombiner can place it anywhere in an expression.
std::string CombinerArgument(int unit, int channel, int operand, int source)
{
    std::ostringstream out;
    WriteCombinerSource(out, unit, channel, operand, source);
    return out.str();
}

// Indexed by the alpha function and holding the opposite comparison, because the shader discards
// what fails: a less test is stored as >=. The two empty entries are kept out by the range check
// in GenerateFragmentShader.
const char* const kFailingAlphaOperator[] = {"", "", ">=", "!=", ">", "<=", "==", "<"};
} // namespace

// Operands 0 and 2 read the source's own components and 1 and 3 its alpha, with 2 and 3 taking one
// minus the value. Source 1 with operand 3 on channel 1 gives (vec4(1.0) - texture).aaa.
void WriteCombinerSource(std::ostringstream& out, int unit, int channel, int operand, int source)
{
    // The parentheses make the swizzle apply to the whole difference and not just to the source
    // name.
    out << "(";
    if (operand == 2 || operand == 3)
        out << "vec4(1.0) - ";
    switch (source)
    {
    case 0: out << "prev"; break;
    case 1: out << "texture"; break;
    case 2: out << "_glesTextureEnvColor" << unit; break;
    case 3: out << "v_color"; break;
    // Decoded words cannot get here, as their sources have two bits. It covers callers that pass a
    // source directly.
    default:
        LogPrintf("Error: Unsupported combiner source %d\n", source);
        out << "vec4(1.0)";
        break;
    }
    out << ")";
    if (operand == 0 || operand == 2)
        out << kChannelSwizzle[channel];
    else if (operand == 1 || operand == 3)
        out << kChannelAlphaSwizzle[channel];
}

// Writes one assignment to color, or nothing for a dot product on the alpha channel. The channel
// selects both the components assigned and the width of the arguments.
void WriteCombiner(std::ostringstream& out, int unit, uint32_t combiner, int channel)
{
    const DecodedCombiner d = DecodeCombiner(combiner);
    const bool dot3 = !d.threeArguments && (d.operation == kCombDot3 || d.operation == kCombDot3RGBA);
    // The colour call of a dot product already writes alpha, so an alpha word with such an
    // operation adds nothing.
    if (dot3 && channel == 2)
        return;
    // A dot product yields a vec4, so the whole colour is assigned. A separate alpha combiner
    // written afterwards can still replace its alpha.
    if (dot3 && channel == 1)
        channel = 0;

    out << "        color" << (channel == 0 ? "" : kChannelSwizzle[channel]) << " = ";
    const std::string a = CombinerArgument(unit, channel, d.operandA, d.sourceA);
    const std::string b = CombinerArgument(unit, channel, d.operandB, d.sourceB);
    const char* type = kChannelType[channel];
    switch (d.operation)
    {
    case kCombReplace: out << a; break;
    case kCombModulate: out << a << " * " << b; break;
    case kCombAdd: out << "(" << a << " + " << b << ")"; break;
    // The bias lets the second argument darken as well as brighten: 0.7 + 0.6 - 0.5 = 0.8. It is
    // built in the type of the channel so that the widths agree.
    case kCombAddSigned: out << "(" << a << " + " << b << " - " << type << "(0.5)" << ")"; break;
    case kCombSubtract: out << "(" << a << " - " << b << ")"; break;
    // The factor is taken on channel 2, which makes it a float for any width. At 1 the result is
    // argument A, at 0 it is argument B.
    case kCombLerp: out << "mix(" << b << ", " << a << ", " << CombinerArgument(unit, 2, d.operandC, d.sourceC) << ")"; break;
    case kCombDot3:
        // Arguments are moved from 0..1 to signed values, and the 4.0 makes up for their halved
        // length: two inputs of (0.5, 0.5, 1.0) give 4 * 0.25 = 1. Alpha is taken from argument A.
        out << "vec4" << "(vec3(4.0 * dot(" << CombinerArgument(unit, 1, d.operandA, d.sourceA) << " - vec3(0.5), "
            << CombinerArgument(unit, 1, d.operandB, d.sourceB) << " - vec3(0.5))), " << CombinerArgument(unit, 2, d.operandA, d.sourceA) << ")";
        break;
    case kCombDot3RGBA:
        // Here the dot product itself also fills alpha.
        out << "vec4" << "(4.0 * dot(" << CombinerArgument(unit, 1, d.operandA, d.sourceA) << " - vec3(0.5), "
            << CombinerArgument(unit, 1, d.operandB, d.sourceB) << " - vec3(0.5)))";
        break;
    case kCombMulAdd: out << "(" << a << " * " << CombinerArgument(unit, channel, d.operandC, d.sourceC) << " + " << b << ")"; break;
    case kCombMulSub: out << "(" << a << " * " << CombinerArgument(unit, channel, d.operandC, d.sourceC) << " - " << b << ")"; break;
    default:
    {
        char message[64];
        std::snprintf(message, sizeof(message), "Error: Unsupported combiner operation %d\n", d.operation);
        ErrorString(message);
        out << type << "(1.0)";
        break;
    }
    }
    // The multiplication is appended to the finished expression, which is why sums and differences
    // above are wrapped in parentheses.
    if (d.scale != 1)
        out << " * float(" << d.scale << ".0)";
    out << ";\n";
}

// Chains the texture units: each combiner reads the result of the one before through prev and
// writes color. Only fields compared by FragmentKeyLess may be read here, because the text is
// cached under that ordering.
std::string GenerateFragmentShader(const FixedFunctionStateGLES20& key)
{
    std::ostringstream out;
    const bool alphaTest = key.alphaTest != kFuncDisabled && key.alphaTest != kFuncAlways;
    out << "varying lowp vec4 v_color;\n";
    if (alphaTest)
        out << "uniform lowp float _glesAlphaTestReference;\n";
    if (key.fogMode > 0)
        out << "uniform lowp vec4 _glesFogColor;\n"
            << "varying lowp float _glesFogFactor;\n";

    for (int i = 0; i < key.texUnitCount; ++i)
    {
        if (!key.texUnitCube[i])
        {
            out << (key.texUnitTexGen[i] == kTexGenObject ? "varying highp vec4 v_texGenObjCoord" : "varying highp vec2 v_texCoord") << i << ";\n";
            out << "uniform sampler2D u_sampler" << i << ";\n";
        }
        else
        {
            out << "varying highp vec3 v_texCoord" << i << ";\n";
            out << "uniform samplerCube u_sampler" << i << ";\n";
        }
        out << "uniform mediump vec4 _glesTextureEnvColor" << i << ";\n";
    }

    // Starting from v_color gives the right result when there are no texture units.
    out << "\nvoid main()\n"
        << "{\n"
        << "    lowp vec4 color = v_color;\n";
    for (int i = 0; i < key.texUnitCount; ++i)
    {
        // Declares a local under the usual name after the per-fragment division, so that the
        // sampling code below is the same for each kind of coordinate.
        if (!key.texUnitCube[i] && key.texUnitTexGen[i] == kTexGenObject)
            out << "\thighp vec2 v_texCoord" << i << " = v_texGenObjCoord" << i << ".xy / v_texGenObjCoord" << i << ".w;\n";
    }
    for (int i = 0; i < key.texUnitCount; ++i)
    {
        // The block limits texture and prev to one unit, so the next unit can declare them again.
        out << "    {\n        /* Combiner " << i << " */\n";
        out << "        lowp vec4 texture = " << (key.texUnitCube[i] ? "textureCube" : "texture2D") << "(u_sampler" << i << ", v_texCoord" << i << ");\n";
        // Taking a copy matters when colour and alpha are written separately: the alpha statement
        // still sees the previous result, not the colour just assigned.
        out << "        lowp vec4 prev = " << (i == 0 ? "v_color" : "color") << ";\n";
        // Equal words need only one four-component statement. Otherwise colour is written before
        // alpha, an order the dot products depend on.
        if (key.texUnitColorCombiner[i] == key.texUnitAlphaCombiner[i])
            WriteCombiner(out, i, key.texUnitColorCombiner[i], 0);
        else
        {
            WriteCombiner(out, i, key.texUnitColorCombiner[i], 1);
            WriteCombiner(out, i, key.texUnitAlphaCombiner[i], 2);
        }
        out << "    }\n";
    }

    // Fog changes only the colour, so the alpha test below and later blending see the alpha from
    // the combiners.
    if (key.fogMode > 0)
        out << "    gl_FragColor = vec4 (mix(_glesFogColor.rgb, color.rgb, _glesFogFactor), color.a);\n";
    else
        out << "    gl_FragColor = color;\n";
    // The range check keeps the table index on entries that hold an operator. Writing gl_FragColor
    // earlier does no harm, since a discarded fragment is not stored.
    if (alphaTest && key.alphaTest >= kFuncLess && key.alphaTest < kFuncAlways)
        out << "    if (color.a " << kFailingAlphaOperator[key.alphaTest] << " _glesAlphaTestReference)\n"
            << "        discard;\n";
    out << "}\n";
    return out.str();
}

// [SECTION] Programs and caches

namespace
{
// This map owns its programs, while the two shader maps own GL names that several programs may
// share. States that differ only in the alpha test, for instance, use one vertex shader.
typedef std::map<FixedFunctionStateGLES20, FixedFunctionProgramGLES20*, FixedFunctionKeyLess> ProgramCache;
typedef std::map<FixedFunctionStateGLES20, GLuint, VertexKeyLess> VertexShaderCache;
typedef std::map<FixedFunctionStateGLES20, GLuint, FragmentKeyLess> FragmentShaderCache;

struct FixedFunctionCaches
{
    ProgramCache programs;
    VertexShaderCache vertexShaders;
    FragmentShaderCache fragmentShaders;
    FixedFunctionCacheStats stats;
    // The program found last, with its key: draws in a row mostly ask for the same one, and two
    // comparisons against it cost less than a walk of the map. Emptying the caches clears it.
    FixedFunctionStateGLES20 lastKey;
    FixedFunctionProgramGLES20* lastProgram = nullptr;
};

// One instance for the process, created on first use. The returned reference stays the same, as
// emptying the caches assigns to the object.
FixedFunctionCaches& GetCaches()
{
    static FixedFunctionCaches caches;
    return caches;
}

// The type must fit the ordering of the cache passed in, since it selects the generator. The name
// is stored whatever CompileShader reports, so a key is compiled once. The cache keeps ownership
// of the returned shader.
template<class Cache>
GLuint FindOrCompileShader(Cache& cache, const FixedFunctionStateGLES20& key, GLenum type, int& builtCounter)
{
    auto found = cache.find(key);
    if (found != cache.end())
        return found->second;
    const GLuint shader = gles().CreateShader(type);
    CompileShader(shader, type == GL_VERTEX_SHADER ? GenerateVertexShader(key) : GenerateFragmentShader(key));
    cache.emplace(key, shader);
    ++builtCounter;
    return shader;
}
} // namespace

FixedFunctionProgramGLES20::FixedFunctionProgramGLES20(GLuint vertexShader, GLuint fragmentShader)
    : m_VertexShader(vertexShader)
    , m_FragmentShader(fragmentShader)
{
}

// Deletes the program only. Its shaders belong to the caches and may be attached to other
// programs.
FixedFunctionProgramGLES20::~FixedFunctionProgramGLES20()
{
    if (m_Program != 0)
        gles().DeleteProgram(m_Program);
}

// Returns a new object in each case, even when no usable program results, so the caller can cache
// the outcome. The caller owns the object.
FixedFunctionProgramGLES20* LinkFixedFunctionProgram(GLuint vertexShader, GLuint fragmentShader)
{
    FixedFunctionProgramGLES20* result = new FixedFunctionProgramGLES20(vertexShader, fragmentShader);
    if (!gGraphicsCaps.hasGLSLPrograms)
        return result;
    const GLESFunctions& gl = gles();
    const GLuint program = gl.CreateProgram();
    const GLSLVertexAttributeGLES20* attributes = GetGLSLVertexAttributes();
    // Attribute locations take effect at link time, so they must be bound before LinkProgram.
    for (int i = 0; i < kGLSLVertexAttributeCount; ++i)
    {
        if (attributes[i].location >= 0 && attributes[i].location < gGraphicsCaps.maxVertexAttribs)
            gl.BindAttribLocation(program, static_cast<GLuint>(attributes[i].location), attributes[i].glslName);
    }
    gl.AttachShader(program, vertexShader);
    gl.AttachShader(program, fragmentShader);
    gl.LinkProgram(program);
    GLint linked = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    // The object is returned without a program. GetFixedFunctionProgram stores it like any other,
    // so a failing key is not linked again on each draw.
    if (linked == 0)
    {
        ReportGLSLError(program, 2, nullptr);
        gl.DeleteProgram(program);
        return result;
    }
    result->m_Program = program;

    // RegisterGLSLUniforms makes the program current first.
    RegisterGLSLUniforms(program, result->m_Params, kRegisterFixedFunctionUniforms);
    // Sampler n reads texture unit n for the life of the program, so this is set once. Uniform1i
    // acts on the current program and therefore has to follow RegisterGLSLUniforms. Units the
    // shader does not use report -1 and are skipped.
    for (int unit = 0; unit < kMaxSupportedTextureUnitsGLES; ++unit)
    {
        const std::string name = "u_sampler" + std::to_string(unit);
        const GLint location = gl.GetUniformLocation(program, name.c_str());
        if (location != -1)
            gl.Uniform1i(location, unit);
    }
    return result;
}

// Looks at the last program, then at the map, and only then builds. The caches own the result,
// which is valid until they are deleted or forgotten.
FixedFunctionProgramGLES20* GetFixedFunctionProgram(const FixedFunctionStateGLES20& key)
{
    FixedFunctionCaches& caches = GetCaches();
    const FixedFunctionKeyLess less;
    // Two keys count as equal when neither sorts before the other, which is also how the map
    // decides.
    if (caches.lastProgram != nullptr && !less(key, caches.lastKey) && !less(caches.lastKey, key))
    {
        ++caches.stats.programHits;
        return caches.lastProgram;
    }
    auto found = caches.programs.find(key);
    if (found != caches.programs.end())
    {
        ++caches.stats.programHits;
        caches.lastKey = key;
        caches.lastProgram = found->second;
        return found->second;
    }
    // The two halves are looked up separately, so a new full key often compiles only one shader or
    // none.
    const GLuint vertexShader = FindOrCompileShader(caches.vertexShaders, key, GL_VERTEX_SHADER, caches.stats.vertexShadersBuilt);
    const GLuint fragmentShader = FindOrCompileShader(caches.fragmentShaders, key, GL_FRAGMENT_SHADER, caches.stats.fragmentShadersBuilt);
    FixedFunctionProgramGLES20* program = LinkFixedFunctionProgram(vertexShader, fragmentShader);
    caches.programs.emplace(key, program);
    ++caches.stats.programsBuilt;
    caches.lastKey = key;
    caches.lastProgram = program;
    return program;
}

// Needs the context that created the objects. Deleting the shaders first is allowed, as GL keeps
// an attached shader until its program is gone.
void DeleteFixedFunctionCaches()
{
    FixedFunctionCaches& caches = GetCaches();
    for (auto& entry : caches.vertexShaders)
        gles().DeleteShader(entry.second);
    for (auto& entry : caches.fragmentShaders)
        gles().DeleteShader(entry.second);
    for (auto& entry : caches.programs)
        delete entry.second;
    // Resets the remembered program together with the maps. Otherwise it would point at a deleted
    // object and the next lookup could return it. The statistics start again from zero.
    caches = FixedFunctionCaches();
}

// For use when the GL objects are already gone. Shader names are dropped without a GL call.
void ForgetFixedFunctionCaches()
{
    FixedFunctionCaches& caches = GetCaches();
    for (auto& entry : caches.programs)
    {
        // Must come before the delete, whose destructor would otherwise pass an old name to
        // DeleteProgram.
        entry.second->ForgetGLObjects();
        delete entry.second;
    }
    caches = FixedFunctionCaches();
}

// Refers to the live counters, so the values change with later lookups. Copy them to compare
// before and after.
const FixedFunctionCacheStats& GetFixedFunctionCacheStats()
{
    return GetCaches().stats;
}
