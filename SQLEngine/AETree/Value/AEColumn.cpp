/*
 * Implements the value nodes that stand for a column. An AEColumn finds its column through a
 * relation and a number kept in AEColumnInfo; it enters itself with that named relation when built
 * and takes itself off when destroyed. Once a materialized relation is set, the column number
 * methods switch to it, while GetColumn chooses between the two relations. If the named relation
 * goes first, NotifyNamedRelationDestroyed clears m_hasNamedRelation, and the destructor and the
 * lookups then leave the stored pointer alone. An AERelationshipColumn has no relation and answers
 * from the names it was given.
 */
#include "SQLEngine/AETree/Value/AEColumn.h"

#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEColumnBlock.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

namespace {

const char COLUMN_INFO_PATH[] = "../../../Include/SQLEngine/AETree/AEColumnInfo";
const char COLUMN_PATH[] = "AETree/Value/AEColumn";
const char RELATIONSHIP_COLUMN_PATH[] = "AETree/Value/AERelationshipColumn";

tavro_wstring Quoted(const tavro_wstring& in_name)
{
    return tavro_wstring("\"") + in_name + tavro_wstring("\"");
}

} // namespace

namespace Impl {

// An empty part is dropped together with its point, and the text ends in a point so that a caller
// can append the column name directly. With an empty catalog, schema S and table T, the quoted
// result is "S"."T". including the last point; three empty parts give an empty text.
tavro_wstring JoinQualifier(const tavro_wstring& in_catalog, const tavro_wstring& in_schema,
                            const tavro_wstring& in_table, bool in_quoted)
{
    tavro_wstring text;
    // The list holds addresses, so the three strings are not copied for the loop.
    for (const tavro_wstring* part : {&in_catalog, &in_schema, &in_table})
    {
        if (!part->IsEmpty())
        {
            text += (in_quoted ? Quoted(*part) : *part) + tavro_wstring(".");
        }
    }
    return text;
}

tavro_wstring ColumnQualifier(DSI::IColumn& in_column, bool in_quoted)
{
    tavro_wstring catalog;
    tavro_wstring schema;
    tavro_wstring table;
    in_column.GetCatalogName(catalog);
    in_column.GetSchemaName(schema);
    in_column.GetTableName(table);
    return JoinQualifier(catalog, schema, table, in_quoted);
}

} // namespace Impl

// Both numbers start as SE_INVALID_COLUMN_NUMBER because zero could be taken for a real column
// position.
AEColumnInfo::AEColumnInfo()
    : m_scope(nullptr),
      m_namedRelationalExpr(nullptr),
      m_materializedRelationalExpr(nullptr),
      m_namedColumnNumber(SE_INVALID_COLUMN_NUMBER),
      m_materializedColumnNumber(SE_INVALID_COLUMN_NUMBER),
      m_isOuterRef(false)
{
}

// Delegating first leaves the scope and the materialized side unset, so IsValid stays false until
// SetQueryScopeResolved is called with a scope.
AEColumnInfo::AEColumnInfo(AENamedRelationalExpr* in_relation, uint16_t in_column) : AEColumnInfo()
{
    if (nullptr == in_relation)
    {
        SETHROW_INVALID_ARG_IN(COLUMN_INFO_PATH);
    }
    m_namedRelationalExpr = in_relation;
    m_namedColumnNumber = in_column;
}

// Both members are set together so that they name the same scope; IsValid tests m_scope.
void AEColumnInfo::SetQueryScopeResolved(AEQueryScope* in_scope)
{
    m_scope = in_scope;
    m_scopeRef = in_scope;
}

// The materialized relation and its number play no part here: a reference is valid before it has
// been materialized.
bool AEColumnInfo::IsValid() const
{
    return (nullptr != m_scope) && (nullptr != m_namedRelationalExpr) &&
           (SE_INVALID_COLUMN_NUMBER != m_namedColumnNumber);
}

// Needs a complete info, scope included. The check must come before Register, which follows the
// relation pointer.
AEColumn::AEColumn(const AEColumnInfo& in_info) : m_colInfo(in_info), m_hasNamedRelation(true)
{
    if (!in_info.IsValid())
    {
        SETHROW_INVALID_ARG_IN(COLUMN_PATH);
    }
    Register();
}

// Takes a reference without a scope, so only the relation is checked; GetQueryScopeResolved
// asserts as long as the info has none.
AEColumn::AEColumn(AENamedRelationalExpr* in_relation, uint16_t in_column) : m_hasNamedRelation(true)
{
    if (nullptr == in_relation)
    {
        SETHROW_INVALID_ARG_IN(COLUMN_PATH);
    }
    m_colInfo.SetNamedRelationalExpr(in_relation);
    m_colInfo.SetColumnNumberInNamedRelationalExpr(in_column);
    Register();
}

// The copy takes over the scope and the materialization, but registration belongs to the single
// node: the relation is given the node's address, so the copy has to register itself. The source
// must still have its named relation.
AEColumn::AEColumn(const AEColumn& in_other)
    : AETerminalExprT<AEValueExpr>(in_other), m_colInfo(in_other.m_colInfo), m_hasNamedRelation(true)
{
    TAVRO_ASSERT(m_colInfo.GetNamedRelationalExpr());
    Register();
}

// A relation that still exists must not keep the address of a dead node. One that is already gone
// must not be called, which is what the flag guards.
AEColumn::~AEColumn()
{
    if (m_hasNamedRelation)
    {
        m_colInfo.GetNamedRelationalExpr()->RemoveReferencedColumn(this);
    }
}

// A node created on its own gets the same header in front as a node in a block, so one operator
// delete can serve both.
void* AEColumn::operator new(size_t in_size)
{
    return AEColumnBlock::AllocateAlone(in_size);
}

void AEColumn::operator delete(void* in_node) noexcept
{
    AEColumnBlock::Free(in_node);
}

// The language calls this form when a constructor throws after a placement new that took an
// AEColumnBlock; without it the node's memory would not be given back.
void AEColumn::operator delete(void* in_node, AEColumnBlock&) noexcept
{
    AEColumnBlock::Free(in_node);
}

void AEColumn::Register()
{
    m_colInfo.GetNamedRelationalExpr()->AddReferencedColumn(this);
}

AE_DEFINE_NODE_OPERATIONS_BUT_LOG(AEColumn, AE_NT_VX_COLUMN, VisitColumn)

DSI::IColumn* AEColumn::GetColumn() const
{
    // While the named relation exists it answers, except when the reference is materialized in a
    // join node with a known column number; then the join's own column is returned. Any other
    // materialized node type is passed over here.
    ETRelationalExpr* materialized = m_colInfo.GetMaterializedRelationalExpr();
    const uint16_t materializedNumber = m_colInfo.GetColumnNumberInMaterializedRelationalExpr();
    if (m_hasNamedRelation)
    {
        if ((nullptr != materialized) && IsETJoinNodeType(materialized->GetNodeType()) &&
            (SE_INVALID_COLUMN_NUMBER != materializedNumber))
        {
            return materialized->GetColumn(materializedNumber);
        }
        return m_colInfo.GetNamedRelationalExpr()->GetColumn(m_colInfo.GetColumnNumberInNamedRelationalExpr());
    }
    // The named relation is gone: only the execution relation can answer.
    if (nullptr == materialized)
    {
        // Neither relation is left to ask, so the reference cannot be resolved at all.
        SETHROW_LOGIC_ERROR_IN(COLUMN_PATH);
    }
    // Without a number of its own, the materialized relation is asked with the named one. With
    // named number 3 and materialized number 5 column 5 is returned; if the materialized number is
    // invalid, column 3.
    return materialized->GetColumn((SE_INVALID_COLUMN_NUMBER != materializedNumber)
                                       ? materializedNumber
                                       : m_colInfo.GetColumnNumberInNamedRelationalExpr());
}

DSI::IColumn* AEColumn::GetNamingColumn() const
{
    // Unlike GetColumn, this ignores a materialized join while the named relation exists, so the
    // names stay those of the relation the reference was resolved against.
    if (m_hasNamedRelation)
    {
        return m_colInfo.GetNamedRelationalExpr()->GetColumn(m_colInfo.GetColumnNumberInNamedRelationalExpr());
    }
    return GetColumn();
}

tavro_wstring AEColumn::GetLogString() const
{
    tavro_wstring qualifier;
    // The qualifier comes from the named relation and is left out when that is gone; the column
    // name itself comes from GetColumn and still appears.
    if (m_hasNamedRelation)
    {
        const AENamedRelationalExpr& relation = *m_colInfo.GetNamedRelationalExpr();
        tavro_wstring catalog;
        tavro_wstring schema;
        tavro_wstring table;
        relation.GetCatalogName(catalog);
        relation.GetSchemaName(schema);
        relation.GetTableName(table);
        qualifier = Impl::JoinQualifier(catalog, schema, table, true);
    }
    tavro_wstring name;
    GetColumn()->GetName(name);
    return tavro_wstring("AEColumn: ") + qualifier + Quoted(name);
}

void AEColumn::GetDirectDependencies(std::vector<AENode*>& out_dependencies)
{
    // The named relation is reported as a dependency only while it exists; the materialized one is
    // not reported.
    if (m_hasNamedRelation)
    {
        out_dependencies.push_back(m_colInfo.GetNamedRelationalExpr());
    }
}

// Two references are equal when both relations, compared by address, and both numbers agree. The
// scope is not compared.
bool AEColumn::IsEqual(const AENode* in_another) const
{
    TAVRO_ASSERT(in_another);
    if (AE_NT_VX_COLUMN != in_another->GetNodeType())
    {
        return false;
    }
    const AEColumnInfo& other = static_cast<const AEColumn*>(in_another)->m_colInfo;
    return (m_colInfo.GetColumnNumberInNamedRelationalExpr() == other.GetColumnNumberInNamedRelationalExpr()) &&
           (m_colInfo.GetNamedRelationalExpr() == other.GetNamedRelationalExpr()) &&
           (m_colInfo.GetMaterializedRelationalExpr() == other.GetMaterializedRelationalExpr()) &&
           (m_colInfo.GetColumnNumberInMaterializedRelationalExpr() ==
            other.GetColumnNumberInMaterializedRelationalExpr());
}

// Names come from the relation the reference was resolved against while it
// exists; everything else from the column of record.
AE_FORWARD_COLUMN_NAMING(AEColumn, GetNamingColumn())
AE_FORWARD_COLUMN_DESCRIPTION(AEColumn, GetColumn())

AEQueryScope* AEColumn::GetQueryScopeResolved() const
{
    TAVRO_ASSERT(m_colInfo.GetQueryScopeResolved());
    return m_colInfo.GetQueryScopeResolved();
}

// Sets the relation but not the number. SetColumnNum must follow this call, not precede it,
// because it picks the number to change by whether a materialized relation is present.
void AEColumn::SetMaterializedRelationalExpr(ETRelationalExpr* in_relation)
{
    m_colInfo.SetMaterializedRelationalExpr(in_relation);
}

// Relation and number are reset together; afterwards GetColumnNum and SetColumnNum work on the
// named number again, which materialization left untouched.
void AEColumn::ClearMaterialization()
{
    m_colInfo.SetMaterializedRelationalExpr(nullptr);
    m_colInfo.SetColumnNumberInMaterializedRelationalExpr(SE_INVALID_COLUMN_NUMBER);
}

// With named number 2 and no materialized relation this gives 2. Once a materialized relation is
// set it gives that side's number, which is SE_INVALID_COLUMN_NUMBER until one is assigned.
uint16_t AEColumn::GetColumnNum() const
{
    return (nullptr != m_colInfo.GetMaterializedRelationalExpr())
               ? m_colInfo.GetColumnNumberInMaterializedRelationalExpr()
               : m_colInfo.GetColumnNumberInNamedRelationalExpr();
}

void AEColumn::SetColumnNum(uint16_t in_column)
{
    if (nullptr != m_colInfo.GetMaterializedRelationalExpr())
    {
        m_colInfo.SetColumnNumberInMaterializedRelationalExpr(in_column);
    }
    else
    {
        m_colInfo.SetColumnNumberInNamedRelationalExpr(in_column);
    }
}

// Moves the registration as well as the pointer. The old relation must be told before the pointer
// is replaced, or it would keep this node in its references. The column number is not changed, and
// a reference whose relation was destroyed becomes usable again.
void AEColumn::SetNamedRelationalExpr(AENamedRelationalExpr* in_relation)
{
    TAVRO_ASSERT(in_relation);
    if (m_hasNamedRelation)
    {
        m_colInfo.GetNamedRelationalExpr()->RemoveReferencedColumn(this);
    }
    m_colInfo.SetNamedRelationalExpr(in_relation);
    m_hasNamedRelation = true;
    Register();
}

// Leaves the pointer in the info and clears just the flag. A relation other than the named one
// changes nothing.
void AEColumn::NotifyNamedRelationDestroyed(AERelationalExpr* in_relation)
{
    TAVRO_ASSERT(m_hasNamedRelation);
    // The cast brings both pointers to the same base class, so that the addresses can be compared.
    if (static_cast<AERelationalExpr*>(m_colInfo.GetNamedRelationalExpr()) == in_relation)
    {
        m_hasNamedRelation = false;
    }
}

// Table and column name are required, while catalog and schema may be empty; the log text then
// skips them.
AERelationshipColumn::AERelationshipColumn(const AEQColumnName& in_name) : m_name(in_name)
{
    if (m_name.m_tableName.IsEmpty() || m_name.m_columnName.IsEmpty())
    {
        SETHROW_INVALID_ARG_IN(RELATIONSHIP_COLUMN_PATH);
    }
    // No relation is at hand to supply a type, so the node gets a fixed one: SQL_WCHAR with length
    // 1.
    Support::AutoPtr<Support::SqlTypeMetadata> metadata =
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            SQL_WCHAR);
    metadata->SetLengthOrIntervalPrecision(1);
    SetMetadata(std::move(metadata));
}

// The copy keeps the one-character type as well as the name.
AERelationshipColumn::AERelationshipColumn(const AERelationshipColumn&) = default;

AE_DEFINE_NODE_OPERATIONS_BUT_LOG(AERelationshipColumn, AE_NT_VX_RELATIONSHIPCOLUMN, VisitRelationshipColumn)

tavro_wstring AERelationshipColumn::GetLogString() const
{
    return tavro_wstring("AERelationshipColumn: ") +
           Impl::JoinQualifier(m_name.m_catalogName, m_name.m_schemaName, m_name.m_tableName, true) + Quoted(m_name.m_columnName);
}

// The node keeps one name for each part, so the base names and the plain names are the same.
tavro_wstring AERelationshipColumn::GetBaseName() { return m_name.m_columnName; }
void AERelationshipColumn::GetName(tavro_wstring& out_name) { out_name = m_name.m_columnName; }
tavro_wstring AERelationshipColumn::GetBaseTableName() { return m_name.m_tableName; }
void AERelationshipColumn::GetTableName(tavro_wstring& out_tableName) { out_tableName = m_name.m_tableName; }
void AERelationshipColumn::GetCatalogName(tavro_wstring& out_catalogName) { out_catalogName = m_name.m_catalogName; }
void AERelationshipColumn::GetSchemaName(tavro_wstring& out_schemaName) { out_schemaName = m_name.m_schemaName; }

} // namespace SQLEngine
} // namespace Tavro
