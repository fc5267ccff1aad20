// Build-time tool: reads the result-type rules of the algebraic tree (see the
// head of AESqlTypesRules.txt for the format) and writes the constant tables
// that AESqlTypesLookupTable reads. Any line it cannot read stops the build.
//
//     SqlTypesTablesGenerator <rules file> <output header>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Marks a pair of types without a result. WriteTable fills every cell with it first, so a pair
// that no line covers looks the same as one marked "invalid". No slot may use it as its first
// code.
constexpr int INVALID = -999;

// One row and one column of each table, standing for one or more SQL type codes. With codes 7 and
// 8, both lead to the slot, but a result naming the slot is written as 7, the first. Read demands
// at least one code, so front() always has an element.
struct Slot
{
    std::string m_name;
    std::vector<int> m_codes;
};

// A pair line with its names unresolved: either side may be a slot or a family. A copy made by
// "apply" keeps the line number from its rule, so errors point there.
struct Line
{
    std::string m_left;
    std::string m_right;
    std::string m_result;
    int m_lineNumber;
};

struct Table
{
    int m_code;
    // Keeps its quotes, because Write puts an L in front to form a wide string literal.
    std::string m_text;
    std::vector<Line> m_lines;
};

// Ends the process, so nothing after a failed Expect runs. Read relies on this when it checks the
// word count before indexing the words.
[[noreturn]] void Fail(int in_lineNumber, const std::string& in_message)
{
    std::cerr << "AESqlTypesRules.txt:" << in_lineNumber << ": " << in_message << std::endl;
    std::exit(1);
}

// Read collects the definitions in file order and Write then expands them into the header. Slots,
// rules and family members must be defined above the line that uses them.
class Rules
{
public:
    void Read(std::istream& in_input)
    {
        std::string text;
        int lineNumber = 0;
        // The list that lines are added to, or null between blocks. The pointer stays valid until
        // "end", because a "table" line is not recognised inside a block and so m_tables cannot
        // grow and move its elements.
        std::vector<Line>* open = nullptr;
        while (std::getline(in_input, text))
        {
            ++lineNumber;
            std::vector<std::string> words = Words(text, lineNumber);
            if (words.empty())
            {
                continue;
            }
            const std::string& head = words[0];
            if (open)
            {
                if ("end" == head)
                {
                    open = nullptr;
                }
                else if ("apply" == head)
                {
                    Expect(2 == words.size(), lineNumber, "apply takes one rule name");
                    auto rule = m_rules.find(words[1]);
                    Expect(rule != m_rules.end(), lineNumber, "unknown rule " + words[1]);
                    // Copies the rule's lines as they stand now. Their place among the block's own
                    // lines matters, since later lines override earlier ones.
                    open->insert(open->end(), rule->second.begin(), rule->second.end());
                }
                else
                {
                    Expect(3 == words.size(), lineNumber, "a pair line is LEFT RIGHT RESULT");
                    // Called just to reject unknown names with their line number. WriteTable
                    // resolves the names again, so a family extended further down also counts for
                    // this line.
                    Members(words[0], lineNumber);
                    Members(words[1], lineNumber);
                    Expect(IsResult(words[2]), lineNumber, "unknown result " + words[2]);
                    open->push_back(Line{words[0], words[1], words[2], lineNumber});
                }
            }
            else if ("slot" == head)
            {
                Expect(words.size() >= 3, lineNumber, "slot NAME CODE [CODE]");
                Expect(0 == m_slotIndex.count(words[1]), lineNumber, "slot named twice");
                Slot slot{words[1], {}};
                for (size_t i = 2; i < words.size(); ++i)
                {
                    slot.m_codes.push_back(std::stoi(words[i]));
                }
                m_slotIndex[words[1]] = m_slots.size();
                m_slots.push_back(slot);
            }
            else if ("family" == head)
            {
                Expect(words.size() >= 3, lineNumber, "family NAME MEMBER ...");
                // The entry is created on first mention, so several lines can build up one family.
                // A member that is itself a family is replaced by the slots it holds at this
                // point.
                std::set<size_t>& family = m_families[words[1]];
                for (size_t i = 2; i < words.size(); ++i)
                {
                    const std::set<size_t> members = Members(words[i], lineNumber);
                    family.insert(members.begin(), members.end());
                }
            }
            else if ("rule" == head)
            {
                Expect(2 == words.size(), lineNumber, "rule NAME");
                // Naming the same rule again reopens its list and adds to it.
                open = &m_rules[words[1]];
            }
            else if ("table" == head)
            {
                Expect(3 == words.size(), lineNumber, "table CODE \"TEXT\"");
                const int code = std::stoi(words[1]);
                // The code doubles as the index into TABLES and TABLE_TEXTS. After tables 0 and 1
                // the size is 2, so only code 2 is accepted next.
                Expect(code == static_cast<int>(m_tables.size()), lineNumber, "tables come in code order from 0");
                m_tables.push_back(Table{code, words[2], {}});
                open = &m_tables.back().m_lines;
            }
            else
            {
                Fail(lineNumber, "unknown line " + head);
            }
        }
        Expect(nullptr == open, lineNumber, "a rule or table is not ended");
    }

    void Write(std::ostream& out_output) const
    {
        out_output << "// Generated from AESqlTypesRules.txt at build time: edit the rules, not this file.\n"
                   << "#pragma once\n\n#include <cstddef>\n#include <cstdint>\n\n"
                   << "namespace Tavro {\nnamespace SQLEngine {\nnamespace AESqlTypesTables {\n\n";
        WriteSlots(out_output);
        out_output << "constexpr size_t TABLE_COUNT = " << m_tables.size() << ";\n\n";
        out_output << "// The operation named by the incompatible-operand error of each table.\n"
                   << "constexpr const wchar_t* TABLE_TEXTS[TABLE_COUNT] = {";
        for (const Table& table : m_tables)
        {
            out_output << "\n    L" << table.m_text << ",";
        }
        out_output << "\n};\n\n";
        out_output << "constexpr int16_t TABLES[TABLE_COUNT][SLOT_COUNT][SLOT_COUNT] = {\n";
        for (const Table& table : m_tables)
        {
            WriteTable(out_output, table);
        }
        out_output << "};\n\n} // namespace AESqlTypesTables\n} // namespace SQLEngine\n} // namespace Tavro\n";
    }

private:
    static void Expect(bool in_condition, int in_lineNumber, const std::string& in_message)
    {
        if (!in_condition)
        {
            Fail(in_lineNumber, in_message);
        }
    }

    // Blank-separated words; a quoted text is one word with its quotes; "#"
    // starts a comment.
    static std::vector<std::string> Words(const std::string& in_text, int in_lineNumber)
    {
        std::vector<std::string> words;
        size_t position = 0;
        while (position < in_text.size())
        {
            const char c = in_text[position];
            // Only a # outside quotes ends the line: table 0 "a # b" # c gives three words, the
            // last being "a # b" with its quotes.
            if ('#' == c)
            {
                break;
            }
            // Carriage returns count as blanks, so files with CRLF line ends read the same.
            if ((' ' == c) || ('\t' == c) || ('\r' == c))
            {
                ++position;
                continue;
            }
            size_t end = position;
            if ('"' == c)
            {
                end = in_text.find('"', position + 1);
                Expect(std::string::npos != end, in_lineNumber, "unterminated text");
                ++end;
            }
            else
            {
                end = in_text.find_first_of(" \t\r#", position);
                end = (std::string::npos == end) ? in_text.size() : end;
            }
            words.push_back(in_text.substr(position, end - position));
            position = end;
        }
        return words;
    }

    std::set<size_t> Members(const std::string& in_name, int in_lineNumber) const
    {
        // Families are looked up first, so a family hides a slot of the same name. A lone slot
        // comes back as a set of one, which lets callers loop over either kind.
        auto family = m_families.find(in_name);
        if (family != m_families.end())
        {
            return family->second;
        }
        auto slot = m_slotIndex.find(in_name);
        Expect(slot != m_slotIndex.end(), in_lineNumber, "unknown slot or family " + in_name);
        return {slot->second};
    }

    // A family is no result, since a cell holds one code. Which slot "concat" or "interval" leads
    // to depends on the pair, so a missing one is found only by Code during writing.
    bool IsResult(const std::string& in_result) const
    {
        static const std::set<std::string> computed = {"left", "right", "interval", "concat", "invalid"};
        return computed.count(in_result) || m_slotIndex.count(in_result);
    }

    void WriteSlots(std::ostream& out_output) const
    {
        // Both bounds start at 0, so the range always includes it. Codes 4 and 12 give 0 to 12;
        // codes -10 and 12 give 23 entries, with -10 at index 0 and 12 at index 22.
        int lowest = 0;
        int highest = 0;
        for (const Slot& slot : m_slots)
        {
            for (int code : slot.m_codes)
            {
                lowest = std::min(lowest, code);
                highest = std::max(highest, code);
            }
        }
        std::vector<int> slotOfCode(static_cast<size_t>(highest - lowest + 1), -1);
        for (size_t index = 0; index < m_slots.size(); ++index)
        {
            for (int code : m_slots[index].m_codes)
            {
                slotOfCode[static_cast<size_t>(code - lowest)] = static_cast<int>(index);
            }
        }
        out_output << "constexpr int16_t SLOT_COUNT = " << m_slots.size() << ";\n"
                   << "constexpr int16_t INVALID_ENTRY = " << INVALID << ";\n"
                   << "constexpr int16_t LOWEST_CODE = " << lowest << ";\n"
                   << "constexpr int16_t HIGHEST_CODE = " << highest << ";\n\n"
                   << "// The slot of each SQL type code from LOWEST_CODE on; -1 for a type without one.\n"
                   << "constexpr int8_t SLOT_OF_CODE[HIGHEST_CODE - LOWEST_CODE + 1] = {";
        for (size_t i = 0; i < slotOfCode.size(); ++i)
        {
            out_output << ((0 == i % 16) ? "\n    " : " ") << slotOfCode[i] << ",";
        }
        out_output << "\n};\n\n// The SQL type code of each slot, in slot order.\nconstexpr int16_t CODE_OF_SLOT[SLOT_COUNT] = {";
        for (size_t i = 0; i < m_slots.size(); ++i)
        {
            out_output << ((0 == i % 12) ? "\n    " : " ") << m_slots[i].m_codes.front() << ",";
        }
        out_output << "\n};\n\n";
    }

    // Rows are left slots and columns are right slots. Lines apply in order and the last one to
    // cover a cell wins, so a broad family line can come first and its exceptions after it.
    void WriteTable(std::ostream& out_output, const Table& in_table) const
    {
        const size_t count = m_slots.size();
        std::vector<std::vector<int>> cells(count, std::vector<int>(count, INVALID));
        for (const Line& line : in_table.m_lines)
        {
            for (size_t left : Members(line.m_left, line.m_lineNumber))
            {
                for (size_t right : Members(line.m_right, line.m_lineNumber))
                {
                    // Computed even for a cell that a later line overwrites, so a pair whose
                    // result has no slot stops the build either way.
                    cells[left][right] = Result(line, left, right);
                }
            }
        }
        out_output << "    // " << in_table.m_text << "\n    {\n";
        for (size_t left = 0; left < count; ++left)
        {
            out_output << "        {";
            for (size_t right = 0; right < count; ++right)
            {
                out_output << (right ? ", " : "") << cells[left][right];
            }
            out_output << "}, // " << m_slots[left].m_name << "\n";
        }
        out_output << "    },\n";
    }

    int Code(const std::string& in_slotName, int in_lineNumber) const
    {
        auto slot = m_slotIndex.find(in_slotName);
        Expect(slot != m_slotIndex.end(), in_lineNumber, "no slot " + in_slotName);
        return m_slots[slot->second].m_codes.front();
    }

    int Result(const Line& in_line, size_t in_left, size_t in_right) const
    {
        const std::string& result = in_line.m_result;
        // The computed words are tested before slot names, so a slot named like one of them could
        // not be given as a result.
        if ("invalid" == result)
        {
            return INVALID;
        }
        if ("left" == result)
        {
            return m_slots[in_left].m_codes.front();
        }
        if ("right" == result)
        {
            return m_slots[in_right].m_codes.front();
        }
        if ("concat" == result)
        {
            return Code(Concatenation(m_slots[in_left].m_name, m_slots[in_right].m_name), in_line.m_lineNumber);
        }
        if ("interval" == result)
        {
            return Code(IntervalSpan(m_slots[in_left].m_name, m_slots[in_right].m_name, in_line.m_lineNumber),
                        in_line.m_lineNumber);
        }
        return Code(result, in_line.m_lineNumber);
    }

    static std::string Concatenation(const std::string& in_left, const std::string& in_right)
    {
        // Works on slot names, not codes. One wide or long side is enough to make the result so:
        // WCHAR with LONGVARCHAR gives WLONGVARCHAR.
        const bool isWide = ('W' == in_left[0]) || ('W' == in_right[0]);
        const bool isLong = (std::string::npos != in_left.find("LONG")) || (std::string::npos != in_right.find("LONG"));
        const bool isVarying = std::string::npos != in_left.find("VAR");
        return std::string(isWide ? "W" : "") + (isLong ? "LONGVARCHAR" : (isVarying ? "VARCHAR" : "CHAR"));
    }

    // INTERVAL_<LEADING>[_TO_<TRAILING>] of both sides, spanned.
    static std::string IntervalSpan(const std::string& in_left, const std::string& in_right, int in_lineNumber)
    {
        // Runs from the largest field to the smallest; the minimum and maximum taken below depend
        // on this order.
        static const std::vector<std::string> order = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND"};
        auto fields = [&](const std::string& in_name) {
            const std::string prefix = "INTERVAL_";
            Expect(0 == in_name.compare(0, prefix.size(), prefix), in_lineNumber, in_name + " is not an interval");
            const std::string rest = in_name.substr(prefix.size());
            const size_t to = rest.find("_TO_");
            const std::string leading = rest.substr(0, to);
            // A single field is both leading and trailing: INTERVAL_DAY gives (2, 2) and
            // INTERVAL_HOUR_TO_SECOND gives (3, 5). The 4 skips the length of "_TO_".
            const std::string trailing = (std::string::npos == to) ? leading : rest.substr(to + 4);
            auto position = [&](const std::string& in_field) {
                auto found = std::find(order.begin(), order.end(), in_field);
                Expect(found != order.end(), in_lineNumber, "unknown interval field " + in_field);
                return found - order.begin();
            };
            return std::make_pair(position(leading), position(trailing));
        };
        const auto left = fields(in_left);
        const auto right = fields(in_right);
        // The earliest leading and the latest trailing field cover both sides: (2, 2) and (3, 5)
        // give 2 and 5, so INTERVAL_DAY_TO_SECOND. Two sides of the same single field give that
        // field without a "_TO_" part.
        const std::string& leading = order[static_cast<size_t>(std::min(left.first, right.first))];
        const std::string& trailing = order[static_cast<size_t>(std::max(left.second, right.second))];
        return "INTERVAL_" + leading + ((leading == trailing) ? "" : "_TO_" + trailing);
    }

    std::vector<Slot> m_slots;
    std::map<std::string, size_t> m_slotIndex;
    std::map<std::string, std::set<size_t>> m_families;
    std::map<std::string, std::vector<Line>> m_rules;
    std::vector<Table> m_tables;
};

} // namespace

int main(int argc, char** argv)
{
    if (3 != argc)
    {
        std::cerr << "usage: " << argv[0] << " <rules file> <output header>" << std::endl;
        return 2;
    }
    std::ifstream input(argv[1]);
    if (!input)
    {
        std::cerr << "cannot read " << argv[1] << std::endl;
        return 1;
    }
    Rules rules;
    rules.Read(input);
    // The header is built in memory before the output file is opened and truncated, so an error in
    // the rules leaves an existing header untouched.
    std::ostringstream text;
    rules.Write(text);
    std::ofstream output(argv[2], std::ios::trunc);
    output << text.str();
    return output ? 0 : 1;
}
