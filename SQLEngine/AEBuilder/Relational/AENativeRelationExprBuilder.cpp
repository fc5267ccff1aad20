/*
 * Builds an AENativeRelationalExpr for a query text that is passed on to the data engine. The
 * parse node carries the text, an optional passing clause and an optional list of column
 * definitions. The passing clause yields three results that belong together, the argument values,
 * their metadata and their names; the names go to the engine when it creates the result set, and
 * the metadata is then given to that result set to describe. Declared columns are checked for
 * duplicate names as they are collected, and the one node takes all these parts.
 */
#include "SQLEngine/AEBuilder/Relational/AENativeRelationExprBuilder.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/AEBuilder/AEBuilderUtilities.h"
#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Relational/AENativeRelationalExpr.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtNativeResultSet.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "Support/AttributeData.h"

#include <sqlext.h>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::tavro_wstring;

namespace {

const char* const SOURCE_PATH = "AEBuilder/Relational/AENativeRelationExprBuilder";

// Yields true just for SQL_IC_SENSITIVE; an absent property or another setting makes names compare
// without regard to case.
bool IsCaseSensitive(DSIExtDataEngineContext& in_context, DSI::DSIConnPropertyKey in_key)
{
    const Support::AttributeData* value = in_context.GetProperty(in_key);
    return value && (SQL_IC_SENSITIVE == value->GetUInt16Value());
}

const tavro_wstring& NameOf(DSI::IColumn& in_column)
{
    return in_column.GetColumnMetadata()->m_name;
}

} // namespace

AENativeRelationExprBuilder::AENativeRelationExprBuilder(Support::SharedPtr<AEQueryScope> in_queryScope)
    : m_queryScope(std::move(in_queryScope))
{
}

AENativeRelationExprBuilder::~AENativeRelationExprBuilder() = default;

void AENativeRelationExprBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node && (PS_NT_NATIVE_QUERY == in_node->GetNonTerminalType()));
    BuildNativeQuery(in_node);
    TAVRO_ASSERT(!m_nodePtr.IsNull());
}

void AENativeRelationExprBuilder::BuildNativeQuery(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node && (PS_NT_NATIVE_QUERY == in_node->GetNonTerminalType()));
    AE_REQUIRE_SHAPE(in_node, 3, 1, SOURCE_PATH);
    PSParseNode* text = in_node->GetChild(0);
    // The query has to be a literal; an identifier or expression in its place is an invalid parse
    // tree.
    if (PS_DT_LITERAL != text->GetDataType())
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    tavro_wstring query;
    GetIdentifier(text, query);

    AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
    PSParseNode* definitions = in_node->GetChild(2);
    // An empty column set in the finished node means that no columns were declared, as
    // BuildDeclaredColumns refuses an empty list.
    if (!IsNull(definitions))
    {
        BuildDeclaredColumns(definitions, *columns);
    }

    AutoPtr<AEValueList> values(new AEValueList());
    Support::AutoVector<Support::SqlTypeMetadata> metadata;
    std::vector<tavro_wstring> names;
    PSParseNode* passing = in_node->GetChild(1);
    if (!IsNull(passing))
    {
        AEBuilderUtilities::BuildNativePassingClause(*passing, m_queryScope, *values, metadata, names);
    }

    Support::SharedPtr<DSIExtNativeResultSet> resultSet =
        m_queryScope->GetDataEngine().CreateNativeResultSet(query, names);
    // The null check comes after DescribeParameters has worked on the same list; run earlier, it
    // would judge metadata the result set had not yet described.
    resultSet->DescribeParameters(metadata, true);
    AEUtils::CheckNativeParameterForNullMetadata(metadata);
    m_nodePtr = AutoPtr<AERelationalExpr>(
        new AENativeRelationalExpr(resultSet, std::move(values), metadata, names, std::move(columns)));
}

void AENativeRelationExprBuilder::BuildDeclaredColumns(PSParseNode* in_definitions,
                                                       DSI::DSIResultSetColumns& io_columns)
{
    if (!IsOfKind(in_definitions, PS_NT_COLUMN_DEFINITION_LIST))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    TAVRO_ASSERT(!m_queryScope.IsNull());
    DSIExtDataEngineContext& context = *m_queryScope->GetDataEngine().GetContext();
    const bool isUnquotedSensitive = IsCaseSensitive(context, DSI::DSI_CONN_IDENTIFIER_CASE);
    const bool isQuotedSensitive = IsCaseSensitive(context, DSI::DSI_CONN_QUOTED_IDENTIFIER_CASE);
    for (size_t index = 0; index < in_definitions->GetChildCount(); ++index)
    {
        PSParseNode* definition = in_definitions->GetChild(index);
        AutoPtr<DSI::IColumn> column(AEBuilderUtilities::CreateColumn(definition, *m_queryScope).Detach());
        // Only the new column's quoting decides how its name is compared.
        PSParseNode* nameNode = definition->GetChild(0);
        // Example with quoted names sensitive and unquoted ones not: abc followed by "ABC" passes,
        // since the quoted newcomer is compared exactly, while "ABC" followed by abc is a
        // duplicate. A null name node counts as unquoted.
        const bool isSensitive = (!IsNull(nameNode) && nameNode->IsQuoted()) ? isQuotedSensitive : isUnquotedSensitive;
        const tavro_wstring& name = NameOf(*column);
        // The new column is compared before it is added, so it never meets itself; the third
        // column is checked against columns 0 and 1.
        for (uint16_t earlier = 0; earlier < io_columns.GetColumnCount(); ++earlier)
        {
            if (name.IsEqual(NameOf(*io_columns.GetColumn(earlier)), isSensitive))
            {
                SETHROW(SE_ERR_NON_UNIQUE_COL_REF, name);
            }
        }
        io_columns.AddColumn(std::move(column));
    }
    if (0 == io_columns.GetColumnCount())
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
}

} // namespace SQLEngine
} // namespace Tavro
