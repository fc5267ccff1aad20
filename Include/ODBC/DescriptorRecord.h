// What every descriptor record shares: the verbose type and the date-time or
// interval subcode, and the rules that tie them to the concise type. The
// application records (ARD, APD) describe C types, the IPD's records SQL
// types; each kind says which codes it takes. Records never lock: the owning
// descriptor does.
#pragma once

#include <cstdint>

namespace Tavro {
namespace DSI {
class IConnection;
} // namespace DSI

namespace Support {
class SqlCDataTypeUtilities;
class SqlDataTypeUtilities;
class TypeMetadata;
} // namespace Support

namespace ODBC {

class DescriptorRecord
{
public:
    virtual ~DescriptorRecord();

    /// A C type (application records) or SQL type (IPD records) this
    /// connection converts.
    virtual bool IsLegalGeneralType(int16_t in_type) const = 0;

    /// Sets the concise type with its defaults; true when it changed.
    virtual bool SetConciseType(int16_t in_type) = 0;

    /// SQL_DESC_TYPE: SQL_DATETIME and SQL_INTERVAL take the concise type
    /// from the subcode set before (HY021 when it is none of theirs); any
    /// other value must be a legal general type (HY021 "IllegalDescType").
    /// True when the concise type changed.
    bool SetType(int16_t in_type);

    /// Verbose type and subcode as the concise type implies them.
    void SetTypeAndIntervalCode(int16_t in_conciseType);

    bool IsLegalConciseType(int16_t in_type) const;

    /// Raises HY021 for a verbose type, concise type or subcode that do not
    /// fit together, HY104 or HY021 for metadata that is not valid.
    void CheckConsistency(int16_t in_conciseType, const Support::TypeMetadata& in_metadata) const;

    int16_t GetVerboseType() const { return m_verboseType; }
    int16_t GetIntervalCode() const { return m_intervalCode; }
    void SetIntervalCode(int16_t in_code) { m_intervalCode = in_code; }

    DSI::IConnection* GetDSIConnection() const { return m_connection; }

protected:
    DescriptorRecord(DSI::IConnection* in_connection, int16_t in_verboseType, int16_t in_intervalCode);
    DescriptorRecord(const DescriptorRecord&) = default;
    DescriptorRecord& operator=(const DescriptorRecord&) = delete;

    const Support::SqlDataTypeUtilities& GetSqlUtilities() const { return *m_sqlUtilities; }
    const Support::SqlCDataTypeUtilities& GetCUtilities() const { return *m_cUtilities; }

private:
    int16_t m_verboseType;
    int16_t m_intervalCode;
    DSI::IConnection* m_connection;
    Support::SqlDataTypeUtilities* m_sqlUtilities;
    Support::SqlCDataTypeUtilities* m_cUtilities;
};

} // namespace ODBC
} // namespace Tavro
