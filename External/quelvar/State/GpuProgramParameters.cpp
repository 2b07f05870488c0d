/*
 * Collects vector, matrix, texture and buffer parameters by name ID and looks up the vectors and
 * matrices among them. Adding one of those two marks the lookup index dirty; FindValueParam and
 * GetReadyParams then rebuild it through MakeReady.
 */
#include "External/quelvar/State/GpuProgramParameters.h"

#include "External/quelvar/State/ChannelAssigns.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"

#include <algorithm>

namespace
{
int NameID(const char* name)
{
    Quelvar::PropertyName property;
    Quelvar::PropertyName::Init(property, name);
    return property.index;
}
}

GpuProgramParameters::GpuProgramParameters()
    : m_ValueParams(kMemDynamicArray)
    , m_NameIndex(kMemDynamicArray)
    , m_TextureParams(kMemDynamicArray)
    , m_BufferParams(kMemDynamicArray)
{
}

void GpuProgramParameters::AddVectorParam(int index, int dimension, const char* name)
{
    // A name accepted as a per-object builtin goes to m_BuiltinParams and adds no entry for
    // FindValueParam to find.
    if (RegisterPerObjectVector(m_BuiltinParams, name, index, dimension))
        return;
    m_ValueParams.push_back({NameID(name), index, 1, 1, static_cast<uint8_t>(dimension)});
    m_ValuesSize += 16;
    m_Status = kStatusDirty;
}

void GpuProgramParameters::AddMatrixParam(int index, const char* name, int rowCount, int colCount)
{
    if (RegisterPerObjectMatrix(m_BuiltinParams, name, index, rowCount, colCount))
        return;
    m_ValueParams.push_back({NameID(name), index, 1, static_cast<uint8_t>(rowCount), static_cast<uint8_t>(colCount)});
    m_ValuesSize += 68;
    m_Status = kStatusDirty;
}

void GpuProgramParameters::AddTextureParam(int index, int samplerIndex, const char* name, int dimension)
{
    m_TextureParams.push_back({NameID(name), index, samplerIndex, dimension});
    // No dirty mark: the index covers only m_ValueParams. A vector, a matrix and a texture
    // together add 16 + 68 + 80 = 164 to m_ValuesSize.
    m_ValuesSize += 80;
}

void GpuProgramParameters::AddBufferParam(int index, const char* name)
{
    m_BufferParams.push_back({NameID(name), index});
    m_ValuesSize += 4;
}

void GpuProgramParameters::MakeReady()
{
    if (m_Status == kStatusDirty)
    {
        m_NameIndex.clear();
        std::sort(m_ValueParams.begin(), m_ValueParams.end(),
                  [](const ValueParameter& a, const ValueParameter& b) { return a.nameIndex < b.nameIndex; });
        // Positions are taken after the sort, so they match the new order; an int16_t limits them
        // to 32767.
        for (size_t i = 0; i < m_ValueParams.size(); ++i)
            m_NameIndex.push_back({m_ValueParams[i].nameIndex, -1, static_cast<int16_t>(i)});
        std::sort(m_NameIndex.begin(), m_NameIndex.end(),
                  [](const NameIndexEntry& a, const NameIndexEntry& b) { return a.nameIndex < b.nameIndex; });
    }
    m_Status = kStatusReady;
}

// The pointer leads into m_ValueParams, so a later add or sort can make it stale. An unknown name
// ID gives null.
const GpuProgramParameters::ValueParameter* GpuProgramParameters::FindValueParam(int nameIndex)
{
    if (m_Status == kStatusDirty)
        MakeReady();
    for (const NameIndexEntry& entry : m_NameIndex)
    {
        if (entry.nameIndex == nameIndex)
            return &m_ValueParams[entry.position];
    }
    return nullptr;
}

const GpuProgramParameters& GpuProgramParameters::GetReadyParams()
{
    if (m_Status == kStatusDirty)
        MakeReady();
    // The object itself, not a copy, so a later vector or matrix add makes what the caller holds
    // dirty again.
    return *this;
}
