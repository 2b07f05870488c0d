#pragma once
// Property sheets: the values of shader properties by property ID (floats, vectors, float arrays
// and matrices, textures through their texture environments). Every texture entry links its
// "_ST" (scale and offset) and "_TexelSize" vectors, so placement changes reach them without a
// search. Sheets are shared by reference; the count changes atomically, everything else is main
// thread only.
#include "External/quelvar/State/ShaderValues.h"

#include <atomic>
#include <cstddef>
#include <map>
#include <set>
#include <vector>

namespace Quelvar
{
    class TexEnv;
    class TexEnvTexture;

    // A shader object shared between owners; deletes itself on the last release.
    class ThreadSharedObject
    {
    public:
        void AddRef() { m_RefCount.fetch_add(1, std::memory_order_acq_rel); }
        void Release()
        {
            if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
                delete this;
        }
        int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    protected:
        ThreadSharedObject() = default;
        ThreadSharedObject(const ThreadSharedObject&) {}
        ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;
        virtual ~ThreadSharedObject() = default;

    private:
        std::atomic<int> m_RefCount{1};
    };

    // Where a looked-up property value came from.
    enum PropertySource
    {
        kPropertySourceSheet = 0,  // the given sheet
        kPropertySourceGlobal = 1, // the global sheet
        kPropertySourceDevice = 2, // the device's built-in values
        kPropertySourceNone = 3,   // property ID -1
        kPropertySourceDefault = 4 // found nowhere: the default
    };

    class PropertySheet : public ThreadSharedObject
    {
    public:
        struct Vector { float v[4]; };
        struct ArrayEntry { int offset; int count; };
        struct TexEnvEntry
        {
            TexEnv* texEnv;
            float* scaleOffset; // "_ST" vector: in this sheet or the device's built-in storage
            float* texelSize;   // "_TexelSize" vector, likewise
        };

        PropertySheet() = default;
        PropertySheet(const PropertySheet& other);
        ~PropertySheet() override;

        void SetFloat(int id, float value) { m_Floats[id] = value; }
        void SetVector(int id, const float value[4]);
        void SetVector(int id, float x, float y, float z, float w);
        void SetVectorComponent(int id, int component, float value);
        // Matrices are arrays of 16 floats, column-major.
        void SetArray(int id, int count, const float* values);
        void SetTexture(int id, TexEnvTexture* texture);
        void SetTextureWithPlacement(int id, TexEnvTexture* texture, float scaleX, float scaleY, float offsetX, float offsetY,
                                     float pivotX, float pivotY, float rotation);
        // 0 scale x, 1 scale y, 2 offset x, 3 offset y.
        void SetTextureScaleOffsetComponent(int id, int component, float value);
        void SetTextureRotation(int id, float degrees);

        void AddColorName(int id) { m_ColorNames.insert(id); }
        bool IsColorProperty(int id) const { return m_ColorNames.count(id) != 0; }
        bool HasProperty(int id) const;

        TexEnv* FindTexEnv(int id) const;
        TexEnv* GetOrCreateTexEnv(int id);
        const TexEnvEntry* FindTexEnvEntry(int id) const;

        // Lookups of applied passes: -1 gives the default; a built-in ID the device's storage; then
        // this sheet's entry, then the global sheet's, then the default (0, zero vector, identity).
        // outSource, when given, receives where the value came from (PropertySource).
        float GetFloatProperty(int id, int* outSource = nullptr) const;
        void GetVectorProperty(int id, float out[4], int* outSource = nullptr) const;
        // The 16 floats of a matrix property with at least count values, or the identity.
        const float* GetMatrixProperty(int id, int count = 16, int* outSource = nullptr) const;
        // The texture environment of the property with a texture of that dimension (5: any), or
        // null.
        const TexEnv* GetTextureProperty(int id, int dimension) const;
        // The environment of the property, texture set or not, from this sheet or the global one.
        const TexEnv* GetTexEnvProperty(int id) const;

        size_t GetMemorySize() const;

        const std::map<int, float>& GetFloats() const { return m_Floats; }
        const std::map<int, Vector>& GetVectors() const { return m_Vectors; }
        const std::map<int, ArrayEntry>& GetArrays() const { return m_Arrays; }
        const std::vector<float>& GetValueBuffer() const { return m_Values; }
        const std::map<int, TexEnvEntry>& GetTexEnvs() const { return m_TexEnvs; }
        const float* GetArrayValues(int id, int& outCount) const;

        void* owner = nullptr; // the material owning the sheet, or null

    private:
        void LinkAutoVectors(int id, TexEnvEntry& entry);
        float* LinkAutoVector(int id, const char* suffix, float x, float y, float z, float w);
        void AssignTexture(int id, TexEnvTexture* texture, const float* placement, int line);
        void UpdateScaleOffset(const TexEnvEntry& entry);
        // Own values only; false when this sheet has none.
        bool FindOwnFloat(int id, float& out) const;
        bool FindOwnVector(int id, float out[4]) const;

        std::map<int, float> m_Floats;
        std::map<int, Vector> m_Vectors;
        std::map<int, ArrayEntry> m_Arrays;
        std::vector<float> m_Values;
        std::map<int, TexEnvEntry> m_TexEnvs;
        std::set<int> m_ColorNames;
    };

    // The sheet that holds values set for all shaders.
    PropertySheet& GetGlobalProperties();
}
