/*
 * Reports conversion results and failures for one column to a warning listener and remembers which
 * rows had warnings and which had errors. The current row is read from the row number source when
 * a call comes in, so the counter must already stand at the row being converted. Reset empties
 * both row sets so that the listener can serve another pass.
 */
#include "Support/TypedDataWrapper/MultiRowsConversionListener.h"

#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/IWarningListener.h"
#include "Support/NumberCast.h"
#include "Support/TypedDataWrapper/ConversionResult.h"

namespace Tavro {
namespace Support {
namespace {

// Rows are converted in ascending order, so a new row goes at the end.
void Record(std::set<uint64_t>& io_rows, uint64_t in_row)
{
    // The end hint makes an ascending insert constant time; a row recorded twice is kept once.
    io_rows.emplace_hint(io_rows.end(), in_row);
}

} // namespace

MultiRowsConversionListener::MultiRowsConversionListener(uint16_t in_columnIndex, uint64_t& io_rowNumberSource,
                                                         IWarningListener& in_warningListener)
    : m_columnNumber(static_cast<uint16_t>(in_columnIndex + 1u)),
      m_rowNumberSource(io_rowNumberSource),
      m_warningListener(in_warningListener)
{
}

MultiRowsConversionListener::~MultiRowsConversionListener() = default;

void MultiRowsConversionListener::Post(const ConversionResult& in_result)
{
    const uint64_t row = m_rowNumberSource;
    const bool isError = in_result.Check(m_warningListener, m_columnNumber,
                                         tavro_number_cast_throw<int64_t>(row, __func__, __FILE__, __LINE__), false);
    Record(isError ? m_errorRows : m_warningRows, row);
}

// Works on the exception being handled, so it belongs inside a catch block.
void MultiRowsConversionListener::PostFailure()
{
    const uint64_t row = m_rowNumberSource;
    ErrorException error = ErrorException::GetCurrentExceptionAsErrorException(ODBC_ERROR);
    error.SetColumnNumber(m_columnNumber, false);
    // A row number beyond int64_t throws here, before anything is posted or recorded.
    error.SetRowNumber(tavro_number_cast_throw<int64_t>(row, __func__, __FILE__, __LINE__), false);
    m_warningListener.PostError(error);
    Record(m_errorRows, row);
}

void MultiRowsConversionListener::RegisterRowNumberSource(uint64_t& in_counter)
{
    m_rowNumberSource = in_counter;
}

void MultiRowsConversionListener::Reset()
{
    m_warningRows.clear();
    m_errorRows.clear();
}

// Only marks the row; nothing is posted to the warning listener.
void MultiRowsConversionListener::OnWarning()
{
    Record(m_warningRows, m_rowNumberSource);
}

} // namespace Support
} // namespace Tavro
