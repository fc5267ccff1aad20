// The listener of one column of a bulk conversion. Each outcome posted is
// reported at once against the column and the current row, through a warning
// listener (warnings as warning records, errors as error records; nothing is
// raised), and the row joins the warning rows or the error rows, which the
// owner reads afterwards, in ascending order, to set the row statuses. Used by
// the one thread that runs its bulk conversion.
#pragma once

#include "Support/TypedDataWrapper/IBulkConversionListener.h"

#include <cstdint>
#include <set>

namespace Tavro {
namespace Support {

class IWarningListener;

class MultiRowsConversionListener : public IBulkConversionListener
{
public:
    /// in_columnIndex counts from 0; diagnostics count columns from 1 (65,535
    /// wraps to 0). The counter and the warning listener are not owned and
    /// must outlive the listener.
    MultiRowsConversionListener(uint16_t in_columnIndex, uint64_t& io_rowNumberSource,
                                IWarningListener& in_warningListener);
    ~MultiRowsConversionListener() override;

    MultiRowsConversionListener(const MultiRowsConversionListener&) = delete;
    MultiRowsConversionListener& operator=(const MultiRowsConversionListener&) = delete;

    /// Reports the outcome for the current row and records the row as an
    /// error row when it is an error, else as a warning row. A failure of the
    /// report passes through and records nothing.
    void Post(const ConversionResult& in_result) override;

    /// Reports the failure in flight as the current row's error, as a row
    /// converted alone reports it, and records the row as an error row.
    void PostFailure() override;

    /// The counter given to the constructor.
    uint64_t& GetRowNumberSource() const override { return m_rowNumberSource; }

    /// Copies in_counter's current value into the listener's own counter;
    /// later changes of in_counter are not seen.
    void RegisterRowNumberSource(uint64_t& in_counter) override;

    /// Empties both sets; the column, counter and warning listener stay.
    void Reset() override;

    uint16_t GetColumnNumber() const { return m_columnNumber; }
    const std::set<uint64_t>& GetWarningRows() const { return m_warningRows; }
    const std::set<uint64_t>& GetErrorRows() const { return m_errorRows; }

protected:
    /// Records the current row as a warning row without reporting anything,
    /// for a derived listener that holds a warning back to report it later.
    void OnWarning();

private:
    uint16_t m_columnNumber;
    uint64_t& m_rowNumberSource;
    IWarningListener& m_warningListener;
    std::set<uint64_t> m_warningRows;
    std::set<uint64_t> m_errorRows;
};

} // namespace Support
} // namespace Tavro
