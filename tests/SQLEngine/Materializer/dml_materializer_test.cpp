// The execution statements the engine's materializer builds for INSERT,
// DELETE, UPDATE and UPSERT from SQL text: when the rows of an INSERT are
// read whole first, which values get a conversion to their column's type,
// the condition that stays with the statement once the table took some of
// it, the refused UPSERT and the coalescing of the modified-rows forms.
#include "materializer_testing.h"

#include "QuietWarningListener.h"
#include "SQLEngine/AEAetBuilder.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Statement/AEModifiedRows.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/ETree/Statement/ETModifiedRowsStatement.h"
#include "SQLEngine/ETree/Statement/ETRowCountStatement.h"
#include "SQLEngine/Materializer/ETTavroMaterializer.h"
#include "SQLEngine/Materializer/IPushDownContainer.h"
#include "SQLEngine/Materializer/IPushDownFilter.h"
#include "DSI/IQueryExecutor.h"
#include "Support/AttributeData.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <functional>
#include <string>
#include <vector>

using namespace MaterializerTesting;

namespace {

using Tavro::Support::AttributeData;
using Tavro::Support::tavro_wstring;

// The engine's materializer, except that a table takes the conjuncts offered
// to it whose text (as logged) is listed, as a data source applying them
// itself would.
class TakingMaterializer : public ETTavroMaterializer
{
public:
    // Each text must have the form ConditionText produces, "a=1" without spaces, or it will match
    // nothing.
    TakingMaterializer(DSIExtExecutorContext* in_context, std::vector<std::string> in_taken)
        : ETTavroMaterializer(in_context), m_taken(std::move(in_taken))
    {
    }

    // Marks the listed conjuncts on their filters and leaves the building of the table to the base
    // class. The choice is thus reported through the container, not through the returned relation.
    AutoPtr<ETRelationalExpr> MaterializeTable(AETable* in_node, IPushDownContainer* in_container) override
    {
        // A table may be materialized without a container; the loop then runs over an empty list.
        for (IPushDownFilter* filter : (in_container ? in_container->GetFilters() : NoFilters()))
        {
            const std::string text = ConditionText(filter->GetFilter());
            // An exact comparison of text. Conjuncts of other forms come back as an empty text,
            // which no case lists, so they stay with the statement.
            if (std::find(m_taken.begin(), m_taken.end(), text) != m_taken.end())
            {
                filter->SetIsPushedDown();
            }
        }
        return ETTavroMaterializer::MaterializeTable(in_node, in_container);
    }

    // A conjunct "<column> = <number>" as "a=1"; any other as "".
    static std::string ConditionText(AEBooleanExpr* in_condition)
    {
        // The shape is checked first because the lines below reach into both operands without
        // further tests.
        if ((AE_NT_BX_COMPARISON != in_condition->GetNodeType()) || (2 != in_condition->GetChildCount()))
        {
            return std::string();
        }
        // The operands are lists of one value each.
        AENode* left = in_condition->GetChild(0)->GetChild(0);
        AENode* right = in_condition->GetChild(1)->GetChild(0);
        // The order counts: a column on the left and a literal on the right. A condition written
        // as 1 = a gives an empty text.
        if ((AE_NT_VX_COLUMN != left->GetNodeType()) || (AE_NT_VX_LITERAL != right->GetNodeType()))
        {
            return std::string();
        }
        tavro_wstring name;
        left->GetAsValueExpr()->GetName(name);
        // GetAsLiteral is used only after the node type has been confirmed. For a = 1 the name "a"
        // and the literal text "1" give "a=1".
        return name.GetAsUTF8() + "=" + right->GetAsValueExpr()->GetAsLiteral()->GetLiteralValue().GetAsUTF8();
    }

private:
    // A static list, because the loop in MaterializeTable holds a reference to it while it runs.
    static const std::vector<IPushDownFilter*>& NoFilters()
    {
        static const std::vector<IPushDownFilter*> none;
        return none;
    }

    std::vector<std::string> m_taken;
};

class DmlMaterializerTest : public MaterializerTest
{
protected:
    // The base fixture is constructed first, so the catalog and the connection settings exist and
    // can be extended here, before any statement is built.
    DmlMaterializerTest()
    {
        // Character columns of several lengths, each typed as written.
        m_catalog->m_tables.push_back({L"", L"", L"chars", {L"n10", L"w30", L"v20", L"i"}, {},
                                       {{SQL_CHAR, 10}, {SQL_CHAR, 30}, {SQL_VARCHAR, 20}, {SQL_INTEGER}}});
        // Presents the data source as writable to statements that modify tables.
        m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_DATA_SOURCE_READ_ONLY,
                                         AttributeData::MakeNewWStringAttributeData(tavro_wstring(L"N")));
        // The converter factory is shared by the whole process, not owned by this fixture. It is
        // set for each test and has to be removed again in the destructor.
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::SetInstance(
            new Tavro::Support::SqlConverterFactory());
    }
    // Undoes SetInstance, so that a following test does not find the factory of this one.
    ~DmlMaterializerTest() override
    {
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::DeleteInstance();
    }

    // The parse tree is stored in m_trees and stays there for the rest of the test, while the
    // algebraic statement built from it goes to the caller, who owns it.
    AutoPtr<AEStatement> Statement(const std::string& in_sql)
    {
        m_trees.push_back(PSParser::Parse(&m_connection, ParserTesting::Utf8(in_sql), true));
        return AEAetBuilder::Build(m_trees.back()->GetRootNode(), m_engine.get());
    }

    // The statement's execution tree, built in a context that reads the
    // connection's settings as they are now.
    SharedPtr<ETStatement> Materialized(AEStatement& io_statement, std::vector<std::string> in_taken = {})
    {
        // A new engine for every call is what makes a changed connection property take effect.
        // Engines and executors are added to their lists, not replaced, so those behind earlier
        // trees remain until the test ends.
        m_engines.push_back(Engine());
        m_engines.back()->CreateContext();
        // The query is not what is being tested; preparing it supplies the executor that the
        // context below requires.
        m_executors.push_back(m_engines.back()->Prepare(tavro_wstring(L"SELECT 1")));
        m_context = std::make_unique<DSIExtExecutorContext>(m_engines.back()->GetSharedContext(),
                                                            dynamic_cast<DSIExtQueryExecutor*>(m_executors.back().Get()));
        m_context->SetWarningListener(&m_warnings);
        m_materializer = std::make_unique<TakingMaterializer>(m_context.get(), std::move(in_taken));
        // The statement is only lent to the materializer. Callers keep it in m_statements, so it
        // outlasts the returned tree.
        return m_materializer->Materialize(&io_statement);
    }

    // For statements materialized with nothing taken by the table. A case that lists taken
    // conjuncts calls Statement and Materialized itself.
    SharedPtr<ETStatement> MaterializedSql(const std::string& in_sql)
    {
        m_statements.push_back(Statement(in_sql));
        return Materialized(*m_statements.back());
    }

    // Affects only trees built afterwards, so it must come before the call to Materialized.
    void SetConnectionProperty(Tavro::DSI::DSIConnPropertyKey in_key, AutoPtr<AttributeData> in_value)
    {
        m_setup.m_connection.SetProperty(in_key, std::move(in_value));
    }

    // The node types of the tree in pre-order, by number.
    static std::vector<int> TypesOf(ETNode* in_root)
    {
        // A node is entered before its children, so the resulting list describes the shape from
        // the top down. The lambda calls itself through the std::function, which it captures by
        // reference.
        std::vector<int> types;
        std::function<void(ETNode*)> walk = [&](ETNode* in_node) {
            types.push_back(in_node->GetNodeType());
            for (size_t index = 0; index < in_node->GetChildCount(); ++index)
            {
                walk(in_node->GetChild(index));
            }
        };
        walk(in_root);
        return types;
    }

    // Counts over the whole tree, the root included, wherever the type occurs.
    static size_t CountOf(ETNode* in_root, ETNodeType in_type)
    {
        const std::vector<int> types = TypesOf(in_root);
        return static_cast<size_t>(std::count(types.begin(), types.end(), in_type));
    }

    // Members are destroyed in reverse order of declaration, so the statements and executors go
    // before the engines they came from. Keep the engines first.
    std::vector<std::unique_ptr<FerrowTest::MemoryDataEngine>> m_engines;
    std::vector<AutoPtr<Tavro::DSI::IQueryExecutor>> m_executors;
    std::vector<AutoPtr<AEStatement>> m_statements;
    FerrowTest::QuietWarningListener m_warnings;
    std::unique_ptr<ETTavroMaterializer> m_materializer;
};

// Each case sets the cursor sensitivity, builds the tree and looks at the node type of the source.
TEST_F(DmlMaterializerTest, TheRowsOfAnInsertFromItsOwnTargetAreReadWholeUnlessCursorsAreInsensitive)
{
    struct Case
    {
        std::string m_sql;
        // The values 0 and 2 stand for everything that is not SQL_INSENSITIVE; both must behave
        // alike.
        uint64_t m_sensitivity;
        bool m_isReadWhole;
    };
    // The column list and the WHERE of the fourth case change nothing, since u is still both read
    // and written. Reading only w, or only written values, needs no cache.
    const std::vector<Case> cases = {
        {"INSERT INTO u SELECT * FROM u", 0, true},
        {"INSERT INTO u SELECT * FROM u", 2, true},
        {"INSERT INTO u SELECT * FROM u", SQL_INSENSITIVE, false},
        {"INSERT INTO u (a) SELECT a FROM u WHERE f > 1", 0, true},
        // Its own target deeper in the source counts too.
        {"INSERT INTO u SELECT a, g FROM w WHERE a IN (SELECT a FROM u)", 0, true},
        {"INSERT INTO u SELECT a, g FROM w WHERE a IN (SELECT a FROM u)", SQL_INSENSITIVE, false},
        {"INSERT INTO u SELECT * FROM w", 0, false},
        {"INSERT INTO u VALUES (1, 2)", 0, false},
    };
    for (const Case& statement : cases)
    {
        // Has to precede MaterializedSql, which creates the engine that reads the property.
        SetConnectionProperty(Tavro::DSI::DSI_CONN_CURSOR_SENSITIVITY,
                              AttributeData::MakeNewUIntNativeAttributeData(statement.m_sensitivity));
        SharedPtr<ETStatement> tree = MaterializedSql(statement.m_sql);
        // Makes sure of the statement kind before its child 1 is taken for the source.
        ASSERT_EQ(ET_NT_STMT_INSERT, tree->GetNodeType()) << statement.m_sql;
        // The source is child 1; a cache reading it whole wraps it.
        EXPECT_EQ(statement.m_isReadWhole, ET_NT_RX_CACHE == tree->GetChild(1)->GetNodeType())
            << statement.m_sql << " at sensitivity " << statement.m_sensitivity;
    }
}

TEST_F(DmlMaterializerTest, ValuesStoredIntoColumnsAreConvertedWhenTheirTypesDifferLengthsIncluded)
{
    struct Case
    {
        std::string m_sql;
        // Relational conversions over the rows to insert, and value
        // conversions under the SET clauses.
        size_t m_rowConversions;
        // Counted per value: each SET clause whose types differ adds one.
        size_t m_valueConversions;
    };
    // A row conversion wraps the source as a whole. Selecting n10, w30 into (w30, n10) mismatches
    // both columns and still counts 1. In the last UPDATE only the clause for v20 differs, since
    // n10 is assigned to itself.
    const std::vector<Case> cases = {
        // CHAR(30) into CHAR(10): the same type but for its length.
        {"INSERT INTO chars (n10) SELECT w30 FROM chars", 1, 0},
        {"INSERT INTO chars (n10, w30) SELECT n10, w30 FROM chars", 0, 0},
        // Listed in another order: each source column against its listed
        // column.
        {"INSERT INTO chars (w30, n10) SELECT w30, n10 FROM chars", 0, 0},
        {"INSERT INTO chars (w30, n10) SELECT n10, w30 FROM chars", 1, 0},
        {"INSERT INTO chars SELECT n10, w30, v20, i FROM chars", 0, 0},
        {"INSERT INTO chars SELECT w30, n10, v20, i FROM chars", 1, 0},
        {"UPDATE chars SET n10 = w30", 0, 1},
        {"UPDATE chars SET v20 = v20, i = i", 0, 0},
        {"UPDATE chars SET n10 = n10, v20 = w30", 0, 1},
    };
    for (const Case& statement : cases)
    {
        SharedPtr<ETStatement> tree = MaterializedSql(statement.m_sql);
        // Both counts are checked for every statement, so an INSERT that converted single values,
        // or an UPDATE that converted rows, would fail too.
        EXPECT_EQ(statement.m_rowConversions, CountOf(tree.Get(), ET_NT_RX_CONVERT)) << statement.m_sql;
        EXPECT_EQ(statement.m_valueConversions, CountOf(tree.Get(), ET_NT_VX_CONVERT)) << statement.m_sql;
    }
}

// The table marks what it takes, and the condition left in the tree shows what the statement still
// has to test itself.
TEST_F(DmlMaterializerTest, TheStatementKeepsTheConjunctsTheTableDidNotTake)
{
    struct Case
    {
        std::string m_sql;
        // In the form of ConditionText, for example "f=2"; an empty list means that the table
        // takes nothing.
        std::vector<std::string> m_taken;
        // The node types of the statement's condition in pre-order.
        std::vector<int> m_condition;
    };
    // Each comparison contributes four nodes: itself, the column and a conversion over the
    // literal. Nothing taken gives an AND and two of these, 9 nodes. With a=1 taken the AND
    // disappears and 4 remain. With both taken the condition is TRUE, just as for a DELETE without
    // a WHERE.
    const std::vector<Case> cases = {
        {"DELETE FROM u WHERE a = 1 AND f = 2", {}, {ET_NT_BX_AND, ET_NT_BX_COMPARISON, ET_NT_VX_COLUMN_REF,
                                                      ET_NT_VX_CONVERT, ET_NT_VX_LITERAL, ET_NT_BX_COMPARISON,
                                                      ET_NT_VX_COLUMN_REF, ET_NT_VX_CONVERT, ET_NT_VX_LITERAL}},
        {"DELETE FROM u WHERE a = 1 AND f = 2", {"a=1"},
         {ET_NT_BX_COMPARISON, ET_NT_VX_COLUMN_REF, ET_NT_VX_CONVERT, ET_NT_VX_LITERAL}},
        {"DELETE FROM u WHERE a = 1 AND f = 2", {"a=1", "f=2"}, {ET_NT_BX_BOOLEANTRUE}},
        {"UPDATE u SET f = 3 WHERE a = 1 AND f = 2", {"f=2"},
         {ET_NT_BX_COMPARISON, ET_NT_VX_COLUMN_REF, ET_NT_VX_CONVERT, ET_NT_VX_LITERAL}},
        {"UPDATE u SET f = 3 WHERE a = 1 AND f = 2", {"a=1", "f=2"}, {ET_NT_BX_BOOLEANTRUE}},
        {"DELETE FROM u", {}, {ET_NT_BX_BOOLEANTRUE}},
    };
    for (const Case& statement : cases)
    {
        // Stored first and materialized from the list, so that the statement outlives the tree
        // made from it.
        m_statements.push_back(Statement(statement.m_sql));
        SharedPtr<ETStatement> tree = Materialized(*m_statements.back(), statement.m_taken);
        // The condition is the last child of both statements.
        ETNode* condition = tree->GetChild(tree->GetChildCount() - 1);
        EXPECT_EQ(statement.m_condition, TypesOf(condition)) << statement.m_sql;
    }
}

// The refusal looks at the values to be stored, in whichever SET clause they stand, and not at the
// WHERE clause.
TEST_F(DmlMaterializerTest, AnUpsertWhoseValuesReadItsTableIsRefused)
{
    // An empty second text means that no error is expected. The second statement fails through its
    // second clause, the third through a subquery on u. The same subquery on w is accepted, as is
    // an UPDATE that reads its own column.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"UPSERT u SET f = f + 1", "UPSERTValueExpressionReferencesTable"},
        {"UPSERT u SET a = 1, f = a WHERE a = 2", "UPSERTValueExpressionReferencesTable"},
        {"UPSERT u SET f = (SELECT MAX(a) FROM u)", "UPSERTValueExpressionReferencesTable"},
        {"UPSERT u SET f = 1 WHERE a = 2", ""},
        {"UPSERT u SET f = (SELECT MAX(a) FROM w)", ""},
        {"UPDATE u SET f = f + 1", ""},
    };
    for (const auto& statement : cases)
    {
        m_statements.push_back(Statement(statement.first));
        // The statement is built outside the lambda, so the expected key can come only from
        // materializing it.
        EXPECT_EQ(statement.second, RaisedKey([&] { Materialized(*m_statements.back()); })) << statement.first;
    }
    // Past the check, an UPSERT becomes the same kind of execution statement as an UPDATE.
    SharedPtr<ETStatement> accepted = MaterializedSql("UPSERT u SET f = 1 WHERE a = 2");
    EXPECT_EQ(ET_NT_STMT_SEARCHED_UPDATE, accepted->GetNodeType());
}

TEST_F(DmlMaterializerTest, TheModifiedRowsFormsCoalesceExactlyWhenArraySelectsAreNotBatched)
{
    // The UPSERT shares the type of the UPDATE in this form too, so four types cover five
    // statements.
    const std::vector<std::pair<std::string, ETNodeType>> statements = {
        {"INSERT INTO u VALUES (1, 2)", ET_NT_STMT_INSERT_MODIFIED_ROWS},
        {"INSERT INTO u DEFAULT VALUES", ET_NT_STMT_INSERT_DEFAULTS_MODIFIED_ROWS},
        {"DELETE FROM u WHERE a = 1", ET_NT_STMT_SEARCHED_DELETE_MODIFIED_ROWS},
        {"UPDATE u SET f = 2 WHERE a = 1", ET_NT_STMT_SEARCHED_UPDATE_MODIFIED_ROWS},
        {"UPSERT u SET f = 2 WHERE a = 1", ET_NT_STMT_SEARCHED_UPDATE_MODIFIED_ROWS},
    };
    // Three settings are tried because the flag must be set for SQL_PAS_NO_BATCH alone:
    // SQL_PAS_NO_SELECT has to leave it off, as SQL_PAS_BATCH does.
    for (const uint32_t selects : {SQL_PAS_BATCH, SQL_PAS_NO_BATCH, SQL_PAS_NO_SELECT})
    {
        SetConnectionProperty(Tavro::DSI::DSI_CONN_PARAM_ARRAY_SELECTS,
                              AttributeData::MakeNewUInt32AttributeData(selects));
        for (const auto& statement : statements)
        {
            // Built anew in every round, since the statement is given away to its wrapper further
            // down.
            AutoPtr<AEStatement> built = Statement(statement.first);
            // The same object seen through its more specific type; ownership is still with built.
            AERowCountStatement* rowCount = built->GetAsRowCountStatement();
            ASSERT_NE(nullptr, rowCount) << statement.first;
            // Returning the second column of the target.
            AETable* table = static_cast<AETable*>(rowCount->GetChild(0));
            AutoPtr<AEValueList> returned(new AEValueList());
            returned->AddNode(SharedPtr<AEValueExpr>(new AEColumn(table->GetAsNamedRelationalExpr(), 1)));
            // Gives up ownership before the wrapper takes the same object through rowCount;
            // otherwise two owners would delete it. It comes after the check for null, so a failed
            // check still leaves the statement with its first owner.
            built.Detach();
            m_statements.emplace_back(
                new AEModifiedRows(std::move(returned), AutoPtr<AERowCountStatement>(rowCount)));
            SharedPtr<ETStatement> tree = Materialized(*m_statements.back());
            ASSERT_EQ(statement.second, tree->GetNodeType()) << statement.first;
            ETModifiedRowsStatement* modified = tree->GetAsModifiedRowsStatement();
            ASSERT_NE(nullptr, modified);
            // Compares two truth values, so a flag set under another setting fails just like one
            // missing under SQL_PAS_NO_BATCH.
            EXPECT_EQ(SQL_PAS_NO_BATCH == selects, modified->IsCoalescingParameterSets())
                << statement.first << " with array selects " << selects;
            // The index is the zero-based one given to the column above, carried through
            // unchanged.
            EXPECT_EQ(std::vector<uint16_t>{1}, modified->GetReturnedColumns()) << statement.first;
        }
    }
    // The plain forms report row counts, whatever the setting.
    for (const auto& statement : statements)
    {
        // The same texts without the AEModifiedRows wrapper: it is the wrapper, not the SQL, that
        // selects the modified-rows form.
        SharedPtr<ETStatement> tree = MaterializedSql(statement.first);
        EXPECT_NE(nullptr, tree->GetAsRowCountStatement()) << statement.first;
    }
}

} // namespace
