// Ini-file parsing: candidate lookup, line syntax and the two load forms.
#include "Support/IniFileConfigurationReader.h"

#include "Support/NameCase.h"

#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/FileOpenMode.h"
#include "Support/LocalizableDiagnostic.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/NumberConverter.h"
#include "Support/SecretRedaction.h"
#include "Support/TextFile.h"
#include "Tools/trace.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

namespace Tavro {
namespace Support {

namespace {

const char* const HOME_DIRECTORY_MARKER = "$HOME";
const char* const ETC_DIRECTORY_MARKER = "$ETC";
const char* const ETC_PREFIX = "/etc/";

// A value of at least two characters opening with a quote must end with the
// same quote and hold no other one; the quotes are then dropped.
bool IsQuote(UChar32 in_char)
{
    return '\'' == in_char || '"' == in_char;
}

// The raw line as it may be traced. The line is not parsed yet (it may be a
// comment or malformed), so anything after an "=" whose left side names a
// secret is masked, and a line naming a secret without such an "=" is masked
// whole: a commented-out or mistyped password must not reach the trace either.
// The key written last before an "=" of a raw line: the run of name
// characters that ends it ("LogNamespace=x ; old PWD" names PWD).
std::string KeyBefore(const std::string& in_left)
{
    const size_t last = in_left.find_last_not_of(" \t");
    if (std::string::npos == last)
    {
        return std::string();
    }
    size_t first = last + 1;
    while (first > 0 && (std::isalnum(static_cast<unsigned char>(in_left[first - 1])) ||
                         std::strchr("_.-", in_left[first - 1]) != nullptr))
    {
        --first;
    }
    return in_left.substr(first, last + 1 - first);
}

// The first word of a raw line, comment marks dropped ("Password x" names
// Password).
std::string FirstWord(const std::string& in_line)
{
    const size_t first = in_line.find_first_not_of(" \t#;");
    if (std::string::npos == first)
    {
        return std::string();
    }
    return in_line.substr(first, in_line.find_first_of(" \t", first) - first);
}

std::string RedactLineForTrace(const std::string& in_line)
{
    for (size_t eq = in_line.find('='); std::string::npos != eq; eq = in_line.find('=', eq + 1))
    {
        const std::string left = in_line.substr(0, eq);
        const std::string key = KeyBefore(left);
        if (IsSecretKey(key))
        {
            return left + "=" + RedactForLog(key, in_line.substr(eq + 1));
        }
    }
    const std::string firstWord = FirstWord(in_line);
    return IsSecretKey(firstWord) ? RedactForLog(firstWord, in_line) : in_line;
}

std::string ForTrace(const tavro_wstring& in_text)
{
    return in_text.GetAsUTF8();
}

std::string RedactedValueForTrace(const tavro_wstring& in_key, const tavro_wstring& in_value)
{
    return RedactForLog(in_key, in_value).GetAsUTF8();
}

tavro_wstring UpperCased(tavro_wstring in_text)
{
    return NameToUpper(in_text);
}

// A directory opens like a file but reads nothing but an error: it is no
// candidate.
bool IsDirectory(TextFile& in_file)
{
    struct stat status;
    return 0 == fstat(in_file.GetBinaryFile().GetFD(), &status) && S_ISDIR(status.st_mode);
}

[[noreturn]] void ThrowParseError(const tavro_wstring& in_fileName, uint32_t in_lineNumber)
{
    std::vector<tavro_wstring> parameters;
    parameters.push_back(in_fileName);
    parameters.push_back(NumberConverter::ConvertUInt32ToString(in_lineNumber));
    TAVROTHROW(ProductException(LocalizableDiagnostic(SUPPORT_ERROR, L"IniParseError", parameters)));
}

// Thrown inside the parse of one line; turned into IniParseError with the
// file's name and the line number by the caller.
struct MalformedLine
{
};

bool CheckSegmentFilter(const tavro_wstring& in_current,
                        const tavro_wstring& in_filter,
                        const tavro_wstring::CaseInsensitiveComparator& in_compare)
{
    const bool matches = !in_compare(in_current, in_filter) && !in_compare(in_filter, in_current);
    TAVRO_TRACE(3, "Curr=\"%s\" Filter=\"%s\" Result=%s",
                ForTrace(in_current).c_str(), ForTrace(in_filter).c_str(), matches ? "True" : "False");
    return matches;
}

// The file at the path when it opens and is no directory, else null.
std::unique_ptr<TextFile> OpenCandidate(const tavro_wstring& in_path)
{
    try
    {
        std::unique_ptr<TextFile> file(new TextFile(in_path, OPENMODE_READONLY, nullptr, false));
        if (file->IsOpen() && !IsDirectory(*file))
        {
            return file;
        }
    }
    catch (const ProductException& e)
    {
        Impl::TraceError("OpenIniFile", __FILE__, __LINE__, e);
    }
    return nullptr;
}

} // namespace

IniFileConfigurationReader::IniFileConfigurationReader(bool in_keepKeyCase) : m_keepKeyCase(in_keepKeyCase)
{
}

IniFileConfigurationReader::~IniFileConfigurationReader() = default;

std::unique_ptr<TextFile> IniFileConfigurationReader::OpenIniFile(const tavro_wstring& in_directory,
                                                                  const tavro_wstring& in_fileName) const
{
    std::vector<tavro_wstring> prefixes;
    const bool startAtHome = (in_directory == tavro_wstring(HOME_DIRECTORY_MARKER));
    const bool startAtEtc = (in_directory == tavro_wstring(ETC_DIRECTORY_MARKER));
    if (!startAtHome && !startAtEtc)
    {
        prefixes.push_back(in_directory.IsEmpty() ? tavro_wstring("") : in_directory + tavro_wstring("/"));
    }
    if (!startAtEtc)
    {
        // HOME unset leaves the root directory: "/." followed by the name.
        const char* home = std::getenv("HOME");
        prefixes.push_back(tavro_wstring(home ? home : "") + tavro_wstring("/."));
    }
    prefixes.push_back(tavro_wstring(ETC_PREFIX));

    for (const tavro_wstring& prefix : prefixes)
    {
        std::unique_ptr<TextFile> file = OpenCandidate(prefix + in_fileName);
        if (file)
        {
            return file;
        }
    }
    return nullptr;
}

bool IniFileConfigurationReader::LoadConfiguration(SectionMap& io_sections,
                                                   const tavro_wstring& in_directory,
                                                   const tavro_wstring& in_fileName,
                                                   const tavro_wstring* in_sectionFilter)
{
    return LoadFile(OpenIniFile(in_directory, in_fileName), io_sections, in_sectionFilter);
}

bool IniFileConfigurationReader::LoadFile(std::unique_ptr<TextFile> in_file,
                                          SectionMap& io_sections,
                                          const tavro_wstring* in_sectionFilter) const
{
    std::unique_ptr<TextFile> file = std::move(in_file);
    if (!file)
    {
        return false;
    }
    if (in_sectionFilter)
    {
        const tavro_wstring upperFilter = UpperCased(*in_sectionFilter);
        ParseFile(*file, io_sections, &upperFilter);
    }
    else
    {
        ParseFile(*file, io_sections, nullptr);
    }
    return true;
}

bool IniFileConfigurationReader::LoadConfiguration(ConfigurationMap& out_section,
                                                   const tavro_wstring& in_directory,
                                                   const tavro_wstring& in_fileName,
                                                   const tavro_wstring* in_section,
                                                   bool /* in_unused */)
{
    return LoadSection(OpenIniFile(in_directory, in_fileName), out_section, in_section);
}

bool IniFileConfigurationReader::LoadConfigurationFromPath(ConfigurationMap& out_section,
                                                           const tavro_wstring& in_path,
                                                           const tavro_wstring* in_section)
{
    return LoadSection(OpenCandidate(in_path), out_section, in_section);
}

bool IniFileConfigurationReader::LoadSection(std::unique_ptr<TextFile> in_file,
                                             ConfigurationMap& out_section,
                                             const tavro_wstring* in_section) const
{
    SectionMap sections(tavro_wstring::CaseInsensitiveComparator(out_section.key_comp().GetBehaviour()));
    const tavro_wstring upperSection = UpperCased(in_section ? *in_section : tavro_wstring(""));
    if (!LoadFile(std::move(in_file), sections, &upperSection))
    {
        return false;
    }

    const SectionMap::const_iterator found = sections.find(upperSection);
    const tavro_wstring::CaseInsensitiveBehaviour behaviour =
        (sections.end() == found) ? tavro_wstring::CI_BEHAVIOUR_DEFAULT : found->second.key_comp().GetBehaviour();
    ConfigurationMap result{tavro_wstring::CaseInsensitiveComparator(behaviour)};
    if (sections.end() != found)
    {
        result.insert(found->second.begin(), found->second.end());
    }
    out_section.swap(result);
    return true;
}

void IniFileConfigurationReader::ParseFile(TextFile& in_file,
                                           SectionMap& io_sections,
                                           const tavro_wstring* in_upperFilter) const
{
    tavro_wstring currentSection("");
    uint32_t lineNumber = 0;
    std::string line;
    bool failed = false;
    try
    {
        while (in_file.ReadLine(line))
        {
            ++lineNumber;
            TAVRO_TRACE(3, "Line=\"%s\"", RedactLineForTrace(line).c_str());
            ParseLine(line, currentSection, io_sections, in_upperFilter);
        }
    }
    catch (const MalformedLine&)
    {
        failed = true;
    }
    catch (const ErrorException&)
    {
        failed = true;
    }
    catch (const std::exception&)
    {
        failed = true;
    }
    if (failed)
    {
        // The name is the full path of the candidate that opened.
        const tavro_wstring fileName = in_file.GetName();
        in_file.Close();
        ThrowParseError(fileName, lineNumber);
    }
    in_file.Close();
}

void IniFileConfigurationReader::ParseLine(const std::string& in_line,
                                           tavro_wstring& io_currentSection,
                                           SectionMap& io_sections,
                                           const tavro_wstring* in_upperFilter) const
{
    // The comment cut comes first, so "#" and ";" cannot be quoted.
    std::string text = in_line.substr(0, in_line.find_first_of("#;"));
    LTrim(RTrim(text));
    if (text.empty())
    {
        TAVRO_TRACE(3, "Blank line");
        return;
    }

    if ('[' == text.front() && ']' == text.back() && text.size() >= 2)
    {
        io_currentSection = UpperCased(tavro_wstring(text.substr(1, text.size() - 2)));
        TAVRO_TRACE(3, "Section=\"%s\"", ForTrace(io_currentSection).c_str());
        return;
    }

    const size_t eq = text.find('=');
    if (std::string::npos == eq || 0 == eq)
    {
        throw MalformedLine();
    }
    tavro_wstring key(text.substr(0, eq));
    key.Trim();
    tavro_wstring value("");
    if (eq + 1 < text.size())
    {
        value = tavro_wstring(text.substr(eq + 1));
        value.Trim();
    }

    const int32_t length = value.GetLength();
    if (length >= 2 && IsQuote(value.CharAt(0)))
    {
        const tavro_wstring quote = value.Substr(0, 1);
        if (value.Find(quote, 1) != length - 1)
        {
            TAVRO_TRACE(1, "Value incorrectly quoted: %s", RedactedValueForTrace(key, value).c_str());
            throw MalformedLine();
        }
        value = value.Substr(1, length - 2);
    }
    TAVRO_TRACE(3, "Key=\"%s\" Value=\"%s\"", ForTrace(key).c_str(), RedactedValueForTrace(key, value).c_str());

    if (in_upperFilter && !CheckSegmentFilter(io_currentSection, *in_upperFilter, io_sections.key_comp()))
    {
        return;
    }
    StoreValue(io_sections, io_currentSection, std::move(key), value);
}

void IniFileConfigurationReader::StoreValue(SectionMap& io_sections,
                                            const tavro_wstring& in_section,
                                            tavro_wstring in_key,
                                            const tavro_wstring& in_value) const
{
    if (!m_keepKeyCase)
    {
        NameToUpper(in_key);
    }
    const tavro_wstring::CaseInsensitiveComparator outerCompare = io_sections.key_comp();
    ConfigurationMap& section =
        io_sections.try_emplace(in_section, ConfigurationMap(outerCompare)).first->second;
    if (section.empty())
    {
        // A section map that holds nothing yet takes the outer map's case
        // behaviour, whatever it was created with.
        section = ConfigurationMap(outerCompare);
    }
    section.insert_or_assign(std::move(in_key), Variant(in_value));
}

ConfigurationReader::ConfigurationReader(bool in_keepKeyCase) : m_keepKeyCase(in_keepKeyCase)
{
}

bool ConfigurationReader::LoadConfiguration(IniFileConfigurationReader::ConfigurationMap& io_map,
                                            const tavro_wstring& in_directory,
                                            const tavro_wstring& in_fileName,
                                            const tavro_wstring& in_section)
{
    IniFileConfigurationReader reader(m_keepKeyCase);
    return reader.LoadConfiguration(io_map, in_directory, in_fileName, &in_section, false);
}

} // namespace Support
} // namespace Tavro
