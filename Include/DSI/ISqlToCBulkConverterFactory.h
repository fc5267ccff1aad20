// Makes the converters that turn whole column segments of a result into an
// application's bound buffers at once. Each connection owns one.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/ISqlToCBulkConverter.h"

namespace Tavro {
namespace Support {
class IWarningListener;
class SqlCTypeMetadata;
class SqlTypeMetadata;
} // namespace Support

namespace DSI {

class ISqlToCBulkConverterFactory
{
public:
    virtual ~ISqlToCBulkConverterFactory() = default;

    /// A new converter for the pair, owned by the caller, or an empty holder
    /// when the pair has none. SQL_C_DEFAULT stands for the SQL type's
    /// default C type.
    virtual Support::AutoPtr<Support::ISqlToCBulkConverter> Create(const Support::SqlTypeMetadata& in_sqlMetadata,
                                                                   const Support::SqlCTypeMetadata& in_cMetadata,
                                                                   Support::IWarningListener& in_listener) const = 0;
};

} // namespace DSI
} // namespace Tavro
