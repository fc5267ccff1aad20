// The builders' protocol and the utilities the native builders share, over
// parse trees of statements read by the parser.
#include "named_relation_testing.h"

#include "../Parser/parser_testing.h"
#include "DSI/DSIColumn.h"
#include "SQLEngine/AEAetBuilder.h"
#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AEBuilder/AEBuilderUtilities.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AETree/AETopNSort.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExtColumnFactory.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParser.h"
#include "SQLEngine/Parser/PSTreeWalker.h"
#include "engine_testing.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <string>
#include <vector>

using namespace AEBuilderTesting;
using Tavro::Support::AutoVector;
using Tavro::Support::SqlTypeMetadata;

namespace {

using Shared = SharedPtr<AEValueExpr>;

// One call of the column factory, as its arguments were given.
struct ColumnRequest
{
    std::vector<std::string> m_names; // catalog, schema, table, column, type
    std::vector<std::string> m_parameters;
    Tavro::DSI::DSINullable m_nullable;
};

// Stands in for a real column factory so that a test can check what was asked for: each
// CreateColumn call is copied into a vector that the factory borrows, so the vector must outlive
// it.
class RecordingColumnFactory : public Tavro::SQLEngine::IColumnFactory
{
public:
    explicit RecordingColumnFactory(std::vector<ColumnRequest>* io_requests) : m_requests(io_requests) {}

    // Copies the wide arguments to UTF-8 text, appends one request and hands back an empty
    // pointer. Code under test therefore gets no column from it, and tests look at the recorded
    // request instead of the result.
    AutoPtr<Tavro::DSI::DSIResultSetColumn> CreateColumn(const tavro_wstring& in_catalog, const tavro_wstring& in_schema,
                                                         const tavro_wstring& in_table, const tavro_wstring& in_column,
                                                         const tavro_wstring& in_typeName,
                                                         const std::vector<tavro_wstring>& in_typeParameters,
                                                         Tavro::DSI::DSINullable in_nullable) override
    {
        ColumnRequest request;
        // This order fixes the positions the expectations use: an unqualified column a of type
        // INTEGER is recorded as "", "", "", "a", "INTEGER".
        for (const tavro_wstring* name : {&in_catalog, &in_schema, &in_table, &in_column, &in_typeName})
        {
            request.m_names.push_back(name->GetAsUTF8());
        }
        for (const tavro_wstring& parameter : in_typeParameters)
        {
            request.m_parameters.push_back(parameter.GetAsUTF8());
        }
        request.m_nullable = in_nullable;
        m_requests->push_back(request);
        return AutoPtr<Tavro::DSI::DSIResultSetColumn>();
    }

    // Leaves no record, so a column requested this way would show up as a missing entry when a
    // test compares the number of requests.
    AutoPtr<Tavro::DSI::DSIResultSetColumn> CreateCustomColumn(const tavro_wstring&, const tavro_wstring&,
                                                               const tavro_wstring&, const tavro_wstring&,
                                                               const tavro_wstring&, const std::vector<tavro_wstring>&,
                                                               Tavro::DSI::DSINullable) override
    {
        return AutoPtr<Tavro::DSI::DSIResultSetColumn>();
    }

private:
    std::vector<ColumnRequest>* m_requests;
};

// Carries the engine's request list to the factory. The pointer is passed through unchanged, so
// engine, provider and factory all work on one vector.
class RecordingProvider : public Tavro::SQLEngine::DSIExtCustomBehaviorProvider
{
public:
    explicit RecordingProvider(std::vector<ColumnRequest>* io_requests) : m_requests(io_requests) {}
    void InitializeColumnFactory(DSIExtSqlDataEngine*) override
    {
        m_columnFactory = AutoPtr<Tavro::SQLEngine::IColumnFactory>(new RecordingColumnFactory(m_requests));
    }

private:
    std::vector<ColumnRequest>* m_requests;
};

// The in-memory engine with a column factory that records its calls.
class RecordingEngine : public FerrowTest::MemoryDataEngine
{
public:
    RecordingEngine(Tavro::DSI::IStatement* in_statement, std::shared_ptr<FerrowTest::MemoryCatalog> in_catalog)
        : MemoryDataEngine(in_statement, std::move(in_catalog), true)
    {
    }
    // Hands out the address of a member, so the provider must not record anything once this engine
    // is gone.
    AutoPtr<Tavro::SQLEngine::DSIExtCustomBehaviorProvider> CreateCustomBehaviorProvider() override
    {
        return AutoPtr<Tavro::SQLEngine::DSIExtCustomBehaviorProvider>(new RecordingProvider(&m_requests));
    }

    // Grows over the whole life of the engine. The fixture makes a new engine for each test, so a
    // test starts with an empty list and indexes its own calls from 0.
    std::vector<ColumnRequest> m_requests;
};

// A sole-owner builder of a named leaf per null parse node, and a shared one.
class LeafBuilder : public AEBuilderBaseT<AEValueExpr>
{
public:
    explicit LeafBuilder(std::vector<std::string>* io_destroyed) : m_destroyed(io_destroyed) {}

protected:
    // The one visit this builder overrides, so a null parse node is the one kind it can turn into
    // a value; the base visitor handles the rest.
    void VisitNullParseNode(PSNullParseNode*) override
    {
        // The counter is raised before it is used, so the first leaf is "leaf 1". The leaf adds
        // its name to the borrowed list when it is destroyed, which is how the tests observe
        // lifetimes.
        m_nodePtr = AutoPtr<AEValueExpr>(new Leaf("leaf " + std::to_string(++m_built), m_destroyed));
    }

private:
    std::vector<std::string>* m_destroyed;
    int m_built = 0;
};

// Differs from LeafBuilder in the pointer type alone: with a shared result the builder keeps its
// own reference after Build returns, where the sole-owner form gives the node away.
class SharedLeafBuilder : public AEBuilderBaseT<AEValueExpr, Shared>
{
public:
    explicit SharedLeafBuilder(std::vector<std::string>* io_destroyed) : m_destroyed(io_destroyed) {}

protected:
    void VisitNullParseNode(PSNullParseNode*) override
    {
        // Assigning here drops the builder's reference to the node of the previous build, which
        // destroys that node unless a caller still holds it.
        m_nodePtr = Shared(new Leaf("leaf " + std::to_string(++m_built), m_destroyed));
    }

private:
    std::vector<std::string>* m_destroyed;
    int m_built = 0;
};

class BuilderTest : public FerrowTest::EngineTest
{
protected:
    // The order matters: the scope is created from the engine, and the engine is given its context
    // first.
    BuilderTest()
    {
        m_engine.reset(new RecordingEngine(&m_statement, m_catalog));
        m_engine->CreateContext();
        m_scope = AEQueryScope::CreateQueryScope(*m_engine);
    }

    // The first node of the kind in the parse tree of the text.
    PSParseNode* Parse(const std::string& in_sql, PSNonTerminalType in_kind)
    {
        // Replaces the tree of the previous call, and nodes belong to their tree, so a node
        // returned earlier must not be used after calling Parse again.
        m_tree = Tavro::SQLEngine::PSParser::Parse(&m_connection, ParserTesting::Utf8(in_sql), true);
        Tavro::SQLEngine::PSTreeWalker walker(m_tree->GetRootNode());
        while (walker.HasMore())
        {
            PSParseNode* node = walker.GetNext();
            // The data type is tested first, so a node that is not a parent is never asked for its
            // non-terminal kind.
            if ((PS_DT_PARENT == node->GetDataType()) && (in_kind == node->GetNonTerminalType()))
            {
                return node;
            }
        }
        // ADD_FAILURE marks the test as failed but does not stop it, so the caller still receives
        // a node, the root, instead of null.
        ADD_FAILURE() << "no such node in " << in_sql;
        return m_tree->GetRootNode();
    }

    ParserTesting::LimitConnection m_connection;
    // Members are destroyed in reverse order of declaration, so the tree and this fixture's
    // reference to the scope go before the engine. Keep the engine declared ahead of the scope.
    std::unique_ptr<RecordingEngine> m_engine;
    SharedPtr<AEQueryScope> m_scope;
    AutoPtr<Tavro::SQLEngine::PSRootParseNode> m_tree;
};

} // namespace

// The raised parameter names the component that refused, which tells apart three checks: the null
// test in Build, the visitor's default for a kind without an override, and the value builder's own
// refusal.
TEST_F(BuilderTest, BuildRefusesANullNodeAndAnUnhandledKind)
{
    std::vector<std::string> destroyed;
    LeafBuilder builder(&destroyed);
    EXPECT_EQ(std::vector<std::string>{"./AEBuilder/AEBuilderBaseT"},
              RaisedParameters<SEInvalidArgumentException>([&] { builder.Build(nullptr); }));
    // Child 0 of the derived column is the literal 1, a real node of a kind LeafBuilder has no
    // visit for, so the visitor's default raises.
    PSParseNode* literal = Parse("SELECT 1 FROM t", PS_NT_DERIVED_COLUMN)->GetChild(0);
    EXPECT_EQ(std::vector<std::string>{"AEBuilder/AEParseTreeVisitor"},
              RaisedParameters<SEInvalidParseTreeException>([&] { builder.Build(literal); }));
    AEValueExprBuilder values(m_scope);
    PSParseNode* list = Parse("SELECT a FROM t", PS_NT_SELECT_LIST);
    EXPECT_EQ(std::vector<std::string>{"AEBuilder/Value/AEValueExprBuilder"},
              RaisedParameters<SEInvalidParseTreeException>([&] { values.Build(list); }));
}

TEST_F(BuilderTest, ASoleOwnerBuilderGivesEachNodeAwayAndASharedOneKeepsTheLast)
{
    // The statement has nothing at this position, and the parser puts a null parse node there
    // instead of a null pointer. The assertion guards the rest of the test, which needs such a
    // node to build from.
    PSParseNode* absent = Parse("SELECT a FROM t", PS_NT_SELECT_STATEMENT)->GetChild(0);
    ASSERT_TRUE(IsNull(absent));
    std::vector<std::string> destroyed;
    {
        LeafBuilder builder(&destroyed);
        AutoPtr<AEValueExpr> first = builder.Build(absent);
        AutoPtr<AEValueExpr> second = builder.Build(absent);
        EXPECT_NE(first.Get(), second.Get());
        EXPECT_TRUE(destroyed.empty()) << "the first node is not touched by the second build";
        EXPECT_EQ("leaf 1", first->GetLogString().GetAsUTF8());
    }
    // Locals are destroyed in reverse order, second before first, hence "leaf 2" ahead of "leaf
    // 1". The builder holds neither by then.
    EXPECT_EQ((std::vector<std::string>{"leaf 2", "leaf 1"}), destroyed);

    destroyed.clear();
    {
        SharedLeafBuilder builder(&destroyed);
        // The returned reference is dropped at once, so the builder's own is all that keeps "leaf
        // 1" alive.
        builder.Build(absent);
        EXPECT_TRUE(destroyed.empty()) << "the builder keeps its reference";
        // The second build overwrites the builder's reference, the last one to "leaf 1", so that
        // leaf dies here and not at the end of the scope.
        Shared second = builder.Build(absent);
        EXPECT_EQ(std::vector<std::string>{"leaf 1"}, destroyed);
        // Letting go of the caller's reference destroys nothing, because the builder still shares
        // "leaf 2"; that leaf goes with the builder at the closing brace.
        second = Shared();
        EXPECT_EQ(std::vector<std::string>{"leaf 1"}, destroyed);
    }
    EXPECT_EQ((std::vector<std::string>{"leaf 1", "leaf 2"}), destroyed);
}

TEST_F(BuilderTest, IdentifiersOfNodesAndOfTheNullNode)
{
    PSParseNode* statement = Parse("SELECT a FROM t", PS_NT_SELECT_STATEMENT);
    // The text is filled beforehand to show that a null node leaves the output as it was instead
    // of clearing it.
    tavro_wstring text("kept");
    GetIdentifier(statement->GetChild(0), text);
    EXPECT_EQ("kept", text.GetAsUTF8());
    PSParseNode* column = Parse("SELECT a FROM t", PS_NT_COLUMN_REFERENCE);
    // Child 3 of a column reference holds the column name; here it overwrites "kept" with "a".
    GetIdentifier(column->GetChild(3), text);
    EXPECT_EQ("a", text.GetAsUTF8());
    EXPECT_FALSE(IsNull(column->GetChild(3)));
}

TEST_F(BuilderTest, MarkersBecomeRegisteredParameters)
{
    // The question marks inside the quoted native text are part of a string and are not markers.
    // The one real marker is the first passed value, so it gets index 1.
    PSParseNode* passing = Parse("SELECT {native 'f(?, ?)' passing (? : INTEGER, 5 : INTEGER) returning INTEGER} FROM t",
                                 PS_NT_PASSING_CLAUSE_LIST);
    AEValueExprBuilder builder(m_scope);
    Shared marker = builder.Build(passing->GetChild(0)->GetChild(1));
    ASSERT_EQ(AE_NT_VX_PARAMETER, marker->GetNodeType());
    EXPECT_EQ(1u, marker->GetAsParameter()->GetIndex());
    EXPECT_FALSE(marker->GetAsParameter()->UseDefaultValue());
    // Held by reference, so the size check at the end sees the list as it is after the literal was
    // built too: still one entry, since a literal registers nothing.
    const std::vector<AEParameter*>& parameters = m_engine->GetContext()->GetParameters();
    // Compares pointers: the context lists the very node that was built, not a copy of it.
    EXPECT_EQ(std::vector<AEParameter*>{marker->GetAsParameter()}, parameters);
    EXPECT_EQ(AE_NT_VX_LITERAL, builder.Build(passing->GetChild(1)->GetChild(1))->GetNodeType());
    EXPECT_EQ(1u, parameters.size());
}

// The engine's entry hands data changes to their builder, which refuses
// them on the fixture's connection: it reports a read-only data source.
TEST_F(BuilderTest, TheEntryHandsDataChangesToTheirBuilder)
{
    PSParseNode* root = Parse("DELETE FROM t", PS_NT_DELETE_STATEMENT_SEARCHED);
    EXPECT_EQ((std::vector<std::string>{"InvalidOpDriverReadOnly", "DELETE"}),
              RaisedSqlError([&] { AEAetBuilder::Build(root, m_engine.get()); }));
    // Neither argument may be null, and each is tested with the other one valid, so the exception
    // can come from that argument alone.
    EXPECT_THROW(AEAetBuilder::Build(nullptr, m_engine.get()), SEInvalidArgumentException);
    EXPECT_THROW(AEAetBuilder::Build(root, nullptr), SEInvalidArgumentException);
}

TEST_F(BuilderTest, ColumnsOfDefinitionsAndReturningClauses)
{
    PSParseNode* definitions =
        Parse("{native 'q' columns (a INTERVAL DAY(3) TO SECOND(4), b VARCHAR(10), c INTEGER, \"d\" DECIMAL(8, 2))}",
              PS_NT_COLUMN_DEFINITION_LIST);
    for (size_t i = 0; i < definitions->GetChildCount(); ++i)
    {
        // The result is ignored because the recording factory returns an empty pointer; what
        // counts is the request it recorded.
        AEBuilderUtilities::CreateColumn(definitions->GetChild(i), *m_scope);
    }
    // This replaces the tree the definitions came from. The requests recorded so far are
    // unaffected, as they hold copied text.
    PSParseNode* returning = Parse("SELECT {native 'f' returning CHAR(3)} FROM t", PS_NT_RETURNING_CLAUSE);
    AEBuilderUtilities::CreateColumn(returning, *m_scope);

    // DAY(3) TO SECOND(4) is requested under a single type name, with its two precisions as the
    // parameters "3" and "4" in text order.
    const std::string intervalName = TypeName(SQL_INTERVAL_DAY_TO_SECOND);
    const std::vector<std::vector<std::string>> names = {
        {"", "", "", "a", intervalName}, {"", "", "", "b", "VARCHAR"}, {"", "", "", "c", "INTEGER"},
        {"", "", "", "d", "DECIMAL"},    {"", "", "", "", "CHAR"},
    };
    // One list for each request, in the order of the calls: a type written without parentheses
    // gives an empty list, and DECIMAL(8, 2) gives "8" then "2". The last entry belongs to the
    // returning clause, which has a type but no column name.
    const std::vector<std::vector<std::string>> parameters = {{"3", "4"}, {"10"}, {}, {"8", "2"}, {"3"}};
    // Has to stop the test on a mismatch, because the loop below indexes the requests by the
    // expected count.
    ASSERT_EQ(names.size(), m_engine->m_requests.size());
    for (size_t i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ(names[i], m_engine->m_requests[i].m_names) << i;
        EXPECT_EQ(parameters[i], m_engine->m_requests[i].m_parameters) << i;
        EXPECT_EQ(Tavro::DSI::DSI_NULLABLE_UNKNOWN, m_engine->m_requests[i].m_nullable) << i;
    }
}

TEST_F(BuilderTest, PassingDefinitionsGiveAValueATypeAndANameEach)
{
    PSParseNode* passing = Parse("SELECT {native 'f' passing (1 AS n, ? : INTEGER, 'x' : INTERVAL HOUR(5) AS h) "
                                 "returning INTEGER} FROM t",
                                 PS_NT_PASSING_CLAUSE_LIST);
    // Values, types and names are parallel lists. Each starts with one entry, so three definitions
    // must leave four in each, with index i describing the same value in all of them.
    AEValueList values;
    values.AddNode(Typed("present", SQL_BIT));
    AutoVector<SqlTypeMetadata> types;
    types.TakeOwnership(MakeType(SQL_BIT).Detach());
    std::vector<tavro_wstring> names = {tavro_wstring("present")};
    AEBuilderUtilities::BuildNativePassingClause(*passing, m_scope, values, types, names);

    ASSERT_EQ(4u, values.GetChildCount());
    ASSERT_EQ(4u, types.size());
    ASSERT_EQ(4u, names.size());
    // A definition without AS still adds an empty name; skipping it would shift "h" onto the
    // marker's position.
    EXPECT_EQ((std::vector<std::string>{"present", "n", "", "h"}), ParseTreeTesting::Utf8(names));
    EXPECT_EQ(SQL_BIT, types[0]->GetSqlType()) << "entries present stay in front";
    AEValueExpr* literal = values.GetChild(1)->GetAsValueExpr();
    EXPECT_EQ(literal->GetMetadata()->GetSqlType(), types[1]->GetSqlType()) << "a copy of the value's type";
    EXPECT_NE(literal->GetMetadata(), types[1]);
    // The marker has no type of its own to copy, so entry 2 takes the INTEGER written after its
    // colon. Likewise 'x' is a character literal, yet entry 3 has the declared interval type.
    EXPECT_EQ(AE_NT_VX_PARAMETER, values.GetChild(2)->GetNodeType());
    EXPECT_EQ(SQL_INTEGER, types[2]->GetSqlType());
    EXPECT_EQ(SQL_INTERVAL_HOUR, types[3]->GetSqlType()) << "an interval type is that type";
    EXPECT_EQ(5u, types[3]->GetLengthOrIntervalPrecision());
}

// A name that is not an identifier, and a type that is neither a data type
// nor absent, are parse trees the builder cannot use.
TEST_F(BuilderTest, PassingDefinitionsOfAnotherShapeAreInvalidParseTrees)
{
    // A passing definition has its name at child 0, its value at child 1 and its type at child 2,
    // so these are the two positions around the value.
    for (size_t position : {0u, 2u})
    {
        // Parsed afresh in each round, because the previous round altered its tree.
        PSParseNode* passing =
            Parse("SELECT {native 'f' passing (1 AS n, 2 : INTEGER) returning INTEGER} FROM t", PS_NT_PASSING_CLAUSE_LIST);
        // The second definition is the one damaged: the literal 1 of the first definition is put
        // in place of its name or its type.
        PSParseNode* definition = passing->GetChild(1);
        // The nodes stay owned by the parse tree's root whatever their place.
        definition->SetChild(position, passing->GetChild(0)->GetChild(1));
        AEValueList values;
        AutoVector<SqlTypeMetadata> types;
        std::vector<tavro_wstring> names;
        EXPECT_EQ(std::vector<std::string>{"AEBuilder/AEBuilderUtilities"},
                  RaisedParameters<SEInvalidParseTreeException>([&] {
                      AEBuilderUtilities::BuildNativePassingClause(*passing, m_scope, values, types, names);
                  }))
            << position;
        // The first definition was complete before the second one failed, and its type stays in
        // the list: the lists are not rolled back when the exception is raised.
        EXPECT_EQ(1u, types.size()) << position;
    }
}

namespace {

// Expects a literal or null, null standing for a count the statement does not give. A marker as
// the count would not fit here.
std::string LiteralText(AEValueExpr* in_value)
{
    return (nullptr == in_value) ? "none" : in_value->GetAsLiteral()->GetLiteralValue().GetAsUTF8();
}

} // namespace

// TOP and LIMIT with ORDER BY: the counts are built outside every clause and
// the node takes the scope's sort keys and select-item count.
TEST_F(BuilderTest, TopAndLimitOverASortBecomeTopNSorts)
{
    struct Case
    {
        const char* m_sql;
        const char* m_top;
        const char* m_skip;
        bool m_isPercent;
    };
    // In "LIMIT 5, 10" the number to skip comes first, so the top count is 10 and the skip count
    // 5.
    for (const Case& c : {Case{"SELECT TOP 10 PERCENT a, b FROM t ORDER BY b", "10", "none", true},
                          Case{"SELECT TOP 7 a, b FROM t ORDER BY b", "7", "none", false},
                          Case{"SELECT a, b FROM t ORDER BY b LIMIT 3", "3", "none", false},
                          Case{"SELECT a, b FROM t ORDER BY b LIMIT 5, 10", "10", "5", false}})
    {
        // The parser uses a separate node kind when a skip count is present, so the expected skip
        // text also decides which node to look for.
        const PSNonTerminalType kind =
            (0 == std::string(c.m_skip).compare("none")) ? PS_NT_SELECT_LIMIT : PS_NT_SELECT_LIMIT_SKIP;
        auto* limit = static_cast<Tavro::SQLEngine::PSNonTerminalParseNode*>(Parse(c.m_sql, kind));
        // Set to a clause other than none, so that the later check proves the build itself changed
        // it.
        m_scope->SetCurrentClause(AE_QS_ORDER_BY);
        // Supplied anew in each round because the build takes the keys out of the scope. Key 1
        // counts from 0 and is column b.
        m_scope->SetSortSpec(AutoPtr<std::vector<SESortSpec>>(new std::vector<SESortSpec>{{1, false}}));
        m_scope->SetSelectItemCount(2);
        // The raw pointer is kept to compare with the operand; ownership passes to the call below.
        // The table has three columns against two select items, so a column count of 2 must come
        // from the scope.
        auto* relation = new AEBuilderTesting::TestTable("t", {"a", "b", "c"});
        AutoPtr<AETopNSort> sort =
            AEBuilderUtilities::BuildTopNSortNode(limit, AutoPtr<AERelationalExpr>(relation), m_scope);
        EXPECT_EQ(AE_QS_NONE, m_scope->GetCurrentClause()) << c.m_sql;
        EXPECT_EQ(relation, sort->GetOperand()) << c.m_sql;
        EXPECT_EQ(c.m_top, LiteralText(sort->GetTopValueExpr())) << c.m_sql;
        EXPECT_EQ(c.m_skip, LiteralText(sort->GetSkipValueExpr())) << c.m_sql;
        EXPECT_EQ(c.m_isPercent, sort->IsPercent()) << c.m_sql;
        EXPECT_EQ((std::vector<SESortSpec>{{1, false}}), sort->GetSortSpecs()) << c.m_sql;
        EXPECT_EQ(2u, sort->GetColumnCount()) << c.m_sql << ": the select items only";
        EXPECT_EQ(sort.Get(), sort->GetTopValueExpr()->GetParent()) << c.m_sql;
    }
}

TEST_F(BuilderTest, ATopNSortNeedsALimitNodeAndTheScopesSortKeys)
{
    // Makes a new table for each call, since the build takes ownership of its operand even when it
    // ends in an exception.
    auto relation = [] { return AutoPtr<AERelationalExpr>(new AEBuilderTesting::TestTable("t", {"a"})); };
    auto* limit = static_cast<Tavro::SQLEngine::PSNonTerminalParseNode*>(
        Parse("SELECT TOP ? a FROM t ORDER BY a", PS_NT_SELECT_LIMIT));
    // No sort keys are set, so the build gets as far as taking them from the scope and fails
    // there, after it has changed the current clause.
    m_scope->SetCurrentClause(AE_QS_ORDER_BY);
    EXPECT_EQ((std::vector<std::string>{"TakeSortSpec", "AEBuilder/AEQueryScope"}),
              RaisedParameters<SEInvalidOperationException>(
                  [&] { AEBuilderUtilities::BuildTopNSortNode(limit, relation(), m_scope); }));
    EXPECT_EQ(AE_QS_NONE, m_scope->GetCurrentClause()) << "the counts were built outside every clause";

    auto* list = static_cast<Tavro::SQLEngine::PSNonTerminalParseNode*>(
        Parse("SELECT TOP 1 a FROM t ORDER BY a", PS_NT_SELECT_LIST));
    // With keys present this time, the node's kind is the remaining reason to refuse.
    m_scope->SetSortSpec(AutoPtr<std::vector<SESortSpec>>(new std::vector<SESortSpec>{{0, true}}));
    m_scope->SetCurrentClause(AE_QS_ORDER_BY);
    EXPECT_EQ(std::vector<std::string>{"AEBuilder/AEBuilderUtilities"},
              RaisedParameters<SEInvalidParseTreeException>(
                  [&] { AEBuilderUtilities::BuildTopNSortNode(list, relation(), m_scope); }));
    EXPECT_EQ(AE_QS_ORDER_BY, m_scope->GetCurrentClause()) << "the kind is checked first";
}
