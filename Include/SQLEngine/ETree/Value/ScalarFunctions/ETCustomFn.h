#pragma once

#include "SQLEngine/DSIExtParameterValue.h"
#include "SQLEngine/DSIExtScalarFunction.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Value/ETScalarFn.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

// A call of a scalar function the driver defines: the function pulls its
// inputs through one input value per argument, each with its own request of
// the function's expected type. The function runs once per row, when the
// first piece (offset 0) is asked for; later pieces of a long result only
// fetch. NULL inputs are the function's to handle.
class ETCustomFn final : public ETScalarFn
{
public:
    // The list (possibly empty) has one item per expected input.
    ETCustomFn(Support::SharedPtr<DSIExtScalarFunction> in_scalarFn, Support::AutoPtr<ETValueList> in_arguments);
    ~ETCustomFn() override;

    size_t GetChildCount() const override;
    ETNode* GetChild(size_t in_index) override;
    // "ETCustomFn: " and the function's name.
    Support::tavro_wstring GetLogString() const override;
    void Close() override;
    bool IsOpen() override;
    void Reset() override;
    void Open() override;
    bool RetrieveData(ETDataRequest& io_request) override;

private:
    Support::SharedPtr<DSIExtScalarFunction> m_scalarFn;
    Support::AutoPtr<ETValueList> m_arguments;
    std::vector<DSIExtInputParameterValue> m_inputValues;
};

} // namespace SQLEngine
} // namespace Tavro
