/*
 * Drives the flex scanner's buffer and decides what token a piece of text becomes.
 * SetStringToParse puts the statement into a buffer that the object owns; the helpers here sort
 * words into keywords and identifiers, check lengths, and copy texts into memory taken from the
 * tree builder. The buffer state points into the owned memory, so it is discarded before that
 * memory is refilled and before the scanner is destroyed.
 */
#include "SQLEngine/Parser/PSLexer.h"

#include "PSFlexScanner.h"
#include "PSKeywordTable.h"
#include "SQLEngine/Parser/PSLimitChecker.h"
#include "SQLEngine/Parser/PSParseTreeBuilder.h"
#include "SQLEngine/Parser/PSParserException.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/NumberCast.h"

#include <cstring>

namespace Tavro {
namespace SQLEngine {

namespace {

// The largest signed 64-bit integer plus one, the first 19-digit text that
// is no longer an unsigned integer literal.
const char* const INT64_OVERFLOW_DIGITS = "9223372036854775808";
constexpr size_t INT64_DIGITS = 19;

yyscan_t ScannerOf(void* in_scanner)
{
    return static_cast<yyscan_t>(in_scanner);
}

// Bytes from 0x80 up count as part of a word, so a multi-byte UTF-8 character does not split a
// name.
bool IsWordByte(char in_byte)
{
    const unsigned char byte = static_cast<unsigned char>(in_byte);
    return (0x80 <= byte) || ('_' == byte) || (('0' <= byte) && (byte <= '9')) ||
           (('A' <= byte) && (byte <= 'Z')) || (('a' <= byte) && (byte <= 'z'));
}

// The closing bytes of a parenthesised expression, a character literal and
// the three quoted names.
bool IsOperandCloser(char in_byte)
{
    return (')' == in_byte) || ('\'' == in_byte) || ('"' == in_byte) || ('`' == in_byte) || (']' == in_byte);
}

} // namespace

PSLexer::PSLexer() : m_scanner(nullptr), m_bufferState(nullptr)
{
    yyscan_t scanner = nullptr;
    if ((0 != PSFlexlex_init(&scanner)) || !scanner)
    {
        throw PSParserLogicException(L"LexerScannerInitFail");
    }
    m_scanner = scanner;
}

PSLexer::~PSLexer()
{
    DiscardBuffer();
    PSFlexlex_destroy(ScannerOf(m_scanner));
}

void PSLexer::DiscardBuffer()
{
    if (m_bufferState)
    {
        PSFlex_delete_buffer(static_cast<YY_BUFFER_STATE>(m_bufferState), ScannerOf(m_scanner));
        m_bufferState = nullptr;
    }
}

void PSLexer::SetStringToParse(const std::string& in_text)
{
    DiscardBuffer();
    // A NUL byte ends the input.
    m_text.assign(in_text.c_str());
    m_buffer.assign(m_text.begin(), m_text.end());
    // Flex scans the buffer in place and requires its last two bytes to be NUL; without them it
    // returns no state.
    m_buffer.push_back('\0');
    m_buffer.push_back('\0');
    m_bufferState = PSFlex_scan_buffer(m_buffer.data(), m_buffer.size(), ScannerOf(m_scanner));
    if (!m_bufferState)
    {
        throw PSParserLogicException(L"LexerScannerInitFail");
    }
    PSFlexset_lineno(1, ScannerOf(m_scanner));
}

// A negative length means that the text ends at its NUL. The copy comes from the builder's buffer,
// has a NUL added, and is not freed here.
char* PSLexer::CopyString(PSAbstractParseTreeBuilder& in_builder, const char* in_text, ptrdiff_t in_length)
{
    const size_t length = (in_length < 0) ? std::strlen(in_text) : static_cast<size_t>(in_length);
    char* copy = in_builder.AllocateUTF8Buffer(length + 1);
    if (!copy)
    {
        throw SESqlEngineException(Support::DIAG_MEM_ALLOC_ERR, L"MemAllocErr");
    }
    std::memcpy(copy, in_text, length);
    copy[length] = '\0';
    return copy;
}

bool PSLexer::IsUnsignedInteger(const char* in_digits, size_t in_length)
{
    if (INT64_DIGITS != in_length)
    {
        return in_length < INT64_DIGITS;
    }
    // Of equal length, digits compare as text in numeric order: 9223372036854775807 passes,
    // 9223372036854775808 does not.
    return std::memcmp(in_digits, INT64_OVERFLOW_DIGITS, INT64_DIGITS) < 0;
}

int PSLexer::Word(PSAbstractParseTreeBuilder& in_builder, const PSLimitChecker& in_checker, const char* in_word,
                  size_t in_length, char*& out_text)
{
    const PSKeyword* keyword = FindKeyword(in_word, in_length);
    if (keyword && !keyword->m_isRelaxed)
    {
        // out_text stays untouched for a plain keyword, so the caller must not read it for such a
        // token.
        return keyword->m_token;
    }
    // Checked before the copy, so a name that is too long takes no builder memory.
    in_checker.CheckMaxIdentifierLen(std::string(in_word, in_length));
    out_text = CopyString(in_builder, in_word, Support::tavro_number_cast_throw<ptrdiff_t>(in_length, __func__,
                                                                                        __FILE__, __LINE__));
    return keyword ? static_cast<int>(keyword->m_token) : static_cast<int>(T_IDENTIFIER);
}

int PSLexer::QuotedIdentifier(PSAbstractParseTreeBuilder& in_builder, const PSLimitChecker& in_checker,
                              const char* in_name, size_t in_length, char*& out_text)
{
    out_text = CopyString(in_builder, in_name, Support::tavro_number_cast_throw<ptrdiff_t>(in_length, __func__,
                                                                                        __FILE__, __LINE__));
    in_checker.CheckMaxIdentifierLen(out_text);
    return T_QIDENTIFIER;
}

// Tells whether the text before the token ends an operand, looking back from the token without
// skipping blanks. For a[1] the word a is no keyword, so the answer is true; for SELECT[x] it is
// false.
bool PSLexer::FollowsOperand(const char* in_start, const char* in_token)
{
    if (in_token <= in_start)
    {
        return false;
    }
    const char* wordEnd = in_token;
    if (IsOperandCloser(*(wordEnd - 1)))
    {
        return true;
    }
    const char* wordStart = wordEnd;
    while ((in_start < wordStart) && IsWordByte(*(wordStart - 1)))
    {
        --wordStart;
    }
    // The byte before the token is a blank, an operator or the like.
    if (wordStart == wordEnd)
    {
        return false;
    }
    // A keyword such as SELECT or FROM may be followed by a bracketed name
    // without a blank; a relaxed keyword stands for a name.
    const PSKeyword* keyword = FindKeyword(
        wordStart, Support::tavro_number_cast_throw<size_t>(wordEnd - wordStart, __func__, __FILE__, __LINE__));
    return !keyword || keyword->m_isRelaxed;
}

void PSLexer::RaiseScannerFailure(const char*)
{
    throw PSParserLogicException(L"LexerScannerInitFail");
}

} // namespace SQLEngine
} // namespace Tavro
