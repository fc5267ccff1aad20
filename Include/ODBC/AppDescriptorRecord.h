// One record of an application descriptor (ARD or APD): the application's
// buffer for one column or parameter, with its C type metadata, its length
// and indicator pointers, and the offsets and strides that address one row
// of column-wise or row-wise bound arrays. Writes that change the type tell
// the owning descriptor's change counter, so that readers caching a
// converter per column rebuild it.
#pragma once

#include "ODBC/DescriptorRecord.h"
#include "Support/AutoPtr.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlCData.h"

#include <sqlext.h>

#include <cstdint>

namespace Tavro {
namespace Support {
class IWarningListener;
class SqlCData;
class SqlCTypeMetadata;
class SqlTypeMetadata;
} // namespace Support

namespace ODBC {

class AppDescriptor;

class AppDescriptorRecord : public DescriptorRecord
{
public:
    /// A record of C type SQL_C_DEFAULT, unbound, with null pointers. Without
    /// a parent it is a descriptor's default record and never written.
    AppDescriptorRecord(DSI::IConnection* in_connection, AppDescriptor* in_parent, uint16_t in_recordNumber);
    ~AppDescriptorRecord() override;

    AppDescriptorRecord(const AppDescriptorRecord&) = delete;
    AppDescriptorRecord& operator=(const AppDescriptorRecord&) = delete;

    /// Numbers are read at in_value in the field's width; pointer fields are
    /// in_value itself.
    void SetField(Support::IWarningListener* in_listener, int16_t in_field, void* in_value, int32_t in_length);
    void GetField(Support::IWarningListener* in_listener, int16_t in_field, void* out_value, int32_t in_bufferLength,
                  int32_t* out_length, bool in_lengthsInChars) const;

    /// Driver-defined metadata fields of a custom C type; numbers travel in
    /// the pointer itself.
    void SetCustomField(Support::IWarningListener* in_listener, int16_t in_field, void* in_value, int32_t in_length);
    void GetCustomField(Support::IWarningListener* in_listener, int16_t in_field, void* out_value,
                        int32_t in_bufferLength, int32_t* out_length) const;

    /// The standard fields an application record has.
    static bool IsSupportedField(int16_t in_field);
    /// The driver's own fields it has: the value encoding.
    static bool IsSupportedSDKField(int16_t in_field);

    bool IsLegalGeneralType(int16_t in_type) const override;
    bool SetConciseType(int16_t in_type) override;

    /// For a record left at SQL_C_DEFAULT, the encoding of the default C type
    /// of the parameter's SQL type (the driver manager's wide encoding, or the
    /// application's narrow one).
    void OverrideEncodingIfNeeded(const Support::SqlTypeMetadata& in_sqlType);

    /// Positions the record on a row (from 1): row-wise binding when
    /// in_bindType (the size of one row) is not 0, else column-wise. Inline:
    /// every bound cell of a fetch is positioned.
    void SetOffset(uint64_t in_bindType, int64_t in_bindOffset, uint64_t in_row)
    {
        TAVRO_ASSERT(in_row > 0);
        const uint64_t index = in_row - 1;
        m_bindType = in_bindType;
        if (SQL_BIND_BY_COLUMN != in_bindType)
        {
            m_lengthIndicatorStride = in_bindType;
            const int64_t offset = static_cast<int64_t>(index * in_bindType) + in_bindOffset;
            m_lengthIndicatorOffset = offset;
            m_value->SetOffset(static_cast<uint64_t>(offset));
        }
        else
        {
            m_lengthIndicatorStride = sizeof(int64_t);
            m_lengthIndicatorOffset = in_bindOffset + static_cast<int64_t>(index * m_lengthIndicatorStride);
            // The first row's value sits at the bind offset whatever its
            // length: a rowset of one row, positioned for every cell, leaves
            // the C type alone.
            const int64_t dataOffset =
                (0 == index) ? in_bindOffset : in_bindOffset + static_cast<int64_t>(index * GetDataStride());
            m_value->SetOffset(static_cast<uint64_t>(dataOffset));
        }
        m_bindOffset = in_bindOffset;
    }

    Support::SqlCData* GetValueHolder() const { return m_value.Get(); }
    Support::SqlCTypeMetadata* GetMetadata() const;
    int16_t GetConciseType() const;
    void* GetDataPtr() const;
    bool IsBound() const { return nullptr != GetDataPtr(); }
    int64_t* GetIndicatorPtr() const { return m_indicatorPtr; }
    int64_t* GetOctetLengthPtr() const { return m_octetLengthPtr; }
    int64_t GetBindOffset() const { return m_bindOffset; }
    int64_t GetLengthIndicatorOffset() const { return m_lengthIndicatorOffset; }
    uint64_t GetLengthIndicatorStride() const { return m_lengthIndicatorStride; }
    /// The distance between two rows' values under the last binding type
    /// SetOffset was given: the row size row-wise, the C type's octet
    /// length column-wise.
    uint64_t GetDataStride() const;
    uint16_t GetRecordNumber() const { return m_recordNumber; }

    /// The length and indicator entries of the row SetOffset chose; null
    /// when the pointer is null. Inline: every bound cell asks for both.
    int64_t* GetOctetLengthEntry() const { return EntryOf(m_octetLengthPtr); }
    int64_t* GetIndicatorEntry() const { return EntryOf(m_indicatorPtr); }

private:
    int64_t* EntryOf(int64_t* in_pointer) const
    {
        return (nullptr == in_pointer)
                   ? nullptr
                   : reinterpret_cast<int64_t*>(reinterpret_cast<char*>(in_pointer) + m_lengthIndicatorOffset);
    }

    /// Tells the descriptor's binding version of a write.
    void NoteWrite();
    void CountChange();
    void Unbind();
    void SetDataPtr(void* in_data);

    Support::AutoPtr<Support::SqlCData> m_value;
    int64_t* m_indicatorPtr;
    int64_t* m_octetLengthPtr;
    int64_t m_bindOffset;
    int64_t m_lengthIndicatorOffset;
    uint64_t m_lengthIndicatorStride;
    uint64_t m_bindType;
    AppDescriptor* m_parent;
    uint16_t m_recordNumber;
};

} // namespace ODBC
} // namespace Tavro
