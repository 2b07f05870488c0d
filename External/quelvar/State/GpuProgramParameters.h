#pragma once
// The inputs of a GPU program: vector, matrix, texture and buffer parameters by shader property
// name ID and GPU location. Per-object built-ins (the per-object matrices and "mirel_Scale") go
// to the per-object entries instead of the value list.
#include "Runtime/GfxDevice/Properties/BuiltinShaderParams.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GpuProgramParameters
{
public:
    struct ValueParameter // vectors: rows 1, columns = dimension
    {
        int nameIndex;
        int index;      // GPU location
        int arraySize;  // 1
        uint8_t rowCount;
        uint8_t colCount;
    };
    struct NameIndexEntry
    {
        int nameIndex;
        int16_t unused;   // -1
        int16_t position; // in the value array
    };
    struct TextureParameter
    {
        int nameIndex;
        int index;        // GPU location
        int samplerIndex; // -1 when the program assigns units itself
        int dimension;    // 2 2D, 3 3D, 4 cube
    };
    struct BufferParameter
    {
        int nameIndex;
        int index;
    };

    enum Status { kStatusEmpty = 0, kStatusDirty = 1, kStatusReady = 2 };

    GpuProgramParameters();

    void AddVectorParam(int index, int dimension, const char* name);
    void AddMatrixParam(int index, const char* name, int rowCount, int colCount);
    void AddTextureParam(int index, int samplerIndex, const char* name, int dimension);
    void AddBufferParam(int index, const char* name);

    // Sorts the value parameters by name ID and rebuilds the name index (only after additions).
    void MakeReady();
    // The value parameter with that name ID, or null.
    const ValueParameter* FindValueParam(int nameIndex);
    // The list itself, made ready first when needed.
    const GpuProgramParameters& GetReadyParams();

    const dynamic_array<ValueParameter>& GetValueParams() const { return m_ValueParams; }
    const dynamic_array<TextureParameter>& GetTextureParams() const { return m_TextureParams; }
    const dynamic_array<BufferParameter>& GetBufferParams() const { return m_BufferParams; }
    const BuiltinParamIndices& GetBuiltinParams() const { return m_BuiltinParams; }
    BuiltinParamIndices& GetBuiltinParams() { return m_BuiltinParams; }
    // Bytes a caller reserves to hold all values: 16 per vector, 68 per matrix, 80 per texture,
    // 4 per buffer.
    int GetValuesSize() const { return m_ValuesSize; }
    Status GetStatus() const { return m_Status; }

private:
    dynamic_array<ValueParameter> m_ValueParams;
    dynamic_array<NameIndexEntry> m_NameIndex;
    dynamic_array<TextureParameter> m_TextureParams;
    dynamic_array<BufferParameter> m_BufferParams;
    BuiltinParamIndices m_BuiltinParams;
    int m_ValuesSize = 0;
    Status m_Status = kStatusEmpty;
};
