/*
 * Copies internal strings into the SQLWCHAR buffers of ODBC callers and reports the full length
 * and whether the text was cut. Both public overloads take the same path: fetch the platform's
 * converter, let DoExtract write the buffer and post any warning, then measure the whole value
 * separately. The reported length therefore does not depend on how much fitted, and it is given
 * even when there is no buffer. If DoExtract throws, the length output is left untouched.
 */
#include "ODBC/TavroWStringHelper.h"

#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/ICU/IODBCStringConverter.h"
#include "Support/IWarningListener.h"
#include "Support/Platform.h"
#include "Support/Tavro.h"

#include <limits>

namespace Tavro {
namespace ODBC {

using Support::IODBCStringConverter;
using Support::IWarningListener;
using Support::tavro_wstring;

namespace {

IODBCStringConverter* GetConverter()
{
    // The platform object must be set up before any string is extracted.
    TAVRO_ASSERT(Support::Platform::s_platform);
    return Support::Platform::s_platform->GetODBCStringConverter();
}

int32_t TotalLength(IODBCStringConverter* in_converter, const tavro_wstring& in_value, bool in_lengthInChars)
{
    // The converter takes the opposite flag, hence the negation. DoExtract negates it in the same
    // way; were the two to differ, buffer size and total length would be counted in different
    // units.
    return in_converter->GetLengthAsSQLWCHARString(in_value, !in_lengthInChars);
}

} // namespace

// The 16-bit form widens the buffer size for DoExtract and narrows only the result: a total of
// 40000 is reported as 32767, where a plain cast would give -25536.
void TavroWStringHelper::ExtractWStringForODBCReturnValue(const tavro_wstring& in_value,
                                                          bool in_lengthInChars,
                                                          void* out_buffer,
                                                          int16_t in_bufferLength,
                                                          int16_t* out_totalLength,
                                                          IWarningListener* in_listener,
                                                          bool* out_truncated)
{
    IODBCStringConverter* converter = GetConverter();
    DoExtract(converter, in_value, in_lengthInChars, out_buffer, in_bufferLength, in_listener, out_truncated);
    if (nullptr != out_totalLength)
    {
        // A length the 16-bit field cannot hold is reported as its largest
        // value: still more than any buffer of that width, so the caller
        // sees the text did not fit, and never negative.
        const int32_t total = TotalLength(converter, in_value, in_lengthInChars);
        *out_totalLength = static_cast<int16_t>(std::min<int32_t>(total, std::numeric_limits<int16_t>::max()));
    }
}

// The 32-bit form needs no clamping, as the converter's length already has the width of the
// output.
void TavroWStringHelper::ExtractWStringForODBCReturnValue(const tavro_wstring& in_value,
                                                          bool in_lengthInChars,
                                                          void* out_buffer,
                                                          int32_t in_bufferLength,
                                                          int32_t* out_totalLength,
                                                          IWarningListener* in_listener,
                                                          bool* out_truncated)
{
    IODBCStringConverter* converter = GetConverter();
    DoExtract(converter, in_value, in_lengthInChars, out_buffer, in_bufferLength, in_listener, out_truncated);
    if (nullptr != out_totalLength)
    {
        *out_totalLength = TotalLength(converter, in_value, in_lengthInChars);
    }
}

void TavroWStringHelper::DoExtract(IODBCStringConverter* in_converter,
                                   const tavro_wstring& in_value,
                                   bool in_lengthInChars,
                                   void* out_buffer,
                                   int32_t in_bufferLength,
                                   IWarningListener* in_listener,
                                   bool* out_truncated)
{
    // A null buffer is a request for the length alone. It is handled before the size is examined,
    // so a negative size does not throw here, and nothing counts as truncated.
    if (nullptr == out_buffer)
    {
        if (nullptr != out_truncated)
        {
            *out_truncated = false;
        }
        return;
    }
    // SQL_NTS is refused with the other negative lengths: an output
    // buffer's size cannot be learned from whatever it holds before the call.
    if (in_bufferLength < 0)
    {
        TAVROTHROW_INVALID_ARG();
    }

    // The converter reports truncation through this local, so the result is known even when the
    // caller passed no out_truncated.
    bool truncated = false;
    in_converter->ConvertWStringToSQLWCHARString(
        in_value, static_cast<uint8_t*>(out_buffer), in_bufferLength, !in_lengthInChars, truncated);
    // Truncation is a warning and not an error: the shortened text stays in the buffer. Without a
    // listener the flag below is the only sign of it.
    if (truncated && (nullptr != in_listener))
    {
        in_listener->PostWarning(Support::DIAG_STR_RIGHT_TRUNC_WARNING, Support::ODBC_ERROR,
                                 tavro_wstring(L"StrRightTruncWarn"), -1, -1);
    }
    if (nullptr != out_truncated)
    {
        *out_truncated = truncated;
    }
}

} // namespace ODBC
} // namespace Tavro
