/*
 * Base of the boolean nodes of the AE tree, holding what they share: the type and column metadata
 * of the expression, a flag telling whether it has been optimized, and a link to its materialized
 * form. Derived nodes compute the metadata and hand it over through the setters. The downcasts
 * defined here throw, so a call succeeds only where a derived class overrides it.
 */
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"

#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "AETree/Boolean/AEBooleanExpr";

} // namespace

AEBooleanExpr::AEBooleanExpr() : m_hasBeenOptimized(false), m_materializedExpr(nullptr) {}

// Clones both metadata objects because each node owns its own; absent metadata stays absent. The
// optimized flag carries over, but the copy starts without a materialized expression.
AEBooleanExpr::AEBooleanExpr(const AEBooleanExpr& in_other)
    : AENode(in_other),
      m_metadata(in_other.m_metadata.IsNull() ? nullptr : in_other.m_metadata->Clone().Detach()),
      m_columnMetadata(in_other.m_columnMetadata.IsNull() ? nullptr : in_other.m_columnMetadata->Clone().Detach()),
      m_hasBeenOptimized(in_other.m_hasBeenOptimized),
      m_materializedExpr(nullptr)
{
}

AEBooleanExpr::~AEBooleanExpr() = default;

void AEBooleanExpr::SetMetadata(Support::SqlTypeMetadata* in_metadata)
{
    // Takes ownership, so a caller holding the object in an AutoPtr must detach it first, as
    // AEComparison does.
    m_metadata.Attach(in_metadata);
}

Support::SqlTypeMetadata* AEBooleanExpr::GetMetadata()
{
    return m_metadata.Get();
}

void AEBooleanExpr::SetColumnMetadata(DSI::DSIColumnMetadata* in_columnMetadata)
{
    m_columnMetadata.Attach(in_columnMetadata);
}

DSI::DSIColumnMetadata* AEBooleanExpr::GetColumnMetadata()
{
    return m_columnMetadata.Get();
}

const DSI::DSIColumnMetadata* AEBooleanExpr::GetColumnMetadata() const
{
    return m_columnMetadata.Get();
}

void AEBooleanExpr::SetHasBeenOptimized(bool in_hasBeenOptimized)
{
    m_hasBeenOptimized = in_hasBeenOptimized;
}

bool AEBooleanExpr::HasBeenOptimized() const
{
    return m_hasBeenOptimized;
}

#define AE_DEFINE_BOOLEAN_DOWNCAST(Class, Operation, Name) \
    Class* AEBooleanExpr::Operation()                      \
    {                                                      \
        SETHROW_INVALID_OPR_IN(Name, SOURCE_PATH);         \
    }                                                      \
    const Class* AEBooleanExpr::Operation() const          \
    {                                                      \
        SETHROW_INVALID_OPR_IN(Name, SOURCE_PATH);         \
    }
// Expands to a const and a non-const throwing body for each downcast the list names.
AE_BOOLEAN_EXPR_DOWNCASTS(AE_DEFINE_BOOLEAN_DOWNCAST)
#undef AE_DEFINE_BOOLEAN_DOWNCAST

void AEBooleanExpr::SetMaterializedExpr(ETBooleanExpr* in_expr)
{
    // Null is refused, so this setter cannot be used to clear the link.
    if (nullptr == in_expr)
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    m_materializedExpr = in_expr;
}

} // namespace SQLEngine
} // namespace Tavro
