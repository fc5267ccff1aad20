#include "driver/SQLizer/SQLizerAETreeVisitor.h"

#include "driver/SQLizer/SQLizerBase.h"
#include "driver/SQLizer/SQLizerNameManager.h"
#include "driver/SQLizer/SQLizerQueryScopeManager.h"
#include "driver/SQLizer/SQLizerStateManager.h"

#include "driver/SQLizer/SQLizerNodeClasses.h"

#include "SQLEngine/SESqlEngineException.h"
#include "SQLEngine/SEStackGuard.h"

#include <array>

namespace Tavro {
namespace SQLizer {

using namespace SQLEngine;

namespace {

using Dispatch = void (*)(SQLizerBase&, AENode*, std::string&);

const char* const NODE_VISITOR_SOURCE_PATH = "AETree/AENodeVisitor";

// The node-type numbers run from 0 to the last statement type.
constexpr size_t NODE_TYPE_COUNT = AE_NT_STMT_SETSCHEMA + 1;

template <class Node, void (SQLizerBase::*Handler)(Node*, std::string&)>
void CallHandler(SQLizerBase& in_generator, AENode* in_node, std::string& io_out)
{
    (in_generator.*Handler)(static_cast<Node*>(in_node), io_out);
}

// A null entry is a type the generator has no handler for.
std::array<Dispatch, NODE_TYPE_COUNT> MakeDispatchTable()
{
    std::array<Dispatch, NODE_TYPE_COUNT> table{};
#define SQLIZER_DISPATCH_ENTRY(Type, Class, Handler) table[Type] = &CallHandler<Class, &SQLizerBase::Handler>;
    SQLIZER_HANDLER_LIST(SQLIZER_DISPATCH_ENTRY)
    SQLIZER_DISPATCH_ENTRY(AE_NT_VX_CAST_FN, AEScalarFn, HandleScalarFn)
#undef SQLIZER_DISPATCH_ENTRY
    return table;
}

const std::array<Dispatch, NODE_TYPE_COUNT> DISPATCH_TABLE = MakeDispatchTable();

// What the outputs keep from one generation to the next besides the query
// string: the room of short texts at the depths most trees have.
const size_t KEPT_DEPTHS = 64;

// How often, in levels, the writer asks how much stack is left.
const size_t STACK_CHECK_LEVELS = 4;
const size_t KEPT_CAPACITY = 1024;

} // namespace

SQLizerAETreeVisitor::SQLizerAETreeVisitor(SQLizerBase* in_generator, SQLizerQueryScopeManager* in_queryScopeManager,
                                           SQLizerPropertyManager* in_propertyManager)
    : m_generator(in_generator), m_queryScopeManager(in_queryScopeManager), m_propertyManager(in_propertyManager)
{
}

namespace {

// One depth deeper while a node is written, however it ends.
class DepthGuard
{
public:
    explicit DepthGuard(size_t& io_depth) : m_depth(io_depth) { ++m_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    ~DepthGuard() { --m_depth; }

private:
    size_t& m_depth;
};

} // namespace

void SQLizerAETreeVisitor::DefaultVisit(AENode* in_node)
{
    if (0 != m_depth)
    {
        Write(in_node);
        return;
    }
    // The outermost node: once it is written, however that ends, what is
    // kept for the next generation is bounded.
    try
    {
        Write(in_node);
    }
    catch (...)
    {
        ReleaseOutputs();
        throw;
    }
    ReleaseOutputs();
}

void SQLizerAETreeVisitor::ReleaseOutputs()
{
    if (m_outputs.size() > KEPT_DEPTHS)
    {
        // The query string, the text of the node completed last, may lie in
        // a level given up.
        if (&m_noText != m_queryString)
        {
            m_noText = std::move(*m_queryString);
            m_queryString->clear();
            m_queryString = &m_noText;
        }
        m_outputs.erase(m_outputs.begin() + KEPT_DEPTHS, m_outputs.end());
    }
    for (Support::AutoPtr<std::array<std::string, 2>>& pair : m_outputs)
    {
        for (std::string& output : *pair)
        {
            if ((&output != m_queryString) && (output.capacity() > KEPT_CAPACITY))
            {
                std::string().swap(output);
            }
        }
    }
}

void SQLizerAETreeVisitor::Write(AENode* in_node)
{
    // Every node's handler comes back here for its children. A few levels
    // of frames fit many times in the guard's margin, so every fourth level
    // is asked: wide trees pay for a quarter of their nodes.
    if (0 == (m_depth % STACK_CHECK_LEVELS))
    {
        SEThrowIfStackLow();
    }
    std::string& output = StartOutput();
    const DepthGuard deeper(m_depth);
    if (m_queryScopeManager->IsEnteringSyntheticQueryScope(in_node))
    {
        // The handler writes the whole sub-query, visiting the node again
        // from inside its scope.
        m_queryScopeManager->EnterParentOfSyntheticQueryScope(in_node);
        m_generator->HandleSyntheticQueryScopeDefinition(in_node, output);
        m_queryString = &output;
        return;
    }
    // The generator is not asked where it would find no name: for a value
    // expression while no scope at or below the current one holds one, for
    // any other node but a table or a sub-query always.
    const bool isValue = in_node->IsValueExpr();
    const AENodeType type = in_node->GetNodeType();
    const bool mayBeNamed =
        isValue ? m_generator->GetNameManager().HoldsNameAtOrBelow(m_queryScopeManager->GetCurrentQueryScope())
                : ((AE_NT_RX_TABLE == type) || (AE_NT_RX_SUBQUERY == type));
    if (mayBeNamed && m_generator->GenerateCorrName(in_node, output))
    {
        m_queryString = &output;
        return;
    }
    // A value expression never starts a scope.
    if (!isValue)
    {
        m_queryScopeManager->StartVisit(in_node);
    }
    HandleInFull(in_node, type, output);
    m_queryString = &output;
    m_queryScopeManager->EndVisit(in_node);
}

std::string& SQLizerAETreeVisitor::StartOutput()
{
    if (m_depth == m_outputs.size())
    {
        AddDepth();
    }
    std::array<std::string, 2>& pair = *m_outputs[m_depth];
    std::string& output = (&pair[0] == m_queryString) ? pair[1] : pair[0];
    output.clear();
    return output;
}

void SQLizerAETreeVisitor::AddDepth()
{
    // Held apart, the outputs of the nodes around this one stay in place.
    m_outputs.emplace_back(new std::array<std::string, 2>());
}

void SQLizerAETreeVisitor::HandleInFull(AENode* in_node, AENodeType in_type, std::string& io_out)
{
    const size_t type = static_cast<size_t>(in_type);
    const Dispatch handler = (type < DISPATCH_TABLE.size()) ? DISPATCH_TABLE[type] : nullptr;
    if (nullptr == handler)
    {
        // The refusal of the visitor base's DefaultVisit, named by the
        // base's source as the generator's callers know it.
        SETHROW_INVALID_OPR_IN("DefaultVisit", NODE_VISITOR_SOURCE_PATH);
    }
    handler(*m_generator, in_node, io_out);
    // Both follow a node only in their own states, which one read tells.
    const SQLizerState state = m_generator->GetStateManager().GetCurrentState();
    const bool isSelectList = (SQLIZER_STATE_SELECT_LIST == state) || (SQLIZER_STATE_SYNTHETIC_SELECT_LIST == state);
    if (isSelectList && m_generator->IsGeneratingDerivedColumn(in_node))
    {
        m_generator->GenerateDerivedColumnAlias(in_node, io_out);
    }
    else if ((SQLIZER_STATE_FROM == state) && m_generator->IsGeneratingTableReference(in_node))
    {
        m_generator->GenerateTableReferenceCorrName(in_node, io_out);
    }
}

} // namespace SQLizer
} // namespace Tavro
