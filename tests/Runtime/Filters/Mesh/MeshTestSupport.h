#pragma once
// What the mesh tests share: a vertex buffer and a device that record the calls the mesh makes,
// and a fixture that creates meshes through the class registry and deletes them.
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/Buffers/VBO.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

class RecordingVBO : public VBO
{
public:
    struct Draw
    {
        uint32_t firstIndexByte, indexCount;
        GfxPrimitiveType topology;
        uint32_t firstVertex, vertexCount;
    };
    void UpdateVertexData(const VertexBufferData& buffer) override
    {
        vertexUpdates.push_back(buffer);
        std::memcpy(m_Streams, buffer.streams, sizeof(m_Streams));
    }
    void UpdateIndexData(const IndexBufferData& buffer) override { indexUpdates.push_back(buffer); }
    void DrawVBO(const Quelvar::ChannelAssigns&, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology, uint32_t firstVertex,
                 uint32_t vertexCount) override
    {
        draws.push_back({firstIndexByte, indexCount, topology, firstVertex, vertexCount});
    }
    void DrawCustomIndexed(const Quelvar::ChannelAssigns&, void*, uint32_t, GfxPrimitiveType, uint32_t, uint32_t, uint32_t) override {}
    bool MapVertexStream(VertexStreamData&, unsigned) override { return false; }
    void UnmapVertexStream(unsigned) override {}
    bool IsVertexBufferLost() const override { return lost; }
    bool HasClientVertexData() const override { return usesSourceVertices; }
    bool HasClientIndexData() const override { return usesSourceIndices; }
    void SetRendererHint(bool internal) override { internalHint = internal; }
    int GetRuntimeMemorySize() const override { return 0; }

    std::vector<VertexBufferData> vertexUpdates;
    std::vector<IndexBufferData> indexUpdates;
    std::vector<Draw> draws;
    bool lost = false;
    bool usesSourceVertices = false;
    bool usesSourceIndices = false;
    bool internalHint = false;
};

// Hands out increasing sync tokens and records the ones it was asked to wait for, so tests see
// which pass stamped a mesh and that the mesh waits before its geometry changes.
template<class Base>
class SyncTokenRecorder : public Base
{
public:
    int PeekNextSyncToken() override { return nextToken; }
    int IssueSyncToken() override { return nextToken++; }
    void WaitForSyncToken(int token) override { waits.push_back(token); }

    int nextToken = 7;
    std::vector<int> waits;
};

class RecordingVBODevice : public GfxDeviceNull
{
public:
    VBO* CreateVBO() override
    {
        created.push_back(new RecordingVBO());
        return created.back();
    }
    void DeleteVBO(VBO* vbo) override
    {
        deleted.push_back(vbo);
        delete vbo;
    }
    RecordingVBO* Last() { return created.empty() ? nullptr : created.back(); }

    std::vector<RecordingVBO*> created;
    std::vector<VBO*> deleted;
};

class MeshTestFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
            DeleteObjectWithLabel(mesh);
        m_Meshes.clear();
        SetGfxDevice(nullptr);
    }
    Mesh& MakeMesh()
    {
        Object* object = CreateObjectOfClass(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault);
        m_Meshes.push_back(static_cast<Mesh*>(object));
        return *m_Meshes.back();
    }
    // A mesh with count positions (i, 2i, -i) and the given triangles on submesh 0.
    Mesh& MakeMeshWith(uint32_t count, const std::vector<uint32_t>& triangles = {})
    {
        Mesh& mesh = MakeMesh();
        std::vector<Vector3f> positions;
        for (uint32_t i = 0; i < count; ++i)
            positions.push_back(Vector3f(float(i), float(2 * i), -float(i)));
        mesh.SetVertices(positions.data(), count);
        if (!triangles.empty())
        {
            EXPECT_TRUE(mesh.SetIndicesComplex(triangles.data(), uint32_t(triangles.size()), 0, kMeshTopologyTriangles, 0));
        }
        return mesh;
    }

    // The same with positions (i, 2i, -i²): no three on a line, so the physics kit cooks them.
    Mesh& MakeCookableMeshWith(uint32_t count, const std::vector<uint32_t>& triangles = {})
    {
        Mesh& mesh = MakeMeshWith(count, triangles);
        std::vector<Vector3f> positions;
        for (uint32_t i = 0; i < count; ++i)
            positions.push_back(Vector3f(float(i), float(2 * i), -float(i * i)));
        mesh.SetVertices(positions.data(), count);
        return mesh;
    }

    RecordingVBODevice m_Device;
    std::vector<Mesh*> m_Meshes;
};
