// Makes the holder of an SQL value for its type metadata: the value inside
// the holder for fixed-size types, an owned or attached buffer for character
// and binary types. A driver supplies holders for its own types through
// CreateNewCustomSqlData, which is asked first. Stateless and shared.
#pragma once

#include "Support/AutoPtr.h"

namespace Tavro {
namespace Support {

class SqlData;
class SqlTypeMetadata;

class SqlDataFactory
{
public:
    SqlDataFactory();
    virtual ~SqlDataFactory();

    /// A new holder over the metadata, which must outlive it. Raises
    /// "SQLTDWTypeNotSupported" with the TDWType for a type without a holder
    /// (C types, TDW_SQL_NOTYPE, TDW_SQL_CUSTOM without a custom holder).
    AutoPtr<SqlData> CreateNewSqlData(SqlTypeMetadata* in_metadata);

    /// A driver's holder for the metadata; the base declines with an empty
    /// holder.
    virtual AutoPtr<SqlData> CreateNewCustomSqlData(SqlTypeMetadata* in_metadata);
};

} // namespace Support
} // namespace Tavro
