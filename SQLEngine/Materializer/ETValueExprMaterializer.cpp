/*
 * Turns one value expression node into its executable form by double dispatch. Materialize has the
 * node call back the visit method for its class, that method leaves its result in m_etValExpr, and
 * Materialize hands the result out. The visit methods generated from the shared operation list
 * forward to the owning ETMaterializer.
 */
#include "SQLEngine/Materializer/ETValueExprMaterializer.h"

#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/SEFunctionNames.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "Materializer/ETValueExprMaterializer";

} // namespace

ETValueExprMaterializer::ETValueExprMaterializer(ETMaterializer* in_materializer) : m_materializer(in_materializer)
{
    if (nullptr == in_materializer)
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
}

ETValueExprMaterializer::~ETValueExprMaterializer() = default;

Support::SharedPtr<ETValueExpr> ETValueExprMaterializer::Materialize(AEValueExpr* in_node)
{
    if (nullptr == in_node)
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    in_node->AcceptVisitor(*this);
    TAVRO_ASSERT(!m_etValExpr.IsNull());
    // Has to come before the move below, after which the member no longer holds the expression.
    in_node->SetMaterializedExpr(m_etValExpr.Get());
    return std::move(m_etValExpr);
}

void ETValueExprMaterializer::VisitCastFn(AECastFn* in_node)
{
    TAVRO_ASSERT(in_node);
    // Only the plain cast is refused for its format; a node with another function ID goes on to
    // the scalar path whatever its format string.
    if ((SE_FN_CAST == in_node->GetScalarFnID()) && !in_node->GetFormatString().IsEmpty())
    {
        SETHROW(SE_ERR_CAST_FORMAT_NOT_SUPPORTED);
    }
    VisitScalarFn(in_node);
}

#define ET_VALUE_VISIT_VALUE(Class, Visit, Operation)       \
    void ETValueExprMaterializer::Visit(Class* in_node)    \
    {                                                      \
        m_etValExpr = m_materializer->Operation(in_node);  \
    }
// Kinds other than VALUE expand to nothing, so the shared list defines no visit methods for them
// here.
#define ET_VALUE_VISIT_RELATIONAL(Class, Visit, Operation)
#define ET_VALUE_VISIT_PROCEDURE(Class, Visit, Operation)
#define ET_VALUE_VISIT_BOOLEAN(Class, Visit, Operation)
#define ET_VALUE_VISIT_SET_CLAUSE(Class, Visit, Operation)
#define ET_VALUE_VISIT(Kind, Class, Visit, Operation) ET_VALUE_VISIT_##Kind(Class, Visit, Operation)
ET_MATERIALIZER_OPERATIONS(ET_VALUE_VISIT)
#undef ET_VALUE_VISIT

} // namespace SQLEngine
} // namespace Tavro
