// A statement's implementation row descriptor (IRD): it keeps no records but
// answers every record field live from the data store's column set of the
// current result or prepared statement, record n describing column n - 1.
// Nothing is cached, so an answer always matches the column. Applications may
// write only the two header pointers.
#pragma once

#include "ODBC/Descriptor.h"

#include <cstdint>

namespace Tavro {
namespace DSI {
class IColumn;
class IColumns;
} // namespace DSI

namespace ODBC {

class Statement;

class ImplRowDescriptor : public Descriptor
{
public:
    /// Shares the statement's lock and connection; not populated.
    ImplRowDescriptor(void* in_handle, Support::SharedPtr<Support::IMessageSource> in_messageSource,
                      Support::ILogger* in_log, Statement* in_statement);
    ~ImplRowDescriptor() override;

    void GetField(Support::IWarningListener* in_listener, uint16_t in_record, int16_t in_field, void* out_value,
                  int32_t in_bufferLength, int32_t* out_length, bool in_lengthsInChars) const override;
    void SetField(uint16_t in_record, int16_t in_field, void* in_value, int32_t in_length) override;
    bool DynamicHasRecord(uint16_t in_record) const override;
    void CopyDesc(const Descriptor* in_source) override;
    void GetRecord(Support::IWarningListener* in_listener, uint16_t in_record, void* out_name, int16_t in_bufferLength,
                   int16_t* out_nameLength, int16_t* out_type, int16_t* out_subType, int64_t* out_length,
                   int16_t* out_precision, int16_t* out_scale, int16_t* out_nullable) const override;
    void SetRecord(uint16_t in_record, int16_t in_type, int16_t in_subType, int64_t in_length, int16_t in_precision,
                   int16_t in_scale, void* in_data, int64_t* in_octetLengthPtr, int64_t* in_indicatorPtr) override;
    void RejectReadOnlyField(int16_t in_field) const override;
    bool IsSupportedHeaderField(int16_t in_field) const override;

    /// The column set (borrowed; null for none, count 0) answers from now
    /// on. Whoever frees it calls this again or Reset first. Takes no lock.
    void PopulateRecords(DSI::IColumns* in_columns);
    /// Back to unpopulated: no columns.
    void Reset();
    bool IsPopulated() const { return m_isPopulated; }

    bool HasRecord(uint16_t in_record) const;
    /// The column of the record; SQL_NO_DATA beyond the count.
    DSI::IColumn* GetColumn(uint16_t in_record) const;

    /// One standard field of a column, as SQLColAttribute and SQLDescribeCol
    /// read it too.
    void GetRecordField(Support::IWarningListener* in_listener, DSI::IColumn* in_column, int16_t in_field,
                        void* out_value, int32_t in_bufferLength, int32_t* out_length, bool in_lengthsInChars) const;
    /// A driver-defined field the column's metadata declares.
    void GetCustomRecordField(Support::IWarningListener* in_listener, DSI::IColumn* in_column, int16_t in_field,
                              void* out_value, int32_t in_bufferLength, int32_t* out_length,
                              bool in_lengthsInChars) const;

    /// The fields answered from the column.
    static bool IsStandardField(int16_t in_field);

private:
    void CheckPopulated() const;
    uint64_t GetOctetLength(DSI::IColumn& in_column) const;
    bool IsLengthKnown(DSI::IColumn& in_column) const;

    DSI::IColumns* m_columns;
    bool m_isPopulated;
    Statement& m_statement;
};

} // namespace ODBC
} // namespace Tavro
