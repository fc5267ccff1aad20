#include "SQLEngine/AETree/Relational/AERelationalExpr.h"

#include "SQLEngine/AEBuilder/AEQColumnName.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <algorithm>
#include <limits>
#include <string>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "AETree/Relational/AERelationalExpr";

// Conditions, value lists and values are not descended into: the relations
// inside them are reached through their own holders.
template <class Action>
void ForEachRelationalChild(AENode& in_node, Action in_action)
{
    const size_t count = in_node.GetChildCount();
    for (size_t index = 0; index < count; ++index)
    {
        AENode* child = in_node.GetChild(index);
        if ((nullptr != child) && child->IsRelationalExpr())
        {
            in_action(*child->GetAsRelationalExpr());
        }
    }
}

} // namespace

AERelationalExpr::AERelationalExpr()
    : m_indexes(false), m_canUseCache(false), m_materializedExpr(nullptr), m_origin(nullptr), m_isOuterJoinExpr(false)
{
}

AERelationalExpr::AERelationalExpr(const AERelationalExpr& in_other)
    : AEQueryOperation(in_other),
      m_indexes(false),
      m_canUseCache(in_other.m_canUseCache),
      m_materializedExpr(nullptr),
      m_origin(const_cast<AERelationalExpr*>(&in_other)),
      m_isOuterJoinExpr(in_other.m_isOuterJoinExpr)
{
}

AERelationalExpr::~AERelationalExpr()
{
    // A column may unregister while being told, so tell a copy of the list.
    std::vector<AEColumn*> columns;
    columns.swap(m_referencedColumns);
    for (AEColumn* column : columns)
    {
        column->NotifyNamedRelationDestroyed(this);
    }
}

#define AE_DEFINE_RELATIONAL_DOWNCAST(Class, Operation)  \
    Class* AERelationalExpr::Operation()                 \
    {                                                    \
        SETHROW_INVALID_OPR_IN(#Operation, SOURCE_PATH); \
    }                                                    \
    const Class* AERelationalExpr::Operation() const     \
    {                                                    \
        SETHROW_INVALID_OPR_IN(#Operation, SOURCE_PATH); \
    }
AE_RELATIONAL_EXPR_DOWNCASTS(AE_DEFINE_RELATIONAL_DOWNCAST)
#undef AE_DEFINE_RELATIONAL_DOWNCAST

void AERelationalExpr::CheckColumnCount(size_t in_count)
{
    constexpr size_t MAX_COLUMN_COUNT = std::numeric_limits<uint16_t>::max();
    if (MAX_COLUMN_COUNT < in_count)
    {
        SETHROW(SE_ERR_MAX_COLUMNS_IN_SELECT_EXCEEDED, std::to_string(MAX_COLUMN_COUNT));
    }
}

void AERelationalExpr::SetIsOuterJoinExpr(bool in_isOuterJoinExpr)
{
    m_isOuterJoinExpr = in_isOuterJoinExpr;
}

bool AERelationalExpr::IsOuterJoinExpr() const
{
    return m_isOuterJoinExpr;
}

void AERelationalExpr::EvaluateUseCaching() {}

const IIndexMetadataList& AERelationalExpr::GetIndexes() const
{
    return m_indexes;
}

void AERelationalExpr::SetCanUseCache(bool in_canUseCache)
{
    m_canUseCache = in_canUseCache;
    ForEachRelationalChild(*this,
                           [in_canUseCache](AERelationalExpr& io_child) { io_child.SetCanUseCache(in_canUseCache); });
}

const std::vector<AEColumn*>& AERelationalExpr::GetReferencedColumns() const
{
    return m_referencedColumns;
}

void AERelationalExpr::ReserveReferencedColumns(size_t in_count)
{
    m_referencedColumns.reserve(m_referencedColumns.size() + in_count);
}

void AERelationalExpr::AddReferencedColumn(AEColumn* in_column)
{
    TAVRO_ASSERT(in_column);
    m_referencedColumns.push_back(in_column);
}

// A column is listed once. The search starts from the newest entry: columns
// mostly leave in the reverse order of their arrival (a tree is destroyed
// from its last child), and a clone's columns, re-pointed to the copied
// relations, are the newest on the source's list.
void AERelationalExpr::RemoveReferencedColumn(AEColumn* in_column)
{
    if (!m_referencedColumns.empty() && (m_referencedColumns.back() == in_column))
    {
        m_referencedColumns.pop_back();
        return;
    }
    const auto found = std::find(m_referencedColumns.rbegin(), m_referencedColumns.rend(), in_column);
    if (found != m_referencedColumns.rend())
    {
        m_referencedColumns.erase(std::next(found).base());
    }
}

void AERelationalExpr::UpdateReferencedColumns(ETRelationalExpr* in_relation)
{
    for (AEColumn* column : m_referencedColumns)
    {
        column->SetMaterializedRelationalExpr(in_relation);
    }
    ForEachRelationalChild(
        *this, [in_relation](AERelationalExpr& io_child) { io_child.UpdateReferencedColumns(in_relation); });
}

bool AERelationalExpr::FindQColumn(const AEQColumnName&, bool, bool, AEColumnInfo&)
{
    return false;
}

} // namespace SQLEngine
} // namespace Tavro
