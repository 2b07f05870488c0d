/*
 * Merges vertices of equal position, and of matching skin when there is any, in one pass with a
 * chained hash table keyed on the position. The arrays are compacted in place during that pass
 * while remap records the new number of each old vertex; the index buffer is rewritten through
 * remap at the end. The input checks all come before the first write, so a rejected mesh keeps its
 * data and remap too.
 */
#include "Runtime/Geometry/WeldVertices.h"

#include "Runtime/Utilities/Logging/Logging.h"

#include <cmath>
#include <cstring>

namespace
{
    uint32_t FloatBits(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof(bits));
        return bits;
    }

    // 0.0 and -0.0 differ only in bit 31 of one coordinate; every multiple of that in the sum
    // below is cleared by the mask, so both land in the same bucket.
    uint32_t PositionHash(const Vector3f& p, uint32_t bucketMask)
    {
        uint32_t h = (FloatBits(p.x) + 11u * FloatBits(p.y) - 17u * FloatBits(p.z)) & 0x7FFFFFFFu;
        // The bucket mask keeps only low bits, while floats such as 1.0 and 2.0 differ only in
        // high ones, so the upper bits are folded down first.
        h = h ^ (h >> 22) ^ (h >> 12);
        return h & bucketMask;
    }

    bool SameSkin(const BoneInfluence& a, const BoneInfluence& b)
    {
        // The negated comparison makes a NaN weight count as different. Influences are compared
        // slot by slot, so the same bones in another order do not match.
        for (int i = 0; i < 4; ++i)
            if (!(std::fabs(a.weight[i] - b.weight[i]) < 1e-6f) || a.boneIndex[i] != b.boneIndex[i])
                return false;
        return true;
    }
}

bool WeldVertices(dynamic_array<Vector3f>& vertices, dynamic_array<BoneInfluence>& skin, dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap)
{
    const size_t vertexCount = vertices.size();
    const bool hasSkin = !skin.empty();
    // Exactly 65536 vertices still pass, since their numbers end at 65535.
    if (vertexCount > 65536)
    {
        ErrorString("WeldVertices: more vertices than 16-bit indices can address");
        return false;
    }
    if (hasSkin && skin.size() != vertexCount)
    {
        ErrorString("WeldVertices: the skin records do not match the vertices");
        return false;
    }
    for (uint16_t index : indices)
    {
        if (index >= vertexCount)
        {
            ErrorString("WeldVertices: an index points past the vertices");
            return false;
        }
    }

    remap.resize_uninitialized(vertexCount);
    if (vertexCount == 0)
        return false;

    // A power of two lets bucketCount - 1 serve as the bit mask: 5 vertices get 8 buckets and mask
    // 7.
    uint32_t bucketCount = 1;
    while (bucketCount < vertexCount)
        bucketCount <<= 1;
    // Bucket heads and one chain link per unique vertex; -1 ends a chain.
    dynamic_array<int32_t> heads(kMemGeometry);
    dynamic_array<int32_t> next(kMemGeometry);
    heads.resize_uninitialized(bucketCount);
    next.resize_uninitialized(vertexCount);
    for (int32_t& head : heads)
        head = -1;
    for (int32_t& link : next)
        link = -1;

    uint32_t uniqueCount = 0;
    for (size_t j = 0; j < vertexCount; ++j)
    {
        const Vector3f position = vertices[j];
        const uint32_t bucket = PositionHash(position, bucketCount - 1);
        int32_t match = -1;
        for (int32_t u = heads[bucket]; u != -1; u = next[u])
        {
            const Vector3f& other = vertices[u];
            // Float equality treats 0.0 and -0.0 as the same, and a position with a NaN matches
            // nothing, so such a vertex stays separate. Skin is compared with that of the kept
            // vertex.
            if (other.x == position.x && other.y == position.y && other.z == position.z && (!hasSkin || SameSkin(skin[u], skin[j])))
            {
                match = u;
                break;
            }
        }
        if (match >= 0)
        {
            remap[j] = static_cast<uint16_t>(match);
            continue;
        }
        // Positions A B A C give remap 0 1 0 2, and C moves from slot 3 to slot 2.
        const uint32_t u = uniqueCount++;
        remap[j] = static_cast<uint16_t>(u);
        vertices[u] = position;     // u <= j: slot u is done with
        if (hasSkin)
            skin[u] = skin[j];
        // The new vertex becomes the head of its chain and links to the former head.
        next[u] = heads[bucket];
        heads[bucket] = static_cast<int32_t>(u);
    }

    heads.clear_dealloc();
    next.clear_dealloc();
    // With no merge each u equalled its j, so the writes above put every vertex back in its own
    // slot and the indices already fit.
    if (uniqueCount == vertexCount)
        return false;

    vertices.resize_uninitialized(uniqueCount);
    if (hasSkin)
        skin.resize_uninitialized(uniqueCount);
    // Each index was checked against the old vertex count, which is also the size of remap.
    for (uint16_t& index : indices)
        index = remap[index];
    return true;
}

bool WeldVertices(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap)
{
    dynamic_array<BoneInfluence> noSkin;
    return WeldVertices(vertices, noSkin, indices, remap);
}
