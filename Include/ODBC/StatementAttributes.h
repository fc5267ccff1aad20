// The attribute store of one ODBC statement. Cursor and bookmark settings
// are held here, binding and array attributes are header fields of the
// statement's descriptors, two attributes switch its application
// descriptors, and the rest live in the DSI statement. A value the DSI
// statement replaces by a similar one is put back when the cursor closes.
// A new statement takes its first values from its connection's store and
// follows the statement attributes set there later.
#pragma once

#include "ODBC/Attributes.h"
#include "Support/AttributeData.h"

#include <atomic>
#include <cstdint>

namespace Tavro {
namespace ODBC {

class Connection;
class ConnectionAttributes;
class Descriptor;
class Statement;

class StatementAttributes : public Attributes
{
public:
    /// Defaults from the connection's store, registration with it, and the
    /// connection's default query time-out.
    StatementAttributes(Statement& in_statement, Connection& in_connection);

    /// Unregisters from the connection's store.
    ~StatementAttributes() override;

    /// The values ODBC-held attributes accept (on a connection: every
    /// statement attribute).
    static bool IsValueSupported(int32_t in_attribute, const Support::AttributeData* in_value);

    /// The ODBC default of an ODBC-held attribute, as UIntNative.
    static Support::AutoPtr<Support::AttributeData> GetNewODBCSpecDefaultValue(int32_t in_attribute);

    void GetAttribute(int32_t in_attribute, void* out_buffer, int32_t in_bufferLength,
                      int32_t* out_stringLength) override;

    /// The value, borrowed from this store or the DSI statement; read on
    /// every execute and fetch.
    const Support::AttributeData* GetAttribute(int32_t in_attribute);

    /// The cursor type and the bookmark use a cursor opens with, read
    /// together on every execute.
    void GetCursorSettings(uint64_t& out_cursorType, uint64_t& out_useBookmarks);

    /// The lookup behind GetAttribute, without the lock.
    const Support::AttributeData* GetAttributeData(int32_t in_attribute);

    void SetAttribute(int32_t in_attribute, void* in_value, int32_t in_length) override;

    /// A statement attribute set on the connection: applied here too.
    void AttributeChanged(int32_t in_attribute, void* in_value, int32_t in_length) override;

    /// Puts back the values the DSI statement had before it substituted
    /// similar ones; called whenever the cursor closes.
    void RevertToSavedSettings();

    void GetDescHeaderAttr(int32_t in_attribute, void* out_buffer, int32_t* out_stringLength);
    void SetDescHeaderAttr(int32_t in_attribute, void* in_value);
    void GetDescHandleAttr(int32_t in_attribute, void* out_buffer);
    void SetDescHandleAttr(int32_t in_attribute, void* in_value);

    bool IsCustomAttribute(int32_t in_attribute);
    Support::AttributeType GetCustomAttributeType(int32_t in_attribute);

    void SetODBCAttrDefaults(ConnectionAttributes& in_connectionAttributes);
    void SetDSIStmtPropDefaults(ConnectionAttributes& in_connectionAttributes);

private:
    const Support::AttributeData& HeldAttributeData(int32_t in_attribute) const;
    void CheckSettable(int32_t in_attribute, void* in_value);
    Support::AttributeType KindForSetting(int32_t in_attribute);
    /// False when the value was dropped with a warning (no notification).
    bool StoreHeldAttribute(int32_t in_attribute, Support::AutoPtr<Support::AttributeData> in_value);
    void StoreInDataStore(int32_t in_attribute, Support::AutoPtr<Support::AttributeData> in_value);
    Descriptor* HeaderDescriptor(int32_t in_attribute, int16_t& out_field, bool& out_isInteger);

    Statement& m_statement;
    ConnectionAttributes* m_connectionAttributes;
    Support::AutoValueMap<int32_t, Support::AttributeData> m_savedSettings;
    std::atomic<bool> m_hasSavedSettings{false};
};

} // namespace ODBC
} // namespace Tavro
