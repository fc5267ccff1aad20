/*
 * Turns a three-valued predicate into a yes or no: only TRUE passes, so UNKNOWN rejects just as
 * FALSE does.
 */
#include "SQLEngine/ETree/Boolean/ETScreeningPredicate.h"

#include "SQLEngine/SESqlEngineException.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETScreeningPredicate::ETScreeningPredicate(Support::AutoPtr<ETBooleanExpr> in_predicate)
    : m_predicate(std::move(in_predicate))
{
    if (m_predicate.IsNull())
    {
        // Refused here, so Evaluate() needs no test.
        SETHROW_INVALID_ARG();
    }
}

ETScreeningPredicate::~ETScreeningPredicate() = default;

bool ETScreeningPredicate::Evaluate()
{
    return ET_TRUE == m_predicate->Evaluate();
}

} // namespace SQLEngine
} // namespace Tavro
