// The attribute store of one ODBC connection. A few attributes are held
// here (asynchronous modes, metadata id); the others live in the DSI
// connection's properties, where a refused value may be replaced by a
// similar one (01S02). Statement attributes an application sets on the
// connection (the ODBC 2 way of setting them for all its statements) are
// kept here too and passed on to the connection's statement stores.
#pragma once

#include "ODBC/Attributes.h"
#include "Support/AttributeData.h"

#include <cstdint>

namespace Tavro {
namespace ODBC {

class Connection;
class EnvironmentAttributes;

class ConnectionAttributes : public Attributes
{
public:
    /// Both are borrowed; the connection owns this store.
    ConnectionAttributes(Connection* in_connection, EnvironmentAttributes* in_environmentAttributes);
    ~ConnectionAttributes() override;

    /// The three values held here, back to their defaults (also after a
    /// connection reset).
    void SetDefaults();

    void GetAttribute(int32_t in_attribute, void* out_buffer, int32_t in_bufferLength,
                      int32_t* out_stringLength) override;

    /// The value, borrowed from this store or the DSI connection.
    const Support::AttributeData* GetAttribute(int32_t in_attribute);

    /// The value the ODBC layer holds for the attribute, or null: what a new
    /// statement takes as its default.
    const Support::AttributeData* GetODBCAttribute(int32_t in_attribute);

    void SetAttribute(int32_t in_attribute, void* in_value, int32_t in_length) override;

    void AttributeChanged(int32_t in_attribute, void* in_value, int32_t in_length) override;

    /// Whether the application gave the attribute a value on the connection
    /// (or the DSI connection knows it as its own property).
    bool IsConnectionAttributeSet(int32_t in_attribute);

    /// The store's lock: a new statement store holds it while it copies its
    /// defaults and registers, so that no change slips in between.
    Support::CriticalSection& GetCriticalSection() { return m_criticalSection; }

    bool IsCustomAttribute(int32_t in_attribute);
    Support::AttributeType GetCustomAttributeType(int32_t in_attribute);

private:
    /// The lookup behind GetAttribute, without the lock.
    const Support::AttributeData* GetAttributeData(int32_t in_attribute);

    void CheckSettable(int32_t in_attribute, void* in_value, int32_t in_length);
    Support::AttributeType KindForSetting(int32_t in_attribute);

    /// False when the value was dropped with a warning (no notification).
    bool StoreStatementAttribute(int32_t in_attribute, Support::AutoPtr<Support::AttributeData> in_value);
    void StoreHeldAttribute(int32_t in_attribute, Support::AutoPtr<Support::AttributeData> in_value);
    void StoreInDataStore(int32_t in_attribute, Support::AutoPtr<Support::AttributeData> in_value);
    void ResetConnection();

    Connection* m_connection;
    EnvironmentAttributes* m_environmentAttributes;
};

} // namespace ODBC
} // namespace Tavro
