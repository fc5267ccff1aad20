// Regular-expression replacement and the removal of catalog or temporary-
// schema qualifiers from query text.
#include "ThriftExtension/TEUtils.h"

#include "TELogLines.h"

#include "Support/AutoPtr.h"
#include "Support/SafeRegex.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Tavro {
namespace ThriftExtension {

namespace {

Support::tavro_wstring Wide(const std::string& in_text)
{
    return Support::tavro_wstring(in_text.data(), static_cast<int32_t>(in_text.size()), Support::ENC_UTF_8);
}

// Each pattern is compiled once per process; the callers use a handful of
// fixed patterns.
const Support::SafeRegex& CompiledPattern(const std::string& in_pattern)
{
    static std::mutex s_lock;
    static std::map<std::string, std::unique_ptr<Support::SafeRegex>> s_patterns;
    std::lock_guard<std::mutex> lock(s_lock);
    std::unique_ptr<Support::SafeRegex>& compiled = s_patterns[in_pattern];
    if (!compiled)
    {
        compiled.reset(new Support::SafeRegex(in_pattern.c_str(), 0));
    }
    return *compiled;
}

// A stretch of query text: code, or a literal or comment left as written.
struct Segment
{
    std::string m_text;
    bool m_isCode;
};

// Cuts the query into code and the parts the rewrite must not touch:
// single-quoted literals (backslash escapes, doubled quotes), "--" comments
// to the end of the line and "/* */" comments. Quotes inside back-quoted or
// double-quoted identifiers start nothing.
std::vector<Segment> SplitQuery(const std::string& in_query)
{
    std::vector<Segment> segments;
    std::string code;
    const size_t size = in_query.size();
    size_t i = 0;
    auto flushCode = [&]() {
        if (!code.empty())
        {
            segments.push_back(Segment{code, true});
            code.clear();
        }
    };
    while (i < size)
    {
        const char c = in_query[i];
        size_t end = i;
        if ('\'' == c)
        {
            end = i + 1;
            while (end < size)
            {
                if ('\\' == in_query[end])
                {
                    end += 2;
                }
                else if ('\'' == in_query[end])
                {
                    if (end + 1 < size && '\'' == in_query[end + 1])
                    {
                        end += 2;
                        continue;
                    }
                    ++end;
                    break;
                }
                else
                {
                    ++end;
                }
            }
        }
        else if ('-' == c && i + 1 < size && '-' == in_query[i + 1])
        {
            end = in_query.find('\n', i);
            end = (std::string::npos == end) ? size : end;
        }
        else if ('/' == c && i + 1 < size && '*' == in_query[i + 1])
        {
            end = in_query.find("*/", i + 2);
            end = (std::string::npos == end) ? size : end + 2;
        }
        else if ('`' == c || '"' == c)
        {
            const size_t close = in_query.find(c, i + 1);
            end = (std::string::npos == close) ? size : close + 1;
            code.append(in_query, i, end - i);
            i = end;
            continue;
        }
        else
        {
            code += c;
            ++i;
            continue;
        }
        end = std::min(end, size);
        flushCode();
        segments.push_back(Segment{in_query.substr(i, end - i), false});
        i = end;
    }
    flushCode();
    return segments;
}

// Stands for a literal or comment while the code around it is rewritten; no
// rewrite pattern matches it.
const char LITERAL_MARK = '\x01';

// Runs the rewrite over the code of the query; literals and comments stay as
// written. The rewrite runs once over the code with each literal replaced by
// a mark (a match cannot span one), so that its cost does not grow with the
// number of literals; a text holding the mark itself is rewritten piece by
// piece.
template <class Rewrite>
void RewriteCode(std::string& io_query, Rewrite in_rewrite)
{
    if (io_query.empty())
    {
        return;
    }
    std::vector<Segment> segments = SplitQuery(io_query);
    std::string rewritten;
    if (std::string::npos != io_query.find(LITERAL_MARK))
    {
        for (Segment& segment : segments)
        {
            if (segment.m_isCode)
            {
                in_rewrite(segment.m_text);
            }
            rewritten += segment.m_text;
        }
        io_query = rewritten;
        return;
    }
    std::string code;
    code.reserve(io_query.size());
    for (const Segment& segment : segments)
    {
        code += segment.m_isCode ? segment.m_text : std::string(1, LITERAL_MARK);
    }
    in_rewrite(code);
    rewritten.reserve(io_query.size());
    std::vector<Segment>::const_iterator literal = segments.begin();
    for (const char c : code)
    {
        if (LITERAL_MARK != c)
        {
            rewritten += c;
            continue;
        }
        while (literal->m_isCode)
        {
            ++literal;
        }
        rewritten += literal->m_text;
        ++literal;
    }
    io_query = rewritten;
}

} // namespace

void TEUtils::RegexReplace(const std::string& in_pattern, const std::string& in_replacement, std::string& io_text,
                           Support::ILogger* in_logger)
{
    TELogLines(in_logger, "TEUtils", "RegexReplace").Entrance();
    if (io_text.empty())
    {
        return;
    }
    io_text = CompiledPattern(in_pattern).ReplaceAll(Wide(io_text), Wide(in_replacement)).GetAsUTF8();
}

void TEUtils::RemoveCatalogOrTempSchemaFromQueryString(const std::string& in_namePattern, std::string& io_query,
                                                       bool in_removeAfterDot, Support::ILogger* in_logger)
{
    TELogLines(in_logger, "TEUtils", "RemoveCatalogOrTempSchemaFromQueryString").Entrance();
    if (io_query.empty())
    {
        return;
    }
    const std::string& n = in_namePattern;
    const std::string qualifier = "(?:`" + n + "`|\"" + n + "\"|\\[" + n + "\\]|" + n + ")\\.";
    RewriteCode(io_query, [&](std::string& io_code) {
        if (in_removeAfterDot)
        {
            RegexReplace("\\." + qualifier, ".", io_code, in_logger);
        }
        RegexReplace("\\s" + qualifier, " ", io_code, in_logger);
        RegexReplace("\\(" + qualifier, " (", io_code, in_logger);
    });
}

void TEUtils::RegexReplaceOutsideLiterals(const std::string& in_pattern, const std::string& in_replacement,
                                          std::string& io_query, Support::ILogger* in_logger)
{
    TELogLines(in_logger, "TEUtils", "RegexReplaceOutsideLiterals").Entrance();
    RewriteCode(io_query, [&](std::string& io_code) { RegexReplace(in_pattern, in_replacement, io_code, in_logger); });
}

} // namespace ThriftExtension
} // namespace Tavro
