#include "SQLEngine/AEOptimizer/AEReorderer.h"

#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

#include <algorithm>
#include <string>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::tavro_wstring;

namespace {

tavro_wstring TableName(const AENamedRelationalExpr* in_relation)
{
    tavro_wstring name;
    in_relation->GetTableName(name);
    return name;
}

// The relation of the first value of a comparison side, when that value is
// a column; else null.
AENamedRelationalExpr* ColumnRelation(AEValueList* in_side)
{
    TAVRO_ASSERT(in_side && (0 < in_side->GetChildCount()));
    AENode* value = in_side->GetChild(0);
    TAVRO_ASSERT(value);
    if (AE_NT_VX_COLUMN != value->GetNodeType())
    {
        return nullptr;
    }
    AEColumn* column = value->GetAsValueExpr()->GetAsColumn();
    TAVRO_ASSERT(column->HasNamedRelation() && column->GetNamedRelationalExpr());
    return column->GetNamedRelationalExpr();
}

bool Contains(const std::vector<AENamedRelationalExpr*>& in_relations, const AENamedRelationalExpr* in_relation)
{
    return in_relations.end() != std::find(in_relations.begin(), in_relations.end(), in_relation);
}

// A relation's slot in a cross join.
struct Position
{
    AECrossJoin* m_parent;
    bool m_isLeft;
};

} // namespace

bool AEReorderer::RelExprPairComp::operator()(const RelExprPair& in_left, const RelExprPair& in_right) const
{
    const tavro_wstring leftFirst = TableName(in_left.first);
    const tavro_wstring rightFirst = TableName(in_right.first);
    if (leftFirst != rightFirst)
    {
        return leftFirst < rightFirst;
    }
    return TableName(in_left.second) < TableName(in_right.second);
}

AEReorderer::AEReorderer(DSIExtDataEngineContext* in_deContext) : m_deContext(in_deContext)
{
    TAVRO_ASSERT(in_deContext);
}

AEReorderer::~AEReorderer() = default;

void AEReorderer::Optimize(AEStatement* io_node)
{
    TAVRO_ASSERT(io_node);
    // Gathered first: reordering moves relations under the walk.
    std::vector<AESelect*> selects;
    for (AETreeWalker walker(io_node); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (AE_NT_RX_SELECT == node->GetNodeType())
        {
            selects.push_back(node->GetAsRelationalExpr()->GetAsSelect());
        }
    }
    for (AESelect* select : selects)
    {
        ReorderExpressions(select);
    }
}

void AEReorderer::ReorderExpressions(AESelect* in_select)
{
    AERelationalExpr* operand = in_select->GetOperand();
    TAVRO_ASSERT(operand);
    if (AE_NT_RX_CROSSJOIN != operand->GetNodeType())
    {
        return;
    }
    AECrossJoin* crossJoin = operand->GetAsCrossJoin();
    TAVRO_ASSERT(crossJoin->GetLeftOperand() && crossJoin->GetRightOperand());
    // Two relations have one order only.
    if ((AE_NT_RX_CROSSJOIN != crossJoin->GetLeftOperand()->GetNodeType()) &&
        (AE_NT_RX_CROSSJOIN != crossJoin->GetRightOperand()->GetNodeType()))
    {
        return;
    }
    ConditionSet conditions = ConditionsOnRelExpr(in_select);
    TAVRO_TRACE(3, "RELATIONAL EXPRESSION CONDITIONS: %s", ConditionsText(conditions).c_str());
    const RelExprOrder oldOrder = BuildRelExprOrder(crossJoin);
    for (auto it = conditions.begin(); it != conditions.end();)
    {
        it = (Contains(oldOrder, it->first) && Contains(oldOrder, it->second)) ? std::next(it) : conditions.erase(it);
    }
    TAVRO_TRACE(3, "FILTERED RELATIONAL EXPRESSION CONDITIONS: %s", ConditionsText(conditions).c_str());
    const RelExprOrder newOrder = NewOrder(conditions, oldOrder);
    TAVRO_TRACE(3, "ORIGINAL RELATIONAL EPXRESSION ORDER: (%s)", OrderText(oldOrder).c_str());
    TAVRO_TRACE(3, "NEW RELATIONAL EPXRESSION ORDER: (%s)", OrderText(newOrder).c_str());
    if (newOrder != oldOrder)
    {
        Reorder(oldOrder, newOrder);
    }
}

AEReorderer::ConditionSet AEReorderer::ConditionsOnRelExpr(AESelect* in_select)
{
    ConditionSet conditions;
    AEBooleanExpr* condition = in_select->GetSelectCond();
    TAVRO_ASSERT(condition);
    for (AETreeWalker walker(condition); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (!node->IsBooleanExpr())
        {
            walker.SkipCurSubTree();
            continue;
        }
        if (AE_NT_BX_COMPARISON != node->GetNodeType())
        {
            continue;
        }
        AEComparison* comparison = node->GetAsBooleanExpr()->GetAsComparison();
        AENamedRelationalExpr* left = ColumnRelation(comparison->GetLeftOperand());
        AENamedRelationalExpr* right = ColumnRelation(comparison->GetRightOperand());
        if ((nullptr == left) || (nullptr == right) || (left == right))
        {
            continue;
        }
        conditions.insert((TableName(right) < TableName(left)) ? RelExprPair(right, left) : RelExprPair(left, right));
    }
    return conditions;
}

AEReorderer::RelExprOrder AEReorderer::BuildRelExprOrder(AENode* in_crossJoin)
{
    RelExprOrder order;
    for (AETreeWalker walker(in_crossJoin); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (!node->IsRelationalExpr())
        {
            break;
        }
        AERelationalExpr* relation = node->GetAsRelationalExpr();
        if (relation->IsNamed())
        {
            order.push_back(relation->GetAsNamedRelationalExpr());
        }
        else if (AE_NT_RX_CROSSJOIN != node->GetNodeType())
        {
            break;
        }
    }
    return order;
}

AEReorderer::RelExprOrder AEReorderer::NewOrder(ConditionSet& io_conditions, const RelExprOrder& in_oldOrder)
{
    RelExprOrder placed;
    // Per placed relation: its position and the size of its group.
    std::vector<std::pair<size_t, size_t>> groups;
    while (!io_conditions.empty())
    {
        const size_t groupStart = placed.size();
        placed.push_back(io_conditions.begin()->first);
        placed.push_back(io_conditions.begin()->second);
        io_conditions.erase(io_conditions.begin());
        bool isChanged = true;
        while (isChanged)
        {
            isChanged = false;
            for (auto it = io_conditions.begin(); it != io_conditions.end();)
            {
                const bool isFirstPlaced = Contains(placed, it->first);
                const bool isSecondPlaced = Contains(placed, it->second);
                if (isFirstPlaced != isSecondPlaced)
                {
                    placed.push_back(isFirstPlaced ? it->second : it->first);
                }
                if (isFirstPlaced || isSecondPlaced)
                {
                    it = io_conditions.erase(it);
                    isChanged = true;
                }
                else
                {
                    ++it;
                }
            }
        }
        for (size_t index = groupStart; index < placed.size(); ++index)
        {
            groups.emplace_back(index, placed.size() - groupStart);
        }
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const std::pair<size_t, size_t>& in_a, const std::pair<size_t, size_t>& in_b) {
                         return in_a.second > in_b.second;
                     });
    TAVRO_ASSERT(placed.size() == groups.size());
    RelExprOrder order;
    for (const std::pair<size_t, size_t>& entry : groups)
    {
        order.push_back(placed[entry.first]);
    }
    for (AENamedRelationalExpr* relation : in_oldOrder)
    {
        if (!Contains(placed, relation))
        {
            order.push_back(relation);
        }
    }
    return order;
}

void AEReorderer::Reorder(const RelExprOrder& in_oldOrder, const RelExprOrder& in_newOrder)
{
    std::vector<Position> positions;
    for (AENamedRelationalExpr* relation : in_oldOrder)
    {
        AENode* parent = relation->GetParent();
        TAVRO_ASSERT(parent && (AE_NT_RX_CROSSJOIN == parent->GetNodeType()));
        AECrossJoin* crossJoin = parent->GetAsRelationalExpr()->GetAsCrossJoin();
        positions.push_back({crossJoin, crossJoin->GetLeftOperand() == relation});
    }
    std::vector<AutoPtr<AERelationalExpr>> taken;
    for (AENamedRelationalExpr* relation : in_newOrder)
    {
        AECrossJoin* crossJoin = relation->GetParent()->GetAsRelationalExpr()->GetAsCrossJoin();
        taken.push_back((crossJoin->GetLeftOperand() == relation) ? crossJoin->TakeLeftOperand()
                                                                  : crossJoin->TakeRightOperand());
    }
    TAVRO_ASSERT(taken.size() == positions.size());
    for (size_t index = 0; index < taken.size(); ++index)
    {
        if (positions[index].m_isLeft)
        {
            positions[index].m_parent->SetLeftOperand(std::move(taken[index]));
        }
        else
        {
            positions[index].m_parent->SetRightOperand(std::move(taken[index]));
        }
    }
}

std::string AEReorderer::ConditionsText(const ConditionSet& in_conditions)
{
    std::string text;
    for (const RelExprPair& pair : in_conditions)
    {
        text += " (" + TableName(pair.first).GetAsUTF8() + "," + TableName(pair.second).GetAsUTF8() + ") ";
    }
    return text;
}

std::string AEReorderer::OrderText(const RelExprOrder& in_order)
{
    std::string text;
    for (const AENamedRelationalExpr* relation : in_order)
    {
        text += TableName(relation).GetAsUTF8() + " ->";
    }
    return text;
}

} // namespace SQLEngine
} // namespace Tavro
