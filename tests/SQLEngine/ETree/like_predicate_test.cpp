// LIKE and the cache-invalidation listeners, over small algebraic trees of
// tables, columns, proxies, parameters and literals whose relations and
// parameters are materialized as execution nodes of the tests.
#include "AETree/table_relation_testing.h"
#include "AllocationCounting.h"
#include "CountingCollation.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/ETree/Boolean/ETLikePredicate.h"
#include "SQLEngine/ETree/ETCacheInvalidationListener.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "SQLEngine/ETree/Value/ETParameter.h"
#include "engine_testing.h"
#include "etree_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace Tavro::SQLEngine;
using namespace ETreeTesting;
using AETreeTesting::TestColumnSpec;
using AETreeTesting::TestResultSet;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::tavro_wstring;

namespace {

using AEValue = SharedPtr<AEValueExpr>;

// Checks what LIKE returns and how seldom it compiles and matches. Each test builds an algebraic
// predicate, which tells what the operands depend on, and an execution predicate over it, which
// reads the actual values. Moving a FakeRelation or giving a parameter a new value invalidates
// what was kept, and the next Evaluate works it out again. The shared CountingCollation records
// compilations, patterns and matches, so a test can tell a kept result from a recomputed one.
const ETMoveRequest NEXT(Tavro::DSI::DSI_DIR_NEXT, 0);

// The fixture owns the tables, relations and parameters that the trees point to by raw pointer.
// GoogleTest makes a new fixture for each test, so table indexes and collation counts start
// afresh.
class LikeTest : public FerrowTest::EngineTest
{
protected:
    LikeTest() : m_engine(Engine())
    {
        // The context has to exist before it is fetched, since m_context is handed to the
        // predicates and parameters built later.
        m_engine->CreateContext();
        m_context = m_engine->GetContext();
        m_scope = AEQueryScope::CreateQueryScope(*m_engine);
    }

    // A table of VARCHAR columns, materialized as an execution relation
    // over the rows.
    Tavro::SQLEngine::AETable* Table(const std::string& in_name, size_t in_columns,
                                     std::vector<FakeRelation::Row> in_rows = {})
    {
        std::vector<TestColumnSpec> specs;
        for (size_t i = 0; i < in_columns; ++i)
        {
            specs.push_back(TestColumnSpec{"c" + std::to_string(i), SQL_VARCHAR});
        }
        // Table and relation are appended in step, so the first table created is RelationOf(0),
        // the second RelationOf(1). Tests depend on this creation order.
        m_tables.emplace_back(new Tavro::SQLEngine::AETable(
            SharedPtr<DSIExtResultSet>(new TestResultSet(in_name, specs))));
        m_relations.emplace_back(new FakeRelation(std::vector<int16_t>(in_columns, SQL_VARCHAR), std::move(in_rows)));
        // The table gets a plain pointer; m_relations keeps the relation alive. Growing that
        // vector moves the unique_ptrs and not the relations, so the pointer stays valid when more
        // tables are added.
        m_tables.back()->SetMaterializedExpr(m_relations.back().get());
        return m_tables.back().Get();
    }
    // An index beyond the tables created so far throws std::out_of_range, as at() checks it.
    FakeRelation& RelationOf(size_t in_table) { return *m_relations.at(in_table); }

    AEValue Column(Tavro::SQLEngine::AETable* in_table, uint16_t in_column)
    {
        return AEValue(new AEColumn(in_table, in_column));
    }
    static AEValue Text(const char* in_text)
    {
        return AEValue(new AELiteral(PS_LT_CHAR_STR, tavro_wstring(in_text), false, true));
    }
    // A VARCHAR parameter materialized over a value of its own.
    AEValue Parameter(uint16_t in_index, const char* in_value)
    {
        SharedPtr<AEParameter> parameter(new AEParameter(in_index, false, m_context));
        parameter->SetMetadata(MetadataOf(SQL_VARCHAR));
        // The length comes from strlen, so in_value must be a terminated string and cannot be
        // null; a NULL parameter can't be made this way.
        SharedPtr<ETParameterData> data(
            new ETParameterData(in_value, static_cast<uint32_t>(std::strlen(in_value)), false, nullptr));
        m_parameters.push_back(SharedPtr<ETParameter>(new ETParameter(data)));
        // The tree's parameter and m_parameters.back() share one execution node. A value set
        // through the latter is therefore seen by whatever depends on the former.
        parameter->SetMaterializedExpr(m_parameters.back().Get());
        return AEValue(parameter.Get());
    }

    // An empty in_escape stands for a LIKE without an ESCAPE clause. That differs from an escape
    // whose value is NULL, which makes the result unknown.
    AutoPtr<AELikePredicate> Like(AEValue in_value, AEValue in_pattern, AEValue in_escape = AEValue())
    {
        AutoPtr<AELikePredicate> like(new AELikePredicate(m_context, in_value, in_pattern, in_escape));
        // Puts the counting collation into the predicate's metadata before an execution predicate
        // is built over it; the counts the tests check come from there.
        like->GetColumnMetadata()->m_collation = m_collation;
        return like;
    }

    // The execution predicate over the algebraic one, its operands read
    // through column references or the given values.
    std::unique_ptr<ETLikePredicate> Predicate(AELikePredicate& in_like, SharedPtr<ETValueExpr> in_match,
                                               SharedPtr<ETValueExpr> in_pattern,
                                               SharedPtr<ETValueExpr> in_escape = SharedPtr<ETValueExpr>(),
                                               bool in_isEmptyStringNull = false)
    {
        // Takes in_like by address, so the tests keep the algebraic predicate in a local declared
        // earlier, which is destroyed after the execution predicate.
        return std::make_unique<ETLikePredicate>(&in_like, in_isEmptyStringNull, std::move(in_match),
                                                 std::move(in_pattern), std::move(in_escape));
    }

    std::unique_ptr<FerrowTest::MemoryDataEngine> m_engine;
    // Obtained from m_engine, which is declared first and so is destroyed last.
    DSIExtDataEngineContext* m_context = nullptr;
    SharedPtr<AEQueryScope> m_scope;
    SharedPtr<CountingCollation> m_collation{new CountingCollation()};
    // Declared before m_tables: members are destroyed in reverse order, so the tables go before
    // the relations they point to.
    std::vector<std::unique_ptr<FakeRelation>> m_relations;
    std::vector<AutoPtr<Tavro::SQLEngine::AETable>> m_tables;
    std::vector<SharedPtr<ETParameter>> m_parameters;
};

FakeRelation::Row TextRow(std::initializer_list<const char*> in_texts)
{
    FakeRelation::Row row;
    for (const char* text : in_texts)
    {
        row.push_back(TestCell::Text(text));
    }
    return row;
}

// Wraps scripted cells as an operand. With more than one cell, successive reads can differ: {NULL,
// '!'} gives NULL first and '!' next.
SharedPtr<ETValueExpr> Cells(std::vector<TestCell> in_script)
{
    ProbeValue* probe = new ProbeValue(std::move(in_script));
    // A value that may change from row to row.
    probe->m_nodeType = ET_NT_VX_COLUMN_REF;
    return Shared(probe);
}

} // namespace

// Extraction is checked first, then registration, which must follow the same dependencies. The
// tables are created as t, u, v, so they are RelationOf(0), (1) and (2).
TEST_F(LikeTest, DependenciesAreTheRelationsOfColumnsAndProxiesAndTheParameters)
{
    Tavro::SQLEngine::AETable* t = Table("t", 2);
    Tavro::SQLEngine::AETable* u = Table("u", 1);
    Tavro::SQLEngine::AETable* v = Table("v", 1);

    // A column used twice gives its relation once; a literal gives nothing.
    AutoPtr<AELikePredicate> twice = Like(Column(t, 0), Column(t, 1), Text("!"));
    std::set<AERelationalExpr*> relations;
    std::set<AEParameter*> parameters;
    ETCacheInvalidationListener::ExtractDependencies(twice.Get(), nullptr, relations, parameters);
    EXPECT_EQ(std::set<AERelationalExpr*>{t}, relations);
    EXPECT_TRUE(parameters.empty());

    // The excluded relation is skipped.
    AutoPtr<AELikePredicate> two = Like(Column(t, 0), Column(u, 0));
    // Emptied so that the expectation below shows what this one call adds.
    relations.clear();
    ETCacheInvalidationListener::ExtractDependencies(two.Get(), t, relations, parameters);
    EXPECT_EQ(std::set<AERelationalExpr*>{u}, relations);

    // A proxy column stands for its computing relation; a parameter for
    // itself, the escape's included.
    AEValue proxy(new AEProxyColumn(Text("x"), m_scope.Get(), v, 0));
    // The proxy wraps a literal, which has no dependency of its own, so the v expected below can
    // come only from the relation named here.
    AEValue parameter = Parameter(1, "!");
    AutoPtr<AELikePredicate> proxied = Like(proxy, Text("x%"), parameter);
    relations.clear();
    ETCacheInvalidationListener::ExtractDependencies(proxied.Get(), nullptr, relations, parameters);
    EXPECT_EQ(std::set<AERelationalExpr*>{v}, relations);
    EXPECT_EQ(std::set<AEParameter*>{parameter->GetAsParameter()}, parameters);

    // Registered, the listener hears the relation's moves and the
    // parameter's new values, and nothing else.
    ETCacheInvalidationListener listener;
    listener.RegisterDependencies(proxied.Get(), nullptr);
    // The flag is cleared after registering, so a true value seen later must come from the move or
    // the new value in between.
    listener.SetInvalidated(false);
    // Moves t, which the proxied predicate does not use.
    RelationOf(0).Move(NEXT);
    EXPECT_FALSE(listener.IsInvalidated());
    // v was created without rows, so this move finds none and still invalidates: the move itself
    // counts, not the arrival at a row.
    RelationOf(2).Move(NEXT);
    EXPECT_TRUE(listener.IsInvalidated());
    listener.SetInvalidated(false);
    // The parameter held "!", so this is a real change of value.
    m_parameters.back()->GetParameterData()->SetInputData("?", 1);
    EXPECT_TRUE(listener.IsInvalidated());
    EXPECT_EQ(std::vector<ETCacheInvalidationListener*>{&listener},
              m_parameters.back()->GetParameterData()->GetCacheInvalidationListeners());

    // A column or proxy materialized against a relation of its own (a
    // join's, say) is heard there, not through its table.
    FakeRelation join({SQL_VARCHAR}, {});
    // Set before RegisterDependencies, which then ties the listener to join. The later moves of t
    // and v leave the flag alone, although the column and the proxy still name those tables.
    static_cast<AEColumn*>(twice->GetLeftOperand())->SetMaterializedRelationalExpr(&join);
    static_cast<AEProxyColumn*>(proxy.Get())->SetMaterializedRelationalExpr(&join);
    ETCacheInvalidationListener joined;
    joined.RegisterDependencies(twice->GetLeftOperand(), nullptr);
    joined.RegisterDependencies(proxy.Get(), nullptr);
    joined.SetInvalidated(false);
    RelationOf(0).Move(NEXT);
    RelationOf(2).Move(NEXT);
    EXPECT_FALSE(joined.IsInvalidated());
    join.Move(NEXT);
    EXPECT_TRUE(joined.IsInvalidated());

    // So is a proxy that names no computing relation, whatever is excluded.
    AEValue unbound(new AEProxyColumn(Text("y"), m_scope.Get(), nullptr, 0));
    static_cast<AEProxyColumn*>(unbound.Get())->SetMaterializedRelationalExpr(&join);
    ETCacheInvalidationListener computed;
    computed.RegisterDependencies(unbound.Get(), nullptr);
    computed.SetInvalidated(false);
    join.Move(NEXT);
    EXPECT_TRUE(computed.IsInvalidated());
}

// Each row of the table is one evaluation by a new predicate. Besides NULL and escape handling,
// the rows fix that trailing blanks of the value are ignored ('abc  ' matches 'abc') and that case
// matters ('ABC' does not match 'abc').
TEST_F(LikeTest, NullEmptyEscapeAndMatchingRules)
{
    // NONE leaves the ESCAPE clause out, while NUL as the escape is a clause with a NULL value and
    // gives ET_UNKNOWN.
    const std::optional<TestCell> NONE;
    const TestCell NUL = TestCell::Null();
    const TestCell EMPTY = TestCell::Text("");
    const struct
    {
        const char* m_name;
        TestCell m_match;
        TestCell m_pattern;
        std::optional<TestCell> m_escape;
        // When set, a match and pattern that are each NULL or empty give ET_TRUE without
        // compiling. Otherwise a NULL on either side still gives ET_UNKNOWN, and an empty string
        // is matched as usual: '' LIKE 'a%' compiles and is false.
        bool m_isEmptyStringNull;
        // Not checked in rows that expect an error; the ET_FALSE there is a filler.
        ETBoolean m_expected;
        // "key|parameter" of the error raised instead.
        std::string m_raised;
        // A pattern is compiled only past the NULL rules and a valid escape.
        bool m_compiles;
    } cases[] = {
        {"NULL LIKE 'a%'", NUL, TestCell::Text("a%"), NONE, false, ET_UNKNOWN, "", false},
        {"'abc' LIKE NULL", TestCell::Text("abc"), NUL, NONE, false, ET_UNKNOWN, "", false},
        {"NULL LIKE NULL", NUL, NUL, NONE, false, ET_UNKNOWN, "", false},
        {"'' LIKE ''", EMPTY, EMPTY, NONE, false, ET_TRUE, "", true},
        {"'' LIKE 'a%'", EMPTY, TestCell::Text("a%"), NONE, false, ET_FALSE, "", true},
        {"NULL LIKE NULL, empty is NULL", NUL, NUL, NONE, true, ET_TRUE, "", false},
        {"NULL LIKE '', empty is NULL", NUL, EMPTY, NONE, true, ET_TRUE, "", false},
        {"'' LIKE NULL, empty is NULL", EMPTY, NUL, NONE, true, ET_TRUE, "", false},
        {"'' LIKE '', empty is NULL", EMPTY, EMPTY, NONE, true, ET_TRUE, "", false},
        {"NULL LIKE 'a%', empty is NULL", NUL, TestCell::Text("a%"), NONE, true, ET_UNKNOWN, "", false},
        {"'' LIKE 'a%', empty is NULL", EMPTY, TestCell::Text("a%"), NONE, true, ET_FALSE, "", true},
        {"'' LIKE '%', empty is NULL", EMPTY, TestCell::Text("%"), NONE, true, ET_TRUE, "", true},
        {"'abc' LIKE NULL, empty is NULL", TestCell::Text("abc"), NUL, NONE, true, ET_UNKNOWN, "", false},
        {"'abc' LIKE '', empty is NULL", TestCell::Text("abc"), EMPTY, NONE, true, ET_FALSE, "", true},
        {"ESCAPE ''", TestCell::Text("a"), TestCell::Text("a"), EMPTY, false, ET_FALSE, "InvalidEscapeChar|", false},
        {"ESCAPE 'ab'", TestCell::Text("a"), TestCell::Text("a"), TestCell::Text("ab"), false, ET_FALSE,
         "InvalidEscapeChar|ab", false},
        {"ESCAPE '%'", TestCell::Text("a"), TestCell::Text("a"), TestCell::Text("%"), false, ET_FALSE,
         "InvalidEscapeChar|%", false},
        {"ESCAPE '_'", TestCell::Text("a"), TestCell::Text("a"), TestCell::Text("_"), false, ET_FALSE,
         "InvalidEscapeChar|_", false},
        {"ESCAPE NULL", TestCell::Text("a"), TestCell::Text("a"), NUL, false, ET_UNKNOWN, "", false},
        {"'a_c' LIKE 'a!_c' ESCAPE '!'", TestCell::Text("a_c"), TestCell::Text("a!_c"), TestCell::Text("!"), false,
         ET_TRUE, "", true},
        {"'abc' LIKE 'a!_c' ESCAPE '!'", TestCell::Text("abc"), TestCell::Text("a!_c"), TestCell::Text("!"), false,
         ET_FALSE, "", true},
        {"'abc' LIKE 'a_c'", TestCell::Text("abc"), TestCell::Text("a_c"), NONE, false, ET_TRUE, "", true},
        {"'abc  ' LIKE 'abc'", TestCell::Text("abc  "), TestCell::Text("abc"), NONE, false, ET_TRUE, "", true},
        {"'ABC' LIKE 'abc'", TestCell::Text("ABC"), TestCell::Text("abc"), NONE, false, ET_FALSE, "", true},
        {"'spark.sql.x' LIKE 'spark.sql.%'", TestCell::Text("spark.sql.x"), TestCell::Text("spark.sql.%"), NONE,
         false, ET_TRUE, "", true},
    };
    for (const auto& c : cases)
    {
        // The collation is shared by all rows, so the count starts again to make the check below 0
        // or 1 for this row alone.
        m_collation->m_compilations = 0;
        // These literals only give the tree its shape. The values compared come from the Cells
        // operands, and the tree has an escape exactly when the execution predicate has one.
        AutoPtr<AELikePredicate> like = Like(Text("m"), Text("p"), c.m_escape ? Text("e") : AEValue());
        std::unique_ptr<ETLikePredicate> predicate =
            Predicate(*like, Cells({c.m_match}), Cells({c.m_pattern}),
                      c.m_escape ? Cells({*c.m_escape}) : SharedPtr<ETValueExpr>(), c.m_isEmptyStringNull);
        ETBoolean result = ET_FALSE;
        std::string raised = FerrowTest::RaisedErrorText([&] { result = predicate->Evaluate(); });
        if (!raised.empty())
        {
            // Drops the part before the first '|', leaving key and parameter. Without a '|', find
            // gives npos, npos + 1 wraps to 0 and the whole text is kept.
            raised = raised.substr(raised.find('|') + 1);
        }
        EXPECT_EQ(c.m_raised, raised) << c.m_name;
        if (c.m_raised.empty())
        {
            EXPECT_EQ(c.m_expected, result) << c.m_name;
        }
        EXPECT_EQ(c.m_compiles ? 1u : 0u, m_collation->m_compilations) << c.m_name;
    }
}

// An unknown result caused by a NULL escape must not be kept as final, because the escape may have
// a value at the next evaluation.
TEST_F(LikeTest, ANullEscapeCompilesAtTheNextEvaluation)
{
    AutoPtr<AELikePredicate> like = Like(Text("m"), Text("p"), Text("e"));
    std::unique_ptr<ETLikePredicate> predicate =
        Predicate(*like, Cells({TestCell::Text("a_c")}), Cells({TestCell::Text("a!_c")}),
                  Cells({TestCell::Null(), TestCell::Text("!")}));
    // The escape reads NULL here, so the evaluation ends before the pattern is compiled.
    EXPECT_EQ(ET_UNKNOWN, predicate->Evaluate());
    EXPECT_EQ(0u, m_collation->m_compilations);
    // Now the escape reads '!', so 'a!_c' compiles with a literal underscore and matches 'a_c'.
    EXPECT_EQ(ET_TRUE, predicate->Evaluate());
    EXPECT_EQ(1u, m_collation->m_compilations);
    // Nothing moved: the result is kept, without matching again.
    EXPECT_EQ(ET_TRUE, predicate->Evaluate());
    EXPECT_EQ(1u, m_collation->m_compilations);
    EXPECT_EQ(1u, m_collation->m_matches);
}

TEST_F(LikeTest, ALiteralPatternIsCompiledOnceAndEachMovedRowMatchedOnce)
{
    std::vector<FakeRelation::Row> rows;
    size_t expected = 0;
    for (int i = 0; i < 1000; ++i)
    {
        rows.push_back(TextRow({(i % 3) ? "abcdef" : "xyz"}));
        // Rows whose index is a multiple of 3 hold "xyz": 334 of the 1000, which leaves 666
        // expected matches.
        expected += (i % 3) ? 1 : 0;
    }
    Tavro::SQLEngine::AETable* t = Table("t", 1, rows);
    AutoPtr<AELikePredicate> like = Like(Column(t, 0), Text("abc%"));
    // The tree has a literal as its pattern, which adds no dependency, so moving t calls for a new
    // match but not for a new compilation.
    std::unique_ptr<ETLikePredicate> predicate =
        Predicate(*like, Shared(new ETColumnRef(&RelationOf(0), 0, false)), Cells({TestCell::Text("abc%")}));
    size_t matched = 0;
    while (RelationOf(0).Move(NEXT))
    {
        matched += (ET_TRUE == predicate->Evaluate()) ? 1 : 0;
        // A second evaluation on the same row keeps the result.
        EXPECT_EQ(predicate->Evaluate(), predicate->Evaluate());
    }
    EXPECT_EQ(expected, matched);
    EXPECT_EQ(1u, m_collation->m_compilations);
    EXPECT_EQ(1000u, m_collation->m_matches);
}

// Value and pattern come from the same table, so each move makes both the compiled pattern and the
// result stale.
TEST_F(LikeTest, AColumnPatternIsCompiledOnEachMovedRow)
{
    Tavro::SQLEngine::AETable* t = Table("t", 2, {TextRow({"abc", "a%"}), TextRow({"abc", "b%"}), TextRow({"bcd", "b%"})});
    AutoPtr<AELikePredicate> like = Like(Column(t, 0), Column(t, 1));
    std::unique_ptr<ETLikePredicate> predicate = Predicate(*like, Shared(new ETColumnRef(&RelationOf(0), 0, false)),
                                                           Shared(new ETColumnRef(&RelationOf(0), 1, false)));
    std::vector<ETBoolean> results;
    while (RelationOf(0).Move(NEXT))
    {
        results.push_back(predicate->Evaluate());
        // A repeated evaluation on the same row; it must add neither a pattern nor a match to the
        // counts below.
        predicate->Evaluate();
    }
    EXPECT_EQ((std::vector<ETBoolean>{ET_TRUE, ET_FALSE, ET_TRUE}), results);
    // "b%" appears twice because the second and third rows both hold it: the move triggers the
    // compilation, even when the pattern text stays the same.
    EXPECT_EQ((std::vector<std::string>{"a%", "b%", "b%"}), m_collation->m_patterns);
    EXPECT_EQ(3u, m_collation->m_matches);
}

// The pattern depends on the outer relation and the value on the inner one, so the two kinds of
// move must be told apart.
TEST_F(LikeTest, ACorrelatedOuterPatternRecompilesOnTheOuterMoveOnly)
{
    Tavro::SQLEngine::AETable* outer = Table("outer", 1, {TextRow({"a%"}), TextRow({"b%"})});
    Tavro::SQLEngine::AETable* inner = Table("inner", 1, {TextRow({"abc"}), TextRow({"bcd"}), TextRow({"acd"})});
    AutoPtr<AELikePredicate> like = Like(Column(inner, 0), Column(outer, 0));
    // outer was created first and is RelationOf(0), inner is RelationOf(1). The reference to the
    // outer column is the one built with true as its last argument.
    std::unique_ptr<ETLikePredicate> predicate = Predicate(*like, Shared(new ETColumnRef(&RelationOf(1), 0, false)),
                                                           Shared(new ETColumnRef(&RelationOf(0), 0, true)));
    std::vector<ETBoolean> results;
    while (RelationOf(0).Move(NEXT))
    {
        // The inner loop leaves its relation at the end, so without this the second outer row
        // would find no inner rows.
        RelationOf(1).Reset();
        while (RelationOf(1).Move(NEXT))
        {
            results.push_back(predicate->Evaluate());
        }
    }
    // Three results for each outer row: 'a%' matches abc and acd, then 'b%' matches bcd alone.
    // That takes two compilations and six matches.
    EXPECT_EQ((std::vector<ETBoolean>{ET_TRUE, ET_FALSE, ET_TRUE, ET_FALSE, ET_TRUE, ET_FALSE}), results);
    EXPECT_EQ(2u, m_collation->m_compilations);
    EXPECT_EQ(6u, m_collation->m_matches);
}

TEST_F(LikeTest, AParameterPatternRecompilesWhenItGetsANewValue)
{
    Tavro::SQLEngine::AETable* t = Table("t", 1, {TextRow({"abc"})});
    AEValue parameter = Parameter(1, "a%");
    AutoPtr<AELikePredicate> like = Like(Column(t, 0), parameter);
    // The predicate reads the same ETParameter that the tree is materialized with, so SetInputData
    // below both changes the pattern and reports the change.
    std::unique_ptr<ETLikePredicate> predicate =
        Predicate(*like, Shared(new ETColumnRef(&RelationOf(0), 0, false)), m_parameters.back());
    ASSERT_TRUE(RelationOf(0).Move(NEXT));
    EXPECT_EQ(ET_TRUE, predicate->Evaluate());
    m_parameters.back()->GetParameterData()->SetInputData("b%", 2);
    // The row has not moved; the new pattern alone forces a new match, and 'abc' does not fit
    // 'b%'.
    EXPECT_EQ(ET_FALSE, predicate->Evaluate());
    // The same value again changes nothing.
    m_parameters.back()->GetParameterData()->SetInputData("b%", 2);
    EXPECT_EQ(ET_FALSE, predicate->Evaluate());
    EXPECT_EQ((std::vector<std::string>{"a%", "b%"}), m_collation->m_patterns);
    // Three evaluations but two matches, since setting an equal value keeps the last result.
    EXPECT_EQ(2u, m_collation->m_matches);
}

// The escape is opened and closed with the other operands although GetChild does not expose it, so
// code that walks the children will not meet it.
TEST_F(LikeTest, OperandsOpenAndCloseInOrderAndTheEscapeIsNoChild)
{
    std::vector<std::string> calls;
    // Kept as raw pointers to read the counters later; Shared passes ownership to the predicate,
    // which must therefore outlive the checks. The second argument is the name logged with each
    // call.
    ProbeValue* match = new ProbeValue({TestCell::Text("a")}, "match");
    ProbeValue* pattern = new ProbeValue({TestCell::Text("a")}, "pattern");
    ProbeValue* escape = new ProbeValue({TestCell::Text("!")}, "escape");
    for (ProbeValue* probe : {match, pattern, escape})
    {
        // calls is declared before the predicate, so the log still exists while the probes are
        // being destroyed.
        probe->m_calls = &calls;
    }
    AutoPtr<AELikePredicate> like = Like(Text("m"), Text("p"), Text("e"));
    std::unique_ptr<ETLikePredicate> predicate = Predicate(*like, Shared(match), Shared(pattern), Shared(escape));
    EXPECT_EQ(ET_NT_BX_LIKE, predicate->GetNodeType());
    EXPECT_EQ("ETLikePredicate", predicate->GetLogString().GetAsUTF8());
    EXPECT_EQ(2u, predicate->GetChildCount());
    EXPECT_EQ(match, predicate->GetChild(0));
    EXPECT_EQ(pattern, predicate->GetChild(1));
    predicate->Open();
    EXPECT_TRUE(predicate->IsOpen());
    predicate->Close();
    EXPECT_FALSE(predicate->IsOpen());
    EXPECT_EQ((std::vector<std::string>{"match Open", "pattern Open", "escape Open", "match Close", "pattern Close",
                                        "escape Close"}),
              calls);
    // Asked in order, stopping at the first that is not open.
    EXPECT_EQ(2u, match->m_isOpenCalls);
    EXPECT_EQ(1u, pattern->m_isOpenCalls);
    EXPECT_EQ(1u, escape->m_isOpenCalls);
    // The match operand is required: an empty pointer is refused when the predicate is
    // constructed, before any Open or Evaluate.
    EXPECT_EQ("InvalidArgument", FerrowTest::RaisedKey([&] {
                  Predicate(*like, SharedPtr<ETValueExpr>(), Cells({TestCell::Text("a")}));
              }));
}

// Evaluating row after row must not touch the heap once the predicate has been warmed up by a full
// pass.
TEST_F(LikeTest, RowsUnderALiteralPatternAllocateNothing)
{
    std::vector<FakeRelation::Row> rows;
    for (int i = 0; i < 1000; ++i)
    {
        // Odd rows hold "abc   ", which 'abc%' matches, and even rows "xabc", which it does not:
        // 500 matches in each pass.
        rows.push_back(TextRow({(i % 2) ? "abc   " : "xabc"}));
    }
    Tavro::SQLEngine::AETable* t = Table("t", 1, rows);
    AutoPtr<AELikePredicate> like = Like(Column(t, 0), Text("abc%"));
    std::unique_ptr<ETLikePredicate> predicate =
        Predicate(*like, Shared(new ETColumnRef(&RelationOf(0), 0, false)), Cells({TestCell::Text("abc%")}));
    size_t passes[2] = {0, 0};
    // Starts at -1 so that the expected 0 can only come from a probe.
    long allocations = -1;
    for (size_t& matched : passes)
    {
        RelationOf(0).Reset();
        // Created after Reset, so the count covers just the moves and evaluations of this pass.
        const FerrowTest::AllocationProbe probe;
        while (RelationOf(0).Move(NEXT))
        {
            matched += (ET_TRUE == predicate->Evaluate()) ? 1 : 0;
        }
        // Overwritten by each pass, so the check below sees the second one. The first may
        // allocate, as it is the one that compiles the pattern.
        allocations = probe.Count();
    }
    EXPECT_EQ(0, allocations);
    EXPECT_EQ(500u, passes[0]);
    EXPECT_EQ(500u, passes[1]);
}
