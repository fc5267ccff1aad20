/*
 * Turns a relational AE node into its executable ET node by double dispatch. Materialize passes
 * itself as visitor to the node, the matching Visit override calls the ETMaterializer operation
 * for that class, and the result travels back through m_etRelExpr. The overrides are generated
 * from the shared ET_MATERIALIZER_OPERATIONS list.
 */
#include "SQLEngine/Materializer/ETRelationalExprMaterializer.h"

#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Relational/ETProcedure.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "Materializer/ETRelationalExprMaterializer";

} // namespace

ETRelationalExprMaterializer::ETRelationalExprMaterializer(ETMaterializer* in_materializer,
                                                           IPushDownContainer* in_pushDownContainer)
    : m_materializer(in_materializer), m_pushDownContainer(in_pushDownContainer)
{
    if (nullptr == in_materializer)
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
}

ETRelationalExprMaterializer::~ETRelationalExprMaterializer() = default;

Support::AutoPtr<ETRelationalExpr> ETRelationalExprMaterializer::Materialize(AERelationalExpr* in_node)
{
    if (nullptr == in_node)
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    in_node->AcceptVisitor(*this);
    TAVRO_ASSERT(!m_etRelExpr.IsNull());
    // Moving out hands ownership to the caller and leaves the member empty for the next call.
    return std::move(m_etRelExpr);
}

#define ET_RELATIONAL_VISIT_RELATIONAL(Class, Visit, Operation)         \
    void ETRelationalExprMaterializer::Visit(Class* in_node)           \
    {                                                                  \
        m_etRelExpr = m_materializer->Operation(in_node, m_pushDownContainer); \
    }
// Procedures are given no push-down container. Detach and Attach pass on the raw pointer, so the
// operation may return a more derived node type.
#define ET_RELATIONAL_VISIT_PROCEDURE(Class, Visit, Operation) \
    void ETRelationalExprMaterializer::Visit(Class* in_node)  \
    {                                                         \
        m_etRelExpr.Attach(m_materializer->Operation(in_node).Detach()); \
    }
// The shared list also carries boolean, value and set clause entries; these empty expansions keep
// them from producing overrides here.
#define ET_RELATIONAL_VISIT_BOOLEAN(Class, Visit, Operation)
#define ET_RELATIONAL_VISIT_VALUE(Class, Visit, Operation)
#define ET_RELATIONAL_VISIT_SET_CLAUSE(Class, Visit, Operation)
#define ET_RELATIONAL_VISIT(Kind, Class, Visit, Operation) ET_RELATIONAL_VISIT_##Kind(Class, Visit, Operation)
ET_MATERIALIZER_OPERATIONS(ET_RELATIONAL_VISIT)
#undef ET_RELATIONAL_VISIT

} // namespace SQLEngine
} // namespace Tavro
