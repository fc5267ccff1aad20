#include "driver/SQLizer/SQLizerQueryScope.h"

#include "driver/SQLizer/SQLizerQueryScopeManager.h"

#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/AEBuilder/AEQColumnName.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEUnaryValues.h"

#include <algorithm>

namespace Tavro {
namespace SQLizer {

using namespace SQLEngine;

namespace {

// The name under which a derived column is found by a reference from the
// enclosing query: a rename's alias, a column's own name, else the name of
// its column metadata.
Support::tavro_wstring ExportedName(AEValueExpr& in_column)
{
    Support::tavro_wstring name;
    switch (in_column.GetNodeType())
    {
    case AE_NT_VX_RENAME:
        in_column.GetName(name);
        return name;
    case AE_NT_VX_COLUMN:
    {
        AEQColumnName qualified;
        in_column.GetQColName(qualified);
        return qualified.m_columnName;
    }
    default:
        return in_column.GetColumnMetadata()->m_name;
    }
}

} // namespace

SQLizerQueryScope::SQLizerQueryScope(SQLizerQueryScopeManager* in_manager, SQLizerQueryScope* in_parent)
    : m_syntheticSelectList(&in_manager->GetNodeIndex()),
      m_joinsWithConditionInWhere(&in_manager->GetNodeIndex()),
      m_tableReferences(&in_manager->GetNodeIndex()),
      m_derivedColumns(&in_manager->GetNodeIndex()),
      m_manager(in_manager),
      m_parent(in_parent),
      m_firstNodeVisited(nullptr),
      m_hasTop(false),
      m_hasDistinct(false),
      m_hasOrderBy(false),
      m_hasGroupBy(false),
      m_hasHaving(false),
      m_hasWhere(false),
      m_hasProjection(false),
      m_isJoinCondsWrittenInWhere(false)
{
}

SQLizerQueryScope::~SQLizerQueryScope() = default;

void SQLizerQueryScope::AddChildQueryScope(SQLizerQueryScope* in_child)
{
    if (m_children.end() == std::find(m_children.begin(), m_children.end(), in_child))
    {
        m_children.push_back(in_child);
    }
}

void SQLizerQueryScope::AddDerivedColumn(AEValueExpr* in_column)
{
    m_derivedColumns.insert(in_column);
}

void SQLizerQueryScope::AddProperty(SQLizerProperty in_property)
{
    m_properties.insert(in_property);
}

void SQLizerQueryScope::AddTableReference(AENode* in_reference)
{
    m_tableReferences.insert(in_reference);
}

void SQLizerQueryScope::AddToSyntheticSelectList(AENode* in_column)
{
    m_syntheticSelectList.insert(in_column);
}

void SQLizerQueryScope::SetToGenerateJoinCondInWhereClause(AEJoin* in_join)
{
    m_joinsWithConditionInWhere.insert(in_join);
}

bool SQLizerQueryScope::IsGenerateJoinCondInWhereClause(AEJoin* in_join) const
{
    return 0 != m_joinsWithConditionInWhere.count(in_join);
}

AEValueExpr* SQLizerQueryScope::FindReferencedColumn(AEColumn* in_column) const
{
    AEQColumnName name;
    in_column->GetQColName(name);
    for (AEValueExpr* derived : m_derivedColumns)
    {
        if (ExportedName(*derived) == name.m_columnName)
        {
            return derived;
        }
    }
    return nullptr;
}

SQLizerSyntheticQueryScope::SQLizerSyntheticQueryScope(SQLizerQueryScopeManager* in_manager,
                                                       SQLizerQueryScope* in_parent, AENode* in_rootNode,
                                                       const std::string& in_corrName, bool in_isParenAroundScope,
                                                       bool in_isParenAroundTableReferences)
    : SQLizerQueryScope(in_manager, in_parent),
      m_rootNode(in_rootNode),
      m_corrName(in_corrName),
      m_isDistinctInParent(false),
      m_isParenAroundScope(in_isParenAroundScope),
      m_isParenAroundTableReferences(in_isParenAroundTableReferences)
{
}

} // namespace SQLizer
} // namespace Tavro
