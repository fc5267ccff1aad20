// A descriptor of a statement or of an application: for now its handle, its
// diagnostics, its lock, the connection it belongs to and the header fields
// that the statement attributes and the statement functions reach. Its
// records, and the descriptor functions, come with the descriptor layer.
#pragma once

#include "ODBC/DiagManager.h"
#include "Support/CriticalSection.h"
#include "Support/IMessageSource.h"
#include "Support/SharedObject.h"

#include <cstdint>

namespace Tavro {
namespace Support {
class ILogger;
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

    /// The lock is borrowed: a statement's descriptors share the statement's,
    /// an application's descriptor brings its own.
    Descriptor(void* in_handle, HandleKind in_handleKind, Support::SharedPtr<Support::IMessageSource> in_messageSource,
               Support::ILogger* in_log, Support::CriticalSection& in_lock, Connection* in_connection);

    /// The descriptor owns its handle from construction on, registered or
    /// not: the destructor gives it back first.
    virtual ~Descriptor();

    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    /// Writes one header field: integers in the field's own width (array size
    /// as SQLULEN, bind type as SQLINTEGER, count as SQLSMALLINT), pointers as
    /// pointers.
    void GetHeaderField(int16_t in_field, void* out_value, int32_t* out_length);

    /// Sets one header field: integer fields are read through the pointer,
    /// pointer fields are the pointer itself. Other fields: HY091.
    void SetHeaderField(int16_t in_field, void* in_value);

    void* GetHandle() const { return m_handle; }
    virtual bool IsExplicit() const { return false; }

    /// Only a descriptor the application allocated keeps listeners; any
    /// other raises.
    virtual void RegisterListener(IDescriptorListener* in_listener);
    virtual void UnregisterListener(IDescriptorListener* in_listener);

    Support::CriticalSection& GetCriticalSection() const { return m_lock; }
    Connection* GetParentConnection() const { return m_connection; }
    DiagManager& GetDiagManager() { return m_diagManager; }

private:
    void* m_handle;
    HandleKind m_handleKind;
    Support::SharedPtr<Support::IMessageSource> m_messageSource;
    DiagManager m_diagManager;
    Support::ILogger* m_log;
    Support::CriticalSection& m_lock;
    Connection* m_connection;

    int16_t m_count;

    uint64_t m_arraySize;
    int32_t m_bindType;
    void* m_bindOffsetPtr;
    void* m_arrayStatusPtr;
    void* m_rowsProcessedPtr;
};

} // namespace ODBC
} // namespace Tavro
