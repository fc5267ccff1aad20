/*
 * Turns the parse tree of one CREATE TABLE, CREATE TABLE AS SELECT, DROP TABLE, CREATE INDEX or
 * DROP INDEX statement into a statement node. The visitor looks up the root's kind in a table and
 * calls the matching build, which leaves its result in m_nodePtr or throws. A build first checks
 * the capability mask, where its kind has a bit, and the read-only state, then the tree's shape,
 * then the table name and whether that table exists, and only then reads columns, constraints or a
 * query. Name comparisons follow the connection's identifier-case properties, with separate rules
 * for quoted and unquoted names.
 */
#include "SQLEngine/AEBuilder/Statement/AEDdlStatementBuilder.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIResultSetColumns.h"
#include "DSI/IColumn.h"
#include "SQLEngine/AEBuilder/AEBuilderUtilities.h"
#include "SQLEngine/AEBuilder/AEInvalidAetException.h"
#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Relational/AERelationalExprBuilder.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Statement/AEDdlStatements.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtColumnFactory.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtResultSet.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/SENameConstants.h"
#include "SQLEngine/TableSpecification.h"
#include "Support/NumberCast.h"
#include "Support/NumberConverter.h"

#include <sqlext.h>

#include <algorithm>
#include <set>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::SharedPtr;
using Support::tavro_wstring;

namespace {

const char* const SOURCE_PATH = "AEBuilder/Statement/AEDdlStatementBuilder";

// The capability bits of the connection's DDL masks.
constexpr uint32_t CREATE_TABLE_BIT = 0x1;
// Tested in the same mask as CREATE_TABLE_BIT: a mask of 0x1001 allows a table with constraints,
// while 0x1 allows CREATE TABLE but refuses a constraint list.
constexpr uint32_t TABLE_CONSTRAINTS_BIT = 0x1000;
// Both index bits live in the one DSI_CONN_DDL_INDEX mask, so 0x3 grants both statements and 0x1
// grants CREATE INDEX alone.
constexpr uint32_t CREATE_INDEX_BIT = 0x1;
constexpr uint32_t DROP_INDEX_BIT = 0x2;
constexpr uint32_t DROP_TABLE_BIT = 0x1;

using Step = void (AEDdlStatementBuilder::*)(PSNonTerminalParseNode*);

// One DDL statement kind: its build, the capability bit it needs (none when
// 0) with the error of its absence, and the word of the read-only error.
struct DdlKind
{
    PSNonTerminalType m_kind;
    Step m_step;
    DSI::DSIConnPropertyKey m_capability;
    uint32_t m_bit;
    SESqlErrorType m_notSupported;
    // Held by reference, so the constant named in a row has to outlive the table.
    const SENameConstant& m_statementWord;
};

// Read in two places: the visitor takes the build from a row, and CheckStatementAllowed takes the
// bit, the error and the word. A new statement kind therefore needs a row here before either of
// them can handle it.
const DdlKind DDL_KINDS[] = {
    {PS_NT_CREATE_INDEX_STATEMENT, &AEDdlStatementBuilder::BuildCreateIndex, DSI::DSI_CONN_DDL_INDEX,
     CREATE_INDEX_BIT, SE_ERR_CREATE_INDEX_NOT_SUPPORTED, SE_CREATE_STR},
    {PS_NT_CREATE_TABLE_STATEMENT, &AEDdlStatementBuilder::BuildCreateTable, DSI::DSI_CONN_CREATE_TABLE,
     CREATE_TABLE_BIT, SE_ERR_CREATE_TABLE_NOT_SUPPORTED, SE_CREATE_STR},
    {PS_NT_CREATE_TABLE_AS_SELECT_STATEMENT, &AEDdlStatementBuilder::BuildCreateTableAsSelect,
     DSI::DSI_CONN_CREATE_TABLE, 0, SE_ERR_CREATE_TABLE_NOT_SUPPORTED, SE_CREATE_STR},
    {PS_NT_DROP_INDEX_STATEMENT, &AEDdlStatementBuilder::BuildDropIndex, DSI::DSI_CONN_DDL_INDEX, DROP_INDEX_BIT,
     SE_ERR_DROP_INDEX_NOT_SUPPORTED, SE_DROP_STR},
    {PS_NT_DROP_TABLE_STATEMENT, &AEDdlStatementBuilder::BuildDropTable, DSI::DSI_CONN_DROP_TABLE, DROP_TABLE_BIT,
     SE_ERR_DROP_TABLE_NOT_SUPPORTED, SE_DROP_STR},
};

// For callers that pass a fixed kind. A missing row is a programming error here, hence the
// assertion, whereas the visitor reports an unknown kind as an invalid parse tree.
const DdlKind& KindOf(PSNonTerminalType in_kind)
{
    const DdlKind* kind = FindByKind(DDL_KINDS, in_kind);
    TAVRO_ASSERT(kind);
    return *kind;
}

bool IsFlag(PSParseNode* in_node)
{
    return PS_DT_FLAG == in_node->GetDataType();
}

// A null node counts as unquoted, so its name would follow the unquoted case rule.
bool IsQuotedName(PSParseNode* in_node)
{
    return !IsNull(in_node) && in_node->IsQuoted();
}

tavro_wstring NameOf(DSI::IColumn& in_column)
{
    tavro_wstring name;
    in_column.GetName(name);
    return name;
}

// The position of the first column of that name, or the column count.
uint16_t FindColumn(DSI::IColumns& in_columns, const tavro_wstring& in_name, bool in_isCaseSensitive)
{
    // The count doubles as the "not found" answer, and callers must compare against it before
    // using the position: with 3 columns, 0 to 2 are hits and 3 is a miss. In a case-insensitive
    // search the lowest matching position wins.
    const uint16_t count = in_columns.GetColumnCount();
    for (uint16_t position = 0; position < count; ++position)
    {
        if (in_name.IsEqual(NameOf(*in_columns.GetColumn(position)), in_isCaseSensitive))
        {
            return position;
        }
    }
    return count;
}

// NULL, NOT NULL, or neither (the null node).
DSI::DSINullable ReadNullability(PSParseNode* in_constraint)
{
    if (IsNull(in_constraint))
    {
        return DSI::DSI_NULLABLE_UNKNOWN;
    }
    // The child count is tested before GetChild(0) is read, so the order of these conditions
    // matters.
    if (!IsOfKind(in_constraint, PS_NT_COLUMN_CONSTRAINT_DEFINITION) || (1 > in_constraint->GetChildCount()) ||
        !IsFlag(in_constraint->GetChild(0)))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    switch (in_constraint->GetChild(0)->GetFlagValue())
    {
    case PS_FLAG_NULL: return DSI::DSI_NULLABLE;
    case PS_FLAG_NOT_NULL: return DSI::DSI_NO_NULLS;
    default: SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
}

ColumnSortOrder ReadSortOrder(PSParseNode* in_order)
{
    // An omitted order stays distinct from a written ASC, so the index node can tell the two
    // apart.
    if (IsNull(in_order))
    {
        return DSIEXT_SORT_NONE;
    }
    if (IsFlag(in_order) && (PS_FLAG_ASC == in_order->GetFlagValue()))
    {
        return DSIEXT_SORT_ASCENDING;
    }
    if (IsFlag(in_order) && (PS_FLAG_DESC == in_order->GetFlagValue()))
    {
        return DSIEXT_SORT_DESCENDING;
    }
    SETHROW_INVALID_PT_IN(SOURCE_PATH);
}

// Absence means a non-unique index. A node that is present has to be the UNIQUE flag, because any
// other content means that the tree is malformed.
bool ReadUnique(PSParseNode* in_unique)
{
    if (IsNull(in_unique))
    {
        return false;
    }
    if (IsFlag(in_unique) && (PS_FLAG_UNIQUE == in_unique->GetFlagValue()))
    {
        return true;
    }
    SETHROW_INVALID_PT_IN(SOURCE_PATH);
}

// Wider than the test in ReadIdentifierCases: SQL_IC_MIXED counts as sensitive here but not there.
// Only the uniqueness check of CREATE TABLE AS SELECT uses this form.
bool IsCaseSensitiveForQueryNames(uint16_t in_case)
{
    return (SQL_IC_SENSITIVE == in_case) || (SQL_IC_MIXED == in_case);
}

} // namespace

// The choice depends on how this one name was written, so two names in the same list can follow
// different rules.
bool AEDdlStatementBuilder::IdentifierCases::IsSensitive(PSParseNode* in_nameNode) const
{
    return IsQuotedName(in_nameNode) ? m_isQuotedSensitive : m_isUnquotedSensitive;
}

AEDdlStatementBuilder::AEDdlStatementBuilder(DSIExtSqlDataEngine* in_dataEngine) : AEStatementBuilderBase(in_dataEngine)
{
}

AEDdlStatementBuilder::~AEDdlStatementBuilder() = default;

void AEDdlStatementBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    // The lookup is by the root's kind alone; the builds check the children themselves.
    const DdlKind* kind = FindByKind(DDL_KINDS, in_node->GetNonTerminalType());
    if (nullptr == kind)
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    (this->*(kind->m_step))(in_node);
    // Holds because each build ends by setting m_nodePtr, and its other exits throw.
    TAVRO_ASSERT(!m_nodePtr.IsNull());
}

// Takes the mask from the caller instead of reading it, so that BuildCreateTable can read the
// property once and test the constraints bit in the same value later.
void AEDdlStatementBuilder::VerifyConnectionModeAndCreateTableSupport(const uint32_t& in_createTableMask)
{
    CheckStatementAllowed(PS_NT_CREATE_TABLE_STATEMENT, in_createTableMask);
}

void AEDdlStatementBuilder::BuildCreateTable(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    // Kept in a local because it is tested twice: now for the statement itself and, after the
    // columns, for a constraint list.
    const uint32_t mask = ReadMask(DSI::DSI_CONN_CREATE_TABLE);
    VerifyConnectionModeAndCreateTableSupport(mask);
    AE_REQUIRE_SHAPE(in_node, 3, 1, SOURCE_PATH);
    const TableName name = ReadTableName(in_node->GetChild(0));
    // Done before any column is read, so an existing table is reported ahead of faults in the
    // definitions.
    RequireTableExistence(name, false);

    AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
    IColumnFactory* factory = GetDataEngine()->GetContext()->GetCustomBehaviorProvider()->GetColumnFactory();
    // The columns must be complete before the constraints are read, since a constraint is stored
    // as positions in this collection.
    AddColumnDefinitions(name, in_node->GetChild(1), factory, *columns);

    Support::AutoVector<TableConstraint> constraints;
    PSParseNode* constraintList = in_node->GetChild(2);
    if (!IsNull(constraintList))
    {
        // Checked only now: the columns' own errors come first.
        if (0 == (mask & TABLE_CONSTRAINTS_BIT))
        {
            SETHROW(SE_ERR_TABLE_CONSTRAINTS_NOT_SUPPORTED);
        }
        // A constraint node is never quoted itself; its quoted names follow
        // the quoted case.
        const bool isUnquotedSensitive = SQL_IC_SENSITIVE == ReadIdentifierCase(DSI::DSI_CONN_IDENTIFIER_CASE);
        for (size_t index = 0; index < constraintList->GetChildCount(); ++index)
        {
            // Detach hands the constraint to the vector, which owns it from then on.
            constraints.TakeOwnership(
                CreateTableConstraint(constraintList->GetChild(index), columns.Get(), isUnquotedSensitive).Detach());
        }
    }
    // The specification takes over the columns here, so the local pointer is empty afterwards and
    // must not be used again.
    SharedPtr<TableSpecification> specification(new TableSpecification(
        name.m_catalog, name.m_schema, name.m_table, constraints, AutoPtr<DSI::IColumns>(columns.Detach())));
    m_nodePtr = AutoPtr<AEStatement>(new AECreateTable(specification));
}

// Creates the columns in list order and refuses a repeated name. The order matters, because the
// positions given to index the constraints are those of this collection.
void AEDdlStatementBuilder::AddColumnDefinitions(const TableName& in_name, PSParseNode* in_definitions,
                                                 IColumnFactory* in_factory, DSI::DSIResultSetColumns& io_columns)
{
    if (!IsOfKind(in_definitions, PS_NT_COLUMN_DEFINITION_LIST))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    const IdentifierCases cases = ReadIdentifierCases();
    // Every earlier name is in both sets, so that each new name is looked up
    // under its own case rule without a pass over the earlier columns.
    std::set<tavro_wstring> exactNames;
    std::set<tavro_wstring, tavro_wstring::CaseInsensitiveComparator> foldedNames;
    for (size_t index = 0; index < in_definitions->GetChildCount(); ++index)
    {
        PSParseNode* definition = in_definitions->GetChild(index);
        // Has to run before the name's quoting is looked at below: it verifies that the definition
        // has its three children, which makes GetChild(0) valid.
        AutoPtr<DSI::IColumn> column =
            CreateColumnDefinition(in_name.m_catalog, in_name.m_schema, in_name.m_table, definition, in_factory);
        // Read back from the created column, so uniqueness is judged on the name the column really
        // reports.
        const tavro_wstring name = NameOf(*column);
        // The later name's rule decides. Suppose quoted names are sensitive, unquoted ones are
        // not, and columns report names as written: a followed by "A" passes, since the exact set
        // holds only a, but "A" followed by a is refused, since the folded set matches.
        const bool isRepeated = cases.IsSensitive(definition->GetChild(0)) ? (0 != exactNames.count(name))
                                                                           : (0 != foldedNames.count(name));
        if (isRepeated)
        {
            SETHROW(SE_ERR_NON_UNIQUE_COL_REF, name);
        }
        // Both sets get the name however it was written, because the next name may be looked up in
        // either of them.
        exactNames.insert(name);
        foldedNames.insert(name);
        io_columns.AddColumn(std::move(column));
    }
}

AutoPtr<DSI::IColumn> AEDdlStatementBuilder::CreateColumnDefinition(const tavro_wstring& in_catalog,
                                                                    const tavro_wstring& in_schema,
                                                                    const tavro_wstring& in_table,
                                                                    PSParseNode* in_definition,
                                                                    IColumnFactory* in_factory)
{
    TAVRO_ASSERT(in_definition);
    // A missing factory is a fault of the caller and not of the statement, so it is reported as an
    // invalid argument. It is tested before the tree is looked at.
    if (nullptr == in_factory)
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    // The three children are the name, the data type and the nullability constraint. The last is a
    // null node when nothing was written.
    if (!IsOfKind(in_definition, PS_NT_COLUMN_DEFINITION) || (3 != in_definition->GetChildCount()))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    tavro_wstring columnName;
    GetIdentifier(in_definition->GetChild(0), columnName);
    tavro_wstring typeName;
    std::vector<tavro_wstring> parameters;
    AEBuilderUtilities::ReadDataType(in_definition->GetChild(1), *GetDataEngine()->GetContext(), typeName,
                                     parameters);
    // An interval column's constraint counts as any other's.
    const DSI::DSINullable nullable = ReadNullability(in_definition->GetChild(2));
    // The factory decides what the type name and its parameters mean; nothing here checks them.
    AutoPtr<DSI::DSIResultSetColumn> column =
        in_factory->CreateColumn(in_catalog, in_schema, in_table, columnName, typeName, parameters, nullable);
    // A factory that refuses a type is expected to throw. Returning no column is treated as an
    // internal error.
    if (column.IsNull())
    {
        SETHROW_LOGIC_ERROR_IN(SOURCE_PATH);
    }
    // Detaching and wrapping again only changes the owner's static type to the interface; the
    // column object stays the same.
    return AutoPtr<DSI::IColumn>(column.Detach());
}

// Resolves the constraint's names to positions in the given columns. The caller's flag covers
// unquoted names, and the rule for quoted names is read here.
AutoPtr<TableConstraint> AEDdlStatementBuilder::CreateTableConstraint(PSParseNode* in_definition,
                                                                      DSI::IColumns* in_columns,
                                                                      bool in_caseSensitive)
{
    TAVRO_ASSERT(in_definition);
    TAVRO_ASSERT(in_columns);
    if (!IsOfKind(in_definition, PS_NT_TABLE_CONSTRAINT_DEFINITION) || (2 != in_definition->GetChildCount()))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    const bool isQuotedSensitive = SQL_IC_SENSITIVE == ReadIdentifierCase(DSI::DSI_CONN_QUOTED_IDENTIFIER_CASE);
    PSParseNode* names = in_definition->GetChild(1);
    std::vector<uint16_t> positions;
    positions.reserve(in_columns->GetColumnCount());
    for (size_t index = 0; index < names->GetChildCount(); ++index)
    {
        PSParseNode* nameNode = names->GetChild(index);
        tavro_wstring name;
        GetIdentifier(nameNode, name);
        const uint16_t position =
            FindColumn(*in_columns, name, IsQuotedName(nameNode) ? isQuotedSensitive : in_caseSensitive);
        // FindColumn answers with the column count when no column matches.
        if (in_columns->GetColumnCount() == position)
        {
            SETHROW(SE_ERR_COLUMN_NOT_FOUND, name);
        }
        // Repeats are found by position and not by spelling: when unquoted names are insensitive,
        // (id, ID) gives the same position twice and is refused. The error shows the column's own
        // name.
        if (positions.end() != std::find(positions.begin(), positions.end(), position))
        {
            SETHROW(SE_ERR_DUPLICATED_COL_NAME, NameOf(*in_columns->GetColumn(position)));
        }
        positions.push_back(position);
    }
    PSParseNode* kindFlag = in_definition->GetChild(0);
    // Comes after the loop, so an unknown or repeated column is reported before a malformed kind.
    // A constraint over no columns is never built.
    if (positions.empty() || !IsFlag(kindFlag))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    switch (kindFlag->GetFlagValue())
    {
    // The positions keep the order in which the constraint lists its columns, which need not be
    // table order.
    case PS_FLAG_UNIQUE: return AutoPtr<TableConstraint>(new UniqueConstraint(positions));
    case PS_FLAG_PRIMARY_KEY: return AutoPtr<TableConstraint>(new PrimaryKeyConstraint(positions));
    default: SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
}

// An empty result means that no list was written; the caller relies on this to choose between the
// listed names and the query's own.
std::vector<tavro_wstring> AEDdlStatementBuilder::GetRenamedColumnNames(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    if (2 > in_node->GetChildCount())
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    std::vector<tavro_wstring> names;
    PSParseNode* list = in_node->GetChild(1);
    if (IsNull(list))
    {
        return names;
    }
    if (!IsOfKind(list, PS_NT_COLUMN_NAME_LIST))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    names.reserve(list->GetChildCount());
    for (size_t index = 0; index < list->GetChildCount(); ++index)
    {
        PSParseNode* nameNode = list->GetChild(index);
        // Only plain identifiers are accepted, since the text is taken as the column name without
        // further resolution.
        if (PS_DT_IDENTIFIER != nameNode->GetDataType())
        {
            SETHROW_INVALID_PT_IN(SOURCE_PATH);
        }
        names.push_back(nameNode->ToString());
    }
    return names;
}

void AEDdlStatementBuilder::BuildCreateTableAsSelect(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    // The kind's row asks for no capability bit, so a mask of 0 passes and only the read-only
    // check can refuse the statement.
    CheckStatementAllowed(PS_NT_CREATE_TABLE_AS_SELECT_STATEMENT, 0);
    if (!HasShape(in_node, 3, 1) || IsNull(in_node->GetChild(2)))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    const TableName name = ReadTableName(in_node->GetChild(0));
    RequireTableExistence(name, false);
    // Needed before the query is built, because the presence of a list decides whether the scope
    // accepts unnamed expressions.
    std::vector<tavro_wstring> renamed = GetRenamedColumnNames(in_node);

    SharedPtr<AEQueryScope> scope = AEQueryScope::CreateQueryScope(*GetDataEngine());
    // The query only reads its tables; the new table does not exist yet and is not part of this
    // scope.
    scope->SetTableOpenType(TABLE_OPEN_READ_ONLY);
    scope->SetCurrentClause(AE_QS_NONE);
    // Listed names take the place of the query's own, which may then be
    // left out.
    scope->SetUnnamedExprsAllowedInSelectBlock(!renamed.empty());
    PSParseNode* queryNode = in_node->GetChild(2);
    if (!IsOfKind(queryNode, PS_NT_SELECT_STATEMENT))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    AutoPtr<AERelationalExpr> query = AERelationalExprBuilder(scope, true).Build(queryNode);
    // The column names and their number are taken from the projection list, so the query's root
    // has to be a projection.
    if (AE_NT_RX_PROJECT != query->GetNodeType())
    {
        AETHROW_INVALID_AET();
    }
    AEValueList& projection = *query->GetAsProject()->GetProjectionList();
    // Column counts are 16 bits wide, so the cast throws for more than 65535 projected columns
    // instead of wrapping round.
    const uint16_t projected =
        Support::tavro_number_cast_throw<uint16_t>(projection.GetChildCount(), __func__, __FILE__, __LINE__);

    // One rule serves the whole list, sensitive if either property says so. With SQL_IC_UPPER for
    // unquoted and SQL_IC_SENSITIVE for quoted names, a and A may stand side by side.
    const bool isCaseSensitive = IsCaseSensitiveForQueryNames(ReadIdentifierCase(DSI::DSI_CONN_IDENTIFIER_CASE)) ||
                                 IsCaseSensitiveForQueryNames(ReadIdentifierCase(DSI::DSI_CONN_QUOTED_IDENTIFIER_CASE));
    std::vector<tavro_wstring> names;
    if (renamed.empty())
    {
        // The query's names are collected for the uniqueness check alone; the statement node
        // receives the renamed list, empty or not.
        names.reserve(projected);
        for (uint16_t index = 0; index < projected; ++index)
        {
            tavro_wstring columnName;
            projection.GetChild(index)->GetName(columnName);
            names.push_back(columnName);
        }
    }
    else if (projected != renamed.size())
    {
        // A list must name every projected column: 3 projected columns with 2 listed names end
        // here, and the error carries 3 and then 2.
        SETHROW(SE_ERR_AS_CLAUSE_INVALID_NUM_COLUMNS, Support::NumberConverter::ConvertUInt16ToWString(projected),
                Support::NumberConverter::ConvertUInt16ToWString(
                    Support::tavro_number_cast_throw<uint16_t>(renamed.size(), __func__, __FILE__, __LINE__)));
    }
    AEUtils::CheckNameUniqueness(isCaseSensitive, renamed.empty() ? names : renamed, tavro_wstring(L""));
    m_nodePtr = AutoPtr<AEStatement>(
        new AECreateTableAsSelect(name.m_schema, name.m_catalog, name.m_table, renamed, std::move(query)));
}

void AEDdlStatementBuilder::BuildDropTable(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    CheckStatementAllowed(PS_NT_DROP_TABLE_STATEMENT, ReadMask(DSI::DSI_CONN_DROP_TABLE));
    AE_REQUIRE_SHAPE(in_node, 1, 1, SOURCE_PATH);
    const TableName name = ReadTableName(in_node->GetChild(0));
    // Only existence is checked. Unlike the index statements, this one does not open the table.
    RequireTableExistence(name, true);
    m_nodePtr = AutoPtr<AEStatement>(new AEDropTable(name.m_catalog, name.m_schema, name.m_table));
}

void AEDdlStatementBuilder::BuildCreateIndex(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    CheckStatementAllowed(PS_NT_CREATE_INDEX_STATEMENT, ReadMask(DSI::DSI_CONN_DDL_INDEX));
    // The UNIQUE flag and the index type, children 0 and 1, may be left out; the index name, table
    // name and column list may not.
    if (!HasShape(in_node, 5, 0) || IsNull(in_node->GetChild(2)) || IsNull(in_node->GetChild(3)) ||
        IsNull(in_node->GetChild(4)))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    const bool isUnique = ReadUnique(in_node->GetChild(0));
    tavro_wstring indexType;
    GetIdentifier(in_node->GetChild(1), indexType);
    tavro_wstring indexName;
    GetIdentifier(in_node->GetChild(2), indexName);
    const TableName name = ReadTableName(in_node->GetChild(3));
    RequireTableExistence(name, true);
    // Opened before the list is read, because the index columns are looked up among the open
    // table's columns. The statement node keeps a share of the table.
    SharedPtr<DSIExtResultSet> table = OpenForUpdate(name);

    PSParseNode* list = in_node->GetChild(4);
    if (!IsOfKind(list, PS_NT_ORDER_COLUMN_LIST) || (0 == list->GetChildCount()))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    DSI::IColumns* tableColumns = table->GetSelectColumns();
    if ((nullptr == tableColumns) || (0 == tableColumns->GetColumnCount()))
    {
        tavro_wstring first;
        PSParseNode* firstColumn = list->GetChild(0);
        // The list's entries have not been checked for shape yet, so the first one may have no
        // name child. The error then carries an empty name.
        if (0 < firstColumn->GetChildCount())
        {
            GetIdentifier(firstColumn->GetChild(0), first);
        }
        SETHROW(SE_ERR_COLUMN_NOT_FOUND, first);
    }
    std::vector<DSIExtIndexColumn> indexColumns;
    indexColumns.reserve(list->GetChildCount());
    for (size_t index = 0; index < list->GetChildCount(); ++index)
    {
        PSParseNode* orderColumn = list->GetChild(index);
        if (!IsOfKind(orderColumn, PS_NT_ORDER_COLUMN) || (2 != orderColumn->GetChildCount()))
        {
            SETHROW_INVALID_PT_IN(SOURCE_PATH);
        }
        const IdentifierCases cases = ReadIdentifierCases();
        PSParseNode* nameNode = orderColumn->GetChild(0);
        const bool isSensitive = cases.IsSensitive(nameNode);
        tavro_wstring columnName;
        GetIdentifier(nameNode, columnName);
        const uint16_t position = FindColumn(*tableColumns, columnName, isSensitive);
        if (tableColumns->GetColumnCount() == position)
        {
            SETHROW(SE_ERR_COLUMN_NOT_FOUND, columnName);
        }
        // A repeat is judged by name under the new name's own case rule. With insensitive names,
        // (a, A) fails at the second entry, and the error gives the earlier column's name.
        for (DSIExtIndexColumn& earlier : indexColumns)
        {
            const tavro_wstring earlierName = NameOf(earlier);
            if (columnName.IsEqual(earlierName, isSensitive))
            {
                SETHROW(SE_ERR_NON_UNIQUE_COL_REF, earlierName);
            }
        }
        // Entries are added in list order, which becomes the order of the index's columns.
        indexColumns.emplace_back(tableColumns->GetColumn(position), ReadSortOrder(orderColumn->GetChild(1)));
    }
    m_nodePtr = AutoPtr<AEStatement>(new AECreateIndex(indexName, indexColumns, indexType, isUnique, table));
}

// The index name is passed on without being looked up here; only the table is checked.
void AEDdlStatementBuilder::BuildDropIndex(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    CheckStatementAllowed(PS_NT_DROP_INDEX_STATEMENT, ReadMask(DSI::DSI_CONN_DDL_INDEX));
    AE_REQUIRE_SHAPE(in_node, 2, 2, SOURCE_PATH);
    tavro_wstring indexName;
    GetIdentifier(in_node->GetChild(0), indexName);
    const TableName name = ReadTableName(in_node->GetChild(1));
    RequireTableExistence(name, true);
    m_nodePtr = AutoPtr<AEStatement>(new AEDropIndex(indexName, OpenForUpdate(name)));
}

void AEDdlStatementBuilder::CheckStatementAllowed(PSNonTerminalType in_kind, uint32_t in_mask)
{
    const DdlKind& kind = KindOf(in_kind);
    // For DROP INDEX a mask of 0x1 gives 0x1 & 0x2 = 0 and is refused, while 0x3 passes. This test
    // precedes the read-only check, so an unsupported statement is reported as such even on a
    // read-only connection.
    if ((0 != kind.m_bit) && (0 == (in_mask & kind.m_bit)))
    {
        SETHROW(kind.m_notSupported);
    }
    AEUtils::CheckReadOnly(GetDataEngine()->GetContext(), kind.m_statementWord);
}

AEDdlStatementBuilder::TableName AEDdlStatementBuilder::ReadTableName(PSParseNode* in_node)
{
    if (!IsOfKind(in_node, PS_NT_TABLE_NAME) || (2 != in_node->GetChildCount()))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    TableName name;
    PSParseNode* qualifier = in_node->GetChild(0);
    if (!IsNull(qualifier))
    {
        // A qualifier carries both parts, catalog first and schema second, either of which can be
        // handled as an identifier of its own.
        if (2 != qualifier->GetChildCount())
        {
            SETHROW_INVALID_PT_IN(SOURCE_PATH);
        }
        GetIdentifier(qualifier->GetChild(0), name.m_catalog);
        GetIdentifier(qualifier->GetChild(1), name.m_schema);
    }
    // Runs for unqualified names too, while both parts are still empty, so that the existence
    // check, the opening and the statement node all use the same adjusted pair.
    AEUtils::AdjustCatalogAndSchema(GetDataEngine()->GetContext(), name.m_catalog, name.m_schema, true);
    GetIdentifier(in_node->GetChild(1), name.m_table);
    return name;
}

// The flag states which outcome is wanted: CREATE TABLE passes false, DROP and the index
// statements pass true.
void AEDdlStatementBuilder::RequireTableExistence(const TableName& in_name, bool in_mustExist)
{
    const bool exists = GetDataEngine()->DoesTableExist(in_name.m_catalog, in_name.m_schema, in_name.m_table);
    if (exists && !in_mustExist)
    {
        SETHROW(SE_ERR_TABLE_OR_VIEW_ALREADY_EXISTS, in_name.m_table);
    }
    if (!exists && in_mustExist)
    {
        SETHROW(SE_ERR_TABLE_OR_VIEW_NOT_FOUND, in_name.m_table);
    }
}

SharedPtr<DSIExtResultSet> AEDdlStatementBuilder::OpenForUpdate(const TableName& in_name)
{
    SharedPtr<DSIExtResultSet> table =
        GetDataEngine()->OpenTable(in_name.m_catalog, in_name.m_schema, in_name.m_table, TABLE_OPEN_READ_WRITE);
    // Checked although callers have already required the table to exist, because existence and
    // opening are separate requests to the data engine.
    if (table.IsNull())
    {
        SETHROW(SE_ERR_TABLE_OR_VIEW_NOT_FOUND, in_name.m_table);
    }
    return table;
}

uint32_t AEDdlStatementBuilder::ReadMask(DSI::DSIConnPropertyKey in_key)
{
    const Support::AttributeData* value = GetDataEngine()->GetContext()->GetProperty(in_key);
    // An unset property grants nothing, so each statement kind with a capability bit is refused.
    return (nullptr == value) ? 0 : value->GetUInt32Value();
}

uint16_t AEDdlStatementBuilder::ReadIdentifierCase(DSI::DSIConnPropertyKey in_key)
{
    const Support::AttributeData* value = GetDataEngine()->GetContext()->GetProperty(in_key);
    // 0 is none of the SQL_IC_ values, so an unset property makes names case-insensitive.
    return (nullptr == value) ? 0 : value->GetUInt16Value();
}

AEDdlStatementBuilder::IdentifierCases AEDdlStatementBuilder::ReadIdentifierCases()
{
    // The two values are matched by position, unquoted rule first, so they must stay in step with
    // the members of IdentifierCases. SQL_IC_MIXED counts as insensitive here.
    return {SQL_IC_SENSITIVE == ReadIdentifierCase(DSI::DSI_CONN_IDENTIFIER_CASE),
            SQL_IC_SENSITIVE == ReadIdentifierCase(DSI::DSI_CONN_QUOTED_IDENTIFIER_CASE)};
}

} // namespace SQLEngine
} // namespace Tavro
