// A parameter with a value, as the driver sees it while it executes: the
// descriptions are fixed (every setter refuses), the value holds the input,
// the pushed or the output value.
#pragma once

#include "ODBC/ImplParamSource.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace Support {
class SqlData;
} // namespace Support

namespace ODBC {

class DataParamSource : public ImplParamSource
{
public:
    ~DataParamSource() override;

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

    bool IsNull() override;
    bool IsInputDefaultValue() override;
    Support::AttributeData* GetCustomField(int16_t in_field) const override;
    /// Descriptions are fixed while executing.
    void SetCustomField(int16_t in_field, Support::AutoPtr<Support::AttributeData> in_value) const override;

    Support::SqlData* GetSqlData() const { return m_value.Get(); }
    void SetInputDefaultValue(bool in_isDefault) { m_isInputDefaultValue = in_isDefault; }

protected:
    /// The value is made for the record's SQL type.
    DataParamSource(ImplParamDescriptorRecord* in_record, bool in_copy);

    /// The value's bytes, or null (length untouched) for a NULL value.
    const void* ReadValue(uint32_t& out_length);

private:
    Support::AutoPtr<Support::SqlData> m_value;
    bool m_isInputDefaultValue;
};

} // namespace ODBC
} // namespace Tavro
