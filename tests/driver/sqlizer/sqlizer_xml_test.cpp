// The algebraic tree's XML log over trees built from SQL text, compared as
// exact text with the node identities masked.
#include "sqlizer_testing.h"

#include "driver/SQLizer/DruneAETreeXmlGenerator.h"

#include <gtest/gtest.h>

#include <regex>

using namespace SQLizerTesting;
using Tavro::Drune::DruneAETreeXmlGenerator;

namespace {

// Compares the whole output of DruneAETreeXmlGenerator with expected strings. Tests parse SQL
// through Built, which keeps the tree in the fixture, then pass either the returned root or a node
// found with First to the generator, so Built has to run before First. Masked hides the node
// addresses, which change from run to run; tests about the addresses call the generator directly
// and compare unmasked text. The last test calls the writers of single values, which append to the
// string given to an earlier Generate.
class SQLizerXmlTest : public SQLizerTest
{
protected:
    // Names may be qualified; shop.sales.items (id INTEGER) besides the
    // generator's tables.
    SQLizerXmlTest()
    {
        // The names and the types of the columns are parallel lists: the single name id goes with
        // the single SQL_INTEGER. A column added to one list needs its entry in the other.
        m_catalog->m_tables.push_back(
            {L"shop", L"sales", L"items", {L"id"}, {}, {FerrowTest::MemoryColumnType{SQL_INTEGER}}});
        // The dot is the separator that the cases rely on in the three-part name shop.sales.items.
        Names(true, true, L".", L"");
    }

    // The XML of the node with every identity written as "#".
    static std::string Masked(AENode* in_root)
    {
        // Each call has a generator of its own, so no state is carried from one case to the next.
        DruneAETreeXmlGenerator generator;
        // The string starts non-empty because callers compare the full result: if Generate
        // appended instead of replacing, "left over" would stay in front and each comparison would
        // fail.
        std::string xml = "left over";
        generator.Generate(in_root, &xml);
        // Only decimal values of id and ref are replaced, and $1 puts the attribute's name back:
        // ref="4711" becomes ref="#", while value="12" and columnNumber="0" stay as they are.
        // Masking also hides which node a ref points to, so that link needs an unmasked test.
        return std::regex_replace(xml, std::regex("(id|ref)=\"[0-9]+\""), "$1=\"#\"");
    }

    // Parses the text and returns the root. The tree belongs to the entry in m_statements, so the
    // caller must not delete it, and trees built earlier in the same test are kept beside the new
    // one.
    AENode* Built(const std::string& in_sql)
    {
        m_statements.push_back(Statement(in_sql));
        return m_statements.back().Get();
    }
};

TEST_F(SQLizerXmlTest, OneLiteralIsOneSelfClosedElementIdentifiedByItsAddress)
{
    // The returned root is not needed here: First finds the literal, and generating from it writes
    // that node alone, without the elements around it.
    Built("SELECT 12 FROM t");
    AENode* literal = First(AE_NT_VX_LITERAL);
    EXPECT_EQ("<LITERAL id=\"#\" literalType=\"UNSIGNED INTEGER\" value=\"12\"/>", Masked(literal));
    DruneAETreeXmlGenerator generator;
    std::string xml;
    generator.Generate(literal, &xml);
    // The identity is the node's address as a plain decimal number, with no prefix and no
    // hexadecimal digits, which is also the form the pattern in Masked depends on.
    EXPECT_EQ("<LITERAL id=\"" + std::to_string(reinterpret_cast<uintptr_t>(literal)) +
                  "\" literalType=\"UNSIGNED INTEGER\" value=\"12\"/>",
              xml);
}

TEST_F(SQLizerXmlTest, TreesAreWrittenAsNestedElements)
{
    // Pairs of a statement and its masked XML. Sort columns count from 0, so ORDER BY a, b DESC
    // gives 0 and 1, while parameters count from 1. Unnamed expressions are called EXPR_ plus
    // their position in the select list. Aggregates are written once, in the value list of
    // AGGREGATE; the select list reaches them through PROXY_COLUMN, even inside a function, as for
    // ABS(MAX(b)).
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"SELECT a FROM t",
         "<QUERY id=\"#\"><PROJECT id=\"#\"><TABLE id=\"#\" catalogName=\"\" schemaName=\"\" tableName=\"t\" "
         "hasCorrelationName=\"TRUE\" correlationName=\"t\"/><VALUELIST id=\"#\"><COLUMN id=\"#\" catalogName=\"\" "
         "schemaName=\"\" tableName=\"t\" columnName=\"a\"/></VALUELIST></PROJECT></QUERY>"},
        // A correlation name is the name the table is known by; a qualified
        // reference has none.
        {"SELECT x.a FROM t x",
         "<QUERY id=\"#\"><PROJECT id=\"#\"><TABLE id=\"#\" catalogName=\"\" schemaName=\"\" tableName=\"t\" "
         "hasCorrelationName=\"TRUE\" correlationName=\"x\"/><VALUELIST id=\"#\"><COLUMN id=\"#\" catalogName=\"\" "
         "schemaName=\"\" tableName=\"x\" columnName=\"a\"/></VALUELIST></PROJECT></QUERY>"},
        {"SELECT id FROM shop.sales.items",
         "<QUERY id=\"#\"><PROJECT id=\"#\"><TABLE id=\"#\" catalogName=\"shop\" schemaName=\"sales\" "
         "tableName=\"items\" "
         "hasCorrelationName=\"FALSE\"/><VALUELIST id=\"#\"><COLUMN id=\"#\" catalogName=\"shop\" schemaName=\"sales\" "
         "tableName=\"items\" columnName=\"id\"/></VALUELIST></PROJECT></QUERY>"},
        {"SELECT i.id FROM shop.sales.items i",
         "<QUERY id=\"#\"><PROJECT id=\"#\"><TABLE id=\"#\" catalogName=\"shop\" schemaName=\"sales\" "
         "tableName=\"items\" "
         "hasCorrelationName=\"TRUE\" correlationName=\"i\"/><VALUELIST id=\"#\"><COLUMN id=\"#\" catalogName=\"\" "
         "schemaName=\"\" tableName=\"i\" columnName=\"id\"/></VALUELIST></PROJECT></QUERY>"},
        // The sort keys come before the sort's operand.
        {"SELECT a, b FROM t ORDER BY a, b DESC",
         "<QUERY id=\"#\"><SORT id=\"#\"><SortSpecs><SortSpec columnNumber=\"0\" sortDirection=\"Ascending\"/>"
         "<SortSpec columnNumber=\"1\" sortDirection=\"Descending\"/></SortSpecs><PROJECT id=\"#\"><TABLE id=\"#\" "
         "catalogName=\"\" schemaName=\"\" tableName=\"t\" hasCorrelationName=\"TRUE\" correlationName=\"t\"/>"
         "<VALUELIST id=\"#\"><COLUMN id=\"#\" catalogName=\"\" schemaName=\"\" tableName=\"t\" columnName=\"a\"/>"
         "<COLUMN id=\"#\" catalogName=\"\" schemaName=\"\" tableName=\"t\" columnName=\"b\"/></VALUELIST></PROJECT>"
         "</SORT></QUERY>"},
        // Both kinds of sub-query are SUBQUERY elements; only the derived
        // table is named.
        {"SELECT (SELECT 1 FROM t) AS v FROM (SELECT a FROM t) s",
         "<QUERY id=\"#\"><PROJECT id=\"#\"><SUBQUERY id=\"#\" isCorrelated=\"FALSE\" correlationName=\"s\">"
         "<PROJECT id=\"#\"><TABLE id=\"#\" catalogName=\"\" schemaName=\"\" tableName=\"t\" "
         "hasCorrelationName=\"TRUE\" correlationName=\"t\"/><VALUELIST id=\"#\"><COLUMN id=\"#\" catalogName=\"\" "
         "schemaName=\"\" tableName=\"t\" columnName=\"a\"/></VALUELIST></PROJECT></SUBQUERY><VALUELIST id=\"#\">"
         "<RENAME id=\"#\" columnAlias=\"v\"><SUBQUERY id=\"#\" isCorrelated=\"FALSE\"><PROJECT id=\"#\"><TABLE "
         "id=\"#\" catalogName=\"\" schemaName=\"\" tableName=\"t\" hasCorrelationName=\"TRUE\" "
         "correlationName=\"t\"/><VALUELIST id=\"#\"><RENAME id=\"#\" columnAlias=\"EXPR_1\"><LITERAL id=\"#\" "
         "literalType=\"UNSIGNED INTEGER\" value=\"1\"/></RENAME></VALUELIST></PROJECT></SUBQUERY></RENAME>"
         "</VALUELIST></PROJECT></QUERY>"},
        // Operators, quantifiers, aggregates, functions and markers.
        {"SELECT COUNT(DISTINCT a), {fn ABS(MAX(b))} FROM t WHERE a <> ? AND a < ALL (SELECT b FROM t)",
         "<QUERY id=\"#\"><PROJECT id=\"#\"><AGGREGATE id=\"#\"><SELECT id=\"#\"><TABLE id=\"#\" catalogName=\"\" "
         "schemaName=\"\" tableName=\"t\" hasCorrelationName=\"TRUE\" correlationName=\"t\"/>"
         "<AND id=\"#\"><COMPARISON id=\"#\" comparisonOperator=\"NE\"><VALUELIST id=\"#\"><COLUMN id=\"#\" "
         "catalogName=\"\" schemaName=\"\" tableName=\"t\" columnName=\"a\"/>"
         "</VALUELIST><VALUELIST id=\"#\"><PARAMETER id=\"#\" index=\"1\" useDefaultValue=\"FALSE\"/>"
         "</VALUELIST></COMPARISON><QUANTIFIEDCOMPARISON id=\"#\" comparisonOperator=\"LT\" quantifierType=\"ALL\">"
         "<VALUELIST id=\"#\"><COLUMN id=\"#\" catalogName=\"\" schemaName=\"\" tableName=\"t\" columnName=\"a\"/>"
         "</VALUELIST><SUBQUERY id=\"#\" isCorrelated=\"FALSE\"><PROJECT id=\"#\"><TABLE id=\"#\" catalogName=\"\" "
         "schemaName=\"\" tableName=\"t\" hasCorrelationName=\"TRUE\" correlationName=\"t\"/>"
         "<VALUELIST id=\"#\"><COLUMN id=\"#\" catalogName=\"\" schemaName=\"\" tableName=\"t\" columnName=\"b\"/>"
         "</VALUELIST></PROJECT></SUBQUERY></QUANTIFIEDCOMPARISON></AND></SELECT><VALUELIST id=\"#\">"
         "<AGGR_FN id=\"#\" function=\"COUNT\" setQuantifier=\"DISTINCT\"><COLUMN id=\"#\" catalogName=\"\" "
         "schemaName=\"\" tableName=\"t\" columnName=\"a\"/>"
         "</AGGR_FN><AGGR_FN id=\"#\" function=\"MAX\" setQuantifier=\"ALL\"><COLUMN id=\"#\" catalogName=\"\" "
         "schemaName=\"\" tableName=\"t\" columnName=\"b\"/>"
         "</AGGR_FN></VALUELIST></AGGREGATE><VALUELIST id=\"#\"><RENAME id=\"#\" columnAlias=\"EXPR_1\">"
         "<PROXY_COLUMN id=\"#\" ref=\"#\"/></RENAME><RENAME id=\"#\" columnAlias=\"EXPR_2\"><SCALARFN id=\"#\" "
         "scalarFnID=\"ABS\" scalarFnName=\"ABS\">"
         "<VALUELIST id=\"#\"><PROXY_COLUMN id=\"#\" ref=\"#\"/></VALUELIST></SCALARFN></RENAME></VALUELIST>"
         "</PROJECT></QUERY>"},
        // A cast has no tag name and is written without attributes.
        {"SELECT INTERVAL '1 02:03:04' DAY TO SECOND, CAST(a AS CHAR(3)) FROM t",
         "<QUERY id=\"#\"><PROJECT id=\"#\"><TABLE id=\"#\" catalogName=\"\" schemaName=\"\" tableName=\"t\" "
         "hasCorrelationName=\"TRUE\" correlationName=\"t\"/>"
         "<VALUELIST id=\"#\"><RENAME id=\"#\" columnAlias=\"EXPR_1\"><INTERVAL_LITERAL id=\"#\" "
         "literalType=\"INTERVAL DAY SECOND\" value=\"1 02:03:04\" leadingFieldPrecision=\"28\"/>"
         "</RENAME><RENAME id=\"#\" columnAlias=\"EXPR_2\"><UNKNOWN id=\"#\"><VALUELIST id=\"#\"><COLUMN id=\"#\" "
         "catalogName=\"\" schemaName=\"\" tableName=\"t\" columnName=\"a\"/>"
         "<LITERAL id=\"#\" literalType=\"CHARSTR\" value=\"CHAR\"/><LITERAL id=\"#\" literalType=\"UNSIGNED INTEGER\" "
         "value=\"3\"/>"
         "</VALUELIST></UNKNOWN></RENAME></VALUELIST></PROJECT></QUERY>"},
    };
    for (const auto& item : cases)
    {
        // All cases share one expectation, so the trace adds the statement's text to a failure
        // message to show which one broke.
        SCOPED_TRACE(item.first);
        EXPECT_EQ(item.second, Masked(Built(item.first)));
    }
}

// A proxy refers to the identity of the expression it stands for.
TEST_F(SQLizerXmlTest, AProxyRefersToTheAggregateItStandsFor)
{
    // SUM(a) is computed below the projection, and the select list holds only a proxy for it, so
    // this short statement contains both nodes the test needs.
    Built("SELECT SUM(a) FROM t");
    DruneAETreeXmlGenerator generator;
    std::string xml;
    generator.Generate(First(AE_NT_VX_PROXYCOLUMN), &xml);
    // The expected ref is built from the aggregate's own address. It differs from the proxy's id,
    // so a generator writing the proxy's address twice would fail here; Masked would hide that.
    const std::string aggregate = std::to_string(reinterpret_cast<uintptr_t>(First(AE_NT_VX_AGGR_FN)));
    EXPECT_EQ("<PROXY_COLUMN id=\"" + std::to_string(reinterpret_cast<uintptr_t>(First(AE_NT_VX_PROXYCOLUMN))) +
                  "\" ref=\"" + aggregate + "\"/>",
              xml);
}

TEST_F(SQLizerXmlTest, TextsAreEscapedAndCutAtAZeroByte)
{
    // The doubled quote is SQL's way to write one quote inside a literal, so the XML has a single
    // &apos; and not two. The other four characters special to XML each occur once.
    Built("SELECT 'a\"b&c''d<e>f' FROM t");
    EXPECT_EQ("<LITERAL id=\"#\" literalType=\"CHARSTR\" value=\"a&quot;b&amp;c&apos;d&lt;e&gt;f\"/>",
              Masked(First(AE_NT_VX_LITERAL)));
    // The length 6 counts both quotes, a, <, the zero and b. It has to be passed, because a string
    // made from the pointer alone would already end at the zero and the generator would never meet
    // it.
    AELiteral cut(PS_LT_CHAR_STR, tavro_wstring(L"'a<\0b'", 6), true, false);
    // Everything from the zero on is dropped, the b included, yet the attribute and the element
    // are still closed properly.
    EXPECT_EQ("<LITERAL id=\"#\" literalType=\"CHARSTR\" value=\"a&lt;\"/>", Masked(&cut));
}

TEST_F(SQLizerXmlTest, ValuesOutsideTheTablesAreUnknown)
{
    Built("SELECT 1 FROM t");
    DruneAETreeXmlGenerator generator;
    std::string xml;
    // This call gives the generator its output string. The writers called below take no
    // destination and append to that same string.
    generator.Generate(First(AE_NT_VX_LITERAL), &xml);
    // Removes the literal's element but keeps the string object, so only the output of the single
    // writers is compared.
    xml.clear();
    // One value above the known operators and one below: checking only the upper bound would let
    // -1 read in front of a table. LE then shows that a known value still gets its name.
    generator.GenerateComparisonOperator(static_cast<Tavro::SQLEngine::SEComparisonType>(6));
    generator.GenerateComparisonOperator(static_cast<Tavro::SQLEngine::SEComparisonType>(-1));
    generator.GenerateComparisonOperator(Tavro::SQLEngine::SE_COMP_LE);
    generator.GenerateTagName(static_cast<AENodeType>(14));
    generator.GenerateTagName(static_cast<AENodeType>(87));
    generator.GenerateTagName(AE_NT_VX_SUBQUERY);
    // These two are real enumerators and not casts, but they have no name in the output either and
    // are written as UNKNOWN.
    generator.GenerateLiteralType(Tavro::SQLEngine::PS_LT_GUID);
    generator.GenerateLiteralType(Tavro::SQLEngine::PS_LT_NULL);
    generator.GenerateLiteralType(Tavro::SQLEngine::PS_LT_INTERVAL_SECOND);
    // The writers add no separators. Read in threes, the text is UNKNOWN, UNKNOWN, LE for the
    // operators, UNKNOWN, UNKNOWN, SUBQUERY for the tags, and UNKNOWN, UNKNOWN, INTERVAL SECOND
    // for the literal types.
    EXPECT_EQ("UNKNOWNUNKNOWNLEUNKNOWNUNKNOWNSUBQUERYUNKNOWNUNKNOWNINTERVAL SECOND", xml);
}

} // namespace
