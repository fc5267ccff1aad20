// Converts one SQL value into another (casts and comparisons of the SQL engine). Obtained from the
// SqlConverterFactory for one pair of types and owned by its caller; used by
// one thread at a time.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/ConversionResult.h"

namespace Tavro {
namespace Support {

class SqlCData;
class SqlData;

class ISqlToSqlConverter
{
public:
    virtual ~ISqlToSqlConverter() = default;

    /// Empty when the conversion was clean; otherwise its outcome, owned by
    /// the caller.
    virtual AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) = 0;
};

} // namespace Support
} // namespace Tavro
