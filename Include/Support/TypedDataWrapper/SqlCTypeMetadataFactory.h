// Makes C type metadata from an ODBC C type code with the standard defaults
// of every C type, and lets a driver take over its own C type codes (16384,
// SQL_DRIVER_C_TYPE_BASE, and above). Immutable after set-up and shared.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/EncodingInfo.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"

#include <cstdint>

namespace Tavro {
namespace Support {

class SqlCDataTypeUtilities;

class SqlCTypeMetadataFactory
{
public:
    /// The default instance: SQL_C_CHAR in the application's encoding, the
    /// process-wide C type utilities. Fails only when memory runs out.
    SqlCTypeMetadataFactory();
    virtual ~SqlCTypeMetadataFactory();

    SqlCTypeMetadataFactory(const SqlCTypeMetadataFactory&) = delete;
    SqlCTypeMetadataFactory& operator=(const SqlCTypeMetadataFactory&) = delete;

    /// New metadata owned by the caller. A code without defaults raises
    /// "InvalidArgumentParam".
    AutoPtr<SqlCTypeMetadata> CreateNewSqlCTypeMetadata(int16_t in_cType);

    /// Clears the type flags and applies the defaults of the metadata's C
    /// type again; the requires-precision and is-default flags stay.
    void ResetTypeDefaults(SqlCTypeMetadata* io_metadata);

    EncodingType GetCCharEncoding() const { return m_cCharEncoding; }
    void SetCCharEncoding(EncodingType in_encoding) { m_cCharEncoding = in_encoding; }

    /// None set: the process-wide instance is used. Not owned.
    void SetSqlCDataTypeUtilities(SqlCDataTypeUtilities* in_utilities) { m_utilities = in_utilities; }
    SqlCDataTypeUtilities* GetSqlCDataTypeUtilities() const { return m_utilities; }

protected:
    /// True for codes of 16384 and above that the C type utilities accept.
    virtual bool ShouldCallCreateNewCustomSqlCTypeMetadata(int16_t in_cType) const;
    /// Base: false, the standard defaults apply.
    virtual bool ResetCustomTypeDefaults(SqlCTypeMetadata* io_metadata);
    /// Base: raises "InvalidOperation".
    virtual AutoPtr<SqlCTypeMetadata> CreateNewCustomSqlCTypeMetadata(int16_t in_cType);

    void SetupStandardTypeDefaults(SqlCTypeMetadata& io_metadata) const;

private:
    const SqlCDataTypeUtilities& GetUtilities() const;
    void ApplyDefaults(SqlCTypeMetadata& io_metadata);

    EncodingType m_cCharEncoding;
    SqlCDataTypeUtilities* m_utilities;
};

} // namespace Support
} // namespace Tavro
