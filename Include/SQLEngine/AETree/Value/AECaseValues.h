#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEOptionalLastExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace Tavro {
namespace SQLEngine {

class ICoercionHandler;

// A WHEN clause: the left operand (child 0) is tested, the right one (child
// 1) is the THEN value, whose type and column metadata are the clause's; the
// clause's type depends on its THEN value alone.
template <class Operands>
class AEWhenClauseT : public Operands
{
public:
    // Each raises the invalid-operation error while the THEN value is taken.
    Support::SqlTypeMetadata* GetMetadata() override { return Then("GetMetadata").GetMetadata(); }
    DSI::DSIColumnMetadata* GetColumnMetadata() override { return Then("GetColumnMetadata").GetColumnMetadata(); }
    void GetDirectDependencies(std::vector<AENode*>& out_dependencies) override
    {
        out_dependencies.push_back(this->GetRightOperand());
    }

    AEValueExpr* GetThenValue() const { return this->GetRightOperand(); }

protected:
    template <class Left>
    AEWhenClauseT(Left in_left, Support::SharedPtr<AEValueExpr> in_then)
        : Operands(std::move(in_left), std::move(in_then))
    {
    }
    AEWhenClauseT(const AEWhenClauseT&) = default;

private:
    AEValueExpr& Then(const char* in_operation) const
    {
        AEValueExpr* then = this->GetRightOperand();
        if (nullptr == then)
        {
            SETHROW_INVALID_OPR_IN(in_operation, "AETree/Value/AEWhenClause");
        }
        return *then;
    }
};

using AESearchedWhenBase = AEBinaryExprT<AEValueExpr, AEBooleanExpr, AEValueExpr, Support::AutoPtr<AEBooleanExpr>,
                                         Support::SharedPtr<AEValueExpr>>;

// WHEN condition THEN value, of a searched CASE.
class AESearchedWhenClause : public AEWhenClauseT<AESearchedWhenBase>
{
public:
    AESearchedWhenClause(Support::AutoPtr<AEBooleanExpr> in_condition, Support::SharedPtr<AEValueExpr> in_then)
        : AEWhenClauseT(std::move(in_condition), std::move(in_then))
    {
    }
    AESearchedWhenClause(const AESearchedWhenClause&) = default;

    AE_DECLARE_NODE_OPERATIONS();
    AE_VALUE_DOWNCAST_TO_SELF(AESearchedWhenClause, GetAsSearchedWhenClause)
};

// WHEN value THEN value, of a simple CASE, with the type in which its CASE
// compares the case operand and the WHEN value (owned by the CASE; null until
// the CASE sets it, as in a copy).
class AESimpleWhenClause : public AEWhenClauseT<AEBinaryValueOperands>
{
public:
    AESimpleWhenClause(Support::SharedPtr<AEValueExpr> in_whenValue, Support::SharedPtr<AEValueExpr> in_then)
        : AEWhenClauseT(std::move(in_whenValue), std::move(in_then)), m_comparisonMetadata(nullptr)
    {
    }
    AESimpleWhenClause(const AESimpleWhenClause& in_other)
        : AEWhenClauseT(in_other), m_comparisonMetadata(nullptr)
    {
    }

    AE_DECLARE_NODE_OPERATIONS();
    AE_VALUE_DOWNCAST_TO_SELF(AESimpleWhenClause, GetAsSimpleWhenClause)

    AEValueExpr* GetWhenValue() const { return GetLeftOperand(); }
    virtual Support::SqlTypeMetadata* GetComparisonMetadata() const { return m_comparisonMetadata; }
    void SetComparisonMetadata(Support::SqlTypeMetadata* in_metadata) { m_comparisonMetadata = in_metadata; }

private:
    Support::SqlTypeMetadata* m_comparisonMetadata;
};

using AESearchedCaseBase =
    AEOptionalLastExprT<AEValueExpr, Support::AutoPtr<AEValueList>, Support::SharedPtr<AEValueExpr>>;

// CASE WHEN condition THEN value ... [ELSE value] END: child 0 the list of its
// AESearchedWhenClause nodes, child 1 the ELSE value when written. Typed when
// made, and again only when an ELSE value is set.
class AESearchedCase : public AESearchedCaseBase
{
public:
    // The list must be given (the invalid-argument error otherwise), the
    // handler too (not owned). The result type is the one remaining THEN or
    // ELSE value's once NULLs are left out (the first NULL's when all are),
    // else the common type of the remaining ones as for the columns of a
    // UNION; values without one raise SE_ERR_INCOMP_COLUMN_TYPES.
    AESearchedCase(Support::AutoPtr<AEValueList> in_whenClauses, Support::SharedPtr<AEValueExpr> in_elseValue,
                   ICoercionHandler* in_coercionHandler);
    // A deep copy with the same handler, typed anew.
    AESearchedCase(const AESearchedCase& in_other);

    AE_DECLARE_NODE_OPERATIONS();
    AE_VALUE_DOWNCAST_TO_SELF(AESearchedCase, GetAsSearchedCase)

    // An index at or beyond the child count is the caller's error: the
    // process ends.
    AENode* GetChild(size_t in_index) override;
    const AENode* GetChild(size_t in_index) const override;

    AEValueList* GetWhenClauseList() const { return Slot<0>().Get(); }
    bool HasElseClause() const { return HasLastOperand(); }
    // Raises the invalid-operation error without an ELSE value.
    AEValueExpr* GetElseClause() const;
    // Types the CASE again. A null value raises the invalid-argument error, a
    // CASE with an ELSE value the invalid-operation error.
    void SetElseClause(Support::SharedPtr<AEValueExpr> in_elseValue);
    // Leaves the types as they are; without an ELSE value the
    // invalid-operation error.
    Support::SharedPtr<AEValueExpr> TakeElseClause();
    // Types the CASE again from its values, once markers among them were
    // typed by the column the CASE fills.
    void Retype() { InitializeMetadata(); }

    ICoercionHandler* GetCoercionHandler() const { return m_coercionHandler; }

private:
    void InitializeMetadata();

    ICoercionHandler* m_coercionHandler;
};

using AESimpleCaseBase = AEOptionalLastExprT<AEValueExpr, Support::SharedPtr<AEValueExpr>,
                                             Support::AutoPtr<AEValueList>, Support::SharedPtr<AEValueExpr>>;

// CASE operand WHEN value THEN value ... [ELSE value] END: child 0 the case
// operand, child 1 the list of its AESimpleWhenClause nodes, child 2 the ELSE
// value when written. Besides its result type (as for AESearchedCase) it
// keeps, per WHEN clause, the type and column metadata in which the operand
// and that WHEN value are compared; both are computed when the CASE is made,
// when its operand or ELSE value is set and when its types are updated.
class AESimpleCase : public AESimpleCaseBase
{
public:
    // Operand and list must be given (the invalid-argument error otherwise),
    // the handler too (not owned). Operands that cannot be compared raise the
    // comparison's error.
    AESimpleCase(Support::SharedPtr<AEValueExpr> in_caseOperand, Support::AutoPtr<AEValueList> in_whenClauses,
                 Support::SharedPtr<AEValueExpr> in_elseValue, ICoercionHandler* in_coercionHandler);
    // A deep copy with the same handler, typed anew, whose WHEN-value type is
    // computed when first asked for.
    AESimpleCase(const AESimpleCase& in_other);

    AE_DECLARE_NODE_OPERATIONS();
    AE_VALUE_DOWNCAST_TO_SELF(AESimpleCase, GetAsSimpleCase)

    using AESimpleCaseBase::UpdateMetadata;
    void UpdateMetadata(DSIExtDataEngineContext& in_context) override;

    // Raises the invalid-operation error once the operand is taken.
    AEValueExpr* GetCaseOperand() const;
    void SetCaseOperand(Support::SharedPtr<AEValueExpr> in_caseOperand);
    Support::SharedPtr<AEValueExpr> TakeCaseOperand();
    AEValueList* GetWhenClauseList() const { return Slot<1>().Get(); }
    bool HasElseClause() const { return HasLastOperand(); }
    AEValueExpr* GetElseClause() const;
    // As for AESearchedCase; setting types the CASE again, taking does not.
    void SetElseClause(Support::SharedPtr<AEValueExpr> in_elseValue);
    Support::SharedPtr<AEValueExpr> TakeElseClause();
    // As for AESearchedCase.
    void Retype() { InitializeMetadata(); }

    // Entry i for WHEN clause i.
    Support::AutoVector<Support::SqlTypeMetadata>& GetComparisonMetadata() { return m_comparisonMetadata; }
    Support::AutoVector<DSI::DSIColumnMetadata>& GetComparisonColumnMetadata() { return m_comparisonColumnMetadata; }

    // The common type of the WHEN values, which types a dynamic parameter
    // that is the case operand: computed on first request and kept. WHEN
    // values that are dynamic parameters are left out, and never asked for
    // their type (their own typing may lead back to the case operand); when
    // every WHEN value is one, there is none (null).
    Support::SqlTypeMetadata* GetWhenClauseMetadata() const;

    ICoercionHandler* GetCoercionHandler() const { return m_coercionHandler; }

private:
    void InitializeMetadata();
    // The comparison type and column metadata of the operand and a WHEN value.
    void CoerceComparisonMetadata(AEValueExpr& in_whenValue, Support::AutoPtr<DSI::DSIColumnMetadata>& out_column,
                                  Support::AutoPtr<Support::SqlTypeMetadata>& out_type);

    ICoercionHandler* m_coercionHandler;
    Support::AutoVector<Support::SqlTypeMetadata> m_comparisonMetadata;
    Support::AutoVector<DSI::DSIColumnMetadata> m_comparisonColumnMetadata;
    mutable Support::AutoPtr<Support::SqlTypeMetadata> m_whenValueMetadata;
    mutable bool m_isWhenValueMetadataComputed;
};

} // namespace SQLEngine
} // namespace Tavro
