/*
 * Converts mesh arrays to quantised bit vectors and back. Compress packs each vertex channel whose
 * size matches the vertex count, keeping x and y of normals and tangents plus sign bits from which
 * z is rebuilt. Skin weights have a variable number of items per vertex, so the reader has to
 * repeat the writer's stopping rule exactly. Decompress checks the stored counts first, builds a
 * separate set of arrays, and replaces the caller's mesh only when everything has succeeded. Bind
 * poses are not packed by Compress, so Decompress takes them from the mesh passed in.
 */
#include "Runtime/Filters/Mesh/Compression/CompressedMesh.h"

#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

// A higher level keeps fewer bits, so the data gets smaller and coarser from 1 to 3.
MeshCompressionBits GetMeshCompressionBits(int level)
{
    // Levels above 3 are taken as the highest level: a level with no bits would keep only the
    // start value of every vector and lose the mesh.
    if (level <= 0)
        return {0, 0, 0};
    if (level == 1)
        return {20, 16, 8};
    if (level == 2)
        return {16, 10, 8};
    return {10, 8, 6};
}

bool CompressedMesh::IsEmpty() const
{
    return m_Vertices.IsEmpty() && m_UV.IsEmpty() && m_BindPoses.IsEmpty() && m_Normals.IsEmpty() && m_Tangents.IsEmpty() &&
           m_Weights.IsEmpty() && m_NormalSigns.IsEmpty() && m_TangentSigns.IsEmpty() && m_BoneIndices.IsEmpty() &&
           m_Triangles.IsEmpty() && m_Colors.IsEmpty();
}

// ---- Compression -------------------------------------------------------------------------------

namespace
{
    // Weights in 31sts, vertex by vertex: from weight 0 on, stopping after the last non-zero
    // weight, after three weights, or once the sum passes 30. Three stored weights that sum below
    // 31 are followed by the fourth bone index (its weight is the rest of 31); otherwise the last
    // stored weight takes up the rest so that the sum is 31.
    void CompressSkin(const std::vector<BoneInfluence>& skin, std::vector<uint32_t>& weights, std::vector<uint32_t>& bones)
    {
        for (const BoneInfluence& influence : skin)
        {
            // Finds the last slot with weight. Zero weights before it are stored as well, because
            // the reader assigns items to slots purely by order.
            int last = 0;
            for (int i = 3; i > 0; --i)
                if (influence.weight[i] != 0.0f)
                {
                    last = i;
                    break;
                }

            uint32_t sum = 0;
            int stored = 0;
            // Slot 0 is stored even when its weight is zero, so every vertex adds at least one
            // item and weights.back() below belongs to this vertex.
            for (int i = 0; i <= last && i < 3; ++i)
            {
                const float scaled = influence.weight[i] * 31.0f;
                // Weights are 0..1; anything else (negative, NaN, above 1) is kept within 0..31.
                const uint32_t weight = scaled >= 0.0f ? static_cast<uint32_t>(std::min(scaled, 31.0f)) : 0u;
                weights.push_back(weight);
                bones.push_back(static_cast<uint32_t>(influence.boneIndex[i]));
                sum += weight;
                ++stored;
                if (sum > 30)
                    break;
            }

            // Weights 0.4, 0.3, 0.2, 0.1 store 12, 9 and 6, a sum of 27, plus a fourth bone index
            // that reads back as 4/31. Weights 0.5 and 0.5 store 15 and 15, and the second is
            // raised to 16 so that the reader stops there.
            if (stored == 3 && sum < 31)
                bones.push_back(static_cast<uint32_t>(influence.boneIndex[3]));
            else if (sum < 31)
                weights.back() += 31 - sum;
        }
    }

    void PackSigns(PackedBitVector& out, const std::vector<uint32_t>& signs)
    {
        out.PackInts(signs.data(), static_cast<int>(signs.size()));
    }
}

void CompressedMesh::Compress(const MeshArrays& mesh, int level)
{
    // Clearing comes before the level test, so level 0 also removes what an earlier call had
    // packed.
    Clear();
    if (level <= 0)
        return;
    const MeshCompressionBits bits = GetMeshCompressionBits(level);
    const int n = static_cast<int>(mesh.vertices.size());

    // The count is tested first because taking the address of element 0 needs a non-empty array.
    if (n > 0)
        m_Vertices.PackFloats(&mesh.vertices[0].x, 3, sizeof(Vector3f), n, bits.positions, false);
    if (!mesh.indices.empty())
        m_Triangles.PackInts16(mesh.indices.data(), static_cast<int>(mesh.indices.size()));

    // A channel whose size differs from the vertex count is treated as absent.
    const bool hasUV0 = mesh.uv0.size() == static_cast<size_t>(n) && n > 0;
    const bool hasUV1 = mesh.uv1.size() == static_cast<size_t>(n) && n > 0;
    if (hasUV0 && hasUV1)
    {
        // Both sets share one vector, the whole of uv0 followed by the whole of uv1. For 100
        // vertices that is 400 floats against 200 for uv0 alone, and this count is how Decompress
        // tells the cases apart.
        std::vector<Vector2f> both;
        both.reserve(2 * static_cast<size_t>(n));
        both.insert(both.end(), mesh.uv0.begin(), mesh.uv0.end());
        both.insert(both.end(), mesh.uv1.begin(), mesh.uv1.end());
        m_UV.PackFloats(&both[0].x, 2, sizeof(Vector2f), 2 * n, bits.texCoords, true);
    }
    else if (hasUV0)
    {
        m_UV.PackFloats(&mesh.uv0[0].x, 2, sizeof(Vector2f), n, bits.texCoords, true);
    }
    else if (hasUV1)
    {
        // A lone uv1 would have the same item count as a lone uv0 and would be read back as uv0.
        WarningString("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. UVs will be dropped.");
    }

    std::vector<uint32_t> signs;
    if (mesh.normals.size() == static_cast<size_t>(n) && n > 0)
    {
        // Two floats are taken per normal while the stride covers three, so z is skipped; only its
        // sign is kept. A z of exactly 0 is stored as sign 0.
        m_Normals.PackFloats(&mesh.normals[0].x, 2, sizeof(Vector3f), n, bits.normals, false);
        signs.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            signs[i] = mesh.normals[i].z > 0.0f ? 1u : 0u;
        PackSigns(m_NormalSigns, signs);
    }

    if (mesh.tangents.size() == static_cast<size_t>(n) && n > 0)
    {
        m_Tangents.PackFloats(&mesh.tangents[0].x, 2, sizeof(MeshArrays::Tangent), n, bits.normals, false);
        signs.resize(2 * static_cast<size_t>(n));
        // Two signs per tangent, interleaved: z at 2 * i and w at 2 * i + 1. Only the sign of w
        // survives, so it reads back as 1 or -1.
        for (int i = 0; i < n; ++i)
        {
            signs[2 * i] = mesh.tangents[i].z > 0.0f ? 1u : 0u;
            signs[2 * i + 1] = mesh.tangents[i].w > 0.0f ? 1u : 0u;
        }
        PackSigns(m_TangentSigns, signs);
    }

    if (mesh.colors.size() == static_cast<size_t>(n) && n > 0)
    {
        std::vector<uint32_t> colors(static_cast<size_t>(n));
        // The four colour bytes are copied as one 32-bit value, and Decompress copies them back
        // the same way, so the channel order is kept.
        std::memcpy(colors.data(), mesh.colors.data(), colors.size() * sizeof(uint32_t));
        m_Colors.PackInts(colors.data(), n);
    }

    if (!mesh.skin.empty())
    {
        // Weights and bones are matched to vertices by order alone, so a skin of another size
        // could not be read back. The rest of the mesh is still stored.
        if (mesh.skin.size() == static_cast<size_t>(n))
        {
            std::vector<uint32_t> weights;
            std::vector<uint32_t> bones;
            CompressSkin(mesh.skin, weights, bones);
            m_Weights.PackInts(weights.data(), static_cast<int>(weights.size()));
            m_BoneIndices.PackInts(bones.data(), static_cast<int>(bones.size()));
        }
        else
        {
            ErrorString(FormatString("Mesh compression: the skin has %zu entries for %d vertices and is not stored", mesh.skin.size(), n));
        }
    }
    // Bind poses travel in the mesh's own bind pose list; m_BindPoses stays empty.
}

// ---- Decompression -----------------------------------------------------------------------------

namespace
{
    struct NamedVector
    {
        const char* name;
        const PackedBitVector* vector;
    };

    // Returns false so that callers can log and fail in a single return statement.
    bool Refuse(const std::string& problem)
    {
        ErrorString("Compressed mesh data is corrupted: " + problem + "; the mesh is not loaded");
        return false;
    }

    // Normal (or tangent) z from its stored x, y: on the unit sphere when x, y lie inside the
    // unit circle, else z = 0 and x, y are scaled onto the circle; negative when the sign is 0.
    void RebuildUnitZ(float& x, float& y, float& z, bool positive)
    {
        // With x = 0.6 and y = 0 this is 0.64, so z becomes 0.8. Rounding can push x and y outside
        // the circle: 1 and 0.1 give -0.01.
        const float s = 1.0f - x * x - y * y;
        if (s >= 0.0f)
        {
            z = std::sqrt(s);
        }
        else
        {
            z = 0.0f;
            // For a negative s the length is above 1, so the division is well defined; 1 and 0.1
            // become about 0.995 and 0.0995.
            const float length = std::sqrt(x * x + y * y);
            x /= length;
            y /= length;
        }
        if (!positive)
            z = -z;
    }

    std::vector<uint32_t> UnpackIntsBounded(const PackedBitVector& vector, uint32_t count)
    {
        // The smaller of the two counts sizes the array, so surplus items cost no memory and a
        // short vector is not read past its end.
        std::vector<uint32_t> values(std::min(count, vector.GetNumItems()));
        for (uint32_t i = 0; i < values.size(); ++i)
            values[i] = vector.GetInt(i);
        return values;
    }

    // Weights in 31sts back into one influence per vertex. False when the stored items run out
    // before every vertex has its influences.
    bool DecompressSkin(const PackedBitVector& weightItems, const PackedBitVector& boneItems, uint32_t n, std::vector<BoneInfluence>& skin,
                        std::string& problem)
    {
        skin.assign(n, BoneInfluence{});
        // A vertex takes at most four items of each.
        const std::vector<uint32_t> weights = UnpackIntsBounded(weightItems, 4 * n);
        const std::vector<uint32_t> bones = UnpackIntsBounded(boneItems, 4 * n);
        // Two cursors are needed because a vertex with a fourth bone index uses one more bone item
        // than weight items.
        size_t nextWeight = 0;
        size_t nextBone = 0;
        for (uint32_t vertex = 0; vertex < n; ++vertex)
        {
            BoneInfluence& influence = skin[vertex];
            uint32_t sum = 0;
            for (int slot = 0; slot < 4; ++slot)
            {
                // Tested before each read, since the number of items a vertex takes is known only
                // once its weights have been summed.
                if (nextWeight >= weights.size() || nextBone >= bones.size())
                {
                    problem = FormatString("m_Weights and m_BoneIndices end at vertex %u of %u", vertex, n);
                    return false;
                }
                const uint32_t weight = weights[nextWeight++];
                influence.weight[slot] = static_cast<float>(weight) / 31.0f;
                influence.boneIndex[slot] = static_cast<int32_t>(bones[nextBone++]);
                sum += weight;
                // The writer makes the weights of a finished vertex reach 31, so the sum itself
                // marks where the next vertex begins.
                if (sum >= 31)
                    break;   // the remaining slots stay weight 0, bone 0
                // Three weights below 31 mean that a fourth bone index follows: 12, 9 and 6 leave
                // 4/31 for it. Either this branch or the sum test ends the loop, so slot 3 never
                // reads a weight item.
                if (slot == 2)
                {
                    if (nextBone >= bones.size())
                    {
                        problem = FormatString("m_BoneIndices ends at vertex %u of %u", vertex, n);
                        return false;
                    }
                    influence.weight[3] = static_cast<float>(31 - sum) / 31.0f;
                    influence.boneIndex[3] = static_cast<int32_t>(bones[nextBone++]);
                    break;
                }
            }
        }
        return true;
    }
}

bool CompressedMesh::Decompress(MeshArrays& mesh) const
{
    const NamedVector all[] = {
        {"m_Vertices", &m_Vertices},       {"m_UV", &m_UV},           {"m_BindPoses", &m_BindPoses},
        {"m_Normals", &m_Normals},         {"m_Tangents", &m_Tangents}, {"m_Weights", &m_Weights},
        {"m_NormalSigns", &m_NormalSigns}, {"m_TangentSigns", &m_TangentSigns}, {"m_BoneIndices", &m_BoneIndices},
        {"m_Triangles", &m_Triangles},     {"m_Colors", &m_Colors},
    };
    std::string problem;
    // These checks come first because the code below sizes arrays from the item counts and reads
    // items by index.
    for (const NamedVector& entry : all)
    {
        if (!entry.vector->IsConsistent(&problem))
            return Refuse(FormatString("%s: %s", entry.name, problem.c_str()));
        if (entry.vector->GetNumItems() > kMaxCompressedMeshItems)
            return Refuse(FormatString("%s: %u items is more than a mesh holds", entry.name, entry.vector->GetNumItems()));
    }

    // Three floats per vertex; a remainder of one or two items is ignored.
    const uint32_t n = m_Vertices.GetNumItems() / 3;
    if (n > kMaxCompressedMeshVertices)
        return Refuse(FormatString("m_Vertices: %u vertices is more than 16-bit indices address", n));

    const uint32_t uvItems = m_UV.GetNumItems();
    // Accepts no UVs, one set or two sets: for 100 vertices that is 0, 200 or 400 items.
    if (uvItems != 0 && uvItems != 2 * n && uvItems != 4 * n)
        return Refuse(FormatString("m_UV: %u items for %u vertices", uvItems, n));
    // Per-vertex vectors: fewer items than the vertices need is corrupt; more are not read.
    struct PerVertex
    {
        const char* name;
        const PackedBitVector& vector;
        const PackedBitVector* requiredWith;
        uint32_t itemsPerVertex;
    };
    const PerVertex perVertex[] = {
        {"m_Normals", m_Normals, nullptr, 2},
        {"m_NormalSigns", m_NormalSigns, &m_Normals, 1},
        {"m_Tangents", m_Tangents, nullptr, 2},
        {"m_TangentSigns", m_TangentSigns, &m_Tangents, 2},
        {"m_Colors", m_Colors, nullptr, 1},
    };
    for (const PerVertex& entry : perVertex)
    {
        // Sign vectors are demanded whenever their normals or tangents are present, so missing
        // signs are refused even though the vector is merely empty. Signs without their partner
        // are ignored.
        const bool wanted = entry.requiredWith != nullptr ? !entry.requiredWith->IsEmpty() : !entry.vector.IsEmpty();
        // For 100 vertices this asks for 200 normal items, 100 normal signs, 200 tangent items,
        // 200 tangent signs and 100 colours.
        if (wanted && entry.vector.GetNumItems() < entry.itemsPerVertex * n)
            return Refuse(FormatString("%s: %u items for %u vertices", entry.name, entry.vector.GetNumItems(), n));
    }

    // Built apart from the caller's mesh, so a refusal further down leaves that mesh unchanged.
    MeshArrays out;
    // Index buffer: every index must name a vertex.
    out.indices.resize(m_Triangles.GetNumItems());
    for (uint32_t i = 0; i < m_Triangles.GetNumItems(); ++i)
    {
        const uint32_t index = m_Triangles.GetInt(i);
        if (index >= n)
            return Refuse(FormatString("m_Triangles: index %u at %u is past the vertex count %u", index, i, n));
        // The narrowing loses nothing: the index is below n, and n was limited above to what 16
        // bits can address.
        out.indices[i] = static_cast<uint16_t>(index);
    }

    out.vertices.resize(n);
    if (n != 0)
        m_Vertices.UnpackFloats(&out.vertices[0].x, 3, sizeof(Vector3f));

    if (uvItems != 0 && n != 0)
    {
        out.uv0.resize(n);
        m_UV.UnpackFloats(&out.uv0[0].x, 2, sizeof(Vector2f), 0, static_cast<int>(n));
        if (uvItems == 4 * n)
        {
            out.uv1.resize(n);
            // The start is counted in floats, not in pairs: with 100 vertices uv1 begins at item
            // 200.
            m_UV.UnpackFloats(&out.uv1[0].x, 2, sizeof(Vector2f), static_cast<int>(2 * n), static_cast<int>(n));
        }
    }

    if (!m_BindPoses.IsEmpty())
    {
        // Sixteen floats make one matrix; an incomplete last one is dropped.
        out.bindPoses.resize(m_BindPoses.GetNumItems() / 16);
        if (!out.bindPoses.empty())
            m_BindPoses.UnpackFloats(out.bindPoses[0].GetPtr(), 16, sizeof(Matrix4x4f), 0, static_cast<int>(out.bindPoses.size()));
    }
    else
    {
        // The existing bind poses are carried over because the final move replaces the whole mesh
        // and would otherwise lose them.
        out.bindPoses = mesh.bindPoses;
    }

    if (!m_Normals.IsEmpty() && n != 0)
    {
        out.normals.resize(n);
        // Only x and y are written here, with the stride stepping over z, which RebuildUnitZ then
        // fills in.
        m_Normals.UnpackFloats(&out.normals[0].x, 2, sizeof(Vector3f), 0, static_cast<int>(n));
        for (uint32_t i = 0; i < n; ++i)
        {
            Vector3f& normal = out.normals[i];
            RebuildUnitZ(normal.x, normal.y, normal.z, m_NormalSigns.GetInt(i) != 0);
        }
    }

    if (!m_Tangents.IsEmpty() && n != 0)
    {
        out.tangents.resize(n);
        m_Tangents.UnpackFloats(&out.tangents[0].x, 2, sizeof(MeshArrays::Tangent), 0, static_cast<int>(n));
        for (uint32_t i = 0; i < n; ++i)
        {
            MeshArrays::Tangent& tangent = out.tangents[i];
            // The indices follow the interleaving of Compress. Both reads stay in range because
            // the table above required two signs per vertex.
            RebuildUnitZ(tangent.x, tangent.y, tangent.z, m_TangentSigns.GetInt(2 * i) != 0);
            tangent.w = m_TangentSigns.GetInt(2 * i + 1) != 0 ? 1.0f : -1.0f;
        }
    }

    if (!m_Colors.IsEmpty())
    {
        out.colors.resize(n);
        for (uint32_t i = 0; i < n; ++i)
        {
            const uint32_t rgba = m_Colors.GetInt(i);
            std::memcpy(&out.colors[i], &rgba, sizeof(rgba));
        }
    }

    // The skin is decoded last and can still fail, when its items run out before the last vertex.
    if (!m_Weights.IsEmpty() && !DecompressSkin(m_Weights, m_BoneIndices, n, out.skin, problem))
        return Refuse(problem);

    // Channels without stored data come out empty, whatever the mesh held before; only the bind
    // poses are kept.
    mesh = std::move(out);
    return true;
}
