/*
 * Evaluates a CASE that compares one operand with a list of WHEN values. The constructor builds an
 * "operand = value" condition for each clause, and Choose() returns the first clause whose
 * condition is true, or the ELSE result. The conditions share one cached operand, whose cache
 * lasts for a single MarkCell() or RetrieveData() call. m_conditions runs parallel to m_clauses,
 * so both lists must keep the same length and order.
 */
#include "SQLEngine/ETree/Value/ETSimpleCase.h"

#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/ETree/Boolean/ETBooleanTrue.h"
#include "SQLEngine/ETree/Boolean/ETNot.h"
#include "SQLEngine/ETree/ETConvertFactory.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Value/ETCachedValueExpr.h"
#include "SQLEngine/ETree/Value/ETNull.h"
#include "SQLEngine/ETree/Value/ETSimpleWhenClause.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/SEFunctionNames.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

// Clears the operand's cache when a call returns, by value or by exception,
// so that the next call computes the operand afresh.
class CacheClearer
{
public:
    explicit CacheClearer(ETCachedValueExpr& in_cache) : m_cache(in_cache) {}
    ~CacheClearer() { m_cache.ClearCache(); }
    // A copy would clear the cache when it is destroyed, perhaps in the middle of a call.
    CacheClearer(const CacheClearer&) = delete;
    CacheClearer& operator=(const CacheClearer&) = delete;

private:
    ETCachedValueExpr& m_cache;
};

} // namespace

// Both vectors hold one entry per WHEN clause, in clause order. A different size is rejected,
// because InitializeConditions() indexes them by clause.
ETSimpleCase::ETSimpleCase(Support::SharedPtr<ETValueExpr> in_operand, ETValueList* in_whenClauses,
                           Support::SharedPtr<ETValueExpr> in_elseResult, ETMaterializer* in_materializer,
                           Support::SqlTypeMetadata* in_operandType,
                           const std::vector<Support::SqlTypeMetadata*>& in_whenTypes,
                           const std::vector<DSI::DSIColumnMetadata*>& in_whenColumnMetadata)
    : ETValuePairT(Support::AutoPtr<ETValueList>(in_whenClauses), std::move(in_elseResult)), m_operandCache(nullptr)
{
    if (m_first.IsNull() || in_operand.IsNull() || !in_materializer || !in_operandType ||
        (in_whenTypes.size() != m_first->GetChildCount()) ||
        (in_whenColumnMetadata.size() != m_first->GetChildCount()))
    {
        SETHROW_INVALID_ARG();
    }
    // A CASE without ELSE yields NULL, and Choose() needs a node to fall back on.
    if (m_second.IsNull())
    {
        m_second = Support::SharedPtr<ETValueExpr>(new ETNull());
    }
    // m_operand owns the cache node; the plain pointer is kept beside it to reach ClearCache().
    m_operandCache = new ETCachedValueExpr(std::move(in_operand));
    m_operand = Support::SharedPtr<ETValueExpr>(m_operandCache);
    m_clauses = m_first->ItemsAs<ETSimpleWhenClause>();
    // Comes last, because the conditions are built from m_operand and m_clauses.
    InitializeConditions(in_materializer, in_operandType, in_whenTypes, in_whenColumnMetadata);
}

ETSimpleCase::~ETSimpleCase() = default;

// No class reads the node type; it reports the searched CASE's.
ET_DEFINE_NODE_OPERATIONS(ETSimpleCase, ET_NT_VX_SEARCHED_CASE, VisitSimpleCase)

void ETSimpleCase::InitializeConditions(ETMaterializer* in_materializer, Support::SqlTypeMetadata* in_operandType,
                                        const std::vector<Support::SqlTypeMetadata*>& in_whenTypes,
                                        const std::vector<DSI::DSIColumnMetadata*>& in_whenColumnMetadata)
{
    DSIExtExecutorContext* context = in_materializer->GetExecutorContext();
    m_conditions.reserve(m_clauses.size());
    for (size_t i = 0; i < m_clauses.size(); ++i)
    {
        const Support::SharedPtr<ETValueExpr>& whenValue = m_clauses[i]->GetWhenOperand();
        if (ET_NT_VX_NULL == whenValue->GetNodeType())
        {
            // The clause compares with =, and operand = NULL is never true,
            // whatever the operand: a WHEN NULL clause is never taken.
            m_conditions.TakeOwnership(new ETNot(Support::AutoPtr<ETBooleanExpr>(new ETBooleanTrue())));
            // A condition has been added for this clause too, so index i still means the same
            // clause in both lists.
            continue;
        }
        // Each clause starts from its own copy of the shared pointer, so a convert node added for
        // one clause leaves m_operand unchanged for the next.
        Support::SharedPtr<ETValueExpr> left = m_operand;
        if (!ETMaterializerUtils::IsMetadataEqual(*in_operandType, *in_whenTypes[i], false))
        {
            left = ETConvertFactory::MakeNewConvertNode(in_operandType, left, context->GetWarningListener());
        }
        m_conditions.TakeOwnership(ETComparisonFactory::MakeNewComparison(
                                       SE_COMP_EQ, in_whenTypes[i], *in_whenColumnMetadata[i], left, whenValue,
                                       in_materializer->GetFunctorFactory(),
                                       context->GetDataEngineContext()->IsEmptyStringNull())
                                       .Detach());
    }
}

// The operand and the conditions belong to this class, so Close(), Reset() and Open() each have to
// reach them besides calling the base class.
void ETSimpleCase::Close()
{
    m_operand->Close();
    ETValuePairT::Close();
    for (ETBooleanExpr* condition : m_conditions)
    {
        condition->Close();
    }
}

// One closed clause or condition is enough to answer false; the operand and the ELSE result are
// checked last.
bool ETSimpleCase::IsOpen()
{
    for (size_t i = 0; i < m_clauses.size(); ++i)
    {
        TAVRO_ASSERT(m_conditions[i]);
        if (!m_clauses[i]->IsOpen() || !m_conditions[i]->IsOpen())
        {
            return false;
        }
    }
    return m_operand->IsOpen() && m_second->IsOpen();
}

void ETSimpleCase::Reset()
{
    m_operand->Reset();
    ETValuePairT::Reset();
    for (ETBooleanExpr* condition : m_conditions)
    {
        condition->Reset();
    }
}

void ETSimpleCase::Open()
{
    m_operand->Open();
    ETValuePairT::Open();
    for (ETBooleanExpr* condition : m_conditions)
    {
        condition->Open();
    }
}

// Testing stops at the first true condition, so when two clauses have equal WHEN values the
// earlier one wins. A condition that is unknown is passed over like a false one: with a NULL
// operand, WHEN 1 is not taken and the ELSE result is returned.
ETValueExpr* ETSimpleCase::Choose()
{
    for (size_t i = 0; i < m_clauses.size(); ++i)
    {
        if (ET_TRUE == m_conditions[i]->Evaluate())
        {
            return m_clauses[i];
        }
    }
    return m_second.Get();
}

bool ETSimpleCase::MarkCell()
{
    // The clearer lives until the chosen result has been read, so the conditions tested in this
    // call share one operand value.
    CacheClearer clearer(*m_operandCache);
    return Choose()->MarkCell();
}

bool ETSimpleCase::RetrieveData(ETDataRequest& io_request)
{
    // The choice is not kept between calls, so a value fetched in several pieces goes through the
    // conditions again for each piece.
    CacheClearer clearer(*m_operandCache);
    return Choose()->RetrieveData(io_request);
}

} // namespace SQLEngine
} // namespace Tavro
