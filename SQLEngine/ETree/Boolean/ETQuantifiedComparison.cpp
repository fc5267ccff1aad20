/*
 * Gives the nodes comparing a value with ALL or ANY rows of a subquery what they share: the
 * quantifier, the request to move to the next row, and the identity shown to visitors and logs. No
 * comparison is made here. The character node passes its arguments on unchanged and differs in its
 * node type, visitor call and log name, so that a visitor can tell the two apart.
 */
#include "SQLEngine/ETree/Boolean/ETQuantifiedComparison.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/SESqlEngineException.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETQuantifiedComparison::ETQuantifiedComparison(SEQuantifierType in_quantifier, Support::SqlTypeMetadata* in_type,
                                               Support::SharedPtr<ETValueExpr> in_left,
                                               Support::AutoPtr<ETRelationalExpr> in_subquery)
    : ETComplexBooleanExpr(in_type, std::move(in_left), std::move(in_subquery)),
      m_quantifier(in_quantifier),
      m_moveRequest(DSI::DSI_DIR_NEXT, 0)
{
}

ETQuantifiedComparison::~ETQuantifiedComparison() = default;

void ETQuantifiedComparison::AcceptVisitor(ETNodeVisitor* in_visitor)
{
    TAVRO_ASSERT(in_visitor);
    in_visitor->VisitQuantifiedComparison(this);
}

ETNodeType ETQuantifiedComparison::GetNodeType() const
{
    return ET_NT_BX_QUANTIFIEDCOMPARISON;
}

Support::tavro_wstring ETQuantifiedComparison::GetLogString() const
{
    return Support::tavro_wstring("ETQuantifiedComparison ") + GetQuantifierName();
}

Support::tavro_wstring ETQuantifiedComparison::GetQuantifierName() const
{
    switch (m_quantifier)
    {
    case SE_QUANT_ALL:
        return Support::tavro_wstring("ALL");
    case SE_QUANT_ANY:
        return Support::tavro_wstring("ANY");
    }
    // Reached only by a value that neither case names; having no default case, the switch lets a
    // compiler warn when an enumerator is added.
    SETHROW_INVALID_ARG();
}

ETCharQuantifiedComparison::ETCharQuantifiedComparison(SEQuantifierType in_quantifier,
                                                       Support::SqlTypeMetadata* in_type,
                                                       Support::SharedPtr<ETValueExpr> in_left,
                                                       Support::AutoPtr<ETRelationalExpr> in_subquery)
    : ETQuantifiedComparison(in_quantifier, in_type, std::move(in_left), std::move(in_subquery))
{
}

ETCharQuantifiedComparison::~ETCharQuantifiedComparison() = default;

void ETCharQuantifiedComparison::AcceptVisitor(ETNodeVisitor* in_visitor)
{
    TAVRO_ASSERT(in_visitor);
    in_visitor->VisitCharQuantifiedComparison(this);
}

ETNodeType ETCharQuantifiedComparison::GetNodeType() const
{
    return ET_NT_BX_CHARQUANTIFIEDCOMPARISON;
}

Support::tavro_wstring ETCharQuantifiedComparison::GetLogString() const
{
    // The quantifier part comes from the base, so both kinds of node log it alike, as in
    // ETCharQuantifiedComparison ANY.
    return Support::tavro_wstring("ETCharQuantifiedComparison ") + GetQuantifierName();
}

} // namespace SQLEngine
} // namespace Tavro
