#include "Support/ConnectionSettingParser.h"

#include "Support/Exceptions/InternalErrors.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/SecretRedaction.h"
#include "Tools/trace.h"

#include <cstring>
#include <string>

namespace Tavro
{
namespace Support
{
const tavro_wstring DRIVER_STR(L"DRIVER");
const tavro_wstring DSN_STR(L"DSN");
const tavro_wstring KEYVALUE_SEPARATOR_STR(L"=");
const tavro_wstring KEYVALUE_TERMINATOR_STR(L";");

namespace
{
const tavro_wstring OPTIONAL_MARK(L"*");
const tavro_wstring LABEL_SEPARATOR(L":");
const tavro_wstring OPEN_BRACE(L"{");
const tavro_wstring CLOSE_BRACE(L"}");
const tavro_wstring VALUE_SEPARATOR(L",");

// The characters ODBC reserves in attribute values.
const char RESERVED_VALUE_CHARS[] = "[]{}(),;?*=!@";

// Connection strings arrive from applications: anything wrong in one is the
// parse error, which carries no text of the string (it may hold secrets). The
// raise is traced as the raising convention does, under the error's own name.
#define THROW_PARSE_ERROR()                                                          \
    do                                                                               \
    {                                                                                \
        TAVRO_TRACE(1, "Throwing: %s", "SupportException((QI_ERR_PARSE_CONN_STR))"); \
        TAVRO_TSTACK(1);                                                             \
        throw SupportException(SupportError(QI_ERR_PARSE_CONN_STR));                 \
    } while (0)

bool IsBlank(char in_byte)
{
    return (' ' == in_byte) || ('\t' == in_byte) || ('\n' == in_byte) || ('\v' == in_byte) ||
           ('\f' == in_byte) || ('\r' == in_byte);
}

tavro_wstring FromUtf8(const std::string& in_text, size_t in_start, size_t in_length)
{
    return tavro_wstring(in_text.data() + in_start, static_cast<int32_t>(in_length), ENC_UTF_8);
}

bool IsKeyCI(const tavro_wstring& in_key, const tavro_wstring& in_name)
{
    // Turkish-proof: "driver" is DRIVER under every locale.
    return in_key.IsEqual(in_name, tavro_wstring::CI_BEHAVIOUR_TURKISH_I);
}

void TraceSetting(const char* in_what, const tavro_wstring& in_key, const tavro_wstring& in_value)
{
    TAVRO_TRACE(3, "%s: %s=%s", in_what, in_key.GetAsUTF8().c_str(),
                RedactForLog(in_key, in_value).GetAsUTF8().c_str());
}

// Walks the UTF-8 bytes of one connection string. Positions are byte offsets.
class ConnectionStringScanner
{
public:
    explicit ConnectionStringScanner(const std::string& in_text) : m_text(in_text), m_pos(0) {}

    bool AtEnd() const { return m_pos >= m_text.size(); }

    void SkipBlanksAndTerminators()
    {
        while (!AtEnd() && (IsBlank(m_text[m_pos]) || (';' == m_text[m_pos])))
        {
            ++m_pos;
        }
    }

    void SkipBlanks()
    {
        while (!AtEnd() && IsBlank(m_text[m_pos]))
        {
            ++m_pos;
        }
    }

    // After a value: blanks, at most one ';', blanks.
    void SkipPairEnd()
    {
        SkipBlanks();
        if (!AtEnd() && (';' == m_text[m_pos]))
        {
            ++m_pos;
        }
        SkipBlanks();
    }

    // The key up to the next '=' (consumed), trimmed. A ';' before the '='
    // means a pair without '=': raising there keeps it from swallowing the
    // next pair (and losing, say, the password that follows).
    tavro_wstring ReadKey()
    {
        const size_t separator = m_text.find('=', m_pos);
        if ((std::string::npos == separator) || (separator == m_pos))
        {
            Fail("key without '=' or empty key");
        }
        if (m_text.find(';', m_pos) < separator)
        {
            Fail("';' inside a key");
        }
        tavro_wstring key = FromUtf8(m_text, m_pos, separator - m_pos);
        key.Trim();
        if (key.IsEmpty())
        {
            Fail("empty key");
        }
        m_pos = separator + 1;
        return key;
    }

    // The value after the '=': braced up to the single '}' ("}}" is one '}'),
    // or plain up to the next ';' or the end.
    void ReadValue(tavro_wstring& out_value, tavro_wstring& out_raw)
    {
        SkipBlanks();
        if (!AtEnd() && ('{' == m_text[m_pos]))
        {
            ReadBracedValue(out_value, out_raw);
            return;
        }
        size_t end = m_text.find(';', m_pos);
        if (std::string::npos == end)
        {
            end = m_text.size();
        }
        out_value = FromUtf8(m_text, m_pos, end - m_pos);
        out_raw = out_value;
        m_pos = end;
    }

private:
    void ReadBracedValue(tavro_wstring& out_value, tavro_wstring& out_raw)
    {
        const size_t start = m_pos;
        std::string value;
        size_t pos = start + 1;
        for (;;)
        {
            const size_t brace = m_text.find('}', pos);
            if (std::string::npos == brace)
            {
                Fail("unterminated braced value");
            }
            value.append(m_text, pos, brace - pos);
            if ((brace + 1 < m_text.size()) && ('}' == m_text[brace + 1]))
            {
                value.push_back('}');
                pos = brace + 2;
                continue;
            }
            m_pos = brace + 1;
            break;
        }
        out_value = FromUtf8(value, 0, value.size());
        out_raw = FromUtf8(m_text, start, m_pos - start);
    }

    [[noreturn]] void Fail(const char* in_reason) const
    {
        TAVRO_TRACE(2, "Invalid connection string at byte %zu: %s", m_pos, in_reason);
        THROW_PARSE_ERROR();
    }

    const std::string& m_text;
    size_t m_pos;
};

template <class SettingMap>
const typename SettingMap::value_type* FindFirstEntry(const SettingMap& in_settings, const tavro_wstring& in_name)
{
    for (const auto& entry : in_settings)
    {
        if (IsKeyCI(entry.first, in_name))
        {
            return &entry;
        }
    }
    return nullptr;
}

void AppendPair(tavro_wstring& io_result, const tavro_wstring& in_key, const tavro_wstring& in_value)
{
    io_result += in_key;
    io_result += KEYVALUE_SEPARATOR_STR;
    io_result += in_value;
    io_result += KEYVALUE_TERMINATOR_STR;
    TraceSetting("Building", in_key, in_value);
}

const ConnectionSetting& Deref(const ConnectionSetting& in_setting)
{
    return in_setting;
}

const ConnectionSetting& Deref(const ConnectionSetting* in_setting)
{
    if (nullptr == in_setting)
    {
        TAVROTHROW_INVALID_ARG_PARAM(tavro_wstring(L"in_settings"));
    }
    return *in_setting;
}

tavro_wstring BrowseValues(const std::vector<Variant>& in_values)
{
    if (1 == in_values.size())
    {
        return in_values.front().GetWStringValue();
    }
    tavro_wstring result(OPEN_BRACE);
    for (size_t index = 0; index < in_values.size(); ++index)
    {
        if (index > 0)
        {
            result += VALUE_SEPARATOR;
        }
        result += in_values[index].GetWStringValue();
    }
    result += CLOSE_BRACE;
    return result;
}

template <class SettingMap>
tavro_wstring BuildBrowseString(const SettingMap& in_settings)
{
    tavro_wstring result(L"");
    for (const auto& entry : in_settings)
    {
        const ConnectionSetting& setting = Deref(entry.second);
        if (setting.IsOptional())
        {
            result += OPTIONAL_MARK;
        }
        result += entry.first;
        tavro_wstring label;
        setting.GetLabel(label);
        if (!label.IsEmpty())
        {
            result += LABEL_SEPARATOR;
            result += label;
        }
        const tavro_wstring values = BrowseValues(setting.GetValues());
        result += KEYVALUE_SEPARATOR_STR;
        result += values;
        result += KEYVALUE_TERMINATOR_STR;
        TraceSetting("Browse setting", entry.first, values);
    }
    return result;
}
} // namespace

bool ConnectionSettingParser::ParseConnectionString(const tavro_wstring& in_connectionString,
                                                    ConnectionSettingMap& out_values,
                                                    ConnectionSettingMap& out_raw)
{
    if (in_connectionString.IsNull())
    {
        TAVRO_TRACE(2, "Invalid connection string: null");
        THROW_PARSE_ERROR();
    }
    const std::string text = in_connectionString.GetAsUTF8();
    ConnectionStringScanner scanner(text);
    bool isDriver = false;
    bool driverOrDsnSeen = false;
    for (;;)
    {
        scanner.SkipBlanksAndTerminators();
        if (scanner.AtEnd())
        {
            return isDriver;
        }
        const tavro_wstring key = scanner.ReadKey();
        if (!driverOrDsnSeen && (IsKeyCI(key, DRIVER_STR) || IsKeyCI(key, DSN_STR)))
        {
            isDriver = IsKeyCI(key, DRIVER_STR);
            driverOrDsnSeen = true;
        }
        tavro_wstring value;
        tavro_wstring raw;
        scanner.ReadValue(value, raw);
        if (out_values.end() == out_values.find(key))
        {
            TraceSetting("Connection setting", key, value);
            out_raw[key] = Variant(raw);
            out_values.emplace(key, Variant(value));
        }
        else
        {
            TAVRO_TRACE(3, "Ignoring repeated connection setting %s", key.GetAsUTF8().c_str());
        }
        scanner.SkipPairEnd();
    }
}

tavro_wstring ConnectionSettingParser::BuildConnectionString(const ConnectionSettingMap& in_settings,
                                                             bool in_isDriverFirst)
{
    tavro_wstring result(L"");
    const ConnectionSettingMap::value_type* first =
        FindFirstEntry(in_settings, in_isDriverFirst ? DRIVER_STR : DSN_STR);
    if (nullptr != first)
    {
        AppendPair(result, first->first, first->second.GetWStringValue());
    }
    for (const auto& entry : in_settings)
    {
        if (&entry != first)
        {
            AppendPair(result, entry.first, entry.second.GetWStringValue());
        }
    }
    return result;
}

tavro_wstring ConnectionSettingParser::BuildConnectionString(const ConnectionSettingInfoMap& in_settings)
{
    return BuildBrowseString(in_settings);
}

tavro_wstring ConnectionSettingParser::BuildConnectionString(const ConnectionSettingPtrMap& in_settings)
{
    return BuildBrowseString(in_settings);
}

tavro_wstring ConnectionSettingParser::FormatAttrValue(const tavro_wstring& in_value)
{
    const std::string text = in_value.GetAsUTF8();
    std::string formatted;
    formatted.reserve(text.size() + 2);
    bool needsBraces = !text.empty() && IsBlank(text[0]);
    for (const char byte : text)
    {
        formatted.push_back(byte);
        if ('}' == byte)
        {
            formatted.push_back('}');
        }
        if (('\0' != byte) && (nullptr != std::strchr(RESERVED_VALUE_CHARS, byte)))
        {
            needsBraces = true;
        }
    }
    if (needsBraces)
    {
        formatted.insert(formatted.begin(), '{');
        formatted.push_back('}');
    }
    return FromUtf8(formatted, 0, formatted.size());
}
} // namespace Support
} // namespace Tavro
