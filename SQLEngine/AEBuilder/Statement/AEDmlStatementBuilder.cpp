/*
 * Turns the parse tree of an INSERT, UPDATE, DELETE, MERGE or UPSERT statement, or of a return
 * escape around one of the first three, into a statement node. The visitor picks a build from a
 * table of kinds, and the build leaves its result in m_nodePtr or throws. A build checks for a
 * read-only connection, makes a scope, builds the target table in it and then resolves columns,
 * values and conditions against that scope. The return escape runs the wrapped build with a
 * callback that receives the scope, resolves its own column list there, and may check those
 * columns against the table's best row identifier.
 */
#include "SQLEngine/AEBuilder/Statement/AEDmlStatementBuilder.h"

#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIMetadataTableID.h"
#include "DSI/DSIResultSetColumns.h"
#include "DSI/DSIResultTypes.h"
#include "DSI/DSIReturnEscapeMasks.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/IResult.h"
#include "SQLEngine/AEBuilder/AEInvalidAetException.h"
#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Boolean/AEBooleanExprBuilder.h"
#include "SQLEngine/AEBuilder/Relational/AEInsertionTableBuilder.h"
#include "SQLEngine/AEBuilder/Relational/AERelationalExprBuilder.h"
#include "SQLEngine/AEBuilder/Relational/AETableRefBuilder.h"
#include "SQLEngine/AEBuilder/Value/AEColumnBuilder.h"
#include "SQLEngine/AEBuilder/Value/AERowValueListBuilder.h"
#include "SQLEngine/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Statement/AEStatementNodes.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/SENameConstants.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <vector>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "AEBuilder/Statement/AEDmlStatementBuilder";

// The escape and identifier-quote characters handed to the catalog query of
// the best row identifier.
const wchar_t* const ESCAPE_CHAR = L"\\";
const wchar_t* const QUOTE_CHAR = L"\"";

// SQLSpecialColumns' arguments: SQL_BEST_ROWID, SQL_SCOPE_CURROW and
// SQL_NULLABLE, and the result column of the column names.
const uint16_t BEST_ROWID = 1;
const uint16_t SCOPE_CURROW = 0;
const uint16_t NULLABLE = 1;
// Zero-based: the result of SQLSpecialColumns starts with SCOPE, and COLUMN_NAME is its second
// column.
const uint16_t COLUMN_NAME_COLUMN = 1;

// Names compared exactly, ordered by their code units.
using NameSet = std::set<Support::tavro_wstring>;

using Step = void (*)(AEDmlStatementBuilder&, PSNonTerminalParseNode&);

// Holds a plain function pointer, which works because the lambdas in the table capture nothing.
struct DmlKind
{
    PSNonTerminalType m_kind;
    Step m_step;
};

// Wrapping the builds in lambdas evens out their differing parameters. The null argument says that
// nobody needs the scope afterwards; only BuildModifiedRows passes a callback.
const DmlKind DML_KINDS[] = {
    {PS_NT_DELETE_STATEMENT_SEARCHED,
     [](AEDmlStatementBuilder& io_builder, PSNonTerminalParseNode& in_node) {
         io_builder.BuildDelete(in_node, nullptr);
     }},
    {PS_NT_INSERT_STATEMENT, [](AEDmlStatementBuilder& io_builder,
                                PSNonTerminalParseNode& in_node) { io_builder.BuildInsert(in_node, nullptr); }},
    {PS_NT_MERGE_STATEMENT,
     [](AEDmlStatementBuilder& io_builder, PSNonTerminalParseNode& in_node) { io_builder.BuildMerge(in_node); }},
    {PS_NT_RETURN_ESCAPE,
     [](AEDmlStatementBuilder& io_builder, PSNonTerminalParseNode& in_node) { io_builder.BuildModifiedRows(in_node); }},
    {PS_NT_UPDATE_STATEMENT_SEARCHED,
     [](AEDmlStatementBuilder& io_builder, PSNonTerminalParseNode& in_node) {
         io_builder.BuildUpdate(in_node, nullptr);
     }},
    {PS_NT_UPSERT_STATEMENT_SEARCHED,
     [](AEDmlStatementBuilder& io_builder, PSNonTerminalParseNode& in_node) { io_builder.BuildUpsert(&in_node); }},
};

// The columns of a column-name list in list order, repeats kept (INSERT
// refuses them itself, once its source is built); an empty node gives an
// empty list.
Support::AutoPtr<AEValueList> BuildColumnList(PSParseNode& in_node, Support::SharedPtr<AEQueryScope> in_scope)
{
    Support::AutoPtr<AEValueList> columns(new AEValueList());
    // A missing list and an empty result look the same to the callers, and TargetColumns reads
    // that as "all columns".
    if (IsNull(&in_node))
    {
        return columns;
    }
    TAVRO_ASSERT(PS_NT_COLUMN_NAME_LIST == in_node.GetNonTerminalType());
    AEColumnBuilder builder(std::move(in_scope));
    for (size_t index = 0; index < in_node.GetChildCount(); ++index)
    {
        PSParseNode* name = in_node.GetChild(index);
        // Anything but a plain identifier is refused before the column builder sees it.
        if ((nullptr == name) || (PS_DT_IDENTIFIER != name->GetDataType()))
        {
            SETHROW_INVALID_PT_IN(SOURCE_PATH);
        }
        columns->AddNode(builder.Build(name));
    }
    return columns;
}

// The return escape's columns, resolved in the wrapped statement's table once
// that statement is built.
class UseQueryScope final : public AEDmlStatementBuilder::IUseQueryScope
{
public:
    // Keeps a reference to the parse node, so the object must not outlive the tree.
    explicit UseQueryScope(PSParseNode& in_columnNames) : m_columnNames(in_columnNames) {}

    void Use(Support::SharedPtr<AEQueryScope> in_scope) override
    {
        // The scope already holds the statement's table at this point, which is what lets the
        // names resolve.
        Columns = BuildColumnList(m_columnNames, std::move(in_scope));
    }

    // Null until Use has run. BuildModifiedRows asserts that it was filled and then moves it into
    // the result.
    Support::AutoPtr<AEValueList> Columns;

private:
    PSParseNode& m_columnNames;
};

// DEFAULT VALUES arrives as an insert list that is itself a childless flag node; the ordinary form
// has two children, the column list and the source.
bool IsDefaultValues(PSParseNode& in_insertList)
{
    return (PS_DT_FLAG == in_insertList.GetDataType()) && (0 == in_insertList.GetChildCount()) &&
           (PS_FLAG_DEFAULT == in_insertList.GetFlagValue());
}

// The target columns an INSERT's VALUES rows are checked against: the listed
// ones in list order, or every column in table order.
Support::AutoPtr<DSI::IColumns> TargetColumns(const AETable& in_table, AEValueList& in_columnList)
{
    if (0 == in_columnList.GetChildCount())
    {
        return Support::AutoPtr<DSI::IColumns>(in_table.CreateResultSetColumns().Detach());
    }
    std::vector<uint16_t> numbers;
    numbers.reserve(in_columnList.GetChildCount());
    for (size_t index = 0; index < in_columnList.GetChildCount(); ++index)
    {
        // The numbers keep list order: for a table (a, b, c) and the list (c, a) they are 2 and 0,
        // so the first value of a row is checked against c.
        numbers.push_back(in_columnList.GetChild(index)->GetAsColumn()->GetColumnNum());
    }
    return Support::AutoPtr<DSI::IColumns>(in_table.CreateResultSetColumns(numbers).Detach());
}

// The ordered column numbers of the SET targets.
std::set<uint16_t> AssignedColumns(AESetClauseList& in_setClauses)
{
    std::set<uint16_t> columns;
    for (size_t index = 0; index < in_setClauses.GetChildCount(); ++index)
    {
        // The left operand of a SET clause is a column, as BuildSetClauseList ensures, so its
        // number can be taken directly.
        columns.insert(in_setClauses.GetChild(index)->GetLeftOperand()->GetColumnNum());
    }
    return columns;
}

uint32_t ReturnEscapeCapabilities(DSIExtDataEngineContext& in_context)
{
    const Support::AttributeData* value = in_context.GetProperty(DSI::DSI_CONN_RETURN_ESCAPE_CLAUSE);
    // An unset property means that no form of the return escape is supported.
    return (nullptr == value) ? 0 : value->GetUInt32Value();
}

// Asks whether the escape may wrap an INSERT at all, whichever form it has; which columns it may
// return is a separate question.
bool IsAnyInsertSupported(uint32_t in_capabilities)
{
    for (DSI::DSIReturnEscapeMask mask :
         {DSI::DSI_RC_INSERT_SINGLE_ROWID, DSI::DSI_RC_INSERT_SINGLE_ANY, DSI::DSI_RC_INSERT_MULTIPLE_ROWID,
          DSI::DSI_RC_INSERT_MULTIPLE_ANY, DSI::DSI_RC_INSERT_SELECT_ROWID, DSI::DSI_RC_INSERT_SELECT_ANY})
    {
        if (DSI::IsReturnEscapeSupported(in_capabilities, mask))
        {
            return true;
        }
    }
    return false;
}

// Whether any column may be returned by an INSERT. The driver declares the
// forms together, so whichever INSERT form the statement has, one _ANY mask
// is taken to cover it.
bool IsAnyColumnOfInsertSupported(uint32_t in_capabilities)
{
    return DSI::IsReturnEscapeSupported(in_capabilities, DSI::DSI_RC_INSERT_MULTIPLE_ANY) ||
           DSI::IsReturnEscapeSupported(in_capabilities, DSI::DSI_RC_INSERT_SELECT_ANY) ||
           DSI::IsReturnEscapeSupported(in_capabilities, DSI::DSI_RC_INSERT_SINGLE_ANY);
}

// The table a row-count statement changes: its first operand.
AETable& TargetTableOf(AERowCountStatement& in_statement)
{
    // The returned reference is borrowed from the statement and stays valid only while that
    // statement node lives.
    TAVRO_ASSERT(in_statement.GetChildCount() > 0);
    AENode* operand = in_statement.GetChild(0);
    TAVRO_ASSERT(operand && (AE_NT_RX_TABLE == operand->GetNodeType()));
    return *operand->GetAsRelationalExpr()->GetAsTable();
}

NameSet RequestedNames(AEValueList& in_columns)
{
    NameSet names;
    for (size_t index = 0; index < in_columns.GetChildCount(); ++index)
    {
        // The name comes from the resolved column's metadata and not from the escape's text, so it
        // can be compared exactly with names from the catalog. Repeated columns collapse into one
        // entry.
        names.insert(in_columns.GetChild(index)->GetAsColumn()->GetColumnMetadata()->m_name);
    }
    return names;
}

// The column names of the table's best row identifier, as the driver's
// SQLSpecialColumns answers them.
NameSet GetBestRowID(DSIExtSqlDataEngine& in_dataEngine, const AETable& in_table)
{
    Support::tavro_wstring catalog;
    Support::tavro_wstring schema;
    Support::tavro_wstring table;
    in_table.GetCatalogName(catalog);
    in_table.GetSchemaName(schema);
    in_table.GetTableName(table);
    // The order follows the arguments of SQLSpecialColumns: identifier type, catalog, schema,
    // table, scope, nullable. The values are matched by position, so they must not be rearranged.
    const std::vector<Support::Variant> restrictions = {Support::Variant(BEST_ROWID),   Support::Variant(catalog),
                                                        Support::Variant(schema),       Support::Variant(table),
                                                        Support::Variant(SCOPE_CURROW), Support::Variant(NULLABLE)};
    Support::AutoPtr<DSI::IResult> result = in_dataEngine.MakeNewMetadataResult(
        DSI::DSI_SPECIAL_COLUMNS_METADATA, restrictions, Support::tavro_wstring(ESCAPE_CHAR),
        Support::tavro_wstring(QUOTE_CHAR), true);
    TAVRO_ASSERT(!result.IsNull());
    DSI::IColumns* columns = result->GetSelectColumns();
    TAVRO_ASSERT(columns && (columns->GetColumnCount() > COLUMN_NAME_COLUMN));
    Support::SqlTypeMetadata* nameType = columns->GetColumn(COLUMN_NAME_COLUMN)->GetMetadata();
    TAVRO_ASSERT(nameType && nameType->IsAnyCharacterType());
    // One buffer of the name column's own type is reused for all rows; each name is copied into
    // the set before the next row overwrites it.
    Support::AutoPtr<Support::SqlData> name =
        Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(nameType);
    for (uint16_t column = 0; column < columns->GetColumnCount(); ++column)
    {
        // Only the name column is marked as needed, and it is the only one read below.
        result->SetDataNeeded(column, COLUMN_NAME_COLUMN == column);
    }
    result->SetCursorType(DSI::DSI_FORWARD_ONLY);
    NameSet names;
    // A table without a best row identifier gives no rows and so an empty set, which makes
    // CheckColumnsInBestRowID reject each requested column.
    while (result->Move(DSI::DSI_DIR_NEXT, 0))
    {
        // Asks for the whole value from offset 0, so a partial read would break the assumption
        // that one call is enough for a name.
        const bool isPartial =
            result->RetrieveData(COLUMN_NAME_COLUMN, name.Get(), 0, ETDataRequest::RETRIEVE_ALL_DATA);
        TAVRO_ASSERT(!isPartial);
        names.insert(Support::tavro_wstring(*name));
    }
    return names;
}

// SE_ERR_REC_INVALID_COLUMNS with every requested column outside the best
// row identifier, sorted.
void CheckColumnsInBestRowID(const NameSet& in_requested, const NameSet& in_bestRowID)
{
    std::vector<Support::tavro_wstring> rejected;
    // set_difference needs both ranges sorted by the same order, which the sets provide. Requested
    // {A, B, ID} against an identifier {ID} leaves A and B, reported as "A, B".
    std::set_difference(in_requested.begin(), in_requested.end(), in_bestRowID.begin(), in_bestRowID.end(),
                        std::back_inserter(rejected));
    if (!rejected.empty())
    {
        SETHROW(SE_ERR_REC_INVALID_COLUMNS,
                Support::tavro_wstring::Join(rejected.begin(), rejected.end(), Support::tavro_wstring(L", ")));
    }
}

} // namespace

AEDmlStatementBuilder::AEDmlStatementBuilder(DSIExtSqlDataEngine* in_dataEngine) : AEStatementBuilderBase(in_dataEngine)
{
}

AEDmlStatementBuilder::~AEDmlStatementBuilder() = default;

void AEDmlStatementBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    // Kinds without a row, as well as positioned forms that have their own node kind, end in the
    // error below.
    const DmlKind* kind = FindByKind(DML_KINDS, in_node->GetNonTerminalType());
    if (nullptr == kind)
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    kind->m_step(*this, *in_node);
    // A build that returns has set m_nodePtr; failures leave by exception.
    TAVRO_ASSERT(!m_nodePtr.IsNull());
}

void AEDmlStatementBuilder::CheckReadOnly(const Support::tavro_wstring& in_kind) const
{
    AEUtils::CheckReadOnly(GetDataEngine()->GetContext(), in_kind);
}

Support::SharedPtr<AEQueryScope> AEDmlStatementBuilder::CreateTargetScope() const
{
    // Each call makes a fresh scope, so names from one statement cannot leak into another.
    Support::SharedPtr<AEQueryScope> scope = AEQueryScope::CreateQueryScope(*GetDataEngine());
    // The target is opened through this scope and will be changed, hence read-write. INSERT gives
    // its source a separate read-only scope.
    scope->SetTableOpenType(TABLE_OPEN_READ_WRITE);
    scope->SetCurrentClause(AE_QS_NONE);
    return scope;
}

Support::AutoPtr<AETable> AEDmlStatementBuilder::BuildTable(PSParseNode* in_name,
                                                            Support::SharedPtr<AEQueryScope> in_scope,
                                                            bool in_hasCorrName) const
{
    // Checked first because the name builder is made for table names only.
    if (!IsOfKind(in_name, PS_NT_TABLE_NAME))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    Support::AutoPtr<AERelationalExpr> relation =
        AETableNameBuilder(std::move(in_scope), in_hasCorrName).Build(in_name);
    if (AE_NT_RX_TABLE != relation->GetNodeType())
    {
        AETHROW_INVALID_AET();
    }
    // The typed pointer is taken before ownership is released, and nothing between the release and
    // the new owner can throw, so the table is neither lost nor deleted twice.
    AETable* table = relation->GetAsTable();
    relation.Detach();
    return Support::AutoPtr<AETable>(table);
}

Support::AutoPtr<AEBooleanExpr> AEDmlStatementBuilder::BuildCondition(PSParseNode* in_where,
                                                                      Support::SharedPtr<AEQueryScope> in_scope) const
{
    if (IsNull(in_where))
    {
        // Without a WHERE clause the condition is always true, so the statement applies to every
        // row of the table. The node is made so that statements need not handle a missing
        // condition.
        return Support::AutoPtr<AEBooleanExpr>(new AEBooleanTrue());
    }
    if (!IsOfKind(in_where, PS_NT_WHERE_CLAUSE))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    // Set before the condition is built, since the builder works in this scope. It stays set
    // afterwards, so anything using the same scope later finds the WHERE clause as current.
    in_scope->SetCurrentClause(AE_QS_WHERE);
    return AEWhereSearchCondBuilder(std::move(in_scope)).Build(in_where);
}

void AEDmlStatementBuilder::BuildInsert(PSNonTerminalParseNode& in_node, IUseQueryScope* in_scopeUser)
{
    TAVRO_ASSERT(PS_NT_INSERT_STATEMENT == in_node.GetNonTerminalType());
    CheckReadOnly(SE_INSERT_STR);
    AE_REQUIRE_SHAPE(&in_node, 2, 2, SOURCE_PATH);
    Support::SharedPtr<AEQueryScope> targetScope = CreateTargetScope();
    // Building the table makes it known to the scope, so this has to precede the column list,
    // which is resolved there.
    Support::AutoPtr<AETable> table = BuildTable(in_node.GetChild(0), targetScope, false);
    PSParseNode& insertList = *in_node.GetChild(1);
    if (PS_NT_INSERT_LIST != insertList.GetNonTerminalType())
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    Support::AutoPtr<AEStatement> statement;
    if (IsDefaultValues(insertList))
    {
        // This form has neither a column list nor a source, so nothing else is built.
        statement = Support::AutoPtr<AEStatement>(new AEInsertDefaults(std::move(table)));
    }
    else
    {
        if (2 != insertList.GetChildCount())
        {
            SETHROW_INVALID_PT_IN(SOURCE_PATH);
        }
        // Resolved in the target's scope, and before the source, because a VALUES source is
        // checked against these columns.
        Support::AutoPtr<AEValueList> columns = BuildColumnList(*insertList.GetChild(0), targetScope);
        // The source's own scope holds no table of the statement: it cannot
        // read the table it fills.
        Support::SharedPtr<AEQueryScope> sourceScope = AEQueryScope::CreateQueryScope(*GetDataEngine());
        sourceScope->SetTableOpenType(TABLE_OPEN_READ_ONLY);
        sourceScope->SetCurrentClause(AE_QS_NONE);
        PSParseNode* sourceNode = insertList.GetChild(1);
        Support::AutoPtr<AERelationalExpr> source;
        if (IsOfKind(sourceNode, PS_NT_TABLE_VALUE_LIST))
        {
            // VALUES rows need the target columns to be checked against, while a query brings its
            // own. The table and column list are read here and must not be moved into the
            // statement before this.
            source = Support::AutoPtr<AERelationalExpr>(
                AEInsertionTableBuilder(sourceScope, TargetColumns(*table, *columns)).Build(sourceNode).Detach());
        }
        else
        {
            source = AERelationalExprBuilder(sourceScope, true).Build(sourceNode);
        }
        TAVRO_ASSERT(!source.IsNull());
        statement = Support::AutoPtr<AEStatement>(
            new AEInsert(std::move(table), std::move(columns), std::move(source), GetDataEngine()->GetContext()));
    }
    // Stored before the callback runs, so the table that the scope refers to is already owned by
    // the statement node.
    m_nodePtr = std::move(statement);
    if (nullptr != in_scopeUser)
    {
        // Comes last, so faults in the statement itself are reported ahead of faults in the return
        // escape's columns.
        in_scopeUser->Use(targetScope);
    }
}

void AEDmlStatementBuilder::BuildUpdate(PSNonTerminalParseNode& in_node, IUseQueryScope* in_scopeUser)
{
    TAVRO_ASSERT(PS_NT_UPDATE_STATEMENT_SEARCHED == in_node.GetNonTerminalType());
    CheckReadOnly(SE_UPDATE_STR);
    AE_REQUIRE_SHAPE(&in_node, 3, 2, SOURCE_PATH);
    Support::SharedPtr<AEQueryScope> scope = CreateTargetScope();
    // Must come before the SET list and the condition, both of which look up columns in this
    // scope.
    Support::AutoPtr<AETable> table = BuildTable(in_node.GetChild(0), scope, false);
    // Before the WHERE clause, so that a repeated target is reported first.
    Support::AutoPtr<AESetClauseList> setClauses = BuildSetClauseList(*in_node.GetChild(1), scope, scope);
    Support::AutoPtr<AEBooleanExpr> condition = BuildCondition(in_node.GetChild(2), scope);
    table->SetIsUpdate();
    // Reads the SET list while it is still owned here; the next statement moves it into the node.
    table->SetUpdatedColumnIndexes(AssignedColumns(*setClauses));
    m_nodePtr = Support::AutoPtr<AEStatement>(
        new AESearchedUpdate(std::move(table), std::move(setClauses), std::move(condition)));
    if (nullptr != in_scopeUser)
    {
        in_scopeUser->Use(scope);
    }
}

// Works as BuildUpdate does, but without a SET list, so the table is marked for deletion and gets
// no set of updated columns.
void AEDmlStatementBuilder::BuildDelete(PSNonTerminalParseNode& in_node, IUseQueryScope* in_scopeUser)
{
    TAVRO_ASSERT(PS_NT_DELETE_STATEMENT_SEARCHED == in_node.GetNonTerminalType());
    CheckReadOnly(SE_DELETE_STR);
    AE_REQUIRE_SHAPE(&in_node, 2, 1, SOURCE_PATH);
    Support::SharedPtr<AEQueryScope> scope = CreateTargetScope();
    Support::AutoPtr<AETable> table = BuildTable(in_node.GetChild(0), scope, false);
    Support::AutoPtr<AEBooleanExpr> condition = BuildCondition(in_node.GetChild(1), scope);
    table->SetIsDelete();
    m_nodePtr = Support::AutoPtr<AEStatement>(new AESearchedDelete(std::move(table), std::move(condition)));
    if (nullptr != in_scopeUser)
    {
        // The delete's own scope is passed on, so the return escape can name the columns of the
        // table being deleted from.
        in_scopeUser->Use(scope);
    }
}

// The two sides of an assignment are resolved in separate scopes. UPDATE and UPSERT pass the same
// scope twice; MERGE passes one that knows only the target for the left side, so SET a = s.b may
// read the source but SET s.b = a cannot write it.
Support::AutoPtr<AESetClauseList>
AEDmlStatementBuilder::BuildSetClauseList(PSParseNode& in_node, Support::SharedPtr<AEQueryScope> in_columnScope,
                                          Support::SharedPtr<AEQueryScope> in_valueScope)
{
    // An assignment list without entries is refused, so a returned list holds at least one clause.
    if (IsNull(&in_node) || (0 == in_node.GetChildCount()))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    Support::AutoPtr<AESetClauseList> setClauses(new AESetClauseList());
    AEColumnBuilder columnBuilder(std::move(in_columnScope));
    AEValueExprBuilder valueBuilder(std::move(in_valueScope));
    for (size_t index = 0; index < in_node.GetChildCount(); ++index)
    {
        PSParseNode* assignment = in_node.GetChild(index);
        TAVRO_ASSERT(IsOfKind(assignment, PS_NT_EQUALS_OP) && (2 == assignment->GetChildCount()));
        Support::SharedPtr<AEValueExpr> target = columnBuilder.Build(assignment->GetChild(0));
        // A name may resolve to something other than a column, and only a column can be assigned
        // to.
        if (AE_NT_VX_COLUMN != target->GetNodeType())
        {
            AETHROW_INVALID_AET();
        }
        Support::SharedPtr<AEValueExpr> value = valueBuilder.Build(assignment->GetChild(1));
        setClauses->AddNode(Support::SharedPtr<AESetClause>(
            new AESetClause(Support::SharedPtr<AEColumn>(target->GetAsColumn()), value)));
    }
    // Runs once the list is complete, since a column assigned twice shows only when the clauses
    // are seen together.
    setClauses->Validate();
    return setClauses;
}

void AEDmlStatementBuilder::BuildMerge(PSNonTerminalParseNode& in_node)
{
    TAVRO_ASSERT(PS_NT_MERGE_STATEMENT == in_node.GetNonTerminalType());
    CheckReadOnly(SE_MERGE_STR);
    // Only child 1, the target's correlation name, may be missing. The others are the target, the
    // source, the search condition and the operations.
    if (!HasShape(&in_node, 5, 1) || IsNull(in_node.GetChild(2)) || IsNull(in_node.GetChild(3)) ||
        IsNull(in_node.GetChild(4)))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    Support::SharedPtr<AEQueryScope> statementScope = CreateTargetScope();
    // Built before the scope is copied, so that the copy already knows the target.
    Support::AutoPtr<AETable> target = BuildTargetTable(in_node, statementScope);
    // Taken before the source joins the statement's scope: SET targets and
    // insert columns may name only the target.
    Support::SharedPtr<AEQueryScope> targetScope(new AEQueryScope(*statementScope));
    PSParseNode* sourceNode = in_node.GetChild(2);
    if (!IsOfKind(sourceNode, PS_NT_TABLE_REFERENCE))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    // Adds the source's tables to the statement's scope, so the condition and the assigned or
    // inserted values can use both sides.
    Support::AutoPtr<AERelationalExpr> source = AETableRefBuilder(statementScope).Build(sourceNode);
    Support::AutoPtr<AEBooleanExpr> condition = AEBooleanExprBuilder(statementScope).Build(in_node.GetChild(3));
    PSParseNode* operations = in_node.GetChild(4);
    // Either branch may be left out, but not both, since the MERGE would then do nothing.
    if (!IsOfKind(operations, PS_NT_MERGE_OPERATION_SPECIFICATION) || (2 != operations->GetChildCount()) ||
        (IsNull(operations->GetChild(0)) && IsNull(operations->GetChild(1))))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    // Stays empty when there is no WHEN MATCHED branch; the node gets an empty list and not a null
    // pointer.
    Support::AutoPtr<AESetClauseList> setClauses(new AESetClauseList());
    PSParseNode* matched = operations->GetChild(0);
    if (!IsNull(matched))
    {
        if (!IsOfKind(matched, PS_NT_MERGE_WHEN_MATCHED_CLAUSE) || (1 != matched->GetChildCount()))
        {
            SETHROW_INVALID_PT_IN(SOURCE_PATH);
        }
        // Targets are looked up in the copied scope and values in the full one.
        setClauses = BuildSetClauseList(*matched->GetChild(0), targetScope, statementScope);
    }
    Support::AutoPtr<AEValueList> insertColumns(new AEValueList());
    Support::AutoPtr<AEValueList> insertValues(new AEValueList());
    // Called even for a missing branch, in which case both lists stay empty. It needs the target
    // table, so it has to run before the table is moved into the node.
    BuildWhenNotMatchedClause(*operations->GetChild(1), targetScope, statementScope, *target, insertColumns,
                              insertValues);
    DSIExtCustomBehaviorProvider* behaviors = GetDataEngine()->GetContext()->GetCustomBehaviorProvider();
    // The conversions are dereferenced for the node's constructor, so both the provider and its
    // conversions must exist.
    TAVRO_ASSERT(behaviors && behaviors->GetSupportedConversions());
    m_nodePtr = Support::AutoPtr<AEStatement>(
        new AEMerge(std::move(target), std::move(source), std::move(condition), std::move(setClauses),
                    std::move(insertColumns), std::move(insertValues), *behaviors->GetSupportedConversions()));
}

Support::AutoPtr<AETable> AEDmlStatementBuilder::BuildTargetTable(PSNonTerminalParseNode& in_mergeNode,
                                                                  Support::SharedPtr<AEQueryScope> in_scope)
{
    PSParseNode* corrName = in_mergeNode.GetChild(1);
    const bool hasCorrName = !IsNull(corrName);
    Support::AutoPtr<AETable> table = BuildTable(in_mergeNode.GetChild(0), in_scope, hasCorrName);
    if (hasCorrName)
    {
        // The correlation name is set before the table is entered in the scope, so that the symbol
        // is registered with the name the statement uses.
        table->SetCorName(corrName->ToString());
        in_scope->AddTableSymbol(table.Get());
    }
    // A MERGE may change any column of its target.
    std::set<uint16_t> everyColumn;
    // For a table of 3 columns the set becomes {0, 1, 2}. UPDATE and UPSERT are narrower and list
    // only the columns they assign.
    for (uint16_t column = 0; column < table->GetColumnCount(); ++column)
    {
        everyColumn.insert(column);
    }
    table->SetIsUpdate();
    table->SetUpdatedColumnIndexes(everyColumn);
    return table;
}

// Replaces both output lists when the branch is present and leaves them untouched otherwise, so
// the caller has to pass them in already created.
void AEDmlStatementBuilder::BuildWhenNotMatchedClause(PSParseNode& in_node,
                                                      Support::SharedPtr<AEQueryScope> in_columnScope,
                                                      Support::SharedPtr<AEQueryScope> in_valueScope,
                                                      AETable& in_target, Support::AutoPtr<AEValueList>& io_columns,
                                                      Support::AutoPtr<AEValueList>& io_values)
{
    if (IsNull(&in_node))
    {
        return;
    }
    // The column list, child 0, may be a null node and then gives an empty list; the row of values
    // is required.
    if (!IsOfKind(&in_node, PS_NT_MERGE_WHEN_NOT_MATCHED_CLAUSE) || (2 != in_node.GetChildCount()) ||
        IsNull(in_node.GetChild(1)))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    io_columns = BuildColumnList(*in_node.GetChild(0), std::move(in_columnScope));
    // Uses the scope that holds the source as well as the target, which is why target columns can
    // resolve here and have to be refused below.
    io_values = AERowValueListBuilder(std::move(in_valueScope)).Build(in_node.GetChild(1));
    // An unmatched row has no target row to read: a bare target column is
    // unknown there. Inside a larger expression it is not looked for.
    for (size_t index = 0; index < io_values->GetChildCount(); ++index)
    {
        AEValueExpr* value = io_values->GetChild(index);
        if (AE_NT_VX_COLUMN != value->GetNodeType())
        {
            continue;
        }
        AEColumn* column = value->GetAsColumn();
        // The null test comes first because a column need not belong to a named relation, and such
        // a column is let through.
        if ((nullptr != column->GetNamedRelationalExpr()) && in_target.IsEqual(column->GetNamedRelationalExpr()))
        {
            SETHROW(SE_ERR_COLUMN_NOT_FOUND, AEUtils::GetQColString(column));
        }
    }
}

// Has no callback parameter, because the return escape accepts only DELETE, INSERT and UPDATE.
void AEDmlStatementBuilder::BuildUpsert(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node && (PS_NT_UPSERT_STATEMENT_SEARCHED == in_node->GetNonTerminalType()));
    CheckReadOnly(SE_UPSERT_STR);
    AE_REQUIRE_SHAPE(in_node, 3, 2, SOURCE_PATH);
    Support::SharedPtr<AEQueryScope> scope = CreateTargetScope();
    Support::AutoPtr<AETable> table = BuildTable(in_node->GetChild(0), scope, false);
    Support::AutoPtr<AESetClauseList> setClauses = BuildSetClauseList(*in_node->GetChild(1), scope, scope);
    PSParseNode* where = in_node->GetChild(2);
    // Only the condition may name relationship columns, which no relation
    // holds.
    if (!IsNull(where))
    {
        // Set after the table and the SET list are built, so the wider name lookup applies to the
        // condition alone. Moving it up would let assignments use such names too.
        scope->SetIsUpsertStmt(true);
    }
    Support::AutoPtr<AEBooleanExpr> condition = BuildCondition(where, scope);
    table->SetIsUpsert();
    // Has to precede the move of the SET list into the node below.
    table->SetUpdatedColumnIndexes(AssignedColumns(*setClauses));
    m_nodePtr = Support::AutoPtr<AEStatement>(
        new AESearchedUpsert(std::move(table), std::move(setClauses), std::move(condition)));
}

void AEDmlStatementBuilder::BuildModifiedRows(PSNonTerminalParseNode& in_node)
{
    // The escape's shape is taken as a precondition: child 0 is the list of columns to return, and
    // child 1 is the wrapped statement.
    TAVRO_ASSERT((PS_NT_RETURN_ESCAPE == in_node.GetNonTerminalType()) && (2 == in_node.GetChildCount()));
    PSParseNode* columnNames = in_node.GetChild(0);
    TAVRO_ASSERT(columnNames && (PS_NT_COLUMN_NAME_LIST == columnNames->GetNonTerminalType()));
    // Lives on the stack across the wrapped build, which calls it back before returning.
    UseQueryScope scopeUser(*columnNames);
    const uint32_t capabilities = ReturnEscapeCapabilities(*GetDataEngine()->GetContext());
    PSParseNode* wrapped = in_node.GetChild(1);
    TAVRO_ASSERT(wrapped && (PS_DT_PARENT == wrapped->GetDataType()));
    PSNonTerminalParseNode& statement = *wrapped->GetAsNonTerminalParseNode();
    // Starts from the strict case, where only columns of the best row identifier may be returned;
    // a branch lifts it when the driver declares that any column may be.
    bool isColumnCheckNeeded = true;
    switch (statement.GetNonTerminalType())
    {
    case PS_NT_DELETE_STATEMENT_SEARCHED:
        // Support for the escape around this statement is expected to be settled before this
        // point, so it is asserted and not reported as an SQL error.
        TAVRO_ASSERT(DSI::IsReturnEscapeSupported(capabilities, DSI::DSI_RC_DELETE_ROWID));
        BuildDelete(statement, &scopeUser);
        isColumnCheckNeeded = !DSI::IsReturnEscapeSupported(capabilities, DSI::DSI_RC_DELETE_ANY);
        break;
    case PS_NT_INSERT_STATEMENT:
        TAVRO_ASSERT(IsAnyInsertSupported(capabilities));
        BuildInsert(statement, &scopeUser);
        TAVRO_ASSERT(!m_nodePtr.IsNull());
        // Both INSERT forms can be wrapped, the ordinary one and DEFAULT VALUES; any other node
        // here would not be the statement that was asked for.
        if ((AE_NT_STMT_INSERT != m_nodePtr->GetNodeType()) && (AE_NT_STMT_INSERTDEFAULTS != m_nodePtr->GetNodeType()))
        {
            SETHROW_INVALID_PT_IN(SOURCE_PATH);
        }
        isColumnCheckNeeded = !IsAnyColumnOfInsertSupported(capabilities);
        break;
    case PS_NT_UPDATE_STATEMENT_SEARCHED:
        TAVRO_ASSERT(DSI::IsReturnEscapeSupported(capabilities, DSI::DSI_RC_UPDATE_ROWID));
        BuildUpdate(statement, &scopeUser);
        isColumnCheckNeeded = !DSI::IsReturnEscapeSupported(capabilities, DSI::DSI_RC_UPDATE_ANY);
        break;
    default:
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    TAVRO_ASSERT(!m_nodePtr.IsNull() && !scopeUser.Columns.IsNull());
    // The typed pointer is fetched first, since Detach leaves m_nodePtr empty. It stays empty
    // until the last line, so a failing column check leaves no half-finished result behind.
    AERowCountStatement* rowCount = m_nodePtr->GetAsRowCountStatement();
    m_nodePtr.Detach();
    Support::AutoPtr<AERowCountStatement> modifying(rowCount);
    // Remains valid after the statement is moved into the new node below, because a move passes on
    // ownership and leaves the table object in place.
    AETable& target = TargetTableOf(*modifying);
    // Collected now because the next statement moves the column list away.
    const NameSet requested = RequestedNames(*scopeUser.Columns);
    Support::AutoPtr<AEStatement> modifiedRows(new AEModifiedRows(std::move(scopeUser.Columns), std::move(modifying)));
    if (isColumnCheckNeeded)
    {
        // The catalog is queried only when the driver limits what may be returned, which spares
        // the extra request otherwise.
        CheckColumnsInBestRowID(requested, GetBestRowID(*GetDataEngine(), target));
    }
    m_nodePtr = std::move(modifiedRows);
}

} // namespace SQLEngine
} // namespace Tavro
