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

// Whether any of the code units packed in a word is zero.
template <class CodeUnit>
bool HoldsZeroUnit(uint64_t in_word)
{
    constexpr uint64_t ONES = (sizeof(CodeUnit) == 2) ? 0x0001000100010001u : 0x0000000100000001u;
    constexpr uint64_t TOPS = ONES << (8 * sizeof(CodeUnit) - 1);
    return 0 != ((in_word - ONES) & ~in_word & TOPS);
}

// The index of the first NUL code unit, or in_length without one; a word
// of units at a time up to the word that holds it.
template <class CodeUnit>
int32_t FirstNul(const unsigned char* in_text, int32_t in_length)
{
    constexpr int32_t PER_WORD = static_cast<int32_t>(sizeof(uint64_t) / sizeof(CodeUnit));
    int32_t nul = 0;
    for (; nul + PER_WORD <= in_length; nul += PER_WORD)
    {
        uint64_t word;
        std::memcpy(&word, in_text + static_cast<size_t>(nul) * sizeof(CodeUnit), sizeof(word));
        if (HoldsZeroUnit<CodeUnit>(word))
        {
            break;
        }
    }
    while ((nul < in_length) && (0 != CodeUnitAt<CodeUnit>(in_text, nul)))
    {
        ++nul;
    }
    return nul;
}

template <class CodeUnit>
int64_t FindNul(const unsigned char* in_text, int32_t in_length)
{
    // Every statement text is searched, and holds no NUL: its characters
    // are counted only once one is found.
    const int32_t nul = FirstNul<CodeUnit>(in_text, in_length);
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
