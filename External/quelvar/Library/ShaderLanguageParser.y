/* The grammar of the shader language and the parse driver. bison builds the parser at build time
 * (never committed): an LALR(1) parser with one token of lookahead and no error recovery. Its
 * stack starts with 200 entries and doubles up to 10000; deeper nesting ends the parse with
 * "memory exhausted". The stack lives on the heap: no nesting can overflow the thread's stack.
 *
 * Render state is inherited through a stack of ParserShaderState records: Category, SubShader
 * and Pass push a copy of the top at their start and pop it at their end; state commands change
 * the top. Material and Fog blocks edit a pushed working copy that is copied back when they end.
 */
%code requires {
#include "External/quelvar/Library/ParserShader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Semantic values must be trivially copyable (the parser's stack is moved with memcpy as it
// grows): plain mirrors of the literal-or-reference records.
struct QuelvarFloatValue
{
    float val;
    int ref;
};
struct QuelvarVectorValue
{
    QuelvarFloatValue x, y, z, w;
    int ref;
};
struct QuelvarVectorLiteral
{
    float v[4];
};
typedef std::vector<std::unique_ptr<Quelvar::ParserBasePass>> QuelvarPassList;
}

%code top {
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
}

%code {
#include "External/quelvar/State/ShaderErrors.h"
#include "External/quelvar/Library/ShaderParser.h"
#include "External/quelvar/Library/ShaderParserLocal.h"
#include "External/quelvar/Library/ShaderTags.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "Runtime/Shaders/Keywords/ShaderKeywords.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

using namespace Quelvar;

namespace
{
    // The state of the one parse that runs at a time.
    std::mutex g_ParseLock;
    ParserShader* g_Shader = nullptr;
    std::vector<ParserShaderState*> g_States;        // bottom: the default state
    ParserProgram* g_ProgramSlots[kParserProgramSlots]; // owned; moved into each Pass at its end
    int g_RendererType = 0;
    bool g_ExcludeSubProgram = false;
    ShaderErrors* g_Errors = nullptr;
    StackAllocator* g_TokenTexts = nullptr;          // "ALLOC_TEMP_STRINGS"
    std::string g_LastParsedShaderName;

    ParserShaderState* CurrentState()
    {
        return g_States.back();
    }

    ParserShaderState* PushState()
    {
        g_States.push_back(new ParserShaderState(*g_States.back()));
        return g_States.back();
    }

    void PopState()
    {
        delete g_States.back();
        g_States.pop_back();
    }

    void ClearProgramSlots()
    {
        for (ParserProgram*& program : g_ProgramSlots)
        {
            delete program;
            program = nullptr;
        }
    }

    // Numbers truncated to an int; out-of-range values are clamped rather than left undefined.
    int TruncateToInt(float value)
    {
        if (value != value)
            return 0;
        if (value >= 2147483647.0f)
            return 2147483647;
        if (value <= -2147483648.0f)
            return -2147483647 - 1;
        return static_cast<int>(value);
    }

    std::string ToUpper(const char* text)
    {
        std::string result = text;
        for (char& c : result)
        {
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 32);
        }
        return result;
    }

    bool EqualsIgnoringCase(const char* a, const char* b)
    {
        return ToUpper(a) == ToUpper(b);
    }

    SerializedFloat ToSerialized(const QuelvarFloatValue& value)
    {
        SerializedFloat result;
        result.val = value.val;
        result.ref = value.ref;
        return result;
    }

    SerializedVector ToSerialized(const QuelvarVectorValue& value)
    {
        SerializedVector result;
        result.x = ToSerialized(value.x);
        result.y = ToSerialized(value.y);
        result.z = ToSerialized(value.z);
        result.w = ToSerialized(value.w);
        result.ref = value.ref;
        return result;
    }

    QuelvarFloatValue Literal(float value)
    {
        QuelvarFloatValue result;
        result.val = value;
        result.ref = -1;
        return result;
    }

    ParserProperty& AddProperty(std::vector<ParserProperty>* list, int flags, const char* name, const char* description, int type)
    {
        list->emplace_back();
        ParserProperty& property = list->back();
        property.name = name;
        property.description = description;
        property.type = type;
        property.flags = flags;
        return property;
    }

    void SetDefaults(ParserProperty& property, const QuelvarVectorLiteral& value)
    {
        for (int i = 0; i < 4; ++i)
            property.defaults[i] = value.v[i];
    }

    // Float, Vector and Matrix lines go into the last constant buffer once one is declared.
    std::vector<ParserVectorParam>& VectorParamsOf(ParserSubProgram* program)
    {
        return program->constantBuffers.empty() ? program->vectorParams : program->constantBuffers.back().vectorParams;
    }

    std::vector<ParserMatrixParam>& MatrixParamsOf(ParserSubProgram* program)
    {
        return program->constantBuffers.empty() ? program->matrixParams : program->constantBuffers.back().matrixParams;
    }

    void AddVectorParam(ParserSubProgram* program, float index, const char* name, int dimension)
    {
        if (program == nullptr)
            return;
        ParserVectorParam param;
        param.name = name;
        param.index = TruncateToInt(index);
        param.dimension = dimension;
        VectorParamsOf(program).push_back(param);
    }

    void AddMatrixParam(ParserSubProgram* program, float index, const char* name, int rows)
    {
        if (program == nullptr)
            return;
        ParserMatrixParam param;
        param.name = name;
        param.index = TruncateToInt(index);
        param.rowCount = rows;
        MatrixParamsOf(program).push_back(param);
    }

    void AddTextureParam(ParserSubProgram* program, int index, const char* name, int dimension, int sampler)
    {
        if (program == nullptr)
            return;
        ParserTextureParam param;
        param.name = name;
        param.index = index;
        param.dimension = dimension;
        param.samplerIndex = sampler;
        program->textureParams.push_back(param);
    }

    ParserBufferParam MakeBufferParam(const char* name, float index)
    {
        ParserBufferParam param;
        param.name = name;
        param.index = TruncateToInt(index);
        return param;
    }

    // The program type's slot: "vp" 1, "fp" 2, "gp" 3, "hp" 4, "dp" 5; 0 for any other text.
    int ProgramSlotOf(const char* type)
    {
        static const char* const kTypes[kParserProgramSlots] = {"", "vp", "fp", "gp", "hp", "dp"};
        for (int slot = 1; slot < kParserProgramSlots; ++slot)
        {
            if (std::strcmp(type, kTypes[slot]) == 0)
                return slot;
        }
        return 0;
    }

    void StoreProgram(const char* type, ParserProgram* program)
    {
        const int slot = ProgramSlotOf(type);
        if (slot == 0)
        {
            ReportParseError("Shader program had errors");
            delete program;
            return;
        }
        if (g_ProgramSlots[slot] != nullptr)
        {
            char message[128];
            std::snprintf(message, sizeof(message), "Shader program of type '%s' already exists", type);
            ReportParseError(message);
            delete g_ProgramSlots[slot];
        }
        g_ProgramSlots[slot] = program;
    }

    void MergeTags(ParserTagMap& target, const ParserTagMap& source)
    {
        // A key already present keeps its value.
        for (const auto& tag : source)
            target.insert(tag);
    }

    uint32_t ThreeOperandCode(int first, int operation, int second, int third, int scale)
    {
        return MakeCombinerCode(scale, first, operation | second, third);
    }
}
}

%define api.prefix {quelvar_yy}
%define api.token.prefix {TK_}
%define parse.error simple

%union {
    int ival;
    float fval;
    char* str;
    uint32_t combine;
    QuelvarFloatValue floatValue;
    QuelvarVectorValue vectorValue;
    QuelvarVectorLiteral vectorLiteral;
    Quelvar::ParserShaderState* state;
    std::vector<Quelvar::ParserProperty>* properties;
    Quelvar::ParserSubShader* subShader;
    QuelvarPassList* passList;
    Quelvar::ParserBasePass* pass;
    Quelvar::ParserGrabPass* grabPass;
    Quelvar::ParserTagMap* tags;
    Quelvar::ParserBindChannels* bindings;
    std::vector<Quelvar::ParserTextureStage>* stages;
    Quelvar::ParserTextureStage* stage;
    Quelvar::ParserProgram* program;
    Quelvar::ParserSubProgram* subProgram;
    std::vector<std::string>* strings;
    Quelvar::ParserTextureOptions* textureOptions;
}

/* Records still on the stack when a parse fails. Texts belong to the arena; states to the state
 * stack. */
%destructor { delete $$; } <properties> <subShader> <passList> <pass> <grabPass> <tags> <bindings>
%destructor { delete $$; } <stages> <stage> <program> <subProgram> <strings> <textureOptions>

%token PROPERTIES RANGE BIND BINDCHANNELS TAGS LOD SHADER SUBSHADER CATEGORY FALLBACK DEPENDENCY
%token ON OFF SEPARATESPECULAR OFFSET NAME ZWRITE ZTEST ALPHATEST FOG COLORMASK ALPHATOMASK CULL
%token MATERIAL AMBIENT DIFFUSE SPECULAR EMISSION SHININESS BLEND BLENDOP COLORMATERIAL COLOR
%token LIGHTING PASS GRABPASS USEPASS PROGRAM SUBPROGRAM SETTEXTURE FLOAT VECTOR MATRIX KEYWORDS
%token CONSTBUFFER BINDCB SETBUFFER CONSTANTCOLOR COMBINE TEXONE QUAD DOUBLE LERP DOT3 DOT3RGBA
%token LIGHTMAPMODE TEXGEN MODE DENSITY
%token <ival> CULLMODE BLENDFACTOR BLENDOPVALUE TEXTUREDIM COMBINESOURCE COMPAREFUNC COLORMASKBITS
%token <ival> FOGMODE COLORMATERIALMODE TEXGENMODE CHANNEL
%token <fval> NUMBER
%token <str> IDENTIFIER STRING PROPERTYREF

%type <properties> properties propertyList
%type <ival> propertyAttributes onOff combineOperand combineScale combineOp
%type <subShader> subShader
%type <passList> passList
%type <pass> pass
%type <grabPass> grabPassBody
%type <tags> tagList
%type <bindings> bindingList
%type <state> stateCommands fogCommands materialCommands
%type <stages> textureStages
%type <stage> textureStage stageCommands
%type <program> subProgramList
%type <subProgram> subProgramBody
%type <strings> stringList
%type <textureOptions> textureOptions
%type <combine> combineExpr
%type <floatValue> floatValue
%type <vectorValue> colorValue
%type <vectorLiteral> vectorLiteral

%start shader

%%

shader
    : SHADER STRING
        {
            g_Shader->name = $2;
            g_LastParsedShaderName = $2;
            ReleaseTokenText($2);
        }
      '{' properties
        {
            if ($5 != nullptr)
            {
                g_Shader->properties = std::move(*$5);
                delete $5;
                $5 = nullptr;
            }
        }
      shaderBody '}'
    ;

shaderBody
    : %empty
    | shaderBody category
    | shaderBody subShader                  { g_Shader->subShaders.emplace_back($2); }
    | shaderBody fallbackOrDependency
    ;

category
    : CATEGORY '{' { PushState(); } stateCommands shaderBody '}'   { PopState(); }
    ;

subShader
    : SUBSHADER '{' { PushState(); } passList '}'
        {
            $$ = new ParserSubShader();
            $$->passes = std::move(*$4);
            delete $4;
            $$->tags = CurrentState()->tags;
            $$->lod = CurrentState()->lod;
            PopState();
        }
    ;

fallbackOrDependency
    : FALLBACK STRING                       { g_Shader->fallbackName = $2; ReleaseTokenText($2); }
    | FALLBACK STRING ',' NUMBER            { g_Shader->fallbackName = $2; ReleaseTokenText($2); }
    | FALLBACK OFF                          { g_Shader->fallbackOff = true; }
    | DEPENDENCY STRING '=' STRING
        {
            g_Shader->dependencies.emplace_back($2, $4);
            ReleaseTokenText($4);
            ReleaseTokenText($2);
        }
    ;

passList
    : stateCommands pass                    { $$ = new QuelvarPassList(); $$->emplace_back($2); }
    | passList stateCommands pass           { $$ = $1; $$->emplace_back($3); }
    ;

pass
    : PASS '{' { PushState(); ClearProgramSlots(); } stateCommands textureStages '}'
        {
            ParserPass* made = new ParserPass(*CurrentState());
            made->stages = std::move(*$5);
            delete $5;
            for (int slot = 0; slot < kParserProgramSlots; ++slot)
            {
                made->programs[slot].reset(g_ProgramSlots[slot]);
                g_ProgramSlots[slot] = nullptr;
            }
            PopState();
            $$ = made;
        }
    | GRABPASS '{' grabPassBody '}'         { $$ = $3; }
    | USEPASS STRING                        { $$ = new ParserUsePass($2); ReleaseTokenText($2); }
    ;

grabPassBody
    : %empty                                { $$ = new ParserGrabPass(); }
    | grabPassBody TAGS '{' tagList '}'     { $$ = $1; MergeTags($$->tags, *$4); delete $4; }
    | grabPassBody NAME STRING              { $$ = $1; $$->name = ToUpper($3); ReleaseTokenText($3); }
    | grabPassBody STRING                   { $$ = $1; $$->textureName = $2; ReleaseTokenText($2); }
    ;

properties
    : %empty                                { $$ = nullptr; }
    | PROPERTIES '{' propertyList '}'       { $$ = $3; }
    ;

propertyList
    : %empty                                { $$ = new std::vector<ParserProperty>(); }
    | propertyList propertyAttributes IDENTIFIER '(' STRING ',' COLOR ')' '=' vectorLiteral
        {
            $$ = $1;
            SetDefaults(AddProperty($$, $2, $3, $5, kPropColor), $10);
            ReleaseTokenText($5);
            ReleaseTokenText($3);
        }
    | propertyList propertyAttributes IDENTIFIER '(' STRING ',' FLOAT ')' '=' vectorLiteral
        {
            $$ = $1;
            SetDefaults(AddProperty($$, $2, $3, $5, kPropVector), $10);
            ReleaseTokenText($5);
            ReleaseTokenText($3);
        }
    | propertyList propertyAttributes IDENTIFIER '(' STRING ',' VECTOR ')' '=' vectorLiteral
        {
            $$ = $1;
            SetDefaults(AddProperty($$, $2, $3, $5, kPropVector), $10);
            ReleaseTokenText($5);
            ReleaseTokenText($3);
        }
    | propertyList propertyAttributes IDENTIFIER '(' STRING ',' FLOAT ')' '=' NUMBER
        {
            $$ = $1;
            AddProperty($$, $2, $3, $5, kPropFloat).defaults[0] = $10;
            ReleaseTokenText($5);
            ReleaseTokenText($3);
        }
    | propertyList propertyAttributes IDENTIFIER '(' STRING ',' RANGE '(' NUMBER ',' NUMBER ')' ')' '=' NUMBER
        {
            $$ = $1;
            ParserProperty& property = AddProperty($$, $2, $3, $5, kPropRange);
            property.defaults[0] = $15;
            property.defaults[1] = $9;
            property.defaults[2] = $11;
            ReleaseTokenText($5);
            ReleaseTokenText($3);
        }
    | propertyList propertyAttributes IDENTIFIER '(' STRING ',' TEXTUREDIM ')' '=' STRING
        {
            $$ = $1;
            ParserProperty& property = AddProperty($$, $2, $3, $5, kPropTexture);
            property.defaultTextureName = $10;
            property.texDimension = $7;
            ReleaseTokenText($10);
            ReleaseTokenText($5);
            ReleaseTokenText($3);
        }
    | propertyList propertyAttributes IDENTIFIER '(' STRING ',' TEXTUREDIM ')' '=' STRING '{' textureOptions '}'
        {
            $$ = $1;
            ParserProperty& property = AddProperty($$, $2, $3, $5, kPropTexture);
            property.defaultTextureName = $10;
            property.texDimension = $7; // a dimension inside the braces does not count
            property.texMatrixName = $12->matrixName;
            property.texGenMode = $12->texGenMode;
            delete $12;
            ReleaseTokenText($10);
            ReleaseTokenText($5);
            ReleaseTokenText($3);
        }
    ;

propertyAttributes
    : %empty                                { $$ = 0; }
    | propertyAttributes PROPERTYREF
        {
            $$ = $1 | (EqualsIgnoringCase($2, "HideInInspector") ? kPropFlagHideInInspector : 0);
            ReleaseTokenText($2);
        }
    ;

bindingList
    : BIND STRING ',' CHANNEL
        {
            $$ = new ParserBindChannels();
            $$->Bind(GetVertexSourceByName($2), $4, true, *g_Errors);
            ReleaseTokenText($2);
        }
    | bindingList BIND STRING ',' CHANNEL
        {
            $$ = $1;
            $$->Bind(GetVertexSourceByName($3), $5, true, *g_Errors);
            ReleaseTokenText($3);
        }
    ;

tagList
    : %empty                                { $$ = new ParserTagMap(); }
    | tagList IDENTIFIER '=' IDENTIFIER
        {
            $$ = $1;
            (*$$)[GetTagID($2)] = GetTagID($4);
            ReleaseTokenText($4);
            ReleaseTokenText($2);
        }
    | tagList STRING '=' STRING
        {
            $$ = $1;
            (*$$)[GetTagID($2)] = GetTagID($4);
            ReleaseTokenText($4);
            ReleaseTokenText($2);
        }
    ;

stateCommands
    : %empty                                { $$ = CurrentState(); }
    | stateCommands LOD NUMBER              { $$ = $1; $$->lod = TruncateToInt($3); }
    | stateCommands NAME STRING             { $$ = $1; $$->name = ToUpper($3); ReleaseTokenText($3); }
    | stateCommands TAGS '{' tagList '}'    { $$ = $1; MergeTags($$->tags, *$4); delete $4; }
    | stateCommands BINDCHANNELS '{' bindingList '}' { $$ = $1; $$->channels.Merge(*$4); delete $4; }
    | stateCommands MATERIAL '{' materialCommands '}'
        {
            $$ = $1;
            $$->matDiffuse = $4->matDiffuse;
            $$->matAmbient = $4->matAmbient;
            $$->matSpecular = $4->matSpecular;
            $$->matEmission = $4->matEmission;
            $$->shininess = $4->shininess;
            PopState();
        }
    | stateCommands FOG '{' fogCommands '}'
        {
            $$ = $1;
            $$->fogStart = $4->fogStart;
            $$->fogEnd = $4->fogEnd;
            $$->fogDensity = $4->fogDensity;
            $$->fogColor = $4->fogColor;
            $$->fogMode = $4->fogMode;
            PopState();
        }
    | stateCommands COLOR colorValue        { $$ = $1; $$->color = ToSerialized($3); }
    | stateCommands LIGHTING onOff          { $$ = $1; $$->lighting = $3 != 0; }
    | stateCommands ALPHATOMASK onOff       { $$ = $1; $$->alphaToMask = $3 != 0; }
    | stateCommands ZTEST COMPAREFUNC       { $$ = $1; $$->zTest = $3; }
    | stateCommands ZTEST OFF               { $$ = $1; $$->zTest = 0; }
    | stateCommands ZWRITE onOff            { $$ = $1; $$->zWrite = $3 != 0; }
    | stateCommands COLORMATERIAL COLORMATERIALMODE { $$ = $1; $$->colorMaterial = $3; }
    | stateCommands COLORMASK COLORMASKBITS { $$ = $1; $$->colorMask = $3; }
    | stateCommands COLORMASK OFF           { $$ = $1; $$->colorMask = 0; }
    | stateCommands ALPHATEST COMPAREFUNC floatValue
        {
            $$ = $1;
            $$->alphaTest = $3;
            $$->alphaTestRef = ToSerialized($4);
        }
    | stateCommands ALPHATEST OFF           { $$ = $1; $$->alphaTest = 0; }
    | stateCommands CULL CULLMODE           { $$ = $1; $$->cullMode = $3; }
    | stateCommands CULL OFF                { $$ = $1; $$->cullMode = 0; }
    | stateCommands BLEND BLENDFACTOR BLENDFACTOR ',' BLENDFACTOR BLENDFACTOR
        {
            $$ = $1;
            $$->srcBlend = $3;
            $$->dstBlend = $4;
            $$->srcBlendAlpha = $6;
            $$->dstBlendAlpha = $7;
        }
    | stateCommands BLEND BLENDFACTOR BLENDFACTOR
        {
            $$ = $1;
            $$->srcBlend = $$->srcBlendAlpha = $3;
            $$->dstBlend = $$->dstBlendAlpha = $4;
        }
    | stateCommands BLEND OFF
        {
            $$ = $1;
            $$->srcBlend = $$->srcBlendAlpha = 1;
            $$->dstBlend = $$->dstBlendAlpha = 0;
        }
    | stateCommands BLENDOP BLENDOPVALUE ',' BLENDOPVALUE { $$ = $1; $$->blendOp = $3; $$->blendOpAlpha = $5; }
    | stateCommands BLENDOP BLENDOPVALUE    { $$ = $1; $$->blendOp = $$->blendOpAlpha = $3; }
    | stateCommands SEPARATESPECULAR onOff  { $$ = $1; $$->separateSpecular = $3 != 0; }
    | stateCommands OFFSET NUMBER ',' NUMBER { $$ = $1; $$->offsetFactor = $3; $$->offsetUnits = $5; }
    | stateCommands PROGRAM STRING '{' subProgramList '}'
        {
            $$ = $1;
            StoreProgram($3, $5);
            ReleaseTokenText($3);
        }
    ;

fogCommands
    : %empty                                { $$ = PushState(); }
    | fogCommands COLOR colorValue          { $$ = $1; $$->fogColor = ToSerialized($3); }
    | fogCommands MODE FOGMODE              { $$ = $1; $$->fogMode = $3; }
    | fogCommands DENSITY floatValue        { $$ = $1; $$->fogDensity = ToSerialized($3); }
    | fogCommands RANGE floatValue ',' floatValue
        {
            $$ = $1;
            $$->fogStart = ToSerialized($3);
            $$->fogEnd = ToSerialized($5);
        }
    ;

materialCommands
    : %empty                                { $$ = PushState(); }
    | materialCommands AMBIENT colorValue   { $$ = $1; $$->matAmbient = ToSerialized($3); }
    | materialCommands DIFFUSE colorValue   { $$ = $1; $$->matDiffuse = ToSerialized($3); }
    | materialCommands SPECULAR colorValue  { $$ = $1; $$->matSpecular = ToSerialized($3); }
    | materialCommands EMISSION colorValue  { $$ = $1; $$->matEmission = ToSerialized($3); }
    | materialCommands SHININESS floatValue { $$ = $1; $$->shininess = ToSerialized($3); }
    ;

textureStages
    : %empty                                { $$ = new std::vector<ParserTextureStage>(); }
    | textureStages textureStage            { $$ = $1; $$->push_back(*$2); delete $2; }
    ;

textureStage
    : SETTEXTURE PROPERTYREF
        {
            $$ = new ParserTextureStage();
            $$->texture = PropertyName::Init($2);
            ReleaseTokenText($2);
        }
    | SETTEXTURE PROPERTYREF '{' stageCommands '}'
        {
            $$ = $4;
            $$->texture = PropertyName::Init($2);
            ReleaseTokenText($2);
        }
    ;

stageCommands
    : %empty                                { $$ = new ParserTextureStage(); }
    | stageCommands CONSTANTCOLOR colorValue
        {
            $$ = $1;
            $$->constantColor = ToSerialized($3);
            $$->hasConstantColor = true;
        }
    | stageCommands COMBINE combineExpr     { $$ = $1; $$->colorCombiner = $$->alphaCombiner = $3; }
    | stageCommands COMBINE combineExpr ',' combineExpr
        {
            $$ = $1;
            $$->colorCombiner = $3;
            // Both operand fields take the alpha channel.
            $$->alphaCombiner = $5 | (4u << 16) | 4u;
        }
    | stageCommands MATRIX PROPERTYREF
        {
            $$ = $1;
            $$->textureMatrix = PropertyName::Init($3);
            ReleaseTokenText($3);
        }
    ;

subProgramList
    : %empty                                { $$ = new ParserProgram(); }
    | subProgramList SUBPROGRAM STRING '{'
        { g_ExcludeSubProgram = IsSubProgramForOtherRenderer(g_RendererType, $3); }
      subProgramBody '}'
        {
            $$ = $1;
            if ($6 != nullptr)
                $$->subPrograms.emplace_back($6);
            ReleaseTokenText($3);
            g_ExcludeSubProgram = false;
        }
    | subProgramList SUBPROGRAM '{' subProgramBody '}'
        {
            $$ = $1;
            g_ExcludeSubProgram = false;
            if ($4 != nullptr)
                $$->subPrograms.emplace_back($4);
        }
    ;

subProgramBody
    : %empty                                { $$ = g_ExcludeSubProgram ? nullptr : new ParserSubProgram(); }
    | subProgramBody STRING
        {
            $$ = $1;
            if ($$ != nullptr)
                $$->programText = $2;
            ReleaseTokenText($2);
        }
    | subProgramBody BIND STRING CHANNEL
        {
            $$ = $1;
            if ($$ != nullptr)
                $$->channels.Bind(GetVertexSourceByName($3), $4, false, *g_Errors);
            ReleaseTokenText($3);
        }
    | subProgramBody FLOAT NUMBER PROPERTYREF
        { $$ = $1; AddVectorParam($$, $3, $4, 1); ReleaseTokenText($4); }
    | subProgramBody VECTOR NUMBER PROPERTYREF
        { $$ = $1; AddVectorParam($$, $3, $4, 4); ReleaseTokenText($4); }
    | subProgramBody VECTOR NUMBER PROPERTYREF NUMBER
        { $$ = $1; AddVectorParam($$, $3, $4, TruncateToInt($5)); ReleaseTokenText($4); }
    | subProgramBody MATRIX NUMBER PROPERTYREF
        { $$ = $1; AddMatrixParam($$, $3, $4, 4); ReleaseTokenText($4); }
    | subProgramBody MATRIX NUMBER PROPERTYREF NUMBER
        { $$ = $1; AddMatrixParam($$, $3, $4, TruncateToInt($5)); ReleaseTokenText($4); }
    | subProgramBody SETTEXTURE NUMBER PROPERTYREF TEXTUREDIM NUMBER
        { $$ = $1; AddTextureParam($$, TruncateToInt($3), $4, $5, TruncateToInt($6)); ReleaseTokenText($4); }
    | subProgramBody SETTEXTURE NUMBER PROPERTYREF TEXTUREDIM
        { $$ = $1; AddTextureParam($$, TruncateToInt($3), $4, $5, TruncateToInt($3)); ReleaseTokenText($4); }
    | subProgramBody SETTEXTURE PROPERTYREF TEXTUREDIM
        {
            $$ = $1;
            if ($$ != nullptr)
            {
                const int count = static_cast<int>($$->textureParams.size());
                AddTextureParam($$, count, $3, $4, count);
            }
            ReleaseTokenText($3);
        }
    | subProgramBody KEYWORDS '{' stringList '}'
        {
            $$ = $1;
            if ($$ != nullptr)
            {
                $$->keywordMask = 0;
                for (const std::string& keyword : *$4)
                {
                    const int index = GetShaderKeywordIndex(keyword);
                    if (index < kMaxShaderKeywords)
                        $$->keywordMask |= uint64_t(1) << index;
                }
            }
            delete $4;
        }
    | subProgramBody CONSTBUFFER STRING NUMBER
        {
            $$ = $1;
            if ($$ != nullptr)
            {
                ParserConstantBuffer buffer;
                buffer.name = $3;
                buffer.size = TruncateToInt($4);
                $$->constantBuffers.push_back(buffer);
            }
            ReleaseTokenText($3);
        }
    | subProgramBody BINDCB STRING NUMBER
        {
            $$ = $1;
            if ($$ != nullptr)
                $$->constantBufferBindings.push_back(MakeBufferParam($3, $4));
            ReleaseTokenText($3);
        }
    | subProgramBody SETBUFFER NUMBER PROPERTYREF
        {
            $$ = $1;
            if ($$ != nullptr)
                $$->bufferParams.push_back(MakeBufferParam($4, $3));
            ReleaseTokenText($4);
        }
    ;

stringList
    : %empty                                { $$ = new std::vector<std::string>(); }
    | stringList STRING                     { $$ = $1; $$->push_back($2); ReleaseTokenText($2); }
    ;

textureOptions
    : %empty                                { $$ = new ParserTextureOptions(); }
    | textureOptions TEXTUREDIM             { $$ = $1; $$->dimension = $2; }
    | textureOptions TEXGEN TEXGENMODE      { $$ = $1; $$->texGenMode = $3; }
    | textureOptions MATRIX PROPERTYREF     { $$ = $1; $$->matrixName = $3; ReleaseTokenText($3); }
    | textureOptions LIGHTMAPMODE           { $$ = $1; }
    ;

combineExpr
    : combineOperand combineOp combineOperand combineScale    { $$ = MakeCombinerCode($4, $1, $2, $3); }
    | combineOperand combineScale                             { $$ = MakeCombinerCode($2, $1, 0, 0); }
    | combineOperand '*' combineOperand combineScale          { $$ = MakeCombinerCode($4, $1, 1, $3); }
    | combineOperand '*' combineOperand '+' combineOperand combineScale
        { $$ = ThreeOperandCode($1, 0xA0, $3, $5, $6); }
    | combineOperand '*' combineOperand '+' '-' combineOperand combineScale
        { $$ = ThreeOperandCode($1, 0xC0, $3, $6, $7); }
    | combineOperand '*' combineOperand '-' combineOperand combineScale
        { $$ = ThreeOperandCode($1, 0xE0, $3, $5, $6); }
    ;

combineOperand
    : TEXONE '-' COMBINESOURCE              { $$ = $3 + 8; }
    | COMBINESOURCE                         { $$ = $1; }
    ;

combineScale
    : %empty                                { $$ = 1; }
    | DOUBLE                                { $$ = 2; }
    | QUAD                                  { $$ = 4; }
    ;

combineOp
    : '+'                                   { $$ = 2; }
    | '+' '-'                               { $$ = 3; }
    | '-'                                   { $$ = 4; }
    | DOT3                                  { $$ = 6; }
    | DOT3RGBA                              { $$ = 7; }
    | LERP '(' COMBINESOURCE ')'            { $$ = 0x80 + $3; }
    ;

floatValue
    : NUMBER                                { $$ = Literal($1); }
    | PROPERTYREF
        {
            $$.val = 0.0f;
            $$.ref = PropertyName::Init($1);
            ReleaseTokenText($1);
        }
    ;

onOff
    : ON                                    { $$ = 1; }
    | OFF                                   { $$ = 0; }
    ;

colorValue
    : '(' floatValue ',' floatValue ',' floatValue ',' floatValue ')'
        { $$.x = $2; $$.y = $4; $$.z = $6; $$.w = $8; $$.ref = -1; }
    | '(' floatValue ',' floatValue ',' floatValue ')'
        { $$.x = $2; $$.y = $4; $$.z = $6; $$.w = Literal(1.0f); $$.ref = -1; }
    | PROPERTYREF
        {
            $$.x = $$.y = $$.z = $$.w = Literal(0.0f);
            $$.ref = PropertyName::Init($1);
            ReleaseTokenText($1);
        }
    ;

vectorLiteral
    : '(' NUMBER ',' NUMBER ',' NUMBER ',' NUMBER ')'   { $$.v[0] = $2; $$.v[1] = $4; $$.v[2] = $6; $$.v[3] = $8; }
    | '(' NUMBER ',' NUMBER ',' NUMBER ')'              { $$.v[0] = $2; $$.v[1] = $4; $$.v[2] = $6; $$.v[3] = 1.0f; }
    ;

%%

void quelvar_yyerror(const char* message)
{
    ReportParseError(message);
}

namespace Quelvar
{
    void ReportParseError(const char* message)
    {
        if (g_Errors != nullptr)
            g_Errors->AddShaderError(std::string("Parse error: ") + message, GetCurrentLine(), false);
    }

    void ReportDirectiveMessage(const std::string& message, bool warning)
    {
        if (g_Errors != nullptr)
            g_Errors->AddShaderError(message, GetCurrentLine(), warning);
    }

    ShaderErrors& GetParseErrors()
    {
        return *g_Errors;
    }

    char* CopyTokenText(const char* text, size_t length)
    {
        char* copy = static_cast<char*>(g_TokenTexts->Allocate(length + 1, 16));
        if (copy == nullptr)
            return nullptr;
        std::memcpy(copy, text, length);
        copy[length] = '\0';
        return copy;
    }

    void ReleaseTokenText(char* text)
    {
        g_TokenTexts->Deallocate(text);
    }

    const std::string& GetLastParsedShaderName()
    {
        return g_LastParsedShaderName;
    }

    void SetLastParsedShaderName(const std::string& name)
    {
        g_LastParsedShaderName = name;
    }

    std::unique_ptr<ParserShader> ParseShader(const char* text, size_t length, int rendererType, ShaderErrors& errors)
    {
        std::lock_guard<std::mutex> lock(g_ParseLock);
        g_RendererType = rendererType;
        g_ExcludeSubProgram = false;
        g_States.push_back(new ParserShaderState());
        g_Errors = &errors;
        g_LastParsedShaderName.clear();
        std::unique_ptr<ParserShader> shader(new ParserShader());
        g_Shader = shader.get();
        g_TokenTexts = new StackAllocator(32768, "ALLOC_TEMP_STRINGS");

        int result = 1;
        if (StartScanning(text, length))
        {
            result = quelvar_yyparse();
            FinishScanning();
        }
        else
            ReportParseError("memory exhausted");

        delete g_TokenTexts;
        g_TokenTexts = nullptr;
        g_Errors = nullptr;
        g_Shader = nullptr;
        // States left behind by a failed parse, then the default state; a Program written after
        // the last Pass never reaches one.
        while (!g_States.empty())
            PopState();
        ClearProgramSlots();
        if (result != 0)
            return nullptr;
        return shader;
    }
}
