// The driver's view of one parameter, over a record of the implementation
// parameter descriptor: the metadata getters every form shares. The forms
// (AutoPopulateParamSource, ExecuteParamSource, PushParamSource) decide what
// else the driver may do in their phase; anything else raises a
// CallbackException kind naming the reason.
#pragma once

#include "DSI/CallbackException.h"
#include "DSI/IParameterSource.h"
#include "Support/AutoPtr.h"

#include <cstdint>

namespace Tavro {
namespace ODBC {

class ImplParamDescriptorRecord;

class ImplParamSource : public DSI::IParameterSource
{
public:
    ~ImplParamSource() override;

    ImplParamSource(const ImplParamSource&) = delete;
    ImplParamSource& operator=(const ImplParamSource&) = delete;

    int32_t GetIntervalPrecision() override;
    uint32_t GetLength() override;
    Support::tavro_wstring GetName() override;
    int32_t GetNumPrecRadix() override;
    DSI::DSIParameterType GetParameterType() override;
    int16_t GetPrecision() override;
    int16_t GetScale() override;
    Support::EncodingType GetEncoding() override;
    int16_t GetSqlType() override;
    DSI::DSINullable IsNullable() override;
    bool IsUnsigned() override;
    uint16_t GetParameterNumber() override;
    bool IsCaseSensitive() override;
    bool IsUnnamed() override;
    Support::SqlTypeMetadata* GetMetadata() const override;
    /// Wide characters take the code units of the parameter's encoding, as
    /// SetLength stores them.
    uint32_t GetOctetLength() override;
    int16_t GetDataSourceType() const override;
    /// As the record's mark was when the source was made.
    bool HasBindingChanged() override;

    /// The record read: the descriptor's, or the source's own copy.
    ImplParamDescriptorRecord* GetIpdRecord() const { return m_record; }

protected:
    /// With in_copy the source reads a copy of the record made now, whose
    /// mark is cleared unless the parameter is input-output.
    ImplParamSource(ImplParamDescriptorRecord* in_record, bool in_copy);

    /// Runs a descriptor read or write for the driver: any failure reaches it
    /// as a CallbackException with the failure's own message, row and column.
    template <class Operation>
    static auto AsCallback(Operation in_operation) -> decltype(in_operation())
    {
        try
        {
            return in_operation();
        }
        catch (const DSI::CallbackException&)
        {
            throw;
        }
        catch (...)
        {
            RaiseCurrentAsCallback();
        }
    }

    /// Inside a handler: the exception in flight as a CallbackException.
    [[noreturn]] static void RaiseCurrentAsCallback();

    /// A 16-bit field of the record, through the record's own rules.
    int16_t ReadInt16Field(int16_t in_field) const;

private:
    ImplParamDescriptorRecord* m_record;
    Support::AutoPtr<ImplParamDescriptorRecord> m_ownedCopy;
    bool m_bindingChanged;
};

} // namespace ODBC
} // namespace Tavro
