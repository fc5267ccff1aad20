// The result types, result columns and expected argument types of the
// built-in scalar functions, over arguments built from SQL text, against
// their golden file; with the argument-count and interval-keyword checks,
// string metadata and the literal readers the argument checks share; and the
// argument checks themselves over conversion tables that refuse chosen pairs,
// with the domain checks the engine runs per value.
#include "../Parser/parser_testing.h"
#include "engine_testing.h"

#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Relational/AETableRefBuilder.h"
#include "SQLEngine/AEBuilder/Value/AEScalarFnMetadataFactory.h"
#include "SQLEngine/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParser.h"
#include "SQLEngine/Parser/PSRootParseNode.h"
#include "SQLEngine/Parser/PSTreeWalker.h"
#include "Support/AttributeData.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Tavro::SQLEngine;
using FerrowTest::MemoryColumnType;
using Tavro::Support::AttributeData;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::tavro_wstring;

namespace {

// Table f: one column of each argument type the golden file uses.
std::shared_ptr<FerrowTest::MemoryCatalog> FunctionCatalog()
{
    // The sample catalog stays as it is and f is added to it, so names of the sample tables remain
    // usable.
    auto catalog = FerrowTest::MemoryCatalog::Sample();
    // The largest signed 32-bit value, given to the long string columns as their length. Sums of
    // such lengths no longer fit 32 signed bits.
    const uint64_t longest = 2147483647;
    FerrowTest::MemoryTableData table{L"", L"", L"f", {}, {}};
    // The column names tell the shape, which keeps the expected texts readable: v10 is a VARCHAR
    // of length 10, c5 a CHAR of 5, and d a DECIMAL with 10 and 2. Expected lengths are worked out
    // from these numbers, so changing a column changes results in several tests.
    const std::vector<std::pair<std::wstring, MemoryColumnType>> columns = {
        {L"i", {SQL_INTEGER}},
        {L"d", {SQL_DECIMAL, 0, Tavro::Support::ENC_INVALID, Tavro::DSI::DSI_NULLABLE, true, 10, 2}},
        {L"r", {SQL_DOUBLE}},
        {L"c5", {SQL_CHAR, 5}},
        {L"v10", {SQL_VARCHAR, 10}},
        {L"v30", {SQL_VARCHAR, 30}},
        {L"v97", {SQL_VARCHAR, 97}},
        {L"v1000", {SQL_VARCHAR, 1000}},
        {L"v2000", {SQL_VARCHAR, 2000}},
        {L"v3000", {SQL_VARCHAR, 3000}},
        {L"v4000", {SQL_VARCHAR, 4000}},
        {L"v5000", {SQL_VARCHAR, 5000}},
        {L"vmax", {SQL_VARCHAR, longest}},
        {L"lv", {SQL_LONGVARCHAR, longest}},
        {L"lw", {SQL_WLONGVARCHAR, longest}},
        {L"w8", {SQL_WCHAR, 8}},
        {L"ts3", {SQL_TYPE_TIMESTAMP, 0, Tavro::Support::ENC_INVALID, Tavro::DSI::DSI_NULLABLE, true, 3}},
        {L"ts9", {SQL_TYPE_TIMESTAMP, 0, Tavro::Support::ENC_INVALID, Tavro::DSI::DSI_NULLABLE, true, 9}},
        {L"dt", {SQL_TYPE_DATE}},
        {L"isec", {SQL_INTERVAL_SECOND, 5, Tavro::Support::ENC_INVALID, Tavro::DSI::DSI_NULLABLE, true, 3}},
        {L"ids", {SQL_INTERVAL_DAY_TO_SECOND, 2, Tavro::Support::ENC_INVALID, Tavro::DSI::DSI_NULLABLE, true, 6}},
        {L"vb", {SQL_VARBINARY, 16}},
    };
    for (const auto& column : columns)
    {
        // Names and types live in two vectors matched by index, so they have to grow together.
        table.m_columns.push_back(column.first);
        table.m_columnTypes.push_back(column.second);
    }
    catalog->m_tables.push_back(table);
    return catalog;
}

std::string TypeName(int16_t in_sqlType)
{
    const std::string name = Tavro::Support::SingletonWrapperT<Tavro::Support::SqlDataTypeUtilities>::GetInstance()
                                 ->GetStringForSqlType(in_sqlType)
                                 .GetAsUTF8();
    // Searching backwards from position 0 can match at the start only, which makes this a prefix
    // test. SQL_VARCHAR becomes VARCHAR, and a name without the prefix stays whole.
    return (0 == name.rfind("SQL_", 0)) ? name.substr(4) : name;
}

// NAME(length,precision,scale), "u" after it for an unsigned number.
std::string Describe(const SqlTypeMetadata& in_type)
{
    // For example a column v30 is described as VARCHAR(30,1,0) and an INTEGER as INTEGER(10,10,0).
    std::ostringstream text;
    text << TypeName(in_type.GetSqlType()) << "(" << in_type.GetLengthOrIntervalPrecision() << ","
         << in_type.GetPrecision() << "," << in_type.GetScale() << ")";
    // Only a number's signedness tells anything.
    const bool isNumber = in_type.IsIntegerType() || in_type.IsExactNumericType() || in_type.IsApproximateNumericType();
    // The unsigned flag of a string or date type is left out on purpose, so that it cannot make
    // two otherwise equal descriptions differ.
    if (isNumber && in_type.IsUnsigned())
    {
        text << "u";
    }
    return text.str();
}

// The column's name (copied from an argument) or "fresh" (made for the
// result with the weakest coercibility), "coerced" otherwise, then its size.
std::string Describe(const Tavro::DSI::DSIColumnMetadata* in_column)
{
    // A function whose result has no string column yields a null pointer, and that is a valid
    // outcome to be written down, not a failure.
    if (nullptr == in_column)
    {
        return "none";
    }
    // A named column was taken over from an argument. Without a name the coercibility decides
    // between the other two words: CONCAT of v10 and v30 gives "coerced 40", DATABASE gives "fresh
    // 128".
    std::string form = in_column->m_name.GetAsUTF8();
    if (form.empty())
    {
        form = (0 == static_cast<int32_t>(in_column->m_collatingCoercibility)) ? "fresh" : "coerced";
    }
    return form + " " + std::to_string(in_column->m_charOrBinaryLength);
}

// An internal error names its source file only, not the line.
std::string Describe(const Tavro::Support::ErrorException& in_error)
{
    // Parameters arrive joined by a bar. For InvalidArgument the text is cut at the first bar,
    // which keeps the source file and drops what follows, so expected texts survive edits to that
    // file. Other errors keep all their parameters, as in
    // IncompatibleArgTypeForScalarFn(SQL_INTEGER|1|CONCAT).
    const std::string key = in_error.GetMessageKeyOrText().GetAsUTF8();
    const std::string parameters = FerrowTest::Parameters(in_error);
    return "error " + key + "(" +
           (("InvalidArgument" == key) ? parameters.substr(0, parameters.find('|')) : parameters) + ")";
}

// The items of an argument text, split at the commas outside quotes.
std::vector<std::string> SplitItems(const std::string& in_text)
{
    // The list starts with one empty item, so a text without commas gives exactly one item, and an
    // empty text gives one empty item.
    std::vector<std::string> items(1);
    bool isQuoted = false;
    for (const char character : in_text)
    {
        if ('\'' == character)
        {
            // The quote itself stays in the item, because the item is parsed as SQL later. A
            // doubled quote inside a literal flips the state twice and so leaves it unchanged.
            isQuoted = !isQuoted;
        }
        // Parentheses are not tracked. A function call with several arguments therefore cannot be
        // written as a single item, since its commas would split it.
        if ((',' == character) && !isQuoted)
        {
            items.emplace_back();
            continue;
        }
        items.back() += character;
    }
    for (std::string& item : items)
    {
        // Blanks are trimmed at both ends. For an item of blanks only, the first erase empties it;
        // the second search then finds nothing, its result plus one wraps to 0, and erasing from 0
        // in an empty string does no harm.
        item.erase(0, item.find_first_not_of(' '));
        item.erase(item.find_last_not_of(' ') + 1);
    }
    return items;
}

// Turns short argument texts into expression trees over table f, hands them to the metadata
// factory and describes the outcome as one line of text. The engine, its scope and the relations
// of f are made on first use, so a test can still set connection and engine properties in its
// body. Resetting m_engine makes the next use build all of them anew.
class ScalarFnMetadataTest : public FerrowTest::EngineTest
{
protected:
    ScalarFnMetadataTest() { m_catalog = FunctionCatalog(); }

    // The engine and its context, made once the test has set its properties.
    DSIExtDataEngineContext* Context()
    {
        // Later calls return the same context. After a reset of the engine this branch runs again
        // and replaces the scope too, while the trees and relations of earlier rounds stay until
        // the fixture ends.
        if (!m_engine)
        {
            m_engine = Engine();
            for (auto& property : m_engineProperties)
            {
                // The pointer is released only after the engine has accepted it, so a property
                // that raises is still freed by its wrapper. The entries stay behind in the vector
                // holding nothing, which is why tests that build a second engine clear the vector
                // first.
                m_engine->SetProperty(property.first, property.second.Get());
                property.second.Detach();
            }
            // Properties come before the context, the context before the scope, and the scope
            // before table f is built into it.
            m_engine->CreateContext();
            m_scope = AEQueryScope::CreateQueryScope(*m_engine);
            // Only the FROM list of this statement is used; the selected 1 is there to make it
            // parse.
            BuildFrom("SELECT 1 FROM f");
        }
        return m_engine->GetContext();
    }

    void BuildFrom(const std::string& in_sql)
    {
        // Finds the table reference list of the statement and builds each of its entries in the
        // scope, which makes their columns available to names resolved later.
        PSParseNode* list = Parse(in_sql, PS_NT_TABLE_REFERENCE_LIST);
        m_scope->SetCurrentClause(AE_QS_FROM);
        for (size_t index = 0; index < list->GetChildCount(); ++index)
        {
            // The built relations are stored in the fixture, since the scope refers to its tables
            // without owning them and the arguments built later resolve to their columns.
            m_relations.push_back(AETableRefBuilder(m_scope).Build(list->GetChild(index)));
        }
    }

    PSParseNode* Parse(const std::string& in_sql, PSNonTerminalType in_kind)
    {
        // The returned node belongs to the tree, so the tree is kept in the fixture. Otherwise the
        // pointer would dangle as soon as this method returned.
        m_trees.push_back(PSParser::Parse(&m_connection, ParserTesting::Utf8(in_sql), true));
        for (PSTreeWalker walker(m_trees.back()->GetRootNode()); walker.HasMore();)
        {
            PSParseNode* node = walker.GetNext();
            // The first node of the wanted kind in the walker's order is returned. The data type
            // is tested first, because a non-terminal kind is asked of parent nodes only.
            if ((PS_DT_PARENT == node->GetDataType()) && (in_kind == node->GetNonTerminalType()))
            {
                return node;
            }
        }
        // The failure is recorded without stopping the test, and the root is returned so that
        // callers still have a node to work on.
        ADD_FAILURE() << "no such node in " << in_sql;
        return m_trees.back()->GetRootNode();
    }

    // One argument: "#word" a keyword literal (a type name, an interval
    // keyword, an EXTRACT field, as the function-call builder makes them),
    // "-item" a unary minus over the item, anything else a value expression
    // of the select list built by the value-expression builder over table f.
    SharedPtr<AEValueExpr> Argument(const std::string& in_item)
    {
        // Makes sure that the scope exists; nothing else in this method creates it.
        Context();
        // Keywords cannot go through the select list, where a bare word would be resolved as a
        // column name, so the literal is made directly.
        if ('#' == in_item[0])
        {
            return SharedPtr<AEValueExpr>(
                new AELiteral(PS_LT_KEYWORD, ParserTesting::Utf8(in_item.substr(1)), false, true));
        }
        if ('-' == in_item[0])
        {
            // The minus is applied by hand over whatever the rest of the item gives. So -5 is a
            // negation over the literal 5, and -'12x' a negation over a character literal.
            return SharedPtr<AEValueExpr>(new AENegate(Argument(in_item.substr(1))));
        }
        PSParseNode* list = Parse("SELECT " + in_item + " FROM f", PS_NT_SELECT_LIST);
        // Building table f left the scope in its FROM clause, where names do not see the block's
        // tables. Without this line a column such as v10 would not be found.
        m_scope->SetCurrentClause(AE_QS_SELECT_LIST);
        // The inner child is the expression and the outer one the first item of the select list,
        // so anything after a first item would be ignored.
        return AEValueExprBuilder(m_scope).Build(list->GetChild(0)->GetChild(0));
    }

    // "none": no list; "()": an empty one.
    AutoPtr<AEValueList> Arguments(const std::string& in_text)
    {
        // A null list and an empty list are different inputs to the factory. Both occur for
        // functions without arguments, so the texts keep them apart.
        if ("none" == in_text)
        {
            return AutoPtr<AEValueList>();
        }
        AutoPtr<AEValueList> list(new AEValueList());
        if ("()" == in_text)
        {
            return list;
        }
        for (const std::string& item : SplitItems(in_text))
        {
            // Items are added in text order, which gives the positions that error messages count
            // from one.
            list->AddNode(Argument(item));
        }
        return list;
    }

    // The three outputs described, "result | expected ... | column", or the
    // error raised.
    std::string Make(int32_t in_id, const std::string& in_name, AEValueList* in_arguments)
    {
        // The first two outputs are owned from the start. The expected types come back as raw
        // pointers in a plain vector and need an owner.
        AutoPtr<SqlTypeMetadata> result;
        AutoPtr<Tavro::DSI::DSIColumnMetadata> column;
        std::vector<SqlTypeMetadata*> expected;
        const auto error = FerrowTest::Raised([&] {
            AEScalarFnMetadataFactory::MakeNewMetadata(Context(), ParserTesting::Utf8(in_name), SEScalarFnID(in_id),
                                                       in_arguments, result, column, expected);
        });
        // Ownership is taken before the error is looked at, so types already made when the factory
        // raised are freed as well.
        Tavro::Support::AutoVector<SqlTypeMetadata> owned;
        for (SqlTypeMetadata* type : expected)
        {
            owned.TakeOwnership(type);
        }
        if (error)
        {
            return Describe(*error);
        }
        // Without expected types the two bars meet with a blank between them, as in
        // "WVARCHAR(128,0,0) | | fresh 128".
        std::string text = Describe(*result) + " |";
        for (const SqlTypeMetadata* type : expected)
        {
            text += " " + Describe(*type);
        }
        return text + " | " + Describe(column.Get());
    }

    // Builds the list from text and keeps it just for the call. A test that wants to look at the
    // arguments afterwards builds the list itself and uses the other overload.
    std::string Make(int32_t in_id, const std::string& in_name, const std::string& in_arguments)
    {
        AutoPtr<AEValueList> arguments = Arguments(in_arguments);
        return Make(in_id, in_name, arguments.Get());
    }

    void SetEngineProperty(DSIExtDataEnginePropertyKey in_key, const char* in_value)
    {
        // The property is only queued here. It takes effect when Context() next makes an engine,
        // and does nothing to one that already exists.
        m_engineProperties.emplace_back(in_key, AttributeData::MakeNewWStringAttributeData(tavro_wstring(in_value)));
    }

    ParserTesting::LimitConnection m_connection;
    std::vector<std::pair<DSIExtDataEnginePropertyKey, AutoPtr<AttributeData>>> m_engineProperties;
    // Members are destroyed in reverse order of declaration, so the relations, trees and scope
    // below go before the engine they were built with.
    std::unique_ptr<FerrowTest::MemoryDataEngine> m_engine;
    SharedPtr<AEQueryScope> m_scope;
    std::vector<AutoPtr<PSRootParseNode>> m_trees;
    std::vector<AutoPtr<AERelationalExpr>> m_relations;
};

// The line number serves the failure message alone; the other fields are the columns of the file.
struct GoldenRow
{
    int m_line;
    int32_t m_id;
    std::string m_name;
    std::string m_arguments;
    std::string m_expected;
};

// Lines "id<TAB>written name<TAB>arguments<TAB>expected"; "#" starts a comment.
std::vector<GoldenRow> ReadGolden()
{
    std::ifstream file(FERROW_SCALAR_FN_GOLDEN);
    // A function that returns a value cannot use the asserting form. With an unreadable file the
    // rows stay empty, and the coverage check of the golden test then fails for each id too.
    EXPECT_TRUE(file.is_open()) << FERROW_SCALAR_FN_GOLDEN;
    std::vector<GoldenRow> rows;
    int lineNumber = 0;
    for (std::string line; std::getline(file, line);)
    {
        // Counted before comments and empty lines are skipped, so the number matches what an
        // editor shows.
        ++lineNumber;
        if (line.empty() || ('#' == line[0]))
        {
            continue;
        }
        std::istringstream fields(line);
        GoldenRow row{lineNumber, 0, {}, {}, {}};
        std::string id;
        std::getline(fields, id, '\t');
        std::getline(fields, row.m_name, '\t');
        std::getline(fields, row.m_arguments, '\t');
        // The last field runs to the end of the line and not to a tab, so whatever follows the
        // third tab belongs to the expected text.
        std::getline(fields, row.m_expected);
        // The conversion raises on text that is not a number, so a malformed row ends the test
        // instead of being passed over.
        row.m_id = std::stoi(id);
        rows.push_back(row);
    }
    return rows;
}

TEST_F(ScalarFnMetadataTest, GoldenFileOverEveryFunction)
{
    const std::vector<GoldenRow> rows = ReadGolden();
    // The marker for functions that are not built in has a slot of its own, hence the extra
    // element, and needs a golden row like the others.
    std::vector<bool> isCovered(SE_FN_NOT_BUILT_IN + 1, false);
    for (const GoldenRow& row : rows)
    {
        EXPECT_EQ(row.m_expected, Make(row.m_id, row.m_name, row.m_arguments))
            << "line " << row.m_line << ": " << row.m_id << "\t" << row.m_name << "\t" << row.m_arguments;
        // Rows may carry ids outside the range to exercise the name error. They are run and
        // compared above, but must not be used as an index.
        if ((row.m_id >= 0) && (row.m_id <= SE_FN_NOT_BUILT_IN))
        {
            isCovered[row.m_id] = true;
        }
    }
    for (size_t id = 0; id < isCovered.size(); ++id)
    {
        // A function added to the enumeration before the marker fails here until the golden file
        // has a row for it.
        EXPECT_TRUE(isCovered[id]) << "no golden row for id " << id;
    }
}

// The engine property of POWER's exponent type is "Y" in any letter case.
TEST_F(ScalarFnMetadataTest, PowerExponentFollowsTheEngineProperty)
{
    struct Case
    {
        const char* m_value;
        const char* m_expected;
    };
    // The property changes the type expected of the second argument, DOUBLE under y and INTEGER
    // under N, while the result is a DOUBLE either way.
    for (const Case& test : {Case{"y", "DOUBLE(24,53,0) | DOUBLE(24,53,0) DOUBLE(24,53,0) | none"},
                             Case{"N", "DOUBLE(24,53,0) | DOUBLE(24,53,0) INTEGER(10,10,0) | none"}})
    {
        // The old engine has to go so that the next call builds one, and the entries it has
        // drained must be cleared before the new property is queued.
        m_engine.reset();
        m_engineProperties.clear();
        SetEngineProperty(DSIEXT_ENGINE_POWER_DOUBLE_EXPONENT, test.m_value);
        EXPECT_EQ(test.m_expected, Make(SE_FN_POWER, "POWER", "r, 2")) << test.m_value;
    }
}

// DATABASE() is as long as the connection's catalog names, 128 without a limit.
TEST_F(ScalarFnMetadataTest, DatabaseIsAsLongAsACatalogName)
{
    // Zero is the connection's way of saying that there is no limit, so the result must not come
    // out with length 0.
    m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_MAX_CATALOG_NAME_LEN,
                                     AttributeData::MakeNewUInt16AttributeData(0));
    EXPECT_EQ("WVARCHAR(128,0,0) | | fresh 128", Make(SE_FN_DATABASE, "DATABASE", "none"));

    // The limit is read through the engine's context. Without this reset the second call would
    // reuse the context made above.
    m_engine.reset();
    m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_MAX_CATALOG_NAME_LEN,
                                     AttributeData::MakeNewUInt16AttributeData(40));
    EXPECT_EQ("WVARCHAR(40,0,0) | | fresh 40", Make(SE_FN_DATABASE, "DATABASE", "none"));
}

// The driver's coercion of two operands decides the type of CONCAT, INSERT,
// LOCATE, REPLACE and MOD; the lengths stay the engine's.
TEST_F(ScalarFnMetadataTest, TheDriversCoercionDecidesTheOperandsType)
{
    // The engine is made on first use, so it has to be requested before its coercion handler can
    // be fetched.
    Context();
    FerrowTest::MemoryCoercionHandler* handler = m_engine->GetMemoryCoercionHandler();
    ASSERT_NE(nullptr, handler);
    // The handler now answers every pair it is asked about with this one type, so its influence
    // shows plainly in the results.
    handler->AnswerOther(SQL_WLONGVARCHAR);
    struct Case
    {
        SEScalarFnID m_id;
        const char* m_arguments;
        const char* m_expected;
    };
    // Although the handler answers with the long wide type, results and operands of these lengths
    // come out as WVARCHAR. The lengths follow the function: CONCAT gives 10 + 30 = 40, INSERT 5 +
    // 97 = 102, and REPLACE 4096. LOCATE returns a position, so only its operands show the coerced
    // type.
    for (const Case& test :
         {Case{SE_FN_CONCAT, "v10, v30", "WVARCHAR(40,0,0) | WVARCHAR(10,0,0) WVARCHAR(30,0,0) | coerced 40"},
          Case{SE_FN_INSERT, "c5, 1, 2, v97",
               "WVARCHAR(102,0,0) | WVARCHAR(5,0,0) INTEGER(10,10,0) INTEGER(10,10,0) WVARCHAR(97,0,0) | coerced 102"},
          Case{SE_FN_LOCATE2, "v10, v30", "INTEGER(10,10,0) | WVARCHAR(10,0,0) WVARCHAR(30,0,0) | none"},
          Case{SE_FN_REPLACE, "v10, v30, c5",
               "WVARCHAR(4096,0,0) | WVARCHAR(10,0,0) WVARCHAR(30,0,0) WVARCHAR(5,0,0) | coerced 4096"}})
    {
        EXPECT_EQ(test.m_expected, Make(test.m_id, "F", test.m_arguments)) << test.m_arguments;
    }
    // MOD takes its result type from the same answer: an INTEGER and a DECIMAL operand both become
    // BIGINT.
    handler->AnswerOther(SQL_BIGINT);
    EXPECT_EQ("BIGINT(19,19,0) | BIGINT(19,19,0) BIGINT(19,19,0) | none", Make(SE_FN_MOD, "MOD", "i, d"));
}

// A numeric CAST of a number literal retypes the literal to the target.
TEST_F(ScalarFnMetadataTest, NumericCastRetypesItsLiteral)
{
    // The list is built here and kept, because the effect to be checked is on the argument itself.
    // The literal 5 starts as a SMALLINT and is a DECIMAL after the call, so making metadata can
    // change the list it is given.
    AutoPtr<AEValueList> arguments = Arguments("5, #DECIMAL");
    EXPECT_EQ(SQL_SMALLINT, arguments->GetChild(0)->GetMetadata()->GetSqlType());
    EXPECT_EQ("DECIMAL(256,38,0) | DECIMAL(256,38,0) VARCHAR(256,1,0) | none",
              Make(SE_FN_CAST, "CAST", arguments.Get()));
    EXPECT_EQ(SQL_DECIMAL, arguments->GetChild(0)->GetMetadata()->GetSqlType());
}

TEST_F(ScalarFnMetadataTest, ArgumentCountChecks)
{
    const tavro_wstring name(L"LOCATE");
    // A null list and an empty one both count as zero arguments. The first group holds the counts
    // that just fit, the second those that are off by at least one.
    AutoPtr<AEValueList> empty(new AEValueList());
    AutoPtr<AEValueList> two = Arguments("1, 2");
    EXPECT_FALSE(FerrowTest::Raised([&] { CheckNumArgs(nullptr, 0, name); }));
    EXPECT_FALSE(FerrowTest::Raised([&] { CheckNumArgs(empty.Get(), 0, name); }));
    EXPECT_FALSE(FerrowTest::Raised([&] { CheckNumArgs(two.Get(), 2, name); }));
    EXPECT_FALSE(FerrowTest::Raised([&] { CheckMinNumArgs(two.Get(), 2, name); }));
    EXPECT_FALSE(FerrowTest::Raised([&] { CheckMaxNumArgs(two.Get(), 2, name); }));
    EXPECT_FALSE(FerrowTest::Raised([&] { CheckMaxNumArgs(nullptr, 0, name); }));
    // Each check misses its bound in turn: too few for the exact count, too few for the minimum,
    // too many for the maximum. All of them raise the same error with the name they were given.
    for (const auto& check : std::vector<std::function<void()>>{
             [&] { CheckNumArgs(nullptr, 1, name); }, [&] { CheckNumArgs(two.Get(), 3, name); },
             [&] { CheckMinNumArgs(empty.Get(), 1, name); }, [&] { CheckMinNumArgs(two.Get(), 3, name); },
             [&] { CheckMaxNumArgs(two.Get(), 1, name); }})
    {
        const auto error = FerrowTest::Raised(check);
        ASSERT_TRUE(error);
        EXPECT_EQ("error InvalidScalarFnArgCount(LOCATE)", Describe(*error));
    }
}

TEST_F(ScalarFnMetadataTest, IntervalKeywordsIgnoreCaseOnly)
{
    // Three of the spellings mix or lower the letter case; the comparison must accept them as it
    // does the upper-case ones.
    for (const char* keyword : {"SQL_TSI_FRAC_SECOND", "SQL_TSI_SECOND", "SQL_TSI_MINUTE", "SQL_TSI_HOUR",
                                "sql_tsi_day", "SQL_TSI_WEEK", "SQL_TSI_MONTH", "Sql_Tsi_Quarter", "SQL_TSI_YEAR"})
    {
        EXPECT_TRUE(ValidateIntervalType(tavro_wstring(keyword))) << keyword;
    }
    // Near misses: the prefix left out, a letter too many, the prefix alone, nothing at all, a
    // leading blank and a name cut short. The whole text has to match, without trimming.
    for (const char* text : {"DAY", "SQL_TSI_DAYS", "SQL_TSI_", "", " SQL_TSI_DAY", "SQL_TSI_FRAC"})
    {
        EXPECT_FALSE(ValidateIntervalType(tavro_wstring(text))) << text;
    }
}

TEST_F(ScalarFnMetadataTest, StringMetadataByTypeAndLength)
{
    struct Case
    {
        int16_t m_type;
        uint64_t m_length;
        const char* m_expected;
        uint64_t m_octets;
    };
    // Fixed-length types turn into their varying forms. Narrow types take one octet a character
    // and wide ones two, so 4097 wide characters need 8194 octets. A WVARCHAR of 2147483647
    // becomes WLONGVARCHAR, and its 4294967294 octets no longer fit a signed 32-bit number. The
    // length given with INTEGER is not used: the text form has 256 characters.
    for (const Case& test :
         {Case{SQL_CHAR, 256, "VARCHAR(256,1,0)", 256}, Case{SQL_WCHAR, 64, "WVARCHAR(64,0,0)", 128},
          Case{SQL_INTEGER, 10, "WVARCHAR(256,0,0)", 0}, Case{SQL_VARCHAR, 4097, "VARCHAR(4097,1,0)", 4097},
          Case{SQL_LONGVARCHAR, 4098, "LONGVARCHAR(4098,1,0)", 4098},
          Case{SQL_WVARCHAR, 4097, "WVARCHAR(4097,0,0)", 8194},
          Case{SQL_WLONGVARCHAR, 4098, "WLONGVARCHAR(4098,0,0)", 8196},
          Case{SQL_WVARCHAR, 2147483647, "WLONGVARCHAR(2147483647,0,0)", 4294967294u}})
    {
        const AutoPtr<SqlTypeMetadata> type = CreateStringMetadata(test.m_type, test.m_length);
        EXPECT_EQ(test.m_expected, Describe(*type)) << test.m_type << " " << test.m_length;
        // A zero in the table means that the octet length is not fixed by the test, since it
        // depends on how wide a character of the default encoding is.
        if (0 != test.m_octets)
        {
            EXPECT_EQ(test.m_octets, type->GetOctetLength()) << test.m_type << " " << test.m_length;
        }
        else
        {
            // A number shown as text: 256 characters of the default encoding.
            EXPECT_EQ(0u, type->GetOctetLength() % 256);
            // Zero is a multiple of 256 too, so the check above would accept a length that was
            // never set.
            EXPECT_LT(0u, type->GetOctetLength());
        }
    }
}

TEST_F(ScalarFnMetadataTest, OperandsAreSeenThroughAUnaryMinus)
{
    // The same helpers are asked about a negated column, a negated literal and a parameter, which
    // separates what belongs to the minus from what belongs to its operand.
    const SharedPtr<AEValueExpr> negatedColumn = Argument("-v30");
    const SharedPtr<AEValueExpr> negatedLiteral = Argument("-5");
    const SharedPtr<AEValueExpr> parameter = Argument("?");
    EXPECT_EQ("VARCHAR(30,1,0)", Describe(*GetOperandMetadata(negatedColumn.Get())));
    EXPECT_EQ("v30", GetOperandColumnMetadata(negatedColumn.Get())->m_name.GetAsUTF8());
    EXPECT_FALSE(HasDirectLiteralChild(negatedColumn.Get()));
    // The literal counts as direct through the minus and also without one. A parameter has no
    // value yet and is not a literal.
    EXPECT_TRUE(HasDirectLiteralChild(negatedLiteral.Get()));
    EXPECT_TRUE(HasDirectLiteralChild(Argument("'x'").Get()));
    EXPECT_FALSE(HasDirectLiteralChild(parameter.Get()));

    // Both outputs start at zero, a value none of the checks accepts, so a call that leaves them
    // alone is noticed. A parameter without a type of its own is taken as a CHAR of 255.
    int16_t type = 0;
    uint64_t length = 0;
    GetTypeAndLength(parameter.Get(), type, length);
    EXPECT_EQ(SQL_CHAR, type);
    EXPECT_EQ(255u, length);
    GetTypeAndLength(negatedColumn.Get(), type, length);
    EXPECT_EQ(SQL_VARCHAR, type);
    EXPECT_EQ(30u, length);
}

TEST_F(ScalarFnMetadataTest, LiteralNumbersReadStrictly)
{
    // The sign comes from the negation node and the digits from the literal below it; the reader
    // has to combine the two. A character literal is read as a number as well, exponent included.
    EXPECT_EQ(-5, GetIntegerLiteralValue(Argument("-5").Get()));
    EXPECT_EQ(42, GetIntegerLiteralValue(Argument("42").Get()));
    EXPECT_DOUBLE_EQ(-2.5, GetDoubleLiteralValue(Argument("-2.5").Get()));
    EXPECT_DOUBLE_EQ(1e3, GetDoubleLiteralValue(Argument("'1e3'").Get()));

    struct Case
    {
        const char* m_item;
        bool m_isInteger;
        const char* m_expected;
    };
    // The whole text has to be a number, so 1.5x and 12x are refused rather than read up to the
    // letter. 99999999999 is above the 32-bit maximum of 2147483647 and is refused instead of
    // wrapping. The message carries the literal's own text, without the minus in front of it.
    for (const Case& test : {Case{"'abc'", false, "error ScalarFnLiteralConvError(abc)"},
                             Case{"'1.5x'", false, "error ScalarFnLiteralConvError(1.5x)"},
                             Case{"'12x'", true, "error ScalarFnIntegerLiteralConvError(12x)"},
                             Case{"-'12x'", true, "error ScalarFnIntegerLiteralConvError(12x)"},
                             Case{"2.5", true, "error ScalarFnIntegerLiteralConvError(2.5)"},
                             Case{"99999999999", true, "error ScalarFnIntegerLiteralConvError(99999999999)"}})
    {
        const SharedPtr<AEValueExpr> operand = Argument(test.m_item);
        const auto error = FerrowTest::Raised([&] {
            // Both branches are cast to void because the two readers return different types and
            // only the error matters here.
            test.m_isInteger ? void(GetIntegerLiteralValue(operand.Get())) : void(GetDoubleLiteralValue(operand.Get()));
        });
        ASSERT_TRUE(error) << test.m_item;
        EXPECT_EQ(test.m_expected, Describe(*error)) << test.m_item;
    }
}

TEST_F(ScalarFnMetadataTest, LiteralTimestampsPassTheirParseErrors)
{
    // The 29th of February exists in 2020, so the reader must know leap years to accept this
    // value.
    const Tavro::Support::TDWTimestamp value = GetTimestampLiteralValue(Argument("'2020-02-29 10:11:12.5'").Get());
    EXPECT_EQ(2020, value.Year);
    EXPECT_EQ(29u, value.Day);
    EXPECT_EQ(12u, value.Second);

    struct Case
    {
        const char* m_item;
        const char* m_expected;
    };
    // Text that does not look like a timestamp is a format error, while month 13 in a well-formed
    // one is a value error. With a minus the sign is put in front of the text before parsing, so
    // even the well-formed text turns into a format error and the message shows the sign.
    for (const Case& test : {Case{"'no time'", "error InvalidTimestampFormat(no time)"},
                             Case{"'2020-13-01 00:00:00'", "error InvalidTimestampValue(2020-13-01 00:00:00)"},
                             Case{"-'no time'", "error InvalidTimestampFormat(-no time)"},
                             Case{"-'2020-13-01 00:00:00'", "error InvalidTimestampFormat(-2020-13-01 00:00:00)"}})
    {
        const SharedPtr<AEValueExpr> operand = Argument(test.m_item);
        const auto error = FerrowTest::Raised([&] { GetTimestampLiteralValue(operand.Get()); });
        ASSERT_TRUE(error) << test.m_item;
        EXPECT_EQ(test.m_expected, Describe(*error)) << test.m_item;
    }
}

// Any target of the source.
constexpr int16_t ALL_TARGETS = 0;

// One pair of types that the conversion table is told to refuse. The zero constant in place of the
// target refuses the source altogether.
struct Refusal
{
    int16_t m_source;
    int16_t m_target;
};

// A call, the conversions refused while it is validated, and the text expected from it: "ok" or
// the described error.
struct ValidationCase
{
    int32_t m_id;
    const char* m_name;
    const char* m_arguments;
    std::vector<Refusal> m_refused;
    const char* m_expected;
};

// Runs the argument checks alone, without making metadata. Each case gets an engine of its own, so
// that refused conversions never carry over to the next one.
class ScalarFnValidationTest : public ScalarFnMetadataTest
{
protected:
    // "ok", or the error raised by the validation of the call.
    std::string Validate(const ValidationCase& in_case)
    {
        // The refusals live in the engine's conversion table, so a new engine starts with none.
        m_engine.reset();
        Context();
        // The arguments are built before any conversion is refused. The refusals therefore act on
        // the validation and not on the building of the expressions.
        AutoPtr<AEValueList> arguments = Arguments(in_case.m_arguments);
        FerrowTest::MemorySupportedConversions* conversions = m_engine->GetMemorySupportedConversions();
        EXPECT_NE(nullptr, conversions);
        for (const Refusal& refusal : in_case.m_refused)
        {
            if (ALL_TARGETS == refusal.m_target)
            {
                conversions->RefuseAll(refusal.m_source);
            }
            else
            {
                conversions->Refuse(refusal.m_source, refusal.m_target);
            }
        }
        const auto error = FerrowTest::Raised([&] {
            AEScalarFnMetadataFactory::ValidateMetadata(Context(), ParserTesting::Utf8(in_case.m_name),
                                                        SEScalarFnID(in_case.m_id), arguments.Get());
        });
        return error ? Describe(*error) : "ok";
    }

    void ExpectAll(const std::vector<ValidationCase>& in_cases)
    {
        for (const ValidationCase& test : in_cases)
        {
            // The comparison does not stop at a failure, so one run reports all the cases that
            // differ.
            EXPECT_EQ(test.m_expected, Validate(test)) << test.m_name << "(" << test.m_arguments << ")";
        }
    }
};

// Refusing these four targets makes VARCHAR unusable where a whole number is wanted and leaves it
// usable as a string. That is how SUBSTRING can fail at its second position while the first, of
// the same type, passes.
const std::vector<Refusal> NUMBER_TARGETS_OF_VARCHAR = {
    {SQL_VARCHAR, SQL_NUMERIC}, {SQL_VARCHAR, SQL_TINYINT}, {SQL_VARCHAR, SQL_SMALLINT}, {SQL_VARCHAR, SQL_INTEGER}};

// The first failing check wins: count, kinds in position order, literal
// reads in position order, then the domain.
TEST_F(ScalarFnValidationTest, TheFirstFailingCheckWins)
{
    // Most cases hold two faults at once, and the expected error tells which check ran first.
    // MOD('x', 0) reports the unreadable x and not the division by zero, and ROUND('x', 2.5)
    // reports x before the fraction. ABS of v10 still passes with NUMERIC refused, because DECIMAL
    // remains, and fails once both are refused. A null list and an empty one are each accepted
    // where no arguments are wanted.
    ExpectAll({
        {SE_FN_CURDATE, "CURDATE", "1", {}, "error InvalidScalarFnArgCount(CURDATE)"},
        {SE_FN_PI, "PI", "none", {}, "ok"},
        {SE_FN_NOW, "NOW", "()", {}, "ok"},
        {SE_FN_ABS, "ABS", "none", {}, "error InvalidScalarFnArgCount(ABS)"},
        {SE_FN_NOT_BUILT_IN, "FOO", "1", {}, "error InvalidScalarFnName(FOO)"},
        {-1, "BAR", "1", {}, "error InvalidScalarFnName(BAR)"},
        {SE_FN_CAST, "CAST", "i, #INTEGER, 1, 2, 3", {}, "error InvalidScalarFnArgCount(CAST)"},
        {SE_FN_CONVERT, "CONVERT", "i", {}, "error InvalidScalarFnArgCount(CONVERT)"},
        // The count before the kinds.
        {SE_FN_LOCATE3, "LOCATE", "v10, v10, v10, v10", NUMBER_TARGETS_OF_VARCHAR,
         "error InvalidScalarFnArgCount(LOCATE)"},
        // The kinds in position order.
        {SE_FN_CONCAT,
         "CONCAT",
         "i, lv",
         {{SQL_INTEGER, ALL_TARGETS}, {SQL_LONGVARCHAR, ALL_TARGETS}},
         "error IncompatibleArgTypeForScalarFn(SQL_INTEGER|1|CONCAT)"},
        {SE_FN_CONCAT,
         "CONCAT",
         "v10, lv",
         {{SQL_INTEGER, ALL_TARGETS}, {SQL_LONGVARCHAR, ALL_TARGETS}},
         "error IncompatibleArgTypeForScalarFn(SQL_LONGVARCHAR|2|CONCAT)"},
        // The kinds before the literals, the literals before the domain.
        {SE_FN_ACOS, "ACOS", "'abc'", {}, "error ScalarFnLiteralConvError(abc)"},
        // A character literal is wide, as the test engine's driver asks.
        {SE_FN_ACOS, "ACOS", "'abc'", {{SQL_WCHAR, ALL_TARGETS}}, "error IncompatibleArgTypeForScalarFn(SQL_WCHAR|1|ACOS)"},
        {SE_FN_MOD, "MOD", "'x', 0", {}, "error ScalarFnLiteralConvError(x)"},
        {SE_FN_MOD, "MOD", "i, 0", {}, "error DivisionByZero()"},
        // Literals in position order.
        {SE_FN_ROUND, "ROUND", "'x', 2.5", {}, "error ScalarFnLiteralConvError(x)"},
        {SE_FN_ROUND, "ROUND", "d, 2.5", {}, "error ScalarFnIntegerLiteralConvError(2.5)"},
        {SE_FN_ROUND, "ROUND", "d, -2", {}, "ok"},
        // A kind passes on any one target the table converts to.
        {SE_FN_ABS, "ABS", "v10", {{SQL_VARCHAR, SQL_NUMERIC}}, "ok"},
        {SE_FN_ABS,
         "ABS",
         "v10",
         {{SQL_VARCHAR, SQL_NUMERIC}, {SQL_VARCHAR, SQL_DECIMAL}},
         "error IncompatibleArgTypeForScalarFn(SQL_VARCHAR|1|ABS)"},
        // The type of a negated argument is its operand's.
        {SE_FN_ABS,
         "ABS",
         "-i",
         {{SQL_INTEGER, ALL_TARGETS}},
         "error IncompatibleArgTypeForScalarFn(SQL_INTEGER|1|ABS)"},
        {SE_FN_ABS, "ABS", "?", {}, "ok"},
    });
}

// Kind errors name the function as SEGetStringForScalarFn does, count errors
// as the count check is told.
TEST_F(ScalarFnValidationTest, ErrorsNameTheFunctionAndPosition)
{
    // The function called as lower is reported as LCASE by a kind error and as lower by a count
    // error. In the INSERT cases the refused source is INTEGER while small number literals are
    // SMALLINT, so the literals pass and the column i is what fails: at position 2 in the first
    // call, and at position 4 in the second.
    ExpectAll({
        {SE_FN_LOWER,
         "lower",
         "v10",
         {{SQL_VARCHAR, ALL_TARGETS}},
         "error IncompatibleArgTypeForScalarFn(SQL_VARCHAR|1|LCASE)"},
        {SE_FN_LOWER, "lower", "v10, v10", {}, "error InvalidScalarFnArgCount(lower)"},
        {SE_FN_UPPER,
         "Upper",
         "i",
         {{SQL_INTEGER, ALL_TARGETS}},
         "error IncompatibleArgTypeForScalarFn(SQL_INTEGER|1|UCASE)"},
        {SE_FN_LOCATE3, "LOCATE", "v10, v10, v10", NUMBER_TARGETS_OF_VARCHAR,
         "error IncompatibleArgTypeForScalarFn(SQL_VARCHAR|3|LOCATE3)"},
        {SE_FN_LOCATE2, "LOCATE", "v10, v10", NUMBER_TARGETS_OF_VARCHAR, "ok"},
        {SE_FN_SUBSTRING2, "SUBSTRING", "v10, v10", NUMBER_TARGETS_OF_VARCHAR,
         "error IncompatibleArgTypeForScalarFn(SQL_VARCHAR|2|SUBSTRING2)"},
        {SE_FN_SUBSTRING3, "SUBSTRING", "v10, 1, v10", NUMBER_TARGETS_OF_VARCHAR,
         "error IncompatibleArgTypeForScalarFn(SQL_VARCHAR|3|SUBSTRING3)"},
        {SE_FN_INSERT,
         "INSERT",
         "v10, i, 2, i",
         {{SQL_INTEGER, ALL_TARGETS}},
         "error IncompatibleArgTypeForScalarFn(SQL_INTEGER|2|INSERT)"},
        {SE_FN_INSERT,
         "INSERT",
         "v10, 1, 2, i",
         {{SQL_INTEGER, ALL_TARGETS}},
         "error IncompatibleArgTypeForScalarFn(SQL_INTEGER|4|INSERT)"},
        {SE_FN_RAND1,
         "RAND",
         "v10",
         {{SQL_VARCHAR, ALL_TARGETS}},
         "error IncompatibleArgTypeForScalarFn(SQL_VARCHAR|1|RAND1)"},
        {SE_FN_CURRENT_TIME1, "CURRENT_TIME", "'x'", {}, "error ScalarFnIntegerLiteralConvError(x)"},
    });
}

TEST_F(ScalarFnValidationTest, DateTimeArgumentsAndIntervalKeywords)
{
    // The first argument of the two timestamp functions has to be a keyword literal. A wrong
    // keyword is an error of the user's text, while a column in that place is an internal
    // InvalidArgument. After the keyword the literals are read in position order: with 'x' and 'y'
    // both unreadable, TIMESTAMPADD reports x.
    ExpectAll({
        // MONTH, MONTHNAME, QUARTER and YEAR read no literal.
        {SE_FN_YEAR, "YEAR", "'not a date'", {}, "ok"},
        // The typed data's timestamp errors pass through.
        {SE_FN_DAYOFMONTH, "DAYOFMONTH", "'not a date'", {}, "error InvalidTimestampFormat(not a date)"},
        {SE_FN_HOUR,
         "HOUR",
         "ts3",
         {{SQL_TYPE_TIMESTAMP, ALL_TARGETS}},
         "error IncompatibleArgTypeForScalarFn(SQL_TYPE_TIMESTAMP|1|HOUR)"},
        {SE_FN_TIMESTAMPADD, "TIMESTAMPADD", "#sql_tsi_day, 1, ts3", {}, "ok"},
        {SE_FN_TIMESTAMPADD, "TIMESTAMPADD", "#SQL_TSI_DAYS, 1, ts3", {}, "error InvalidFirstArgForTSAddFn()"},
        {SE_FN_TIMESTAMPDIFF, "TIMESTAMPDIFF", "#SQL_TSI_DAYS, ts3, ts3", {}, "error InvalidFirstArgForTSDiffFn()"},
        {SE_FN_TIMESTAMPADD,
         "TIMESTAMPADD",
         "v10, 1, ts3",
         {},
         "error InvalidArgument(AEBuilder/Value/AEScalarFnArgValidators)"},
        {SE_FN_TIMESTAMPADD, "TIMESTAMPADD", "#SQL_TSI_DAY, 'x', 'y'", {}, "error ScalarFnIntegerLiteralConvError(x)"},
        {SE_FN_TIMESTAMPDIFF, "TIMESTAMPDIFF", "#SQL_TSI_DAY, ts3, 'y'", {}, "error InvalidTimestampFormat(y)"},
        {SE_FN_TIMESTAMPDIFF,
         "TIMESTAMPDIFF",
         "#SQL_TSI_DAY, i, ts3",
         {{SQL_INTEGER, ALL_TARGETS}},
         "error IncompatibleArgTypeForScalarFn(SQL_INTEGER|2|TIMESTAMPDIFF)"},
        // An interval source is not checked further.
        {SE_FN_EXTRACT, "EXTRACT", "#SECOND, isec", {{SQL_INTERVAL_SECOND, ALL_TARGETS}}, "ok"},
        {SE_FN_EXTRACT, "EXTRACT", "#YEAR, 'not a date'", {}, "error InvalidTimestampFormat(not a date)"},
        // A long string the table cannot take as a date-time names EXTRACT
        // and its source's position.
        {SE_FN_EXTRACT,
         "EXTRACT",
         "#YEAR, lv",
         {{SQL_LONGVARCHAR, ALL_TARGETS}},
         "error IncompatibleArgTypeForScalarFn(SQL_LONGVARCHAR|2|EXTRACT)"},
        {SE_FN_EXTRACT,
         "EXTRACT",
         "#YEAR, lw",
         {{SQL_WLONGVARCHAR, ALL_TARGETS}},
         "error IncompatibleArgTypeForScalarFn(SQL_WLONGVARCHAR|2|EXTRACT)"},
        {SE_FN_EXTRACT, "EXTRACT", "#YEAR, lv", {}, "ok"},
    });
}

TEST_F(ScalarFnValidationTest, IfNullCastAndConvertAskTheConversionTable)
{
    // IFNULL asks whether the first argument's type converts to the second's, but its error names
    // the second. Refusing INTEGER to VARCHAR thus breaks (i, v10) and leaves (v10, i) alone. CAST
    // takes plain type names and repeats the target as written, Integer included; CONVERT wants
    // the SQL_ form and refuses INTEGER.
    ExpectAll({
        {SE_FN_IFNULL, "IFNULL", "i, v10", {}, "ok"},
        {SE_FN_IFNULL,
         "IFNULL",
         "i, v10",
         {{SQL_INTEGER, SQL_VARCHAR}},
         "error IncompatibleArgTypeForScalarFn(SQL_VARCHAR|2|IFNULL)"},
        {SE_FN_IFNULL, "IFNULL", "v10, i", {{SQL_INTEGER, SQL_VARCHAR}}, "ok"},
        {SE_FN_CAST, "CAST", "i, #INTEGER", {}, "ok"},
        {SE_FN_CAST,
         "CAST",
         "v10, #INTEGER",
         {{SQL_VARCHAR, SQL_INTEGER}},
         "error CastConversionNotSupported(VARCHAR|INTEGER)"},
        {SE_FN_CAST,
         "CAST",
         "-d, #Integer",
         {{SQL_DECIMAL, SQL_INTEGER}},
         "error CastConversionNotSupported(DECIMAL|Integer)"},
        {SE_FN_CAST, "CAST", "v10, #NOT_A_TYPE", {}, "error InvalidSqlDataTypeSpecified(NOT_A_TYPE)"},
        {SE_FN_CAST, "CAST", "v10, v10", {}, "error InvalidArgument(AEBuilder/Value/AEScalarFnArgValidators)"},
        {SE_FN_CONVERT, "CONVERT", "v10, #SQL_INTEGER", {}, "ok"},
        {SE_FN_CONVERT,
         "CONVERT",
         "v10, #SQL_INTEGER",
         {{SQL_VARCHAR, SQL_INTEGER}},
         "error ConvertConversionNotSupported(VARCHAR|SQL_INTEGER)"},
        {SE_FN_CONVERT, "CONVERT", "v10, #INTEGER", {}, "error InvalidSecondArgForConvertFn()"},
    });
}

TEST_F(ScalarFnValidationTest, LiteralArgumentsMeetTheDomainChecks)
{
    // Values are known here only for literals, so SQRT(-r) passes whatever r may hold, while
    // SQRT(-1) fails. POWER reads its exponent as an integer by default, and so 0.5 is a
    // conversion error and not a domain error. POWER(i, -1) passes because the base, which might
    // be zero, is not a literal.
    ExpectAll({
        {SE_FN_ACOS, "ACOS", "1.0", {}, "ok"},
        {SE_FN_ACOS, "ACOS", "-1", {}, "ok"},
        {SE_FN_ACOS, "ACOS", "1.0000001", {}, "error ScalarFnDomainError(ACOS)"},
        {SE_FN_ASIN, "ASIN", "-1.5", {}, "error ScalarFnDomainError(ASIN)"},
        {SE_FN_LOG, "LOG", "0", {}, "error ScalarFnDomainError(LOG)"},
        {SE_FN_LOG, "LOG", "-0.0", {}, "error ScalarFnDomainError(LOG)"},
        {SE_FN_LOG10, "LOG10", "1e-300", {}, "ok"},
        {SE_FN_LOG10, "LOG10", "-2", {}, "error ScalarFnDomainError(LOG10)"},
        {SE_FN_SQRT, "SQRT", "0", {}, "ok"},
        {SE_FN_SQRT, "SQRT", "-1", {}, "error ScalarFnDomainError(SQRT)"},
        {SE_FN_SQRT, "SQRT", "-(1)", {}, "error ScalarFnDomainError(SQRT)"},
        {SE_FN_SQRT, "SQRT", "-r", {}, "ok"},
        {SE_FN_COT, "COT", "0", {}, "error ScalarFnDomainError(COT)"},
        {SE_FN_ATAN2, "ATAN2", "0, 0", {}, "error ScalarFnDomainError(ATAN2)"},
        {SE_FN_ATAN2, "ATAN2", "0, 1", {}, "ok"},
        // Only both literals are read.
        {SE_FN_ATAN2, "ATAN2", "0, r", {}, "ok"},
        {SE_FN_ATAN2, "ATAN2", "'x', r", {}, "ok"},
        {SE_FN_MOD, "MOD", "i, 0.0", {}, "error DivisionByZero()"},
        {SE_FN_MOD, "MOD", "0, i", {}, "ok"},
        {SE_FN_POWER, "POWER", "0, -1", {}, "error ScalarFnDomainError(POWER)"},
        {SE_FN_POWER, "POWER", "-8, 2", {}, "ok"},
        {SE_FN_POWER, "POWER", "2, 0.5", {}, "error ScalarFnIntegerLiteralConvError(0.5)"},
        {SE_FN_POWER, "POWER", "i, -1", {}, "ok"},
        {SE_FN_POWER,
         "POWER",
         "d, r",
         {{SQL_DOUBLE, ALL_TARGETS}},
         "error IncompatibleArgTypeForScalarFn(SQL_DOUBLE|2|POWER)"},
    });
}

// With property 17 "Y" POWER's exponent is a double literal.
TEST_F(ScalarFnValidationTest, PowerWithDoubleExponents)
{
    // A negative base needs a whole exponent: -8 with 0.5 is outside the domain, -8 with 2.0 is
    // not. The exponent 0.5 that the integer form could not read is accepted here for the base 2.
    const std::vector<ValidationCase> cases = {
        {SE_FN_POWER, "POWER", "-8, 0.5", {}, "error ScalarFnDomainError(POWER)"},
        {SE_FN_POWER, "POWER", "-8, 2.0", {}, "ok"},
        {SE_FN_POWER, "POWER", "2, 0.5", {}, "ok"},
        {SE_FN_POWER, "POWER", "0, -0.5", {}, "error ScalarFnDomainError(POWER)"},
        {SE_FN_POWER, "POWER", "2, 'x'", {}, "error ScalarFnLiteralConvError(x)"},
    };
    for (const ValidationCase& test : cases)
    {
        // Each case makes its engine again, with the property.
        m_engineProperties.clear();
        // Queued before Validate, which drops the current engine and makes the one that picks the
        // property up.
        SetEngineProperty(DSIEXT_ENGINE_POWER_DOUBLE_EXPONENT, "Y");
        EXPECT_EQ(test.m_expected, Validate(test)) << test.m_arguments;
    }
}

// The domain checks as the engine calls them per value.
TEST(ScalarFnDomainChecks, ExactComparisonsAndNaN)
{
    using Factory = AEScalarFnMetadataFactory;
    // Comparisons with NaN are false, so a check that looks for values out of range lets NaN
    // through. The cases below fix that as the wanted behaviour, with one exception in POWER.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The label appears in failure messages, since the checks themselves are closures that cannot
    // be printed.
    struct Case
    {
        const char* m_label;
        std::function<void()> m_check;
        const char* m_expected;
    };
    // The bounds are exact, with no tolerance: the next double above 1 already fails ACOS. Minus
    // zero counts as zero. For a negative base POWER has to tell whole exponents apart: 2^52 - 0.5
    // still has a fraction and fails, while from 2^52 on every double is whole, so 1e300 passes,
    // as do the infinities. A NaN exponent is refused for a negative base alone. The exact decimal
    // -0.01 must not be rounded to zero in MOD.
    const std::vector<Case> cases = {
        {"ACOS(1)", [] { Factory::ValidateACosArgs(1.0); }, "ok"},
        {"ACOS(-1)", [] { Factory::ValidateACosArgs(-1.0); }, "ok"},
        {"ACOS(1.0000001)", [] { Factory::ValidateACosArgs(1.0000001); }, "ScalarFnDomainError(ACOS)"},
        {"ACOS(next above 1)", [] { Factory::ValidateACosArgs(std::nextafter(1.0, 2.0)); },
         "ScalarFnDomainError(ACOS)"},
        {"ACOS(NaN)", [nan] { Factory::ValidateACosArgs(nan); }, "ok"},
        {"ASIN(-1.0000001)", [] { Factory::ValidateASinArgs(-1.0000001); }, "ScalarFnDomainError(ASIN)"},
        {"ASIN(NaN)", [nan] { Factory::ValidateASinArgs(nan); }, "ok"},
        {"ATAN2(0, 0)", [] { Factory::ValidateATan2Args(0.0, 0.0); }, "ScalarFnDomainError(ATAN2)"},
        {"ATAN2(-0, 0)", [] { Factory::ValidateATan2Args(-0.0, 0.0); }, "ScalarFnDomainError(ATAN2)"},
        {"ATAN2(0, 1)", [] { Factory::ValidateATan2Args(0.0, 1.0); }, "ok"},
        {"ATAN2(NaN, NaN)", [nan] { Factory::ValidateATan2Args(nan, nan); }, "ok"},
        {"COT(0)", [] { Factory::ValidateCotArgs(0.0); }, "ScalarFnDomainError(COT)"},
        {"COT(-0)", [] { Factory::ValidateCotArgs(-0.0); }, "ScalarFnDomainError(COT)"},
        {"COT(NaN)", [nan] { Factory::ValidateCotArgs(nan); }, "ok"},
        {"LOG(0)", [] { Factory::ValidateLogArgs(0.0); }, "ScalarFnDomainError(LOG)"},
        {"LOG(-0)", [] { Factory::ValidateLogArgs(-0.0); }, "ScalarFnDomainError(LOG)"},
        {"LOG(denormal)", [] { Factory::ValidateLogArgs(std::numeric_limits<double>::denorm_min()); }, "ok"},
        {"LOG(NaN)", [nan] { Factory::ValidateLogArgs(nan); }, "ok"},
        {"LOG10(-1)", [] { Factory::ValidateLog10Args(-1.0); }, "ScalarFnDomainError(LOG10)"},
        {"LOG10(1e-300)", [] { Factory::ValidateLog10Args(1e-300); }, "ok"},
        {"SQRT(-0)", [] { Factory::ValidateSqrtArgs(-0.0); }, "ok"},
        {"SQRT(-1e-300)", [] { Factory::ValidateSqrtArgs(-1e-300); }, "ScalarFnDomainError(SQRT)"},
        {"SQRT(NaN)", [nan] { Factory::ValidateSqrtArgs(nan); }, "ok"},
        {"MOD(x, 0)", [] { Factory::ValidateModArgs(0.0); }, "DivisionByZero()"},
        {"MOD(x, -0)", [] { Factory::ValidateModArgs(-0.0); }, "DivisionByZero()"},
        {"MOD(x, NaN)", [nan] { Factory::ValidateModArgs(nan); }, "ok"},
        {"MOD(x, 0.00 exact)",
         [] { Factory::ValidateModArgs(Tavro::Support::TDWExactNumericType(tavro_wstring("0.00"), true)); },
         "DivisionByZero()"},
        {"MOD(x, -0.01 exact)",
         [] { Factory::ValidateModArgs(Tavro::Support::TDWExactNumericType(tavro_wstring("-0.01"), true)); }, "ok"},
        {"POWER(0, -1)", [] { Factory::ValidatePowerArgs<int>(0.0, -1); }, "ScalarFnDomainError(POWER)"},
        {"POWER(0, 0)", [] { Factory::ValidatePowerArgs<int>(0.0, 0); }, "ok"},
        {"POWER(-8, 3)", [] { Factory::ValidatePowerArgs<int>(-8.0, 3); }, "ok"},
        {"POWER(-0, -1.0)", [] { Factory::ValidatePowerArgs<double>(-0.0, -1.0); }, "ScalarFnDomainError(POWER)"},
        {"POWER(-8, 0.5)", [] { Factory::ValidatePowerArgs<double>(-8.0, 0.5); }, "ScalarFnDomainError(POWER)"},
        {"POWER(-8, 2.0)", [] { Factory::ValidatePowerArgs<double>(-8.0, 2.0); }, "ok"},
        {"POWER(-8, inf)", [infinity] { Factory::ValidatePowerArgs<double>(-8.0, infinity); }, "ok"},
        {"POWER(-8, -inf)", [infinity] { Factory::ValidatePowerArgs<double>(-8.0, -infinity); }, "ok"},
        {"POWER(-8, -0.5)", [] { Factory::ValidatePowerArgs<double>(-8.0, -0.5); }, "ScalarFnDomainError(POWER)"},
        {"POWER(-8, 2^52 - 0.5)", [] { Factory::ValidatePowerArgs<double>(-8.0, 4503599627370495.5); },
         "ScalarFnDomainError(POWER)"},
        {"POWER(-8, 2^52)", [] { Factory::ValidatePowerArgs<double>(-8.0, 4503599627370496.0); }, "ok"},
        {"POWER(-8, 1e300)", [] { Factory::ValidatePowerArgs<double>(-8.0, 1e300); }, "ok"},
        {"POWER(-8, -1e-300)", [] { Factory::ValidatePowerArgs<double>(-8.0, -1e-300); }, "ScalarFnDomainError(POWER)"},
        {"POWER(-8, INT_MIN)", [] { Factory::ValidatePowerArgs<int>(-8.0, std::numeric_limits<int>::min()); }, "ok"},
        {"POWER(-8, NaN)", [nan] { Factory::ValidatePowerArgs<double>(-8.0, nan); }, "ScalarFnDomainError(POWER)"},
        {"POWER(8, NaN)", [nan] { Factory::ValidatePowerArgs<double>(8.0, nan); }, "ok"},
        {"POWER(NaN, -1)", [nan] { Factory::ValidatePowerArgs<double>(nan, -1.0); }, "ok"},
        {"POWER(0, NaN)", [nan] { Factory::ValidatePowerArgs<double>(0.0, nan); }, "ok"},
    };
    for (const Case& test : cases)
    {
        const auto error = FerrowTest::Raised(test.m_check);
        // Drops the six characters of the leading "error ", which the expected texts of this table
        // leave out.
        const std::string described = error ? Describe(*error).substr(6) : "ok";
        EXPECT_EQ(test.m_expected, described) << test.m_label;
    }
}

} // namespace
