#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEOptionalLastExprT.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// A function call over its argument list, the only child, absent when the
// function is called without one.
using AEFunctionCallExpr = AEOptionalLastExprT<AEValueExpr, Support::AutoPtr<AEValueList>>;

// A call of one of the engine's scalar functions: its name, its identifier
// and its arguments. Result and argument types come with the function
// metadata rules.
class AEScalarFn : public AEFunctionCallExpr
{
public:
    AEScalarFn(const Support::tavro_wstring& in_name, uint32_t in_functionId, Support::AutoPtr<AEValueList> in_arguments);
    AEScalarFn(const AEScalarFn&) = default;

    AE_DECLARE_NODE_OPERATIONS();
    AE_VALUE_DOWNCAST_TO_SELF(AEScalarFn, GetAsScalarFn)

    // The same function.
    bool IsEqual(const AENode* in_another) const override;

    const Support::tavro_wstring& GetFunctionName() const { return m_name; }
    uint32_t GetFunctionId() const { return m_functionId; }
    AEValueList* GetArguments() const { return Slot<0>().Get(); }

private:
    Support::tavro_wstring m_name;
    uint32_t m_functionId;
};

// CAST: a scalar function that may carry a format string.
class AECastFn : public AEScalarFn
{
public:
    static constexpr uint32_t CAST_FUNCTION_ID = 73;

    explicit AECastFn(Support::AutoPtr<AEValueList> in_arguments);
    AECastFn(const AECastFn&) = default;

    AE_DECLARE_NODE_OPERATIONS();

    const Support::tavro_wstring& GetFormatString() const { return m_format; }
    void SetFormatString(const Support::tavro_wstring& in_format) { m_format = in_format; }

private:
    Support::tavro_wstring m_format;
};

// A call of a function the driver supplies; its identity and types come with
// the driver's function object.
class AECustomScalarFn : public AEFunctionCallExpr
{
public:
    explicit AECustomScalarFn(Support::AutoPtr<AEValueList> in_arguments) : AEFunctionCallExpr(std::move(in_arguments)) {}
    AECustomScalarFn(const AECustomScalarFn&) = default;

    AE_DECLARE_NODE_OPERATIONS();
    AE_VALUE_DOWNCAST_TO_SELF(AECustomScalarFn, GetAsCustomScalarFn)

    AEValueList* GetArguments() const { return Slot<0>().Get(); }
};

} // namespace SQLEngine
} // namespace Tavro
