// One record of the implementation parameter descriptor: a parameter marker's
// SQL type as the data source sees it, with its direction, name,
// nullability, case sensitivity, and a mark that tells whether the binding
// changed since the record was last passed on to the data store.
#pragma once

#include "ODBC/DescriptorRecord.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace Support {
class IWarningListener;
class SqlTypeMetadata;
} // namespace Support

namespace ODBC {

class ImplParamDescriptorRecord : public DescriptorRecord
{
public:
    /// An input parameter of no type yet, nullable, unnamed; binding changed.
    ImplParamDescriptorRecord(DSI::IConnection* in_connection, uint16_t in_recordNumber);
    /// Clones the metadata; every other field, the mark included, is copied.
    ImplParamDescriptorRecord(const ImplParamDescriptorRecord& in_other);
    ~ImplParamDescriptorRecord() override;

    ImplParamDescriptorRecord& operator=(const ImplParamDescriptorRecord&) = delete;

    /// Numbers are read at in_value in the field's width; the name is the
    /// application's wide text of in_length bytes (or SQL_NTS). Every call
    /// sets the binding-changed mark, even one that fails.
    void SetField(int16_t in_field, void* in_value, int32_t in_length);
    void GetField(Support::IWarningListener* in_listener, int16_t in_field, void* out_value, int32_t in_bufferLength,
                  int32_t* out_length, bool in_lengthsInChars) const;

    /// A driver-defined metadata field of the record's SQL type; numbers
    /// travel in the pointer itself.
    void SetCustomField(int16_t in_field, void* in_value, int32_t in_length) const;
    void SetCustomField(int16_t in_field, Support::AutoPtr<Support::AttributeData> in_value) const;
    void GetCustomField(Support::IWarningListener* in_listener, int16_t in_field, void* out_value,
                        int32_t in_bufferLength, int32_t* out_length, bool in_lengthsInChars) const;
    /// The stored value, null when there is none.
    Support::AttributeData* GetCustomField(int16_t in_field) const;

    static bool IsSupportedField(int16_t in_field);
    /// The driver's own fields: value encoding and data type version.
    static bool IsSupportedSDKField(int16_t in_field);

    bool IsLegalGeneralType(int16_t in_type) const override;
    bool SetConciseType(int16_t in_type) override;

    Support::SqlTypeMetadata* GetMetadata() const { return m_metadata.Get(); }
    const Support::tavro_wstring& GetName() const { return m_name; }
    void SetName(const Support::tavro_wstring& in_name) { m_name = in_name; }
    uint16_t GetRecordNumber() const { return m_recordNumber; }
    /// SQL_PARAM_INPUT, SQL_PARAM_INPUT_OUTPUT or SQL_PARAM_OUTPUT.
    int16_t GetParameterType() const;
    void SetBindingChanged(bool in_changed) { m_bindingChanged = in_changed; }
    bool HasBindingChanged() const { return m_bindingChanged; }

private:
    void SetParameterType(int16_t in_type);
    bool IsLengthKnown() const;

    Support::AutoPtr<Support::SqlTypeMetadata> m_metadata;
    int16_t m_parameterType;
    int16_t m_nullable;
    int32_t m_caseSensitive;
    Support::tavro_wstring m_name;
    int16_t m_unnamed;
    uint16_t m_recordNumber;
    bool m_bindingChanged;
    int32_t m_odbcVersion;
};

} // namespace ODBC
} // namespace Tavro
