// IFNULL, NULL, driver-defined functions and the calendar helpers of the
// date functions.
#include "scalar_fn_testing.h"

#include "ExceptionTesting.h"
#include "SQLEngine/DSIExtParameterValue.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETCustomFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarUtils.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETSystemFns.h"

using namespace ETreeTesting;
using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::SqlTypeMetadata;

namespace {

// Two fresh VARCHAR types for a call of two arguments, one per argument in argument order. The
// AutoPtrs own the metadata, so each call under test gets a vector of its own instead of sharing
// one.
std::vector<AutoPtr<SqlTypeMetadata>> TwoTexts()
{
    std::vector<AutoPtr<SqlTypeMetadata>> types;
    types.push_back(MetadataOf(SQL_VARCHAR));
    types.push_back(MetadataOf(SQL_VARCHAR));
    return types;
}

// Reads the next row's result as VARCHAR text, with no value standing for SQL NULL. The default
// size of -1 asks for the whole value in one request; a positive size reads it in pieces of that
// many bytes.
std::optional<std::string> ReadVarChar(ETValueExpr& io_node, int64_t in_pieceSize = -1)
{
    AutoPtr<SqlTypeMetadata> result = MetadataOf(SQL_VARCHAR);
    return ReadText(io_node, *result, in_pieceSize);
}

} // namespace

TEST(IfNullFnTest, ChoosesTheFirstNonNullArgument)
{
    // One cell per retrieval: the second row reads its first argument twice.
    ProbeValue* first = new ProbeValue({TestCell::Null(), TestCell::Text("a"), TestCell::Text("a")});
    ProbeValue* second = new ProbeValue({TestCell::Text("x"), TestCell::Null()});
    FnCall<ETIfNullFn> call(TwoTexts(), {first, second});
    call->Open();
    EXPECT_EQ("x", ReadVarChar(*call));
    // The probe of the first argument took its NULL cell, so this one retrieval is the
    // alternative's value "x". The count must still be 1 after the next row.
    EXPECT_EQ(1u, second->m_retrieveCalls);

    // A non-NULL first argument is read twice (probe, then value) and the
    // alternative not at all.
    first->m_recordRequests = true;
    EXPECT_EQ("a", ReadVarChar(*call));
    EXPECT_EQ(1u, second->m_retrieveCalls);
    // Each recorded pair is offset and size: {0, 0} is the probe, which asks for no bytes, and {0,
    // -1} passes on the caller's request for the whole value.
    EXPECT_EQ((std::vector<std::pair<int64_t, int64_t>>{{0, 0}, {0, -1}}), first->m_requests);
    EXPECT_EQ("ETIfNullFn", call->GetLogString().GetAsUTF8());

    // The value is the second evaluation's: a first argument that changes
    // between them (RAND()) shows it.
    FnCall<ETIfNullFn> changing(TwoTexts(), {new ProbeValue({TestCell::Text("first"), TestCell::Text("second")}),
                                             new ProbeValue({TestCell::Text("x")})});
    changing->Open();
    EXPECT_EQ("second", ReadVarChar(*changing));

    // Both NULL: the alternative's NULL.
    FnCall<ETIfNullFn> nulls(TwoTexts(), {new ProbeValue({TestCell::Null()}), new ProbeValue({TestCell::Null()})});
    nulls->Open();
    EXPECT_FALSE(ReadVarChar(*nulls));
}

TEST(IfNullFnTest, ALongFirstArgumentComesInTheCallersPieces)
{
    // 100 * 1024 is 102400 bytes, exactly 25 pieces of 4096. The alphabet does not divide a piece
    // evenly (4096 = 157 * 26 + 14), so the second piece starts with 'o' and a piece read from a
    // wrong offset shows in the text.
    std::string large(100 * 1024, ' ');
    for (size_t index = 0; index < large.size(); ++index)
    {
        large[index] = static_cast<char>('a' + index % 26);
    }
    // The single cell serves all fifty requests of the read, probes included.
    ProbeValue* first = new ProbeValue({TestCell::Text(large)});
    ProbeValue* second = new ProbeValue({TestCell::Text("never")});
    first->m_recordRequests = true;
    FnCall<ETIfNullFn> call(TwoTexts(), {first, second});
    call->Open();
    EXPECT_EQ(large, ReadVarChar(*call, 4096));
    EXPECT_EQ(0u, second->m_retrieveCalls);
    // 25 pieces, each behind a probe that copies nothing.
    ASSERT_EQ(50u, first->m_requests.size());
    // Probes are the even entries and pieces the odd ones: piece 3 is entry 7, at offset 12288 for
    // 4096 bytes. The probe stays at offset 0 however far the read has come.
    for (size_t piece = 0; piece < 25; ++piece)
    {
        EXPECT_EQ(std::make_pair(int64_t{0}, int64_t{0}), first->m_requests[2 * piece]);
        EXPECT_EQ(std::make_pair(static_cast<int64_t>(piece * 4096), int64_t{4096}), first->m_requests[2 * piece + 1]);
    }
}

TEST(NullFnTest, IsNullOnEveryRow)
{
    // The node has no arguments and is read without being opened.
    ETNullFn node;
    AutoPtr<SqlTypeMetadata> result = MetadataOf(SQL_INTEGER);
    for (int row = 0; row < 3; ++row)
    {
        EXPECT_FALSE(ReadValue<int>(node, *result));
    }
    EXPECT_EQ("ETNullFn", node.GetLogString().GetAsUTF8());
}

namespace {

// A driver function that joins its text inputs in brackets, counting its
// evaluations; it pulls each input through the input's own request.
class JoiningFunction : public DSIExtScalarFunction
{
public:
    // Builds the owned types and the raw view side by side. The view points at the metadata
    // objects, not at the vector's elements, so it stays valid when m_inputs grows.
    explicit JoiningFunction(size_t in_inputs)
    {
        for (size_t index = 0; index < in_inputs; ++index)
        {
            m_inputs.push_back(MetadataOf(SQL_VARCHAR));
            m_inputView.push_back(m_inputs.back().Get());
        }
    }

    // Builds the whole row's text anew and keeps it in m_result, from which RetrieveData serves
    // the pieces. Starting again from "[" drops the row before.
    void Execute(std::vector<DSIExtInputParameterValue>& in_inputs) override
    {
        ++m_executions;
        m_result = "[";
        for (DSIExtInputParameterValue& input : in_inputs)
        {
            ETDataRequest& request = input.GetDataRequest();
            // Clears the NULL flag before the retrieval, so that one set earlier on this buffer is
            // not taken for this row's.
            request.GetSqlData()->SetNull(false);
            input.GetValueExpression()->RetrieveData(request);
            // Pointer and length are taken after RetrieveData, when the buffer holds this row's
            // value. The length bounds the append, so the bytes need no terminator.
            const auto* bytes = static_cast<const char*>(request.GetSqlData()->GetBuffer());
            m_result.append(bytes, request.GetSqlData()->GetLength());
        }
        m_result += "]";
    }
    void GetName(Tavro::Support::tavro_wstring& out_name) override { out_name = Tavro::Support::tavro_wstring("JOIN"); }
    std::vector<SqlTypeMetadata*>& GetInputMetadata() override { return m_inputView; }
    // The result takes the type of the first input, VARCHAR; a function without inputs has no
    // metadata to give and returns null.
    SqlTypeMetadata* GetMetadata() override { return m_inputView.empty() ? nullptr : m_inputView[0]; }
    // Wraps the caller's buffer, offset and size in a request and has it filled from m_result. It
    // evaluates nothing, so Execute must have run for the row first.
    bool RetrieveData(Tavro::Support::SqlData* io_data, int64_t in_offset, int64_t in_maxSize) override
    {
        ETDataRequest request(io_data, in_offset, in_maxSize);
        return request.SatisfyWith(m_result.data(), static_cast<uint32_t>(m_result.size()));
    }
    bool NotifyArgumentMetadata(const std::vector<SqlTypeMetadata*>&, bool) override { return false; }

    // Public so that a test can read it through the raw pointer it keeps beside the shared one.
    size_t m_executions = 0;

private:
    std::vector<AutoPtr<SqlTypeMetadata>> m_inputs;
    std::vector<SqlTypeMetadata*> m_inputView;
    std::string m_result;
};

} // namespace

TEST(CustomFnTest, ExecutesOncePerRowWhenReadInPieces)
{
    JoiningFunction* function = new JoiningFunction(2);
    SharedPtr<DSIExtScalarFunction> shared(function);
    ProbeValue* first = new ProbeValue({TestCell::Text(std::string(3000, 'a')), TestCell::Text("b")});
    ProbeValue* second = new ProbeValue({TestCell::Text("c")});
    AutoPtr<ETValueList> list(new ETValueList());
    list->AppendNode(Shared(first));
    list->AppendNode(Shared(second));
    ETCustomFn node(shared, std::move(list));

    EXPECT_EQ("ETCustomFn: JOIN", node.GetLogString().GetAsUTF8());
    ASSERT_EQ(2u, node.GetChildCount());
    EXPECT_EQ(first, node.GetChild(0));
    EXPECT_FALSE(node.IsOpen());
    node.Open();
    EXPECT_TRUE(node.IsOpen());

    // The result is 3003 bytes, so pieces of 1000 take several fetches, all from the text of a
    // single Execute.
    EXPECT_EQ("[" + std::string(3000, 'a') + "c]", ReadVarChar(node, 1000));
    EXPECT_EQ(1u, function->m_executions) << "pieces after the first only fetch";
    EXPECT_EQ(1u, first->m_retrieveCalls);
    // The next row starts again at offset 0 and executes again: the first input moves on to "b",
    // while the second repeats its one cell "c".
    EXPECT_EQ("[bc]", ReadVarChar(node, 1000));
    EXPECT_EQ(2u, function->m_executions);
    node.Close();
    EXPECT_FALSE(node.IsOpen());
}

TEST(CustomFnTest, AFunctionWithoutArgumentsIsAlwaysOpenAndRunsEveryRow)
{
    JoiningFunction* function = new JoiningFunction(0);
    ETCustomFn node(SharedPtr<DSIExtScalarFunction>(function), AutoPtr<ETValueList>(new ETValueList()));
    EXPECT_EQ(0u, node.GetChildCount());
    EXPECT_TRUE(node.IsOpen());
    EXPECT_EQ("[]", ReadVarChar(node));
    EXPECT_EQ("[]", ReadVarChar(node));
    EXPECT_EQ(2u, function->m_executions);
}

namespace {

// The proleptic Gregorian calendar by its days since 1970-01-01 (a Thursday),
// over astronomical years (0 is the year before 1, -1 the one before it).
long long DaysFromCivil(long long in_year, unsigned in_month, unsigned in_day)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the year's end, where it shifts no other month.
    in_year -= (in_month <= 2) ? 1 : 0;
    // Rounds down for negative years too, since C++ division truncates toward zero: year -1 gives
    // (-1 - 399) / 400 = -1, which leaves yearOfEra at 399 instead of negative.
    const long long era = (in_year >= 0 ? in_year : in_year - 399) / 400;
    const long long yearOfEra = in_year - era * 400;
    // March becomes month 0 and February 11; the unsigned sum wraps back into range when -3 is
    // added. (153 * m + 2) / 5 gives the days before month m: 0 for March, 31 for April, 61 for
    // May.
    const long long dayOfYear = (153 * (in_month + (in_month > 2 ? -3 : 9)) + 2) / 5 + in_day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 400 Gregorian years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01,
    // which therefore comes out as 0.
    return era * 146097 + dayOfEra - 719468;
}

// Years below 1 are counted as the typed dates count them: -1 is the year
// before 1, astronomical 0.
long long Astronomical(int in_year)
{
    // Year -1 becomes 0 and -2 becomes -1, while 1 stays 1. Year 0 also gives 1, so the test's
    // year 0 is expected to match year 1.
    return (in_year < 1) ? in_year + 1 : in_year;
}

} // namespace

TEST(ScalarUtilsTest, MatchesTheProlepticCalendarOnEveryDay)
{
    size_t days = 0;
    for (int year = -100; year <= 2100; ++year)
    {
        const long long astronomical = Astronomical(year);
        const long long newYear = DaysFromCivil(astronomical, 1, 1);
        const long long yearLength = DaysFromCivil(astronomical + 1, 1, 1) - newYear;
        for (long long day = 0; day < yearLength; ++day)
        {
            // The month and day of the year's day-th day, found by the plain
            // calendar.
            unsigned month = 12;
            // Searches back from December to the month that begins on or before the day. It stops
            // at January at the latest, as newYear + day is never before newYear.
            while (DaysFromCivil(astronomical, month, 1) > newYear + day)
            {
                --month;
            }
            const unsigned dayOfMonth =
                static_cast<unsigned>(newYear + day - DaysFromCivil(astronomical, month, 1) + 1);
            const auto y = static_cast<int16_t>(year);
            const auto m = static_cast<uint16_t>(month);
            const auto d = static_cast<uint16_t>(dayOfMonth);
            // Sunday is 0; day 0 was a Thursday, hence the 4. The second modulo lifts negative
            // remainders: day -10 gives -6, then 1, a Monday.
            const long long weekday = ((newYear + day + 4) % 7 + 7) % 7;
            ASSERT_EQ(day + 1, ETScalarUtils::CalculateDayOfYear(y, m, d)) << year << "-" << month << "-" << dayOfMonth;
            ASSERT_EQ(weekday, ETScalarUtils::CalculateDayOfWeek(y, m, d)) << year << "-" << month << "-" << dayOfMonth;
            ++days;
        }
    }
    // 2201 years of at least 365 days make 803365 or more, so this fails if the loops skipped a
    // part of the span.
    EXPECT_LT(800000u, days);

    EXPECT_EQ(1, ETScalarUtils::CalculateDayOfWeek(2024, 1, 1));
    EXPECT_EQ(3, ETScalarUtils::CalculateDayOfWeek(2000, 3, 1));
    // March 1 is day 31 + 29 + 1 = 61 in 2000, divisible by 400, but day 60 in 1900, a century
    // year without a leap day.
    EXPECT_EQ(61, ETScalarUtils::CalculateDayOfYear(2000, 3, 1));
    EXPECT_EQ(60, ETScalarUtils::CalculateDayOfYear(1900, 3, 1));
    // Year -1 is a leap year, year -2 is not.
    EXPECT_EQ(61, ETScalarUtils::CalculateDayOfYear(-1, 3, 1));
    EXPECT_EQ(60, ETScalarUtils::CalculateDayOfYear(-2, 3, 1));
}

TEST(ScalarUtilsTest, AMonthOutsideTheYearIsRefused)
{
    // The values just outside 1 to 12 on either side, and the largest the parameter's type holds.
    // Year and day are valid, so the month alone causes the refusal.
    for (const uint16_t month : {0, 13, 65535})
    {
        EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Value/ScalarFunctions/ETScalarUtils", [&] {
            ETScalarUtils::CalculateDayOfYear(2024, month, 1);
        })) << month;
        EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Value/ScalarFunctions/ETScalarUtils", [&] {
            ETScalarUtils::CalculateDayOfWeek(2024, month, 1);
        })) << month;
    }
}
