#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// A call of one of the engine's scalar functions: its name, its identifier
// and, when the call has one, its argument list (the only child). Result and
// argument types come with the function metadata rules.
class AEScalarFn : public AEValueExpr
{
public:
    AEScalarFn(const Support::tavro_wstring& in_name, uint32_t in_functionId, Support::AutoPtr<AEValueList> in_arguments);
    AEScalarFn(const AEScalarFn& in_other);

    AE_DECLARE_NODE_OPERATIONS();

    size_t GetChildCount() const override { return m_arguments.IsNull() ? 0 : 1; }
    AENode* GetChild(size_t in_index) override;
    const AENode* GetChild(size_t in_index) const override;
    void GetDirectDependencies(std::vector<AENode*>& out_dependencies) override;
    // The same function.
    bool IsEqual(const AENode* in_another) const override;

    const Support::tavro_wstring& GetFunctionName() const { return m_name; }
    uint32_t GetFunctionId() const { return m_functionId; }
    AEValueList* GetArguments() const { return m_arguments.Get(); }

private:
    Support::tavro_wstring m_name;
    uint32_t m_functionId;
    Support::AutoPtr<AEValueList> m_arguments;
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

} // namespace SQLEngine
} // namespace Tavro
