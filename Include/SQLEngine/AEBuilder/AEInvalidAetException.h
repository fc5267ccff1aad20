#pragma once

#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

// Key of the error for an algebraic tree in a state the engine cannot work
// on (an operand taken out, a native relation without columns); it takes the
// source file and line.
extern const Support::tavro_wstring AE_EK_INVALID_AET; // "InvalidAET"

// An algebraic tree in an invalid state (HY000).
class AEInvalidAetException : public SESqlEngineException
{
public:
    AEInvalidAetException(const Support::tavro_wstring& in_msgKey,
                          const std::vector<Support::LocalizableString>& in_msgParams);
    ~AEInvalidAetException() override;
};

namespace Impl {

AEInvalidAetException MakeInvalidAet(const char* in_file, int in_line);

} // namespace Impl

} // namespace SQLEngine
} // namespace Tavro

#define AETHROW_INVALID_AET() TAVROTHROW(::Tavro::SQLEngine::Impl::MakeInvalidAet(__FILE__, __LINE__))
