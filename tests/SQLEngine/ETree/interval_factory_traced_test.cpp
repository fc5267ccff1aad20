// A refusal of the interval factories is traced under the public factory's
// name, not its helper's. Runs in its own process with "HK7FZ=1f:<file>" (see
// CMakeLists.txt): the setting is read once at load.
#include "SQLEngine/ETree/Value/ETArithmeticExprFactory.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include "ProbeValue.h"
#include "TraceFileTesting.h"
#include "etree_testing.h"

#include "Tools/trace.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <string>

using namespace Tavro::SQLEngine;
using namespace ETreeTesting;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::SqlTypeMetadata;

namespace {

// The trace lines written by in_call.
template <class Call>
std::string TracedLinesOf(Call in_call)
{
    // The file is shared by the whole process, so its length before the call marks where this
    // call's lines begin; without that cut, lines traced earlier would satisfy the searches of a
    // later case.
    const std::string path = FerrowTest::TraceFilePath();
    const size_t start = FerrowTest::ReadFileFrom(path).size();
    // A call that raises nothing fails here but does not stop the test; the text traced so far is
    // still returned for the caller's own checks.
    EXPECT_NE("", FerrowTest::RaisedErrorText(in_call));
    return FerrowTest::ReadFileFrom(path).substr(start);
}

TEST(IntervalFactoryTracedTest, RefusalsNameTheFactory)
{
    // Without tracing no lines would be written and the later searches would fail for the wrong
    // reason, so the test stops here.
    ASSERT_TRUE(tavro_trace_on()) << "run with HK7FZ=1f:<file>";
    AutoPtr<SqlTypeMetadata> yearMonth = MetadataOf(SQL_INTERVAL_YEAR_TO_MONTH);
    AutoPtr<SqlTypeMetadata> second = MetadataOf(SQL_INTERVAL_SECOND);
    AutoPtr<SqlTypeMetadata> text = MetadataOf(SQL_VARCHAR);
    SharedPtr<ETValueExpr> left(new ProbeValue({TestCell::Null()}));
    SharedPtr<ETValueExpr> right(new ProbeValue({TestCell::Null()}));

    // A year-month interval divided by a VARCHAR is refused for its operand types, which is why
    // the trace must show the SQL error.
    std::string lines = TracedLinesOf([&] {
        MakeNewIntervalExpression<Tavro::Support::TDWYearMonthInterval>(SE_ARITH_DIVISION, yearMonth.Get(), left,
                                                                         text.Get(), right);
    });
    EXPECT_NE(std::string::npos, lines.find("MakeNewIntervalExpression")) << lines;
    EXPECT_NE(std::string::npos, lines.find("Throwing: Impl::MakeSqlError(SE_ERR_INVALID_BINARY_ARITH_TYPE")) << lines;
    // This is the check that matters most: the helper's name must be absent, not merely
    // accompanied by the factory's.
    EXPECT_EQ(std::string::npos, lines.find("RefuseIntervalOperands")) << lines;

    // The other factory is refused for its expression type, so the trace shows an invalid argument
    // instead of a SQL error.
    lines = TracedLinesOf([&] {
        MakeNewIntervalSecondsExpression<Tavro::Support::TDWSecondInterval>(static_cast<SEArithmeticExprType>(5),
                                                                            second.Get(), left, text.Get(), right);
    });
    EXPECT_NE(std::string::npos, lines.find("MakeNewIntervalSecondsExpression")) << lines;
    EXPECT_NE(std::string::npos, lines.find("Throwing: Impl::MakeInvalidArgument")) << lines;
}

} // namespace
