// Reader of ini-style configuration files (the driver configuration file, file
// DSNs, the OCI configuration file) into maps of text keys to Variant values.
#pragma once

#include "Support/Variant.h"
#include "Support/tavro_wstring.h"

#include <map>
#include <memory>
#include <string>

namespace Tavro {
namespace Support {

class TextFile;

// The file is looked for in up to three places, each the prefix followed by
// the file name (which may itself hold a directory part, as in oci/config):
//   1. the given directory and "/" (the file name alone, relative to the
//      working directory, when the directory is empty); skipped when the
//      directory is "$HOME" or "$ETC";
//   2. $HOME followed by "/." (a hidden file in the home directory); skipped
//      when the directory is "$ETC";
//   3. "/etc/".
// The first that opens is read. Syntax, line by line:
//   - "#" or ";" anywhere starts a comment (also inside quotes);
//   - blank lines are skipped;
//   - "[name]" starts a section (names are upper-cased; lines before the first
//     header belong to the section with the empty name);
//   - "key = value", both trimmed; a value between a pair of ' or " loses
//     them, nothing inside is unescaped, and it cannot contain its own quote;
//   - a key given twice keeps the later value.
// Any other line raises ProductException "IniParseError" with the file's path
// and the line number. Values of secret keys (Support/SecretRedaction.h) are
// masked in every trace line the reader writes.
//
// The reader keeps nothing between calls and may be used from any thread.
class IniFileConfigurationReader
{
public:
    // Keys of one section, ordered case-insensitively.
    typedef std::map<tavro_wstring, Variant, tavro_wstring::CaseInsensitiveComparator> ConfigurationMap;
    // Upper-cased section names to their keys. The case behaviour of the
    // outer map's comparator is given to every section map the load creates.
    typedef std::map<tavro_wstring, ConfigurationMap, tavro_wstring::CaseInsensitiveComparator> SectionMap;

    // in_keepKeyCase: true stores keys as written, false upper-cases them.
    explicit IniFileConfigurationReader(bool in_keepKeyCase);
    virtual ~IniFileConfigurationReader();

    // Reads every section (or, with a filter, only the section whose name
    // equals it under the map's case behaviour) into io_sections, adding or
    // overwriting entries. False, with the map untouched, when no candidate
    // file opens. On a parse error the map keeps what was stored before the
    // failing line.
    bool LoadConfiguration(SectionMap& io_sections,
                           const tavro_wstring& in_directory,
                           const tavro_wstring& in_fileName,
                           const tavro_wstring* in_sectionFilter = nullptr);

    // Reads one section (null or empty: the lines before the first header)
    // and, when a file opened, replaces out_section's contents by its keys
    // (an empty map when the file has no such section). in_unused is kept for
    // callers of the older signature and has no effect.
    bool LoadConfiguration(ConfigurationMap& out_section,
                           const tavro_wstring& in_directory,
                           const tavro_wstring& in_fileName,
                           const tavro_wstring* in_section,
                           bool in_unused);

    // The single-section load of the file at exactly this path: no other
    // place is tried, so a file that is missing reads nothing rather than
    // some other file of the same name (file DSNs). A relative path is
    // relative to the working directory.
    bool LoadConfigurationFromPath(ConfigurationMap& out_section,
                                   const tavro_wstring& in_path,
                                   const tavro_wstring* in_section);

    // The first candidate file that opens (see above), or null.
    std::unique_ptr<TextFile> OpenIniFile(const tavro_wstring& in_directory, const tavro_wstring& in_fileName) const;

private:
    // The loads of a file opened already (none: false).
    bool LoadFile(std::unique_ptr<TextFile> in_file, SectionMap& io_sections,
                  const tavro_wstring* in_sectionFilter) const;
    bool LoadSection(std::unique_ptr<TextFile> in_file, ConfigurationMap& out_section,
                     const tavro_wstring* in_section) const;

    void ParseFile(TextFile& in_file, SectionMap& io_sections, const tavro_wstring* in_upperFilter) const;
    void ParseLine(const std::string& in_line,
                   tavro_wstring& io_currentSection,
                   SectionMap& io_sections,
                   const tavro_wstring* in_upperFilter) const;
    void StoreValue(SectionMap& io_sections,
                    const tavro_wstring& in_section,
                    tavro_wstring in_key,
                    const tavro_wstring& in_value) const;

    const bool m_keepKeyCase;
};

// A front that loads one section of an ini file into a caller's map (the
// product reads its own driver-wide settings from the configuration file
// through it).
class ConfigurationReader
{
public:
    // in_keepKeyCase as for IniFileConfigurationReader.
    explicit ConfigurationReader(bool in_keepKeyCase);

    // The single-section load of IniFileConfigurationReader into io_map;
    // true when a file was found.
    bool LoadConfiguration(IniFileConfigurationReader::ConfigurationMap& io_map,
                           const tavro_wstring& in_directory,
                           const tavro_wstring& in_fileName,
                           const tavro_wstring& in_section);

private:
    const bool m_keepKeyCase;
};

} // namespace Support
} // namespace Tavro
