/*
 * Defines the engine's exception types and the factory functions that fill them in for failed
 * internal checks. The constructors pack a diagnostic state, a message key and message parameters
 * into the form their base classes take. The functions in Impl add the place of the failure, a
 * path and a line number, as message parameters. They return the exception by value and throw
 * nothing themselves, so raising it is left to the caller.
 */
#include "SQLEngine/SESqlEngineException.h"

#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/NumberConverter.h"

namespace Tavro {
namespace SQLEngine {

using namespace Support;

const tavro_wstring SE_EK_INVALID_PT(L"InvalidParseTree");
const tavro_wstring SE_EK_LOGIC_ERROR(L"LogicError");

// For messages without parameters; the component is fixed to SQL_ENGINE_ERROR here, so callers
// choose only the state and the key.
SESqlEngineException::SESqlEngineException(DiagState in_stateKey, const tavro_wstring& in_msgKey, int64_t in_rowNumber,
                                           int32_t in_columnNumber)
    : ErrorException(in_stateKey, SQL_ENGINE_ERROR, in_msgKey, in_rowNumber, in_columnNumber)
{
}

// The parameters are ready-made strings here; the overload that takes a LocalizableDiagnostic
// serves parameters of type LocalizableString.
SESqlEngineException::SESqlEngineException(DiagState in_stateKey, const tavro_wstring& in_msgKey,
                                           const std::vector<tavro_wstring>& in_msgParams, int64_t in_rowNumber,
                                           int32_t in_columnNumber)
    : ErrorException(in_stateKey, SQL_ENGINE_ERROR, in_msgKey, in_msgParams, in_rowNumber, in_columnNumber)
{
}

// No component is passed on its own in this overload: it is part of the diagnostic, so whoever
// builds the diagnostic chooses it.
SESqlEngineException::SESqlEngineException(DiagState in_stateKey, const LocalizableDiagnostic& in_diagnostic,
                                           int64_t in_rowNumber, int32_t in_columnNumber)
    : ErrorException(in_stateKey, in_diagnostic, in_rowNumber, in_columnNumber)
{
}

// Defaulted here rather than in the class, so the destructor's code belongs to this file.
SESqlEngineException::~SESqlEngineException() = default;

// State, key, row and column come from the SESqlError, so a position set there reaches the
// exception; only the message parameters are passed separately. The column is cast to the 32 bits
// the base constructor takes.
SESqlErrorException::SESqlErrorException(const SESqlError& in_error, const std::vector<LocalizableString>& in_msgParams)
    : SESqlEngineException(in_error.GetDiagState(),
                           LocalizableDiagnostic(SQL_ENGINE_ERROR, in_error.GetMsgKey(), in_msgParams),
                           in_error.GetRowNumber(), static_cast<int32_t>(in_error.GetColNumber()))
{
}

SESqlErrorException::~SESqlErrorException() = default;

// The state is fixed to DIAG_GENERAL_ERROR, and no row or column is passed, so the base
// constructor's default position applies. The source place travels in the message parameters
// instead.
SEInvalidParseTreeException::SEInvalidParseTreeException(const tavro_wstring& in_msgKey,
                                                         const std::vector<LocalizableString>& in_msgParams)
    : SESqlEngineException(DIAG_GENERAL_ERROR, LocalizableDiagnostic(SQL_ENGINE_ERROR, in_msgKey, in_msgParams))
{
}

SEInvalidParseTreeException::~SEInvalidParseTreeException() = default;

// Built just like the parse tree exception; the separate type lets a handler tell the two apart.
SELogicErrorException::SELogicErrorException(const tavro_wstring& in_msgKey,
                                             const std::vector<LocalizableString>& in_msgParams)
    : SESqlEngineException(DIAG_GENERAL_ERROR, LocalizableDiagnostic(SQL_ENGINE_ERROR, in_msgKey, in_msgParams))
{
}

SELogicErrorException::~SELogicErrorException() = default;

// The base is InvalidArgumentException, not SESqlEngineException, which matters when choosing the
// type for a catch clause.
SEInvalidArgumentException::SEInvalidArgumentException(const tavro_wstring& in_msgKey,
                                                       const std::vector<LocalizableString>& in_msgParams)
    : InvalidArgumentException(DIAG_GENERAL_ERROR, LocalizableDiagnostic(SQL_ENGINE_ERROR, in_msgKey, in_msgParams))
{
}

SEInvalidArgumentException::~SEInvalidArgumentException() = default;

SEInvalidOperationException::SEInvalidOperationException(const tavro_wstring& in_msgKey,
                                                         const std::vector<LocalizableString>& in_msgParams)
    : InvalidOperationException(DIAG_GENERAL_ERROR, LocalizableDiagnostic(SUPPORT_ERROR, in_msgKey, in_msgParams))
{
}

SEInvalidOperationException::~SEInvalidOperationException() = default;

namespace Impl {

namespace {

// A template because the path comes either as the result of SourceFileName or as a plain C string.
// The message parameters are positional: path first, then line.
template <class Path>
SEInvalidArgumentException InvalidArgument(const Path& in_path, int in_line)
{
    return SEInvalidArgumentException(
        QI_EK_INVALID_ARG,
        LocalizableStringVecBuilder(2).AddParameter(in_path).AddParameter(std::to_string(in_line)).GetParameters());
}

// Three parameters in a fixed order: function, path, line. A message text for this key has to
// number them the same way.
template <class Path>
SEInvalidOperationException InvalidOperation(const char* in_function, const Path& in_path, int in_line)
{
    return SEInvalidOperationException(QI_EK_INVALID_OPR, LocalizableStringVecBuilder(3)
                                                              .AddParameter(in_function)
                                                              .AddParameter(in_path)
                                                              .AddParameter(std::to_string(in_line))
                                                              .GetParameters());
}

} // namespace

// Runs the file through SourceFileName before it goes into the message, whereas
// MakeInvalidArgumentIn uses its path unchanged.
SEInvalidArgumentException MakeInvalidArgument(const char* in_file, int in_line)
{
    return InvalidArgument(Support::Impl::SourceFileName(in_file), in_line);
}

SEInvalidOperationException MakeInvalidOperation(const char* in_function, const char* in_file, int in_line)
{
    return InvalidOperation(in_function, Support::Impl::SourceFileName(in_file), in_line);
}

// For a path that is already in the form the message should show; nothing is cut from it or added
// to it.
SEInvalidArgumentException MakeInvalidArgumentIn(const char* in_sourcePath, int in_line)
{
    return InvalidArgument(in_sourcePath, in_line);
}

SEInvalidOperationException MakeInvalidOperationIn(const char* in_function, const char* in_sourcePath, int in_line)
{
    return InvalidOperation(in_function, in_sourcePath, in_line);
}

// Shares its key with no other function here, and takes the path as given; the line becomes text
// because parameters are added as strings.
SELogicErrorException MakeLogicErrorIn(const char* in_sourcePath, int in_line)
{
    return SELogicErrorException(
        SE_EK_LOGIC_ERROR,
        LocalizableStringVecBuilder(2).AddParameter(in_sourcePath).AddParameter(std::to_string(in_line)).GetParameters());
}

// Same key and parameter order as MakeInvalidParseTreeIn, so both give the same message apart from
// how the path is prepared.
SEInvalidParseTreeException MakeInvalidParseTree(const char* in_file, int in_line)
{
    return SEInvalidParseTreeException(SE_EK_INVALID_PT, LocalizableStringVecBuilder(2)
                                                             .AddParameter(Support::Impl::SourceFileName(in_file))
                                                             .AddParameter(std::to_string(in_line))
                                                             .GetParameters());
}

SEInvalidParseTreeException MakeInvalidParseTreeIn(const char* in_sourcePath, int in_line)
{
    return SEInvalidParseTreeException(
        SE_EK_INVALID_PT,
        LocalizableStringVecBuilder(2).AddParameter(in_sourcePath).AddParameter(std::to_string(in_line)).GetParameters());
}

} // namespace Impl

} // namespace SQLEngine
} // namespace Tavro
