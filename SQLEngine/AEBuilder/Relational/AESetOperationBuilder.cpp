/*
 * Builds the relational node for a two-operand set operation. The parse node's kind selects a
 * table row that gives the node class, the ALL flag and the operation's name for errors. Each
 * operand is then built by its own AERelationalExprBuilder, the two select lists are checked
 * against each other, and both operands are moved into the new node, which is left in m_nodePtr.
 * Whether the query is correlated is known only after the visit.
 */
#include "SQLEngine/AEBuilder/Relational/AESetOperationBuilder.h"

#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Relational/AERelationalExprBuilder.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/Relational/AESetOperation.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParserStrings.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "AEBuilder/Relational/AESetOperationBuilder";

using Operands = Support::AutoPtr<AERelationalExpr>;

// Gives the node classes one signature, so that the table below can hold plain function pointers.
// The general form passes the coercion handler by pointer; AEIntersect takes it by reference and
// so needs the specialization.
template <class Operation>
Operands Make(ICoercionHandler& in_handler, Operands in_left, Operands in_right, bool in_all)
{
    return Operands(new Operation(&in_handler, std::move(in_left), std::move(in_right), in_all));
}

template <>
Operands Make<AEIntersect>(ICoercionHandler& in_handler, Operands in_left, Operands in_right, bool in_all)
{
    return Operands(new AEIntersect(in_handler, std::move(in_left), std::move(in_right), in_all));
}

// What each set-operation kind builds; the name is the first parameter of
// the operand checks' errors.
struct SetOperationKind
{
    PSNonTerminalType m_kind;
    Operands (*m_make)(ICoercionHandler&, Operands, Operands, bool);
    bool m_isAll;
    const Support::tavro_wstring* m_name;
};

// PS_NT_EXCEPT_ALL, for example, yields an AEExcept with the ALL flag set, while its errors carry
// the same name as plain EXCEPT. A kind without a row here fails the assertion in the visitor.
const SetOperationKind SET_OPERATION_KINDS[] = {
    {PS_NT_UNION, &Make<AEUnion>, false, &PS_UNION_STR},
    {PS_NT_UNION_ALL, &Make<AEUnion>, true, &PS_UNION_STR},
    {PS_NT_EXCEPT, &Make<AEExcept>, false, &PS_EXCEPT_STR},
    {PS_NT_EXCEPT_ALL, &Make<AEExcept>, true, &PS_EXCEPT_STR},
    {PS_NT_INTERSECT, &Make<AEIntersect>, false, &PS_INTERSECT_STR},
    {PS_NT_INTERSECT_ALL, &Make<AEIntersect>, true, &PS_INTERSECT_STR},
};

} // namespace

AESetOperationBuilder::AESetOperationBuilder(Support::SharedPtr<AEQueryScope> in_queryScope, bool in_isNewScope)
    : m_queryScope(std::move(in_queryScope)), m_isNewScope(in_isNewScope), m_isQueryCorrelated(false)
{
    // The member is tested because the parameter has already been moved from.
    if (m_queryScope.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
}

AESetOperationBuilder::~AESetOperationBuilder() = default;

void AESetOperationBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    const SetOperationKind* kind = FindByKind(SET_OPERATION_KINDS, in_node->GetNonTerminalType());
    TAVRO_ASSERT(kind);
    AE_REQUIRE_SHAPE(in_node, 2, 2, SOURCE_PATH);

    // Only the left-most SELECT block may belong to the caller's scope; the
    // right operand always resolves in scopes of its own.
    AERelationalExprBuilder leftBuilder(m_queryScope, m_isNewScope);
    Operands left = leftBuilder.Build(in_node->GetChild(0));
    AERelationalExprBuilder rightBuilder(m_queryScope, true);
    Operands right = rightBuilder.Build(in_node->GetChild(1));
    // One correlated operand makes the whole operation correlated. The flags are read after both
    // Build calls because building is what finds the outer references.
    m_isQueryCorrelated = leftBuilder.IsQueryCorrelated() || rightBuilder.IsQueryCorrelated();

    DSIExtCustomBehaviorProvider* behaviours = m_queryScope->GetDataEngine().GetContext()->GetCustomBehaviorProvider();
    TAVRO_ASSERT(behaviours);
    // Must precede the construction below: the moves there leave left and right empty, so they
    // could no longer be dereferenced.
    AESemantics::ValidateSetOpSelLists(*behaviours->GetSupportedConversions(), *left, *right, *kind->m_name);
    m_nodePtr = kind->m_make(*behaviours->GetCoercionHandler(), std::move(left), std::move(right), kind->m_isAll);
}

} // namespace SQLEngine
} // namespace Tavro
