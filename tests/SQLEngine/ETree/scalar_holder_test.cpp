// The argument holders: what they own, how they open, reset and close their
// arguments, and that every argument arrives whole in a request of its own
// type. A small function class over the two-argument holder shows what a
// function sees.
#include "scalar_fn_testing.h"

#include "ExceptionTesting.h"
#include "SQLEngine/ETree/ETNodeType.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETBinaryFnT.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETSystemFns.h"

#include <algorithm>

using namespace ETreeTesting;
using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SqlTypeMetadata;

namespace {

// The byte length of its first argument plus its second, NULL when either
// is NULL.
class LengthPlusFn final : public ETBinaryFnT<unsigned char, int>
{
public:
    // The type pointers are only borrowed here, while the argument list is moved on into the base,
    // which then owns the nodes. The metadata test below shows that the caller may drop its types
    // once construction is done.
    LengthPlusFn(std::vector<SqlTypeMetadata*>& in_metadata, AutoPtr<ETValueList> in_arguments)
        : ETBinaryFnT<unsigned char, int>(in_metadata, std::move(in_arguments))
    {
    }

    Tavro::Support::tavro_wstring GetLogString() const override
    {
        return Tavro::Support::tavro_wstring("LengthPlusFn");
    }

    // Returns false on both paths, so the return value says nothing about NULL. A caller reads
    // NULL from the request's flag, which the value path leaves as it came in.
    bool RetrieveData(ETDataRequest& io_request) override
    {
        // Has to run first: it fills m_firstData and m_secondValue, which the sum below reads. It
        // gives false when either argument is NULL.
        if (!FetchArguments())
        {
            io_request.GetSqlData()->SetNull(true);
            return false;
        }
        *static_cast<int*>(io_request.GetSqlData()->GetBuffer()) =
            static_cast<int>(m_firstData.GetSqlData()->GetLength()) + *m_secondValue;
        return false;
    }

    // Lets a test look at the request that the base keeps for the first argument, its metadata
    // included.
    const ETDataRequest& FirstRequest() const { return m_firstData; }
};

// The order follows the template arguments of LengthPlusFn: the text first, then the int.
std::vector<AutoPtr<SqlTypeMetadata>> TextAndInt()
{
    std::vector<AutoPtr<SqlTypeMetadata>> types;
    types.push_back(MetadataOf(SQL_LONGVARCHAR));
    types.push_back(MetadataOf(SQL_INTEGER));
    return types;
}

// The result holder is SQL_INTEGER because LengthPlusFn writes an int straight into the request's
// buffer.
std::optional<int> Read(ETValueExpr& io_node)
{
    AutoPtr<SqlTypeMetadata> result = MetadataOf(SQL_INTEGER);
    return ReadValue<int>(io_node, *result);
}

} // namespace

TEST(ScalarFnHolderTest, OpensResetsAndClosesItsArgumentsInOrder)
{
    std::vector<std::string> calls;
    // The call owns the probes. These plain pointers stay usable for checks as long as the call
    // lives.
    ProbeValue* text = new ProbeValue({TestCell::Text("abc")}, "text");
    ProbeValue* number = new ProbeValue({TestCell::Int32(10)}, "number");
    // Both probes write to one shared log, so it shows the order between the two arguments as well
    // as the calls on each.
    text->m_calls = &calls;
    number->m_calls = &calls;
    FnCall<LengthPlusFn> call(TextAndInt(), {text, number});

    EXPECT_EQ(ET_NT_VX_SCALAR_FN, call->GetNodeType());
    ASSERT_EQ(2u, call->GetChildCount());
    EXPECT_EQ(text, call->GetChild(0));
    EXPECT_EQ(number, call->GetChild(1));
    EXPECT_FALSE(call->IsOpen());

    call->Open();
    EXPECT_EQ((std::vector<std::string>{"text Open", "number Open"}), calls);
    EXPECT_TRUE(call->IsOpen());
    EXPECT_EQ(text, call->GetChild(0)) << "the same node after Open";
    // "abc" is 3 bytes long, plus 10 gives 13.
    EXPECT_EQ(13, Read(*call));

    // IsOpen follows the arguments' own states.
    number->Close();
    // One closed argument is enough for the function to count as closed, though the text is still
    // open.
    EXPECT_FALSE(call->IsOpen());
    number->Open();
    EXPECT_TRUE(call->IsOpen());

    call->Reset();
    EXPECT_TRUE(call->IsOpen());
    EXPECT_EQ(13, Read(*call)) << "Reset keeps the node pointers";

    // Drops the entries of the first Open, of the number's own Close and Open and of the Reset, so
    // that the next comparison sees the function's Close alone.
    calls.clear();
    call->Close();
    EXPECT_EQ((std::vector<std::string>{"text Close", "number Close"}), calls);
    EXPECT_FALSE(call->IsOpen());
    call->Open();
    EXPECT_EQ(13, Read(*call)) << "Open takes the node pointers again";
    // Three reads made three fetches from each argument; Open, Reset and Close fetched nothing.
    EXPECT_EQ(3u, text->m_retrieveCalls);
    EXPECT_EQ(3u, number->m_retrieveCalls);
}

TEST(ScalarFnHolderTest, FetchesEveryArgumentBeforeTestingForNull)
{
    ProbeValue* text = new ProbeValue({TestCell::Null(), TestCell::Text("ab")});
    ProbeValue* number = new ProbeValue({TestCell::Int32(1), TestCell::Null()});
    FnCall<LengthPlusFn> call(TextAndInt(), {text, number});
    call->Open();
    // The rows are (NULL, 1) and ("ab", NULL), so each argument is the NULL one once.
    EXPECT_FALSE(Read(*call));
    EXPECT_FALSE(Read(*call));
    EXPECT_EQ(2u, text->m_retrieveCalls);
    EXPECT_EQ(2u, number->m_retrieveCalls) << "a NULL first argument does not cut the fetch short";
    // The flags are cleared before each fetch: the NULL of the last row is
    // not carried into this one.
    FnCall<LengthPlusFn> again(
        TextAndInt(), {new ProbeValue({TestCell::Null(), TestCell::Text("ab")}), new ProbeValue({TestCell::Int32(5)})});
    again->Open();
    EXPECT_FALSE(Read(*again));
    // The second row is "ab" with 5, which gives 2 + 5 = 7.
    EXPECT_EQ(7, Read(*again));
}

TEST(ScalarFnHolderTest, AnArgumentOfMegabytesArrivesWholeInOneFetch)
{
    const std::string large(4 * 1024 * 1024, 'q');
    ProbeValue* text = new ProbeValue({TestCell::Text(large)});
    // Keeps the offset and size of every request, so a fetch made in pieces would show as more
    // than one entry.
    text->m_recordRequests = true;
    FnCall<LengthPlusFn> call(TextAndInt(), {text, new ProbeValue({TestCell::Int32(0)})});
    call->Open();
    // 4 * 1024 * 1024 is 4194304, which fits an int, and the second argument adds 0.
    EXPECT_EQ(static_cast<int>(large.size()), Read(*call));
    EXPECT_EQ((std::vector<std::pair<int64_t, int64_t>>{{0, ETDataRequest::RETRIEVE_ALL_DATA}}), text->m_requests);
}

TEST(ScalarFnHolderTest, KeepsItsOwnMetadataAndTakesTheListAtOnce)
{
    std::vector<AutoPtr<SqlTypeMetadata>> types = TextAndInt();
    // The view borrows from types, so types has to stay alive until the constructor has run.
    std::vector<SqlTypeMetadata*> view{types[0].Get(), types[1].Get()};
    AutoPtr<ETValueList> list(new ETValueList());
    list->AppendNode(Shared(new ProbeValue({TestCell::Text("xy")})));
    list->AppendNode(Shared(new ProbeValue({TestCell::Int32(40)})));
    LengthPlusFn node(view, std::move(list));
    EXPECT_TRUE(list.IsNull()) << "the caller's holder is empty";

    // The algebraic tree's metadata may go once the node is built.
    const SqlTypeMetadata* const expected = types[0].Get();
    types.clear();
    EXPECT_TRUE(node.FirstRequest().OwnsMetadata());
    // The old metadata is gone by now; its address is compared and never followed.
    EXPECT_NE(expected, node.FirstRequest().GetMetadata());
    EXPECT_EQ(SQL_LONGVARCHAR, node.FirstRequest().GetMetadata()->GetSqlType());
    EXPECT_EQ(ETDataRequest::RETRIEVE_ALL_DATA, node.FirstRequest().GetMaxSize());
    node.Open();
    // "xy" gives 2, plus 40 makes 42, computed with the node's own metadata after the caller's was
    // released.
    EXPECT_EQ(42, Read(node));
}

TEST(ScalarFnHolderTest, AHolderNeverOpenedReleasesItsArguments)
{
    std::vector<std::string> destroyed;
    {
        FnCall<LengthPlusFn> call(TextAndInt(),
                                  {new ProbeValue({}, "text", &destroyed), new ProbeValue({}, "number", &destroyed)});
    }
    // Sorted because the order in which the arguments are destroyed is not part of what is tested.
    std::sort(destroyed.begin(), destroyed.end());
    EXPECT_EQ((std::vector<std::string>{"number", "text"}), destroyed);
}

TEST(ScalarFnHolderTest, ANullaryFunctionHasNoChildrenAndIsAlwaysOpen)
{
    ETNullFn node;
    EXPECT_EQ(0u, node.GetChildCount());
    EXPECT_TRUE(node.IsOpen());
    // With no arguments there is no state to follow, so even Close leaves the node open.
    node.Close();
    EXPECT_TRUE(node.IsOpen());
    node.Reset();
    node.Open();
    EXPECT_TRUE(node.IsOpen());
    // Index 0 is already out of range for a node without children, and it raises an error instead
    // of returning null.
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetChild", "ETree/Value/ETScalarFn", [&] { node.GetChild(0); }));
}
