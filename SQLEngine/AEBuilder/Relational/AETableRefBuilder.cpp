/*
 * Builds the relations of a FROM clause and enters their names in the query scope, through which
 * columns are resolved. The list builder folds its items into cross joins, the reference builder
 * chooses the work by node kind, and the name builder opens a table in the data engine. Who
 * registers a relation depends on its form: a table without a correlation name is entered by the
 * name builder, while a derived table or anything with a correlation name is entered by the
 * reference builder. The flag handed to the name builder keeps a table from being entered twice.
 */
#include "SQLEngine/AEBuilder/Relational/AETableRefBuilder.h"

#include "SQLEngine/AEBuilder/AEBuilderUtilities.h"
#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Relational/AEJoinedTableBuilder.h"
#include "SQLEngine/AEBuilder/Relational/AEPivotBuilder.h"
#include "SQLEngine/AEBuilder/Relational/AERelationalExprBuilder.h"
#include "SQLEngine/AEBuilder/Relational/AEUnpivotBuilder.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtResultSet.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/SEFunctionNames.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const TABLE_REF_SOURCE_PATH = "AEBuilder/Relational/AETableRefBuilder";
const char* const TABLE_REF_LIST_SOURCE_PATH = "AEBuilder/Relational/AETableRefListBuilder";
const char* const TABLE_NAME_SOURCE_PATH = "AEBuilder/Relational/AETableNameBuilder";

} // namespace

AETableRefListBuilder::AETableRefListBuilder(Support::SharedPtr<AEQueryScope> in_queryScope)
    : m_queryScope(std::move(in_queryScope))
{
    if (m_queryScope.IsNull())
    {
        SETHROW_INVALID_ARG_IN(TABLE_REF_LIST_SOURCE_PATH);
    }
}

AETableRefListBuilder::~AETableRefListBuilder() = default;

void AETableRefListBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    TAVRO_ASSERT(PS_NT_TABLE_REFERENCE_LIST == in_node->GetNonTerminalType());
    const size_t count = in_node->GetChildCount();
    if (0 == count)
    {
        SETHROW_INVALID_PT_IN(TABLE_REF_LIST_SOURCE_PATH);
    }
    // One builder and one scope serve the whole list, and items are built from left to right, so
    // the names of earlier items are already in the scope when a later one is built.
    AETableRefBuilder references(m_queryScope);
    Support::AutoPtr<AERelationalExpr> result = references.Build(in_node->GetChild(0));
    for (size_t index = 1; index < count; ++index)
    {
        // The list a, b, c becomes CrossJoin(CrossJoin(a, b), c); a single item is returned
        // without a join.
        result = Support::AutoPtr<AERelationalExpr>(
            new AECrossJoin(std::move(result), references.Build(in_node->GetChild(index))));
    }
    TAVRO_ASSERT(!result.IsNull());
    m_nodePtr = std::move(result);
}

AETableRefBuilder::AETableRefBuilder(Support::SharedPtr<AEQueryScope> in_queryScope)
    : m_queryScope(std::move(in_queryScope))
{
    if (m_queryScope.IsNull())
    {
        SETHROW_INVALID_ARG_IN(TABLE_REF_SOURCE_PATH);
    }
}

AETableRefBuilder::~AETableRefBuilder() = default;

void AETableRefBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    switch (in_node->GetNonTerminalType())
    {
    case PS_NT_TABLE_REFERENCE:
        BuildTableReference(in_node);
        return;
    // Each registers its result in this scope itself.
    case PS_NT_PIVOT_CLAUSE:
        m_nodePtr = AEPivotBuilder(m_queryScope).Build(in_node);
        return;
    case PS_NT_UNPIVOT_CLAUSE:
        m_nodePtr = AEUnpivotBuilder(m_queryScope).Build(in_node);
        return;
    default:
        // Whatever is not handled above is passed on as a joined table; this switch rejects no
        // kind itself.
        m_nodePtr = AEJoinedTableBuilder(m_queryScope).Build(in_node);
        return;
    }
}

void AETableRefBuilder::BuildTableReference(PSNonTerminalParseNode* in_node)
{
    // The children are the table or query, the correlation name and the column aliases. An omitted
    // name or alias list is still present as a null node, hence the fixed count of three.
    if (3 != in_node->GetChildCount())
    {
        SETHROW_INVALID_PT_IN(TABLE_REF_SOURCE_PATH);
    }
    PSParseNode* corrName = in_node->GetChild(1);
    PSParseNode* aliases = in_node->GetChild(2);
    TAVRO_ASSERT(corrName && aliases);
    // Sets m_nodePtr, on which all later steps work. It is given the correlation name because that
    // decides whether a table registers itself and what a derived table is called.
    BuildTablePrimary(in_node->GetChild(0), corrName);
    if (IsNull(corrName))
    {
        // Column names without a correlation name have no relation to rename.
        if (!IsNull(aliases))
        {
            SETHROW_INVALID_PT_IN(TABLE_REF_SOURCE_PATH);
        }
        // A table registered itself; a derived table goes in under its
        // generated name, so that its columns resolve unqualified.
        if (AE_NT_RX_SUBQUERY == m_nodePtr->GetNodeType())
        {
            m_queryScope->AddTableSymbol(m_nodePtr->GetAsNamedRelationalExpr());
        }
        return;
    }
    if (!IsNull(aliases))
    {
        // Named first, so that a count mismatch names the correlation.
        AENamedRelationalExpr* named = m_nodePtr->GetAsNamedRelationalExpr();
        named->SetCorName(corrName->ToString());
        // For t AS x (a, b) the relation is now x with columns a and b. AddCorrName sets the same
        // name again and registers the relation, so it enters the scope with its columns already
        // renamed.
        named->OverrideColumnNames(GetRenamedColumnNames(aliases));
    }
    AddCorrName(corrName);
}

void AETableRefBuilder::BuildTablePrimary(PSParseNode* in_primary, PSParseNode* in_corrName)
{
    const bool hasCorrName = !IsNull(in_corrName);
    // A table name is opened directly; any other primary is built as a query and wrapped in an
    // AESubQuery.
    if (IsOfKind(in_primary, PS_NT_TABLE_NAME))
    {
        m_nodePtr = AETableNameBuilder(m_queryScope, hasCorrName).Build(in_primary);
        return;
    }
    // The true asks for a new scope, so that tables named inside the derived table stay out of the
    // enclosing FROM clause's names.
    AERelationalExprBuilder query(m_queryScope, true);
    Support::AutoPtr<AERelationalExpr> relation = query.Build(in_primary);
    // An AESubQuery is given a name in either case; the generated one serves when the statement
    // supplies none.
    const Support::tavro_wstring name =
        hasCorrName ? in_corrName->ToString() : DSIExtDataEngineContext::CreateUniqueIdentifier();
    m_nodePtr = Support::AutoPtr<AERelationalExpr>(
        new AESubQuery(std::move(relation), name, query.IsQueryCorrelated(), m_queryScope->GetCurrentClause()));
}

void AETableRefBuilder::AddCorrName(PSParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    TAVRO_ASSERT(!m_nodePtr.IsNull());
    const Support::tavro_wstring name = in_node->ToString();
    // A relation that cannot carry a name is wrapped in a subquery that can, so both branches
    // leave a named node for the registration below.
    if (m_nodePtr->IsNamed())
    {
        m_nodePtr->GetAsNamedRelationalExpr()->SetCorName(name);
    }
    else
    {
        m_nodePtr = Support::AutoPtr<AERelationalExpr>(
            new AESubQuery(std::move(m_nodePtr), name, false, m_queryScope->GetCurrentClause()));
    }
    // The scope receives a plain pointer while m_nodePtr keeps ownership, so this has to follow
    // any wrapping: before it, the scope would be given the inner relation instead of the subquery
    // that bears the name.
    m_queryScope->AddTableSymbol(m_nodePtr->GetAsNamedRelationalExpr());
}

AETableNameBuilder::AETableNameBuilder(Support::SharedPtr<AEQueryScope> in_queryScope, bool in_hasCorrName)
    : m_queryScope(std::move(in_queryScope)), m_context(nullptr), m_hasCorrName(in_hasCorrName)
{
    if (m_queryScope.IsNull())
    {
        SETHROW_INVALID_ARG_IN(TABLE_NAME_SOURCE_PATH);
    }
    // Reads through the scope, so it has to wait for the null check above instead of standing in
    // the initializer list.
    m_context = m_queryScope->GetDataEngine().GetContext();
    TAVRO_ASSERT(m_context);
}

AETableNameBuilder::~AETableNameBuilder() = default;

void AETableNameBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    // The children are the qualifier and the table name; the qualifier in turn holds the catalog
    // and the schema.
    if (2 != in_node->GetChildCount())
    {
        SETHROW_INVALID_PT_IN(TABLE_NAME_SOURCE_PATH);
    }
    PSParseNode* qualifier = in_node->GetChild(0);
    const Support::tavro_wstring table = in_node->GetChild(1)->ToString();
    Support::tavro_wstring catalog;
    Support::tavro_wstring schema;
    bool isQualified = false;
    if (!IsNull(qualifier))
    {
        if (2 != qualifier->GetChildCount())
        {
            SETHROW_INVALID_PT_IN(TABLE_NAME_SOURCE_PATH);
        }
        GetIdentifier(qualifier->GetChild(0), catalog);
        GetIdentifier(qualifier->GetChild(1), schema);
        // The parser gives every name a qualifier node: only a written part
        // makes the name qualified.
        isQualified = !IsNull(qualifier->GetChild(0)) || !IsNull(qualifier->GetChild(1));
    }
    // Runs before the table is opened, so that the lookup uses the adjusted parts. The qualified
    // flag was taken from the parse nodes beforehand and therefore still tells what the statement
    // wrote, whatever the strings now hold.
    AEUtils::AdjustCatalogAndSchema(m_context, catalog, schema, true);
    Support::SharedPtr<DSIExtResultSet> opened =
        m_queryScope->GetDataEngine().OpenTable(catalog, schema, table, m_queryScope->GetTableOpenType());
    // The engine reports an unknown table by a null result, which is turned into an error here,
    // before an AETable is built on it.
    if (opened.IsNull())
    {
        SETHROW(SE_ERR_TABLE_OR_VIEW_NOT_FOUND,
                GetSchemaQualifiedNameForEntity(isQualified, catalog, schema, table, AEBuilderUtilities::GetCatalogSeparator(*m_context)));
    }
    m_nodePtr = Support::AutoPtr<AERelationalExpr>(new AETable(opened));
    // With a correlation name, AETableRefBuilder registers the table later under that name.
    // Entering it here as well would register the same relation twice.
    if (!m_hasCorrName)
    {
        TAVRO_ASSERT(m_nodePtr->IsNamed());
        m_queryScope->AddTableSymbol(m_nodePtr->GetAsNamedRelationalExpr());
    }
}

} // namespace SQLEngine
} // namespace Tavro
