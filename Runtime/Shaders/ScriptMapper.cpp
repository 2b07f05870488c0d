/*
 * Finds shaders by name for the player. The stored data maps each shader to its name; a second
 * index from name to shader is derived from it after reading and extended by AddShader. Lookups
 * try the name as given and then, for names of earlier built-in shaders, the current name from a
 * fixed table. The dependency lookup adds compilation on top and either searches a shader's own
 * dependency list or asks the registered mapper and records what it found.
 */
#include "Runtime/Shaders/ScriptMapper.h"

#include "External/quelvar/Library/ShaderParser.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <cstring>

namespace
{
    // Names of earlier built-in shaders and their current names, tried in this order.
    const char* const kSupersededShaderNames[][2] = {
        {" VertexLit", "VertexLit"},
        {" Diffuse", "Diffuse"},
        {" Glossy", "Specular"},
        {" Bumped", "Bumped Diffuse"},
        {" BumpedSpecular", "Bumped Specular"},
        {"ParallaxBump/Diffuse", "Parallax Diffuse"},
        {"ParallaxBump/Specular", "Parallax Specular"},
        {"Alpha/VertexLit", "Transparent/VertexLit"},
        {"Alpha/Diffuse", "Transparent/Diffuse"},
        {"Alpha/Glossy", "Transparent/Specular"},
        {"Alpha/Bumped", "Transparent/Bumped Diffuse"},
        {"Alpha/BumpedSpecular", "Transparent/Bumped Specular"},
        {"ParallaxBump/AlphaDiffuse", "Transparent/Parallax Diffuse"},
        {"ParallaxBump/AlphaSpecular", "Transparent/Parallax Specular"},
        {"Reflective/Glossy", "Reflective/Specular"},
        {"Reflective/Bumped", "Reflective/Bumped Diffuse"},
        {"Reflective/BumpedSpecular", "Reflective/Bumped Specular"},
        {"ParallaxBump/ReflectDiffuse", "Reflective/Parallax Diffuse"},
        {"ParallaxBump/ReflectSpecular", "Reflective/Parallax Specular"},
        {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
        {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
        {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
        {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
        {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
        {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
        {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
        {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
        {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
        {"Self-Illumin/Glossy", "Self-Illumin/Specular"},
        {"Self-Illumin/Bumped", "Self-Illumin/Bumped Diffuse"},
        {"Self-Illumin/BumpedSpecular", "Self-Illumin/Bumped Specular"},
        {"ParallaxBump/IlluminDiffuse", "Self-Illumin/Parallax Diffuse"},
        {"ParallaxBump/IlluminSpecular", "Self-Illumin/Parallax Specular"},
        {" DiffuseDetail", "Diffuse Detail"},
        {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
        {" Decal", "Decal"},
        {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
    };
    static_assert(sizeof(kSupersededShaderNames) / sizeof(kSupersededShaderNames[0]) == 37, "37 superseded names");

    // Engine-made internal objects carry hide flags 1, 4 and 8.
    constexpr int kInternalHideFlags = 13;

    // Adds one level to the stored layout, so that the map is found as "m_ObjectToName" inside
    // "m_Shaders". It only points at the mapper's own map, so reading fills that map directly.
    struct NameToObjectMap
    {
        DECLARE_SERIALIZE(NameToObjectMap)
        ScriptMapper::ObjectToName* objectToName;
    };

    template<class TransferFunction>
    void NameToObjectMap::Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(*objectToName, "m_ObjectToName");
    }

    Object* ProduceScriptMapper(MemLabelId label, ObjectCreationMode mode)
    {
        void* memory = MallocAlignedWithLabel(sizeof(ScriptMapper), alignof(ScriptMapper), label, 0, __FILE__, __LINE__);
        return memory != nullptr ? new (memory) ScriptMapper(label, mode) : nullptr;
    }

    // Accepts the wanted name or its current form, since a dependency may carry either. A null
    // current means the wanted name was never superseded.
    bool EqualsWantedName(const std::string& shaderName, const std::string& wanted, const char* current)
    {
        return shaderName == wanted || (current != nullptr && shaderName == current);
    }
}

ScriptMapper::ScriptMapper(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

template<class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    NameToObjectMap shaders {&m_ObjectToName};
    transfer.Transfer(shaders, "m_Shaders");
    // The name index is not stored, so it has to be derived again whenever the map has been read.
    if constexpr (TransferFunction::kIsReading)
        RebuildNameIndex();
}

IMPLEMENT_OBJECT_SERIALIZE(ScriptMapper)

void ScriptMapper::RebuildNameIndex()
{
    m_NameIndex.clear();
    for (const auto& entry : m_ObjectToName)
        m_NameIndex.emplace(entry.second, entry.first);
}

void ScriptMapper::AddShader(Shader& shader, const std::string& name)
{
    // A shader that is already registered keeps its first name, and the index is then left alone
    // too, so both maps stay in step.
    if (m_ObjectToName.emplace(PPtr<Shader>(&shader), name).second)
        m_NameIndex.emplace(name, PPtr<Shader>(&shader));
}

// Chooses among the shaders registered under one name. The first that resolves is taken, and each
// later one that is not internal replaces it. With an internal shader A followed by ordinary B and
// C the result is C; with internal shaders only, it is the first.
Shader* ScriptMapper::FindShaderOfName(const std::string& name) const
{
    Shader* candidate = nullptr;
    auto range = m_NameIndex.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        if (it->second.IsNull())
            continue;
        Shader* shader = it->second.Get();
        if (shader == nullptr)
            continue;
        // A shader counts as internal only with all three flags set: flags 13 do, flag 4 alone
        // does not.
        if (candidate == nullptr || (shader->GetHideFlags() & kInternalHideFlags) != kInternalHideFlags)
            candidate = shader;
    }
    return candidate;
}

// The exact name goes first, so a shader that really bears an old name wins over its replacement.
// Otherwise "Alpha/Glossy", for example, is looked up as "Transparent/Specular".
Shader* ScriptMapper::FindShader(const std::string& name) const
{
    if (Shader* shader = FindShaderOfName(name))
        return shader;
    const char* current = GetCurrentShaderName(name);
    return current != nullptr ? FindShaderOfName(current) : nullptr;
}

// With useDependencyList only the listed shaders are searched, and a miss does not fall back to
// the mapper. Without it the mapper is asked and the shader found is added to the list, which lets
// a later call with the list find it again.
Shader* ScriptMapper::FindShaderForDependency(const std::string& name, std::vector<PPtr<Shader>>& dependencies, bool useDependencyList)
{
    // Compiling another shader below can parse it and so change the last parsed name. The name is
    // copied here and put back at the end, whether or not a shader was found.
    const std::string lastParsed = Quelvar::GetLastParsedShaderName();
    Shader* found = nullptr;
    if (useDependencyList)
    {
        const char* current = GetCurrentShaderName(name);
        for (size_t i = 0; i < dependencies.size() && found == nullptr; ++i)
        {
            Shader* shader = dependencies[i].Get();
            if (shader == nullptr)
                continue;
            // Compiled before its name is compared, so that GetShaderName is read from a compiled
            // shader.
            shader->CompileIfNeeded();
            if (EqualsWantedName(shader->GetShaderName(), name, current))
                found = shader;
        }
    }
    else if (ScriptMapper* mapper = GetScriptMapperPtr())
    {
        found = mapper->FindShader(name);
        if (found != nullptr)
        {
            found->CompileIfNeeded();
            const PPtr<Shader> reference(found);
            // Keeps each shader in the list once, however often it is asked for.
            if (std::find(dependencies.begin(), dependencies.end(), reference) == dependencies.end())
                dependencies.push_back(reference);
        }
    }
    Quelvar::SetLastParsedShaderName(lastParsed);
    return found;
}

// The match is exact, including the leading space some old names have: " Glossy" gives "Specular",
// while "Glossy" gives null. The result is a string literal that the caller must not free, and it
// is not looked up a second time.
const char* ScriptMapper::GetCurrentShaderName(const std::string& name)
{
    for (const auto& pair : kSupersededShaderNames)
    {
        if (name == pair[0])
            return pair[1];
    }
    return nullptr;
}

void ScriptMapper::RegisterClass()
{
    // The parent class is registered first if nothing has done so yet, because the registration
    // below refers to it.
    if (Object::GetClassInfo(ClassID(GlobalGameManager)) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(GlobalGameManager), "ScriptMapper", sizeof(ScriptMapper), &ProduceScriptMapper, false);
}

// Null when the slot is empty or holds a manager of another class, so callers must check the
// result.
ScriptMapper* GetScriptMapperPtr()
{
    GameManager* manager = FindGameManager(kScriptMapperSlot);
    return manager != nullptr && manager->IsDerivedFrom(ClassID(ScriptMapper)) ? static_cast<ScriptMapper*>(manager) : nullptr;
}
