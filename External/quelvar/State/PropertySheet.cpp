/*
 * Stores shader property values by ID and resolves lookups of them. Setters write into one map per
 * kind, while the floats of arrays and matrices share one buffer addressed by offset. Both texture
 * setters go through AssignTexture, which creates the environment, links its two vectors and
 * refreshes them from the texture and its placement. Float, vector and matrix lookups test for no
 * property first, then the built-in group, then this sheet, then the global one. The Evaluate
 * functions turn literals or property references into numbers through these lookups.
 */
#include "External/quelvar/State/PropertySheet.h"

#include "External/quelvar/State/TexEnv.h"
#include "Runtime/GfxDevice/Properties/BuiltinShaderParams.h"
#include "External/quelvar/State/ShaderStateDevice.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
    const float kIdentityMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const char kPropertiesSource[] = "External/quelvar/Library/properties";

    // The bits under the mask give the built-in group of an ID and the remaining bits the index
    // within that group.
    int PropertyGroup(int id) { return id & Quelvar::PropertyName::kBuiltinGroupMask; }
    int PropertyIndex(int id) { return id & ~Quelvar::PropertyName::kBuiltinGroupMask; }

    BuiltinShaderParamValues* BuiltinValues()
    {
        Quelvar::ShaderStateDevice* device = Quelvar::GetShaderStateDevice();
        return device != nullptr ? &device->GetBuiltinValues() : nullptr;
    }
}

namespace Quelvar
{
    // Array offsets stay valid because the whole buffer is copied with them, but texture entries
    // hold pointers into the source and are rebuilt. The copy starts with a reference count of 1
    // and a null owner.
    PropertySheet::PropertySheet(const PropertySheet& other)
        : ThreadSharedObject(other)
        , m_Floats(other.m_Floats)
        , m_Vectors(other.m_Vectors)
        , m_Arrays(other.m_Arrays)
        , m_Values(other.m_Values)
        , m_ColorNames(other.m_ColorNames)
    {
        for (const auto& [id, source] : other.m_TexEnvs)
        {
            // The null links make LinkAutoVectors look both vectors up again; copied pointers
            // would write into the source sheet and dangle once it is gone.
            TexEnvEntry entry = {new TexEnv(*source.texEnv), nullptr, nullptr};
            entry.texEnv->owner = this;
            LinkAutoVectors(id, entry);
            // The copied environment still points at the source's "_ST" vector: point it here.
            entry.texEnv->ReplaceScaleOffset(entry.scaleOffset);
            m_TexEnvs[id] = entry;
        }
        // The vector map was copied first, so the linked vectors already hold the source's values.
    }

    // Only the environments are owned through the entries; the linked vectors belong to m_Vectors
    // or to the device.
    PropertySheet::~PropertySheet()
    {
        for (auto& [id, entry] : m_TexEnvs)
            delete entry.texEnv;
    }

    void PropertySheet::SetVector(int id, const float value[4])
    {
        SetVector(id, value[0], value[1], value[2], value[3]);
    }

    // Writes into the existing map node, so a texture entry linked to this vector sees the change
    // at once. The environment's own placement stays as it was, and the next AssignTexture
    // computes the "_ST" vector from that again.
    void PropertySheet::SetVector(int id, float x, float y, float z, float w)
    {
        Vector& v = m_Vectors[id];
        v.v[0] = x; v.v[1] = y; v.v[2] = z; v.v[3] = w;
    }

    // A component outside 0 to 3 is ignored. A missing vector starts as zeros: setting component 2
    // to 5 on a new ID stores (0, 0, 5, 0).
    void PropertySheet::SetVectorComponent(int id, int component, float value)
    {
        if (component < 0 || component > 3)
            return;
        auto found = m_Vectors.find(id);
        if (found == m_Vectors.end())
            found = m_Vectors.emplace(id, Vector{{0, 0, 0, 0}}).first;
        found->second.v[component] = value;
    }

    // Each array is a range of m_Values. If the only array has 16 floats at offset 0, setting 32
    // under the same ID puts them at offset 16 and leaves the buffer 48 long; setting 8 overwrites
    // the first 8 in place. Growing can move the buffer, which invalidates pointers obtained from
    // GetArrayValues.
    void PropertySheet::SetArray(int id, int count, const float* values)
    {
        if (count < 0)
            return;
        auto found = m_Arrays.find(id);
        if (found == m_Arrays.end() || found->second.count < count)
        {
            // New room at the end; the old room of a grown array is not reused.
            const int offset = static_cast<int>(m_Values.size());
            m_Values.resize(m_Values.size() + static_cast<size_t>(count));
            m_Arrays[id] = ArrayEntry{offset, count};
            found = m_Arrays.find(id);
        }
        // The count also serves as the known room: after shrinking from 32 to 16, setting 32 again
        // takes new room.
        found->second.count = count;
        if (count > 0)
            std::memcpy(&m_Values[static_cast<size_t>(found->second.offset)], values, sizeof(float) * static_cast<size_t>(count));
    }

    // Returns an address that the texture entry keeps. Insertion never moves the nodes of a
    // std::map, so earlier links survive new vectors, but erasing a linked vector would leave its
    // link dangling. For "_MainTex" and "_ST" the vector is "_MainTex_ST"; the given numbers apply
    // only if it does not exist yet.
    float* PropertySheet::LinkAutoVector(int id, const char* suffix, float x, float y, float z, float w)
    {
        const std::string name = std::string(PropertyName::GetName(id)) + suffix;
        const int vectorID = PropertyName::Init(name.c_str());
        // A built-in vector links to the device's storage, where lookups read it; without a device
        // the sheet's own map is used.
        if (PropertyGroup(vectorID) == PropertyName::kBuiltinVectorGroup)
        {
            BuiltinShaderParamValues* builtins = BuiltinValues();
            if (builtins != nullptr)
                return builtins->GetVectorParam(PropertyIndex(vectorID));
        }
        auto found = m_Vectors.find(vectorID);
        if (found == m_Vectors.end())
            found = m_Vectors.emplace(vectorID, Vector{{x, y, z, w}}).first;
        return found->second.v;
    }

    // Fills only links that are still null, so repeated calls skip the name lookup. The defaults
    // are scale 1 with offset 0, and all ones for the texel size.
    void PropertySheet::LinkAutoVectors(int id, TexEnvEntry& entry)
    {
        if (entry.scaleOffset == nullptr)
            entry.scaleOffset = LinkAutoVector(id, "_ST", 1, 1, 0, 0);
        if (entry.texelSize == nullptr)
            entry.texelSize = LinkAutoVector(id, "_TexelSize", 1, 1, 1, 1);
    }

    TexEnv* PropertySheet::FindTexEnv(int id) const
    {
        auto found = m_TexEnvs.find(id);
        return found != m_TexEnvs.end() ? found->second.texEnv : nullptr;
    }

    const PropertySheet::TexEnvEntry* PropertySheet::FindTexEnvEntry(int id) const
    {
        auto found = m_TexEnvs.find(id);
        return found != m_TexEnvs.end() ? &found->second : nullptr;
    }

    TexEnv* PropertySheet::GetOrCreateTexEnv(int id)
    {
        auto found = m_TexEnvs.find(id);
        if (found != m_TexEnvs.end())
            return found->second.texEnv;
        TexEnvEntry entry = {new TexEnv(), nullptr, nullptr};
        entry.texEnv->owner = this;
        LinkAutoVectors(id, entry);
        m_TexEnvs[id] = entry;
        return entry.texEnv;
    }

    // Scales are multiplied by the environment's UV scale and offsets pass unchanged: scale 2 with
    // UV scale 0.5 gives 1, offset 0.25 stays 0.25.
    void PropertySheet::UpdateScaleOffset(const TexEnvEntry& entry)
    {
        const TexEnv& env = *entry.texEnv;
        entry.scaleOffset[0] = env.GetPlacement(0) * env.GetUVScaleX();
        entry.scaleOffset[1] = env.GetPlacement(1) * env.GetUVScaleY();
        entry.scaleOffset[2] = env.GetPlacement(2);
        entry.scaleOffset[3] = env.GetPlacement(3);
    }

    // The placement array holds seven floats: scale x and y, offset x and y, pivot x and y,
    // rotation. With null, no placement setter is called.
    void PropertySheet::AssignTexture(int id, TexEnvTexture* texture, const float* placement, int line)
    {
        GetOrCreateTexEnv(id);
        TexEnvEntry& entry = m_TexEnvs[id];
        LinkAutoVectors(id, entry);
        TexEnv& env = *entry.texEnv;
        if (texture != nullptr)
        {
            const int dimension = texture->GetShaderDimension();
            env.SetTexture(texture->GetShaderTextureID(), dimension, texture, entry.scaleOffset);
            entry.texelSize[0] = texture->texelSizeX;
            entry.texelSize[1] = texture->texelSizeY;
            entry.texelSize[2] = static_cast<float>(texture->GetShaderWidth());
            entry.texelSize[3] = static_cast<float>(texture->GetShaderHeight());
            const int declared = env.GetDeclaredDimension();
            // A mismatch is only logged; the texture stays assigned.
            if (declared != kShaderTexDimAny && declared != dimension)
            {
                char message[512];
                std::snprintf(message, sizeof(message), "Error assigning %s texture to %s texture property '%s': Dimensions must match",
                              GetTexDimensionName(dimension), GetTexDimensionName(declared), PropertyName::GetName(id));
                LogMessage(message, 0, kPropertiesSource, line, kLogModeError, 0, 0);
            }
        }
        else
        {
            env.SetTexture(0, kShaderTexDimNone, nullptr, entry.scaleOffset);
            entry.texelSize[0] = entry.texelSize[1] = entry.texelSize[2] = entry.texelSize[3] = 1.0f;
        }
        if (placement != nullptr)
        {
            env.SetOffset(placement[2], placement[3]);
            env.SetScale(placement[0], placement[1]);
            env.SetPivot(placement[4], placement[5]);
            env.SetRotation(placement[6]);
        }
        // Must follow the placement calls, since it reads the placement back from the environment.
        UpdateScaleOffset(entry);
    }

    void PropertySheet::SetTexture(int id, TexEnvTexture* texture)
    {
        AssignTexture(id, texture, nullptr, 140);
    }

    void PropertySheet::SetTextureWithPlacement(int id, TexEnvTexture* texture, float scaleX, float scaleY, float offsetX, float offsetY,
                                                float pivotX, float pivotY, float rotation)
    {
        const float placement[7] = {scaleX, scaleY, offsetX, offsetY, pivotX, pivotY, rotation};
        AssignTexture(id, texture, placement, 191);
    }

    // Writes one float of the linked vector instead of recomputing all four. Value 2 for component
    // 0 with UV scale 0.5 stores 1, while components 2 and 3 are stored as given.
    void PropertySheet::SetTextureScaleOffsetComponent(int id, int component, float value)
    {
        if (component < 0 || component > 3)
            return;
        GetOrCreateTexEnv(id);
        const TexEnvEntry& entry = m_TexEnvs[id];
        entry.texEnv->SetPlacementComponent(component, value);
        switch (component)
        {
        case 0: entry.scaleOffset[0] = value * entry.texEnv->GetUVScaleX(); break;
        case 1: entry.scaleOffset[1] = value * entry.texEnv->GetUVScaleY(); break;
        default: entry.scaleOffset[component] = value; break;
        }
    }

    void PropertySheet::SetTextureRotation(int id, float degrees)
    {
        GetOrCreateTexEnv(id)->SetRotation(degrees);
    }

    // Asks this sheet only, not the global one or the device. Vectors linked for a texture count
    // as present too when they live in this sheet.
    bool PropertySheet::HasProperty(int id) const
    {
        return m_Floats.count(id) || m_Vectors.count(id) || m_Arrays.count(id) || m_TexEnvs.count(id);
    }

    const float* PropertySheet::GetArrayValues(int id, int& outCount) const
    {
        auto found = m_Arrays.find(id);
        if (found == m_Arrays.end())
        {
            outCount = 0;
            return nullptr;
        }
        outCount = found->second.count;
        return m_Values.data() + found->second.offset;
    }

    // Leaves out untouched when nothing is found, as FindOwnVector does, so callers can preset a
    // default.
    bool PropertySheet::FindOwnFloat(int id, float& out) const
    {
        auto found = m_Floats.find(id);
        if (found == m_Floats.end())
            return false;
        out = found->second;
        return true;
    }

    bool PropertySheet::FindOwnVector(int id, float out[4]) const
    {
        auto found = m_Vectors.find(id);
        if (found == m_Vectors.end())
            return false;
        std::memcpy(out, found->second.v, sizeof(float) * 4);
        return true;
    }

    // A built-in ID reads the first component of the device's vector and ignores a value stored in
    // the sheet under that ID. Without a device the result is 0, and the source is still reported
    // as the device.
    float PropertySheet::GetFloatProperty(int id, int* outSource) const
    {
        int source = kPropertySourceDefault;
        float result = 0.0f;
        // Tested before the group, because the bits of -1 say nothing about a group.
        if (id == PropertyName::kNoProperty)
            source = kPropertySourceNone;
        else if (PropertyGroup(id) == PropertyName::kBuiltinVectorGroup)
        {
            const BuiltinShaderParamValues* builtins = BuiltinValues();
            source = kPropertySourceDevice;
            result = builtins ? builtins->GetVectorParam(PropertyIndex(id))[0] : 0.0f;
        }
        else if (FindOwnFloat(id, result))
            source = kPropertySourceSheet;
        else
        {
            const PropertySheet& global = GetGlobalProperties();
            // On the global sheet itself a second search would only repeat the first.
            if (this != &global && global.FindOwnFloat(id, result))
                source = kPropertySourceGlobal;
            else
                result = 0.0f;
        }
        if (outSource != nullptr)
            *outSource = source;
        return result;
    }

    void PropertySheet::GetVectorProperty(int id, float out[4], int* outSource) const
    {
        int source = kPropertySourceDefault;
        out[0] = out[1] = out[2] = out[3] = 0.0f;
        if (id == PropertyName::kNoProperty)
            source = kPropertySourceNone;
        else if (PropertyGroup(id) == PropertyName::kBuiltinVectorGroup)
        {
            const BuiltinShaderParamValues* builtins = BuiltinValues();
            if (builtins != nullptr)
                std::memcpy(out, builtins->GetVectorParam(PropertyIndex(id)), sizeof(float) * 4);
            source = kPropertySourceDevice;
        }
        else if (FindOwnVector(id, out))
            source = kPropertySourceSheet;
        else
        {
            const PropertySheet& global = GetGlobalProperties();
            if (this != &global && global.FindOwnVector(id, out))
                source = kPropertySourceGlobal;
        }
        if (outSource != nullptr)
            *outSource = source;
    }

    // An array that is too short counts as missing: with count 32, a sheet array of 16 floats is
    // passed over for a global one of 32. The identity has 16 floats whatever the count, and
    // built-in matrices ignore count. Do not keep the pointer across SetArray, which may move the
    // buffer.
    const float* PropertySheet::GetMatrixProperty(int id, int count, int* outSource) const
    {
        int source = kPropertySourceDefault;
        const float* result = kIdentityMatrix;
        if (id == PropertyName::kNoProperty)
            source = kPropertySourceNone;
        else if (PropertyGroup(id) == PropertyName::kBuiltinMatrixGroup)
        {
            const BuiltinShaderParamValues* builtins = BuiltinValues();
            source = kPropertySourceDevice;
            result = builtins ? builtins->GetMatrixParam(PropertyIndex(id)).GetPtr() : kIdentityMatrix;
        }
        else
        {
            int found = 0;
            const float* values = GetArrayValues(id, found);
            const PropertySheet& global = GetGlobalProperties();
            if (values != nullptr && found >= count)
            {
                source = kPropertySourceSheet;
                result = values;
            }
            else if (this != &global && (values = global.GetArrayValues(id, found)) != nullptr && found >= count)
            {
                source = kPropertySourceGlobal;
                result = values;
            }
        }
        if (outSource != nullptr)
            *outSource = source;
        return result;
    }

    const TexEnv* PropertySheet::GetTexEnvProperty(int id) const
    {
        if (id == PropertyName::kNoProperty)
            return nullptr;
        if (const TexEnv* own = FindTexEnv(id))
            return own;
        const PropertySheet& global = GetGlobalProperties();
        return this != &global ? global.FindTexEnv(id) : nullptr;
    }

    // An environment in this sheet hides the global one even when it has no texture, so the result
    // is then null without a second try. A 2D texture asked for as a cube also gives null.
    const TexEnv* PropertySheet::GetTextureProperty(int id, int dimension) const
    {
        const TexEnv* env = GetTexEnvProperty(id);
        if (env == nullptr || env->GetBindingTexture() == 0)
            return nullptr;
        if (dimension != kShaderTexDimAny && env->GetBoundDimension() != dimension)
            return nullptr;
        return env;
    }

    size_t PropertySheet::GetMemorySize() const
    {
        return 172 + 8 * (m_Floats.size() + m_ColorNames.size()) + 20 * m_Vectors.size() + 12 * m_Arrays.size() +
               16 * m_TexEnvs.size() + m_Values.size();
    }

    PropertySheet& GetGlobalProperties()
    {
        // Lives as long as the process; never released through its count.
        static PropertySheet* sheet = new PropertySheet();
        return *sheet;
    }

    // A ref of -1 marks a literal. Other refs ask the given sheet, which falls back to the global
    // one itself.
    float SerializedFloat::Evaluate(const SerializedFloat& value, const PropertySheet* properties)
    {
        if (value.ref == -1)
            return value.val;
        return (properties ? *properties : GetGlobalProperties()).GetFloatProperty(value.ref);
    }

    // A ref on the whole vector wins and the components are not read. Otherwise each is resolved
    // alone, so x can follow a property while the others are literals.
    void SerializedVector::Evaluate(float out[4], const SerializedVector& value, const PropertySheet* properties)
    {
        if (value.ref != -1)
        {
            (properties ? *properties : GetGlobalProperties()).GetVectorProperty(value.ref, out);
            return;
        }
        out[0] = SerializedFloat::Evaluate(value.x, properties);
        out[1] = SerializedFloat::Evaluate(value.y, properties);
        out[2] = SerializedFloat::Evaluate(value.z, properties);
        out[3] = SerializedFloat::Evaluate(value.w, properties);
    }

    SerializedVector SerializedVector::Literal(float x, float y, float z, float w)
    {
        SerializedVector v;
        v.x.val = x; v.y.val = y; v.z.val = z; v.w.val = w;
        return v;
    }
}
