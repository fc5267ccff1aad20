#pragma once

#include "DSI/IParameterMetadata.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"

#include <cstdint>

namespace Tavro {
namespace Support {
class SqlData;
} // namespace Support

namespace DSI {

// One parameter as the driver holds it in one phase: while it describes the
// parameters (setters), while it executes (the input value, or the place of
// the output value), or while data at execution arrives. An operation that
// does not belong to the phase raises a CallbackException kind.
class IParameterSource : public IParameterMetadata
{
public:
    ~IParameterSource() override;

    virtual void SetCaseSensitive(bool in_isCaseSensitive) = 0;
    virtual void SetIntervalPrecision(int32_t in_precision) = 0;
    virtual void SetLength(uint32_t in_length) = 0;
    virtual void SetName(const Support::tavro_wstring& in_name) = 0;
    virtual void SetParameterType(DSIParameterType in_type) = 0;
    virtual void SetPrecision(int16_t in_precision) = 0;
    virtual void SetScale(int16_t in_scale) = 0;
    virtual void SetEncoding(Support::EncodingType in_encoding) = 0;
    virtual void SetNullable(DSINullable in_nullable) = 0;
    virtual void SetSQLType(int16_t in_sqlType) = 0;
    virtual void SetUnnamed(bool in_isUnnamed) = 0;
    virtual uint32_t GetOctetLength() = 0;
    virtual int16_t GetDataSourceType() const = 0;
    // Whether the binding changed since the driver last saw the parameter.
    virtual bool HasBindingChanged() = 0;
    virtual void SetUnsigned(bool in_isUnsigned) = 0;
    // Where the driver writes an output value; stays owned by the source.
    virtual Support::SqlData* GetSqlDataForOutput() = 0;
    // The value comes later, pushed while the driver executes.
    virtual bool IsPushedValue() = 0;
    virtual bool IsNull() = 0;
    // The application asked for the parameter's default value.
    virtual bool IsInputDefaultValue() = 0;
    // The input value's bytes (null for a NULL value, out_length untouched).
    virtual const void* GetInputData(uint32_t& out_length) = 0;
    virtual Support::SqlData* GetInputSqlData() = 0;
    // A driver-defined field of the parameter's type; null when it has none.
    virtual Support::AttributeData* GetCustomField(int16_t in_field) const = 0;
    virtual void SetCustomField(int16_t in_field, Support::AutoPtr<Support::AttributeData> in_value) const = 0;
};

} // namespace DSI
} // namespace Tavro
