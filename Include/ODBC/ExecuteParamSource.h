// A parameter of one execution: the input form carries the value converted
// from the application's buffer (or stands for a value pushed later), the
// output form, over its own copy of the descriptor record, receives the
// value the driver returns.
#pragma once

#include "ODBC/DataParamSource.h"

namespace Tavro {
namespace ODBC {

class ExecuteParamSource : public DataParamSource
{
public:
    /// The value starts NULL. The descriptor's record (not a copy) has its
    /// binding-changed mark cleared, except by the input form of an
    /// input-output parameter, whose output form follows.
    ExecuteParamSource(ImplParamDescriptorRecord* in_record, bool in_isInput, bool in_copy);

    Support::SqlData* GetSqlDataForOutput() override;
    bool IsPushedValue() override;
    const void* GetInputData(uint32_t& out_length) override;
    Support::SqlData* GetInputSqlData() override;

    void SetPushed(bool in_isPushed) { m_isPushed = in_isPushed; }
    bool IsInput() const { return m_isInput; }
    bool WasSqlDataForOutputRequested() const { return m_outputRequested; }

private:
    void RefuseReadOfOutput() const;

    bool m_isInput;
    bool m_isPushed;
    bool m_outputRequested;
};

} // namespace ODBC
} // namespace Tavro
