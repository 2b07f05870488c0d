#pragma once
// ScriptMapper (class 94, manager-table slot 4): maps the names written after Shader in shader
// texts to Shader assets. Fallback, Dependency and UsePass lines and every lookup of a shader by
// name go through it. Earlier built-in shader names map to their current names. Main thread only.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <map>
#include <string>
#include <vector>

class Shader;

struct ShaderReferenceLess
{
    bool operator()(const PPtr<Shader>& a, const PPtr<Shader>& b) const { return a.GetInstanceID() < b.GetInstanceID(); }
};

class ScriptMapper : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID(ScriptMapper);
    typedef std::map<PPtr<Shader>, std::string, ShaderReferenceLess> ObjectToName;

    ScriptMapper(MemLabelId label, ObjectCreationMode mode);

    int GetClassID() const override { return kClassID; }
    bool HasNoObjectReferences() const override { return true; }
    // "m_Shaders" ("NameToObjectMap") holding "m_ObjectToName": a "map" of (PPtr<Shader>, string).
    // Reading rebuilds the name index.
    DECLARE_OBJECT_SERIALIZE()

    // The shader of that name, or null: the last resolved non-internal one (hide flags other
    // than 13), else the first resolved; an old built-in name is tried under its current name.
    Shader* FindShader(const std::string& name) const;
    void AddShader(Shader& shader, const std::string& name);
    const ObjectToName& GetObjectToName() const { return m_ObjectToName; }

    // While a shader compiles: baked shaders look only among their dependency list; otherwise
    // the registry answers and the found shader joins the list. The found shader is compiled if
    // it waits for it; the last-parsed shader name is kept.
    static Shader* FindShaderForDependency(const std::string& name, std::vector<PPtr<Shader>>& dependencies, bool useDependencyList);
    // The current name of an old built-in shader name, or null.
    static const char* GetCurrentShaderName(const std::string& name);

    static void RegisterClass();

private:
    void RebuildNameIndex();
    Shader* FindShaderOfName(const std::string& name) const;

    ObjectToName m_ObjectToName;
    std::multimap<std::string, PPtr<Shader>> m_NameIndex;
};

// The manager in slot 4, or null.
ScriptMapper* GetScriptMapperPtr();
