#pragma once

#include "Support/AutoPtr.h"
#include "Support/IntervalParser/IntervalData.h"
#include "Support/tavro_wstring.h"

#include <vector>

namespace Tavro {
namespace Support {

class IntervalScanner;

// Recognises an interval literal at the start of a text:
//
//     [ "{" ] INTERVAL [ "+" | "-" ] '<value>' <qualifier> [ "}" ]
//
// where the qualifier is one field (YEAR, MONTH, DAY, HOUR or MINUTE with an
// optional "(leading)"; SECOND with an optional "(leading)" or
// "(leading, fractional)") or a pair "<start> TO <end>" (the start field with
// an optional "(leading)", the end field SECOND with an optional
// "(fractional)"). Keywords match in any case; blanks and tabs between tokens
// are skipped. A literal is complete the moment its qualifier (or, in
// braces, its closing brace) is read: whatever follows is not examined. A
// text of nothing but blanks parses too, with kind INTERVAL_TYPE_NONE.
//
// A precision is a run of decimal digits that must fit its field (a 32-bit
// leading precision, a 16-bit fractional precision); a larger number is a
// syntax error, not a wrapped value.
//
// A parser serves one thread at a time; distinct parsers share nothing.
class IntervalParser
{
public:
    IntervalParser();
    ~IntervalParser();

    IntervalParser(const IntervalParser&) = delete;
    IntervalParser& operator=(const IntervalParser&) = delete;

    // Parses the NUL-terminated text into io_data, which is first reset.
    // Returns true for a well-formed literal (or a blank text) and false for
    // a syntax error; after false, io_data holds whatever was filled before
    // the error and must not be used.
    bool Parse(const char* in_text, IntervalData& io_data);

    // The data being filled by the current or last parse.
    IntervalData& GetIntervalData() const;

    // The messages of the last parse: "SUCCESS", or the one error
    // ("syntax error").
    const std::vector<tavro_wstring>& GetErrorMessages() const { return m_errorMessages; }

private:
    IntervalData* m_intervalData;
    AutoPtr<IntervalScanner> m_scanner;
    std::vector<tavro_wstring> m_errorMessages;
};

} // namespace Support
} // namespace Tavro
