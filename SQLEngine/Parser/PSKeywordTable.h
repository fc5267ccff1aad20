#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tavro {
namespace SQLEngine {

// A keyword and the token it yields. A relaxed keyword also hands on its
// text, so the grammar may take it where a name is expected.
struct PSKeyword
{
    const char* m_text;
    uint16_t m_token;
    bool m_isRelaxed;
};

// The keywords in table order, closed by an entry with empty text and 0.
extern const PSKeyword KWTab[];
extern const size_t KWTAB_KEYWORD_COUNT;

// The interval names of TIMESTAMPADD and TIMESTAMPDIFF, closed by null.
extern const char* const TSIDataTypeTab[];

// The first keyword equal to the word in ASCII letter case, or null.
const PSKeyword* FindKeyword(const char* in_word, size_t in_length);

// Whether the word names an interval of TSIDataTypeTab in any letter case.
bool IsTSIDataType(const char* in_word, size_t in_length);

// The interval names of TSIDataTypeTab in table order, separated by ", ":
// what a refusal of another SQL_TSI_ word offers instead.
std::string TSIDataTypeNames();

} // namespace SQLEngine
} // namespace Tavro
