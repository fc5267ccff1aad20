// A parameter as the driver sees it while it describes the prepared
// statement's parameters (or reads and adjusts those the application
// described): metadata may be read and written, values not.
#pragma once

#include "ODBC/ImplParamSource.h"

namespace Tavro {
namespace ODBC {

class AutoPopulateParamSource : public ImplParamSource
{
public:
    /// Clears the record's binding-changed mark: the driver sees it now.
    explicit AutoPopulateParamSource(ImplParamDescriptorRecord* in_record);

    void SetCaseSensitive(bool in_isCaseSensitive) override;
    void SetIntervalPrecision(int32_t in_precision) override;
    void SetLength(uint32_t in_length) override;
    void SetName(const Support::tavro_wstring& in_name) override;
    void SetParameterType(DSI::DSIParameterType in_type) override;
    void SetPrecision(int16_t in_precision) override;
    void SetScale(int16_t in_scale) override;
    void SetEncoding(Support::EncodingType in_encoding) override;
    void SetNullable(DSI::DSINullable in_nullable) override;
    void SetSQLType(int16_t in_sqlType) override;
    void SetUnnamed(bool in_isUnnamed) override;
    void SetUnsigned(bool in_isUnsigned) override;

    Support::SqlData* GetSqlDataForOutput() override;
    bool IsPushedValue() override;
    bool IsNull() override;
    bool IsInputDefaultValue() override;
    const void* GetInputData(uint32_t& out_length) override;
    Support::SqlData* GetInputSqlData() override;
    Support::AttributeData* GetCustomField(int16_t in_field) const override;
    void SetCustomField(int16_t in_field, Support::AutoPtr<Support::AttributeData> in_value) const override;

private:
    void SetInt16Field(int16_t in_field, int16_t in_value);
};

} // namespace ODBC
} // namespace Tavro
