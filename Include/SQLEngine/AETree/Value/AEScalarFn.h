#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEOptionalLastExprT.h"
#include "SQLEngine/AETree/Value/AEDriverTypedValueT.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtScalarFunction.h"
#include "SQLEngine/SEFunctionNames.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

// A function call over its argument list, its only child, absent when the
// function is called without one (a niladic date function): then the node has
// no child, asking for child 0 is an invalid operation, and its dependencies
// hold one null entry, which consumers skip.
class AEFunctionCallExpr : public AEOptionalLastExprT<AEValueExpr, Support::AutoPtr<AEValueList>>
{
    using Base = AEOptionalLastExprT<AEValueExpr, Support::AutoPtr<AEValueList>>;

public:
    // Index 0 only: another raises the invalid-argument error, index 0
    // without arguments the invalid-operation error "GetChild".
    AENode* GetChild(size_t in_index) override;
    const AENode* GetChild(size_t in_index) const override;
    void GetDirectDependencies(std::vector<AENode*>& out_dependencies) override;

    // Takes the list and attaches it; a null list raises the invalid-argument
    // error, a node that has arguments already the invalid-operation error
    // "SetArguments".
    void SetArguments(Support::AutoPtr<AEValueList> in_arguments);
    AEValueList* GetArguments() const { return Slot<0>().Get(); }
    bool HasArguments() const { return !Slot<0>().IsNull(); }

protected:
    // Errors name in_sourcePath, a literal. The dynamic-parameter flag comes
    // from the arguments.
    AEFunctionCallExpr(Support::AutoPtr<AEValueList> in_arguments, const char* in_sourcePath);
    AEFunctionCallExpr(const AEFunctionCallExpr&) = default;

private:
    const AENode* CheckedChild(size_t in_index) const;

    const char* m_sourcePath;
};

// A call of one of the engine's scalar functions (0 to 75), or of a name it
// does not know (SE_FN_NOT_BUILT_IN, 76). The result type, its column
// metadata and the type expected of each argument come from the function
// metadata rules, before the node is made and again when the arguments'
// types change.
class AEScalarFn : public AEFunctionCallExpr
{
public:
    // Takes the types over; the caller's vector is left empty. The column is
    // unnamed and sized from the result type's length (a length beyond 32
    // bits raises the number-cast error). A null column metadata keeps the
    // node's default one.
    AEScalarFn(const Support::tavro_wstring& in_name, SEScalarFnID in_functionId,
               Support::AutoPtr<Support::SqlTypeMetadata> in_resultType,
               Support::AutoPtr<DSI::DSIColumnMetadata> in_columnMetadata, Support::AutoPtr<AEValueList> in_arguments,
               std::vector<Support::SqlTypeMetadata*>& io_expectedArgMetadata);
    // A deep copy, with copies of the expected argument types.
    AEScalarFn(const AEScalarFn& in_other);

    AE_DECLARE_NODE_OPERATIONS();
    AE_VALUE_DOWNCAST_TO_SELF(AEScalarFn, GetAsScalarFn)
    virtual AECastFn* GetAsCastFn();
    virtual const AECastFn* GetAsCastFn() const;

    // Asks the function metadata rules again; their errors leave the node as
    // it was. The new types are taken only when the result's SQL type,
    // signedness or length changed (KeepsResultType).
    using AEFunctionCallExpr::UpdateMetadata;
    void UpdateMetadata(DSIExtDataEngineContext& in_context) override;
    // The same function; of two names the engine does not know, the same name
    // in any letter case. The arguments are the tree walk's to compare.
    bool IsEqual(const AENode* in_another) const override;

    const Support::tavro_wstring& GetScalarFnName() const { return m_name; }
    SEScalarFnID GetScalarFnID() const { return m_functionId; }
    // More than two entries in the argument list (CONVERT and CAST carry the
    // target type as arguments).
    bool HasConvertTypeParameter() const { return m_hasConvertTypeParameter; }
    Support::AutoVector<Support::SqlTypeMetadata>& GetExpectedArgMetadata() { return m_expectedArgMetadata; }

    // Whether a re-typed function keeps its current result type: the fresh
    // type has the same SQL type, signedness, length (or interval precision)
    // and unbounded length; a change of precision or scale alone is not
    // taken over.
    static bool KeepsResultType(const Support::SqlTypeMetadata& in_current, const Support::SqlTypeMetadata& in_fresh);

private:
    uint32_t LargestTextArgumentSize() const;
    // Takes the result type, the column metadata (when given) and the
    // expected argument types.
    void TakeMetadata(Support::AutoPtr<Support::SqlTypeMetadata> in_resultType,
                      Support::AutoPtr<DSI::DSIColumnMetadata> in_columnMetadata,
                      std::vector<Support::SqlTypeMetadata*>& io_expectedArgMetadata);

    Support::tavro_wstring m_name;
    SEScalarFnID m_functionId;
    Support::AutoVector<Support::SqlTypeMetadata> m_expectedArgMetadata;
    bool m_hasConvertTypeParameter;
};

// CAST, with the format string of its FORMAT clause (empty without one).
class AECastFn : public AEScalarFn
{
public:
    AECastFn(const Support::tavro_wstring& in_name, SEScalarFnID in_functionId,
             Support::AutoPtr<Support::SqlTypeMetadata> in_resultType,
             Support::AutoPtr<DSI::DSIColumnMetadata> in_columnMetadata, Support::AutoPtr<AEValueList> in_arguments,
             std::vector<Support::SqlTypeMetadata*>& io_expectedArgMetadata, const Support::tavro_wstring& in_format);
    AECastFn(const AECastFn&) = default;

    AE_DECLARE_NODE_OPERATIONS();
    AECastFn* GetAsCastFn() override { return this; }
    const AECastFn* GetAsCastFn() const override { return this; }

    // A CAST with the same format string, compared case-sensitively.
    bool IsEqual(const AENode* in_another) const override;

    const Support::tavro_wstring& GetFormatString() const { return m_format; }
    virtual void SetFormatString(const Support::tavro_wstring& in_format) { m_format = in_format; }

private:
    Support::tavro_wstring m_format;
};

// A call of a function the driver supplies, over its argument list (its only
// child, as for AEScalarFn). The node keeps the driver's function alive and is
// typed by it: it points at the function's result type (never owned) and
// sizes its own column from it.
class AECustomScalarFn : public AEDriverTypedValueT<AEFunctionCallExpr>
{
public:
    // The function must be given (the invalid-argument error otherwise); a
    // result length beyond 32 bits raises the number-cast error.
    AECustomScalarFn(Support::SharedPtr<DSIExtScalarFunction> in_function, Support::AutoPtr<AEValueList> in_arguments);
    // A deep copy sharing the driver's function, pointed at its current type.
    AECustomScalarFn(const AECustomScalarFn& in_other);

    AE_DECLARE_NODE_OPERATIONS();
    AE_VALUE_DOWNCAST_TO_SELF(AECustomScalarFn, GetAsCustomScalarFn)

    // Tells the driver's function the arguments' current types; when it
    // answers that its result type changed, the node points at that type and
    // resizes its column.
    using AEFunctionCallExpr::UpdateMetadata;
    void UpdateMetadata(DSIExtDataEngineContext& in_context) override;
    // The same name (exactly) and as many expected argument types.
    bool IsEqual(const AENode* in_another) const override;

    const Support::tavro_wstring& GetScalarFnName() const { return m_name; }
    // The driver function's own vector.
    std::vector<Support::SqlTypeMetadata*>& GetExpectedArgMetadata() const { return m_function->GetInputMetadata(); }
    DSIExtScalarFunction* GetScalarFunction() const { return m_function.Get(); }

private:
    Support::tavro_wstring m_name;
    Support::SharedPtr<DSIExtScalarFunction> m_function;
};

} // namespace SQLEngine
} // namespace Tavro
