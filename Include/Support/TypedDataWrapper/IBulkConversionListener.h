// The listener of a bulk conversion, which converts one column of many rows in
// one call: besides the outcomes it takes the counter of the row being
// converted, which the bulk converter advances after each row, so that every
// outcome is reported against its row.
#pragma once

#include "Support/TypedDataWrapper/IConversionListener.h"

#include <cstdint>

namespace Tavro {
namespace Support {

class IBulkConversionListener : public IConversionListener
{
public:
    /// The counter whose value is the number of the row being converted.
    virtual uint64_t& GetRowNumberSource() const = 0;

    /// Takes the current value of in_counter as the row number.
    virtual void RegisterRowNumberSource(uint64_t& in_counter) = 0;

    /// Forgets the rows recorded so far.
    virtual void Reset() = 0;

    /// Called inside a catch handler when the conversion of the current row
    /// raised. A listener that keeps rows' outcomes takes the failure as the
    /// row's error; by default it passes on.
    virtual void PostFailure() { throw; }
};

} // namespace Support
} // namespace Tavro
