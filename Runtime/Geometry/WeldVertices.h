#pragma once
// WeldVertices: merges vertices with identical positions in a 16-bit indexed triangle mesh.
// The vertex array is compacted to its unique vertices in first-appearance order and the index
// buffer rewritten to refer to them. Optional skin records (four weights, four bone indices per
// vertex) take part in the comparison (weights within 1e-6, bone indices equal) and are
// compacted alongside; pass an empty array when there are none.
#include "Runtime/Math/SkinningKernels.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// True when at least one vertex was merged. remap gets one unique-vertex number per input
// vertex. Nothing changes (false) when every vertex is unique, when the mesh has more vertices
// than 16-bit indices reach, when an index points past the vertices, or when skin records are
// present but not one per vertex; the last three are logged as errors.
bool WeldVertices(dynamic_array<Vector3f>& vertices, dynamic_array<BoneInfluence>& skin, dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap);
bool WeldVertices(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap);
