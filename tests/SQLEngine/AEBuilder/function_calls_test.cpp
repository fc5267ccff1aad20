// Function calls and native values built from parsed statements through the
// tree builder's entry: the driver's scalar functions and aggregates before
// the built-in ones, the built-in name look-up with its count-dependent
// variants, the argument rules of CAST and CONVERT, and native values with
// and without a driver that answers them.
#include "statement_builder_testing.h"

#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/Value/AEScalarOrAggrFnBuilder.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtNativeValueExpression.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSRootParseNode.h"
#include "SQLEngine/Parser/PSTreeWalker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace StatementBuilderTesting;
using FerrowTest::MemoryAggregateFunction;
using FerrowTest::MemoryScalarFunction;

namespace {

// An engine that offers a scalar function ABS of one argument and an
// aggregate MEDIAN (with DISTINCT only when the test says so), and answers
// native values when the test says so. It records what it was asked, in
// order, and keeps the functions it handed out.
class FunctionEngine : public FerrowTest::MemoryDataEngine
{
public:
    using MemoryDataEngine::MemoryDataEngine;

    // An empty pointer means the driver has no such function and the builder goes on looking. Each
    // request is noted before it is judged, so m_asked also shows the ones refused here.
    SharedPtr<DSIExtScalarFunction> OpenScalarFunction(const tavro_wstring& in_name, uint32_t in_count) override
    {
        m_asked.push_back("scalar " + in_name.GetAsUTF8() + "/" + std::to_string(in_count));
        // The name is compared without regard to letter case and the count must be exactly 1:
        // abs(d) is taken, while ABS(d, i) comes with 2 and is refused, which leaves it to the
        // built-in look-up.
        if (!in_name.IsEqual(tavro_wstring("ABS"), false) || (1 != in_count))
        {
            return SharedPtr<DSIExtScalarFunction>();
        }
        // The function is kept in m_scalar as well as returned, so a test can read after the build
        // what it was told. A second ABS in the same statement would replace the first here.
        m_scalar = SharedPtr<MemoryScalarFunction>(new MemoryScalarFunction("ABS", SQL_DOUBLE, 0, {SQL_DOUBLE}));
        return SharedPtr<DSIExtScalarFunction>(m_scalar.Get());
    }

    SharedPtr<DSIExtAggregateFunction> OpenAggregateFunction(const tavro_wstring& in_name,
                                                             SESetQuantifier in_quantifier, uint32_t in_count) override
    {
        // A call written without a quantifier is recorded as ALL too: MEDIAN(i) gives "aggregate
        // MEDIAN ALL/1", the same as MEDIAN(ALL i) would.
        const bool isDistinct = (SE_SET_QUANTIFIER_DISTINCT == in_quantifier);
        m_asked.push_back("aggregate " + in_name.GetAsUTF8() + (isDistinct ? " DISTINCT/" : " ALL/") +
                          std::to_string(in_count));
        // Clearing m_hasDistinct refuses just the DISTINCT form; MEDIAN(i) is still handed out.
        if (!in_name.IsEqual(tavro_wstring("MEDIAN"), false) || (1 != in_count) || (isDistinct && !m_hasDistinct))
        {
            return SharedPtr<DSIExtAggregateFunction>();
        }
        m_aggregate =
            SharedPtr<MemoryAggregateFunction>(new MemoryAggregateFunction("MEDIAN", in_quantifier, SQL_DOUBLE, 0));
        return SharedPtr<DSIExtAggregateFunction>(m_aggregate.Get());
    }

    SharedPtr<DSIExtNativeValueExpression>
    CreateNativeValueExpression(const tavro_wstring& in_text, const std::vector<tavro_wstring>& in_names) override
    {
        // Without the flag the base class answers and nothing goes into m_asked, so a native value
        // then leaves no trace in the record.
        if (!m_hasNativeValues)
        {
            return MemoryDataEngine::CreateNativeValueExpression(in_text, in_names);
        }
        // The record is the native text followed by the PASSING names, a space before each:
        // 'f(:a)' with i passed as a becomes "native f(:a) a", and 'now()' with nothing passed
        // stays "native now()".
        std::string asked = "native " + in_text.GetAsUTF8();
        for (const tavro_wstring& name : in_names)
        {
            asked += " " + name.GetAsUTF8();
        }
        m_asked.push_back(asked);
        return SharedPtr<DSIExtNativeValueExpression>(new DSIExtNativeValueExpression());
    }

    bool m_hasDistinct = true;
    bool m_hasNativeValues = false;
    // Grows for the life of the engine and is not cleared between statements. A test that compares
    // the whole list needs a new engine or must count in what it built earlier.
    std::vector<std::string> m_asked;
    // Null until an ABS has been handed out, as m_aggregate is until a MEDIAN has; afterwards each
    // holds the latest one.
    SharedPtr<MemoryScalarFunction> m_scalar;
    SharedPtr<MemoryAggregateFunction> m_aggregate;
};

// Fixture that starts each test with a FunctionEngine and lets it switch to an engine without
// driver functions. Its checks cut the printed tree down to the first call, so the expected lines
// need not repeat the query around it.
class FunctionCallTest : public StatementBuildTest
{
protected:
    FunctionCallTest() { UseFunctionEngine(); }

    void UseFunctionEngine()
    {
        // The scope was made from the engine about to be replaced, so it is let go first and a new
        // one is created once the new engine is in place.
        m_scope = SharedPtr<AEQueryScope>();
        auto engine = std::make_unique<FunctionEngine>(&m_statement, m_catalog);
        // Taken before the move, which leaves the local pointer empty. m_engine does not show the
        // test's own members, so m_functions keeps the derived type.
        m_functions = engine.get();
        m_engine = std::move(engine);
        m_engine->CreateContext();
        m_scope = AEQueryScope::CreateQueryScope(*m_engine);
    }

    // The product's engine keeps the base hooks: no driver functions.
    void UsePlainEngine()
    {
        // Cleared so that no test goes on reading the engine being replaced. Tests must not use
        // m_functions again until UseFunctionEngine has been called.
        m_functions = nullptr;
        Reengine();
    }

    // The subtree of the first call (a function or native value) in the
    // built tree, without the literals' kinds, or the error.
    static std::string ItemOf(const std::string& in_outcome)
    {
        // An error has no tree to cut, so it is returned whole, with its newline and message
        // parameters.
        if (0 == in_outcome.compare(0, 6, "error:"))
        {
            return in_outcome;
        }
        std::string item;
        // npos stands for "no call found yet"; once set, it is the indentation of the call's own
        // line.
        size_t callDepth = std::string::npos;
        for (size_t start = 0; start < in_outcome.size();)
        {
            // Relies on each line ending in a newline. With none left to find, end would be npos,
            // end + 1 would wrap to 0 and the loop would begin again at the first line.
            const size_t end = in_outcome.find('\n', start);
            const std::string line = in_outcome.substr(start, end - start);
            start = end + 1;
            const size_t depth = line.find_first_not_of(' ');
            if (std::string::npos == callDepth)
            {
                // The numbers are the lengths of the prefixes and must change along with them, or
                // the comparison fails. "AECustom" covers both the scalar and the aggregate nodes
                // of the driver.
                const bool isCall =
                    (0 == line.compare(depth, 8, "AECustom")) || (0 == line.compare(depth, 10, "AEScalarFn")) ||
                    (0 == line.compare(depth, 8, "AECastFn")) || (0 == line.compare(depth, 17, "AENativeValueExpr"));
                callDepth = isCall ? depth : callDepth;
            }
            else if (depth <= callDepth)
            {
                // A line indented no deeper than the call is a sibling or belongs further up, so
                // the subtree is complete. For a call at depth 12, its AEValueList at 16 is kept
                // and the next line at 12 ends the loop.
                break;
            }
            if (std::string::npos != callDepth)
            {
                // Removing the call's own indentation puts it at column 0 and its children at 4,
                // wherever in the query it stood.
                const std::string text = line.substr(callDepth);
                // The cut falls at the first "; ". A line without one is kept whole, since find
                // then returns npos and substr takes everything.
                item += text.substr(0, text.find("; ")) + "\n";
            }
        }
        // Empty when the tree holds no call, which fails against any expected lines instead of
        // passing unnoticed.
        return item;
    }

    void ExpectAll(const std::vector<std::pair<std::string, std::vector<std::string>>>& in_cases)
    {
        for (const auto& testCase : in_cases)
        {
            // Compares the first call alone: further select items or calls in the same statement
            // are not looked at.
            EXPECT_EQ(Lines(testCase.second), ItemOf(Outcome(testCase.first))) << testCase.first;
        }
    }

    // The first built-in call of the built statement.
    static AEScalarFn* FirstCall(AEStatement& in_statement)
    {
        for (AETreeWalker walker(&in_statement); walker.HasMore();)
        {
            // The cast also accepts classes derived from AEScalarFn, so a CAST node is found as
            // well. GetNext advances the walker, hence the single call per round.
            if (AEScalarFn* call = dynamic_cast<AEScalarFn*>(walker.GetNext()))
            {
                // The node belongs to the statement, so the caller has to keep the statement alive
                // while using it.
                return call;
            }
        }
        // ADD_FAILURE records the failure without leaving the function, so callers still have to
        // check for null before using the result.
        ADD_FAILURE() << "no function call";
        return nullptr;
    }

    // Not owned: it points into m_engine, and is null while the plain engine is in use.
    FunctionEngine* m_functions = nullptr;
};

TEST_F(FunctionCallTest, TheDriverIsOfferedACallAsScalarThenAsAggregateBeforeTheBuiltIns)
{
    // The node's name tells who took the call: AECustomScalarFn and AECustomAggregateFn are the
    // driver's, AEScalarFn is built in. The error cases tell it by which check reports.
    ExpectAll({
        // The driver's ABS hides the built-in one, in any letter case.
        {"SELECT {fn abs(d)} FROM v", {"AECustomScalarFn: ABS", "    AEValueList", "        AEColumn: \"v\".\"d\""}},
        // Of two arguments the driver has none: the built-in ABS counts them.
        {"SELECT ABS(d, i) FROM v", {"error: InvalidScalarFnArgCount|ABS"}},
        {"SELECT MEDIAN(i) FROM v", {"AECustomAggregateFn: MEDIAN ALL", "    AEColumn: \"v\".\"i\""}},
        {"SELECT MEDIAN(DISTINCT i) FROM v", {"AECustomAggregateFn: MEDIAN DISTINCT", "    AEColumn: \"v\".\"i\""}},
        // An aggregate has one argument: of two, MEDIAN is looked for among
        // the built-ins.
        {"SELECT MEDIAN(i, d) FROM v", {"error: InvalidScalarFnName|MEDIAN"}},
        {"SELECT MEDIAN(MAX(i)) FROM v", {"error: NestedAggrFunctionNotAllowed"}},
        {"SELECT MEDIAN((SELECT MAX(i) FROM v)) FROM v", {"error: NestedAggrFunctionNotAllowed"}},
        // The driver's aggregate is placed like a built-in one.
        {"SELECT i FROM v WHERE MEDIAN(i) > 1", {"error: AggrFunctionInWhere"}},
        // Built-ins resolve when the driver has nothing of the name.
        {"SELECT {fn UCASE(s)} FROM v", {"AEScalarFn: UCASE", "    AEValueList", "        AEColumn: \"v\".\"s\""}},
    });
}

TEST_F(FunctionCallTest, TheDriverIsAskedInResolutionOrderAndToldTheArgumentTypesAtBuild)
{
    // The outcome is ignored here; the build is run for the requests it makes.
    Outcome("SELECT {fn UCASE(s)}, ABS(d), MEDIAN(i), MEDIAN(DISTINCT d), {fn PI()} FROM v");
    // Five calls give seven requests. UCASE is refused as scalar and as aggregate before the
    // built-in is used, ABS is settled by the first request, and MEDIAN(i) needs both. The
    // DISTINCT call skips the scalar request, and PI, having no argument, is not offered as an
    // aggregate.
    EXPECT_EQ((std::vector<std::string>{"scalar UCASE/1", "aggregate UCASE ALL/1", "scalar ABS/1", "scalar MEDIAN/1",
                                        "aggregate MEDIAN ALL/1", "aggregate MEDIAN DISTINCT/1", "scalar PI/0"}),
              m_functions->m_asked);
    EXPECT_EQ(std::vector<bool>{true}, m_functions->m_scalar->m_types.m_notifications);
    // A single entry means the function was notified once. m_aggregate is the DISTINCT one by now,
    // since it was handed out after the ALL one.
    EXPECT_EQ(std::vector<bool>{true}, m_functions->m_aggregate->m_types.m_notifications);
}

TEST_F(FunctionCallTest, AQuantifiedAggregateIsOnlyTheDriversAndAnUnknownNameComesAfterItsArguments)
{
    // The driver now refuses the DISTINCT form, and the quantifier keeps the name from being tried
    // among the built-ins: the error is InvalidSetFn, with the name in the letters it was written
    // in.
    m_functions->m_hasDistinct = false;
    EXPECT_EQ("error: InvalidSetFn|median\n", Outcome("SELECT median(DISTINCT i) FROM v"));
    UsePlainEngine();
    // Writing a quantifier, even ALL, changes the error: MEDIAN(ALL i) ends as an unknown set
    // function, MEDIAN(i) as an unknown scalar one.
    ExpectAll({
        {"SELECT Median(DISTINCT i) FROM v", {"error: InvalidSetFn|Median"}},
        {"SELECT MEDIAN(ALL i) FROM v", {"error: InvalidSetFn|MEDIAN"}},
        {"SELECT MEDIAN(i) FROM v", {"error: InvalidScalarFnName|MEDIAN"}},
        {"SELECT {fn absolute(i)} FROM v", {"error: InvalidScalarFnName|absolute"}},
        // The argument is built first, so its own error is the one reported.
        {"SELECT absolute(nosuch) FROM v", {"error: ColumnNotFound|nosuch"}},
        {"SELECT {fn LOCATE(s)} FROM v", {"error: InvalidScalarFnArgCount|LOCATE"}},
        {"SELECT {fn SUBSTRING(s, 1, 2, 3)} FROM v", {"error: InvalidScalarFnArgCount|SUBSTRING"}},
        {"SELECT CURRENT_TIMESTAMP(1, 2) FROM v", {"error: InvalidScalarFnArgCount|CURRENT_TIMESTAMP"}},
        {"SELECT {fn RAND(1, 2)} FROM v", {"error: InvalidScalarFnArgCount|RAND"}},
        // The driver's ABS is gone: the built-in one checks its argument.
        {"SELECT {fn ABS(d)} FROM v", {"AEScalarFn: ABS", "    AEValueList", "        AEColumn: \"v\".\"d\""}},
    });
}

TEST_F(FunctionCallTest, NamesFindTheirBuiltInInAnyLetterCaseAndCountsPickTheVariants)
{
    // The built-in functions by id, with the count each id is asked for.
    // clang-format off
    const std::vector<std::pair<std::string, unsigned long>> byId = {
        {"ascii", 1}, {"char", 1}, {"concat", 2}, {"insert", 4}, {"lcase", 1}, {"left", 2}, {"length", 1},
        {"locate", 2}, {"locate", 3}, {"ltrim", 1}, {"repeat", 2}, {"replace", 3}, {"right", 2}, {"rtrim", 1},
        {"soundex", 1}, {"space", 1}, {"substring", 3}, {"substring", 2}, {"ucase", 1}, {"curdate", 0},
        {"curtime", 0}, {"current_date", 0}, {"current_time", 0}, {"current_time", 1}, {"current_timestamp", 0},
        {"current_timestamp", 1}, {"dayname", 1}, {"dayofmonth", 1}, {"dayofweek", 1}, {"dayofyear", 1},
        {"extract", 2}, {"hour", 1}, {"minute", 1}, {"month", 1}, {"monthname", 1}, {"now", 0}, {"quarter", 1},
        {"second", 1}, {"timestampadd", 3}, {"timestampdiff", 3}, {"week", 1}, {"week_iso", 1}, {"year", 1},
        {"abs", 1}, {"acos", 1}, {"asin", 1}, {"atan", 1}, {"atan2", 2}, {"ceiling", 1}, {"cos", 1}, {"cot", 1},
        {"degrees", 1}, {"exp", 1}, {"floor", 1}, {"log", 1}, {"log10", 1}, {"mod", 2}, {"pi", 0}, {"power", 2},
        {"radians", 1}, {"rand", 0}, {"rand", 1}, {"round", 2}, {"sign", 1}, {"sin", 1}, {"sqrt", 1}, {"tan", 1},
        {"truncate", 2}, {"database", 0}, {"ifnull", 2}, {"null", 0}, {"user", 0}, {"convert", 2}, {"cast", 2},
        {"lower", 1}, {"upper", 1}, {"greatest", 2}, {"least", 3},
    };
    // clang-format on
    ASSERT_EQ(size_t(SE_FN_NOT_BUILT_IN), byId.size());
    // A row's position is the id it must produce, so the rows follow the order of the enum and a
    // new id needs its row at the matching place. Variants have ids of their own: "locate" with 2
    // arguments is at 7, with 3 at 8.
    for (size_t id = 0; id < byId.size(); ++id)
    {
        EXPECT_EQ(SEScalarFnID(id),
                  AEScalarOrAggrFnBuilder::GetScalarFnID(ParserTesting::Utf8(byId[id].first), byId[id].second))
            << byId[id].first;
    }
    // The whole name has to match: neither the beginning "AB" nor the longer "absolute" finds ABS,
    // and a trailing space is not trimmed.
    const std::vector<std::pair<std::string, SEScalarFnID>> written = {
        {"ABS", SE_FN_ABS},
        {"Abs", SE_FN_ABS},
        {"aBs", SE_FN_ABS},
        {"absolute", SE_FN_NOT_BUILT_IN},
        {"AB", SE_FN_NOT_BUILT_IN},
        {"ABS ", SE_FN_NOT_BUILT_IN},
        {"", SE_FN_NOT_BUILT_IN},
        // Names of other functions than the built-in scalar ones.
        {"MEDIAN", SE_FN_NOT_BUILT_IN},
        {"COUNT", SE_FN_NOT_BUILT_IN},
    };
    for (const auto& name : written)
    {
        // An unknown name is an ordinary result here, not an error; the look-up throws for a known
        // name whose count fits none of its variants.
        EXPECT_EQ(name.second, AEScalarOrAggrFnBuilder::GetScalarFnID(ParserTesting::Utf8(name.first), 1))
            << name.first;
    }
    // The other functions' counts are for their own checks.
    EXPECT_EQ(SE_FN_ABS, AEScalarOrAggrFnBuilder::GetScalarFnID(tavro_wstring("abs"), 7));
    // These names choose their id by count, so a count that fits no variant leaves no id to
    // return. LOCATE has variants for 2 and 3 arguments and is tried just below and just above
    // them.
    for (const auto& wrong : std::vector<std::pair<std::string, unsigned long>>{{"LOCATE", 1},
                                                                                {"LOCATE", 4},
                                                                                {"SUBSTRING", 0},
                                                                                {"CURRENT_TIME", 2},
                                                                                {"current_timestamp", 2},
                                                                                {"Rand", 2}})
    {
        // The message carries the name in upper case whatever was passed in: "Rand" with 2
        // arguments is reported as RAND.
        std::string upper = wrong.first;
        for (char& letter : upper)
        {
            // toupper is defined for unsigned char values and EOF, so a plain char, which may be
            // negative, is converted first.
            letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
        }
        EXPECT_EQ("error: InvalidScalarFnArgCount|" + upper + "\n", ErrorOf([&] {
                      AEScalarOrAggrFnBuilder::GetScalarFnID(ParserTesting::Utf8(wrong.first), wrong.second);
                  }))
            << wrong.first << "/" << wrong.second;
    }
}

TEST_F(FunctionCallTest, CastAndConvertTakeTheirTypeAsALiteralAndCheckItsParametersFirst)
{
    UsePlainEngine();
    // The type and its parameters follow the value in one list: DECIMAL(10, 2) adds three literals
    // after the column. The missing column nosuch proves the order of checks: with a bad parameter
    // the parameter is reported, and with VARCHAR(10) the column is.
    ExpectAll({
        {"SELECT CAST(d AS VARCHAR(10)) FROM v",
         {"AECastFn: ", "    AEValueList", "        AEColumn: \"v\".\"d\"", "        AELiteral: VARCHAR",
          "        AELiteral: 10"}},
        {"SELECT CAST(d AS DECIMAL(10, 2)) FROM v",
         {"AECastFn: ", "    AEValueList", "        AEColumn: \"v\".\"d\"", "        AELiteral: DECIMAL",
          "        AELiteral: 10", "        AELiteral: 2"}},
        // A length of 0 passes the builder's check.
        {"SELECT CAST(s AS VARCHAR(0)) FROM v",
         {"AECastFn: ", "    AEValueList", "        AEColumn: \"v\".\"s\"", "        AELiteral: VARCHAR",
          "        AELiteral: 0"}},
        // The FORMAT text is the node's, unquoted, and no argument.
        {"SELECT CAST(dt AS VARCHAR(10) FORMAT 'yyyy-MM-dd') FROM dd",
         {"AECastFn: FORMAT: \"yyyy-MM-dd\"", "    AEValueList", "        AEColumn: \"dd\".\"dt\"",
          "        AELiteral: VARCHAR", "        AELiteral: 10"}},
        // CONVERT is a scalar function like any other.
        {"SELECT {fn CONVERT(i, SQL_WVARCHAR)} FROM v",
         {"AEScalarFn: CONVERT", "    AEValueList", "        AEColumn: \"v\".\"i\"",
          "        AELiteral: SQL_WVARCHAR"}},
        // The type parameters are checked before the value is built.
        // The parser hands the minus sign on as a parameter of its own.
        {"SELECT CAST(nosuch AS VARCHAR(-1)) FROM v", {"error: InvalidTypeParamForCastOrConvert|-|CAST"}},
        {"SELECT CAST(nosuch AS VARCHAR(1.5)) FROM v", {"error: InvalidTypeParamForCastOrConvert|1.5|CAST"}},
        {"SELECT CAST(nosuch AS DECIMAL(10, 'x')) FROM v", {"error: InvalidTypeParamForCastOrConvert|'x'|CAST"}},
        {"SELECT CAST(i AS DECIMAL(10, 1E2)) FROM v", {"error: InvalidTypeParamForCastOrConvert|1E2|CAST"}},
        {"SELECT {fn CONVERT(nosuch, SQL_VARCHAR(ten))} FROM v",
         {"error: InvalidTypeParamForCastOrConvert|ten|CONVERT"}},
        {"SELECT CAST(nosuch AS VARCHAR(10)) FROM v", {"error: ColumnNotFound|nosuch"}},
        {"SELECT CAST(d AS NOSUCHTYPE) FROM v", {"error: InvalidSqlDataTypeSpecified|NOSUCHTYPE"}},
    });
}

TEST_F(FunctionCallTest, CastAndConvertTakeAColumnInTypePositionAsItsNameAndRefuseOtherValues)
{
    UsePlainEngine();
    // The parser writes a type name as a data-type node; a tree that holds a
    // column or another value there has the column's name part or is refused.
    const auto withTypeArgument = [&](const std::string& in_sql, const std::string& in_typeValueSql,
                                      PSNonTerminalType in_typeValueKind) {
        // Parsing, grafting and building all run inside the callable given to Outcome, so an error
        // thrown on the way comes back as text like any other outcome.
        return ItemOf(Outcome([&] {
            m_trees.push_back(PSParser::Parse(&m_connection, ParserTesting::Utf8(in_sql), true));
            // Fetched before the next push_back, after which back() is the other tree.
            PSParseNode* root = m_trees.back()->GetRootNode();
            // The second tree is kept in m_trees too, so the node borrowed from it is still there
            // during the build.
            m_trees.push_back(PSParser::Parse(&m_connection, ParserTesting::Utf8(in_typeValueSql), true));
            PSParseNode* value = nullptr;
            // Stops at the first node of the wanted kind. The SQL passed in must contain one, or
            // value stays null and is put into the list as it is.
            for (PSTreeWalker walker(m_trees.back()->GetRootNode()); walker.HasMore() && !value;)
            {
                PSParseNode* node = walker.GetNext();
                value = IsOfKind(node, in_typeValueKind) ? node : nullptr;
            }
            for (PSTreeWalker walker(root); walker.HasMore();)
            {
                PSParseNode* node = walker.GetNext();
                if (IsOfKind(node, PS_NT_PARAMETER_LIST))
                {
                    // Child 0 is the value to convert and child 1 the type. The walk ends straight
                    // after, because the tree under the walker has just been changed.
                    node->SetChild(1, value);
                    break;
                }
            }
            return AEAetBuilder::Build(root, m_engine.get());
        }));
    };
    // The qualifier x names no table of the query and yet nothing is reported: the reference is
    // not resolved as a column, and its last part, SQL_DOUBLE, takes the place of SQL_VARCHAR.
    EXPECT_EQ(Lines({"AEScalarFn: CONVERT", "    AEValueList", "        AEColumn: \"v\".\"i\"",
                     "        AELiteral: SQL_DOUBLE"}),
              withTypeArgument("SELECT {fn CONVERT(i, SQL_VARCHAR)} FROM v", "SELECT x.SQL_DOUBLE FROM v",
                               PS_NT_COLUMN_REFERENCE));
    // A value that is neither a type name nor a column is refused, with a separate error for
    // CONVERT and for CAST.
    EXPECT_EQ("error: InvalidSecondArgForConvertFn\n", withTypeArgument("SELECT {fn CONVERT(i, SQL_VARCHAR)} FROM v",
                                                                        "SELECT i + 1 FROM v", PS_NT_BINARY_PLUS_SIGN));
    EXPECT_EQ("error: InvalidSecondArgForCastFn\n",
              withTypeArgument("SELECT CAST(i AS VARCHAR) FROM v", "SELECT i + 1 FROM v", PS_NT_BINARY_PLUS_SIGN));
}

TEST_F(FunctionCallTest, ACastBuiltTwiceFromOneParseTreeKeepsItsFormat)
{
    UsePlainEngine();
    m_trees.push_back(PSParser::Parse(
        &m_connection, ParserTesting::Utf8("SELECT CAST(dt AS VARCHAR(10) FORMAT 'yyyy') FROM dd"), true));
    // Both rounds build from this same root. Had the first build used up or altered the FORMAT
    // text in the parse tree, the second round would print a different node.
    PSParseNode* root = m_trees.back()->GetRootNode();
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ(Lines({"AECastFn: FORMAT: \"yyyy\"", "    AEValueList", "        AEColumn: \"dd\".\"dt\"",
                         "        AELiteral: VARCHAR", "        AELiteral: 10"}),
                  ItemOf(Outcome([&] { return AEAetBuilder::Build(root, m_engine.get()); })))
            << "round " << round;
    }
}

TEST_F(FunctionCallTest, CastIsACastNodeAndConvertAScalarFunctionOfItsOwnId)
{
    UsePlainEngine();
    // Held in a local variable for the rest of the test, as castCall points into it.
    AutoPtr<AEStatement> cast = Statement("SELECT CAST(i AS VARCHAR(10)) FROM v");
    AEScalarFn* castCall = FirstCall(*cast);
    ASSERT_TRUE(castCall);
    EXPECT_EQ(SE_FN_CAST, castCall->GetScalarFnID());
    EXPECT_NE(nullptr, dynamic_cast<AECastFn*>(castCall));
    AutoPtr<AEStatement> convert = Statement("SELECT {fn CONVERT(i, SQL_WVARCHAR)} FROM v");
    AEScalarFn* convertCall = FirstCall(*convert);
    ASSERT_TRUE(convertCall);
    EXPECT_EQ(SE_FN_CONVERT, convertCall->GetScalarFnID());
    // CONVERT stays a plain AEScalarFn, so code that looks for AECastFn does not meet it; the id
    // is what tells it apart.
    EXPECT_EQ(nullptr, dynamic_cast<AECastFn*>(convertCall));
    // The result type is taken from the second argument, not from the integer column i.
    EXPECT_EQ(SQL_WVARCHAR, convertCall->GetMetadata()->GetSqlType());
}

TEST_F(FunctionCallTest, NativeValuesAreTheDriversOrRefused)
{
    UsePlainEngine();
    EXPECT_EQ("error: FuncNotSupported\n", Outcome("SELECT {native 'abs(-1)' RETURNING INTEGER} FROM v"));
    UseFunctionEngine();
    // Set after UseFunctionEngine, which makes a new engine with the flag off and an empty record;
    // before that call m_functions is null.
    m_functions->m_hasNativeValues = true;
    // The AEValueList is there even when nothing is passed. With PASSING it holds the values,
    // while their names go to the driver alone.
    ExpectAll({
        {"SELECT {native 'now()' RETURNING TIMESTAMP} FROM v", {"AENativeValueExpr", "    AEValueList"}},
        {"SELECT {native 'f(:a)' PASSING (i AS a) RETURNING INTEGER} FROM v",
         {"AENativeValueExpr", "    AEValueList", "        AEColumn: \"v\".\"i\""}},
    });
    EXPECT_EQ((std::vector<std::string>{"native now()", "native f(:a) a"}), m_functions->m_asked);
}

} // namespace

// A built-in refused after some of its expected argument types were made
// frees them (the sanitizer build's leak check fails the program otherwise).
TEST_F(FunctionCallTest, ARefusedBuiltInLeavesNoExpectedArgumentTypeBehind)
{
    UsePlainEngine();
    // The error gives the refused type, the argument's position counted from 1, and the function.
    // Position 2 is the column i, so the first argument, the field, has been dealt with by the
    // time the call is refused.
    ExpectAll({
        {"SELECT EXTRACT(YEAR FROM i) FROM v", {"error: IncompatibleArgTypeForScalarFn|SQL_INTEGER|2|EXTRACT"}},
        {"SELECT EXTRACT(SECOND FROM i) FROM v", {"error: IncompatibleArgTypeForScalarFn|SQL_INTEGER|2|EXTRACT"}},
    });
}
