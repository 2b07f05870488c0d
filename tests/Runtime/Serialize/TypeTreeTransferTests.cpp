// Type trees built by TypeTreeTransfer: node shapes of every container kind, byte sizes, meta
// flags, indices and offsets; copying, comparing and path lookup of trees.
#include "tests/Runtime/Serialize/TransferTestSupport.h"

#include "Runtime/Serialize/TransferUtility.h"

#include <gtest/gtest.h>

#include <cstddef>

using namespace TransferTest;

namespace
{
    // Opens the root by hand, so the caller picks its type name and meta flags, and hands over the
    // address and size of value, so nodes get offsets. The nodes keep pointers into value, which
    // must therefore outlive any use of m_DirectPointer.
    template<class T>
    TypeTree BuildTree(T& value, const char* typeName, uint32_t flags = 0, uint32_t rootMetaFlags = 0)
    {
        TypeTree tree;
        TypeTreeTransfer transfer(tree, flags, &value, sizeof(T));
        // Has to be paired with EndTransfer; the fields transferred in between become children of
        // this node.
        transfer.BeginTransfer("Base", typeName, &value, rootMetaFlags);
        value.Transfer(transfer);
        transfer.EndTransfer();
        return tree;
    }

    // The tree of a single field, as text. The value is a fresh local, so containers are empty and
    // their element nodes must come from the type alone. Returning text keeps pointers to the dead
    // local from getting out.
    template<class T>
    std::string FieldTree(const char* name, uint32_t metaFlags = 0)
    {
        T value = T();
        TypeTree tree;
        TypeTreeTransfer transfer(tree, 0, nullptr, 0);
        transfer.Transfer(value, name, metaFlags);
        return Dump(tree);
    }

    // The smallest record with an aligned part: its one string shows how a field's meta flag goes
    // down and the alignment mark goes up.
    struct Named
    {
        std::string m_Name;
        DECLARE_SERIALIZE_NO_PPTR(Named)
    };
    template<class TransferFunction>
    void Named::Transfer(TransferFunction& transfer) { transfer.Transfer(m_Name, "m_Name", 1); }

    // Holds fields of fixed size only, so the root's byte size is a plain sum. The two bools at
    // the end show which of them the alignment marks.
    struct Fixed
    {
        int count = 0;
        float scale = 0;
        Vector3f position;
        Rectf area;
        bool a = false, b = false;
        DECLARE_SERIALIZE_NO_PPTR(Fixed)
    };
    // Align comes after b and so marks b alone. It adds no node and no bytes to the size. The
    // 0x800 on position also reaches its components.
    template<class TransferFunction>
    void Fixed::Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(count, "count");
        transfer.TransferWithTypeString(scale, "scale", "float", 0x800);
        transfer.Transfer(position, "position", 0x800);
        transfer.Transfer(area, "area");
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
        transfer.Align();
    }

    // A fixed field before a container: as part of Outer it shows that the unknown size passes
    // through a nested record, and that offsets add up over two levels.
    struct Inner
    {
        int before = 0;
        std::vector<int> values;
        DECLARE_SERIALIZE_NO_PPTR(Inner)
    };
    template<class TransferFunction>
    void Inner::Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(before, "before");
        transfer.Transfer(values, "values");
    }

    // Combines a nested record, a reference and raw bytes. Several tests below count on the order
    // of these fields, since they reach them by front(), back() or by their index.
    struct Outer
    {
        int first = 0;
        Inner inner;
        Reference target;
        int32_t rawSize = 0;
        DECLARE_SERIALIZE(Outer)
    };
    template<class TransferFunction>
    void Outer::Transfer(TransferFunction& transfer)
    {
        // Applies to the node open at this point, the root, and so has to come before the fields
        // are transferred.
        transfer.SetVersion(3);
        // The given name replaces the one for int: this node says "SInt32", while Inner's before
        // says "int".
        transfer.TransferWithTypeString(first, "first", "SInt32");
        // The flag goes down to each node below inner, which is what gives the indices a gap when
        // unnumbered nodes are skipped.
        transfer.Transfer(inner, "inner", kTransferMetaUnnumbered);
        transfer.Transfer(target, "target");
        // Raw bytes take two calls, first the count and then the body. With a rawSize of 0 there
        // is nothing to point at, so the body gets a null pointer.
        transfer.TransferTypelessData("raw", rawSize);
        transfer.TransferTypelessDataBody(rawSize, nullptr);
    }
}

TEST(TypeTreeTransfer, ContainerShapes)
{
    // The trees are built while the table is filled; the loop just compares text. A pair of int
    // and bool has 4 + 1 = 5 bytes, without padding. Flags given to the field go down to its
    // nodes, while 0x200000 stays on the vector node itself. 0x4000 sits on the node that is
    // followed by padding and 0x8000 on those above it, so a vector of strings has both.
    const struct { const char* name; std::string actual; const char* expected; } cases[] = {
        {"string", FieldTree<std::string>("m_Name"),
         "m_Name string -1 0x8000\n"
         " Array Array -1 0x4000 array\n"
         "  size SInt32 4 0x0\n"
         "  data char 1 0x0\n"},
        {"vector", FieldTree<std::vector<float>>("m_Values", 0x10),
         "m_Values vector -1 0x10\n"
         " Array Array -1 0x10 array\n"
         "  size SInt32 4 0x10\n"
         "  data float 4 0x10\n"},
        {"vector of strings", FieldTree<std::vector<std::string>>("names"),
         "names vector -1 0x8000\n"
         " Array Array -1 0x8000 array\n"
         "  size SInt32 4 0x0\n"
         "  data string -1 0x8000\n"
         "   Array Array -1 0x4000 array\n"
         "    size SInt32 4 0x0\n"
         "    data char 1 0x0\n"},
        {"set", FieldTree<std::set<uint16_t>>("ids"),
         "ids set -1 0x0\n"
         " Array Array -1 0x0 array\n"
         "  size SInt32 4 0x0\n"
         "  data UInt16 2 0x0\n"},
        {"map", FieldTree<std::map<int, bool>>("table"),
         "table map -1 0x0\n"
         " Array Array -1 0x0 array\n"
         "  size SInt32 4 0x0\n"
         "  data pair 5 0x0\n"
         "   first int 4 0x0\n"
         "   second bool 1 0x0\n"},
        {"multimap is a map", FieldTree<std::multimap<std::string, Reference>>("m_Container"),
         "m_Container map -1 0x8000\n"
         " Array Array -1 0x8000 array\n"
         "  size SInt32 4 0x0\n"
         "  data pair -1 0x8000\n"
         "   first string -1 0x8000\n"
         "    Array Array -1 0x4000 array\n"
         "     size SInt32 4 0x0\n"
         "     data char 1 0x0\n"
         "   second PPtr<TestObject> 8 0x0\n"
         "    m_FileID SInt32 4 0x0\n"
         "    m_PathID SInt32 4 0x0\n"},
        {"reference", FieldTree<Reference>("m_Texture"),
         "m_Texture PPtr<TestObject> 8 0x0\n"
         " m_FileID SInt32 4 0x0\n"
         " m_PathID SInt32 4 0x0\n"},
        {"vector math value", FieldTree<Quaternionf>("m_LocalRotation", 0x800),
         "m_LocalRotation Quaternionf 16 0x200800\n"
         " x float 4 0x800\n"
         " y float 4 0x800\n"
         " z float 4 0x800\n"
         " w float 4 0x800\n"},
        {"two-float vector", FieldTree<Vector2f>("cursorHotspot"),
         "cursorHotspot Vector2f 8 0x200000\n"
         " x float 4 0x0\n"
         " y float 4 0x0\n"},
        {"colour: not a vector node", FieldTree<ColorRGBAf>("m_Tint"),
         "m_Tint ColorRGBA 16 0x0\n"
         " r float 4 0x0\n"
         " g float 4 0x0\n"
         " b float 4 0x0\n"
         " a float 4 0x0\n"},
        {"AABB", FieldTree<AABB>("m_Bounds"),
         "m_Bounds AABB 24 0x0\n"
         " m_Center Vector3f 12 0x200000\n"
         "  x float 4 0x0\n"
         "  y float 4 0x0\n"
         "  z float 4 0x0\n"
         " m_Extent Vector3f 12 0x200000\n"
         "  x float 4 0x0\n"
         "  y float 4 0x0\n"
         "  z float 4 0x0\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, c.actual);
    }
}

TEST(TypeTreeTransfer, StringFieldOfANamedObject)
{
    // Meta flag 1 on the field reaches its children; the alignment after the characters flags
    // the "Array" node, and the mark that a child aligns travels up to the root.
    Named named;
    EXPECT_EQ("Base NamedObject -1 0x8000\n"
              " m_Name string -1 0x8001\n"
              "  Array Array -1 0x4001 array\n"
              "   size SInt32 4 0x1\n"
              "   data char 1 0x1\n",
              Dump(BuildTree(named, "NamedObject")));
}

TEST(TypeTreeTransfer, FixedSizesAddUpAndAlignmentMarksTheLastField)
{
    Fixed fixed;
    // The size is 4 + 4 + 12 + 16 + 1 + 1 = 38; the two bytes that the alignment would add in a
    // stream are not counted. The root has 0x8000 because b below it aligns.
    EXPECT_EQ("Base Fixed 38 0x8000\n"
              " count int 4 0x0\n"
              " scale float 4 0x800\n"
              " position Vector3f 12 0x200800\n"
              "  x float 4 0x800\n"
              "  y float 4 0x800\n"
              "  z float 4 0x800\n"
              " area Rectf 16 0x0 v2\n"
              "  x float 4 0x0\n"
              "  y float 4 0x0\n"
              "  width float 4 0x0\n"
              "  height float 4 0x0\n"
              " a bool 1 0x0\n"
              " b bool 1 0x4000\n",
              Dump(BuildTree(fixed, "Fixed")));
}

TEST(TypeTreeTransfer, VariableSizeReachesEveryAncestorAndRawBytesAlign)
{
    Outer outer;
    // The -1 starts at the array in values and goes up through inner to the root, while target
    // keeps its 8. inner has no 0x8000, since a vector of ints needs no padding. raw is itself the
    // array node, with its count and data directly below it.
    EXPECT_EQ("Base Outer -1 0x8000 v3\n"
              " first SInt32 4 0x0\n"
              " inner Inner -1 0x1000\n"
              "  before int 4 0x1000\n"
              "  values vector -1 0x1000\n"
              "   Array Array -1 0x1000 array\n"
              "    size SInt32 4 0x1000\n"
              "    data int 4 0x1000\n"
              " target PPtr<TestObject> 8 0x0\n"
              "  m_FileID SInt32 4 0x0\n"
              "  m_PathID SInt32 4 0x0\n"
              " raw TypelessData -1 0x4000 array\n"
              "  size SInt32 4 0x0\n"
              "  data UInt8 1 0x0\n",
              Dump(BuildTree(outer, "Outer")));
}

TEST(TypeTreeTransfer, IndicesFollowCreationAndSkipUnnumberedNodes)
{
    std::vector<int> numbered, skipping;
    Outer outer;
    // The same record is built with and without skipping, so the two lists can be compared place
    // by place.
    for (uint32_t flags : {0u, uint32_t(kTransferSkipUnnumbered)})
    {
        const TypeTree tree = BuildTree(outer, "Outer", flags);
        std::vector<int>& indices = flags == 0 ? numbered : skipping;
        // A stack of nodes still to visit. The pointers stay valid because the tree does not
        // change during the walk.
        std::vector<const TypeTree*> pending = {&tree};
        while (!pending.empty())   // depth first, in creation order
        {
            const TypeTree* node = pending.back();
            pending.pop_back();
            indices.push_back(node->m_Index);
            // Pushed in reverse, so the first child is taken off first and the walk visits a
            // father, then its children from first to last.
            for (auto child = node->m_Children.rbegin(); child != node->m_Children.rend(); ++child)
                pending.push_back(&*child);
        }
    }
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}), numbered);
    // inner and the five nodes below it get -1 and use up no number, so target goes on with 2
    // right after first with 1.
    EXPECT_EQ((std::vector<int>{0, 1, -1, -1, -1, -1, -1, -1, 2, 3, 4, 5, 6, 7}), skipping);
}

TEST(TypeTreeTransfer, OffsetsAndAddressesOfFields)
{
    Outer outer;
    const TypeTree tree = BuildTree(outer, "Outer");
    EXPECT_EQ(0, tree.m_ByteOffset);
    EXPECT_EQ(&outer, tree.m_DirectPointer);
    // Offsets count from the root object, not from the father: inner.before is the place of inner
    // in Outer plus the place of before in Inner. The halves of a reference have no address, as
    // they are not members of the record.
    const struct { const char* path; const void* address; int offset; } cases[] = {
        {"first", &outer.first, static_cast<int>(offsetof(Outer, first))},
        {"inner", &outer.inner, static_cast<int>(offsetof(Outer, inner))},
        {"inner.before", &outer.inner.before, static_cast<int>(offsetof(Outer, inner) + offsetof(Inner, before))},
        {"inner.values", &outer.inner.values, static_cast<int>(offsetof(Outer, inner) + offsetof(Inner, values))},
        // The count and the element of a container are no fields of the object.
        {"inner.values.Array", nullptr, -1},
        {"inner.values.Array.size", nullptr, -1},
        {"inner.values.Array.data", nullptr, -1},
        {"target", &outer.target, static_cast<int>(offsetof(Outer, target))},
        {"target.m_FileID", nullptr, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        const TypeTree* node = FindTypeTreeNodeByPath(tree, c.path);
        // Stops here if the path finds nothing, because the next lines read through the pointer.
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(c.address, node->m_DirectPointer);
        EXPECT_EQ(c.offset, node->m_ByteOffset);
    }

    // Without an object base no node has an offset.
    TypeTree unplaced;
    // A null base with size 0 leaves nothing to measure offsets from, but the addresses of the
    // fields are still recorded.
    TypeTreeTransfer transfer(unplaced, 0, nullptr, 0);
    transfer.Transfer(outer, "Base");
    EXPECT_EQ(-1, FindTypeTreeNodeByPath(unplaced, "first")->m_ByteOffset);
    EXPECT_EQ(&outer.first, FindTypeTreeNodeByPath(unplaced, "first")->m_DirectPointer);
}

TEST(TypeTree, CopiesAreDeepWithTheirOwnFathers)
{
    Outer outer;
    TypeTree tree = BuildTree(outer, "Outer");
    TypeTree copy = tree;
    EXPECT_EQ(Dump(tree), Dump(copy));
    // The copy is a root of its own, whatever it was copied from.
    EXPECT_EQ(nullptr, copy.m_Father);

    // Every node of the copy points at its own father in the copy.
    std::vector<const TypeTree*> pending = {&copy};
    while (!pending.empty())
    {
        const TypeTree* node = pending.back();
        pending.pop_back();
        for (const TypeTree& child : node->m_Children)
        {
            // Copying the nodes member by member would leave these pointers aimed at the source
            // tree.
            EXPECT_EQ(node, child.m_Father);
            pending.push_back(&child);
        }
    }
    // A change in the copy must not show in the source, which the next line checks.
    copy.m_Children.front().m_Name = "changed";
    EXPECT_EQ("first", tree.m_Children.front().m_Name);

    TypeTree moved = std::move(copy);
    // The children now belong to another object, so the move has to set their fathers anew;
    // otherwise they would still point at copy.
    EXPECT_EQ(&moved, moved.m_Children.front().m_Father);
    // Brings the node back to an empty state: no children, no type and the size -1 for unknown.
    moved.Reset();
    EXPECT_TRUE(moved.m_Children.empty());
    EXPECT_EQ(-1, moved.m_ByteSize);
    EXPECT_EQ("", moved.m_Type);
}

TEST(TypeTree, MatchComparesTheStreamRelevantFieldsOnly)
{
    Outer outer;
    const TypeTree base = BuildTree(outer, "Outer");
    // Each case changes one thing in a copy of the tree. The front child is first, an SInt32 of 4
    // bytes, so calling it "int" alters the name but not the size. The deep change goes from inner
    // through values and its array to the element type. The align flag counts because padding
    // shifts the bytes that follow; the other flags do not.
    const struct { const char* name; void (*change)(TypeTree&); bool match; } cases[] = {
        {"identical", [](TypeTree&) {}, true},
        {"index", [](TypeTree& t) { t.m_Children.front().m_Index = 77; }, true},
        {"array mark", [](TypeTree& t) { t.m_Children.front().m_IsArray = 1; }, true},
        {"offset", [](TypeTree& t) { t.m_Children.front().m_ByteOffset = 3; }, true},
        {"other meta flags", [](TypeTree& t) { t.m_Children.front().m_MetaFlag |= 0x800 | kTransferMetaAnyChildAligns; }, true},
        {"align flag", [](TypeTree& t) { t.m_Children.front().m_MetaFlag |= kTransferMetaAlignBytes; }, false},
        {"byte size", [](TypeTree& t) { t.m_Children.front().m_ByteSize = 8; }, false},
        {"name", [](TypeTree& t) { t.m_Children.back().m_Name = "rawer"; }, false},
        {"type", [](TypeTree& t) { t.m_Children.front().m_Type = "int"; }, false},
        {"version", [](TypeTree& t) { t.m_Version = 4; }, false},
        {"extra child", [](TypeTree& t) { t.m_Children.back().m_Children.emplace_back(); }, false},
        {"deep change", [](TypeTree& t) { std::next(t.m_Children.begin())->m_Children.back().m_Children.front().m_Children.back().m_Type = "float"; }, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh deep copy for each case, so no change carries over into the next.
        TypeTree changed = base;
        c.change(changed);
        EXPECT_EQ(c.match, TypeTreesMatch(base, changed));
        // Asked in both directions: going through the children of just one tree could miss an
        // extra child in the other.
        EXPECT_EQ(c.match, TypeTreesMatch(changed, base));
    }
}

TEST(TypeTree, FindByPath)
{
    Fixed fixed;
    const TypeTree tree = BuildTree(fixed, "Fixed");
    // The name is that of the last part of the path, and a null name means that nothing may be
    // found. An empty part matches no child, neither as the whole path nor after the last dot.
    const struct { const char* path; const char* name; const char* type; } cases[] = {
        {"position.x", "x", "float"},
        {"area.height", "height", "float"},
        {"count", "count", "int"},
        {"pos", nullptr, nullptr},           // a prefix of a field name is no field
        {"position.x.y", nullptr, nullptr},
        {"Base", nullptr, nullptr},          // the first name is looked up below the given node
        {"", nullptr, nullptr},
        {"position.", nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        const TypeTree* node = FindTypeTreeNodeByPath(tree, c.path);
        if (c.name == nullptr)
        {
            EXPECT_EQ(nullptr, node);
            // There is no node to look at, so the checks below are skipped.
            continue;
        }
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(c.name, node->m_Name);
        EXPECT_EQ(c.type, node->m_Type);
    }
}

TEST(TypeTree, MinimumStreamSizeOfRecords)
{
    // The fewest bytes: fixed fields by size, containers by their count, no padding.
    Outer outer;
    // In order: first 4, before 4, the count of values 4, target 8 and the count of raw 4, which
    // makes 24.
    EXPECT_EQ(4u + 4 + 4 + 8 + 4, GetMinimumStreamSize(BuildTree(outer, "Outer")));
    // Must agree with the line above: the size worked out from the type and the one worked out
    // from its tree are the same number.
    EXPECT_EQ(4u + 4 + 4 + 8 + 4, MinimumStreamSize<Outer>());
    // The record ends with an alignment, yet the minimum stays 38 and is not rounded up to 40.
    EXPECT_EQ(38u, MinimumStreamSize<Fixed>());
    EXPECT_EQ(4u, MinimumStreamSize<std::string>());
    EXPECT_EQ(12u, MinimumStreamSize<Vector3f>());
    // An int of 4 bytes plus the 4-byte length of an empty string.
    EXPECT_EQ(8u, (MinimumStreamSize<std::pair<int, std::string>>()));
}
