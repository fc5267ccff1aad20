#include "SQLEngine/AEOptimizer/AEFilterOptimizer.h"

#include "SQLEngine/AEBuilder/AEQColumnName.h"
#include "SQLEngine/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AEManipulator/AETreeSearcher.h"
#include "SQLEngine/AETree/AENodeUtils.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Boolean/AEBooleanNodes.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/SENameConstants.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

namespace {

const char* const FILTER_OPTIMIZER_SOURCE_PATH = "AEOptimizer/AEFilterOptimizer";

bool IsOneOf(const AENode* in_node, std::initializer_list<AENodeType> in_types)
{
    for (AENodeType type : in_types)
    {
        if (type == in_node->GetNodeType())
        {
            return true;
        }
    }
    return false;
}

bool IsBooleanTrue(const AEBooleanExpr* in_expr)
{
    return AE_NT_BX_BOOLEANTRUE == in_expr->GetNodeType();
}

tavro_wstring MakeQualifiedName(const AENamedRelationalExpr& in_relation)
{
    AEQTableName name;
    in_relation.GetQTableName(name);
    const tavro_wstring& separator = Q_NAME_SEPARATOR.Get();
    return name.m_catalogName + separator + name.m_schemaName + separator + name.m_tableName;
}

// Joins lie below a relation only through relational children: those inside
// conditions and values stand under subqueries, which the searches skip.
bool CanHoldJoins(const AENode* in_node)
{
    return in_node->IsRelationalExpr();
}

// Where the tree manipulator can take a select out or convert the node
// below, checked here so that a shape it refuses is left as it stands.
bool CanRemoveSelectUnder(const AENode* in_parent)
{
    return IsOneOf(in_parent, {AE_NT_RX_CROSSJOIN, AE_NT_RX_EXCEPT, AE_NT_RX_INTERSECT, AE_NT_RX_JOIN, AE_NT_RX_UNION,
                               AE_NT_RX_AGGREGATE, AE_NT_RX_DISTINCT, AE_NT_RX_PROJECT, AE_NT_RX_SELECT});
}

bool CanConvertUnder(const AENode* in_parent)
{
    return (AE_NT_STMT_QUERY == in_parent->GetNodeType()) ||
           (!in_parent->IsStatement() && (IsUnaryRelationalExpr(in_parent) || IsBinaryRelationalExpr(in_parent)));
}

} // namespace

AEFilterOptimizer::AEFilterOptimizer(DSIExtDataEngineContext* in_context, DSIExtPassdownInformation* in_passdownInfo)
    : m_context(in_context),
      m_passdownInfo((nullptr == in_passdownInfo) ? &m_acceptingPassdownInfo : in_passdownInfo),
      m_subRoot(nullptr)
{
}

AEFilterOptimizer::~AEFilterOptimizer() = default;

const tavro_wstring& AEFilterOptimizer::QualifiedName(const AENamedRelationalExpr* in_relation)
{
    // A relation keeps its names through the pass; the searches ask for them
    // at every join of every filter.
    auto found = m_qualifiedNames.find(in_relation);
    if (m_qualifiedNames.end() == found)
    {
        found = m_qualifiedNames.emplace(in_relation, MakeQualifiedName(*in_relation)).first;
    }
    return found->second;
}

void AEFilterOptimizer::Optimize(AEStatement* io_node)
{
    TAVRO_ASSERT(io_node);
    m_subRoot = io_node;
    DoOptimize(io_node);
    PostProcessAET(io_node);
    m_subRoot = nullptr;
    m_qualifiedNames.clear();
}

void AEFilterOptimizer::DoOptimize(AENode* in_node)
{
    TAVRO_ASSERT(in_node);
    // Each change restarts the walk, since the tree below has moved; every
    // filter handled is marked, so the restarts end.
    bool isChanged = true;
    while (isChanged)
    {
        isChanged = false;
        for (AETreeWalker walker(in_node); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            if (IsSubQuery(node))
            {
                walker.SkipCurSubTree();
                OptimizeSubQuery(node);
                continue;
            }
            if (!node->IsBooleanExpr())
            {
                continue;
            }
            AEBooleanExpr* expr = node->GetAsBooleanExpr();
            if (expr->HasBeenOptimized() || IsBooleanTrue(expr))
            {
                walker.SkipCurSubTree();
            }
            else if (AETreeSearcher::FindNodeTypeInTree(AE_NT_VX_PROXYCOLUMN, expr))
            {
                // A value computed above (an aggregate, a grouped column)
                // exists only where the filter stands.
                SetFilterOptimized(expr);
            }
            else
            {
                PushDownFilter(expr, false);
                isChanged = true;
                break;
            }
        }
    }
}

void AEFilterOptimizer::OptimizeSubQuery(AENode* in_subQuery)
{
    if (0 == in_subQuery->GetChildCount())
    {
        return;
    }
    AENode* inner = in_subQuery->GetChild(0);
    TAVRO_ASSERT(inner);
    AENode* outerSubRoot = m_subRoot;
    m_subRoot = in_subQuery;
    DoOptimize(inner);
    m_subRoot = outerSubRoot;
}

void AEFilterOptimizer::PushDownFilter(AEBooleanExpr* in_filter, bool in_isOuterJoinCond)
{
    TAVRO_ASSERT(in_filter);
    const AENodeType type = in_filter->GetNodeType();
    if (AE_NT_BX_AND != type)
    {
        // The subqueries of the filter are optimized on their own before it
        // moves. An AND leaves that to its operands.
        for (AETreeWalker walker(in_filter); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            if (IsSubQuery(node))
            {
                walker.SkipCurSubTree();
                OptimizeSubQuery(node);
            }
        }
    }
    AENode* parent = in_filter->GetParent();
    if ((nullptr != parent) && IsOuterJoin(parent))
    {
        in_isOuterJoinCond = true;
    }
    else
    {
        AENode* holder = parent;
        while ((nullptr != holder) && holder->IsBooleanExpr())
        {
            holder = holder->GetParent();
        }
        // Inside CASE, a boolean value or a function argument the filter is
        // a value, not a condition on rows.
        if ((nullptr == holder) || !holder->IsRelationalExpr())
        {
            SetFilterOptimized(in_filter);
        }
    }
    if (in_filter->HasBeenOptimized())
    {
        return;
    }
    switch (type)
    {
    case AE_NT_BX_AND:
    {
        AEAnd* conjunction = in_filter->GetAsAnd();
        // Marks, bottom-up, every AND below whose operands are all placed,
        // so that a chain of placed filters costs one walk, not one per AND.
        if (MarkPlacedConjunction(conjunction))
        {
            break;
        }
        AEBooleanExpr* left = conjunction->GetLeftOperand();
        AEBooleanExpr* right = conjunction->GetRightOperand();
        // Moving the left operand may dissolve the AND; the right one lives on.
        PushDownFilter(left, in_isOuterJoinCond);
        PushDownFilter(right, in_isOuterJoinCond);
        break;
    }
    case AE_NT_BX_COMPARISON:
    case AE_NT_BX_LIKE:
    case AE_NT_BX_NULL:
        DoPushDownFilter(in_filter, in_isOuterJoinCond);
        break;
    case AE_NT_BX_OR:
    case AE_NT_BX_NOT:
        // Marked first: a filter equal to a join's condition is dropped on
        // the way and must not be touched after the move.
        SetFilterOptimized(in_filter);
        DoPushDownFilter(in_filter, in_isOuterJoinCond);
        break;
    case AE_NT_BX_IN:
        if (AE_NT_RX_SUBQUERY == in_filter->GetAsInPredicate()->GetRightOperand()->GetNodeType())
        {
            SetFilterOptimized(in_filter);
        }
        else
        {
            DoPushDownFilter(in_filter, in_isOuterJoinCond);
        }
        break;
    default:
        // EXISTS, quantified comparisons and kinds without a placement rule
        // stay; marked, so that the walk does not meet them again.
        SetFilterOptimized(in_filter);
        break;
    }
}

void AEFilterOptimizer::DoPushDownFilter(AEBooleanExpr* in_filter, bool in_isOuterJoinCond)
{
    TAVRO_ASSERT(m_subRoot);
    const NameSet names = ExtractRelExprsFromExpr(in_filter);
    AERelationalExpr* target = nullptr;
    bool isOwnJoinCond = in_isOuterJoinCond;
    for (AENode* scope = FilterScope(in_filter); nullptr != scope;)
    {
        scope = FindTarget(scope, names, isOwnJoinCond, target);
        // Below a join's input the filter is an ordinary one.
        isOwnJoinCond = false;
    }
    if (nullptr == target)
    {
        in_filter->SetHasBeenOptimized(true);
        return;
    }
    AETreeManipulator::PushDownFilter(m_passdownInfo, in_filter, target);
}

AERelationalExpr* AEFilterOptimizer::FindTarget(AENode* in_node, const NameSet& in_names, bool in_isOwnJoinCond,
                                                AERelationalExpr*& io_target)
{
    if (IsSubQuery(in_node) || !CanHoldJoins(in_node))
    {
        return nullptr;
    }
    if (IsJoin(in_node))
    {
        AERelationalExpr* join = in_node->GetAsRelationalExpr();
        PushdownInfo info{join, false, false, true, in_isOwnJoinCond, in_names};
        if (!ProcessJoinNode(info))
        {
            return nullptr;
        }
        if (!info.m_leftHit || info.m_pushLeft)
        {
            // Into one input: the search goes on there alone.
            AEBinaryRelationalExpr* binary = join->GetAsBinaryRelationalExpr();
            io_target = info.m_pushLeft ? binary->GetLeftOperand() : binary->GetRightOperand();
            return io_target;
        }
        // Both inputs named: the join itself, unless a join below holds all.
        io_target = join;
    }
    for (size_t index = 0; index < in_node->GetChildCount(); ++index)
    {
        AENode* child = in_node->GetChild(index);
        if (nullptr == child)
        {
            continue;
        }
        if (AERelationalExpr* input = FindTarget(child, in_names, in_isOwnJoinCond, io_target))
        {
            return input;
        }
    }
    return nullptr;
}

AENode* AEFilterOptimizer::FilterScope(AEBooleanExpr* in_filter) const
{
    AENode* node = in_filter->GetParent();
    while ((nullptr != node) && !node->IsRelationalExpr() && !IsSubQuery(node) && (node != m_subRoot))
    {
        node = node->GetParent();
    }
    return node;
}

bool AEFilterOptimizer::ProcessJoinNode(PushdownInfo& io_info)
{
    AERelationalExpr* node = io_info.m_joinNode;
    TAVRO_ASSERT(node);
    const AENodeType type = node->GetNodeType();
    if ((AE_NT_RX_JOIN != type) && (AE_NT_RX_CROSSJOIN != type))
    {
        SETHROW_INVALID_ARG_IN(FILTER_OPTIMIZER_SOURCE_PATH);
    }
    AEBinaryRelationalExpr* join = node->GetAsBinaryRelationalExpr();
    const AEJoinType joinType = (AE_NT_RX_JOIN == type) ? node->GetAsJoin()->GetJoinType() : AE_INNER_JOIN;
    const auto holdsAll = [this, &io_info](AERelationalExpr* in_input, bool& out_hit) {
        out_hit = FindRelationalExprsOfInterestInTree(in_input, io_info.m_names);
        return out_hit && io_info.m_names.empty();
    };
    switch (joinType)
    {
    case AE_INNER_JOIN:
        if (holdsAll(join->GetLeftOperand(), io_info.m_leftHit))
        {
            io_info.m_pushLeft = true;
            return true;
        }
        io_info.m_pushLeft = false;
        return holdsAll(join->GetRightOperand(), io_info.m_rightHit);
    case AE_LEFT_OUTER_JOIN:
    case AE_RIGHT_OUTER_JOIN:
    {
        // The preserved side takes ordinary filters; the join's own
        // condition may only narrow the side that is null-extended.
        const bool isLeftSide = ((AE_LEFT_OUTER_JOIN == joinType) != io_info.m_isOuterJoinCond);
        io_info.m_pushLeft = isLeftSide;
        if (isLeftSide)
        {
            return holdsAll(join->GetLeftOperand(), io_info.m_leftHit);
        }
        const bool holds = holdsAll(join->GetRightOperand(), io_info.m_rightHit);
        // Only the right input is a target here, never the join itself.
        io_info.m_leftHit = false;
        return holds;
    }
    default:
        return false;
    }
}

bool AEFilterOptimizer::FindRelationalExprsOfInterestInTree(AENode* in_input, NameSet& io_names)
{
    TAVRO_ASSERT(in_input);
    bool isFound = false;
    return FindNamesIn(in_input, io_names, isFound) || isFound;
}

bool AEFilterOptimizer::FindNamesIn(AENode* in_node, NameSet& io_names, bool& io_isFound)
{
    if (!CanHoldJoins(in_node))
    {
        return false;
    }
    AERelationalExpr* relation = in_node->GetAsRelationalExpr();
    if (relation->IsNamed())
    {
        io_isFound = (0 != io_names.erase(&QualifiedName(relation->GetAsNamedRelationalExpr()))) || io_isFound;
        if (io_names.empty())
        {
            return true;
        }
    }
    if (IsSubQuery(in_node))
    {
        return false;
    }
    for (size_t index = 0; index < in_node->GetChildCount(); ++index)
    {
        AENode* child = in_node->GetChild(index);
        if ((nullptr != child) && FindNamesIn(child, io_names, io_isFound))
        {
            return true;
        }
    }
    return false;
}

AEFilterOptimizer::NameSet AEFilterOptimizer::ExtractRelExprsFromExpr(AEBooleanExpr* in_filter)
{
    NameSet names;
    for (AETreeWalker walker(in_filter); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (AE_NT_VX_COLUMN == node->GetNodeType())
        {
            AEColumn* column = node->GetAsValueExpr()->GetAsColumn();
            if (column->HasNamedRelation())
            {
                names.insert(&QualifiedName(column->GetNamedRelationalExpr()));
            }
        }
    }
    return names;
}

bool AEFilterOptimizer::MarkPlacedConjunction(AEBooleanExpr* in_expr)
{
    if (in_expr->HasBeenOptimized())
    {
        return true;
    }
    if (AE_NT_BX_AND != in_expr->GetNodeType())
    {
        return false;
    }
    AEAnd* conjunction = in_expr->GetAsAnd();
    AEBooleanExpr* left = conjunction->GetLeftOperand();
    AEBooleanExpr* right = conjunction->GetRightOperand();
    // A clause not placed answers at once, before the chain beside it is
    // walked: a long chain is asked at each of its ANDs.
    const auto isUnplacedClause = [](const AEBooleanExpr* in_operand) {
        return (AE_NT_BX_AND != in_operand->GetNodeType()) && !in_operand->HasBeenOptimized();
    };
    if (isUnplacedClause(left) || isUnplacedClause(right) || !MarkPlacedConjunction(left) ||
        !MarkPlacedConjunction(right))
    {
        return false;
    }
    conjunction->SetHasBeenOptimized(true);
    return true;
}

void AEFilterOptimizer::SetFilterOptimized(AEBooleanExpr* in_filter)
{
    // A stack of its own: a long conjunction nests deeply.
    std::vector<AEBooleanExpr*> pending{in_filter};
    while (!pending.empty())
    {
        AEBooleanExpr* expr = pending.back();
        pending.pop_back();
        const AENodeType type = expr->GetNodeType();
        if ((AE_NT_BX_AND == type) || (AE_NT_BX_OR == type))
        {
            pending.push_back(expr->GetAsBinaryBooleanExpr()->GetLeftOperand());
            pending.push_back(expr->GetAsBinaryBooleanExpr()->GetRightOperand());
        }
        else if (AE_NT_BX_NOT == type)
        {
            pending.push_back(expr->GetAsNot()->GetOperand());
        }
        expr->SetHasBeenOptimized(true);
    }
}

void AEFilterOptimizer::PostProcessAET(AEStatement* io_statement)
{
    TAVRO_ASSERT(io_statement);
    bool isChanged = true;
    while (isChanged)
    {
        isChanged = false;
        for (AETreeWalker walker(io_statement); walker.HasMore();)
        {
            if (PostProcessNode(walker.GetNext()))
            {
                isChanged = true;
                break;
            }
        }
    }
}

bool AEFilterOptimizer::PostProcessNode(AENode* in_node)
{
    const AENodeType type = in_node->GetNodeType();
    AENode* parent = in_node->GetParent();
    if ((nullptr == parent) || ((AE_NT_RX_JOIN != type) && (AE_NT_RX_SELECT != type)))
    {
        return false;
    }
    AERelationalExpr* relation = in_node->GetAsRelationalExpr();
    if (AE_NT_RX_JOIN == type)
    {
        AEJoin* join = relation->GetAsJoin();
        if ((AE_INNER_JOIN == join->GetJoinType()) && IsBooleanTrue(join->GetJoinCond()) && CanConvertUnder(parent))
        {
            AETreeManipulator::ConvertJoinToCrossJoin(join);
            return true;
        }
        return false;
    }
    AESelect* select = relation->GetAsSelect();
    if (IsBooleanTrue(select->GetSelectCond()))
    {
        if (CanRemoveSelectUnder(parent))
        {
            AETreeManipulator::RemoveSelectNode(select);
            return true;
        }
        return false;
    }
    if ((AE_NT_RX_CROSSJOIN == select->GetOperand()->GetNodeType()) && CanConvertUnder(parent))
    {
        AETreeManipulator::ConvertCrossJoinToJoin(select->GetOperand(), select);
        return true;
    }
    return false;
}

} // namespace SQLEngine
} // namespace Tavro
