// The ini reader: line syntax, sections and filters, key case, the candidate
// places of the file, and the parse error's file name and line number.
#include "Support/Exceptions/ProductException.h"
#include "Support/IniFileConfigurationReader.h"
#include "Support/TextFile.h"

#include "ini_test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>

using namespace Tavro::Support;
using namespace IniTesting;

namespace {

// Runs the ini reader on small files in temporary directories and checks the resulting maps, the
// parse errors and the choice of file. IniReaderTest redirects HOME and loads single sections, and
// two tables feed it good and malformed lines. IniCandidateTest adds a directory to work in and
// marks each copy of a file with an "origin" key, so that the loaded value tells which copy was
// read. HOME and the working directory belong to the whole process, so these tests must not run in
// parallel threads.
typedef IniFileConfigurationReader::ConfigurationMap ConfigurationMap;
// Maps a section name, compared without case, to the entries of that section. The empty name
// stands for the lines before the first header.
typedef IniFileConfigurationReader::SectionMap SectionMap;

// Every test runs with its own empty home directory, so that the user's own
// hidden files never take part.
class IniReaderTest : public ::testing::Test
{
protected:
    IniReaderTest() : m_home(), m_files(), m_homeEnv("HOME", m_home.Path().c_str()) {}

    tavro_wstring Dir() const { return tavro_wstring(m_files.Path()); }

    // Writes cfg.ini with the content and loads one section of it.
    ConfigurationMap LoadSection(const std::string& in_content,
                                 const char* in_section,
                                 bool in_keepKeyCase = false)
    {
        // The file is truncated on each call, so one test can load many contents in turn under the
        // same name.
        WriteFile(m_files / "cfg.ini", in_content);
        ConfigurationMap result;
        IniFileConfigurationReader reader(in_keepKeyCase);
        const tavro_wstring section(in_section ? in_section : "");
        // The result only says that a file was read: a section that is not in it still gives true,
        // with an empty map. A null section selects the lines before the first header, not all
        // sections.
        const bool found =
            reader.LoadConfiguration(result, Dir(), tavro_wstring("cfg.ini"), in_section ? &section : nullptr, false);
        EXPECT_TRUE(found);
        return result;
    }

    // The declaration order matters: m_homeEnv takes its value from m_home and so has to be built
    // after it. On destruction HOME is restored first, and only then are the directories removed.
    TempDir m_home;
    TempDir m_files;
    ScopedEnv m_homeEnv;
};

// Returns nullopt for an absent key, which keeps it apart from a key whose value is empty, as in
// "k=". The lookup uses the map's own comparator and so ignores the case of the key.
std::optional<std::string> Find(const ConfigurationMap& in_map, const char* in_key)
{
    const ConfigurationMap::const_iterator found = in_map.find(tavro_wstring(in_key));
    if (in_map.end() == found)
    {
        return std::nullopt;
    }
    return found->second.GetStringValue();
}

// Returns the keys as they are spelled in the map, in map order. Tests of key case need this,
// since Find matches any spelling.
std::vector<std::string> Keys(const ConfigurationMap& in_map)
{
    std::vector<std::string> keys;
    for (const auto& entry : in_map)
    {
        keys.push_back(Utf8(entry.first));
    }
    return keys;
}

// One file content and one key to look up in it. A content with two facts to check therefore takes
// two rows, as the merged section does for A and C.
struct SyntaxCase
{
    const char* name;
    const char* content;
    const char* section; // null: the lines before the first header
    const char* key;
    const char* expected; // null: the key is absent
};

// Several rows depend on the order of the steps. In k=a"#b" the comment is cut first, which leaves
// a", and as this value does not begin with a quote, the quote stays. In k=' a ' the outer blanks
// are trimmed before the quotes are dropped, so the blanks inside survive. In k=a=b the first =
// splits the line, giving the key K and the value a=b.
const SyntaxCase SYNTAX_CASES[] = {
    {"blanks around key and value", "[Driver]\n \t LogLevel \t =   6  \t\n", "Driver", "LOGLEVEL", "6"},
    {"blanks inside the value kept", "[Driver]\nk = a  b \n", "Driver", "K", "a  b"},
    {"blanks inside the key kept", "[Driver]\nmy key = 1\n", "Driver", "MY KEY", "1"},
    {"double quotes dropped", "[Driver]\nk=\"x\"\n", "Driver", "K", "x"},
    {"single quotes dropped, blanks inside kept", "[Driver]\nk=' a '\n", "Driver", "K", " a "},
    {"the other quote may be inside", "[Driver]\nk='say \"hi\"'\n", "Driver", "K", "say \"hi\""},
    {"two single quotes give empty", "[Driver]\nk=''\n", "Driver", "K", ""},
    {"two double quotes give empty", "[Driver]\nk=\"\"\n", "Driver", "K", ""},
    {"one quote alone stays", "[Driver]\nk='\n", "Driver", "K", "'"},
    {"quote inside an unquoted value stays", "[Driver]\nk=it's\n", "Driver", "K", "it's"},
    {"nothing unescaped inside quotes", "[Driver]\nk='a\\tb'\n", "Driver", "K", "a\\tb"},
    {"= last gives empty", "[Driver]\nk=\n", "Driver", "K", ""},
    {"later = belong to the value", "[Driver]\nk=a=b\n", "Driver", "K", "a=b"},
    {"# starts a comment", "[Driver]\nk=abc # note\n", "Driver", "K", "abc"},
    {"; starts a comment", "[Driver]\nk=abc;def\n", "Driver", "K", "abc"},
    {"comment cut inside quotes too", "[Driver]\nk=a\"#b\"\n", "Driver", "K", "a\""},
    {"a key twice keeps the later value", "[Driver]\nk=1\nk=2\n", "Driver", "K", "2"},
    {"key case does not make a new key", "[Driver]\nKey=1\nKEY=2\nkey=3\n", "Driver", "KEY", "3"},
    {"comments and blank lines skipped", "\n# c\n  ; c\n \t \n[Driver]\n\n# x=1\nk=1\n", "Driver", "K", "1"},
    {"carriage return before line feed trimmed", "[Driver]\r\nk=1\r\n", "Driver", "K", "1"},
    {"last line without line feed", "[Driver]\nk=1", "Driver", "K", "1"},
    {"section names compare without case", "[driver]\nk=1\n", "Driver", "K", "1"},
    {"blanks around the header trimmed", "  [Driver]  \nk=1\n", "Driver", "K", "1"},
    {"blanks inside the brackets kept", "[ Driver ]\nk=1\n", "Driver", "K", nullptr},
    {"only the asked section kept", "[Other]\nk=1\n[Driver]\nj=2\n", "Driver", "K", nullptr},
    {"a section given twice is merged", "[Driver]\na=1\n[Other]\nb=2\n[DRIVER]\nc=3\n", "Driver", "A", "1"},
    {"merged section keeps its later part", "[Driver]\na=1\n[Other]\nb=2\n[DRIVER]\nc=3\n", "Driver", "C", "3"},
    {"lines before the first header", "k=0\n[Driver]\nk=1\n", nullptr, "K", "0"},
    {"pre-header section is not a named one", "k=0\n[Driver]\nj=1\n", nullptr, "J", nullptr},
    {"empty brackets name the pre-header section", "[Driver]\nk=1\n[]\nj=2\n", nullptr, "J", "2"},
    {"a missing section is empty", "[Driver]\nk=1\n", "Nowhere", "K", nullptr},
};

TEST_F(IniReaderTest, SyntaxTable)
{
    for (const SyntaxCase& c : SYNTAX_CASES)
    {
        SCOPED_TRACE(c.name);
        const ConfigurationMap section = LoadSection(c.content, c.section);
        const std::optional<std::string> value = Find(section, c.key);
        if (c.expected)
        {
            // The check has to be fatal because the next line dereferences the optional. It also
            // ends the loop, so later rows are not tried after such a failure.
            ASSERT_TRUE(value.has_value());
            EXPECT_EQ(c.expected, *value);
        }
        else
        {
            // The message is evaluated only when the expectation fails, and then the optional
            // holds a value, so reading it here is allowed.
            EXPECT_FALSE(value.has_value()) << *value;
        }
    }
}

struct MalformedCase
{
    const char* name;
    const char* content;
    // The line number counts from one and is kept as text, because the error carries it as a
    // string parameter.
    const char* line;
};

const MalformedCase MALFORMED_CASES[] = {
    {"a line without =", "[Driver]\nk=1\nnoequals\n", "3"},
    {"a line beginning with =", "[Driver]\n\n  =value\n", "3"},
    {"comment cut leaves an open quote", "[Driver]\nk = 'a;b'\n", "2"},
    {"a quote that is not closed", "k=\"x\n", "1"},
    {"closing quote not last", "k='x'y\n", "1"},
    {"own quote inside a quoted value", "k='it''s'\n", "1"},
    {"an unclosed header is no header", "[Driver\n", "1"},
    {"errors in other sections count too", "[Other]\nbad line\n[Driver]\nk=1\n", "2"},
};

TEST_F(IniReaderTest, MalformedLinesReportFileAndLine)
{
    for (const MalformedCase& c : MALFORMED_CASES)
    {
        SCOPED_TRACE(c.name);
        WriteFile(m_files / "bad.ini", c.content);
        ConfigurationMap result;
        IniFileConfigurationReader reader(false);
        const tavro_wstring section("Driver");
        try
        {
            reader.LoadConfiguration(result, Dir(), tavro_wstring("bad.ini"), &section, false);
            // Reached only when the load returns normally; without this line a reader that accepts
            // the bad content would pass the test.
            ADD_FAILURE() << "no error raised";
        }
        catch (const ProductException& e)
        {
            EXPECT_EQ(tavro_wstring(L"IniParseError"), e.GetLocalizableDiagnostic().GetMessageKey());
            EXPECT_EQ(SUPPORT_ERROR, e.GetComponentId());
            const std::vector<tavro_wstring>& params = e.GetMessageParams();
            // Must be fatal, since the two lines below index the parameters.
            ASSERT_EQ(2u, params.size());
            // The first parameter is the full path that was opened, not the bare file name given
            // to the call.
            EXPECT_EQ(m_files / "bad.ini", Utf8(params[0]));
            EXPECT_EQ(c.line, Utf8(params[1]));
        }
    }
}

TEST_F(IniReaderTest, ParseErrorKeepsEntriesStoredBefore)
{
    // The fifth line stops the parse. The entries x and y come before it and are stored, while z
    // on line six is not read, so a caller that catches the error holds a partly filled map.
    WriteFile(m_files / "bad.ini", "[A]\nx=1\n[B]\ny=2\nbroken\nz=3\n");
    SectionMap sections;
    IniFileConfigurationReader reader(false);
    EXPECT_THROW(reader.LoadConfiguration(sections, Dir(), tavro_wstring("bad.ini")), ProductException);
    // The size is checked before the lookups because operator[] on the map would add a missing
    // section.
    ASSERT_EQ(2u, sections.size());
    EXPECT_EQ("1", Find(sections[tavro_wstring("A")], "X"));
    EXPECT_EQ("2", Find(sections[tavro_wstring("B")], "Y"));
    EXPECT_FALSE(Find(sections[tavro_wstring("B")], "Z"));
}

TEST_F(IniReaderTest, KeyCaseKeptOrUpperCased)
{
    const char* content = "[Driver]\nLogLevel=6\nmixedCase = x\n";
    // Both loads read the same content, and only the stored spelling of the keys can tell the two
    // settings apart.
    EXPECT_EQ((std::vector<std::string>{"LOGLEVEL", "MIXEDCASE"}), Keys(LoadSection(content, "Driver", false)));
    EXPECT_EQ((std::vector<std::string>{"LogLevel", "mixedCase"}), Keys(LoadSection(content, "Driver", true)));
}

TEST_F(IniReaderTest, MultiSectionLoadAddsAndOverwrites)
{
    WriteFile(m_files / "cfg.ini", "top=0\n[Driver]\nk=1\n[odbc]\nk=2\n");
    SectionMap sections;
    // The map starts with a section that the file lacks and with a value for K that the file also
    // sets. The multi-section load merges into what is there: KEPT survives and "before" becomes
    // "1".
    sections[tavro_wstring("KEPT")][tavro_wstring("old")] = Variant(tavro_wstring("v"));
    sections[tavro_wstring("DRIVER")][tavro_wstring("K")] = Variant(tavro_wstring("before"));
    IniFileConfigurationReader reader(false);
    ASSERT_TRUE(reader.LoadConfiguration(sections, Dir(), tavro_wstring("cfg.ini")));

    std::vector<std::string> names;
    for (const auto& entry : sections)
    {
        names.push_back(Utf8(entry.first));
    }
    // The header [odbc] is stored as ODBC, and the line before the first header adds the section
    // with the empty name.
    EXPECT_EQ((std::vector<std::string>{"", "DRIVER", "KEPT", "ODBC"}), names);
    EXPECT_EQ("0", Find(sections[tavro_wstring("")], "TOP"));
    EXPECT_EQ("1", Find(sections[tavro_wstring("DRIVER")], "K"));
    EXPECT_EQ("2", Find(sections[tavro_wstring("ODBC")], "K"));
    // Entries that were in the map before keep their spelling; the upper-casing applies to the
    // keys read from the file.
    EXPECT_EQ("v", Find(sections[tavro_wstring("KEPT")], "old"));
}

TEST_F(IniReaderTest, MultiSectionFilterKeepsOneSection)
{
    WriteFile(m_files / "cfg.ini", "top=0\n[Driver]\nk=1\n[odbc]\nk=2\n");
    SectionMap sections;
    IniFileConfigurationReader reader(false);
    const tavro_wstring filter("ODBC");
    ASSERT_TRUE(reader.LoadConfiguration(sections, Dir(), tavro_wstring("cfg.ini"), &filter));
    // The filter drops the lines before the first header as well as the other sections, and it
    // matches [odbc] without regard to case.
    ASSERT_EQ(1u, sections.size());
    EXPECT_EQ("2", Find(sections[tavro_wstring("odbc")], "K"));
}

// U+0130 (capital I with dot) equals I only under the Turkish-aware folding.
TEST_F(IniReaderTest, SectionMapsTakeTheCallersCaseBehaviour)
{
    WriteFile(m_files / "cfg.ini", "[Driver]\nTIMEOUT=30\n");
    const tavro_wstring dotted(L"T\u0130MEOUT");
    const tavro_wstring section("Driver");
    IniFileConfigurationReader reader(false);

    // The map is built with the Turkish-aware comparator, and the load has to keep it. If the
    // result came back with a default comparator, the lookup of the dotted key below would miss.
    ConfigurationMap turkish{tavro_wstring::CaseInsensitiveComparator(tavro_wstring::CI_BEHAVIOUR_TURKISH_I)};
    ASSERT_TRUE(reader.LoadConfiguration(turkish, Dir(), tavro_wstring("cfg.ini"), &section, false));
    EXPECT_EQ(tavro_wstring::CI_BEHAVIOUR_TURKISH_I, turkish.key_comp().GetBehaviour());
    EXPECT_NE(turkish.end(), turkish.find(dotted));

    // Same file and same lookup with a default map: the miss proves that the hit above came from
    // the comparator and not from the reader.
    ConfigurationMap plain;
    ASSERT_TRUE(reader.LoadConfiguration(plain, Dir(), tavro_wstring("cfg.ini"), &section, false));
    EXPECT_EQ(plain.end(), plain.find(dotted));

    // A section that is not in the file gives an empty map of the default
    // behaviour, whatever the caller's map had.
    ConfigurationMap missing{tavro_wstring::CaseInsensitiveComparator(tavro_wstring::CI_BEHAVIOUR_TURKISH_I)};
    // The old entry shows that a single-section load replaces the content of the map even when the
    // section is absent, unlike the multi-section load, which merges.
    missing[tavro_wstring("stale")] = Variant(tavro_wstring("x"));
    const tavro_wstring absent("Absent");
    // True, because the file was found and read; the missing section shows only in the empty map.
    ASSERT_TRUE(reader.LoadConfiguration(missing, Dir(), tavro_wstring("cfg.ini"), &absent, false));
    EXPECT_TRUE(missing.empty());
    EXPECT_EQ(tavro_wstring::CI_BEHAVIOUR_DEFAULT, missing.key_comp().GetBehaviour());
}

TEST_F(IniReaderTest, ValuesAreWideStringVariants)
{
    // C3 A9 is the UTF-8 form of U+00E9, so the content of the file must be decoded as UTF-8 to
    // give the single wide character expected below.
    const ConfigurationMap section = LoadSection("[Driver]\nname = caf\xC3\xA9\n", "Driver");
    const ConfigurationMap::const_iterator found = section.find(tavro_wstring("NAME"));
    ASSERT_NE(section.end(), found);
    EXPECT_EQ(Variant::TYPE_WSTRING, found->second.GetValueType());
    EXPECT_EQ(tavro_wstring(L"caf\u00E9"), found->second.GetWStringValue());
}

// Candidate places ----------------------------------------------------------

class IniCandidateTest : public IniReaderTest
{
protected:
    // Origin of the file that was read, from its "origin" key; empty when no
    // file opened.
    std::string LoadOrigin(const std::string& in_directory, const std::string& in_fileName)
    {
        ConfigurationMap result;
        IniFileConfigurationReader reader(false);
        // The null section asks for the lines before the first header, which is where Place writes
        // the key.
        if (!reader.LoadConfiguration(result, tavro_wstring(in_directory), tavro_wstring(in_fileName), nullptr, false))
        {
            return std::string();
        }
        return Find(result, "ORIGIN").value_or("<none>");
    }

    // Writes a file with a single entry that names the place. Parent directories are created as
    // needed, so the path may lead into a new subdirectory.
    void Place(const std::string& in_path, const char* in_origin)
    {
        WriteFile(in_path, std::string("origin=") + in_origin + "\n");
    }

    // Becomes the working directory only in tests that create a ScopedWorkingDirectory on it. That
    // object is local to the test, so the old directory is back before this one is removed.
    TempDir m_work;
};

TEST_F(IniCandidateTest, DirectoryThenHiddenHomeFile)
{
    const std::string name = "ferrow-ini-candidate.ini";
    Place(m_files / name, "dir");
    // In the home directory the file is looked up under its hidden name, with a dot in front.
    Place(m_home / ("." + name), "home");
    Place(m_work / name, "work");
    ScopedWorkingDirectory cwd(m_work.Path());

    EXPECT_EQ("dir", LoadOrigin(m_files.Path(), name));
    // A directory that lacks the file: the home directory, never the working
    // directory.
    TempDir emptyDir;
    EXPECT_EQ("home", LoadOrigin(emptyDir.Path(), name));
    // No directory: the working directory comes first.
    EXPECT_EQ("work", LoadOrigin("", name));
    // "$HOME" skips the first candidate.
    EXPECT_EQ("home", LoadOrigin("$HOME", name));
}

TEST_F(IniCandidateTest, HomeMarkerSkipsWorkingDirectory)
{
    const std::string name = "ferrow-ini-homemarker.ini";
    Place(m_work / name, "work");
    ScopedWorkingDirectory cwd(m_work.Path());
    EXPECT_EQ("work", LoadOrigin("", name));
    // No copy is placed in the home directory, so the marker finds nothing. The expectation before
    // it proves that the working directory's copy could be read.
    EXPECT_EQ("", LoadOrigin("$HOME", name));
}

TEST_F(IniCandidateTest, EtcMarkerReadsOnlyEtc)
{
    struct stat status;
    // The test relies on a real system file because it cannot place its own copy in /etc; where
    // that file is missing it is skipped, not failed.
    if (0 != stat("/etc/os-release", &status))
    {
        GTEST_SKIP() << "no /etc/os-release here";
    }
    // Two decoys with the same name, one in the working directory and one hidden in the home
    // directory. Reading either of them would bring in an ORIGIN key.
    Place(m_work / "os-release", "work");
    Place(m_home / ".os-release", "home");
    ScopedWorkingDirectory cwd(m_work.Path());

    ConfigurationMap result;
    IniFileConfigurationReader reader(false);
    ASSERT_TRUE(reader.LoadConfiguration(result, tavro_wstring("$ETC"), tavro_wstring("os-release"), nullptr, false));
    EXPECT_FALSE(Find(result, "ORIGIN"));
    // os-release has no section headers, so its entries belong to the part before the first
    // header, which the null section selects.
    EXPECT_TRUE(Find(result, "ID"));
    // The same name without the marker finds the working directory's copy.
    EXPECT_EQ("work", LoadOrigin("", "os-release"));
}

TEST_F(IniCandidateTest, FileNameWithDirectoryPartInHome)
{
    // The dot goes in front of the whole relative name: oci/config becomes .oci/config, a plain
    // file in a hidden directory, and not oci/.config.
    Place(m_home / ".oci/config", "home");
    EXPECT_EQ("home", LoadOrigin("$HOME", "oci/config"));
    // The given directory has no oci/config, so the search goes on to the home directory with the
    // same dotted name.
    EXPECT_EQ("home", LoadOrigin(m_files.Path(), "oci/config"));
}

TEST_F(IniCandidateTest, UnsetHomeLooksInTheRootDirectory)
{
    const std::string name = "ferrow-ini-nohome.ini";
    // Overrides the HOME set by the fixture for this test only. As a local object it is destroyed
    // first and hands the fixture's value back before the fixture restores the user's.
    ScopedEnv noHome("HOME", nullptr);
    EXPECT_EQ("", LoadOrigin("$HOME", name));
    Place(m_files / name, "dir");
    // A missing HOME does not affect the first candidate, the file in the given directory.
    EXPECT_EQ("dir", LoadOrigin(m_files.Path(), name));
}

// A directory of the file's name opens like a file but reads nothing but an
// error; it must not hide the later candidates.
TEST_F(IniCandidateTest, DirectoryOfTheFilesNameIsSkipped)
{
    const std::string name = "ferrow-ini-isdir.ini";
    // Occupies the path of the first candidate with a directory, so the search must go on to the
    // hidden file in the home directory.
    std::filesystem::create_directories(m_files / name);
    Place(m_home / ("." + name), "home");
    EXPECT_EQ("home", LoadOrigin(m_files.Path(), name));
}

TEST_F(IniCandidateTest, NoCandidateLeavesTheMapAlone)
{
    ConfigurationMap result;
    result[tavro_wstring("kept")] = Variant(tavro_wstring("yes"));
    IniFileConfigurationReader reader(false);
    // When no candidate can be read, the result is false and the map keeps its entries. That
    // differs from a file without the section, which gives true and empties the map.
    EXPECT_FALSE(reader.LoadConfiguration(
        result, tavro_wstring(m_files.Path()), tavro_wstring("ferrow-ini-nowhere.ini"), nullptr, false));
    EXPECT_EQ("yes", Find(result, "kept"));

    SectionMap sections;
    EXPECT_FALSE(reader.LoadConfiguration(sections, tavro_wstring(m_files.Path()), tavro_wstring("ferrow-ini-nowhere.ini")));
    EXPECT_TRUE(sections.empty());
    // OpenIniFile reports a missing file with an empty pointer, not with an exception, so callers
    // have to test it before use.
    EXPECT_FALSE(reader.OpenIniFile(tavro_wstring(m_files.Path()), tavro_wstring("ferrow-ini-nowhere.ini")));
}

TEST_F(IniCandidateTest, OpenIniFileNamesTheFullPath)
{
    const std::string name = "ferrow-ini-open.ini";
    Place(m_home / ("." + name), "home");
    IniFileConfigurationReader reader(true);
    // The caller owns the opened file, which is closed when the pointer goes out of scope.
    const std::unique_ptr<TextFile> file = reader.OpenIniFile(tavro_wstring(m_files.Path()), tavro_wstring(name));
    ASSERT_TRUE(file);
    // The name is that of the candidate actually opened, with the home directory and the dot,
    // although the call named another directory.
    EXPECT_EQ(m_home / ("." + name), Utf8(file->GetName()));
}

TEST_F(IniReaderTest, ConfigurationReaderLoadsOneSection)
{
    WriteFile(m_files / "product.ini", "[Driver]\nLogLevel=4\n[Other]\nx=1\n");
    ConfigurationMap kept;
    // The constructor argument decides whether the key case is kept. The section name is passed by
    // value here and still matches [Driver] in another case.
    ASSERT_TRUE(ConfigurationReader(true).LoadConfiguration(kept, Dir(), tavro_wstring("product.ini"),
                                                            tavro_wstring("driver")));
    EXPECT_EQ((std::vector<std::string>{"LogLevel"}), Keys(kept));

    ConfigurationMap upper;
    ASSERT_TRUE(ConfigurationReader(false).LoadConfiguration(upper, Dir(), tavro_wstring("product.ini"),
                                                             tavro_wstring("Driver")));
    EXPECT_EQ((std::vector<std::string>{"LOGLEVEL"}), Keys(upper));

    // A missing file gives false, just as with the ini reader itself.
    EXPECT_FALSE(ConfigurationReader(false).LoadConfiguration(upper, Dir(), tavro_wstring("absent.ini"),
                                                              tavro_wstring("Driver")));
}

} // namespace

// File DSNs are read at their path only: a missing one reads nothing, not the
// file of the same name in the home directory.
TEST_F(IniCandidateTest, AnExactPathLoadReadsThatFileOnly)
{
    const std::string name = "ferrow-ini-exact.ini";
    Place(m_home / ("." + name), "home");
    Place(m_work / name, "work");
    ScopedWorkingDirectory cwd(m_work.Path());
    IniFileConfigurationReader reader(false);
    // A pointer to an empty name selects the lines before the first header, as a null pointer does
    // in the last load below.
    const tavro_wstring section("");

    ConfigurationMap result;
    result[tavro_wstring("kept")] = Tavro::Support::Variant(tavro_wstring("1"));
    // Copies exist in the home and working directories, but the exact path does not, so the load
    // must fail and leave the earlier entry in place.
    EXPECT_FALSE(reader.LoadConfigurationFromPath(result, tavro_wstring(m_files / name), &section));
    EXPECT_EQ(std::vector<std::string>{"kept"}, Keys(result));
    // A path that names a directory also counts as no file and gives false.
    EXPECT_FALSE(reader.LoadConfigurationFromPath(result, tavro_wstring(m_files.Path()), &section));
    // The candidate search would have read the home directory's file.
    EXPECT_EQ("home", LoadOrigin(m_files.Path(), name));

    // A relative path is the working directory's.
    EXPECT_TRUE(reader.LoadConfigurationFromPath(result, tavro_wstring(name), &section));
    EXPECT_EQ("work", Find(result, "ORIGIN").value_or("<none>"));
    // Now the exact path exists, and its value replaces "work" from the load before, which shows
    // that the full path is read and not the working directory's copy.
    Place(m_files / name, "dir");
    EXPECT_TRUE(reader.LoadConfigurationFromPath(result, tavro_wstring(m_files / name), nullptr));
    EXPECT_EQ("dir", Find(result, "ORIGIN").value_or("<none>"));
}
