// A parameter whose value the application supplies at execution, as the
// driver sees it when the value is pushed to it piece by piece.
#pragma once

#include "ODBC/DataParamSource.h"

namespace Tavro {
namespace ODBC {

class PushParamSource : public DataParamSource
{
public:
    /// Clears the record's binding-changed mark.
    explicit PushParamSource(ImplParamDescriptorRecord* in_record);

    Support::SqlData* GetSqlDataForOutput() override;
    bool IsPushedValue() override;
    const void* GetInputData(uint32_t& out_length) override;
    Support::SqlData* GetInputSqlData() override;

private:
    void RefuseDefaultValue();
};

} // namespace ODBC
} // namespace Tavro
