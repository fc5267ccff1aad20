// The generic generator's text helpers, search conditions, value
// expressions and literals. The expressions come from statements built from
// SQL text; one expression of the statement (a select item or a condition)
// is the root of the generation. Columns and sub-queries are written by a
// stand-in, as their own handlers are not what these tests are about.
#include "sqlizer_testing.h"

#include "FakeLogger.h"

#include "SQLEngine/AETree/Boolean/AEBooleanNodes.h"
#include "Support/AttributeData.h"

#include <gtest/gtest.h>

using namespace SQLizerTesting;

namespace {

// The generic generator, with a column written as its name and a query or
// sub-query as a marker, and EXTRACT, ATAN2, LEFT, RIGHT and CHAR sent to
// their own writers as a dialect would.
class ExpressionSQLizer : public SQLizerBase
{
public:
    explicit ExpressionSQLizer(AENode* in_root, Tavro::Support::ILogger* in_logger = nullptr)
        : SQLizerBase(nullptr, in_root, AutoPtr<SQLizerAETreeAnalyzer>(new SQLizerAETreeAnalyzer()), in_logger,
                      nullptr, "")
    {
    }

    void HandleColumn(AEColumn* in_node, std::string& io_out) override
    {
        Tavro::Support::tavro_wstring name;
        in_node->GetName(name);
        io_out += name.GetAsUTF8();
    }

    void HandleSubQuery(AESubQuery*, std::string& io_out) override { io_out += "SELECT ..."; }
    void HandleProject(AEProject*, std::string& io_out) override { io_out += "SELECT ..."; }

    void HandleScalarFn(AEScalarFn* in_node, std::string& io_out) override
    {
        using Writer = void (SQLizerBase::*)(AEScalarFn*, std::string&);
        const std::vector<std::pair<const wchar_t*, Writer>> writers = {
            {L"EXTRACT", &SQLizerBase::HandleExtract}, {L"ATAN2", &SQLizerBase::HandleAtan2},
            {L"LEFT", &SQLizerBase::HandleLeft},       {L"RIGHT", &SQLizerBase::HandleRight},
            {L"CHAR", &SQLizerBase::HandleChar}};
        for (const auto& writer : writers)
        {
            if (writer.first == in_node->GetScalarFnName())
            {
                (this->*writer.second)(in_node, io_out);
                return;
            }
        }
        SQLizerBase::HandleScalarFn(in_node, io_out);
    }

    using SQLizerBase::AppendTextOf;
};

class SQLizerExpressionTest : public SQLizerTest
{
protected:
    SQLizerExpressionTest()
    {
        m_setup.m_connection.SetProperty(
            Tavro::DSI::DSI_CONN_DATA_SOURCE_READ_ONLY,
            Tavro::Support::AttributeData::MakeNewWStringAttributeData(tavro_wstring("N")));
        Reengine();
    }

    // The generic text of the node, or the error raised.
    static std::string Generic(AENode* in_root)
    {
        ExpressionSQLizer generator(in_root);
        std::string text;
        const std::string error = ErrorOf([&] { generator.Generate(text); });
        return error.empty() ? text : error;
    }

    // The first select item of the statement, below its name.
    AENode* Item(const std::string& in_sql)
    {
        m_statements.push_back(Statement(in_sql));
        return First(AE_NT_VX_RENAME)->GetChild(0);
    }

    // The WHERE condition of the statement.
    AENode* Condition(const std::string& in_sql)
    {
        m_statements.push_back(Statement(in_sql));
        return First(AE_NT_RX_SELECT)->GetChild(1);
    }
};

struct ExpressionCase
{
    std::string m_sql;
    // The node of the statement generated: its WHERE condition, its first
    // select item, or its first node of the type.
    enum Root
    {
        WHERE,
        ITEM,
        FIRST
    } m_root;
    std::string m_text;
    AENodeType m_type = AE_NT_VX_AGGR_FN;
};

TEST_F(SQLizerExpressionTest, ExpressionsAreWrittenInTheGenericForm)
{
    const std::vector<ExpressionCase> cases = {
        // A predicate writes the NOT above it in its own form.
        {"SELECT 1 FROM t WHERE NOT 'ab' LIKE 'a%'", ExpressionCase::WHERE, "('ab' NOT LIKE 'a%')"},
        {"SELECT 1 FROM t WHERE 'ab' LIKE 'a!%' ESCAPE '!'", ExpressionCase::WHERE, "('ab' LIKE 'a!%' ESCAPE '!')"},
        {"SELECT 1 FROM t WHERE NOT 1 = 2", ExpressionCase::WHERE, "NOT (1 = 2)"},
        {"SELECT 1 FROM t WHERE NOT (NOT 1 <> 2)", ExpressionCase::WHERE, "(NOT NOT (1 != 2))"},
        {"SELECT 1 FROM t WHERE NOT EXISTS (SELECT 1 FROM t)", ExpressionCase::WHERE, "NOT EXISTS (SELECT ...)"},
        {"SELECT 1 FROM t WHERE 1 NOT IN (1, 2)", ExpressionCase::WHERE, "1 NOT IN (1, 2)"},
        {"SELECT 1 FROM t WHERE a IN (SELECT a FROM t)", ExpressionCase::WHERE, "a IN (SELECT ...)"},
        {"SELECT 1 FROM t WHERE a IS NOT NULL", ExpressionCase::WHERE, "(a IS NOT NULL )"},
        {"SELECT 1 FROM t WHERE a IS NULL", ExpressionCase::WHERE, "(a IS NULL )"},
        {"SELECT 1 FROM t WHERE a > ALL (SELECT a FROM t)", ExpressionCase::WHERE, "(a > ALL SELECT ...)"},
        {"SELECT 1 FROM t WHERE a <= ANY (SELECT a FROM t)", ExpressionCase::WHERE, "(a <= ANY SELECT ...)"},
        // AND under OR stands bare, OR under AND is parenthesized, and the
        // outermost one under WHERE is too.
        {"SELECT 1 FROM t WHERE a = 1 OR a = 2 AND a = 3", ExpressionCase::WHERE, "((a = 1) OR (a = 2) AND (a = 3))"},
        {"SELECT 1 FROM t WHERE (a = 1 OR a = 2) AND a >= 3", ExpressionCase::WHERE,
         "(((a = 1) OR (a = 2)) AND (a >= 3))"},
        {"SELECT 1 FROM t WHERE a = 1 AND a < 2", ExpressionCase::WHERE, "((a = 1) AND (a < 2))"},
        {"SELECT 1 FROM t WHERE NOT (a = 1 OR a = 2)", ExpressionCase::WHERE, "NOT ((a = 1) OR (a = 2))"},
        // Arithmetic, each operation in parentheses.
        {"SELECT a + 1 - a * 2 / -a FROM t", ExpressionCase::ITEM, "((a + 1) - ((a * 2) / (- a)))"},
        {"SELECT (SELECT 1 FROM t) FROM t", ExpressionCase::ITEM, "(SELECT ...) "},
        // Aggregates write their quantifier, ALL too.
        {"SELECT COUNT(DISTINCT a) FROM t", ExpressionCase::FIRST, "COUNT(DISTINCT a)"},
        {"SELECT COUNT(a) FROM t", ExpressionCase::FIRST, "COUNT(ALL a)"},
        {"SELECT MAX(a) FROM t", ExpressionCase::FIRST, "MAX(ALL a)"},
        {"SELECT COUNT(*) FROM t", ExpressionCase::FIRST, "COUNT(*)", AE_NT_VX_COUNTSTAR},
        {"SELECT STDDEV(a) FROM t", ExpressionCase::FIRST,
         "error: InvalidOperation|SQLizerBase::HandleAggrFunction|SQLizer/SQLizerBase\n"},
        // CASE: the COALESCE shape is written back, any other as CASE.
        {"SELECT COALESCE(a, b) FROM t", ExpressionCase::ITEM, "COALESCE(a, b)"},
        {"SELECT CASE WHEN NOT a IS NULL THEN a WHEN NOT b IS NULL THEN a END FROM t", ExpressionCase::ITEM,
         "CASE WHEN (a IS NOT NULL ) THEN a WHEN (b IS NOT NULL ) THEN a END"},
        {"SELECT CASE WHEN NOT a IS NULL THEN a ELSE b END FROM t", ExpressionCase::ITEM,
         "CASE WHEN (a IS NOT NULL ) THEN a ELSE b END"},
        {"SELECT CASE a WHEN 1 THEN 'x' WHEN 2 THEN 'y' END FROM t", ExpressionCase::ITEM,
         "CASE a WHEN 1 THEN 'x' WHEN 2 THEN 'y' END"},
        {"SELECT CASE a WHEN 1 THEN 'x' ELSE 'z' END FROM t", ExpressionCase::ITEM,
         "CASE a WHEN 1 THEN 'x' ELSE 'z' END"},
        // Functions, intervals, NULL and markers.
        {"SELECT {fn ABS(a)}, {fn MOD(a, 2)} FROM t", ExpressionCase::ITEM, "ABS(a)"},
        {"SELECT {fn MOD(a, 2)} FROM t", ExpressionCase::ITEM, "MOD(a, 2)"},
        {"SELECT {fn PI()} FROM t", ExpressionCase::ITEM, "PI()"},
        {"SELECT EXTRACT(day FROM dt) FROM dd", ExpressionCase::ITEM, "EXTRACT(DAY FROM dt)"},
        {"SELECT INTERVAL '1 02:03:04' DAY TO SECOND FROM t", ExpressionCase::ITEM,
         "INTERVAL '1 02:03:04' DAY TO SECOND"},
        {"SELECT INTERVAL '3' MONTH FROM t", ExpressionCase::ITEM, "INTERVAL '3' MONTH"},
        {"SELECT NULL FROM t", ExpressionCase::ITEM, "NULL"},
        {"SELECT 1 FROM t WHERE a = ?", ExpressionCase::WHERE, "(a = ?)"},
    };
    for (const ExpressionCase& item : cases)
    {
        SCOPED_TRACE(item.m_sql);
        AENode* root = nullptr;
        switch (item.m_root)
        {
        case ExpressionCase::WHERE:
            root = Condition(item.m_sql);
            break;
        case ExpressionCase::ITEM:
            root = Item(item.m_sql);
            break;
        case ExpressionCase::FIRST:
            m_statements.push_back(Statement(item.m_sql));
            root = First(item.m_type);
            break;
        }
        ASSERT_NE(nullptr, root);
        EXPECT_EQ(item.m_text, Generic(root));
    }
}

// The writers a dialect calls for its own forms: blanks around, no blank
// after the comma, and an entrance record at the trace level only.
TEST_F(SQLizerExpressionTest, SpecialFunctionsLogTheirEntrance)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{fn ATAN2(1, 2)}", " ATAN2(1,2) |HandleAtan2"},
        {"{fn LEFT('abc', 2)}", " LEFT('abc',2) |HandleLeft"},
        {"{fn RIGHT('abc', ?)}", " RIGHT('abc',?) |HandleRight"},
        {"{fn CHAR(65)}", " CHAR(65) |HandleChar"},
    };
    for (const auto& item : cases)
    {
        SCOPED_TRACE(item.first);
        AENode* call = Item("SELECT " + item.first + " FROM t");
        FerrowTest::FakeLogger logger(Tavro::Support::LOG_TRACE);
        ExpressionSQLizer generator(call, &logger);
        std::string text;
        generator.Generate(text);
        ASSERT_EQ(1u, logger.Records().size());
        EXPECT_EQ("LogFunctionEntrance", logger.Records()[0].operation);
        EXPECT_EQ(item.second, text + "|" + logger.Records()[0].where.substr(logger.Records()[0].where.rfind('|') + 1));
        EXPECT_EQ("Tavro::FerrowODBC|SQLizerBase|", logger.Records()[0].where.substr(0, 30));
        FerrowTest::FakeLogger quiet(Tavro::Support::LOG_DEBUG);
        ExpressionSQLizer unlogged(call, &quiet);
        unlogged.Generate(text);
        EXPECT_TRUE(quiet.Records().empty());
    }
}

// Operator and quantifier values outside their enumerations are refused in
// the name of the writer.
TEST_F(SQLizerExpressionTest, ValuesOutsideTheOperatorTablesAreRefused)
{
    m_statements.push_back(Statement("SELECT 1 FROM t"));
    ExpressionSQLizer generator(m_statements.back().Get());
    std::string text = "kept";
    EXPECT_EQ("error: InvalidOperation|SQLizerBase::GenerateComparisonOperator|SQLizer/SQLizerBase\n",
              ErrorOf([&] { generator.GenerateComparisonOperator(static_cast<SEComparisonType>(6), text); }));
    EXPECT_EQ("error: InvalidOperation|SQLizerBase::GenerateSetQuantifier|SQLizer/SQLizerBase\n",
              ErrorOf([&] { generator.GenerateSetQuantifier(static_cast<SESetQuantifier>(2), text); }));
    EXPECT_EQ("kept", text);
    generator.GenerateComparisonOperator(SE_COMP_NE, text);
    EXPECT_EQ("!=", text);
    generator.GenerateSetQuantifier(SE_SET_QUANTIFIER_ALL, text);
    EXPECT_EQ("!=ALL ", text);
    EXPECT_FALSE(generator.IsExpandSyntheticQueryScopeSelectList(m_statements.back().Get()));
    generator.GetPropertyManager().SetGlobalProperty(SQLIZER_PROP_EXPLICIT_COLUMN_ALIASES);
    EXPECT_TRUE(generator.IsExpandSyntheticQueryScopeSelectList(m_statements.back().Get()));
}

// Each helper on a text that holds something already, over the nodes of
// one statement: what comes out, blanks included.
TEST_F(SQLizerExpressionTest, HelpersKeepTheirBlanksAndQuotes)
{
    m_statements.push_back(Statement("SELECT a + 1, b AS y, a FROM t WHERE NOT a = 2"));
    AENode* add = First(AE_NT_VX_ADD);
    AENode* comparison = First(AE_NT_BX_COMPARISON);
    AENode* rename = First(AE_NT_VX_RENAME, 1);
    AENode* bareColumn = First(AE_NT_RX_PROJECT)->GetChild(1)->GetChild(2);
    ExpressionSQLizer generator(m_statements.back().Get());
    struct HelperCase
    {
        const char* m_name;
        std::string m_before;
        std::function<void(std::string&)> m_call;
        std::string m_after;
    };
    const std::vector<HelperCase> cases = {
        {"binary", "x ",
         [&](std::string& io) { generator.GenerateBinaryExpr(add->GetChild(0), add->GetChild(1), "+", io); },
         "x a + 1"},
        {"unary prefix", "x", [&](std::string& io) { generator.GenerateUnaryExpr(add->GetChild(1), "-", true, io); },
         "- 1"},
        {"unary postfix keeps the operator's blank", "x",
         [&](std::string& io) { generator.GenerateUnaryExpr(add->GetChild(0), "IS NULL ", false, io); }, "a IS NULL "},
        {"parentheses", "a, b", [](std::string& io) { SQLizerBase::SurroundWithParen(io); }, "(a, b)"},
        {"single quotes escape nothing", "O'Brien", [](std::string& io) { SQLizerBase::SurroundWithSingleQuotes(io); },
         "'O'Brien'"},
        {"space after", "JOIN", [](std::string& io) { SQLizerBase::AddSpaceAfter(io); }, "JOIN "},
        {"NOT before a predicate under NOT", "(a = 2)", [&](std::string& io) { PrependNOT(comparison, io); },
         "NOT (a = 2)"},
        {"no NOT elsewhere", "(a + 1)", [&](std::string& io) { PrependNOT(add, io); }, "(a + 1)"},
        {"identifier with a quote inside", "my\"name", [&](std::string& io) { generator.QuoteIdentifier(io); },
         "\"my\"\"name\""},
        {"correlation name with a quote inside", "\"", [&](std::string& io) { generator.QuoteCorrIdentifier(io); },
         "\"\"\"\""},
        {"empty identifier", "", [&](std::string& io) { generator.QuoteIdentifier(io); }, "\"\""},
        {"rename without a name keeps its own alias", "b",
         [&](std::string& io) { generator.GenerateDerivedColumnAlias(rename, io); }, "b AS \"y\""},
        {"column without a name gets none", "a",
         [&](std::string& io) { generator.GenerateDerivedColumnAlias(bareColumn, io); }, "a"},
        {"base table name kept", "t",
         [&](std::string& io) {
             std::string schema = "s";
             generator.RectifyBaseTableName(schema, io);
             io += "." + schema;
         },
         "t.s"},
    };
    for (const HelperCase& item : cases)
    {
        SCOPED_TRACE(item.m_name);
        std::string text = item.m_before;
        item.m_call(text);
        EXPECT_EQ(item.m_after, text);
    }
    AENode* one = add->GetChild(1);
    EXPECT_TRUE(SQLizerBase::HasAncestorOfType(one, AE_NT_VX_ADD));
    EXPECT_TRUE(SQLizerBase::HasAncestorOfType(one, AE_NT_STMT_QUERY));
    EXPECT_FALSE(SQLizerBase::HasAncestorOfType(one, AE_NT_VX_LITERAL));
    EXPECT_FALSE(SQLizerBase::HasAncestorOfType(one, AE_NT_BX_NOT));
    EXPECT_TRUE(SQLizerBase::HasAncestorOfType(comparison->GetChild(1)->GetChild(0), AE_NT_BX_NOT));
    EXPECT_FALSE(SQLizerBase::HasAncestorOfType(m_statements.back().Get(), AE_NT_STMT_QUERY));
}

// Once the scopes are built, a select item's alias is the name the name
// manager gave it, a rename's too.
TEST_F(SQLizerExpressionTest, NamedSelectItemsTakeTheirNamesAsAliases)
{
    m_statements.push_back(Statement("SELECT b AS y, a FROM t"));
    ExpressionSQLizer generator(m_statements.back().Get());
    generator.GetPropertyManager().SetGlobalProperty(SQLIZER_PROP_EXPLICIT_COLUMN_ALIASES);
    generator.GetNameManager().Initialize();
    generator.GetQueryScopeManager().Initialize();
    generator.GetStateManager().Initialize();
    // As the walk would: the query's scope is current from its projection on.
    generator.GetQueryScopeManager().StartVisit(m_statements.back().Get());
    generator.GetQueryScopeManager().StartVisit(First(AE_NT_RX_PROJECT));
    std::string renamed = "b";
    generator.GenerateDerivedColumnAlias(First(AE_NT_VX_RENAME), renamed);
    EXPECT_EQ("b AS \"C_79\"", renamed);
    std::string column = "a";
    generator.GenerateDerivedColumnAlias(First(AE_NT_VALUELIST, 0)->GetChild(1), column);
    EXPECT_EQ("a AS \"C_43\"", column);
}

// A character literal is escaped inside single quotes; a literal of another
// kind is written bare only when its text is of that kind's form.
TEST_F(SQLizerExpressionTest, LiteralsAreEscapedUnlessTheirTextIsOfTheirKind)
{
    struct LiteralCase
    {
        std::string m_literal;
        std::string m_text;
    };
    const std::vector<LiteralCase> cases = {
        {"'O''Brien'", "'O\\'Brien'"},
        {"'a\\b'", "'a\\\\b'"},
        {"''", "''"},
        {"'say \"hi\"'", "'say \\\"hi\\\"'"},
        {std::string("'a\tb\nc\rd\be'"), "'a\\tb\\nc\\rd\\be'"},
        {"12", "12"},
        {"1.5", "1.5"},
        {".5", ".5"},
        {"1.5E3", "1.5E3"},
        {"0x0A1B", "X'0A1B'"},
        {"{d '2020-01-01'}", "'2020-01-01'"},
    };
    for (const LiteralCase& item : cases)
    {
        SCOPED_TRACE(item.m_literal);
        EXPECT_EQ(item.m_text, Generic(Item("SELECT " + item.m_literal + " FROM t")));
    }
}

// A NUL cannot come through SQL text; a literal made with one is escaped
// as the other special characters are.
TEST_F(SQLizerExpressionTest, ANulInsideALiteralIsEscaped)
{
    AELiteral literal(PS_LT_CHAR_STR, tavro_wstring(L"'a\0b\\'", 6), true, false);
    EXPECT_EQ(std::string("a\0b\\", 4), literal.GetLiteralValue().GetAsUTF8());
    EXPECT_EQ("'a\\0b\\\\'", Generic(&literal));
    EXPECT_EQ(8u, SQLizerBase::SPECIAL_CHARS_MAP.size());
}

// The tree builder retypes a character literal toward what it meets without
// looking at its text; the text is then written as the character string it
// came from unless it is of the new kind's form.
TEST_F(SQLizerExpressionTest, RetypedCharacterLiteralsStayCharacterStrings)
{
    struct RetypedCase
    {
        std::string m_sql;
        int16_t m_sqlType;
        std::string m_text;
    };
    const std::vector<RetypedCase> cases = {
        {"INSERT INTO orders (id) VALUES ('1), (2')", SQL_INTEGER, "'1), (2'"},
        {"INSERT INTO orders (id) VALUES ('12')", SQL_INTEGER, "12"},
        {"INSERT INTO orders (id) VALUES ('-12')", SQL_BIGINT, "-12"},
        {"INSERT INTO orders (id) VALUES ('1.5')", SQL_INTEGER, "'1.5'"},
        {"SELECT '2; x' FROM t", SQL_INTEGER, "'2; x'"},
        {"SELECT '2.25' FROM t", SQL_DECIMAL, "2.25"},
        {"SELECT '2.25e1' FROM t", SQL_DECIMAL, "2.25e1"},
        {"SELECT '2.25e1' FROM t", SQL_DOUBLE, "2.25e1"},
        {"SELECT '2e' FROM t", SQL_DOUBLE, "'2e'"},
        {"SELECT '1 OR 1=1' FROM t", SQL_DOUBLE, "'1 OR 1=1'"},
        {"SELECT '0A1B' FROM t", SQL_VARBINARY, "X'0A1B'"},
        {"SELECT '0A'' OR ''1' FROM t", SQL_BINARY, "'0A\\' OR \\'1'"},
        {"SELECT '2020-01-01'' OR 1=1 --' FROM t", SQL_TYPE_DATE, "'2020-01-01\\' OR 1=1 --'"},
        {"SELECT '-' FROM t", SQL_INTEGER, "'-'"},
    };
    for (const RetypedCase& item : cases)
    {
        SCOPED_TRACE(item.m_sql);
        m_statements.push_back(Statement(item.m_sql));
        AELiteral* literal = First(AE_NT_VX_LITERAL)->GetAsValueExpr()->GetAsLiteral();
        literal->UpdateSqlType(item.m_sqlType);
        EXPECT_NE(PS_LT_CHAR_STR, literal->GetLiteralType());
        EXPECT_EQ(item.m_text, Generic(literal));
    }
}

// An interval's value is escaped as a character literal's is.
TEST_F(SQLizerExpressionTest, IntervalValuesAreEscaped)
{
    EXPECT_EQ("INTERVAL '5' YEAR", Generic(Item("SELECT INTERVAL '5' YEAR FROM t")));
    EXPECT_EQ("INTERVAL '1-2' YEAR TO MONTH", Generic(Item("SELECT INTERVAL '1-2' YEAR TO MONTH FROM t")));
    EXPECT_EQ("INTERVAL '10:20' MINUTE TO SECOND", Generic(Item("SELECT INTERVAL '10:20' MINUTE TO SECOND FROM t")));
}

// NOT over TRUE, which writes no NOT of its own, is written as a negated
// TRUE; TRUE alone stays TRUE.
TEST_F(SQLizerExpressionTest, NotOverTrueStaysNegated)
{
    AENot negated(AutoPtr<AEBooleanExpr>(new AEBooleanTrue()));
    EXPECT_EQ("(NOT TRUE)", Generic(&negated));
    EXPECT_EQ("TRUE", Generic(negated.GetChild(0)));
    AENot twice(AutoPtr<AEBooleanExpr>(new AENot(AutoPtr<AEBooleanExpr>(new AEBooleanTrue()))));
    EXPECT_EQ("(NOT (NOT TRUE))", Generic(&twice));
}

} // namespace
