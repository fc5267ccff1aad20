// The common base of the attribute stores of environments, connections and
// statements: the values the ODBC layer keeps itself (the others live in the
// DSI object and are only passed through), the listeners told of changes, the
// owning handle's warning listener and one lock. Its two helpers move values
// between the application's form (an SQLPOINTER with a length, or an output
// buffer with a length pointer) and AttributeData.
#pragma once

#include "ODBC/IAttributeChangedListener.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace Support {
class IWarningListener;
} // namespace Support

namespace ODBC {

/// "InvalidAttrIdent": the key of HY092 for an unknown attribute, with the
/// attribute id in decimal as its one parameter.
extern const Support::tavro_wstring OdbcErrInvalidAttrIdent;

class Attributes : public IAttributeChangedListener
{
public:
    /// The warning listener (the owning handle's diagnostics) is borrowed.
    explicit Attributes(Support::IWarningListener* in_warningListener);

    ~Attributes() override;

    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;

    void AttributeChanged(int32_t in_attribute, void* in_value, int32_t in_length) override = 0;

    /// Copies one attribute's value into an application buffer.
    virtual void GetAttribute(int32_t in_attribute, void* out_buffer, int32_t in_bufferLength,
                              int32_t* out_stringLength) = 0;

    /// Validates and applies one application value.
    virtual void SetAttribute(int32_t in_attribute, void* in_value, int32_t in_length) = 0;

    /// Removes the listener (once); an unknown one is ignored. Takes the
    /// store's lock, so it waits for a notification in progress; the caller
    /// must not hold a lock that a listener takes while being told.
    virtual void UnregisterListener(IAttributeChangedListener* in_listener);

    /// Appends the listener unless it is registered already. Takes the
    /// store's lock, as UnregisterListener does.
    void RegisterListener(IAttributeChangedListener* in_listener);

    /// Writes the value to the application: integers and pointers in their
    /// own width (the buffer length is not read), strings in the driver
    /// manager's wide encoding with lengths in bytes and 01004 posted to the
    /// listener when cut. A null buffer or length pointer is skipped.
    static void ExtractAttrData(Support::IWarningListener* in_listener,
                                const Support::AttributeData& in_data,
                                int32_t in_bufferLength,
                                void* out_buffer,
                                int32_t* out_stringLength);

    /// A new value of the kind from an application value: integers from the
    /// pointer value itself, strings from the wide text it points to
    /// (in_length bytes, or SQL_NTS).
    static Support::AutoPtr<Support::AttributeData> MakeNewAttrData(void* in_value,
                                                                    Support::AttributeType in_type,
                                                                    int32_t in_length);

protected:
    /// Tells every listener in registration order; a listener that throws
    /// ends the notification. Called by SetAttribute after the change.
    void NotifyAttributeChanged(int32_t in_attribute, void* in_value, int32_t in_length);

    Support::AutoValueMap<int32_t, Support::AttributeData> m_values;
    std::vector<IAttributeChangedListener*> m_listeners;
    Support::IWarningListener* m_warningListener;
    Support::CriticalSection m_criticalSection;
};

} // namespace ODBC
} // namespace Tavro
