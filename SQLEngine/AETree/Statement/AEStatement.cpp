#include "SQLEngine/AETree/Statement/AEStatement.h"

#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/ETree/Value/ETParameterData.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "AETree/Statement/AEStatement";

} // namespace

AEStatement::AEStatement() = default;

AEStatement::AEStatement(const AEStatement& in_other) : AENode(in_other) {}

AEStatement::~AEStatement() = default;

#define AE_DEFINE_STATEMENT_DOWNCAST(Class, Operation)                                                   \
    Class* AEStatement::Operation() { SETHROW_INVALID_OPR_IN(#Operation, SOURCE_PATH); }                 \
    const Class* AEStatement::Operation() const { SETHROW_INVALID_OPR_IN(#Operation, SOURCE_PATH); }
AE_STATEMENT_DOWNCASTS(AE_DEFINE_STATEMENT_DOWNCAST)
#undef AE_DEFINE_STATEMENT_DOWNCAST

void AEStatement::CacheBooleanExpr(Support::AutoPtr<AEBooleanExpr> in_expr)
{
    if (!in_expr.IsNull())
    {
        m_cachedBooleanExprs.TakeOwnership(in_expr.Detach());
    }
}

void AEStatement::CacheValueExpr(Support::SharedPtr<AEValueExpr> in_expr)
{
    m_cachedValueExprs.push_back(std::move(in_expr));
}

Support::SharedPtr<ETParameterData> AEStatement::GetOrCreateParameterData(AEParameter* in_parameter)
{
    TAVRO_ASSERT(nullptr != in_parameter);
    Support::SharedPtr<ETParameterData>& record = m_parameterDatas[in_parameter->GetIndex()];
    if (record.IsNull())
    {
        // The parameter's accessors raise while its value varies during
        // execution; the entry then stays empty and the next call asks again.
        uint32_t length = 0;
        const void* input = in_parameter->GetInputData(length);
        const bool useDefault = in_parameter->UseDefaultValue();
        record = Support::SharedPtr<ETParameterData>(
            new ETParameterData(input, length, useDefault, in_parameter->GetOutputData()));
    }
    return record;
}

std::vector<AENamedRelationalExpr*>& AEStatement::GetReferencedNamedRelations()
{
    m_referencedNamedRelations.clear();
    AETreeWalker walker(this);
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        if (!node->IsRelationalExpr())
        {
            continue;
        }
        // The kind is known: a plain cast spares a second virtual call per node
        // on a pass made before every execution.
        AERelationalExpr* relation = static_cast<AERelationalExpr*>(node);
        if (relation->IsNamed() && (0 != relation->GetReferencedColumnCount()))
        {
            m_referencedNamedRelations.push_back(static_cast<AENamedRelationalExpr*>(relation));
        }
    }
    return m_referencedNamedRelations;
}

void AEStatement::Reset()
{
    m_cachedBooleanExprs.DeleteClear();
    while (!m_cachedValueExprs.empty())
    {
        m_cachedValueExprs.pop_back();
    }
    m_parameterDatas.clear();
    AETreeWalker walker(this);
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        if (node->IsValueExpr())
        {
            static_cast<AEValueExpr*>(node)->SetMaterializedExpr(nullptr);
        }
        else if (node->IsRelationalExpr())
        {
            static_cast<AERelationalExpr*>(node)->SetMaterializedExpr(nullptr);
        }
    }
}

} // namespace SQLEngine
} // namespace Tavro
