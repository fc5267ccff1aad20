/*
 * Gives the materializers shared helpers that work on the statement tree and the execution tree
 * together. Some compare SQL types and put a conversion node above an expression or relation whose
 * type differs. Others split filters into conjuncts and pass them, and in part the requested
 * order, below projections and subqueries, rewriting a filter where it names subquery columns. The
 * rest re-point columns and proxies at relations, with GetColumnOffset placing a joined relation's
 * columns in the row of the join. No state is kept here between calls; results go to objects the
 * caller passes in or that are reached through them.
 */
#include "SQLEngine/Materializer/ETMaterializerUtils.h"

#include "SQLEngine/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AEManipulator/AETreeSearcher.h"
#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AEBinaryRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AENamedUnaryRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExtProcedure.h"
#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/ETree/Boolean/ETOr.h"
#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/ETConvertFactory.h"
#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/Materializer/ETPushDownContainer.h"
#include "SQLEngine/Materializer/ETPushDownFilter.h"
#include "SQLEngine/Materializer/IPushDownContainer.h"
#include "SQLEngine/Materializer/IPushDownFilter.h"
#include "SQLEngine/Materializer/IPushDownSort.h"
#include "SQLEngine/SESqlEngineException.h"
#include "DSI/DSIParameterType.h"
#include "DSI/IColumn.h"
#include "Support/NumberCast.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <algorithm>
#include <map>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "Materializer/ETMaterializerUtils";

// A filter rewritten for the inside of a subquery: the copy is what the
// subquery sees, the mark goes to the filter that was offered, so that the
// step that offered it does not evaluate it again.
class PushDownFilterWrapper : public IPushDownFilter
{
public:
    // The wrapper owns the rewritten copy but not the offered filter, which must therefore outlive
    // it.
    PushDownFilterWrapper(IPushDownFilter* in_filter, Support::AutoPtr<AEBooleanExpr> in_newFilter)
        : m_filter(in_filter), m_newFilter(std::move(in_newFilter))
    {
    }

    AEBooleanExpr* GetFilter() override { return m_newFilter.Get(); }
    // Mark and query both go to the offered filter, so the two can't disagree on whether it was
    // taken.
    void SetIsPushedDown() override { m_filter->SetIsPushedDown(); }
    bool WasPushedDown() override { return m_filter->WasPushedDown(); }

private:
    IPushDownFilter* m_filter;
    Support::AutoPtr<AEBooleanExpr> m_newFilter;
};

// A deep copy whose references to relations copied with it are re-bound to
// the copies; references to relations outside stay.
Support::AutoPtr<AENode> CloneSubtree(AENode* in_subtree)
{
    TAVRO_ASSERT(in_subtree);
    TAVRO_ASSERT(!in_subtree->IsStatement());
    Support::AutoPtr<AENode> copy = in_subtree->Clone();
    // Two passes are needed, because the walk may meet a reference before the relation it names.
    // The first maps each original relation to its copy, the second re-points the references. In x
    // IN (SELECT T.a FROM T), T.a must name the copied T, while x goes on naming its relation
    // outside the copy.
    std::map<AERelationalExpr*, AERelationalExpr*> copies;
    for (AETreeWalker walker(copy.Get()); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (node->IsRelationalExpr())
        {
            AERelationalExpr* relation = node->GetAsRelationalExpr();
            if (nullptr != relation->GetOrigin())
            {
                copies[relation->GetOrigin()] = relation;
            }
        }
    }
    // Without a relation in the subtree, as in a = 5, no reference can point inside it, and the
    // second walk is saved.
    if (copies.empty())
    {
        return copy;
    }
    for (AETreeWalker walker(copy.Get()); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (AE_NT_VX_PROXYCOLUMN == node->GetNodeType())
        {
            AEProxyColumn* proxy = node->GetAsValueExpr()->GetAsProxyColumn();
            auto found = copies.find(proxy->GetRelationalExpr());
            if (copies.end() != found)
            {
                proxy->SetRelationalExpr(found->second);
            }
        }
        else if (AE_NT_VX_COLUMN == node->GetNodeType())
        {
            AEColumn* column = node->GetAsValueExpr()->GetAsColumn();
            AERelationalExpr* named = column->GetNamedRelationalExpr();
            // A column that names no relation gives null here, which is never a key of the map
            // because null origins were left out above.
            auto found = copies.find(named);
            if ((nullptr != named) && (copies.end() != found))
            {
                column->SetNamedRelationalExpr(found->second->GetAsNamedRelationalExpr());
            }
        }
    }
    return copy;
}

// The first column of the tree that names the relation, or null.
AEColumn* FindColumnOf(AENode* in_root, const AERelationalExpr* in_relation)
{
    // Relations are compared by address, so two nodes for the same table count as different
    // relations.
    for (AETreeWalker walker(in_root); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (AE_NT_VX_COLUMN == node->GetNodeType())
        {
            AEColumn* column = node->GetAsValueExpr()->GetAsColumn();
            if (column->GetNamedRelationalExpr() == in_relation)
            {
                return column;
            }
        }
    }
    return nullptr;
}

// The filter's expression with every column of the subquery replaced by a
// copy of the projected expression it names. The replaced columns stay
// with the statement, which other nodes of the tree may still reach.
Support::AutoPtr<AEBooleanExpr> RewriteOverProjection(AEStatement* in_statement, IPushDownFilter& in_filter,
                                                      AESubQuery* in_subquery, AEProject* in_project)
{
    TAVRO_ASSERT(in_statement);
    Support::AutoPtr<AENode> copy = CloneSubtree(in_filter.GetFilter());
    // Detach hands the copy to a pointer of the boolean type without a second owner. Only value
    // expressions below the root are replaced later, so this root stays the same node.
    Support::AutoPtr<AEBooleanExpr> rewritten(copy.Detach()->GetAsBooleanExpr());
    AEValueList* projection = in_project->GetProjectionList();
    // The search starts again from the root after each replacement, since the tree has just
    // changed. Over SELECT a + b, c a filter "column 0 > 5 AND column 1 = 2" becomes a + b > 5 AND
    // c = 2 after two rounds. The loop ends as long as the projected expressions do not name the
    // subquery itself.
    while (AEColumn* column = FindColumnOf(rewritten.Get(), in_subquery))
    {
        // A fresh clone is made for each column, since a filter may use the same column several
        // times and the projection keeps its own nodes. The column number serves as the zero-based
        // index into the projection list.
        Support::AutoPtr<AENode> projected = CloneSubtree(projection->GetChild(column->GetColumnNum()));
        Support::AutoPtr<AEValueExpr> replacement(projected.Detach()->GetAsValueExpr());
        in_statement->CacheValueExpr(AETreeManipulator::ReplaceValueExpr(column, std::move(replacement)));
    }
    return rewritten;
}

// The operand a filter or sort reaches below the nodes that only thin out
// or order the subquery's rows.
AERelationalExpr* TopMostReferenceableOperand(AESubQuery* in_subquery)
{
    AERelationalExpr* operand = in_subquery->GetOperand();
    TAVRO_ASSERT(operand);
    // Stacked nodes are peeled off one by one: DISTINCT over SORT over PROJECT gives the PROJECT.
    // The first node of another kind is the answer, and PushDownThroughSubquery decides by its
    // type.
    while ((AE_NT_RX_DISTINCT == operand->GetNodeType()) || (AE_NT_RX_TOP == operand->GetNodeType()) ||
           (AE_NT_SORT == operand->GetNodeType()) || (AE_NT_TOPNSORT == operand->GetNodeType()))
    {
        operand = operand->GetAsUnaryRelationalExpr()->GetOperand();
        TAVRO_ASSERT(operand);
    }
    return operand;
}

// Comparisons of items [in_first, in_end) of the list, ORed as a balanced
// tree whose left half holds the first (n + 1) / 2 items; the items are
// materialized in list order.
Support::AutoPtr<ETBooleanExpr> ChainRange(ETMaterializer& in_materializer, AENode& in_list, size_t in_first,
                                           size_t in_end, const Support::SharedPtr<ETValueExpr>& in_left,
                                           Support::SqlTypeMetadata* in_type, const DSI::DSIColumnMetadata& in_column)
{
    // The range must not be empty: the middle would then equal the start and the recursion would
    // not end. ChainOrComparisons asserts a nonempty list, and a range of two or more items splits
    // into two nonempty halves.
    if (1 == in_end - in_first)
    {
        AEValueExpr* item = in_list.GetChild(in_first)->GetAsValueExpr();
        Support::SharedPtr<ETValueExpr> right = in_materializer.MaterializeValueExpr(item);
        DSIExtExecutorContext* context = in_materializer.GetExecutorContext();
        // Comes before the comparison is built, so that a conversion node, if one is added, sits
        // between the item and the comparison. The last argument means that a difference in
        // character length alone adds none.
        ETMaterializerUtils::AddConversionNode(item, in_type, right, context->GetWarningListener(), false);
        // The left value is one node shared by all comparisons of the list, while each comparison
        // takes over its own right node.
        return ETComparisonFactory::MakeNewComparison(SE_COMP_EQ, in_type, in_column, in_left, std::move(right),
                                                      in_materializer.GetFunctorFactory(),
                                                      context->GetDataEngineContext()->IsEmptyStringNull());
    }
    // With 5 items, (5 + 1) / 2 puts 3 on the left and 2 on the right. The depth grows with the
    // logarithm of the length, so 1000 items nest about 10 ORs deep, where a plain chain would
    // nest 999.
    const size_t middle = in_first + (in_end - in_first + 1) / 2;
    // The halves are built in two statements, not as two arguments of one constructor call, whose
    // order of evaluation C++ leaves open. Materializing in list order rests on this.
    Support::AutoPtr<ETBooleanExpr> left =
        ChainRange(in_materializer, in_list, in_first, middle, in_left, in_type, in_column);
    Support::AutoPtr<ETBooleanExpr> right = ChainRange(in_materializer, in_list, middle, in_end, in_left, in_type, in_column);
    return Support::AutoPtr<ETBooleanExpr>(new ETOr(std::move(left), std::move(right)));
}

// Whether the list is the arguments of a procedure with a return value
// called with a plain first argument: then the types describe the return
// value first.
bool SkipsReturnValueType(AEValueList& in_list, const std::vector<Support::SqlTypeMetadata*>& in_types)
{
    AENode* parent = in_list.GetParent();
    // Without a procedure as parent, without types or without arguments there is nothing to shift.
    // Past this test child 0 is known to exist.
    if ((nullptr == parent) || (AE_NT_RX_PROCEDURE != parent->GetNodeType()) || in_types.empty() ||
        (0 == in_list.GetChildCount()))
    {
        return false;
    }
    if (!parent->GetAsRelationalExpr()->GetAsProcedure()->GetProcedure()->HasReturnValue())
    {
        return false;
    }
    AENode* first = in_list.GetChild(0);
    // Take the types (return, p1, p2) and the arguments (?, ?). If the first ? is not marked as
    // the return value, the answer is true and argument 0 belongs to type 1. If it is marked,
    // arguments and types already line up.
    return (AE_NT_VX_PARAMETER == first->GetNodeType()) &&
           (DSI::DSI_PARAM_RETURN_VALUE != first->GetAsValueExpr()->GetAsParameter()->GetParameterType());
}

template <class Relation>
void BindProxies(AENode* in_node, Relation* in_relation, AEQueryScope* in_scope)
{
    TAVRO_ASSERT(in_node);
    for (AETreeWalker walker(in_node); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (AE_NT_VX_PROXYCOLUMN != node->GetNodeType())
        {
            continue;
        }
        AEProxyColumn* proxy = node->GetAsValueExpr()->GetAsProxyColumn();
        // The caller must pass a subtree whose outermost proxies all belong to this scope; one
        // resolved in another scope would end up bound to a relation of the wrong query level.
        TAVRO_ASSERT(in_scope == proxy->GetQueryScopeResolved());
        // One template serves two links: for AERelationalExpr the proxy's relation in the
        // statement tree, for ETRelationalExpr its execution node. Both are asserted to be unset,
        // so binding the same proxy twice without clearing it trips the assertion.
        if constexpr (std::is_same_v<Relation, AERelationalExpr>)
        {
            TAVRO_ASSERT(nullptr == proxy->GetRelationalExpr());
            proxy->SetRelationalExpr(in_relation);
        }
        else
        {
            TAVRO_ASSERT(nullptr == proxy->GetMaterializedRelationalExpr());
            TAVRO_ASSERT(in_relation);
            proxy->SetMaterializedRelationalExpr(in_relation);
        }
        // A proxy's value belongs to the relation below; its own children
        // are not this scope's.
        walker.SkipCurSubTree();
    }
}

} // namespace

// Decides whether a conversion node can be left out between the two types. Once the type codes
// agree, only the attributes tested for that kind count: DECIMAL(10,2) and DECIMAL(12,2) differ by
// precision, while length and sign are not looked at for exact numerics.
bool ETMaterializerUtils::IsMetadataEqual(const Support::SqlTypeMetadata& in_first,
                                          const Support::SqlTypeMetadata& in_second, bool in_compareCharacterLengths)
{
    if ((in_first.GetUserDataType() != in_second.GetUserDataType()) ||
        (in_first.GetSqlType() != in_second.GetSqlType()))
    {
        return false;
    }
    const bool sameLength = in_first.GetLengthOrIntervalPrecision() == in_second.GetLengthOrIntervalPrecision();
    const bool samePrecision = in_first.GetPrecision() == in_second.GetPrecision();
    const bool sameScale = in_first.GetScale() == in_second.GetScale();
    // Encoding always counts for these types, length only on request: VARCHAR(10) and VARCHAR(20)
    // in one encoding are equal with the flag off and different with it on. Character types with a
    // nonzero user data type fall through to the next test, where length counts whatever the flag
    // says.
    if ((0 == in_first.GetUserDataType()) && in_first.IsAnyCharacterType() && in_second.IsAnyCharacterType())
    {
        return (in_first.GetEncoding() == in_second.GetEncoding()) && (!in_compareCharacterLengths || sameLength);
    }
    if (in_first.IsBinaryType() || in_first.IsAnyCharacterType())
    {
        return sameLength;
    }
    if (in_first.IsExactNumericType())
    {
        return sameScale && samePrecision;
    }
    if (in_first.IsIntervalType())
    {
        return sameLength && samePrecision;
    }
    // The remaining types must agree in everything compared, signedness included.
    return sameLength && sameScale && samePrecision && (in_first.IsUnsigned() == in_second.IsUnsigned());
}

bool ETMaterializerUtils::HasDirectLiteralChild(ETNode* in_operand)
{
    TAVRO_ASSERT(in_operand);
    // A negation over a literal counts too, since -5 may be held as the negation of 5. The test
    // looks no deeper, so a literal under two negations or inside a + 5 gives false.
    if (ET_NT_VX_LITERAL == in_operand->GetNodeType())
    {
        return true;
    }
    return (ET_NT_VX_NEGATE == in_operand->GetNodeType()) && (0 < in_operand->GetChildCount()) &&
           (ET_NT_VX_LITERAL == in_operand->GetChild(0)->GetNodeType());
}

// Works in place: with equal types io_node stays as it is, otherwise the conversion node takes it
// over and becomes the new io_node. The caller goes on with io_node in both cases and must not
// keep using an older pointer as the top of the expression.
void ETMaterializerUtils::AddConversionNode(AEValueExpr* in_node, Support::SqlTypeMetadata* in_requested,
                                            Support::SharedPtr<ETValueExpr>& io_node,
                                            Support::IWarningListener* in_listener, bool in_compareCharacterLengths)
{
    TAVRO_ASSERT(in_node);
    TAVRO_ASSERT(in_requested);
    TAVRO_ASSERT(in_listener);
    Support::SqlTypeMetadata* own = in_node->GetMetadata();
    TAVRO_ASSERT(own);
    if (!IsMetadataEqual(*in_requested, *own, in_compareCharacterLengths))
    {
        io_node = ETConvertFactory::MakeNewConvertNode(own, std::move(io_node), in_listener);
    }
}

void ETMaterializerUtils::AddConversionNode(Support::SqlTypeMetadata* in_requested, AERelationalExpr* in_relation,
                                            Support::AutoPtr<ETRelationalExpr>& io_relation,
                                            Support::IWarningListener* in_listener)
{
    TAVRO_ASSERT(in_requested);
    TAVRO_ASSERT(in_relation);
    TAVRO_ASSERT(in_listener);
    // Only column 0 is compared, and character lengths do not count, so this overload suits a
    // relation used through its first column alone.
    Support::SqlTypeMetadata* own = in_relation->GetColumn(0)->GetMetadata();
    TAVRO_ASSERT(own);
    if (!IsMetadataEqual(*own, *in_requested, false))
    {
        io_relation = ETConvertFactory::MakeNewRelationalConvertNode(own, std::move(io_relation), in_listener);
    }
}

void ETMaterializerUtils::AddConversionNode(const std::vector<Support::SqlTypeMetadata*>& in_requested,
                                            AERelationalExpr* in_relation,
                                            Support::AutoPtr<ETRelationalExpr>& io_relation,
                                            Support::IWarningListener* in_listener, bool in_compareCharacterLengths)
{
    TAVRO_ASSERT(in_relation);
    TAVRO_ASSERT(in_listener);
    // The two sides are paired by position, which makes sense only if there is one requested type
    // for each column.
    TAVRO_ASSERT(in_requested.size() == in_relation->GetColumnCount());
    // A null entry marks a column that needs no conversion. If only the second of three columns
    // differs, the first and third entries stay null, and one conversion node still covers the
    // whole relation.
    std::vector<Support::SqlTypeMetadata*> conversions(in_requested.size(), nullptr);
    bool converts = false;
    for (size_t index = 0; index < in_requested.size(); ++index)
    {
        TAVRO_ASSERT(in_requested[index]);
        Support::SqlTypeMetadata* own = in_relation->GetColumn(static_cast<uint16_t>(index))->GetMetadata();
        if (!IsMetadataEqual(*own, *in_requested[index], in_compareCharacterLengths))
        {
            conversions[index] = own;
            converts = true;
        }
    }
    // If no column differs, the relation stays unwrapped and its rows pass through no extra node.
    if (converts)
    {
        io_relation = ETConvertFactory::MakeNewRelationalConvertNode(conversions, std::move(io_relation), in_listener);
    }
}

// Builds the test in_left = item1 OR in_left = item2 and so on over the items of the list. A
// single item gives a bare comparison without an OR; an empty list is not allowed.
Support::AutoPtr<ETBooleanExpr> ETMaterializerUtils::ChainOrComparisons(ETMaterializer* in_materializer,
                                                                        AENode* in_list,
                                                                        Support::SharedPtr<ETValueExpr> in_left,
                                                                        Support::SqlTypeMetadata* in_type,
                                                                        const DSI::DSIColumnMetadata& in_column)
{
    TAVRO_ASSERT(in_materializer);
    TAVRO_ASSERT(in_list);
    TAVRO_ASSERT(in_type);
    TAVRO_ASSERT(0 < in_list->GetChildCount());
    return ChainRange(*in_materializer, *in_list, 0, in_list->GetChildCount(), in_left, in_type, in_column);
}

Support::AutoPtr<ETValueList> ETMaterializerUtils::MaterializeConvertedValueList(
    ETMaterializer* in_materializer, AEValueList* in_list, const std::vector<Support::SqlTypeMetadata*>& in_types)
{
    TAVRO_ASSERT(in_materializer);
    TAVRO_ASSERT(in_list);
    const size_t shift = SkipsReturnValueType(*in_list, in_types) ? 1 : 0;
    Support::IWarningListener* listener = in_materializer->GetExecutorContext()->GetWarningListener();
    Support::AutoPtr<ETValueList> arguments(new ETValueList());
    for (size_t index = 0; index < in_list->GetChildCount(); ++index)
    {
        AEValueExpr* argument = in_list->GetChild(index);
        Support::SharedPtr<ETValueExpr> node = in_materializer->MaterializeValueExpr(argument);
        // Arguments past the end of the types are still materialized and appended, only without a
        // type check. With two types and a shift of 1, argument 0 is checked against type 1 and
        // argument 1 goes in as it is.
        if (index + shift < in_types.size())
        {
            AddConversionNode(argument, in_types[index + shift], node, listener, false);
        }
        arguments->AppendNode(std::move(node));
    }
    return arguments;
}

Support::AutoPtr<AEBooleanExpr> ETMaterializerUtils::CloneBooleanExpr(AEBooleanExpr* in_expression)
{
    // The copy is a tree of its own, but it still names relations outside the expression, and
    // those must outlive it.
    Support::AutoPtr<AENode> copy = CloneSubtree(in_expression);
    return Support::AutoPtr<AEBooleanExpr>(copy.Detach()->GetAsBooleanExpr());
}

void ETMaterializerUtils::SplitFilterForPushDown(AEBooleanExpr* in_filter,
                                                 Support::AutoVector<IPushDownFilter>& io_filters)
{
    TAVRO_ASSERT(in_filter);
    // Right operands wait while the left ones are split, so the conjuncts
    // come out in written order without recursion.
    std::vector<AEBooleanExpr*> pending{in_filter};
    // Only ANDs are split; an OR stays whole, because neither of its operands has to hold alone.
    // For (a AND b) AND c the stack holds c and a AND b, then c, b and a, so the filters come out
    // as a, b, c.
    while (!pending.empty())
    {
        AEBooleanExpr* filter = pending.back();
        pending.pop_back();
        if (AE_NT_BX_AND == filter->GetNodeType())
        {
            AEAnd* conjunction = filter->GetAsAnd();
            pending.push_back(conjunction->GetRightOperand());
            pending.push_back(conjunction->GetLeftOperand());
            continue;
        }
        // Filters already in io_filters stay; the new ones are added behind them.
        io_filters.TakeOwnership(new ETPushDownFilter(filter));
    }
}

void ETMaterializerUtils::PushDownThroughProject(AEProject* in_project, IPushDownContainer* in_incoming,
                                                 ETPushDownContainer& io_container,
                                                 Support::AutoPtr<IPushDownSort>& io_sort)
{
    TAVRO_ASSERT(in_project);
    // The projection computes the columns the order would name; it is
    // sorted above it.
    static_cast<void>(io_sort);
    if (nullptr == in_incoming)
    {
        return;
    }
    // The same filter objects are passed on, not copies, so a mark set further down is seen by the
    // step that offered them.
    const std::vector<IPushDownFilter*>& filters = in_incoming->GetFilters();
    io_container.AddFilters(filters.begin(), filters.end());
}

// Offers the filters and the order from above a subquery to what lies inside it. Filters get
// through only if a projection is found below the DISTINCT, TOP and sort nodes. A null in_incoming
// means nothing was offered, and io_container stays as it was.
void ETMaterializerUtils::PushDownThroughSubquery(ETMaterializer* in_materializer, AESubQuery* in_subquery,
                                                  IPushDownContainer* in_incoming, ETPushDownContainer& io_container,
                                                  Support::AutoVector<IPushDownFilter>& io_wrappers)
{
    TAVRO_ASSERT(in_materializer);
    TAVRO_ASSERT(in_subquery);
    if (nullptr == in_incoming)
    {
        return;
    }
    AERelationalExpr* operand = TopMostReferenceableOperand(in_subquery);
    switch (operand->GetNodeType())
    {
    case AE_NT_RX_PROJECT:
        for (IPushDownFilter* filter : in_incoming->GetFilters())
        {
            TAVRO_ASSERT(filter);
            // A filter that was already taken must not be offered again, or two steps would
            // evaluate it.
            TAVRO_ASSERT(!filter->WasPushedDown());
            // A filter that does not name the subquery, for instance one on parameters alone,
            // means the same on both sides of it and goes down without a rewrite.
            if (!AETreeSearcher::IsRelationReferencedInSubTree(in_subquery, filter->GetFilter()))
            {
                io_container.AddFilter(filter);
                continue;
            }
            AEStatement* statement = in_materializer->GetExecutorContext()->GetCurrentlyMaterializingStatement();
            // The container is given only a pointer to the wrapper, while io_wrappers owns it. The
            // caller must therefore keep io_wrappers for as long as io_container is in use.
            io_wrappers.TakeOwnership(new PushDownFilterWrapper(
                filter, RewriteOverProjection(statement, *filter, in_subquery, operand->GetAsProject())));
            io_container.AddFilter(io_wrappers.back());
        }
        break;
    // These take no filters through the subquery: the filters stay above
    // it and only the order passes. A derived VALUES table is one of them.
    case AE_NT_RX_TABLE:
    case AE_NT_RX_UNION:
    case AE_NT_RX_NATIVE:
    case AE_NT_RX_TABLECONSTRUCTOR:
        break;
    default:
        // Any other kind of operand is an error, raised before the order is passed on.
        SETHROW_INVALID_OPR_IN("PushDownThroughSubquery", SOURCE_PATH);
    }
    // The order goes down as it is for each accepted operand, with no rewriting of its columns.
    // Over a projection it gets no further than that, as PushDownThroughProject does not pass it
    // on.
    if (nullptr != in_incoming->GetSort())
    {
        io_container.SetSort(in_incoming->GetSort());
    }
}

// Finds where the columns of in_sought begin in the row of in_node. For (A JOIN B) JOIN C with 2,
// 3 and 4 columns, A begins at 0, B at 2 and C at 5. The offset is only added to on success and
// left alone on failure, so the caller must start it at 0.
bool ETMaterializerUtils::GetColumnOffset(AENode* in_node, ETRelationalExpr* in_sought, uint16_t& io_offset)
{
    AENode* node = in_node;
    while (nullptr != node)
    {
        if (!node->IsRelationalExpr())
        {
            return false;
        }
        AERelationalExpr* relation = node->GetAsRelationalExpr();
        // Tested before going down, so that a join which is itself sought is found as a whole, at
        // its own start.
        if (relation->GetMaterializedExpr() == in_sought)
        {
            return true;
        }
        switch (relation->GetNodeType())
        {
        // A selection leaves out rows but not columns, so positions in its operand hold for it
        // too.
        case AE_NT_RX_SELECT:
            node = relation->GetAsUnaryRelationalExpr()->GetOperand();
            break;
        case AE_NT_RX_JOIN:
        case AE_NT_RX_CROSSJOIN:
        {
            AEBinaryRelationalExpr* join = relation->GetAsBinaryRelationalExpr();
            if (GetColumnOffset(join->GetLeftOperand(), in_sought, io_offset))
            {
                return true;
            }
            if (GetColumnOffset(join->GetRightOperand(), in_sought, io_offset))
            {
                // The right operand's columns follow those of the left in the joined row. The sum
                // is formed as an int, and the checked cast throws if it does not fit 16 bits,
                // where a plain cast would wrap to a wrong column.
                io_offset = Support::tavro_number_cast_throw<uint16_t>(io_offset + join->GetLeftOperand()->GetColumnCount(),
                                                                             __func__, __FILE__, __LINE__);
                return true;
            }
            return false;
        }
        // Nodes of other kinds are not searched; a projection, for one, forms a new row in which
        // positions from below no longer hold.
        default:
            return false;
        }
    }
    return false;
}

// Re-points columns under in_root that refer to a relation in the in_replaced tree, so that they
// read from in_replacement instead, and shifts their numbers to match its row.
void ETMaterializerUtils::UpdateColumnReferences(AENode*& in_root, AENode* in_skip, AERelationalExpr*& in_replaced,
                                                 ETRelationalExpr*& in_replacement)
{
    TAVRO_ASSERT(in_root);
    TAVRO_ASSERT(in_replaced);
    // Straight into the vector: a join is re-bound once per join above it,
    // and a set of its relations on the way would cost as much again.
    std::vector<ETRelationalExpr*> replaced;
    // The walk takes in in_replaced itself and all below it, because a column may refer to any
    // relation in there. Relations not yet materialized have no node to refer to and are left out.
    for (AETreeWalker walker(in_replaced); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (node->IsRelationalExpr() && (nullptr != node->GetAsRelationalExpr()->GetMaterializedExpr()))
        {
            replaced.push_back(node->GetAsRelationalExpr()->GetMaterializedExpr());
        }
    }
    // The binary search below needs the order; duplicates do it no harm.
    std::sort(replaced.begin(), replaced.end());
    for (AETreeWalker walker(in_root); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        // Columns below in_skip keep their references. A null in_skip matches no node, so then
        // nothing is skipped.
        if (node == in_skip)
        {
            walker.SkipCurSubTree();
            continue;
        }
        if (AE_NT_VX_COLUMN != node->GetNodeType())
        {
            continue;
        }
        AEColumn* column = node->GetAsValueExpr()->GetAsColumn();
        ETRelationalExpr* relation = column->GetMaterializedRelationalExpr();
        // A relation set on the column by an earlier call wins over the one it names, because the
        // column number already counts from that relation. The named relation serves only as long
        // as nothing has been set.
        if ((nullptr == relation) && (nullptr != column->GetNamedRelationalExpr()))
        {
            relation = column->GetNamedRelationalExpr()->GetMaterializedExpr();
        }
        // Columns of relations outside in_replaced, such as those of an outer query, keep their
        // binding and number.
        if ((nullptr == relation) || !std::binary_search(replaced.begin(), replaced.end(), relation))
        {
            continue;
        }
        const uint16_t number = column->GetColumnNum();
        column->SetMaterializedRelationalExpr(in_replacement);
        uint16_t offset = 0;
        // Column 1 of B in A JOIN B, where A has 2 columns, becomes column 3. If that join is the
        // right side of another whose left side has 4 columns, the next call makes it 7. Joins
        // must thus be handled from the inside out. If the relation can't be reached through
        // selections and joins, the number stays.
        if (GetColumnOffset(in_replaced, relation, offset))
        {
            column->SetColumnNum(Support::tavro_number_cast_throw<uint16_t>(number + offset, __func__, __FILE__, __LINE__));
        }
    }
}

void ETMaterializerUtils::UpdateProxyColRefs(AENode* in_node, AERelationalExpr* in_relation, AEQueryScope* in_scope)
{
    // Sets the link within the statement tree, so the proxies must not name a relation yet.
    BindProxies(in_node, in_relation, in_scope);
}

void ETMaterializerUtils::UpdateProxyColRefs(AENode* in_node, ETRelationalExpr* in_relation, AEQueryScope* in_scope)
{
    // Sets the link to the execution node, which must not be null. Materializing the statement
    // again needs ClearExecutionLinks in ETMaterializer.cpp to empty this link first.
    BindProxies(in_node, in_relation, in_scope);
}

} // namespace SQLEngine
} // namespace Tavro
