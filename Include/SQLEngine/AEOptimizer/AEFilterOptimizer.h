#pragma once

#include "SQLEngine/AEOptimizer/AEOptimizer.h"
#include "SQLEngine/DSIExtPassdownInformation.h"
#include "Support/tavro_wstring.h"

#include <set>
#include <unordered_map>

namespace Tavro {
namespace SQLEngine {

class AEBooleanExpr;
class AENamedRelationalExpr;
class AENode;
class AERelationalExpr;
class DSIExtDataEngineContext;

// Moves every filter of a query (selection and join conditions, clause by
// clause) as far down the tree as the relations its columns name allow,
// never into a join input whose rows an outer join must keep, then tidies
// the tree: selects left with TRUE go, joins left with TRUE become cross
// joins, and a select over a cross join becomes an inner join. A filter that
// cannot be placed stays where it is.
class AEFilterOptimizer : public AEOptimizer
{
public:
    // Without pass-down information the driver is taken to accept every
    // filter on its tables.
    AEFilterOptimizer(DSIExtDataEngineContext* in_context, DSIExtPassdownInformation* in_passdownInfo);
    ~AEFilterOptimizer() override;

    // A null statement is the caller's error (the process ends).
    void Optimize(AEStatement* io_node) override;

private:
    // The qualified names, ordered by their text, point into the pass's
    // cache of names, so that a set is copied at every join cheaply.
    struct NameLess
    {
        bool operator()(const Support::tavro_wstring* in_left, const Support::tavro_wstring* in_right) const
        {
            return *in_left < *in_right;
        }
    };
    using NameSet = std::set<const Support::tavro_wstring*, NameLess>;

    // Where a filter may go at one join.
    struct PushdownInfo
    {
        AERelationalExpr* m_joinNode;
        // The filter names a relation of the left input, of the right input.
        bool m_leftHit;
        bool m_rightHit;
        bool m_pushLeft;
        // The filter is the join's own (outer-join) condition.
        bool m_isOuterJoinCond;
        // The qualified names not found yet.
        NameSet m_names;
    };

    void DoOptimize(AENode* in_node);
    void OptimizeSubQuery(AENode* in_subQuery);
    void PushDownFilter(AEBooleanExpr* in_filter, bool in_isOuterJoinCond);
    void DoPushDownFilter(AEBooleanExpr* in_filter, bool in_isOuterJoinCond);
    AENode* FilterScope(AEBooleanExpr* in_filter) const;
    bool ProcessJoinNode(PushdownInfo& io_info);
    // The input the filter goes into next (the search goes on there), or
    // null; io_target is the place found so far.
    AERelationalExpr* FindTarget(AENode* in_node, const NameSet& in_names, bool in_isOwnJoinCond,
                                 AERelationalExpr*& io_target);
    bool FindRelationalExprsOfInterestInTree(AENode* in_input, NameSet& io_names);
    // True once the set is empty at a named relation; io_isFound tells
    // whether any name was found.
    bool FindNamesIn(AENode* in_node, NameSet& io_names, bool& io_isFound);
    NameSet ExtractRelExprsFromExpr(AEBooleanExpr* in_filter);
    // Catalog, schema and table name joined by the name separator.
    const Support::tavro_wstring& QualifiedName(const AENamedRelationalExpr* in_relation);
    // Whether every clause of the conjunction is placed; each AND found so
    // is marked.
    static bool MarkPlacedConjunction(AEBooleanExpr* in_expr);
    static void SetFilterOptimized(AEBooleanExpr* in_filter);
    static void PostProcessAET(AEStatement* io_statement);
    static bool PostProcessNode(AENode* in_node);

    DSIExtDataEngineContext* m_context;
    DSIExtPassdownInformation* m_passdownInfo;
    DSIExtPassdownInformation m_acceptingPassdownInfo;
    // The statement, or while a subquery's filters are placed, that subquery.
    AENode* m_subRoot;
    std::unordered_map<const AENamedRelationalExpr*, Support::tavro_wstring> m_qualifiedNames;
};

} // namespace SQLEngine
} // namespace Tavro
