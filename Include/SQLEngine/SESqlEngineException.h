#pragma once

#include "SQLEngine/SESqlError.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/InvalidArgumentException.h"
#include "Support/Exceptions/InvalidOperationException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/LocalizableString.h"
#include "Support/LocalizableStringVecBuilder.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

// Keys of the engine's internal faults (each takes the source file and line).
extern const Support::tavro_wstring SE_EK_INVALID_PT;  // "InvalidParseTree"
extern const Support::tavro_wstring SE_EK_LOGIC_ERROR; // "LogicError"

// The root of the engine's exceptions: a diagnostic of the engine's
// component (4) unless a ready diagnostic brings its own.
class SESqlEngineException : public Support::ErrorException
{
public:
    SESqlEngineException(Support::DiagState in_stateKey, const Support::tavro_wstring& in_msgKey,
                         int64_t in_rowNumber = -1, int32_t in_columnNumber = -1);
    SESqlEngineException(Support::DiagState in_stateKey, const Support::tavro_wstring& in_msgKey,
                         const std::vector<Support::tavro_wstring>& in_msgParams, int64_t in_rowNumber = -1,
                         int32_t in_columnNumber = -1);
    SESqlEngineException(Support::DiagState in_stateKey, const Support::LocalizableDiagnostic& in_diagnostic,
                         int64_t in_rowNumber = -1, int32_t in_columnNumber = -1);
    ~SESqlEngineException() override;
};

// One error of the catalogue, with the parameters of its message.
class SESqlErrorException : public SESqlEngineException
{
public:
    explicit SESqlErrorException(
        const SESqlError& in_error,
        const std::vector<Support::LocalizableString>& in_msgParams = std::vector<Support::LocalizableString>());
    ~SESqlErrorException() override;
};

// A parse tree that breaks the engine's expectations (HY000).
class SEInvalidParseTreeException : public SESqlEngineException
{
public:
    SEInvalidParseTreeException(const Support::tavro_wstring& in_msgKey,
                                const std::vector<Support::LocalizableString>& in_msgParams);
    ~SEInvalidParseTreeException() override;
};

// A fault of the engine's own logic (HY000).
class SELogicErrorException : public SESqlEngineException
{
public:
    SELogicErrorException(const Support::tavro_wstring& in_msgKey,
                          const std::vector<Support::LocalizableString>& in_msgParams);
    ~SELogicErrorException() override;
};

// An internal argument error, resolved in the engine's message file.
class SEInvalidArgumentException : public Support::InvalidArgumentException
{
public:
    SEInvalidArgumentException(const Support::tavro_wstring& in_msgKey,
                               const std::vector<Support::LocalizableString>& in_msgParams);
    ~SEInvalidArgumentException() override;
};

// An internal operation error, resolved in the support library's message file.
class SEInvalidOperationException : public Support::InvalidOperationException
{
public:
    SEInvalidOperationException(const Support::tavro_wstring& in_msgKey,
                                const std::vector<Support::LocalizableString>& in_msgParams);
    ~SEInvalidOperationException() override;
};

namespace Impl {

// The exceptions of the raising convention, built with the source file's
// base name and the line as the last parameters.
template <typename... Params>
SESqlErrorException MakeSqlError(SESqlErrorType in_type, const Params&... in_params)
{
    Support::LocalizableStringVecBuilder builder(sizeof...(Params));
    (builder.AddParameter(in_params), ...);
    return SESqlErrorException(SESqlError(in_type), builder.GetParameters());
}
SEInvalidArgumentException MakeInvalidArgument(const char* in_file, int in_line);
SEInvalidOperationException MakeInvalidOperation(const char* in_function, const char* in_file, int in_line);
SEInvalidParseTreeException MakeInvalidParseTree(const char* in_file, int in_line);
// The same with a source path given as it stands (a class's path below the
// engine's source root, the same whichever file raises).
SEInvalidArgumentException MakeInvalidArgumentIn(const char* in_sourcePath, int in_line);
SEInvalidOperationException MakeInvalidOperationIn(const char* in_function, const char* in_sourcePath, int in_line);
SELogicErrorException MakeLogicErrorIn(const char* in_sourcePath, int in_line);
SEInvalidParseTreeException MakeInvalidParseTreeIn(const char* in_sourcePath, int in_line);

} // namespace Impl

} // namespace SQLEngine
} // namespace Tavro

// SETHROW(SE_ERR_DIVISION_BY_ZERO) or SETHROW(SE_ERR_COLUMN_NOT_FOUND, name):
// the catalogue's error with its message parameters (texts or localizable
// strings) in placeholder order.
#define SETHROW(...) TAVROTHROW(::Tavro::SQLEngine::Impl::MakeSqlError(__VA_ARGS__))

#define SETHROW_INVALID_ARG() TAVROTHROW(::Tavro::SQLEngine::Impl::MakeInvalidArgument(__FILE__, __LINE__))

#define SETHROW_INVALID_OPR(function) \
    TAVROTHROW(::Tavro::SQLEngine::Impl::MakeInvalidOperation((function), __FILE__, __LINE__))

// A parse tree of a shape the engine cannot take ("InvalidParseTree").
#define SETHROW_INVALID_PT() TAVROTHROW(::Tavro::SQLEngine::Impl::MakeInvalidParseTree(__FILE__, __LINE__))
// As above, naming the source by a path constant instead of the file's name.
#define SETHROW_INVALID_ARG_IN(sourcePath) \
    TAVROTHROW(::Tavro::SQLEngine::Impl::MakeInvalidArgumentIn((sourcePath), __LINE__))

#define SETHROW_INVALID_OPR_IN(function, sourcePath) \
    TAVROTHROW(::Tavro::SQLEngine::Impl::MakeInvalidOperationIn((function), (sourcePath), __LINE__))

// A broken rule of the engine's own logic ("LogicError").
#define SETHROW_LOGIC_ERROR_IN(sourcePath) \
    TAVROTHROW(::Tavro::SQLEngine::Impl::MakeLogicErrorIn((sourcePath), __LINE__))

#define SETHROW_INVALID_PT_IN(sourcePath) \
    TAVROTHROW(::Tavro::SQLEngine::Impl::MakeInvalidParseTreeIn((sourcePath), __LINE__))
