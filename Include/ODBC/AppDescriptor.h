// An application descriptor: the ARD (column bindings read by fetches) or
// APD (parameter buffers read at execution) of a statement, or one the
// application allocated. Its records are created on first write and keep a
// change counter per record number, which with the descriptor's identity
// tells cached per-column converters when to rebuild.
#pragma once

#include "ODBC/AppDescriptorRecord.h"
#include "ODBC/Descriptor.h"
#include "ODBC/ParameterSets.h"
#include "Support/AutoPtr.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Tavro {
namespace ODBC {

class AppDescriptor : public Descriptor
{
public:
    /// The identity: 16 bytes no other descriptor of the process has.
    typedef std::array<unsigned char, 16> Identity;

    /// With the bookmark flag record 0 (the bookmark column) may be used.
    AppDescriptor(void* in_handle, Support::SharedPtr<Support::IMessageSource> in_messageSource,
                  Support::ILogger* in_log, HandleLock& io_lock, Connection* in_connection, bool in_hasBookmark);
    ~AppDescriptor() override;

    void GetField(Support::IWarningListener* in_listener, uint16_t in_record, int16_t in_field, void* out_value,
                  int32_t in_bufferLength, int32_t* out_length, bool in_lengthsInChars) const override;
    void SetField(uint16_t in_record, int16_t in_field, void* in_value, int32_t in_length) override;
    bool DynamicHasRecord(uint16_t in_record) const override;
    void DropRecord(uint16_t in_record) override;
    void SetDescField(uint16_t in_record, int16_t in_field, void* in_value, int32_t in_length) override;
    void CopyDesc(const Descriptor* in_source) override;
    void GetRecord(Support::IWarningListener* in_listener, uint16_t in_record, void* out_name, int16_t in_bufferLength,
                   int16_t* out_nameLength, int16_t* out_type, int16_t* out_subType, int64_t* out_length,
                   int16_t* out_precision, int16_t* out_scale, int16_t* out_nullable) const override;
    void SetRecord(uint16_t in_record, int16_t in_type, int16_t in_subType, int64_t in_length, int16_t in_precision,
                   int16_t in_scale, void* in_data, int64_t* in_octetLengthPtr, int64_t* in_indicatorPtr) override;
    void RejectReadOnlyField(int16_t in_field) const override;
    bool IsSupportedHeaderField(int16_t in_field) const override;

    /// The record, created (and counted as changed) when its number is
    /// unbound; a number beyond the records raises the count to it. The
    /// caller holds the lock.
    AppDescriptorRecord* FindOrCreateRecord(uint16_t in_record);

    /// The record, or the default record for an unbound number inside the
    /// records; beyond them SQL_NO_DATA. The caller holds the lock.
    const AppDescriptorRecord* GetRecordOrDefault(uint16_t in_record) const;

    /// The bound record, null for an unbound or out-of-range number. The
    /// caller holds the lock.
    AppDescriptorRecord* GetBoundRecord(uint16_t in_record) const;

    /// The ARD side of SQLBindCol: type, buffer length, data, length and
    /// indicator pointers of the column's record, in that order.
    void SqlBindCol(uint16_t in_column, int16_t in_cType, int64_t in_bufferLength, void* in_data,
                    int64_t* in_octetLengthPtr, int64_t* in_indicatorPtr);

    /// 07002 unless the count reaches in_count and records 1 to in_count are
    /// bound. The caller holds the lock.
    void CheckSequentialRecords(uint16_t in_count) const;

    /// How many records from 1 on are bound without a gap.
    uint16_t GetNumContiguousBoundRecords() const;

    /// From the iterator's row on, the first row whose length entry of the
    /// bound record asks for data at execution (and whose indicator is not
    /// SQL_NULL_DATA); the iterator is left on it. False when there is none.
    bool FindNextDataAtExecParam(ParameterSets::Iterator& io_iterator, uint16_t in_record);

    /// A counted change of the record's type metadata.
    void IncrementChangeCounter(uint16_t in_record);
    uint64_t GetChangeCounter(uint16_t in_record) const;
    const Identity& GetIdentity() const { return m_identity; }

    /// Whether the identity is this descriptor's. Every fetch asks: compared
    /// as two words inline, not through a library call.
    bool HasIdentity(const Identity& in_identity) const
    {
        uint64_t own[2];
        uint64_t other[2];
        std::memcpy(own, m_identity.data(), sizeof(own));
        std::memcpy(other, in_identity.data(), sizeof(other));
        return (own[0] == other[0]) && (own[1] == other[1]);
    }

    /// Counts every change that can alter what a fetch reads of the
    /// bindings: a record created, dropped or written, the records resized
    /// or copied. A cursor that saw the same identity and version has
    /// nothing to look at again. Changed and read under the lock.
    void NoteBindingChange() { ++m_bindingVersion; }
    uint64_t GetBindingVersion() const { return m_bindingVersion; }

    /// The value read through SQL_DESC_BIND_OFFSET_PTR before a fetch or an
    /// execution (0 when it is null).
    int64_t GetCurrentBindOffset() const { return m_currentBindOffset; }
    void SetCurrentBindOffset(int64_t in_offset) { m_currentBindOffset = in_offset; }
    /// Reads the bind offset pointer into the current bind offset.
    void UpdateCurrentBindOffset();

    bool HasBookmark() const { return m_hasBookmark; }

private:
    void CheckBookmarkRecord(uint16_t in_record) const;
    void ResizeRecords(uint16_t in_count);
    bool RowAsksForDataAtExec(const AppDescriptorRecord& in_record, int64_t in_offset) const;
    void CopyPointerFields(const Descriptor* in_source, uint16_t in_record);

    Support::AutoVector<AppDescriptorRecord> m_records;
    AppDescriptorRecord m_defaultRecord;
    bool m_hasBookmark;
    int64_t m_currentBindOffset;
    Identity m_identity;
    std::vector<uint64_t> m_changeCounters;
    uint64_t m_bindingVersion;
};

} // namespace ODBC
} // namespace Tavro
