/*
 * Turns an indexed triangle list into a single triangle strip. StripAdjacency links triangles that
 * share an edge; Stripifier::Compute then takes start triangles with few neighbours first, grows
 * three candidate strips from each one still unused, keeps the longest, and joins the kept strips
 * with repeated vertices. Winding governs the whole path: a triangle at an odd place in a strip is
 * read with two vertices exchanged, so growing, reversing and joining all track whether a place is
 * even or odd.
 */
#include "Runtime/Geometry/Stripifier.h"

#include "Runtime/Geometry/RadixSort.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

namespace
{
    // A growable list in chained blocks: the first block holds 4096 bytes, each further block
    // twice the previous one, so that growing never copies. Flattened into one array at the end.
    class ChainedList
    {
    public:
        ChainedList() = default;
        ~ChainedList()
        {
            for (Block* block = m_First; block != nullptr;)
            {
                Block* next = block->next;
                delete[] reinterpret_cast<uint8_t*>(block);
                block = next;
            }
        }
        ChainedList(const ChainedList&) = delete;
        ChainedList& operator=(const ChainedList&) = delete;

        bool PushBack(uint32_t value)
        {
            if (m_Last == nullptr || m_Last->used == m_Last->capacity)
            {
                // The header comes out of the block's own bytes: with 8-byte pointers it takes 16,
                // which leaves the first block room for 1020 values. A failed allocation leaves
                // the list as it was.
                const size_t bytes = m_Last == nullptr ? 4096 : m_LastBytes * 2;
                uint8_t* memory = new (std::nothrow) uint8_t[bytes];
                if (memory == nullptr)
                    return false;
                Block* block = reinterpret_cast<Block*>(memory);
                block->next = nullptr;
                block->used = 0;
                block->capacity = static_cast<uint32_t>((bytes - sizeof(Block)) / sizeof(uint32_t));
                if (m_Last == nullptr)
                    m_First = block;
                else
                    m_Last->next = block;
                m_Last = block;
                m_LastBytes = bytes;
            }
            m_Last->Values()[m_Last->used++] = value;
            ++m_Size;
            return true;
        }

        uint32_t Size() const { return m_Size; }

        // One new[] array of Size() values (at least one entry), or null when memory ran out.
        uint32_t* Flatten() const
        {
            uint32_t* out = new (std::nothrow) uint32_t[m_Size == 0 ? 1 : m_Size];
            if (out == nullptr)
                return nullptr;
            uint32_t at = 0;
            for (const Block* block = m_First; block != nullptr; block = block->next)
            {
                std::memcpy(out + at, block->Values(), block->used * sizeof(uint32_t));
                at += block->used;
            }
            return out;
        }

    private:
        struct Block
        {
            Block* next;
            uint32_t used;
            uint32_t capacity;
            uint32_t* Values() { return reinterpret_cast<uint32_t*>(this + 1); }
            const uint32_t* Values() const { return reinterpret_cast<const uint32_t*>(this + 1); }
        };
        static_assert(sizeof(Block) % alignof(uint32_t) == 0);

        Block* m_First = nullptr;
        Block* m_Last = nullptr;
        size_t m_LastBytes = 0;
        uint32_t m_Size = 0;
    };

    // Edge number of the edge between vertex positions p and q: (0, 1) -> 0, (0, 2) -> 1, (1, 2) -> 2.
    int EdgeNumber(int p, int q) { return p + q - 1; }

    bool HasDirectedEdge(const StripAdjacency::Triangle& triangle, uint32_t from, uint32_t to)
    {
        for (int k = 0; k < 3; ++k)
            if (triangle.v[k] == from && triangle.v[(k + 1) % 3] == to)
                return true;
        return false;
    }

    // Walks one strip through the adjacency, marking triangles with stamp. Vertices go to
    // vertices (starting with a, b), triangles to triangles.
    struct StripWalker
    {
        const StripAdjacency::Triangle* triangles;
        // Only read during a walk. A candidate that loses leaves nothing behind but old stamps,
        // which no later stamp equals.
        const uint8_t* used;
        uint32_t* stamps;

        // Grows the strip by crossing, after each triangle, the edge between its two newest
        // vertices. It ends at a border, at a used or already stamped triangle, or where the
        // winding does not fit. The start itself is not tested against the marks, which lets a
        // second walk with the same stamp begin on it again. The result holds two more vertices
        // than triangles.
        void Walk(uint32_t start, uint32_t a, uint32_t b, int parity, uint32_t stamp,
                  std::vector<uint32_t>& vertices, std::vector<uint32_t>& walked) const
        {
            vertices.clear();
            walked.clear();
            vertices.push_back(a);
            vertices.push_back(b);
            uint32_t current = start;
            for (;;)
            {
                const StripAdjacency::Triangle& triangle = triangles[current];
                int pa = -1;
                for (int k = 0; k < 3 && pa < 0; ++k)
                    if (triangle.v[k] == a)
                        pa = k;
                int pb = -1;
                // Skipping pa lets a triangle with a repeated vertex still supply two different
                // positions.
                for (int k = 0; k < 3 && pb < 0; ++k)
                    if (k != pa && triangle.v[k] == b)
                        pb = k;
                if (pa < 0 || pb < 0)
                    break;
                // The three positions add up to 3, so pa = 2 and pb = 0 leave pc = 1.
                const int pc = 3 - pa - pb;
                const uint32_t c = triangle.v[pc];
                vertices.push_back(c);
                walked.push_back(current);
                stamps[current] = stamp;

                const uint32_t link = triangle.link[EdgeNumber(std::min(pb, pc), std::max(pb, pc))];
                if (link == StripAdjacency::kNoNeighbour)
                    break;
                const uint32_t neighbour = link & (StripAdjacency::kMaxTriangles - 1);
                if (used[neighbour] != 0 || stamps[neighbour] == stamp)
                    break;
                // The next triangle sits at the other parity: it must hold the shared edge in the
                // direction that keeps the mesh's winding there.
                const bool holds = parity == 0 ? HasDirectedEdge(triangles[neighbour], c, b) : HasDirectedEdge(triangles[neighbour], b, c);
                // In a strip a, b, c, d the second triangle is read as c, b, d, so at parity 0 the
                // neighbour must run from c to b; at parity 1 the roles are exchanged.
                if (!holds)
                    break;
                current = neighbour;
                a = b;
                b = c;
                parity ^= 1;
            }
        }
    };
}

// ---- StripAdjacency -------------------------------------------------------------------------

void StripAdjacency::Release()
{
    delete[] m_Triangles;
    m_Triangles = nullptr;
    m_TriangleCount = 0;
}

bool StripAdjacency::Build(uint32_t triangleCount, const uint32_t* indices)
{
    return BuildFrom(triangleCount, indices);
}

bool StripAdjacency::Build(uint32_t triangleCount, const uint16_t* indices)
{
    return BuildFrom(triangleCount, indices);
}

// Writes one record per triangle edge at t * 3 + e, sorts the records so that equal edges become
// adjacent, and links the two owners of each pair. An edge with a single owner keeps kNoNeighbour.
template<class Index>
bool StripAdjacency::BuildFrom(uint32_t triangleCount, const Index* indices)
{
    Release();
    if (triangleCount > kMaxTriangles)
        return false;   // the links hold 30-bit triangle indices
    if (triangleCount == 0)
        return true;    // nothing to sort or walk

    m_Triangles = new (std::nothrow) Triangle[triangleCount];
    const uint32_t edgeCount = triangleCount * 3;
    uint32_t* smaller = new (std::nothrow) uint32_t[edgeCount];
    uint32_t* larger = new (std::nothrow) uint32_t[edgeCount];
    uint32_t* owner = new (std::nothrow) uint32_t[edgeCount];
    bool ok = m_Triangles != nullptr && smaller != nullptr && larger != nullptr && owner != nullptr;

    if (ok)
    {
        m_TriangleCount = triangleCount;
        static const int kEdgeEnds[3][2] = {{0, 1}, {0, 2}, {1, 2}};
        for (uint32_t t = 0; t < triangleCount; ++t)
        {
            Triangle& triangle = m_Triangles[t];
            for (int k = 0; k < 3; ++k)
            {
                triangle.v[k] = indices[t * 3 + k];
                triangle.link[k] = kNoNeighbour;
            }
            for (int e = 0; e < 3; ++e)
            {
                const uint32_t p = triangle.v[kEdgeEnds[e][0]];
                const uint32_t q = triangle.v[kEdgeEnds[e][1]];
                // Ordering the ends gives an edge the same key whichever way a triangle runs along
                // it; direction is checked later, in Walk.
                smaller[t * 3 + e] = std::min(p, q);
                larger[t * 3 + e] = std::max(p, q);
                owner[t * 3 + e] = t;
            }
        }

        // By triangle, then stably by smaller vertex, then stably by larger vertex: edges end up
        // grouped by (smaller, larger), each group ordered by triangle.
        RadixSort sorter;
        // The calls must share one sorter and run in this sequence, as each refines the ranks left
        // by the one before and the last key dominates.
        ok = sorter.Sort(owner, edgeCount, false) && sorter.Sort(smaller, edgeCount, false) && sorter.Sort(larger, edgeCount, false);
        if (ok)
        {
            const uint32_t* order = sorter.GetRanks();
            uint32_t runStart = 0;
            // The loop goes one step past the last record to close the final run; the condition
            // below tests the bound first, so order is not read there.
            for (uint32_t i = 1; i <= edgeCount && ok; ++i)
            {
                const uint32_t first = order[runStart];
                if (i < edgeCount && smaller[order[i]] == smaller[first] && larger[order[i]] == larger[first])
                    continue;
                const uint32_t runLength = i - runStart;
                if (runLength == 2)
                {
                    // The record index says which triangle and which of its edges it is.
                    const uint32_t recordA = order[runStart];
                    const uint32_t recordB = order[runStart + 1];
                    const uint32_t triangleA = recordA / 3, edgeA = recordA % 3;
                    const uint32_t triangleB = recordB / 3, edgeB = recordB % 3;
                    // Triangles (0, 1, 2) and (2, 1, 3) share edge 1-2 as records 2 and 3:
                    // triangle 0 gets link[2] = 1 | (0 << 30), triangle 1 gets link[0] = 0 | (2 <<
                    // 30). A triangle with a repeated vertex can pair with itself; Walk stops
                    // there because the stamp matches.
                    m_Triangles[triangleA].link[edgeA] = triangleB | (edgeB << 30);
                    m_Triangles[triangleB].link[edgeB] = triangleA | (edgeA << 30);
                }
                else if (runLength > 2)
                    ok = false;     // non-manifold: three or more triangles on one edge
                runStart = i;
            }
        }
    }

    delete[] smaller;
    delete[] larger;
    delete[] owner;
    if (!ok)
        Release();
    return ok;
}

// ---- Stripifier -----------------------------------------------------------------------------

void Stripifier::Release()
{
    // These arrays are the ones a StripResult points to, so an earlier result becomes invalid
    // here, and thus also at the next Compute.
    delete[] m_Used;
    delete[] m_Lengths;
    delete[] m_Indices;
    m_Used = nullptr;
    m_Lengths = nullptr;
    m_Indices = nullptr;
    m_JoinedLength = 0;
    m_GrownStripCount = 0;
}

// The result is reset first and filled only at the end, so after a failure it keeps its defaults.
// An empty adjacency still succeeds, with one group of length 0.
bool Stripifier::Compute(const StripAdjacency& adjacency, StripResult& result)
{
    Release();
    result = StripResult();
    const uint32_t triangleCount = adjacency.GetTriangleCount();
    const StripAdjacency::Triangle* triangles = adjacency.GetTriangles();

    ChainedList lengths;
    ChainedList vertices;
    if (triangleCount != 0)
    {
        // Start triangles: fewest neighbours first (stable).
        int32_t* neighbourCounts = new (std::nothrow) int32_t[triangleCount];
        if (neighbourCounts == nullptr)
            return false;
        for (uint32_t t = 0; t < triangleCount; ++t)
        {
            int32_t n = 0;
            for (int e = 0; e < 3; ++e)
                n += triangles[t].link[e] != StripAdjacency::kNoNeighbour ? 1 : 0;
            neighbourCounts[t] = n;
        }
        RadixSort sorter;
        const bool sorted = sorter.Sort(neighbourCounts, triangleCount);
        // The sorter keeps ranks, not keys, so the counts can go now; order stays valid while the
        // sorter lives and is not used again.
        delete[] neighbourCounts;
        if (!sorted)
            return false;
        const uint32_t* order = sorter.GetRanks();

        m_Used = new (std::nothrow) uint8_t[triangleCount];
        uint32_t* stamps = new (std::nothrow) uint32_t[triangleCount];
        if (m_Used == nullptr || stamps == nullptr)
        {
            delete[] stamps;
            Release();
            return false;
        }
        std::memset(m_Used, 0, triangleCount);
        std::memset(stamps, 0, triangleCount * sizeof(uint32_t));

        // Each candidate marks its triangles with a stamp of its own on top of the shared used
        // marks: the same as working on a copy of the marks, at the cost of the strip only.
        StripWalker walker = {triangles, m_Used, stamps};
        // Starts at 1 because the stamps are cleared to 0. Three stamps per start triangle stay
        // below 2^32 for 30-bit triangle counts.
        uint32_t nextStamp = 1;
        std::vector<uint32_t> forward, forwardTriangles, backward, backwardTriangles;
        std::vector<uint32_t> candidate, candidateTriangles, best, bestTriangles;
        uint32_t usedTriangles = 0;
        bool ok = true;

        for (uint32_t s = 0; s < triangleCount && usedTriangles < triangleCount && ok; ++s)
        {
            const uint32_t start = order[s];
            if (m_Used[start] != 0)
                continue;
            const uint32_t* v = triangles[start].v;
            const uint32_t startEdges[3][2] = {{v[0], v[1]}, {v[1], v[2]}, {v[2], v[0]}};
            size_t bestForwardVertices = 0;
            best.clear();
            bestTriangles.clear();
            for (int e = 0; e < 3; ++e)
            {
                const uint32_t stamp = nextStamp++;
                walker.Walk(start, startEdges[e][0], startEdges[e][1], 0, stamp, forward, forwardTriangles);
                // Back from the start over the first vertex, on the far side of the start edge.
                walker.Walk(start, forward[2], forward[1], 1, stamp, backward, backwardTriangles);

                // The reversed forward walk ends in c, b, a and the backward walk begins with c,
                // b, a, so the latter's first three vertices and its first triangle, the start,
                // are dropped. Walks of 5 and 4 vertices make 5 + 4 - 3 = 6 vertices and 3 + 2 - 1
                // = 4 triangles.
                candidate.assign(forward.rbegin(), forward.rend());
                candidate.insert(candidate.end(), backward.begin() + 3, backward.end());
                candidateTriangles.assign(forwardTriangles.rbegin(), forwardTriangles.rend());
                candidateTriangles.insert(candidateTriangles.end(), backwardTriangles.begin() + 1, backwardTriangles.end());
                // Strict, so the earliest of equally long candidates stays. The first candidate
                // beats the empty best, as a walk yields at least three vertices.
                if (candidate.size() > best.size())
                {
                    best.swap(candidate);
                    bestTriangles.swap(candidateTriangles);
                    bestForwardVertices = forward.size();
                }
            }

            for (uint32_t t : bestTriangles)
                m_Used[t] = 1;
            // Must be counted before the padding below: size less two equals the number of
            // triangles only while no vertex is doubled.
            usedTriangles += static_cast<uint32_t>(best.size() - 2);

            // An odd forward walk puts the start triangle at an even place in reversed order:
            // the whole strip would begin with the wrong winding.
            if (bestForwardVertices % 2 == 1)
            {
                // For one or two triangles exchanging two vertices is enough: c, b, a becomes c,
                // a, b, and c, b, a, d becomes c, a, b, d, the same triangles with the other
                // winding.
                if (best.size() <= 4)
                    std::swap(best[1], best[2]);
                else
                {
                    // Reversal moves the start triangle to place size - bestForwardVertices. With
                    // 6 and 3 that is 3, an odd place, so the first vertex is doubled to shift it
                    // to 4; with 5 and 3 it is 2 and nothing is added.
                    std::reverse(best.begin(), best.end());
                    if ((best.size() - bestForwardVertices) % 2 == 1)
                        best.insert(best.begin(), best.front());
                }
            }

            for (uint32_t index : best)
                ok = ok && vertices.PushBack(index);
            ok = ok && lengths.PushBack(static_cast<uint32_t>(best.size()));
        }
        delete[] stamps;
        if (!ok)
        {
            Release();
            return false;
        }
    }
    m_GrownStripCount = lengths.Size();

    // Join the strips into one: repeat the previous strip's last and this strip's first vertex,
    // plus one more where needed so that every strip starts on an even place.
    uint32_t* grown = vertices.Flatten();
    uint32_t* grownLengths = lengths.Flatten();
    ChainedList joined;
    bool ok = grown != nullptr && grownLengths != nullptr;
    uint32_t at = 0;
    uint32_t joinedLength = 0;
    for (uint32_t s = 0; s < m_GrownStripCount && ok; ++s)
    {
        const uint32_t* strip = grown + at;
        uint32_t length = grownLengths[s];
        at += length;
        if (s != 0)
        {
            // Two joining vertices do not change the parity, so the length before them decides.
            // After length 5 the strip would start at place 7; a third joining vertex moves it to
            // 8.
            const bool oddBefore = joinedLength % 2 == 1;
            ok = joined.PushBack(strip[-1]) && joined.PushBack(strip[0]);   // strip[-1]: the previous strip's last
            joinedLength += 2;
            if (ok && oddBefore)
            {
                // A strip that begins with a doubled vertex can lose one copy, which shifts the
                // parity without a further vertex. The offset at has already passed the full
                // strip, so strip[-1] stays right for the next one.
                if (length >= 2 && strip[0] == strip[1])
                {
                    ++strip;
                    --length;
                }
                else
                {
                    ok = joined.PushBack(strip[0]);
                    joinedLength += 1;
                }
            }
        }
        for (uint32_t i = 0; i < length && ok; ++i)
            ok = joined.PushBack(strip[i]);
        joinedLength += length;
    }
    delete[] grown;
    delete[] grownLengths;
    if (ok)
    {
        m_Indices = joined.Flatten();
        m_Lengths = new (std::nothrow) uint32_t[1];
        ok = m_Indices != nullptr && m_Lengths != nullptr;
    }
    if (!ok)
    {
        Release();
        return false;
    }
    m_Lengths[0] = joinedLength;
    m_JoinedLength = joinedLength;
    result.groupCount = 1;
    result.groupLengths = m_Lengths;
    result.indices = m_Indices;
    return true;
}
