/*
 * Runs ODBC statement calls as tasks, one template per function, with TWide choosing between the
 * wide and the ANSI form of the call. Each DoSynchronously wraps the real wide call in a lambda;
 * the wide form invokes it directly with the caller's arguments, while the ANSI form hands it to
 * an AnsiCalls helper together with the narrow ones. SQLExecDirectTask differs in that its
 * constructor checks the statement text and copies it into the task, so that its own parameters
 * point at the copy and not at the caller's buffer.
 */
#include "ODBC/StatementTextTasks.h"

#include "ODBC/AnsiCalls.h"
#include "ODBC/CInterfaceUtilities.h"
#include "ODBC/Connection.h"
#include "ODBC/DescriptorHelper.h"
#include "ODBC/Statement.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"

#include <limits>

namespace Tavro {
namespace ODBC {

namespace {

/// Driver-specific field numbers beyond the 16-bit range are no text fields
/// of ODBC's.
bool IsStringField(uint16_t in_field)
{
    // The range test must come first: 40000 cast to int16_t would become -25536 and be looked up
    // as a different field.
    return (in_field <= std::numeric_limits<int16_t>::max()) &&
           DescriptorHelper::IsStringField(static_cast<int16_t>(in_field));
}

/// What a synchronous call would refuse only after the call returned: the
/// asynchronous start refuses it before it reads or copies anything.
void CheckTextToCopy(const void* in_text, int32_t in_length)
{
    if (nullptr == in_text)
    {
        TAVROTHROW(Support::ErrorException(Support::DIAG_INVALID_NULL_PTR, Support::ODBC_ERROR,
                                           Support::tavro_wstring(L"InvalidNullPtr")));
    }
    // Zero is refused along with the negative lengths, SQL_NTS (-3) being the one exception: 0 and
    // -1 raise, -3 and 1 pass.
    if ((in_length < 1) && (SQL_NTS != in_length))
    {
        TAVROTHROW(Support::ErrorException(Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH, Support::ODBC_ERROR,
                                           Support::tavro_wstring(L"InvalidStrOrBuffLen")));
    }
}

} // namespace

template <bool TWide>
SQLRETURN SQLDescribeColTask<TWide>::DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters)
{
    const TaskParameters& p = in_parameters;
    // The name buffer, its size and the length pointer are left as parameters so that the ANSI
    // helper can choose what to pass; the numeric outputs go straight to the caller's pointers in
    // both forms.
    const auto wide = [&](void* out_name, int16_t in_bufferLength, int16_t* out_nameLength) {
        return io_statement.SQLDescribeColW(p.m_columnNumber, out_name, in_bufferLength, out_nameLength, p.m_dataType,
                                            p.m_columnSize, p.m_decimalDigits, p.m_nullable);
    };
    if constexpr (TWide)
    {
        return wide(p.m_columnName, p.m_bufferLength, p.m_nameLength);
    }
    // This stands after the constexpr branch and not in an else, so it is instantiated for the
    // wide form too and has to compile there, though it is never reached.
    return AnsiCalls::DescribeCol(io_statement.GetDiagManager(), p.m_columnName, p.m_bufferLength, p.m_nameLength,
                                  wide);
}

template <bool TWide>
SQLRETURN SQLColAttributeTask<TWide>::DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters)
{
    const TaskParameters& p = in_parameters;
    const auto wide = [&](void* out_value, int16_t in_bufferLength, int16_t* out_length) {
        return io_statement.SQLColAttributeW(p.m_columnNumber, p.m_fieldIdentifier, out_value, in_bufferLength,
                                             out_length, p.m_numericAttribute);
    };
    if constexpr (TWide)
    {
        return wide(p.m_characterAttribute, p.m_bufferLength, p.m_stringLength);
    }
    // The ANSI helper is told whether the field is text, because the same call also serves fields
    // whose result is a number.
    return AnsiCalls::ColAttribute(io_statement.GetDiagManager(), IsStringField(p.m_fieldIdentifier),
                                   p.m_characterAttribute, p.m_bufferLength, p.m_stringLength, wide);
}

template <bool TWide>
SQLRETURN SQLPrepareTask<TWide>::DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters)
{
    // The text is read through the pointer in the parameters, which must still be valid when this
    // runs.
    const auto wide = [&](void* in_text, int32_t in_length) { return io_statement.SQLPrepareW(in_text, in_length); };
    if constexpr (TWide)
    {
        return wide(in_parameters.m_statementText, in_parameters.m_textLength);
    }
    return AnsiCalls::StatementText(in_parameters.m_statementText, in_parameters.m_textLength, wide);
}

template <bool TWide>
SQLExecDirectTask<TWide>::SQLExecDirectTask(Statement& io_statement, const TaskParameters& in_parameters)
    : StatementTask<SQLExecDirectTask<TWide>>(io_statement), m_parameters(in_parameters)
{
    // Must precede the copy, which would otherwise receive a null pointer or an unusable length.
    CheckTextToCopy(in_parameters.m_statementText, in_parameters.m_textLength);
    if constexpr (TWide)
    {
        m_parameters.m_textLength = CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(
            in_parameters.m_statementText, in_parameters.m_textLength, m_text);
    }
    else
    {
        m_parameters.m_textLength =
            AnsiCalls::CopyText(in_parameters.m_statementText, in_parameters.m_textLength, m_text);
    }
    // Set only after the copy has filled m_text. The length was replaced by the copy helper's
    // result, so pointer and length both describe the copy.
    m_parameters.m_statementText = reinterpret_cast<ExportChar<TWide>*>(m_text.Get());
}

template <bool TWide>
SQLRETURN SQLExecDirectTask<TWide>::DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters)
{
    // Direct execution goes through the parent connection, with the statement passed as an
    // argument, unlike the other tasks, which call the statement itself.
    Connection* connection = io_statement.GetParentConnection();
    const auto wide = [&](void* in_text, int32_t in_length) {
        return connection->SQLExecDirectW(&io_statement, in_text, in_length);
    };
    if constexpr (TWide)
    {
        return wide(in_parameters.m_statementText, in_parameters.m_textLength);
    }
    return AnsiCalls::StatementText(in_parameters.m_statementText, in_parameters.m_textLength, wide);
}

// The member definitions live in this source file, so both forms of each task are instantiated
// here for other translation units to link against.
template struct SQLDescribeColTask<true>;
template struct SQLDescribeColTask<false>;
template struct SQLColAttributeTask<true>;
template struct SQLColAttributeTask<false>;
template struct SQLPrepareTask<true>;
template struct SQLPrepareTask<false>;
template class SQLExecDirectTask<true>;
template class SQLExecDirectTask<false>;

} // namespace ODBC
} // namespace Tavro
