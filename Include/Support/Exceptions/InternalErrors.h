#pragma once

// Internal errors name the place of the failure in fixed parameter lists:
//
//   TAVROTHROW_INVALID_ARG()
//       InvalidArgumentException, QI_ERR_INVALID_ARG ("InvalidArgument"),
//       parameters: source file, line.
//   TAVROTHROW_INVALID_ARG_PARAM(name)
//       InvalidArgumentException, QI_ERR_INVALID_ARG_PARAM ("InvalidArgumentParam"),
//       parameters: the argument's (or function's) name, source file, line.
//   TAVROTHROW_INVALID_OPR(function)
//       InvalidOperationException, QI_ERR_INVALID_OPR ("InvalidOperation"),
//       parameters: the function name, source file, line.
//
// The source file is given as its base name without directory or extension
// (".../Exceptions/ErrorException.cpp" gives "ErrorException"); the *_AT forms
// take that name explicitly. Lines are decimal text.

#include "Support/Exceptions/InvalidArgumentException.h"
#include "Support/Exceptions/InvalidOperationException.h"
#include "Support/Exceptions/TavroThrow.h"

namespace Tavro {
namespace Support {
namespace Impl {

// The base name of a source path, without directory and extension.
tavro_wstring SourceFileName(const char* in_path);

InvalidArgumentException MakeInvalidArgument(const tavro_wstring& in_file, int in_line);

InvalidArgumentException MakeInvalidArgumentParam(const tavro_wstring& in_name,
                                                  const tavro_wstring& in_file,
                                                  int in_line);

InvalidOperationException MakeInvalidOperation(const tavro_wstring& in_function,
                                               const tavro_wstring& in_file,
                                               int in_line);

} // namespace Impl
} // namespace Support
} // namespace Tavro

#define TAVROTHROW_INVALID_ARG() \
    TAVROTHROW(::Tavro::Support::Impl::MakeInvalidArgument(::Tavro::Support::Impl::SourceFileName(__FILE__), __LINE__))

#define TAVROTHROW_INVALID_ARG_AT(file) \
    TAVROTHROW(::Tavro::Support::Impl::MakeInvalidArgument((file), __LINE__))

#define TAVROTHROW_INVALID_ARG_PARAM(name)                       \
    TAVROTHROW(::Tavro::Support::Impl::MakeInvalidArgumentParam( \
        (name), ::Tavro::Support::Impl::SourceFileName(__FILE__), __LINE__))

#define TAVROTHROW_INVALID_OPR(function)                     \
    TAVROTHROW(::Tavro::Support::Impl::MakeInvalidOperation( \
        (function), ::Tavro::Support::Impl::SourceFileName(__FILE__), __LINE__))

#define TAVROTHROW_INVALID_OPR_AT(function, file) \
    TAVROTHROW(::Tavro::Support::Impl::MakeInvalidOperation((function), (file), __LINE__))
