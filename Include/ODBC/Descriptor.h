// The object behind an ODBC descriptor handle, whatever its kind: a
// statement's ARD, APD, IRD or IPD, or an application descriptor allocated on
// a connection. It holds the handle, the header, the diagnostics and a lock
// owned elsewhere (the statement's, or an explicit descriptor's own), and
// runs the five descriptor functions, which the exported functions call
// directly: each clears the diagnostics, takes the lock, calls the kind's
// field and record operations and turns failures into records and return
// codes.
#pragma once

#include "ODBC/DescriptorHeader.h"
#include "ODBC/DiagManager.h"
#include "ODBC/HandleLock.h"
#include "Support/AutoPtr.h"
#include "Support/IMessageSource.h"
#include "Support/SharedObject.h"

#include <cstdint>

namespace Tavro {
namespace Support {
class ILogger;
class IWarningListener;
} // namespace Support

namespace ODBC {

class Connection;
class IDescriptorListener;

class Descriptor
{
public:
    /// Under which of the driver's maps the handle is registered; the
    /// descriptor gives it back there when it is deleted.
    enum HandleKind
    {
        IMPLEMENTATION_HANDLE,
        APPLICATION_HANDLE
    };

    Descriptor(void* in_handle, HandleKind in_handleKind, Support::SharedPtr<Support::IMessageSource> in_messageSource,
               Support::ILogger* in_log, HandleLock& io_lock, Connection* in_connection);

    /// The descriptor owns its handle from construction on, registered or
    /// not: the destructor gives it back first.
    virtual ~Descriptor();

    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    // The descriptor functions. Wide strings are in the driver manager's
    // encoding; lengths are SQLLEN where ODBC has them.
    int16_t SQLGetDescFieldW(int16_t in_record, int16_t in_field, void* out_value, int32_t in_bufferLength,
                             int32_t* out_stringLength);
    int16_t SQLSetDescFieldW(int16_t in_record, int16_t in_field, void* in_value, int32_t in_bufferLength);
    int16_t SQLGetDescRecW(int16_t in_record, void* out_name, int16_t in_bufferLength, int16_t* out_stringLength,
                           int16_t* out_type, int16_t* out_subType, int64_t* out_length, int16_t* out_precision,
                           int16_t* out_scale, int16_t* out_nullable);
    int16_t SQLSetDescRec(int16_t in_record, int16_t in_type, int16_t in_subType, int64_t in_length,
                          int16_t in_precision, int16_t in_scale, void* in_data, int64_t* in_stringLength,
                          int64_t* in_indicator);
    /// Called on the target.
    int16_t SQLCopyDesc(Descriptor* in_source);

    virtual bool IsExplicit() const { return false; }

    /// Only explicit descriptors have listeners: HY000 here.
    virtual void RegisterListener(IDescriptorListener* in_listener);
    virtual void UnregisterListener(IDescriptorListener* in_listener);

    /// Reads one field; numbers into out_value in the field's width, strings
    /// as wide text with a truncation warning to the listener.
    virtual void GetField(Support::IWarningListener* in_listener, uint16_t in_record, int16_t in_field, void* out_value,
                          int32_t in_bufferLength, int32_t* out_length, bool in_lengthsInChars) const = 0;

    /// Writes one field: numbers are read at in_value in the field's width,
    /// pointer and string fields are in_value itself.
    virtual void SetField(uint16_t in_record, int16_t in_field, void* in_value, int32_t in_length) = 0;

    virtual bool DynamicHasRecord(uint16_t in_record) const = 0;

    /// HY000 here: the row descriptor has no records to drop.
    virtual void DropRecord(uint16_t in_record);

    /// SQLSetDescField's write: read-only fields refused, the number carried
    /// in the pointer converted by the field's value type, then SetField.
    virtual void SetDescField(uint16_t in_record, int16_t in_field, void* in_value, int32_t in_length);

    /// Replaces this descriptor's contents with the source's; both locks are
    /// held by the caller.
    virtual void CopyDesc(const Descriptor* in_source) = 0;

    virtual void GetRecord(Support::IWarningListener* in_listener, uint16_t in_record, void* out_name,
                           int16_t in_bufferLength, int16_t* out_nameLength, int16_t* out_type, int16_t* out_subType,
                           int64_t* out_length, int16_t* out_precision, int16_t* out_scale,
                           int16_t* out_nullable) const = 0;

    virtual void SetRecord(uint16_t in_record, int16_t in_type, int16_t in_subType, int64_t in_length,
                           int16_t in_precision, int16_t in_scale, void* in_data, int64_t* in_octetLengthPtr,
                           int64_t* in_indicatorPtr) = 0;

    /// Raises when the application may not write the field on this kind.
    virtual void RejectReadOnlyField(int16_t in_field) const = 0;

    virtual bool IsSupportedHeaderField(int16_t in_field) const = 0;

    /// A header field of this kind (HY000 "DescFieldNotSupported" for one it
    /// lacks), in the header's widths.
    void GetHeaderField(int16_t in_field, void* out_value, int32_t* out_length) const;

    /// A header field of this kind (HY091 for one it lacks); numbers are read
    /// at in_value.
    void SetHeaderField(int16_t in_field, void* in_value);

    /// A field that is not a string, under the lock, into a buffer that must
    /// be given.
    void GetNonStringField(uint16_t in_record, int16_t in_field, void* out_value) const;

    /// The seven type fields of one record of the source, in the order that
    /// lets each override the defaults the concise type set.
    void CopyCommonRecordFields(const Descriptor* in_source, uint16_t in_sourceRecord, uint16_t in_targetRecord);

    /// The source's count and array status pointer; no record changes.
    void CopyCommonHeaderFields(const Descriptor* in_source);

    void* GetHandle() const { return m_handle; }
    Connection* GetParentConnection() const { return m_connection; }
    DiagManager& GetDiagManager() { return m_diagManager; }
    Support::ILogger* GetLog() const { return m_log; }
    HandleLock& GetCriticalSection() const { return m_lock; }
    DescriptorHeader& GetHeader() { return m_header; }
    const DescriptorHeader& GetHeader() const { return m_header; }

protected:
    /// The listener descriptor reads post their warnings to.
    DiagManager* GetWarningListener() const { return &m_diagManager; }

    /// Drops one record of a descriptor whose records are made on demand;
    /// dropping the highest lowers the count past any unset records below it.
    template <class TRecord>
    void DropRecordOf(Support::AutoVector<TRecord>& io_records, uint16_t in_record)
    {
        HandleLockHolder lock(GetCriticalSection());
        if (!DynamicHasRecord(in_record))
        {
            return;
        }
        io_records.Reset(in_record, nullptr);
        if (in_record != GetHeader().GetCount())
        {
            return;
        }
        io_records.DeleteResize(in_record, nullptr);
        uint16_t highest = static_cast<uint16_t>(io_records.size() - 1);
        while ((highest > 0) && (nullptr == io_records[highest]))
        {
            --highest;
        }
        GetHeader().SetCount(static_cast<int16_t>(highest));
    }

private:
    template <class Operation>
    int16_t RunEntryPoint(const char* in_function, bool in_isRead, Operation in_operation);

    void TraceFieldIdentifier(int16_t in_field);

    void* m_handle;
    HandleKind m_handleKind;
    DescriptorHeader m_header;
    Support::SharedPtr<Support::IMessageSource> m_messageSource;
    mutable DiagManager m_diagManager;
    Support::ILogger* m_log;
    HandleLock& m_lock;
    Connection* m_connection;
};

} // namespace ODBC
} // namespace Tavro
