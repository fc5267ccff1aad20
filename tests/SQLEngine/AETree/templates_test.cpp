// The child-holding templates over sole-owner and shared holders.
#include "ae_tree_testing.h"

#include "SQLEngine/SESqlEngineException.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

using namespace AETreeTesting;

namespace {

// What differs between the forms: the arity, the constructor and the names of
// the first slot's take, set and replace.
template <template <class> class Form, class H, size_t N>
struct FormTraits
{
    using Holder = H;
    using Node = Form<H>;
    static constexpr size_t ARITY = N;

    // The index pack turns the vector into one constructor argument per operand. With N = 3 it
    // becomes new Node(Pass(io_operands[0]), Pass(io_operands[1]), Pass(io_operands[2])). The
    // vector must hold at least N elements. The order in which the arguments are evaluated does
    // not matter, since each touches a different element.
    template <size_t... I>
    static Node* MakeFrom(std::vector<H>& io_operands, std::index_sequence<I...>)
    {
        return new Node(Pass(io_operands[I])...);
    }
    // A sole owner gives its operand up; a shared holder gives one more reference.
    static H Pass(H& io_operand)
    {
        // The choice must be made at compile time: the copying branch would not compile for a
        // holder that can only be moved.
        if constexpr (std::is_move_constructible<H>::value && !std::is_copy_constructible<H>::value)
        {
            return std::move(io_operand);
        }
        else
        {
            return io_operand;
        }
    }
    // The vector is taken by reference, so the caller can see afterwards which holders were
    // emptied and which still own their operand.
    static Node* Make(std::vector<H>& io_operands) { return MakeFrom(io_operands, std::make_index_sequence<N>()); }
};

// Gives the tests one set of names, TakeFirst, SetFirst and ReplaceFirst, for the first slot of
// any form. TAKE, SET and REPLACE hold the real method names, which the tests compare with the
// first parameter of the error raised.
template <class H>
struct UnaryForm : FormTraits<Unary, H, 1>
{
    static constexpr const char* TAKE = "TakeOperand";
    static constexpr const char* SET = "SetOperand";
    static constexpr const char* REPLACE = "ReplaceOperand";
    static H TakeFirst(Unary<H>& io_node) { return io_node.TakeOperand(); }
    // Taking the holder by value and moving it on works for both kinds: a sole owner is handed
    // over, and a shared one passes on the reference it was given.
    static void SetFirst(Unary<H>& io_node, H in_operand) { io_node.SetOperand(std::move(in_operand)); }
    static H ReplaceFirst(Unary<H>& io_node, H in_operand) { return io_node.ReplaceOperand(std::move(in_operand)); }
};

// The two-operand form names its first slot "left", so its strings differ from those of the three-
// and five-operand forms.
template <class H>
struct BinaryForm : FormTraits<Binary, H, 2>
{
    static constexpr const char* TAKE = "TakeLeftOperand";
    static constexpr const char* SET = "SetLeftOperand";
    static constexpr const char* REPLACE = "ReplaceLeftOperand";
    static H TakeFirst(Binary<H>& io_node) { return io_node.TakeLeftOperand(); }
    static void SetFirst(Binary<H>& io_node, H in_operand) { io_node.SetLeftOperand(std::move(in_operand)); }
    static H ReplaceFirst(Binary<H>& io_node, H in_operand)
    {
        return io_node.ReplaceLeftOperand(std::move(in_operand));
    }
};

template <class H>
struct TernaryForm : FormTraits<Ternary, H, 3>
{
    static constexpr const char* TAKE = "TakeFirstOperand";
    static constexpr const char* SET = "SetFirstOperand";
    static constexpr const char* REPLACE = "ReplaceFirstOperand";
    static H TakeFirst(Ternary<H>& io_node) { return io_node.TakeFirstOperand(); }
    static void SetFirst(Ternary<H>& io_node, H in_operand) { io_node.SetFirstOperand(std::move(in_operand)); }
    static H ReplaceFirst(Ternary<H>& io_node, H in_operand)
    {
        return io_node.ReplaceFirstOperand(std::move(in_operand));
    }
};

// The method names are the same as in the three-operand form; the arity of 5 is what sets this
// form apart in the tests.
template <class H>
struct QuinaryForm : FormTraits<Quinary, H, 5>
{
    static constexpr const char* TAKE = "TakeFirstOperand";
    static constexpr const char* SET = "SetFirstOperand";
    static constexpr const char* REPLACE = "ReplaceFirstOperand";
    static H TakeFirst(Quinary<H>& io_node) { return io_node.TakeFirstOperand(); }
    static void SetFirst(Quinary<H>& io_node, H in_operand) { io_node.SetFirstOperand(std::move(in_operand)); }
    static H ReplaceFirst(Quinary<H>& io_node, H in_operand)
    {
        return io_node.ReplaceFirstOperand(std::move(in_operand));
    }
};

using Owned = AutoPtr<AEValueExpr>;
using Shared = SharedPtr<AEValueExpr>;

// Each typed test runs once for every entry in Forms, that is four arities times two kinds of
// holder. Expectations that depend on the holder must choose their value by comparing Holder with
// Owned.
template <class Traits>
class TemplatesTest : public ::testing::Test
{
protected:
    using Holder = typename Traits::Holder;
    using Node = typename Traits::Node;

    // Names each leaf after its position, "0", "1" and so on, so that a test can check order by
    // name. Every leaf is given m_destroyed and adds its name there when it dies.
    std::vector<Holder> Operands(size_t in_count)
    {
        std::vector<Holder> operands;
        for (size_t i = 0; i < in_count; ++i)
        {
            operands.push_back(MakeLeaf<Holder>(std::to_string(i), &m_destroyed));
        }
        return operands;
    }

    // The local vector goes away on return. With shared holders this drops the extra references
    // and leaves the node as the only owner, so destroying the node destroys its leaves in both
    // cases. The destruction test relies on this.
    AutoPtr<Node> Make()
    {
        std::vector<Holder> operands = Operands(Traits::ARITY);
        return AutoPtr<Node>(Traits::Make(operands));
    }

    // Names of the destroyed leaves, in order. It belongs to the fixture because it must outlive
    // every leaf that writes to it; nodes local to a test body are gone before the fixture's
    // members are.
    std::vector<std::string> m_destroyed;
};

using Forms = ::testing::Types<UnaryForm<Owned>, UnaryForm<Shared>, BinaryForm<Owned>, BinaryForm<Shared>,
                               TernaryForm<Owned>, TernaryForm<Shared>, QuinaryForm<Owned>, QuinaryForm<Shared>>;
TYPED_TEST_SUITE(TemplatesTest, Forms);

TYPED_TEST(TemplatesTest, ANullOperandFreesTheOthersAndRaises)
{
    using Holder = typename TypeParam::Holder;
    // Puts the null in each position in turn, since operands before and after it must be freed
    // alike.
    for (size_t nullAt = 0; nullAt < TypeParam::ARITY; ++nullAt)
    {
        this->m_destroyed.clear();
        std::vector<Holder> operands = this->Operands(TypeParam::ARITY);
        // Overwriting the holder destroys the leaf it held, which is logged. The clear that
        // follows removes that entry, so the later counts cover only what the failed construction
        // destroys.
        operands[nullAt] = Holder();
        this->m_destroyed.clear();
        EXPECT_THROW(TypeParam::Make(operands), SEInvalidArgumentException);
        size_t kept = 0;
        for (const Holder& operand : operands)
        {
            kept += operand.IsNull() ? 0 : 1;
        }
        // A sole owner's holder was emptied; a shared one keeps its own reference.
        EXPECT_EQ((std::is_same<Holder, Owned>::value ? 0 : TypeParam::ARITY - 1), kept);
        // With three operands and one null, sole owners give kept 0 and destroyed 2, while shared
        // holders give kept 2 and destroyed 0.
        EXPECT_EQ((std::is_same<Holder, Owned>::value ? TypeParam::ARITY - 1 : 0), this->m_destroyed.size());
        // Dropping the remaining references brings both kinds to the same total. Each non-null
        // leaf is destroyed exactly once: a leak would give a smaller count and a double release a
        // larger one.
        operands.clear();
        EXPECT_EQ(TypeParam::ARITY - 1, this->m_destroyed.size()) << "null at " << nullAt;
    }
}

TYPED_TEST(TemplatesTest, ChildrenComeInOperandOrderAndOutOfRangeRaises)
{
    AutoPtr<typename TypeParam::Node> node = this->Make();
    // The one-operand form has the fewest children and the five-operand form the most; the checks
    // below use ARITY so that they hold for all of them.
    ASSERT_EQ(TypeParam::ARITY, node->GetChildCount());
    std::vector<AENode*> dependencies;
    node->GetDirectDependencies(dependencies);
    ASSERT_EQ(TypeParam::ARITY, dependencies.size());
    for (size_t i = 0; i < TypeParam::ARITY; ++i)
    {
        // The cast to Leaf is valid because Make fills the node with leaves only.
        EXPECT_EQ(std::to_string(i), static_cast<Leaf*>(node->GetChild(i))->Name());
        EXPECT_EQ(node.Get(), node->GetChild(i)->GetParent());
        EXPECT_EQ(node->GetChild(i), dependencies[i]);
    }
    // The invalid-argument error carries the source file and the line only.
    EXPECT_EQ(1u, RaisedParameters<SEInvalidArgumentException>([&] {
                      // The cast to const selects the const overload of GetChild; the line after
                      // this check covers the other one. ARITY is the first index past the end.
                      static_cast<const AENode&>(*node).GetChild(TypeParam::ARITY);
                  }).size());
    EXPECT_THROW(node->GetChild(TypeParam::ARITY), SEInvalidArgumentException);
}

TYPED_TEST(TemplatesTest, TakeAndSetExchangeAnOperandInPlace)
{
    using Holder = typename TypeParam::Holder;
    AutoPtr<typename TypeParam::Node> node = this->Make();
    // Taking leaves an empty slot behind, but the slot still counts as a child position.
    // GetChild(0) then returns null instead of raising an out-of-range error.
    Holder taken = TypeParam::TakeFirst(*node);
    ASSERT_FALSE(taken.IsNull());
    EXPECT_EQ(node.Get(), taken->GetParent()) << "the taken node keeps its parent link";
    EXPECT_EQ(nullptr, node->GetChild(0));
    const std::vector<std::string> empty =
        RaisedParameters<SEInvalidOperationException>([&] { TypeParam::TakeFirst(*node); });
    // The invalid-operation error carries two parameters, the first being the name of the method
    // that refused.
    ASSERT_EQ(2u, empty.size());
    EXPECT_EQ(TypeParam::TAKE, empty.front());

    // The slot is empty here, so only the null operand can be the reason for the error.
    EXPECT_THROW(TypeParam::SetFirst(*node, Holder()), SEInvalidArgumentException);
    Holder replacement = MakeLeaf<Holder>("new", &this->m_destroyed);
    // The raw pointer is fetched before the move, because a sole owner's holder is empty
    // afterwards.
    AEValueExpr* replacementNode = replacement.Get();
    TypeParam::SetFirst(*node, std::move(replacement));
    EXPECT_EQ(replacementNode, node->GetChild(0));
    EXPECT_EQ(node.Get(), replacementNode->GetParent());

    // Set only fills an empty slot. On a full one it raises and does not drop the present operand,
    // so a caller must take first or use replace.
    const std::vector<std::string> full = RaisedParameters<SEInvalidOperationException>(
        [&] { TypeParam::SetFirst(*node, MakeLeaf<Holder>("extra", &this->m_destroyed)); });
    ASSERT_EQ(2u, full.size());
    EXPECT_EQ(TypeParam::SET, full.front());
    // A null operand is an argument error even on a full slot.
    EXPECT_THROW(TypeParam::SetFirst(*node, Holder()), SEInvalidArgumentException);
    EXPECT_EQ(replacementNode, node->GetChild(0));
}

TYPED_TEST(TemplatesTest, ReplaceExchangesAnOperandInOneStep)
{
    using Holder = typename TypeParam::Holder;
    AutoPtr<typename TypeParam::Node> node = this->Make();
    AENode* first = node->GetChild(0);
    Holder replacement = MakeLeaf<Holder>("new", &this->m_destroyed);
    AEValueExpr* replacementNode = replacement.Get();
    // The former operand is handed back to the caller, not destroyed. Both leaves still have an
    // owner at this point, which is why m_destroyed must be empty below.
    Holder former = TypeParam::ReplaceFirst(*node, std::move(replacement));
    EXPECT_EQ(first, former.Get());
    EXPECT_EQ(node.Get(), former->GetParent()) << "the former operand keeps its parent link";
    EXPECT_EQ(replacementNode, node->GetChild(0));
    EXPECT_EQ(node.Get(), replacementNode->GetParent());
    EXPECT_TRUE(this->m_destroyed.empty());

    // Neither refusal changes the slot.
    EXPECT_THROW(TypeParam::ReplaceFirst(*node, Holder()), SEInvalidArgumentException);
    EXPECT_EQ(replacementNode, node->GetChild(0));
    // Replace needs a full slot, the opposite of set, so the slot is emptied first to provoke the
    // refusal.
    Holder taken = TypeParam::TakeFirst(*node);
    const std::vector<std::string> empty = RaisedParameters<SEInvalidOperationException>(
        [&] { TypeParam::ReplaceFirst(*node, MakeLeaf<Holder>("extra", &this->m_destroyed)); });
    ASSERT_EQ(2u, empty.size());
    EXPECT_EQ(TypeParam::REPLACE, empty.front());
    // The refused leaf was not adopted: the slot is still empty.
    EXPECT_EQ(nullptr, node->GetChild(0));
    // A null operand is an argument error even on an empty slot.
    EXPECT_THROW(TypeParam::ReplaceFirst(*node, Holder()), SEInvalidArgumentException);
    // A refused replace leaves the node usable, so the slot can be filled again in the normal way.
    TypeParam::SetFirst(*node, std::move(taken));
}

TYPED_TEST(TemplatesTest, ClonesAreDistinctAndParentedToTheClone)
{
    AutoPtr<typename TypeParam::Node> node = this->Make();
    // Clone returns the general node type, so the copy is examined through GetChildCount and
    // GetChild only.
    AutoPtr<AENode> clone = node->Clone();
    EXPECT_EQ(nullptr, clone->GetParent());
    ASSERT_EQ(TypeParam::ARITY, clone->GetChildCount());
    for (size_t i = 0; i < TypeParam::ARITY; ++i)
    {
        EXPECT_NE(node->GetChild(i), clone->GetChild(i));
        EXPECT_EQ(clone.Get(), clone->GetChild(i)->GetParent());
        // Cloning must not move the parent link of the original's children over to the copy.
        EXPECT_EQ(node.Get(), node->GetChild(i)->GetParent());
    }
    EXPECT_TRUE(clone->IsEquivalent(node.Get()));
}

TYPED_TEST(TemplatesTest, DestructionGoesFromTheLastOperandToTheFirst)
{
    // Attaching null makes the holder let go of its node, which destroys the node and, with it,
    // the leaves that it alone owns.
    this->Make().Attach(nullptr);
    std::vector<std::string> expected;
    // The test compares before it decrements, so the unsigned index runs from ARITY - 1 down to 0
    // without wrapping. Three operands give "2", "1", "0".
    for (size_t i = TypeParam::ARITY; i-- > 0;)
    {
        expected.push_back(std::to_string(i));
    }
    EXPECT_EQ(expected, this->m_destroyed);
}

class NodeListTest : public ::testing::Test
{
protected:
    // Passes on what AddNode returns, which is the index of the new element: 0 for the first and 3
    // for the fourth.
    size_t Add(TestList& io_list, const std::string& in_name)
    {
        return io_list.AddNode(MakeLeaf<Shared>(in_name, &m_destroyed));
    }

    std::vector<std::string> m_destroyed;
};

TEST_F(NodeListTest, AddReplaceAndFind)
{
    TestList list;
    EXPECT_EQ(0u, Add(list, "a"));
    Add(list, "b");
    Add(list, "c");
    EXPECT_EQ(3u, Add(list, "d"));
    EXPECT_EQ(&list, list.GetChild(3)->GetParent());
    EXPECT_THROW(list.GetChild(4), SEInvalidArgumentException);
    EXPECT_THROW(list.AddNode(Shared()), SEInvalidArgumentException);

    // Like the replace of the fixed forms, this returns the former element, still alive, to the
    // caller.
    Shared replaced = list.ReplaceNode(3, MakeLeaf<Shared>("e", &m_destroyed));
    EXPECT_EQ("d", static_cast<Leaf*>(replaced.Get())->Name());
    EXPECT_EQ(&list, replaced->GetParent()) << "the former element keeps its link";
    EXPECT_EQ("e", static_cast<Leaf*>(list.GetChild(3))->Name());
    // Index 4 equals the element count. ReplaceNode does not append there; it raises.
    EXPECT_THROW(list.ReplaceNode(4, MakeLeaf<Shared>("f")), SEInvalidArgumentException);
    EXPECT_THROW(list.ReplaceNode(0, Shared()), SEInvalidArgumentException);

    // The probe is a separate leaf that only shares its name with an element, so FindNode has to
    // match by equivalence and not by address.
    Leaf probe("c");
    // 99 lies outside the list, so the 2 expected below can only have been written by FindNode.
    size_t index = 99;
    EXPECT_TRUE(list.FindNode(&probe, 0, 4, index));
    EXPECT_EQ(2u, index);
    // The end of the range is exclusive: 0 to 2 covers "a" and "b" but not "c" at index 2. The
    // range 2 to 2 is empty and finds nothing.
    EXPECT_FALSE(list.FindNode(&probe, 0, 2, index));
    EXPECT_FALSE(list.FindNode(&probe, 2, 2, index));
    // A failed search leaves the index as it was, so callers must go by the returned flag.
    EXPECT_EQ(2u, index);
}

TEST_F(NodeListTest, CopiesAreDeepAndElementsGoLastToFirst)
{
    {
        // The inner block ends the list's life before the last check, which then sees the list's
        // own leaves being destroyed.
        TestList list;
        Add(list, "a");
        Add(list, "b");
        AutoPtr<AENode> copy = list.Clone();
        ASSERT_EQ(2u, copy->GetChildCount());
        EXPECT_NE(list.GetChild(0), copy->GetChild(0));
        EXPECT_EQ(copy.Get(), copy->GetChild(1)->GetParent());
        // Destroying the copy logs exactly two names. The copied leaves log to the same vector as
        // the originals, and the originals are still alive, which shows that nothing is shared
        // between the two lists.
        copy.Attach(nullptr);
        EXPECT_EQ((std::vector<std::string>{"b", "a"}), m_destroyed);
        m_destroyed.clear();
    }
    EXPECT_EQ((std::vector<std::string>{"b", "a"}), m_destroyed);
}

TEST(TemplateOrderTest, TerminalNodesHaveNoChild)
{
    Leaf leaf("x");
    EXPECT_EQ(0u, leaf.GetChildCount());
    // With no children at all, even index 0 is out of range.
    EXPECT_THROW(leaf.GetChild(0), SEInvalidArgumentException);
    std::vector<AENode*> dependencies;
    leaf.GetDirectDependencies(dependencies);
    EXPECT_TRUE(dependencies.empty());
}

} // namespace
