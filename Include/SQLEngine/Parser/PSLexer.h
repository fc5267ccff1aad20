#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class PSAbstractParseTreeBuilder;
class PSLimitChecker;

// The statement text as the grammar's token stream: one reentrant scanner
// over a private copy of the text, which tokens are cut out of in place.
class PSLexer
{
public:
    // Raises PSParserLogicException "LexerScannerInitFail" when the scanner
    // cannot be created.
    PSLexer();
    ~PSLexer();

    PSLexer(const PSLexer&) = delete;
    PSLexer& operator=(const PSLexer&) = delete;

    // Restarts the scanner in the normal state at the start of the text.
    void SetStringToParse(const std::string& in_text);

    // The scanner instance that yylex takes.
    void* GetScanner() const { return m_scanner; }

    // A NUL-terminated copy of the bytes in the builder's scratch memory
    // (length -1: up to the text's NUL). Raises "MemAllocErr" without memory.
    static char* CopyString(PSAbstractParseTreeBuilder& in_builder, const char* in_text, ptrdiff_t in_length);

    // Whether a run of digits fits a signed 64-bit integer.
    static bool IsUnsignedInteger(const char* in_digits, size_t in_length);

    // The token of a word: a keyword's, or T_IDENTIFIER. Names and relaxed
    // keywords are length-checked and hand on their text.
    static int Word(PSAbstractParseTreeBuilder& in_builder, const PSLimitChecker& in_checker, const char* in_word,
                    size_t in_length, char*& out_text);

    // T_QIDENTIFIER with the unquoted name, after its length check.
    static int QuotedIdentifier(PSAbstractParseTreeBuilder& in_builder, const PSLimitChecker& in_checker,
                                const char* in_name, size_t in_length, char*& out_text);

    // Whether the byte before in_token (inside the text from in_start)
    // ends an operand: a name, a literal or a closing parenthesis, with no
    // blank between. A bracket there opens a subscript, not a name.
    static bool FollowsOperand(const char* in_start, const char* in_token);

    // The scanner's fatal errors (only when its memory runs out): raises
    // PSParserLogicException "LexerScannerInitFail".
    [[noreturn]] static void RaiseScannerFailure(const char* in_message);

private:
    void DiscardBuffer();

    void* m_scanner;
    void* m_bufferState;
    std::string m_text;
    // The text followed by the two NUL bytes the scanner needs at its end.
    std::vector<char> m_buffer;
};

} // namespace SQLEngine
} // namespace Tavro
