#pragma once

#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {
class DSIColumnMetadata;
} // namespace DSI
namespace Support {
class IWarningListener;
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

class AEBooleanExpr;
class AENode;
class AEProject;
class AEQueryScope;
class AERelationalExpr;
class AESubQuery;
class AEValueExpr;
class AEValueList;
class ETBooleanExpr;
class ETMaterializer;
class ETNode;
class ETPushDownContainer;
class ETRelationalExpr;
class ETValueExpr;
class ETValueList;
class IPushDownContainer;
class IPushDownFilter;
class IPushDownSort;

// The materializer's shared steps: the one type rule and the one way a
// conversion node is inserted, IN lists without a driver functor, filters
// travelling down the tree, and column references re-bound once a relation
// is materialized or replaced. Null nodes, lists, listeners and types are
// internal assertions.
class ETMaterializerUtils
{
public:
    // Whether a value of one type can go where the other is asked for
    // without a conversion node. Character lengths count only when asked
    // (where a value is stored into a column); binary lengths, and the
    // lengths of a driver's own character types, always count.
    static bool IsMetadataEqual(const Support::SqlTypeMetadata& in_first, const Support::SqlTypeMetadata& in_second,
                                bool in_compareCharacterLengths);

    // Whether the node is a literal, or a negation whose operand is one (how
    // a negative constant arrives): its value is the same on every row. The
    // node must not be null (an internal assertion).
    static bool HasDirectLiteralChild(ETNode* in_operand);

    // Wraps io_node in a conversion that reads it in the algebraic node's own
    // type, when that differs from the requested one; otherwise leaves it.
    static void AddConversionNode(AEValueExpr* in_node, Support::SqlTypeMetadata* in_requested,
                                  Support::SharedPtr<ETValueExpr>& io_node, Support::IWarningListener* in_listener,
                                  bool in_compareCharacterLengths);
    // The same for the one column of a relation (IN and quantified
    // subqueries); character lengths never count.
    static void AddConversionNode(Support::SqlTypeMetadata* in_requested, AERelationalExpr* in_relation,
                                  Support::AutoPtr<ETRelationalExpr>& io_relation,
                                  Support::IWarningListener* in_listener);
    // The same for every column of a relation, one requested type each; one
    // relational conversion at most, passing matching columns through.
    static void AddConversionNode(const std::vector<Support::SqlTypeMetadata*>& in_requested,
                                  AERelationalExpr* in_relation, Support::AutoPtr<ETRelationalExpr>& io_relation,
                                  Support::IWarningListener* in_listener, bool in_compareCharacterLengths);

    // left = item for every item of the list, ORed in list order. The chain
    // is a balanced tree (the left half before the right half), so that a
    // list of any length is evaluated and destroyed within a small stack;
    // three items still give OR(OR(c0, c1), c2).
    static Support::AutoPtr<ETBooleanExpr> ChainOrComparisons(ETMaterializer* in_materializer, AENode* in_list,
                                                              Support::SharedPtr<ETValueExpr> in_left,
                                                              Support::SqlTypeMetadata* in_type,
                                                              const DSI::DSIColumnMetadata& in_column);

    // Each argument converted to the type at its position. A procedure
    // with a return value called without a return-value parameter first
    // has the return value's type first, which shifts the positions by one.
    static Support::AutoPtr<ETValueList> MaterializeConvertedValueList(
        ETMaterializer* in_materializer, AEValueList* in_list,
        const std::vector<Support::SqlTypeMetadata*>& in_types);

    // A deep copy whose columns and proxies of relations inside the copy
    // point at the copied relations; outer references stay.
    static Support::AutoPtr<AEBooleanExpr> CloneBooleanExpr(AEBooleanExpr* in_expression);

    // One new filter per top-level conjunct, in written order.
    static void SplitFilterForPushDown(AEBooleanExpr* in_filter, Support::AutoVector<IPushDownFilter>& io_filters);

    // The incoming filters pass unchanged; no sort passes a projection.
    static void PushDownThroughProject(AEProject* in_project, IPushDownContainer* in_incoming,
                                       ETPushDownContainer& io_container, Support::AutoPtr<IPushDownSort>& io_sort);

    // Filters that read the subquery's columns are offered rewritten over
    // its projection (wrappers owned by io_wrappers, marking the original);
    // the sort passes. A subquery over a table, union or native relation
    // takes no filter; any other operand raises the invalid-operation error.
    static void PushDownThroughSubquery(ETMaterializer* in_materializer, AESubQuery* in_subquery,
                                        IPushDownContainer* in_incoming, ETPushDownContainer& io_container,
                                        Support::AutoVector<IPushDownFilter>& io_wrappers);

    // Where the columns of in_sought start in the row of in_node, added to
    // io_offset; false when in_sought is not found through selections and
    // joins.
    static bool GetColumnOffset(AENode* in_node, ETRelationalExpr* in_sought, uint16_t& io_offset);

    // Columns under in_root (except under in_skip) that read a relation of
    // in_replaced's subtree read in_replacement instead, at their offset
    // within it.
    static void UpdateColumnReferences(AENode*& in_root, AENode* in_skip, AERelationalExpr*& in_replaced,
                                       ETRelationalExpr*& in_replacement);

    // Binds every proxy column under the node, all of the query scope, to
    // the relation (algebraic or materialized); none may be bound yet.
    static void UpdateProxyColRefs(AENode* in_node, AERelationalExpr* in_relation, AEQueryScope* in_scope);
    static void UpdateProxyColRefs(AENode* in_node, ETRelationalExpr* in_relation, AEQueryScope* in_scope);
};

} // namespace SQLEngine
} // namespace Tavro
