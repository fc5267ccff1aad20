// A materializer for the dispatch tests: every per-kind operation records
// its call (operation, node, the container it was given) and returns a new
// marker node of the kind asked for. It can go on into the node's children
// as a materializer does (relations under a container of its own, values,
// conditions), and a hook runs at every call.
#pragma once

#include "ETree/empty_procedure_testing.h"
#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/AESort.h"
#include "SQLEngine/AETree/AETopNSort.h"
#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Boolean/AEBooleanNodes.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AEExistsPredicate.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Boolean/AEOr.h"
#include "SQLEngine/AETree/Boolean/AEQuantifiedComparison.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Relational/AEBinaryRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Relational/AEDistinct.h"
#include "SQLEngine/AETree/Relational/AEDummyTable.h"
#include "SQLEngine/AETree/Relational/AEInsertionTable.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AENamedUnaryRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AENativeRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AEPivot.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Relational/AERenamedColumn.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AESetOperation.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Relational/AETableConstructor.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AEUnpivot.h"
#include "SQLEngine/AETree/Statement/AECloneValidator.h"
#include "SQLEngine/AETree/Statement/AEDdlStatements.h"
#include "SQLEngine/AETree/Statement/AEDmlStatements.h"
#include "SQLEngine/AETree/Statement/AEMerge.h"
#include "SQLEngine/AETree/Statement/AEModifiedRows.h"
#include "SQLEngine/AETree/Statement/AEProcedureCall.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Statement/AEStatementNodes.h"
#include "SQLEngine/AETree/Statement/AEStatements.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AEArithmeticNodeClass.h"
#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"
#include "SQLEngine/AETree/Value/AEBooleanValueExpr.h"
#include "SQLEngine/AETree/Value/AECaseValues.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEColumnForwarding.h"
#include "SQLEngine/AETree/Value/AECustomAggregateFn.h"
#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/Value/AEDivide.h"
#include "SQLEngine/AETree/Value/AEDriverTypedValueT.h"
#include "SQLEngine/AETree/Value/AEIntervalLiteral.h"
#include "SQLEngine/AETree/Value/AELeafValues.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEMultiply.h"
#include "SQLEngine/AETree/Value/AENativeValueExpr.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Value/AEOperatorValues.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEPivotColumn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AESetClause.h"
#include "SQLEngine/AETree/Value/AESubtract.h"
#include "SQLEngine/AETree/Value/AEUnaryValueExpr.h"
#include "SQLEngine/AETree/Value/AEUnaryValues.h"
#include "SQLEngine/AETree/Value/AEUnpivotGroupDefinition.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"
#include "SQLEngine/ETree/Boolean/ETBooleanTrue.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Relational/ETProcedure.h"
#include "SQLEngine/ETree/Statement/ETSetClause.h"
#include "SQLEngine/ETree/Value/ETNull.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/Materializer/ETPushDownContainer.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace MaterializerTesting {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;

// A relation that delivers nothing, as a result of the recording operations.
template <class Base>
class MarkerRelationT : public Base
{
public:
    void Close() override {}
    bool IsOpen() override { return false; }
    void Reset() override {}
    void Open(const ETRelationalExpr::Context&) override {}
    // With no columns, no row count and every move refused, a marker reads as an empty relation;
    // it exists to be recognised by its address.
    uint16_t GetColumnCount() override { return 0; }
    // False tells that the count is not known; the argument is left as it was.
    bool GetRowCount(uint64_t&) override { return false; }
    bool IsOffsetSupported() override { return false; }
    bool RetrieveData(uint16_t, ETDataRequest&) override { return false; }
    bool MarkCell(uint16_t) override { return false; }
    bool DoMove(const ETMoveRequest&) override { return false; }
    uint32_t GetBookmarkSize() override { return 0; }
    void GetBookmark(unsigned char*) override {}
    bool GotoBookmark(const unsigned char*) override { return false; }
    // No children, so a walk over an execution tree ends at a marker.
    size_t GetChildCount() const override { return 0; }
    ETNode* GetChild(size_t) override { return nullptr; }
};

// Answers the node type given, so that it can stand for a join.
class MarkerRelation : public MarkerRelationT<ETRelationalExpr>
{
public:
    // The type is only what GetNodeType answers. A test that needs a link to look like a join
    // passes a join type; the recorded operations use the default, a table.
    explicit MarkerRelation(ETNodeType in_type = ET_NT_RX_TABLE) : m_type(in_type) {}
    void AcceptVisitor(ETNodeVisitor*) override {}
    ETNodeType GetNodeType() const override { return m_type; }
    Tavro::Support::tavro_wstring GetLogString() const override { return Tavro::Support::tavro_wstring("Marker"); }

private:
    ETNodeType m_type;
};

// One call of a per-kind operation.
struct Call
{
    // The operation's name as it stands in the operations list, turned into text by the macro.
    std::string m_operation;
    const void* m_node;
    // The container the operation was given.
    IPushDownContainer* m_container;
    // The container the operation made for its relational children (null
    // for values and conditions, whose subqueries are asked for nothing).
    IPushDownContainer* m_childContainer;
    // Null while the hook and the children run, set when the marker is made. It does not own the
    // marker, so it serves for comparing addresses and must not be read after the owner of the
    // result is gone.
    const void* m_result;
};

// The base class picks the operation for a node and calls the override here. The override records
// the call, runs the hook, sends the children back through the base class's entry points, notes a
// column's link and returns a marker. Calls are therefore listed parent first and children from
// left to right, while a parent's result is filled in after those of its children.
class RecordingMaterializer : public ETMaterializer
{
public:
    // Without descending, the nodes given are only recorded, never read.
    explicit RecordingMaterializer(DSIExtExecutorContext* in_context, bool in_descend = true)
        : ETMaterializer(in_context), m_descend(in_descend)
    {
    }

    // The names of the operations called, in call order.
    std::vector<std::string> Operations() const
    {
        // Made anew from the calls at each request, so it can be compared with a written list of
        // names at any moment, even from the hook.
        std::vector<std::string> names;
        for (const Call& call : m_calls)
        {
            names.push_back(call.m_operation);
        }
        return names;
    }
    // The first call made for the node; fails the test when there is none.
    const Call* CallFor(const void* in_node) const
    {
        for (const Call& call : m_calls)
        {
            if (call.m_node == in_node)
            {
                // Points into the vector of calls; a call recorded later may move the entries, so
                // the pointer is for use before anything more is materialized.
                return &call;
            }
        }
        // A node that no operation was called for gives null.
        return nullptr;
    }

    // Grows while operations are still running, since each child adds its own entry. Code that has
    // to come back to an entry keeps its index, not a reference.
    std::vector<Call> m_calls;
    // Runs at every call, before the children, with the operation's name.
    std::function<void(const std::string&, AENode*)> m_hook;
    // The links column references and proxies had when materialized.
    std::vector<ETRelationalExpr*> m_columnLinks;

// One definition for each kind, chosen by pasting the kind's name. Only relational operations have
// a container parameter; the other kinds record null.
#define REC_CONTAINER_RELATIONAL in_pushDownContainer
#define REC_CONTAINER_BOOLEAN nullptr
#define REC_CONTAINER_VALUE nullptr
#define REC_CONTAINER_PROCEDURE nullptr
#define REC_CONTAINER_SET_CLAUSE nullptr
// The markers follow the ownership of each operation's result: relations, conditions and
// procedures go out in an AutoPtr, values and set clauses in a SharedPtr.
#define REC_MARKER_RELATIONAL(index) Keep<ETRelationalExpr>(new MarkerRelation(), index)
#define REC_MARKER_BOOLEAN(index) Keep<ETBooleanExpr>(new ETBooleanTrue(), index)
#define REC_MARKER_VALUE(index) Share<ETValueExpr>(new ETNull(), index)
#define REC_MARKER_PROCEDURE(index) Keep<ETProcedure>(new ResultsTesting::EmptyProcedure(), index)
// A set clause cannot stand without a value, so it gets column 0 and a null value of its own; the
// recorded result is the clause, not that value.
#define REC_MARKER_SET_CLAUSE(index) Share<ETSetClause>(new ETSetClause(0, SharedPtr<ETValueExpr>(new ETNull())), index)
// Writes one override. Record comes first because it gives the index under which the marker is
// entered, and the links are read only after the children are done, so a relation materialized
// among them is already in place.
#define REC_OPERATION(Kind, Class, Visit, Operation)                                       \
    ET_MATERIALIZER_SIGNATURE(Kind, Class, Operation) override                             \
    {                                                                                      \
        const size_t index = Record(#Operation, in_node, REC_CONTAINER_##Kind, #Kind);     \
        LinksOf(in_node);                                                                  \
        return REC_MARKER_##Kind(index);                                                   \
    }
    // Expands the macro once for each entry of the operations list, so the overrides follow that
    // list without being written out here.
    ET_MATERIALIZER_OPERATIONS(REC_OPERATION)
#undef REC_OPERATION
#undef REC_MARKER_SET_CLAUSE
#undef REC_MARKER_PROCEDURE
#undef REC_MARKER_VALUE
#undef REC_MARKER_BOOLEAN
#undef REC_MARKER_RELATIONAL
#undef REC_CONTAINER_SET_CLAUSE
#undef REC_CONTAINER_PROCEDURE
#undef REC_CONTAINER_VALUE
#undef REC_CONTAINER_BOOLEAN
#undef REC_CONTAINER_RELATIONAL

private:
    // Enters the call, then runs the hook and the children, and returns the entry's index so that
    // the caller can add the result. With a select over a table, the select is entry 0, and the
    // table becomes entry 1 before the select's Record returns.
    size_t Record(const char* in_operation, AENode* in_node, IPushDownContainer* in_container, const std::string& in_kind)
    {
        // The size before the push is the new entry's index. It stays right while the children
        // append theirs, which a reference into the vector would not survive.
        const size_t index = m_calls.size();
        m_calls.push_back({in_operation, in_node, in_container, nullptr, nullptr});
        if (m_hook)
        {
            // The call is already entered and its children are not, so the hook finds it as the
            // last entry, with neither a child container nor a result.
            m_hook(in_operation, in_node);
        }
        if (m_descend)
        {
            IPushDownContainer* childContainer = nullptr;
            // Only relations open a container for what lies below them. Under a value or a
            // condition it stays null, so a subquery there is given none.
            if ("RELATIONAL" == in_kind)
            {
                // The new container is built on the one this operation was given, so the
                // containers follow the nesting of the relations.
                m_containers.emplace_back(in_container);
                childContainer = &m_containers.back();
                // Found by index again, because the hook may have recorded more calls and moved
                // the entries.
                m_calls[index].m_childContainer = childContainer;
            }
            Descend(in_node, childContainer);
        }
        return index;
    }

    // The children as a materializer takes them: relations under the
    // container made for them, values, conditions, and the items of lists.
    void Descend(AENode* in_node, IPushDownContainer* in_childContainer)
    {
        // Takes the children in their order in the tree, which fixes the order of the recorded
        // calls.
        for (size_t index = 0; index < in_node->GetChildCount(); ++index)
        {
            AENode* child = in_node->GetChild(index);
            if (child->IsRelationalExpr())
            {
                // Goes through the base class, not straight to an operation, so the dispatch under
                // test also chooses the operation for every child. The marker returned is not
                // kept.
                MaterializeRelationalExpr(child->GetAsRelationalExpr(), in_childContainer);
            }
            else if (child->IsValueExpr())
            {
                MaterializeValueExpr(child->GetAsValueExpr());
            }
            else if (child->IsBooleanExpr())
            {
                MaterializeBooleanExpr(child->GetAsBooleanExpr());
            }
            else if (AE_NT_SETCLAUSE == child->GetNodeType())
            {
                MaterializeSetClause(child->GetAsSetClause());
            }
            else
            {
                // Any other node, such as a value list, has no operation of its own. Its items are
                // taken as if they hung directly under the parent, with the same container, and
                // the list leaves no entry among the calls.
                Descend(child, in_childContainer);
            }
        }
    }

    // A column reference or proxy is read through its execution relation,
    // as materializing it does. A recording that does not descend may be
    // given stand-ins, which are never read.
    void LinksOf(AENode* in_node)
    {
        // Has to come before the node type is asked for, since that would already read the node.
        if (!m_descend)
        {
            return;
        }
        // Stays null when the column has no execution relation yet; that too is worth recording.
        ETRelationalExpr* link = nullptr;
        if (AE_NT_VX_COLUMN == in_node->GetNodeType())
        {
            link = in_node->GetAsValueExpr()->GetAsColumn()->GetMaterializedRelationalExpr();
        }
        else if (AE_NT_VX_PROXYCOLUMN == in_node->GetNodeType())
        {
            link = in_node->GetAsValueExpr()->GetAsProxyColumn()->GetMaterializedRelationalExpr();
        }
        else
        {
            return;
        }
        // One entry for each column reference or proxy, null links included, so the list keeps
        // step with the order in which those operations ran.
        m_columnLinks.push_back(link);
        if (nullptr != link)
        {
            // The answer is dropped; what counts is that the link is read at this moment, so the
            // relation behind it must be alive while the column is being materialized.
            static_cast<void>(IsETJoinNodeType(link->GetNodeType()));
        }
    }

    // Enters the marker's address under its call and then gives the marker to the caller, who
    // alone owns it from there on.
    template <class T>
    AutoPtr<T> Keep(T* in_node, size_t in_index)
    {
        m_calls[in_index].m_result = in_node;
        return AutoPtr<T>(in_node);
    }
    // The same as Keep for the kinds whose results are shared.
    template <class T>
    SharedPtr<T> Share(T* in_node, size_t in_index)
    {
        m_calls[in_index].m_result = in_node;
        return SharedPtr<T>(in_node);
    }

    // When false, a call is entered and the hook runs, but neither the children nor the column
    // links are looked at.
    bool m_descend;
    // A deque, because adding at its end leaves the earlier containers where they are. The calls
    // and the operations still running hold pointers to them, which a growing vector would break.
    // They live as long as the materializer.
    std::deque<ETPushDownContainer> m_containers;
};

} // namespace MaterializerTesting
