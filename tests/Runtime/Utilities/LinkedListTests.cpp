/*
 * Tests an intrusive list, whose links live inside the elements, so linking never copies an item
 * and an item can be in one list at a time. The items are local variables, and the lists only
 * connect them. Values reads a list forwards, while ExpectConsistent also checks the backward
 * links and the size, which a forward walk would not show to be broken.
 */
#include "Runtime/Utilities/LinkedList.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    struct Item : ListElement
    {
        explicit Item(int v) : value(v) {}
        int value;
    };

    std::vector<int> Values(List<Item>& list)
    {
        std::vector<int> values;
        for (Item& item : list)
            values.push_back(item.value);
        return values;
    }

    // Every neighbour pointer agrees with its neighbour, and the root closes the ring.
    void ExpectConsistent(List<Item>& list)
    {
        // The end iterator refers to the list's root, a node without a value that closes the ring.
        ListElement* root = list.end().element();
        ListElement* element = root;
        // Counts the items: the step back to the root ends the loop before the increment, so an
        // empty list gives 0 and three items give 3. The limit of 1000 turns a ring that misses
        // its root into a failure instead of an endless loop.
        int steps = 0;
        do
        {
            ASSERT_EQ(element, element->GetNext()->GetPrevious());
            element = element->GetNext();
        } while (element != root && ++steps < 1000);
        EXPECT_EQ(list.size(), steps);
    }

    typedef std::vector<int> Values_t;
}

TEST(LinkedList, PushInsertAndRemove)
{
    Item a(1), b(2), c(3), d(4);
    List<Item> list;
    EXPECT_TRUE(list.empty());
    list.push_back(a);
    list.push_back(b);
    list.push_front(c);
    EXPECT_EQ(Values_t({3, 1, 2}), Values(list));
    // Insertion goes in front of the iterator, so 4 lands between 1 and 2.
    list.insert(List<Item>::iterator(&b), d);
    EXPECT_EQ(Values_t({3, 1, 4, 2}), Values(list));
    ExpectConsistent(list);

    a.RemoveFromList();
    a.RemoveFromList();   // twice is harmless
    EXPECT_FALSE(a.IsInList());
    EXPECT_EQ(Values_t({3, 4, 2}), Values(list));

    list.push_back(b);    // already last: order unchanged
    EXPECT_EQ(Values_t({3, 4, 2}), Values(list));
    list.insert(List<Item>::iterator(&d), d);   // inserting before itself does nothing
    EXPECT_EQ(Values_t({3, 4, 2}), Values(list));
    list.push_back(c);    // moves from the front to the back
    EXPECT_EQ(Values_t({4, 2, 3}), Values(list));
    ExpectConsistent(list);
}

TEST(LinkedList, LinkingElsewhereUnlinksFirst)
{
    Item a(1), b(2);
    List<Item> first, second;
    first.push_back(a);
    first.push_back(b);
    // An element has a single pair of links, so joining the second list has to take it out of the
    // first, or the neighbours there would still point at it.
    second.push_back(a);
    EXPECT_EQ(Values_t({2}), Values(first));
    EXPECT_EQ(Values_t({1}), Values(second));
}

TEST(LinkedList, AppendMovesEverythingInOrder)
{
    Item a(1), b(2), c(3), d(4);
    List<Item> first, second, empty;
    first.push_back(a);
    second.push_back(b);
    second.push_back(c);
    second.push_back(d);
    // The nodes are relinked behind 1 in their old order, which leaves the source empty.
    first.append(second);
    EXPECT_EQ(Values_t({1, 2, 3, 4}), Values(first));
    EXPECT_TRUE(second.empty());
    // Appending an empty list changes nothing; appending to an empty one moves everything over.
    first.append(empty);
    empty.append(first);
    EXPECT_EQ(Values_t({1, 2, 3, 4}), Values(empty));
    EXPECT_TRUE(first.empty());
    ExpectConsistent(empty);
    ExpectConsistent(first);
}

TEST(LinkedList, SwapWithEmptyAndFull)
{
    Item a(1), b(2), c(3), x(9);
    List<Item> empty, three, one;
    three.push_back(a);
    three.push_back(b);
    three.push_back(c);
    // The roots stay in their list objects, so a swap must point the outer elements at the other
    // root. An empty side is the special case, since its root has no elements to repoint.
    empty.swap(three);
    EXPECT_EQ(Values_t({1, 2, 3}), Values(empty));
    EXPECT_TRUE(three.empty());
    // The root of an empty list points at itself, not at an element that has left.
    EXPECT_EQ(three.end().element(), three.end().element()->GetNext());
    one.push_back(x);
    one.swap(empty);
    EXPECT_EQ(Values_t({1, 2, 3}), Values(one));
    EXPECT_EQ(Values_t({9}), Values(empty));
    ExpectConsistent(one);
    ExpectConsistent(empty);
}

TEST(LinkedList, ClearUnlinksEveryElement)
{
    Item a(1), b(2);
    List<Item> list;
    list.push_back(a);
    list.push_back(b);
    // The items outlive this call, so each must come out marked as unlinked, not just be dropped
    // from the root.
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(a.IsInList());
    EXPECT_FALSE(b.IsInList());
    EXPECT_EQ(0, list.size());
}

TEST(LinkedList, ElementLeavesItsListWhenDestroyed)
{
    List<Item> list;
    Item a(1);
    {
        // Destroyed at the end of the inner scope while still linked. Its destructor has to join
        // the neighbours, or the list would keep a pointer to a dead object.
        Item b(2);
        list.push_back(a);
        list.push_back(b);
    }
    EXPECT_EQ(Values_t({1}), Values(list));
}
