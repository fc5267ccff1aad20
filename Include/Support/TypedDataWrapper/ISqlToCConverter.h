// Converts an SQL value into an application's C buffer (results). Obtained from the
// SqlConverterFactory for one pair of types and owned by its caller; used by
// one thread at a time.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/ConversionResult.h"

namespace Tavro {
namespace Support {

class SqlCData;
class SqlData;

class ISqlToCConverter
{
public:
    virtual ~ISqlToCConverter() = default;

    /// Empty when the conversion was clean; otherwise its outcome, owned by
    /// the caller.
    virtual AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlCData& in_target) = 0;

    /// Whether Convert does no floating-point arithmetic at all, helpers
    /// included: such a conversion can neither be disturbed by the
    /// application's floating-point environment nor change it. No unless
    /// the conversion was read through and says so.
    virtual bool IsFloatingPointFree() const { return false; }
};

} // namespace Support
} // namespace Tavro
