#include "SQLEngine/AEOptimizer/AETavroOptimizer.h"

#include "SQLEngine/AEManipulator/AEDeMorgansProcessor.h"
#include "SQLEngine/AEOptimizer/AEFilterOptimizer.h"
#include "SQLEngine/AEOptimizer/AEPassdownOpOptimizer.h"
#include "SQLEngine/AEOptimizer/AEReorderer.h"
#include "SQLEngine/AEOptimizer/AEValueExprSimplifier.h"
#include "SQLEngine/AETree/AEGraphVizLog.h"
#include "SQLEngine/AETree/AETreeLog.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtDataEnginePropertyKey.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExtOperationHandlerFactory.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/Tavro.h"

#include <string>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::tavro_wstring;

namespace {

const uint32_t DUMP_BITS = DSIEXT_TREE_LOG_AFTER_DE_MORGAN | DSIEXT_TREE_LOG_AFTER_REORDER |
                           DSIEXT_TREE_LOG_AFTER_FILTER_OPTIMIZATION | DSIEXT_TREE_LOG_AFTER_SIMPLIFICATION |
                           DSIEXT_TREE_LOG_AFTER_PASSDOWN;

// Exactly "Y" switches a pass on; every other value, "y" and a null text
// included, is off.
bool IsOn(DSIExtDataEngineContext* in_context, DSIExtDataEnginePropertyKey in_key)
{
    Support::AttributeData* value = in_context->GetProperty(in_key);
    TAVRO_ASSERT(value);
    const tavro_wstring* text = value->GetWStringValue();
    return (nullptr != text) && (tavro_wstring(L"Y") == *text);
}

} // namespace

AEOptimizer::~AEOptimizer() = default;

const AETavroOptimizer::Dump AETavroOptimizer::DE_MORGAN_DUMP = {DSIEXT_TREE_LOG_AFTER_DE_MORGAN, "Post-DeMorgan's ",
                                                                 L"AETreePostDeMorgan.dot"};
const AETavroOptimizer::Dump AETavroOptimizer::REORDER_DUMP = {DSIEXT_TREE_LOG_AFTER_REORDER, "Post-ReOrder ",
                                                               L"AETreePostReOrder.dot"};
const AETavroOptimizer::Dump AETavroOptimizer::FILTER_DUMP = {DSIEXT_TREE_LOG_AFTER_FILTER_OPTIMIZATION,
                                                              "Post-Optimize ", L"AETreePostOptimize.dot"};
const AETavroOptimizer::Dump AETavroOptimizer::SIMPLIFY_DUMP = {DSIEXT_TREE_LOG_AFTER_SIMPLIFICATION,
                                                                "Post-Simplify ", L"AETreePostSimplify.dot"};
const AETavroOptimizer::Dump AETavroOptimizer::PASSDOWN_DUMP = {DSIEXT_TREE_LOG_AFTER_PASSDOWN, "Post-Passdown ",
                                                                L"AETreePostPassdown.dot"};

AETavroOptimizer::AETavroOptimizer(DSIExtExecutorContext* in_executorContext, uint64_t in_numParamSets)
    : m_factory(nullptr), m_passdownInfo(nullptr), m_deContext(nullptr), m_numParamSets(in_numParamSets)
{
    TAVRO_ASSERT(in_executorContext);
    m_factory = in_executorContext->GetOperationHandlerFactory();
    m_passdownInfo = in_executorContext->GetPassdownInformation();
    m_deContext = in_executorContext->GetDataEngineContext();
}

AETavroOptimizer::~AETavroOptimizer() = default;

void AETavroOptimizer::Optimize(AEStatement* io_statement)
{
    TAVRO_ASSERT(io_statement);
    const bool isRewriting = IsOn(m_deContext, DSIEXT_ENGINE_OPTIMIZE_TREE);
    const uint32_t mask = m_deContext->GetProperty(DSIEXT_ENGINE_TREE_LOG_MASK)->GetUInt32Value();
    // The log file is opened only when some dump is asked for: the GraphViz
    // bit alone modifies dumps and writes none.
    AutoPtr<AETreeLog> log;
    if (0 != (mask & DUMP_BITS))
    {
        log = AutoPtr<AETreeLog>(new AETreeLog(tavro_wstring(L"AETree.log")));
    }
    if (isRewriting)
    {
        RewriteTree(io_statement, log.Get(), mask);
    }
    if (nullptr != m_factory)
    {
        PassdownOperations(io_statement, log.Get(), mask);
    }
    if (IsOn(m_deContext, DSIEXT_ENGINE_RESULT_CACHING))
    {
        MarkCaching(io_statement);
    }
}

void AETavroOptimizer::RewriteTree(AEStatement* io_statement, AETreeLog* in_log, uint32_t in_mask)
{
    AEDeMorgansProcessor::apply(*m_deContext, io_statement);
    DumpTree(DE_MORGAN_DUMP, io_statement, in_log, in_mask);
    // Reordering, filter placement and simplification serve queries only;
    // DML conditions are left as written apart from De Morgan.
    if (AE_NT_STMT_QUERY != io_statement->GetNodeType())
    {
        return;
    }
    {
        AEReorderer reorderer(m_deContext);
        reorderer.Optimize(io_statement);
    }
    DumpTree(REORDER_DUMP, io_statement, in_log, in_mask);
    {
        AEFilterOptimizer filterOptimizer(m_deContext, m_passdownInfo);
        filterOptimizer.Optimize(io_statement);
    }
    DumpTree(FILTER_DUMP, io_statement, in_log, in_mask);
    {
        AEValueExprSimplifier simplifier;
        simplifier.Optimize(io_statement);
    }
    DumpTree(SIMPLIFY_DUMP, io_statement, in_log, in_mask);
}

void AETavroOptimizer::PassdownOperations(AEStatement* io_statement, AETreeLog* in_log, uint32_t in_mask)
{
    // The driver's answer does not change what is offered.
    static_cast<void>(m_factory->SetParameterSetCount(m_numParamSets));
    AEPassdownOpOptimizer(m_factory).Optimize(io_statement);
    DumpTree(PASSDOWN_DUMP, io_statement, in_log, in_mask);
}

void AETavroOptimizer::MarkCaching(AEStatement* io_statement)
{
    for (AETreeWalker walker(io_statement); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (node->IsRelationalExpr())
        {
            node->GetAsRelationalExpr()->EvaluateUseCaching();
        }
    }
}

void AETavroOptimizer::DumpTree(const Dump& in_dump, AEStatement* in_statement, AETreeLog* in_log, uint32_t in_mask)
{
    if (0 == (in_mask & in_dump.m_bit))
    {
        return;
    }
    TAVRO_ASSERT(in_log);
    in_log->LogTrace("Tavro::SQLEngine", "AETavroOptimizer", "Optimize", "%s",
                     (std::string(in_dump.m_title) + std::string(58, '=')).c_str());
    in_log->DumpToLog(in_statement);
    if (0 != (in_mask & DSIEXT_TREE_LOG_GRAPHVIZ))
    {
        AEGraphVizLog(tavro_wstring(in_dump.m_graphVizFile)).DumpToLog(in_statement);
    }
}

} // namespace SQLEngine
} // namespace Tavro
