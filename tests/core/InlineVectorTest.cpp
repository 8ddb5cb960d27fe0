#include "engine/core/InlineVector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using Tvr::InlineVector;
using Counted = std::shared_ptr<std::string>;
using List = InlineVector<Counted, 2>;

std::vector<std::string> Texts(const List& list)
{
    std::vector<std::string> texts;
    for (const Counted& item : list)
    {
        texts.push_back(*item);
    }
    return texts;
}

Counted Make(const char* text)
{
    return std::make_shared<std::string>(text);
}

// Elements that count their owners: every copy, move and removal must leave each element owned exactly as
// often as the lists that hold it, inline and on the heap alike (ASan reports what is lost or freed twice).
TEST(InlineVector, KeepsOrderAndOwnershipInsideAndOnTheHeap)
{
    const Counted a = Make("a");
    const Counted b = Make("b");
    const Counted c = Make("c");
    List list;
    list.push_back(a);
    list.push_back(b);
    EXPECT_EQ(list.capacity(), 2u) << "two fit inside";
    list.insert(list.begin(), c);
    EXPECT_GT(list.capacity(), 2u);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"c", "a", "b"}));
    list.insert(list.begin() + 2, list[0]);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"c", "a", "c", "b"}));
    EXPECT_EQ(c.use_count(), 3);

    // An element of the list pushed back while the list grows is copied before it moves.
    List grown{Make("x")};
    grown.push_back(grown[0]);
    grown.push_back(grown[1]);
    EXPECT_EQ(Texts(grown), (std::vector<std::string>{"x", "x", "x"}));
    EXPECT_EQ(grown[0].use_count(), 3);

    List copy = list;
    EXPECT_EQ(c.use_count(), 5);
    copy.erase(copy.begin());
    EXPECT_EQ(Texts(copy), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"c", "a", "c", "b"})) << "a copy is a list of its own";
    EXPECT_EQ(c.use_count(), 4);

    List moved = std::move(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.capacity(), 2u) << "the source keeps only its inline room";
    EXPECT_EQ(c.use_count(), 4);
    List small{a};
    List movedSmall = std::move(small);
    EXPECT_TRUE(small.empty());
    EXPECT_EQ(Texts(movedSmall), (std::vector<std::string>{"a"}));
    EXPECT_EQ(a.use_count(), 4);

    moved = copy;
    EXPECT_EQ(moved, copy);
    const std::vector<Counted> plain = moved;
    EXPECT_EQ(moved, plain);
    moved.clear();
    copy.pop_back();
    EXPECT_EQ(Texts(copy), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(b.use_count(), 2) << "held by the plain copy and here";
}
} // namespace
