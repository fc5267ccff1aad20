// The scalar function factory over algebraic calls built directly: the class
// built for every function identifier and every typed form, the errors with
// their parameters, and the argument list released on every refusal.
#include "engine_testing.h"
#include "etree_testing.h"
#include "scalar_fn_testing.h"

#include "ExceptionTesting.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/ETree/Value/ETScalarFnFactory.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETAbsFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETByteStringFns.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETCeilingFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETDateTimeFns.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETDoubleFns.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETExtractFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETFloorFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETModFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETPiFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETPowerFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETRandFns.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETRoundFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETSignFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETStringFns.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETSystemFns.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETTruncateFn.h"
#include "SQLEngine/SESqlEngineException.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

using namespace Tavro::SQLEngine;
using namespace ETreeTesting;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::tavro_wstring;
using Tavro::Support::TDWExactNumericType;

namespace {

// Rows that describe a scalar call are turned into an algebraic call with literal arguments, and
// the factory gets that call together with a list of probe nodes. Accepted calls are judged by the
// exact dynamic type of the returned node, refused ones by the error text or exception type and by
// how many probes were destroyed. Helper templates produce the rows for families that have one
// class per numeric or character type. The engine behind the context and the destruction log
// belong to the fixture, so the log has to be emptied before a destruction count is taken. Nothing
// here evaluates a node.
struct TypeCode
{
    int16_t m_code;
    bool m_isUnsigned = false;
};

// One call: the identifier, the result type, the expected argument types,
// the text of the first argument's literal and whether it is wide, and the
// class the factory must build.
struct Row
{
    // Selects the function. The name given to the call is chosen separately, so the two need not
    // agree.
    SEScalarFnID m_id;
    // Decides the form for the numeric functions and for those character functions whose rows vary
    // the result.
    TypeCode m_result;
    // Its size also sets how many literals and probes are made, so an empty list gives a call
    // without arguments.
    std::vector<int16_t> m_arguments;
    // ExpectClasses dereferences this, so it must be set for every row passed there. Rows that go
    // straight to Make or Refusal may leave it null, because neither reads it.
    const std::type_info* m_class;
    // The SQL quotes are part of the text. EXTRACT receives its field word this way, as in 'year',
    // while the error text shows the word without them.
    const char* m_firstLiteral = "'x'";
    // Describes the literal itself and is independent of the first code in m_arguments; the LENGTH
    // rows depend on the two being able to differ.
    bool m_isFirstWide = false;
};

using Narrow = std::string;
using Wide = tavro_wstring;

// GoogleTest constructs a new fixture for each test, so neither the engine nor the log carries
// over from one test to another. Within a test both are shared by every call made.
class ScalarFnFactoryTest : public FerrowTest::EngineTest
{
protected:
    // Creates the engine on the first call and answers the same context afterwards, so a table of
    // many rows sets up one engine. The pointer is borrowed from the engine and must not be kept
    // beyond the fixture.
    DSIExtDataEngineContext* Context()
    {
        if (!m_engine)
        {
            m_engine = Engine();
            // The context has to be created before GetSharedContext is asked for it below; doing
            // it in this branch keeps it to once per engine.
            m_engine->CreateContext();
        }
        return m_engine->GetSharedContext().Get();
    }

    // The algebraic call of the row, with literal arguments.
    SharedPtr<AEScalarFn> CallOf(const Row& in_row)
    {
        // Builds two parallel lists, the argument expressions and their expected types, with one
        // entry in each per code of the row. They are filled in the same loop so that position n
        // means the same argument in both.
        AutoPtr<AEValueList> expressions(new AEValueList());
        std::vector<SqlTypeMetadata*> expected;
        for (size_t index = 0; index < in_row.m_arguments.size(); ++index)
        {
            // Only the first argument can vary in text and width, as that is where EXTRACT has its
            // word and LENGTH its deciding expression. Later arguments are the narrow literal 'x'.
            const bool first = 0 == index;
            // Every argument is a character literal, even where the row declares SQL_INTEGER or a
            // timestamp. The declared type travels only in the expected list, which lets a test
            // set the expression and the metadata against each other.
            expressions->AddNode(SharedPtr<AEValueExpr>(
                new AELiteral(PS_LT_CHAR_STR, tavro_wstring(first ? in_row.m_firstLiteral : "'x'"),
                              first && in_row.m_isFirstWide, true)));
            // Detach keeps the metadata alive past this statement; the temporary AutoPtr would
            // otherwise destroy it and leave a dangling pointer in the list.
            expected.push_back(MetadataOf(in_row.m_arguments[index]).Detach());
        }
        return SharedPtr<AEScalarFn>(new AEScalarFn(SEGetStringForScalarFnOrEmpty(in_row.m_id), in_row.m_id,
                                                    MetadataOf(in_row.m_result.m_code, in_row.m_result.m_isUnsigned),
                                                    AutoPtr<Tavro::DSI::DSIColumnMetadata>(), std::move(expressions),
                                                    expected));
    }

    static tavro_wstring SEGetStringForScalarFnOrEmpty(SEScalarFnID in_id)
    {
        // Calls other than EXTRACT are all named F. The refusal of POWER still ends in POWER,
        // which shows that the name in that message is not taken from the call.
        return (SE_FN_EXTRACT == in_id) ? tavro_wstring("EXTRACT") : tavro_wstring("F");
    }

    // The factory over the row's call and one probe per argument; the probes
    // log their destruction.
    SharedPtr<ETScalarFn> Make(const Row& in_row)
    {
        // This local is the fixture's only hold on the call, so the call may be gone once Make
        // returns. Callers therefore look at the node's type, and for EXTRACT its field, but do
        // not retrieve values from it.
        SharedPtr<AEScalarFn> call = CallOf(in_row);
        AutoPtr<ETValueList> arguments(new ETValueList());
        for (size_t index = 0; index < in_row.m_arguments.size(); ++index)
        {
            // The probe keeps the address of m_destroyed and writes to it when it dies, so the log
            // must outlive the nodes. The names argument 0, argument 1 and so on tell the entries
            // apart.
            arguments->AppendNode(
                Shared(new ProbeValue({TestCell::Null()}, "argument " + std::to_string(index), &m_destroyed)));
        }
        // Ownership of the list moves into the factory with this call. When the factory throws, no
        // reference to the probes is left here, so an entry missing from the log means that
        // something still holds an argument.
        return ETScalarFnFactory::MakeNewScalarFn(call.Get(), Context(), std::move(arguments));
    }

    // "key|parameter..." of the refusal, after checking that every argument
    // node was released.
    std::string Refusal(const Row& in_row)
    {
        // Probes from earlier calls in the same test have logged here too. Two refusals of one
        // argument each would otherwise leave two entries where one is expected.
        m_destroyed.clear();
        // A call that was accepted would also log its probes, because the returned node is dropped
        // at once. The count therefore says something about a refusal only together with the text:
        // without an exception the text is empty and the caller's comparison fails.
        const std::string text = FerrowTest::RaisedErrorText([&] { Make(in_row); });
        EXPECT_EQ(in_row.m_arguments.size(), m_destroyed.size()) << text;
        // Drops what stands before the first bar, so that a text of the shape
        // prefix|InvalidExtractType|SQL_INTERVAL_DAY|YEAR comes back starting at
        // InvalidExtractType. A text without a bar is returned whole, which keeps an unexpected
        // message visible in the failure.
        const size_t bar = text.find('|');
        return (std::string::npos == bar) ? text : text.substr(bar + 1);
    }

    // Checks the rows in order. A refusal or a null node ends this call of the helper at that row,
    // since ASSERT returns from the function, while a wrong class is recorded and the next row
    // still runs. The calling test goes on in either case.
    void ExpectClasses(const std::vector<Row>& in_rows)
    {
        for (const Row& row : in_rows)
        {
            // Declared outside the lambda so that the node survives it, and inside the loop so
            // that it is released before the next row.
            SharedPtr<ETScalarFn> node;
            // Catching the refusal as text lets the failure name the function and result type; an
            // exception leaving the helper would lose the row.
            const std::string refusal = FerrowTest::RaisedErrorText([&] { node = Make(row); });
            ASSERT_EQ("", refusal) << "function " << row.m_id << " result " << row.m_result.m_code;
            // The node is dereferenced for typeid next, so a null result has to stop here.
            ASSERT_TRUE(node.Get()) << row.m_id;
            // Applied to a polymorphic object, typeid gives the dynamic type, and the comparison
            // is exact: a class derived from the expected one does not match.
            EXPECT_EQ(*row.m_class, typeid(*node))
                << "function " << row.m_id << " result " << row.m_result.m_code << ": " << typeid(*node).name();
        }
    }

    // Filled by the probes through the pointer that Make hands them. Being declared before
    // m_engine, it is destroyed after it.
    std::vector<std::string> m_destroyed;
    // Empty until Context is first called.
    std::unique_ptr<FerrowTest::MemoryDataEngine> m_engine;
};

// The eleven forms of a numeric function, by the result's TDWType.
template <template <class> class Fn>
std::vector<Row> NumericRows(SEScalarFnID in_id, size_t in_arity)
{
    // Thirteen result types lead to eleven classes: SQL_NUMERIC and SQL_DECIMAL share the exact
    // form, and SQL_FLOAT and SQL_DOUBLE share the double form. SQL_REAL is the one that maps to
    // float.
    const struct
    {
        TypeCode m_type;
        const std::type_info* m_class;
    } forms[] = {
        {{SQL_NUMERIC}, &typeid(Fn<TDWExactNumericType>)},
        {{SQL_DECIMAL}, &typeid(Fn<TDWExactNumericType>)},
        {{SQL_TINYINT}, &typeid(Fn<signed char>)},
        {{SQL_TINYINT, true}, &typeid(Fn<unsigned char>)},
        {{SQL_SMALLINT}, &typeid(Fn<short>)},
        {{SQL_SMALLINT, true}, &typeid(Fn<unsigned short>)},
        {{SQL_INTEGER}, &typeid(Fn<int>)},
        {{SQL_INTEGER, true}, &typeid(Fn<unsigned int>)},
        {{SQL_BIGINT}, &typeid(Fn<long long>)},
        {{SQL_BIGINT, true}, &typeid(Fn<unsigned long long>)},
        {{SQL_REAL}, &typeid(Fn<float>)},
        {{SQL_FLOAT}, &typeid(Fn<double>)},
        {{SQL_DOUBLE}, &typeid(Fn<double>)},
    };
    std::vector<Row> rows;
    for (const auto& form : forms)
    {
        // The arguments repeat the code but not the unsigned flag. For MOD with an unsigned
        // SQL_TINYINT result both arguments are plain SQL_TINYINT, yet Fn<unsigned char> is
        // expected, so the result alone must decide.
        rows.push_back(Row{in_id, form.m_type, std::vector<int16_t>(in_arity, form.m_type.m_code), form.m_class});
    }
    return rows;
}

// A character function chosen by its result (or arg 0), in every character
// type.
template <template <class> class Fn>
std::vector<Row> CharacterRows(SEScalarFnID in_id, std::vector<int16_t> in_arguments, bool in_byFirstArgument)
{
    // Yields six rows, three narrow and three wide. The varying code goes into the result or into
    // the first argument, and the other one stays fixed, so a factory that looked at the wrong one
    // would fail on part of the rows.
    std::vector<Row> rows;
    for (const int16_t code : {SQL_CHAR, SQL_VARCHAR, SQL_LONGVARCHAR, SQL_WCHAR, SQL_WVARCHAR, SQL_WLONGVARCHAR})
    {
        const bool wide = (SQL_WCHAR == code) || (SQL_WVARCHAR == code) || (SQL_WLONGVARCHAR == code);
        // When the result decides, the arguments stay as passed: LEFT with result SQL_WVARCHAR
        // keeps a SQL_VARCHAR argument and must still build the wide form. The cast to int16_t
        // keeps both branches of the conditional in that type; with a plain int the braces would
        // reject the narrowing.
        Row row{in_id,
                {in_byFirstArgument ? int16_t(SQL_INTEGER) : code},
                in_arguments,
                wide ? &typeid(Fn<Wide>) : &typeid(Fn<Narrow>)};
        if (in_byFirstArgument)
        {
            // Needs at least one entry in in_arguments. The row holds its own copy of the list, so
            // the overwrite does not reach the following rows.
            row.m_arguments[0] = code;
        }
        rows.push_back(row);
    }
    return rows;
}

const int16_t TS = SQL_TYPE_TIMESTAMP;

// Covers the functions whose class does not depend on a character or numeric form, and POWER,
// whose template argument follows its second argument: SQL_INTEGER gives ETPowerFn<int> and
// SQL_DOUBLE gives ETPowerFn<double>.
TEST_F(ScalarFnFactoryTest, EveryFixedFunctionBuildsItsClass)
{
    // Some identifiers share a class and similar ones do not: CURDATE and CURRENT_DATE both build
    // ETCurDateFn, whereas NOW and CURRENT_TIMESTAMP build different classes. CONCAT and SPACE
    // appear with a narrow and a wide result to show that the class stays the same.
    ExpectClasses({
        {SE_FN_CHAR, {SQL_VARCHAR}, {SQL_INTEGER}, &typeid(ETCharFn)},
        {SE_FN_CONCAT, {SQL_VARCHAR}, {SQL_VARCHAR, SQL_VARCHAR}, &typeid(ETConcatFn)},
        {SE_FN_CONCAT, {SQL_WVARCHAR}, {SQL_WVARCHAR, SQL_WVARCHAR}, &typeid(ETConcatFn)},
        {SE_FN_REPEAT, {SQL_VARCHAR}, {SQL_VARCHAR, SQL_INTEGER}, &typeid(ETRepeatFn)},
        {SE_FN_SPACE, {SQL_VARCHAR}, {SQL_INTEGER}, &typeid(ETSpaceFn)},
        {SE_FN_SPACE, {SQL_WVARCHAR}, {SQL_INTEGER}, &typeid(ETSpaceFn)},
        {SE_FN_CURDATE, {SQL_TYPE_DATE}, {}, &typeid(ETCurDateFn)},
        {SE_FN_CURRENT_DATE, {SQL_TYPE_DATE}, {}, &typeid(ETCurDateFn)},
        {SE_FN_CURTIME, {SQL_TYPE_TIME}, {}, &typeid(ETCurTimeFn)},
        {SE_FN_CURRENT_TIME, {SQL_TYPE_TIME}, {}, &typeid(ETCurTimeFn)},
        {SE_FN_CURRENT_TIME1, {SQL_TYPE_TIME}, {SQL_INTEGER}, &typeid(ETCurrentTime1Fn)},
        {SE_FN_CURRENT_TIMESTAMP, {TS}, {}, &typeid(ETCurTimestampFn)},
        {SE_FN_CURRENT_TIMESTAMP1, {TS}, {SQL_INTEGER}, &typeid(ETCurTimestamp1Fn)},
        {SE_FN_NOW, {TS}, {}, &typeid(ETNowFn)},
        {SE_FN_DAYNAME, {SQL_WVARCHAR}, {TS}, &typeid(ETDayNameFn)},
        {SE_FN_DAYOFMONTH, {SQL_INTEGER}, {TS}, &typeid(ETDayOfMonthFn)},
        {SE_FN_DAYOFWEEK, {SQL_INTEGER}, {TS}, &typeid(ETDayOfWeekFn)},
        {SE_FN_DAYOFYEAR, {SQL_INTEGER}, {TS}, &typeid(ETDayOfYearFn)},
        {SE_FN_HOUR, {SQL_INTEGER}, {TS}, &typeid(ETHourFn)},
        {SE_FN_MINUTE, {SQL_INTEGER}, {TS}, &typeid(ETMinuteFn)},
        {SE_FN_MONTH, {SQL_INTEGER}, {TS}, &typeid(ETMonthFn)},
        {SE_FN_MONTHNAME, {SQL_WVARCHAR}, {TS}, &typeid(ETMonthNameFn)},
        {SE_FN_QUARTER, {SQL_INTEGER}, {TS}, &typeid(ETQuarterFn)},
        {SE_FN_SECOND, {SQL_INTEGER}, {TS}, &typeid(ETSecondFn)},
        {SE_FN_TIMESTAMPADD, {TS}, {SQL_VARCHAR, SQL_BIGINT, TS}, &typeid(ETTimestampAddFn)},
        {SE_FN_TIMESTAMPDIFF, {SQL_BIGINT}, {SQL_VARCHAR, TS, TS}, &typeid(ETTimestampDiffFn)},
        {SE_FN_WEEK, {SQL_INTEGER}, {TS}, &typeid(ETWeekFn)},
        {SE_FN_WEEK_ISO, {SQL_INTEGER}, {TS}, &typeid(ETWeekIsoFn)},
        {SE_FN_YEAR, {SQL_INTEGER}, {TS}, &typeid(ETYearFn)},
        {SE_FN_ACOS, {SQL_DOUBLE}, {SQL_DOUBLE}, &typeid(ETACosFn)},
        {SE_FN_ASIN, {SQL_DOUBLE}, {SQL_DOUBLE}, &typeid(ETASinFn)},
        {SE_FN_ATAN, {SQL_DOUBLE}, {SQL_DOUBLE}, &typeid(ETATanFn)},
        {SE_FN_ATAN2, {SQL_DOUBLE}, {SQL_DOUBLE, SQL_DOUBLE}, &typeid(ETATan2Fn)},
        {SE_FN_COS, {SQL_DOUBLE}, {SQL_DOUBLE}, &typeid(ETCosFn)},
        {SE_FN_COT, {SQL_DOUBLE}, {SQL_DOUBLE}, &typeid(ETCotFn)},
        {SE_FN_DEGREES, {SQL_DOUBLE}, {SQL_DOUBLE}, &typeid(ETDegreesFn)},
        {SE_FN_EXP, {SQL_DOUBLE}, {SQL_DOUBLE}, &typeid(ETExpFn)},
        {SE_FN_LOG, {SQL_DOUBLE}, {SQL_DOUBLE}, &typeid(ETLogFn)},
        {SE_FN_LOG10, {SQL_DOUBLE}, {SQL_DOUBLE}, &typeid(ETLog10Fn)},
        {SE_FN_PI, {SQL_DOUBLE}, {}, &typeid(ETPiFn)},
        {SE_FN_POWER, {SQL_DOUBLE}, {SQL_DOUBLE, SQL_INTEGER}, &typeid(ETPowerFn<int>)},
        {SE_FN_POWER, {SQL_DOUBLE}, {SQL_DOUBLE, SQL_DOUBLE}, &typeid(ETPowerFn<double>)},
        {SE_FN_RADIANS, {SQL_DOUBLE}, {SQL_DOUBLE}, &typeid(ETRadiansFn)},
        {SE_FN_RAND0, {SQL_DOUBLE}, {}, &typeid(ETRand0Fn)},
        {SE_FN_RAND1, {SQL_DOUBLE}, {SQL_INTEGER}, &typeid(ETRand1Fn)},
        {SE_FN_SIN, {SQL_DOUBLE}, {SQL_DOUBLE}, &typeid(ETSinFn)},
        {SE_FN_SQRT, {SQL_DOUBLE}, {SQL_DOUBLE}, &typeid(ETSqrtFn)},
        {SE_FN_TAN, {SQL_DOUBLE}, {SQL_DOUBLE}, &typeid(ETTanFn)},
        {SE_FN_DATABASE, {SQL_WVARCHAR}, {}, &typeid(ETDatabaseFn)},
        {SE_FN_IFNULL, {SQL_INTEGER}, {SQL_INTEGER, SQL_INTEGER}, &typeid(ETIfNullFn)},
        {SE_FN_NULL, {SQL_INTEGER}, {}, &typeid(ETNullFn)},
        {SE_FN_USER, {SQL_WVARCHAR}, {}, &typeid(ETUserFn)},
        // A function without arguments builds its node from a list it does
        // not take.
        {SE_FN_PI, {SQL_DOUBLE}, {SQL_DOUBLE}, &typeid(ETPiFn)},
    });
}

TEST_F(ScalarFnFactoryTest, CharacterFunctionsTakeTheFormOfTheirDecidingType)
{
    // The leading SQL_VARCHAR is replaced row by row for the functions decided by their first
    // argument and stays in place for those decided by the result.
    const std::vector<int16_t> one = {SQL_VARCHAR};
    const std::vector<int16_t> withInt = {SQL_VARCHAR, SQL_INTEGER};
    const std::vector<int16_t> two = {SQL_VARCHAR, SQL_VARCHAR};
    ExpectClasses(CharacterRows<ETAsciiFn>(SE_FN_ASCII, one, true));
    ExpectClasses(CharacterRows<ETLocate2Fn>(SE_FN_LOCATE2, two, true));
    ExpectClasses(CharacterRows<ETLocate3Fn>(SE_FN_LOCATE3, {SQL_VARCHAR, SQL_VARCHAR, SQL_INTEGER}, true));
    // These rows carry the result SQL_INTEGER, so a form picked from the result could not produce
    // the narrow and wide classes expected here.
    ExpectClasses(CharacterRows<ETSoundExFn>(SE_FN_SOUNDEX, one, true));
    // From here on the result decides. LCASE and LOWER must lead to the same template, as must
    // UCASE and UPPER further down.
    ExpectClasses(CharacterRows<ETLCaseFn>(SE_FN_LCASE, one, false));
    ExpectClasses(CharacterRows<ETLCaseFn>(SE_FN_LOWER, one, false));
    ExpectClasses(CharacterRows<ETUCaseFn>(SE_FN_UCASE, one, false));
    ExpectClasses(CharacterRows<ETUCaseFn>(SE_FN_UPPER, one, false));
    ExpectClasses(CharacterRows<ETLeftFn>(SE_FN_LEFT, withInt, false));
    ExpectClasses(CharacterRows<ETRightFn>(SE_FN_RIGHT, withInt, false));
    ExpectClasses(CharacterRows<ETLTrimFn>(SE_FN_LTRIM, one, false));
    ExpectClasses(CharacterRows<ETRTrimFn>(SE_FN_RTRIM, one, false));
    ExpectClasses(CharacterRows<ETReplaceFn>(SE_FN_REPLACE, {SQL_VARCHAR, SQL_VARCHAR, SQL_VARCHAR}, false));
    ExpectClasses(CharacterRows<ETSubstring2Fn>(SE_FN_SUBSTRING2, withInt, false));
    ExpectClasses(CharacterRows<ETSubstring3Fn>(SE_FN_SUBSTRING3, {SQL_VARCHAR, SQL_INTEGER, SQL_INTEGER}, false));
    // INSERT by the result's narrow flag, LENGTH by its argument expression's:
    // anything else is wide, never an error.
    const std::vector<int16_t> insert = {SQL_VARCHAR, SQL_INTEGER, SQL_INTEGER, SQL_VARCHAR};
    // The two LENGTH rows contradict themselves on purpose: a narrow literal declared SQL_WVARCHAR
    // must give the narrow form, and a wide literal declared SQL_VARCHAR the wide one. Bringing
    // literal and type into line would stop them from telling the two sources apart.
    ExpectClasses({
        {SE_FN_INSERT, {SQL_LONGVARCHAR}, insert, &typeid(ETInsertFn<Narrow>)},
        {SE_FN_INSERT, {SQL_WVARCHAR}, insert, &typeid(ETInsertFn<Wide>)},
        {SE_FN_INSERT, {SQL_INTEGER}, insert, &typeid(ETInsertFn<Wide>)},
        {SE_FN_LENGTH, {SQL_INTEGER}, {SQL_WVARCHAR}, &typeid(ETLengthFn<Narrow>), "'x'", false},
        {SE_FN_LENGTH, {SQL_INTEGER}, {SQL_VARCHAR}, &typeid(ETLengthFn<Wide>), "'x'", true},
    });
}

TEST_F(ScalarFnFactoryTest, NumericFunctionsTakeTheFormOfTheirResult)
{
    ExpectClasses(NumericRows<ETAbsFn>(SE_FN_ABS, 1));
    ExpectClasses(NumericRows<ETCeilingFn>(SE_FN_CEILING, 1));
    ExpectClasses(NumericRows<ETFloorFn>(SE_FN_FLOOR, 1));
    // With arity 2 the second argument has the result's type as well, so ROUND to SQL_DOUBLE is
    // given a SQL_DOUBLE digit count. The form must come out the same way as for the functions of
    // one argument.
    ExpectClasses(NumericRows<ETModFn>(SE_FN_MOD, 2));
    ExpectClasses(NumericRows<ETRoundFn>(SE_FN_ROUND, 2));
    ExpectClasses(NumericRows<ETTruncateFn>(SE_FN_TRUNCATE, 2));
    // SIGN by the SQL type alone: an unsigned result takes the signed form.
    ExpectClasses({
        {SE_FN_SIGN, {SQL_TINYINT, true}, {SQL_TINYINT}, &typeid(ETSignFn<signed char>)},
        {SE_FN_SIGN, {SQL_SMALLINT}, {SQL_SMALLINT}, &typeid(ETSignFn<short>)},
        {SE_FN_SIGN, {SQL_INTEGER, true}, {SQL_INTEGER}, &typeid(ETSignFn<int>)},
        {SE_FN_SIGN, {SQL_BIGINT}, {SQL_BIGINT}, &typeid(ETSignFn<long long>)},
        {SE_FN_SIGN, {SQL_NUMERIC}, {SQL_NUMERIC}, &typeid(ETSignFn<TDWExactNumericType>)},
        {SE_FN_SIGN, {SQL_DECIMAL}, {SQL_DECIMAL}, &typeid(ETSignFn<TDWExactNumericType>)},
        {SE_FN_SIGN, {SQL_REAL}, {SQL_REAL}, &typeid(ETSignFn<float>)},
        {SE_FN_SIGN, {SQL_FLOAT}, {SQL_FLOAT}, &typeid(ETSignFn<double>)},
        {SE_FN_SIGN, {SQL_DOUBLE}, {SQL_DOUBLE}, &typeid(ETSignFn<double>)},
    });
}

TEST_F(ScalarFnFactoryTest, ExtractTakesTheFormOfItsSourceAndTheFieldOfItsWord)
{
    using namespace Tavro::Support;
    // The words are written in upper, lower and mixed case, so matching must ignore case. Interval
    // sources of one field share TDWSingleFieldInterval, except SQL_INTERVAL_SECOND, which has a
    // type of its own; each source spanning several fields has its own type too.
    const struct
    {
        int16_t m_source;
        const char* m_word;
        const std::type_info* m_class;
        // The loop compares this for timestamp sources. For interval sources it compares the
        // class, and the field of a day-to-second node is read after the loop.
        SEExtractType m_field;
    } cases[] = {
        {SQL_TIMESTAMP, "'year'", &typeid(ETExtractFn<TDWTimestamp>), SE_EXTRACT_YEAR},
        {SQL_TYPE_TIMESTAMP, "'Second'", &typeid(ETExtractFn<TDWTimestamp>), SE_EXTRACT_SECOND},
        // An unknown word on a timestamp fails only when evaluated.
        {SQL_TYPE_TIMESTAMP, "'fortnight'", &typeid(ETExtractFn<TDWTimestamp>), SE_EXTRACT_UNKNOWN},
        {SQL_INTERVAL_YEAR, "'YEAR'", &typeid(ETExtractFn<TDWSingleFieldInterval>), SE_EXTRACT_YEAR},
        {SQL_INTERVAL_MONTH, "'MONTH'", &typeid(ETExtractFn<TDWSingleFieldInterval>), SE_EXTRACT_MONTH},
        {SQL_INTERVAL_DAY, "'DAY'", &typeid(ETExtractFn<TDWSingleFieldInterval>), SE_EXTRACT_DAY},
        {SQL_INTERVAL_HOUR, "'HOUR'", &typeid(ETExtractFn<TDWSingleFieldInterval>), SE_EXTRACT_HOUR},
        {SQL_INTERVAL_MINUTE, "'MINUTE'", &typeid(ETExtractFn<TDWSingleFieldInterval>), SE_EXTRACT_MINUTE},
        {SQL_INTERVAL_SECOND, "'SECOND'", &typeid(ETExtractFn<TDWSecondInterval>), SE_EXTRACT_SECOND},
        {SQL_INTERVAL_YEAR_TO_MONTH, "'MONTH'", &typeid(ETExtractFn<TDWYearMonthInterval>), SE_EXTRACT_MONTH},
        {SQL_INTERVAL_DAY_TO_HOUR, "'HOUR'", &typeid(ETExtractFn<TDWDayHourInterval>), SE_EXTRACT_HOUR},
        {SQL_INTERVAL_DAY_TO_MINUTE, "'MINUTE'", &typeid(ETExtractFn<TDWDayMinuteInterval>), SE_EXTRACT_MINUTE},
        {SQL_INTERVAL_DAY_TO_SECOND, "'Day'", &typeid(ETExtractFn<TDWDaySecondInterval>), SE_EXTRACT_DAY},
        {SQL_INTERVAL_HOUR_TO_MINUTE, "'HOUR'", &typeid(ETExtractFn<TDWHourMinuteInterval>), SE_EXTRACT_HOUR},
        {SQL_INTERVAL_HOUR_TO_SECOND, "'SECOND'", &typeid(ETExtractFn<TDWHourSecondInterval>), SE_EXTRACT_SECOND},
        {SQL_INTERVAL_MINUTE_TO_SECOND, "'MINUTE'", &typeid(ETExtractFn<TDWMinuteSecondInterval>), SE_EXTRACT_MINUTE},
    };
    for (const auto& row : cases)
    {
        // Make is called without a handler, so a refusal leaves the test body as an exception and
        // GoogleTest reports the test as failed.
        const SharedPtr<ETScalarFn> node =
            Make({SE_FN_EXTRACT, {SQL_INTEGER}, {SQL_VARCHAR, row.m_source}, row.m_class, row.m_word});
        ASSERT_EQ(*row.m_class, typeid(*node)) << row.m_source;
        // The cast gives null for the interval forms, which are separate instantiations, so their
        // rows skip the field check.
        if (auto* timestamp = dynamic_cast<ETExtractFn<TDWTimestamp>*>(node.Get()))
        {
            EXPECT_EQ(row.m_field, timestamp->GetExtractType()) << row.m_word;
        }
    }
    // The class may be null because Make does not read it.
    const SharedPtr<ETScalarFn> daySecond =
        Make({SE_FN_EXTRACT, {SQL_INTEGER}, {SQL_VARCHAR, SQL_INTERVAL_DAY_TO_SECOND}, nullptr, "'Day'"});
    // The static_cast is unchecked and relies on the loop above, where an ASSERT has already
    // established that this source type builds exactly this class.
    EXPECT_EQ(SE_EXTRACT_DAY, static_cast<ETExtractFn<TDWDaySecondInterval>&>(*daySecond).GetExtractType());
}

TEST_F(ScalarFnFactoryTest, RefusalsNameTheirTypesAndReleaseTheArguments)
{
    // The type errors go on after this part of the text, so they are compared as a prefix, with
    // find answering 0. The errors further down that are compared with EXPECT_EQ must match to the
    // end.
    const std::string site = "|ETScalarFnFactory|";
    // ASCII is decided by its argument, here SQL_BINARY, but the message names the result type
    // SQL_INTEGER.
    const std::string ascii = Refusal({SE_FN_ASCII, {SQL_INTEGER}, {SQL_BINARY}, nullptr});
    EXPECT_EQ(0u, ascii.find("InvalidSqlDataType|SQL_INTEGER" + site)) << ascii;
    // The first argument is a character type, so it is the result SQL_INTEGER, for which LEFT has
    // no form, that causes the refusal.
    const std::string left = Refusal({SE_FN_LEFT, {SQL_INTEGER}, {SQL_VARCHAR, SQL_INTEGER}, nullptr});
    EXPECT_EQ(0u, left.find("InvalidSqlDataType|SQL_INTEGER" + site)) << left;
    const std::string abs = Refusal({SE_FN_ABS, {SQL_BIT}, {SQL_BIT}, nullptr});
    EXPECT_EQ(0u, abs.find("InvalidSqlDataType|SQL_BIT" + site)) << abs;
    const std::string sign = Refusal({SE_FN_SIGN, {SQL_BIT}, {SQL_BIT}, nullptr});
    EXPECT_EQ(0u, sign.find("InvalidSqlDataType|SQL_BIT" + site)) << sign;
    // Here the message names the source, the second argument, and not the SQL_INTEGER result.
    const std::string date = Refusal({SE_FN_EXTRACT, {SQL_INTEGER}, {SQL_VARCHAR, SQL_TYPE_DATE}, nullptr, "'YEAR'"});
    EXPECT_EQ(0u, date.find("InvalidSqlDataType|SQL_TYPE_DATE" + site)) << date;

    // The parameters are the refused type as its ODBC number, -5 for SQL_BIGINT, then the position
    // of the argument counted from one, then the function.
    EXPECT_EQ("IncompatibleArgTypeForScalarFn|-5|2|POWER",
              Refusal({SE_FN_POWER, {SQL_DOUBLE}, {SQL_DOUBLE, SQL_BIGINT}, nullptr}));
    // The source SQL_TYPE_TIMESTAMP is reported as SQL_TIMESTAMP. The word appears without quotes
    // and in the case it was written in, as Quarter shows below. Unlike fortnight, which still
    // builds on a timestamp, week is refused at once.
    EXPECT_EQ("InvalidExtractType|SQL_TIMESTAMP|week",
              Refusal({SE_FN_EXTRACT, {SQL_INTEGER}, {SQL_VARCHAR, SQL_TYPE_TIMESTAMP}, nullptr, "'week'"}));
    EXPECT_EQ("InvalidExtractType|SQL_TIMESTAMP|Quarter",
              Refusal({SE_FN_EXTRACT, {SQL_INTEGER}, {SQL_VARCHAR, SQL_TIMESTAMP}, nullptr, "'Quarter'"}));
    // YEAR is a known word but not a field of a day interval.
    EXPECT_EQ("InvalidExtractType|SQL_INTERVAL_DAY|YEAR",
              Refusal({SE_FN_EXTRACT, {SQL_INTEGER}, {SQL_VARCHAR, SQL_INTERVAL_DAY}, nullptr, "'YEAR'"}));
    // With an interval source an unknown word is refused while the node is being built, not at
    // evaluation.
    EXPECT_EQ("InvalidExtractType|SQL_INTERVAL_DAY|fortnight",
              Refusal({SE_FN_EXTRACT, {SQL_INTEGER}, {SQL_VARCHAR, SQL_INTERVAL_DAY}, nullptr, "'fortnight'"}));

    // The factory must not build a node for either conversion; it answers with a logic error.
    for (const SEScalarFnID conversion : {SE_FN_CONVERT, SE_FN_CAST})
    {
        m_destroyed.clear();
        // Refusal checks only the text, so the exception type is tested by calling Make directly,
        // with the clearing and counting done by hand around it.
        EXPECT_THROW(Make({conversion, {SQL_INTEGER}, {SQL_VARCHAR, SQL_INTEGER}, nullptr}), SELogicErrorException);
        EXPECT_EQ(2u, m_destroyed.size());
    }
    const std::string logic = Refusal({SE_FN_CAST, {SQL_INTEGER}, {SQL_VARCHAR}, nullptr});
    EXPECT_EQ(0u, logic.find("LogicError|ETScalarFnFactory|")) << logic;
    // The refusal just before left one entry in the log; without this the count below would be 2.
    m_destroyed.clear();
    // An identifier that is not a built-in function raises a different exception type from the
    // conversions, and its argument must be released all the same.
    EXPECT_THROW(Make({SE_FN_NOT_BUILT_IN, {SQL_INTEGER}, {SQL_INTEGER}, nullptr}), SEInvalidArgumentException);
    EXPECT_EQ(1u, m_destroyed.size());
}

} // namespace
