#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Tavro {
namespace SQLEngine {

class DSIExtDataEngineContext;

using AELikePredicateOperands = AEBinaryExprT<AEBooleanExpr, AEValueExpr, AEValueExpr, Support::SharedPtr<AEValueExpr>,
                                              Support::SharedPtr<AEValueExpr>>;

// value LIKE pattern [ESCAPE escape]: the matched value (child 0), the
// pattern (child 1) and, when written, the escape character (child 2), each
// held by one reference. Both operands must be character data or convertible
// to CHAR; the escape character is not examined here (it is checked when the
// predicate runs) and is not among the direct dependencies.
class AELikePredicate : public AELikePredicateOperands
{
public:
    // The context is read while the node is made and not kept; it must not
    // be null. The escape may be null. An operand that is not character data
    // and cannot be converted to CHAR raises SE_ERR_LIKE_PRED_NEEDS_CHAR_TYPE
    // (the value is examined first); the operands are released on any
    // failure.
    AELikePredicate(DSIExtDataEngineContext* in_context, Support::SharedPtr<AEValueExpr> in_value,
                    Support::SharedPtr<AEValueExpr> in_pattern, Support::SharedPtr<AEValueExpr> in_escape);
    // The copy owns its own copy of the escape character.
    AELikePredicate(const AELikePredicate& in_other);
    ~AELikePredicate() override;

    AE_DECLARE_NODE_OPERATIONS();
    AE_DOWNCAST_TO_SELF(AELikePredicate, GetAsLikePredicate)
    bool IsPredicate() const override { return true; }

    size_t GetChildCount() const override;
    AENode* GetChild(size_t in_index) override;
    const AENode* GetChild(size_t in_index) const override;

    // Another LIKE predicate, both with an escape character or both without.
    bool IsEqual(const AENode* in_another) const override;

    bool HasEscapeCharacter() const { return !m_escapeCharacter.IsNull(); }
    AEValueExpr* GetEscapeCharacter() const { return m_escapeCharacter.Get(); }
    // Hands the escape character over (its parent link is left as it was);
    // without one raises the invalid-operation error.
    Support::SharedPtr<AEValueExpr> TakeEscapeCharacter();
    // Only a node without an escape character takes one; a null one raises the
    // invalid-argument error, a second one the invalid-operation error.
    void SetEscapeCharacter(Support::SharedPtr<AEValueExpr> in_escape);

private:
    void InitializeMetadata(DSIExtDataEngineContext& in_context);

    Support::SharedPtr<AEValueExpr> m_escapeCharacter;
};

} // namespace SQLEngine
} // namespace Tavro
