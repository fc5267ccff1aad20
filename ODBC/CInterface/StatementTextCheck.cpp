#include "ODBC/StatementTextCheck.h"

#include "ODBC/AnsiCalls.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"

#include <cstring>
#include <string>
#include <vector>

namespace Tavro {
namespace ODBC {

namespace {

template <class CodeUnit>
CodeUnit CodeUnitAt(const unsigned char* in_text, int32_t in_index)
{
    CodeUnit unit;
    std::memcpy(&unit, in_text + static_cast<size_t>(in_index) * sizeof(CodeUnit), sizeof(CodeUnit));
    return unit;
}

// The trailing half of a UTF-16 surrogate pair ends the character its
// leading half began.
bool IsTrailingSurrogate(uint16_t in_unit)
{
    return (in_unit >= 0xDC00) && (in_unit <= 0xDFFF);
}

template <class CodeUnit>
int64_t FindNul(const unsigned char* in_text, int32_t in_length)
{
    // Every statement text is searched, and holds no NUL: its characters
    // are counted only once one is found.
    int32_t nul = 0;
    while ((nul < in_length) && (0 != CodeUnitAt<CodeUnit>(in_text, nul)))
    {
        ++nul;
    }
    if (nul == in_length)
    {
        return 0;
    }
    int64_t character = 0;
    for (int32_t index = 0; index <= nul; ++index)
    {
        if ((sizeof(CodeUnit) != 2) ||
            !IsTrailingSurrogate(static_cast<uint16_t>(CodeUnitAt<CodeUnit>(in_text, index))))
        {
            ++character;
        }
    }
    return character;
}

template <class CodeUnit>
int32_t WithoutTrailingNuls(const unsigned char* in_text, int32_t in_length)
{
    int32_t length = in_length;
    while ((length > 0) && (0 == CodeUnitAt<CodeUnit>(in_text, length - 1)))
    {
        --length;
    }
    return length;
}

int32_t LengthWithoutTrailingNuls(const void* in_wideText, int32_t in_length, int16_t in_codeUnitBytes)
{
    const auto* text = static_cast<const unsigned char*>(in_wideText);
    return (4 == in_codeUnitBytes) ? WithoutTrailingNuls<uint32_t>(text, in_length)
                                   : WithoutTrailingNuls<uint16_t>(text, in_length);
}

} // namespace

int64_t FindNulCharacter(const void* in_wideText, int32_t in_length, int16_t in_codeUnitBytes)
{
    const auto* text = static_cast<const unsigned char*>(in_wideText);
    return (4 == in_codeUnitBytes) ? FindNul<uint32_t>(text, in_length) : FindNul<uint16_t>(text, in_length);
}

int32_t StatementTextLength(const void* in_wideText, int32_t in_length)
{
    if ((nullptr == in_wideText) || (in_length <= 0))
    {
        return in_length;
    }
    const int16_t unitBytes = AnsiCalls::WideCodeUnitBytes();
    const int32_t length = LengthWithoutTrailingNuls(in_wideText, in_length, unitBytes);
    const int64_t character = FindNulCharacter(in_wideText, length, unitBytes);
    if (0 == character)
    {
        return length;
    }
    TAVROTHROW(Support::ErrorException(
        Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, Support::ODBC_ERROR,
        Support::tavro_wstring(L"NulInStatementText"),
        std::vector<Support::tavro_wstring>{Support::tavro_wstring(std::to_string(character))}));
}

} // namespace ODBC
} // namespace Tavro
