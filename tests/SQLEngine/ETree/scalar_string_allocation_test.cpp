// The narrow forms of LEFT, SUBSTRING, LENGTH and LOCATE evaluate row after
// row without touching the heap: they read a view of the argument holder's
// bytes and deliver a view of it.
#include "ArrayColumnValue.h"
#include "scalar_string_testing.h"

#include "SQLEngine/ETree/Value/ScalarFunctions/ETStringFns.h"

#include "AllocationCounting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ETreeTesting;
using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SqlTypeMetadata;

namespace {

const size_t ROWS = 1000;

std::vector<std::string> Texts()
{
    std::vector<std::string> texts;
    for (size_t row = 0; row < ROWS; ++row)
    {
        std::string text(100, 'a');
        text[row % 100] = 'b';
        texts.push_back(text);
    }
    return texts;
}

// Reads the node once per row into one request of the result type, after a
// first row that sizes the holders, and answers the allocations of the other
// rows; the sum of lengths or values shows the rows were read.
long AllocationsOverRows(ETValueExpr& io_node, SqlTypeMetadata& in_result, size_t& io_row, uint64_t& out_sum)
{
    ETDataRequest request(&in_result, false);
    request.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    const bool isText = in_result.IsAnyCharacterType();
    const auto readRow = [&] {
        request.GetSqlData()->SetNull(false);
        io_node.RetrieveData(request);
        out_sum += isText ? request.GetSqlData()->GetLength()
                          : static_cast<uint64_t>(*static_cast<const int*>(request.GetSqlData()->GetBuffer()));
    };
    io_row = 0;
    readRow();
    const FerrowTest::AllocationProbe probe;
    for (io_row = 1; io_row < ROWS; ++io_row)
    {
        readRow();
    }
    return probe.Count();
}

// A node of class Fn over the rows' text and constant further arguments.
template <class Fn>
AutoPtr<Fn> OverRows(const std::vector<std::string>& in_texts, const size_t& in_row, std::vector<Arg> in_more,
                     CallArguments& io_arguments)
{
    io_arguments.m_list.Attach(new ETValueList());
    io_arguments.m_list->AppendNode(Shared(new TextValue(in_texts, in_row)));
    for (const Arg& arg : in_more)
    {
        io_arguments.m_list->AppendNode(Shared(arg.IsText() ? static_cast<ETValueExpr*>(new TextValue(arg.m_text))
                                                            : new ConstantValue<int>(arg.m_value)));
    }
    return MakeFn<Fn>(io_arguments);
}

} // namespace

TEST(ScalarStringAllocationTest, NarrowLeftSubstringLengthAndLocateAllocateNothingPerRow)
{
    const std::vector<std::string> texts = Texts();
    size_t row = 0;
    AutoPtr<SqlTypeMetadata> text = TextType(TextForm::NARROW);
    AutoPtr<SqlTypeMetadata> integer = MetadataOf(SQL_INTEGER);
    uint64_t sum = 0;

    CallArguments leftArgs({Text(""), Int(0)}, TextForm::NARROW);
    AutoPtr<ETLeftFn<std::string>> left = OverRows<ETLeftFn<std::string>>(texts, row, {Int(40)}, leftArgs);
    EXPECT_EQ(0, AllocationsOverRows(*left, *text, row, sum)) << "LEFT(x, 40)";
    EXPECT_EQ(40u * ROWS, sum);

    sum = 0;
    CallArguments substringArgs({Text(""), Int(0), Int(0)}, TextForm::NARROW);
    AutoPtr<ETSubstring3Fn<std::string>> substring =
        OverRows<ETSubstring3Fn<std::string>>(texts, row, {Int(10), Int(50)}, substringArgs);
    EXPECT_EQ(0, AllocationsOverRows(*substring, *text, row, sum)) << "SUBSTRING(x, 10, 50)";
    EXPECT_EQ(50u * ROWS, sum);

    sum = 0;
    CallArguments lengthArgs({Text("")}, TextForm::NARROW);
    AutoPtr<ETLengthFn<std::string>> length = OverRows<ETLengthFn<std::string>>(texts, row, {}, lengthArgs);
    EXPECT_EQ(0, AllocationsOverRows(*length, *integer, row, sum)) << "LENGTH(x)";
    EXPECT_EQ(100u * ROWS, sum);

    sum = 0;
    CallArguments locateArgs({Text(""), Text("")}, TextForm::NARROW);
    // LOCATE(search, text): the row's text is the second argument here.
    locateArgs.m_list.Attach(new ETValueList());
    locateArgs.m_list->AppendNode(Shared(new TextValue("b")));
    locateArgs.m_list->AppendNode(Shared(new TextValue(texts, row)));
    AutoPtr<ETLocate2Fn<std::string>> locate = MakeFn<ETLocate2Fn<std::string>>(locateArgs);
    EXPECT_EQ(0, AllocationsOverRows(*locate, *integer, row, sum)) << "LOCATE('b', x)";
    EXPECT_NE(0u, sum);
}
