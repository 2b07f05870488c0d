#pragma once
// The triangle-strip generator: builds the edge adjacency of an indexed triangle list, grows
// greedy strips from the triangles with the fewest neighbours (three start edges each, the
// longest kept), and joins all strips into one with degenerate connecting triangles. Every
// triangle of the result keeps the winding it had in the list.
//
// Memory comes from operator new; a failed allocation or a non-manifold edge (three triangles
// on one edge) makes the generator answer false. The caller runs Release on both outcomes.
#include <cstdint>

// Edge adjacency of a triangle list: per triangle its three vertices (list order) and one link
// per edge, edge 0 = (v0, v1), edge 1 = (v0, v2), edge 2 = (v1, v2). A link is kNoNeighbour or
// the neighbour's index (low 30 bits) with the number of the shared edge inside the neighbour
// (top 2 bits).
class StripAdjacency
{
public:
    static const uint32_t kNoNeighbour = 0xFFFFFFFFu;
    static const uint32_t kMaxTriangles = 1u << 30;

    struct Triangle
    {
        uint32_t v[3];
        uint32_t link[3];
    };

    StripAdjacency() = default;
    ~StripAdjacency() { Release(); }
    StripAdjacency(const StripAdjacency&) = delete;
    StripAdjacency& operator=(const StripAdjacency&) = delete;

    // False for a non-manifold mesh, more than kMaxTriangles triangles or a failed allocation.
    bool Build(uint32_t triangleCount, const uint32_t* indices);
    bool Build(uint32_t triangleCount, const uint16_t* indices);
    void Release();

    uint32_t GetTriangleCount() const { return m_TriangleCount; }
    const Triangle* GetTriangles() const { return m_Triangles; }

private:
    template<class Index>
    bool BuildFrom(uint32_t triangleCount, const Index* indices);

    uint32_t m_TriangleCount = 0;
    Triangle* m_Triangles = nullptr;
};

// The strips after Compute: groupCount strips of groupLengths[i] vertices, concatenated in
// indices. After joining there is one group. Owned by the Stripifier, valid until Release.
struct StripResult
{
    uint32_t groupCount = 0;
    const uint32_t* groupLengths = nullptr;
    const uint32_t* indices = nullptr;
};

class Stripifier
{
public:
    Stripifier() = default;
    ~Stripifier() { Release(); }
    Stripifier(const Stripifier&) = delete;
    Stripifier& operator=(const Stripifier&) = delete;

    // Grows and joins the strips of adjacency. The result lives in the stripifier until Release;
    // false on a failed allocation.
    bool Compute(const StripAdjacency& adjacency, StripResult& result);
    // Frees the working state and the result.
    void Release();

    // Number of strips grown before joining (for inspection).
    uint32_t GetGrownStripCount() const { return m_GrownStripCount; }

private:
    uint8_t* m_Used = nullptr;
    uint32_t* m_Lengths = nullptr;
    uint32_t* m_Indices = nullptr;
    uint32_t m_JoinedLength = 0;
    uint32_t m_GrownStripCount = 0;
};
