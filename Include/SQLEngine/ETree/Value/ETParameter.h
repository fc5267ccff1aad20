#pragma once

#include "SQLEngine/ETree/ETValueExpr.h"
#include "SQLEngine/ETree/Value/ETParameterData.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

// One occurrence of a dynamic parameter: reads the data that all the
// parameter's occurrences share.
class ETParameter : public ETValueExpr
{
public:
    // The data must not be null (an internal assertion).
    explicit ETParameter(const Support::SharedPtr<ETParameterData>& in_data);

    ET_DECLARE_NODE_OPERATIONS();
    ET_DECLARE_OPEN_LEAF_OPERATIONS();
    // Every index raises the invalid-argument error.
    ETNode* GetChild(size_t in_index) override;
    bool RetrieveData(ETDataRequest& io_request) override { return m_data->RetrieveData(io_request); }
    ETParameter* GetAsParameter() override { return this; }
    const ETParameter* GetAsParameter() const override { return this; }

    virtual bool IsDefaultValue() const { return m_data->IsDefaultValue(); }
    void SetIsDefaultValue(bool in_isDefault) { m_data->SetIsDefaultValue(in_isDefault); }
    Support::SqlData* GetOutputData() const { return m_data->GetOutputData(); }
    void RegisterCacheInvalidationListener(ETCacheInvalidationListener* in_listener)
    {
        m_data->RegisterCacheInvalidationListener(in_listener);
    }
    const Support::SharedPtr<ETParameterData>& GetParameterData() const { return m_data; }

private:
    Support::SharedPtr<ETParameterData> m_data;
};

} // namespace SQLEngine
} // namespace Tavro
