#pragma once
// Driving objects' transfer routines outside of serialized files: type-tree comparison and
// lookup by a dotted field path.
#include "Runtime/Serialize/TypeTree.h"

// Whether two trees describe the same stream: byte size, name, type, version and the align flag
// agree node by node, with the same number of children matching in order. Indices, the array
// mark, byte offsets and the other meta flags are not compared.
bool TypeTreesMatch(const TypeTree& first, const TypeTree& second);

// The node reached from tree by a dotted path of field names ("m_LocalPosition.x"): the first
// name is looked up among tree's children (not tree itself), each further name among the
// children of the node found before. Null when a name is not found.
const TypeTree* FindTypeTreeNodeByPath(const TypeTree& tree, const char* path);
