// The SQL type of one value. Created and reset to type defaults only by
// SqlTypeMetadataFactory. Declared here with the readers the support layer
// uses; the typed data model defines it.
#ifndef FERROW_SUPPORT_TYPEDDATAWRAPPER_SQLTYPEMETADATA_H
#define FERROW_SUPPORT_TYPEDDATAWRAPPER_SQLTYPEMETADATA_H

#include "Support/EncodingInfo.h"

#include <cstdint>

namespace Tavro
{
namespace Support
{

class SqlTypeMetadata
{
public:
    virtual ~SqlTypeMetadata();

    /// True for the narrow and the wide character SQL types.
    bool IsAnyCharacterType() const;
    bool IsWideCharacterType() const;
    /// The encoding a character value's bytes are stored in.
    EncodingType GetEncoding() const;
    /// The concise ODBC SQL type code.
    int16_t GetSqlType() const;
    int16_t GetPrecision() const;
    bool IsUnsigned() const;
};

} // namespace Support
} // namespace Tavro

#endif
