#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtNativeValueExpression.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

// A value in the server's own dialect, answered by the driver's object for
// the native text. It carries the values of its PASSING clause (its only
// child, possibly empty), one declared type and one name per passed value,
// and the declared result type as its own type.
class AENativeValueExpr : public AEValueExpr
{
public:
    // Takes the parameter list (not null), shares the driver's object, copies
    // the names and the result type, and takes over the parameter types (the
    // caller's vector is left empty).
    AENativeValueExpr(Support::SharedPtr<DSIExtNativeValueExpression> in_nativeValue,
                      const Support::SqlTypeMetadata& in_resultType, Support::AutoPtr<AEValueList> in_paramList,
                      Support::AutoVector<Support::SqlTypeMetadata>& io_paramTypes,
                      const std::vector<Support::tavro_wstring>& in_paramNames);
    // Copies the list and the types; the driver's object stays shared.
    AENativeValueExpr(const AENativeValueExpr& in_other);
    ~AENativeValueExpr() override;

    AE_DECLARE_NODE_OPERATIONS();

    size_t GetChildCount() const override { return m_paramList.IsNull() ? 0 : 1; }
    AENode* GetChild(size_t in_index) override;
    const AENode* GetChild(size_t in_index) const override;
    void GetDirectDependencies(std::vector<AENode*>& out_dependencies) override;
    // Requires the driver's object, the list and the result type, then a type
    // for every parameter (SE_ERR_INVALID_SQL_TYPE_SPECIFIED "NULL"), then
    // validates the list.
    void Validate() override;

    Support::SharedPtr<DSIExtNativeValueExpression> GetNativeValue() const;
    AEValueList* GetParamList() const;
    bool HasParamsList() const { return !m_paramList.IsNull(); }
    Support::AutoVector<Support::SqlTypeMetadata>& GetParamMetadata() { return m_paramMetadata; }
    const std::vector<Support::tavro_wstring>& GetParamNames() const { return m_paramNames; }

private:
    Support::AutoPtr<AEValueList> m_paramList;
    Support::SharedPtr<DSIExtNativeValueExpression> m_nativeValue;
    Support::AutoVector<Support::SqlTypeMetadata> m_paramMetadata;
    std::vector<Support::tavro_wstring> m_paramNames;
};

} // namespace SQLEngine
} // namespace Tavro
