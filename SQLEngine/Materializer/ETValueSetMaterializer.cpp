/*
 * Replaces the evaluation of a correlated subquery for each outer row by hash lookups where the
 * tree has a fitting shape. MaterializeExists turns an EXISTS on one equality into an IN over a
 * hashed set of values, and MaterializeKeyedSelect builds a select that finds a table's rows by
 * the hashes of its keys. Both give null when shape, type or comparison does not fit. The const
 * lookups at the end need the subquery materialized first, since they find its ETKeyedSelect
 * through the nodes' materialized expressions, and they return a borrowed pointer or null.
 */
#include "SQLEngine/Materializer/ETValueSetMaterializer.h"

#include "DSI/DSIBinaryCollation.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIHasherFactory.h"
#include "SQLEngine/AEManipulator/AETreeSearcher.h"
#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AEExistsPredicate.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExtFunctorFactory.h"
#include "SQLEngine/DSIExtResultSet.h"
#include "SQLEngine/ETree/Boolean/ETAnd.h"
#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/ETree/Boolean/ETInSQPredicate.h"
#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "SQLEngine/ETree/Relational/ETKeyedSelect.h"
#include "SQLEngine/ETree/Relational/ETSelect.h"
#include "SQLEngine/IIndexMetadata.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/Materializer/ETMaterializerSettings.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "Support/DriverRandom.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <algorithm>
#include <set>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Tavro {
namespace SQLEngine {

namespace {

// TINYINT to BIGINT, signed or not.
bool IsExactInteger(Support::TDWType in_type)
{
    switch (in_type)
    {
    case Support::TDW_SQL_STINYINT:
    case Support::TDW_SQL_UTINYINT:
    case Support::TDW_SQL_SSMALLINT:
    case Support::TDW_SQL_USMALLINT:
    case Support::TDW_SQL_SINTEGER:
    case Support::TDW_SQL_UINTEGER:
    case Support::TDW_SQL_SBIGINT:
    case Support::TDW_SQL_UBIGINT:
        return true;
    default:
        return false;
    }
}

// Types whose held bytes are the value itself, hashed and compared alike.
bool HasPlainBytes(const Support::SqlTypeMetadata& in_type)
{
    if (in_type.IsAnyCharacterType())
    {
        return !in_type.IsLOBType();
    }
    switch (in_type.GetTDWType())
    {
    case Support::TDW_SQL_BIT:
    case Support::TDW_SQL_REAL:
    case Support::TDW_SQL_FLOAT:
    case Support::TDW_SQL_DOUBLE:
        return true;
    // Types on neither list, such as DECIMAL or a date, are refused, so HasherFor makes no hasher
    // for them.
    default:
        return IsExactInteger(in_type.GetTDWType());
    }
}

// Whether the subtree reads a value of an enclosing query, or holds
// something whose dependence on one this walk cannot tell (a proxy for a
// computed value).
bool ReadsOuterValues(AENode* in_node)
{
    const AENodeType type = in_node->GetNodeType();
    if (AE_NT_VX_COLUMN == type)
    {
        return in_node->GetAsValueExpr()->GetAsColumn()->IsOuterRef();
    }
    if (AE_NT_VX_PROXYCOLUMN == type)
    {
        // Answered without looking behind the proxy; this keeps a value that holds one from
        // counting as an inner value.
        return true;
    }
    for (size_t child = 0; child < in_node->GetChildCount(); ++child)
    {
        AENode* node = in_node->GetChild(child);
        if ((nullptr != node) && ReadsOuterValues(node))
        {
            return true;
        }
    }
    return false;
}

// A value of the outer row alone: reads outer values, none of the
// subquery's relations, and holds no query or aggregate of its own.
bool IsOuterValue(AEValueExpr& in_value, const AETreeSearcher::RelationSet& in_inner)
{
    // The second test asks for at least one outer read, so a constant is no outer value. With T
    // inside the subquery and O outside, O.a + 1 passes, T.b + O.a fails the first test and 5
    // fails the second.
    if (AETreeSearcher::AreRelationsReferencedInSubTree(in_inner, in_value) || !ReadsOuterValues(&in_value))
    {
        return false;
    }
    for (const AENodeType type : {AE_NT_VX_SUBQUERY, AE_NT_VX_AGGR_FN, AE_NT_VX_COUNTSTAR, AE_NT_VX_CUSTOM_AGGR_FN})
    {
        if (AETreeSearcher::FindNodeTypeInTree(type, &in_value))
        {
            return false;
        }
    }
    return true;
}

bool IsInnerValue(AEValueExpr& in_value, const AETreeSearcher::RelationSet& in_inner)
{
    return AETreeSearcher::AreRelationsReferencedInSubTree(in_inner, in_value) && !ReadsOuterValues(&in_value);
}

// Flattens nested ANDs from left to right: (a AND b) AND c gives a, b, c. Any other node, an OR
// included, goes in whole as one conjunct. The pointers still belong to the tree.
void CollectConjuncts(AEBooleanExpr* in_condition, std::vector<AEBooleanExpr*>& io_conjuncts)
{
    if (AE_NT_BX_AND == in_condition->GetNodeType())
    {
        AEAnd* both = in_condition->GetAsAnd();
        CollectConjuncts(both->GetLeftOperand(), io_conjuncts);
        CollectConjuncts(both->GetRightOperand(), io_conjuncts);
        return;
    }
    io_conjuncts.push_back(in_condition);
}

// The parts of a subquery that matches its rows to the outer row on one
// equality.
struct CorrelatedEquality
{
    AESelect* m_select = nullptr;
    AEComparison* m_equality = nullptr;
    AEValueExpr* m_inner = nullptr;
    AEValueExpr* m_outer = nullptr;
    // The conjuncts other than the equality; none of them reads the outer row.
    std::vector<AEBooleanExpr*> m_rest;
};

// Accepts only a subquery over a project over a select with a condition; anything in between, such
// as an aggregate, gives false. The caller must pass out_parts empty, since an m_equality already
// set stops the search for one, and may use it only after true: a later conjunct can still refuse
// when some members are filled.
bool FindCorrelatedEquality(AERelationalExpr* in_subquery, CorrelatedEquality& out_parts)
{
    if (AE_NT_RX_SUBQUERY != in_subquery->GetNodeType())
    {
        return false;
    }
    AERelationalExpr* body = in_subquery->GetAsSubQuery()->GetOperand();
    if (AE_NT_RX_PROJECT != body->GetNodeType())
    {
        return false;
    }
    body = body->GetAsProject()->GetOperand();
    if ((AE_NT_RX_SELECT != body->GetNodeType()) || (nullptr == body->GetAsSelect()->GetSelectCond()))
    {
        return false;
    }
    AESelect* select = body->GetAsSelect();
    AERelationalExpr* rows = select->GetOperand();
    // Values collected from these rows can serve another outer row only if nothing below the
    // select depends on the current one.
    if (ReadsOuterValues(rows))
    {
        return false;
    }
    const AETreeSearcher::RelationSet inner = AETreeSearcher::GetAllRelationsInSubtree(rows);
    std::vector<AEBooleanExpr*> conjuncts;
    CollectConjuncts(select->GetSelectCond(), conjuncts);
    for (AEBooleanExpr* conjunct : conjuncts)
    {
        // The first fitting equality becomes the key. T.a = O.a AND T.b > 5 gives the key T.a and
        // leaves T.b > 5 in m_rest. With T.c = O.c added the result is false, since that second
        // equality falls through to the test for outer values below.
        if ((nullptr == out_parts.m_equality) && (AE_NT_BX_COMPARISON == conjunct->GetNodeType()))
        {
            AEComparison* comparison = conjunct->GetAsComparison();
            AEValueList* left = comparison->GetLeftOperand();
            AEValueList* right = comparison->GetRightOperand();
            if ((SE_COMP_EQ == comparison->GetComparisonOp()) && (1 == left->GetChildCount()) &&
                (1 == right->GetChildCount()))
            {
                AEValueExpr* first = left->GetChild(0);
                AEValueExpr* second = right->GetChild(0);
                // O.a = T.a is turned round here, so that the test below has to know one order
                // only.
                if (IsOuterValue(*first, inner) && IsInnerValue(*second, inner))
                {
                    std::swap(first, second);
                }
                if (IsInnerValue(*first, inner) && IsOuterValue(*second, inner))
                {
                    out_parts.m_equality = comparison;
                    out_parts.m_inner = first;
                    out_parts.m_outer = second;
                    continue;
                }
            }
        }
        if (ReadsOuterValues(conjunct))
        {
            return false;
        }
        out_parts.m_rest.push_back(conjunct);
    }
    out_parts.m_select = select;
    return nullptr != out_parts.m_equality;
}

// A condition that reads none of the subquery's rows (the outer row's, or
// parameters and literals), holding no query of its own.
bool IsOuterCondition(AEBooleanExpr& in_condition, const AETreeSearcher::RelationSet& in_inner)
{
    // Unlike IsOuterValue, this does not ask for an outer read: 1 = 0 passes just as O.c > 3 does.
    // T.b > 3 fails, as it has to be judged for each row of the table.
    if (AETreeSearcher::AreRelationsReferencedInSubTree(in_inner, in_condition))
    {
        return false;
    }
    for (const AENodeType type : {AE_NT_VX_SUBQUERY, AE_NT_RX_SUBQUERY, AE_NT_VX_PROXYCOLUMN, AE_NT_VX_AGGR_FN,
                                  AE_NT_VX_COUNTSTAR, AE_NT_VX_CUSTOM_AGGR_FN})
    {
        if (AETreeSearcher::FindNodeTypeInTree(type, &in_condition))
        {
            return false;
        }
    }
    return true;
}

// The equality between a value of the subquery's rows and one of the outer
// row, if the conjunct is one: the inner and outer values.
bool SplitCorrelatedEquality(AEBooleanExpr& in_conjunct, const AETreeSearcher::RelationSet& in_inner,
                             AEValueExpr*& out_inner, AEValueExpr*& out_outer)
{
    if (AE_NT_BX_COMPARISON != in_conjunct.GetNodeType())
    {
        return false;
    }
    AEComparison* comparison = in_conjunct.GetAsComparison();
    AEValueList* left = comparison->GetLeftOperand();
    AEValueList* right = comparison->GetRightOperand();
    if ((SE_COMP_EQ != comparison->GetComparisonOp()) || (1 != left->GetChildCount()) || (1 != right->GetChildCount()))
    {
        return false;
    }
    AEValueExpr* first = left->GetChild(0);
    AEValueExpr* second = right->GetChild(0);
    if (IsOuterValue(*first, in_inner) && IsInnerValue(*second, in_inner))
    {
        std::swap(first, second);
    }
    // IsInnerValue does not look for nested queries, so an inner value that holds one is refused
    // here, before it can become a key.
    if (!IsInnerValue(*first, in_inner) || !IsOuterValue(*second, in_inner) ||
        AETreeSearcher::FindNodeTypeInTree(AE_NT_VX_SUBQUERY, first) ||
        AETreeSearcher::FindNodeTypeInTree(AE_NT_VX_PROXYCOLUMN, first))
    {
        return false;
    }
    // Set only on success; after false the caller's variables keep what they held.
    out_inner = first;
    out_outer = second;
    return true;
}

// Whether the engine may seek one of the table's indexes instead: a seek
// per outer row then reads only the rows of its key.
bool HasIndexToSeek(DSIExtExecutorContext& in_context, AETable& in_table)
{
    if (!ETMaterializerSettings::IsEngineSwitchOn(in_context, DSIEXT_ENGINE_USE_INDEXES))
    {
        return false;
    }
    const IIndexMetadataList& indexes = in_table.GetTable()->GetIndexes();
    for (unsigned long number = 0; number < indexes.GetIndexCount(); ++number)
    {
        // One usable index is enough, whichever columns it covers: the subquery's condition is not
        // compared with it.
        if (indexes.GetIndexMetadata(number)->IsUseable())
        {
            return true;
        }
    }
    return false;
}

// What the bytes of a key's values tell of the comparison's equality: exact
// integers are equal exactly when their bytes are, text under the binary
// collation (and no other: a subclass may compare otherwise) exactly when
// its bytes less trailing blanks are; floating-point numbers (-0.0 and 0.0)
// and other collations tell nothing.
ETKeyedSelect::KeyBytes KeyBytesOf(const Support::SqlTypeMetadata& in_type, const DSI::DSIColumnMetadata& in_column)
{
    // For example, an INTEGER key gives WHOLE and a DOUBLE gives UNTOLD. Text under the binary
    // collation gives RIGHT_TRIMMED, where 'ab' and 'ab' followed by two blanks count as equal.
    if (in_type.IsAnyCharacterType())
    {
        const bool isBinaryCollation = !in_type.IsLOBType() && !in_column.m_collation.IsNull() &&
                                       (typeid(*in_column.m_collation) == typeid(DSI::DSIBinaryCollation));
        return isBinaryCollation ? ETKeyedSelect::KeyBytes::RIGHT_TRIMMED : ETKeyedSelect::KeyBytes::UNTOLD;
    }
    return IsExactInteger(in_type.GetTDWType()) ? ETKeyedSelect::KeyBytes::WHOLE : ETKeyedSelect::KeyBytes::UNTOLD;
}

// Whether a walk from the node meets a query inside it.
bool IsInnerQuery(AENode* in_node, AENode* in_root)
{
    const AENodeType type = in_node->GetNodeType();
    // The root is often a subquery node itself and must not count as a query inside itself; a
    // value subquery counts wherever it is met.
    return ((AE_NT_RX_SUBQUERY == type) && (in_node != in_root)) || (AE_NT_VX_SUBQUERY == type);
}

// Takes the node's keyed select, if it is a select made one; false when one
// was taken already (two keyed selects decide nothing alone).
bool TakeKeyedSelect(AENode* in_node, ETKeyedSelect*& io_keyed, AESelect*& io_keyedNode)
{
    if (AE_NT_RX_SELECT != in_node->GetNodeType())
    {
        return true;
    }
    // Relies on the node having been materialized. A select that became a plain ETSelect gives
    // null from the cast, and the walk simply goes on.
    ETKeyedSelect* select = dynamic_cast<ETKeyedSelect*>(in_node->GetAsRelationalExpr()->GetMaterializedExpr());
    if (nullptr == select)
    {
        return true;
    }
    if (nullptr != io_keyed)
    {
        return false;
    }
    io_keyed = select;
    io_keyedNode = in_node->GetAsRelationalExpr()->GetAsSelect();
    return true;
}

// The nodes of the select's condition.
std::set<AENode*> NodesOfCondition(AESelect& in_select)
{
    // Callers compare nodes by address with this set, to tell a column read in the condition from
    // the same column read elsewhere. MaterializeKeyedSelect makes a keyed select only where there
    // is a condition to walk.
    std::set<AENode*> nodes;
    for (AETreeWalker walker(in_select.GetSelectCond()); walker.HasMore();)
    {
        nodes.insert(walker.GetNext());
    }
    return nodes;
}

} // namespace

ETValueSetMaterializer::ETValueSetMaterializer(ETMaterializer* in_materializer) : m_materializer(in_materializer)
{
    TAVRO_ASSERT(m_materializer);
}

Support::AutoPtr<Support::IHasher> ETValueSetMaterializer::HasherFor(Support::SqlTypeMetadata* in_type,
                                                                     const DSI::DSIColumnMetadata& in_column) const
{
    DSIExtExecutorContext* context = m_materializer->GetExecutorContext();
    IFunctorFactory* functors = m_materializer->GetFunctorFactory();
    // Values that compare equal must hash alike, or matching rows would be missed. So there is no
    // hasher where the bytes are not the value, where the engine takes an empty string for NULL,
    // or where the functor factory supplies an equality of its own, whose rules the hasher cannot
    // know.
    if ((nullptr == in_type) || !HasPlainBytes(*in_type) || context->GetDataEngineContext()->IsEmptyStringNull() ||
        (nullptr == functors) || !functors->CreateComparisonFunctor(SE_COMP_EQ, in_type, in_column).IsNull())
    {
        return Support::AutoPtr<Support::IHasher>();
    }
    // Equality of text is a matter of its collation; without one there is nothing for the hash to
    // agree with.
    if (in_type->IsAnyCharacterType() && in_column.m_collation.IsNull())
    {
        return Support::AutoPtr<Support::IHasher>();
    }
    // Each hasher gets a fresh random seed, so both sides of a key must be hashed by the same one.
    return DSI::DSIHasherFactory::CreateHasher(*in_type, in_column.m_collation, Support::DriverRandom::Next());
}

// EXISTS (SELECT ... FROM T WHERE T.a = O.a AND T.b > 5) becomes O.a IN the set of T.a over the
// rows with T.b > 5. The select list is not materialized, since EXISTS asks only whether a row is
// there. Every null return comes before the first expression is materialized.
Support::AutoPtr<ETBooleanExpr> ETValueSetMaterializer::MaterializeExists(AEExistsPredicate* in_node)
{
    TAVRO_ASSERT(in_node);
    CorrelatedEquality parts;
    if (!FindCorrelatedEquality(in_node->GetOperand(), parts))
    {
        return Support::AutoPtr<ETBooleanExpr>();
    }
    Support::SqlTypeMetadata* type = parts.m_equality->GetMetadata();
    const DSI::DSIColumnMetadata& column = *parts.m_equality->GetColumnMetadata();
    Support::AutoPtr<Support::IHasher> hasher = HasherFor(type, column);
    if (hasher.IsNull())
    {
        return Support::AutoPtr<ETBooleanExpr>();
    }

    // The subquery's rows first, so that the conditions and the key read
    // them.
    Support::AutoPtr<ETRelationalExpr> rows =
        m_materializer->MaterializeRelationalExpr(parts.m_select->GetOperand(), nullptr);
    Support::AutoPtr<ETBooleanExpr> condition;
    for (AEBooleanExpr* conjunct : parts.m_rest)
    {
        Support::AutoPtr<ETBooleanExpr> next = m_materializer->MaterializeBooleanExpr(conjunct);
        // Builds a left-deep chain: c1, c2, c3 become And(And(c1, c2), c3). The condition stays
        // null when the equality was the only conjunct, and then no select is put over the rows.
        condition = condition.IsNull()
                        ? std::move(next)
                        : Support::AutoPtr<ETBooleanExpr>(new ETAnd(std::move(condition), std::move(next)));
    }
    if (!condition.IsNull())
    {
        rows.Attach(new ETSelect(std::move(rows), std::move(condition)));
    }
    DSIExtExecutorContext* context = m_materializer->GetExecutorContext();
    Support::IWarningListener* listener = context->GetWarningListener();
    Support::SharedPtr<ETValueExpr> key = m_materializer->MaterializeValueExpr(parts.m_inner);
    // Both sides are brought to the comparison's own type. If a SMALLINT is compared with an
    // INTEGER as INTEGER, the SMALLINT has to be widened first, or equal numbers would differ in
    // length and hash apart.
    ETMaterializerUtils::AddConversionNode(parts.m_inner, type, key, listener, false);
    Support::SharedPtr<ETValueExpr> outer = m_materializer->MaterializeValueExpr(parts.m_outer);
    ETMaterializerUtils::AddConversionNode(parts.m_outer, type, outer, listener, false);

    Support::AutoPtr<ETBooleanExpr> predicate = ETComparisonFactory::MakeNewInPredicate(
        type, column, std::move(outer), std::move(rows), m_materializer->GetFunctorFactory(), false);
    // The cast below rests on this node type, so a change in what MakeNewInPredicate builds has to
    // be matched here.
    TAVRO_ASSERT(ET_NT_BX_INSQ == predicate->GetNodeType());
    // The rows carry the table's own columns and no projection, so the key expression goes along
    // to say which value of each row enters the set.
    static_cast<ETInSQPredicate*>(predicate.Get())->UseValueSet(std::move(hasher), std::move(key), true);
    return predicate;
}

// Gives null when the select does not qualify, a plain ETSelect when the table's rows have no
// bookmark, and an ETKeyedSelect otherwise. Null is returned only before the table is
// materialized.
Support::AutoPtr<ETRelationalExpr> ETValueSetMaterializer::MaterializeKeyedSelect(AESelect* in_node)
{
    TAVRO_ASSERT(in_node);
    AERelationalExpr* rows = in_node->GetOperand();
    AEBooleanExpr* condition = in_node->GetSelectCond();
    // A key pairs a value of the table with one of the outer row, so a condition without outer
    // reads can hold none.
    if ((AE_NT_RX_TABLE != rows->GetNodeType()) || rows->IsOuterJoinExpr() || (nullptr == condition) ||
        !ReadsOuterValues(condition) || HasIndexToSeek(*m_materializer->GetExecutorContext(), *rows->GetAsTable()))
    {
        return Support::AutoPtr<ETRelationalExpr>();
    }
    const AETreeSearcher::RelationSet inner = AETreeSearcher::GetAllRelationsInSubtree(rows);
    std::vector<AEBooleanExpr*> conjuncts;
    CollectConjuncts(condition, conjuncts);
    // An equality that can serve as a key. The hasher is moved out when the keys are built; after
    // that only m_comparison is read.
    struct Equality
    {
        AEComparison* m_comparison;
        AEValueExpr* m_inner;
        AEValueExpr* m_outer;
        Support::AutoPtr<Support::IHasher> m_hasher;
    };
    std::vector<Equality> equalities;
    // Each conjunct lands in exactly one of these two sets. For T.a = O.a AND T.b > 5 AND O.c = 1
    // the first two go to rowConjuncts and the third to outerConjuncts, while equalities holds the
    // first as well.
    std::set<AEBooleanExpr*> rowConjuncts;
    std::set<AEBooleanExpr*> outerConjuncts;
    for (AEBooleanExpr* conjunct : conjuncts)
    {
        AEValueExpr* innerValue = nullptr;
        AEValueExpr* outerValue = nullptr;
        if (SplitCorrelatedEquality(*conjunct, inner, innerValue, outerValue))
        {
            AEComparison* comparison = conjunct->GetAsComparison();
            Support::AutoPtr<Support::IHasher> hasher =
                HasherFor(comparison->GetMetadata(), *comparison->GetColumnMetadata());
            // An equality without a hasher, say one on DECIMAL, is not lost: it gives no key but
            // stays in rowConjuncts, where the comparison judges it row by row.
            if (!hasher.IsNull())
            {
                equalities.push_back(Equality{comparison, innerValue, outerValue, std::move(hasher)});
            }
        }
        // The equalities stay in the rows' condition: the hash only narrows
        // the rows the comparison then judges.
        if (IsOuterCondition(*conjunct, inner))
        {
            outerConjuncts.insert(conjunct);
        }
        else
        {
            rowConjuncts.insert(conjunct);
        }
    }
    if (equalities.empty())
    {
        return Support::AutoPtr<ETRelationalExpr>();
    }

    // Comes before the keys and conditions, which read this relation's columns.
    Support::AutoPtr<ETRelationalExpr> input = m_materializer->MaterializeRelationalExpr(rows, nullptr);
    // With the table already materialized, the way out is a plain select on the whole condition
    // instead of null.
    if (0 == input->GetBookmarkSize())
    {
        // Rows that cannot be found again are filtered as they pass.
        return Support::AutoPtr<ETRelationalExpr>(
            new ETSelect(std::move(input), m_materializer->MaterializeBooleanExpr(condition)));
    }
    Support::IWarningListener* listener = m_materializer->GetExecutorContext()->GetWarningListener();
    std::vector<ETKeyedSelect::Key> keys;
    for (Equality& equality : equalities)
    {
        Support::SqlTypeMetadata* type = equality.m_comparison->GetMetadata();
        Support::SharedPtr<ETValueExpr> innerKey = m_materializer->MaterializeValueExpr(equality.m_inner);
        ETMaterializerUtils::AddConversionNode(equality.m_inner, type, innerKey, listener, false);
        Support::SharedPtr<ETValueExpr> outerKey = m_materializer->MaterializeValueExpr(equality.m_outer);
        ETMaterializerUtils::AddConversionNode(equality.m_outer, type, outerKey, listener, false);
        const ETKeyedSelect::KeyBytes bytes = KeyBytesOf(*type, *equality.m_comparison->GetColumnMetadata());
        keys.push_back(
            ETKeyedSelect::Key{std::move(innerKey), std::move(outerKey), std::move(equality.m_hasher), type, bytes});
    }
    // The set is never empty here: a key's equality reads the table, so IsOuterCondition has sent
    // it to rowConjuncts.
    Support::AutoPtr<ETBooleanExpr> rowCondition = m_materializer->MaterializeBooleanExpr(condition, rowConjuncts);
    Support::AutoPtr<ETBooleanExpr> outerCondition;
    if (!outerConjuncts.empty())
    {
        outerCondition = m_materializer->MaterializeBooleanExpr(condition, outerConjuncts);
    }
    // Tells whether equal keys mean equal rows. T.a = O.a AND T.b > 5 gives true; T.a = O.a AND
    // T.b > O.c gives false, since O.c can change while the key stays. A conjunct on the outer row
    // alone rules it out from the start.
    bool readsOuterRowOnlyInKeys = outerConjuncts.empty();
    // Looks at the row conjuncts only, so it can be true beside an outer condition. T.b > 5 next
    // to a key makes it false, because a matching key then does not settle whether the row passes.
    bool isConditionKeysAlone = true;
    for (AEBooleanExpr* conjunct : rowConjuncts)
    {
        const bool isKey = std::any_of(equalities.begin(), equalities.end(),
                                       [conjunct](const Equality& in_key) { return in_key.m_comparison == conjunct; });
        readsOuterRowOnlyInKeys = readsOuterRowOnlyInKeys && (isKey || !ReadsOuterValues(conjunct));
        isConditionKeysAlone = isConditionKeysAlone && isKey;
    }
    return Support::AutoPtr<ETRelationalExpr>(
        new ETKeyedSelect(std::move(input), std::move(rowCondition), std::move(outerCondition), std::move(keys),
                          *m_materializer->GetExecutorContext(), readsOuterRowOnlyInKeys, isConditionKeysAlone));
}

// Finds the keyed select through whose keys alone the outer row affects the value, so that equal
// keys give an equal value. (SELECT MAX(T.b) FROM T WHERE T.a = O.a) qualifies; with MAX(T.b +
// O.c) it does not, as O.c is read outside the condition.
ETKeyedSelect* ETValueSetMaterializer::KeyedSelectDecidingValue(AEValueSubQuery* in_node) const
{
    TAVRO_ASSERT(in_node);
    AERelationalExpr* operand = in_node->GetOperand();
    std::set<AENode*> relations;
    AESelect* keyedNode = nullptr;
    ETKeyedSelect* keyed = nullptr;
    for (AETreeWalker walker(operand); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (IsInnerQuery(node, operand))
        {
            return nullptr;
        }
        if (!node->IsRelationalExpr())
        {
            continue;
        }
        // Gathered in full before the second walk, which may meet a proxy ahead of the relation it
        // points to.
        relations.insert(node);
        if (!TakeKeyedSelect(node, keyed, keyedNode))
        {
            return nullptr;
        }
    }
    if ((nullptr == keyed) || !keyed->ReadsOuterRowOnlyInKeys())
    {
        return nullptr;
    }
    const std::set<AENode*> inCondition = NodesOfCondition(*keyedNode);
    // Whatever else reads the outer row (or a relation outside the
    // subquery) would change the value without changing the keys.
    for (AETreeWalker walker(operand); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        // The condition needs no second look: ReadsOuterRowOnlyInKeys has already vouched for its
        // outer reads.
        if (0 != inCondition.count(node))
        {
            continue;
        }
        if ((AE_NT_VX_COLUMN == node->GetNodeType()) && node->GetAsValueExpr()->GetAsColumn()->IsOuterRef())
        {
            return nullptr;
        }
        // A proxy is harmless when it points to one of the subquery's own relations, as those were
        // covered by this walk.
        if ((AE_NT_VX_PROXYCOLUMN == node->GetNodeType()) &&
            (0 == relations.count(node->GetAsValueExpr()->GetAsProxyColumn()->GetRelationalExpr())))
        {
            return nullptr;
        }
    }
    return keyed;
}

ETKeyedSelect* ETValueSetMaterializer::KeyedSelectGivingRows(AEExistsPredicate* in_node) const
{
    TAVRO_ASSERT(in_node);
    AERelationalExpr* node = in_node->GetOperand()->GetAsRelationalExpr();
    // A projection gives a row for each of its operand's, so that no row
    // below is no row above; any other node (an aggregate among them) may
    // give rows of none.
    while ((AE_NT_RX_SUBQUERY == node->GetNodeType()) || (AE_NT_RX_PROJECT == node->GetNodeType()))
    {
        node = (AE_NT_RX_SUBQUERY == node->GetNodeType()) ? node->GetAsSubQuery()->GetOperand()
                                                          : node->GetAsProject()->GetOperand();
    }
    if (AE_NT_RX_SELECT != node->GetNodeType())
    {
        return nullptr;
    }
    ETKeyedSelect* keyed = dynamic_cast<ETKeyedSelect*>(node->GetMaterializedExpr());
    // Only a select with an outer condition is of use: when that condition fails for an outer row,
    // the select gives no row and EXISTS is false. With T.a = O.a AND O.c = 1, an outer row with
    // O.c = 2 is decided without the table.
    return ((nullptr != keyed) && keyed->HasOuterCondition()) ? keyed : nullptr;
}

// Finds the keyed select whose rows matter only by being there, because no column of theirs is
// read outside its condition. SELECT COUNT(*) FROM T WHERE T.a = O.a qualifies, SELECT MAX(T.b)
// does not. Unlike KeyedSelectDecidingValue, it allows outer reads elsewhere in the subquery.
ETKeyedSelect* ETValueSetMaterializer::KeyedSelectOfUnreadRows(AERelationalExpr* in_subquery) const
{
    TAVRO_ASSERT(in_subquery);
    AESelect* keyedNode = nullptr;
    ETKeyedSelect* keyed = nullptr;
    for (AETreeWalker walker(in_subquery); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (IsInnerQuery(node, in_subquery))
        {
            return nullptr;
        }
        if (!TakeKeyedSelect(node, keyed, keyedNode))
        {
            return nullptr;
        }
    }
    if (nullptr == keyed)
    {
        return nullptr;
    }
    const std::set<AENode*> inCondition = NodesOfCondition(*keyedNode);
    const AETreeSearcher::RelationSet rows = AETreeSearcher::GetAllRelationsInSubtree(keyedNode);
    for (AETreeWalker walker(in_subquery); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        const AENodeType type = node->GetNodeType();
        // Only columns and proxies are tested. Asked of a project or select above them, the search
        // would go down into the condition too and find the table's columns there.
        if ((0 == inCondition.count(node)) && ((AE_NT_VX_COLUMN == type) || (AE_NT_VX_PROXYCOLUMN == type)) &&
            AETreeSearcher::AreRelationsReferencedInSubTree(rows, *node))
        {
            return nullptr;
        }
    }
    return keyed;
}

} // namespace SQLEngine
} // namespace Tavro
