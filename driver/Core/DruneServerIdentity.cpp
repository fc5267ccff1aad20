// After the session is open: the server's name and version, its
// configuration rows, and the connection properties SQLGetInfo answers that
// depend on them.
#include "driver/Core/DruneServerIdentity.h"

#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneCurrentDatabaseManager.h"
#include "driver/Core/DruneEnums.h"
#include "driver/Core/DruneStatement.h"
#include "driver/DataEngine/DruneMetadataCache.h"
#include "driver/DataEngine/DruneSysEnvTable.h"
#include "driver/HiveClient/DruneHiveClientFactory.h"
#include "driver/HiveClient/DruneSessionManager.h"
#include "driver/HiveClient/IDruneHiveClient.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DriverSupport/DSConnectionSettingProperties.h"
#include "DriverSupport/DSConnectionUtils.h"
#include "DriverSupport/DSLogger.h"
#include "Support/CriticalSectionLock.h"
#include "Support/DiagState.h"
#include "Support/ILogger.h"
#include "Support/KeyName.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/NumberCast.h"
#include "Support/SecretRedaction.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sqlext.h>

namespace Tavro {
namespace Drune {

namespace cli = apache::hive::service::cli::thrift;
using Support::AttributeData;
using Support::AutoPtr;
using Support::tavro_wstring;

namespace {

// Works out what kind of server a session reached and turns that into driver settings and ODBC
// connection properties. Configuration rows are scanned one at a time and passed to a rule object,
// which picks out the Hive version, the distribution vendor and the server's Java command and
// writes them straight into the shared settings. Parsed version numbers in those settings then
// decide asynchronous execution and the capability bit masks, so names and versions have to be
// settled before the property methods run. A version that is still 0 there yields the most modest
// set of capabilities. The row scan also records the longest value seen, under a lock, for later
// use of the same table.
const char CLASS_NAME[] = "FOConnection";

// Accepts digits only, so the signs and leading blanks that strtoull would take, as in "-1" or "
// 5", are refused before it is called. On failure out_value keeps its old content.
bool ToUInt32(const std::string& in_text, uint32_t& out_value)
{
    if (in_text.empty() || in_text.find_first_not_of("0123456789") != std::string::npos)
    {
        return false;
    }
    // strtoull reports overflow through errno and does not reset it on success, so a value left by
    // an earlier call would otherwise look like a failure here.
    errno = 0;
    const unsigned long long value = std::strtoull(in_text.c_str(), nullptr, 10);
    // Two limits are checked: errno catches text too long for 64 bits, the comparison catches what
    // fits 64 bits but not 32, such as "4294967296".
    if (0 != errno || value > UINT32_MAX)
    {
        return false;
    }
    out_value = static_cast<uint32_t>(value);
    return true;
}

// The rows are scanned by hand rather than by regular expressions: a server
// answers with hundreds of rows, and searching each key and value for every
// vendor's name cost thousands of instructions a row.

// Whether in_text holds in_word, lower-case ASCII letters, at in_at in any
// case. Or-ing in 0x20 folds exactly the two cases of a letter together.
bool HasWordAt(const std::string& in_text, size_t in_at, std::string_view in_word)
{
    // in_at must not be beyond the end of the text. The subtraction is unsigned and would wrap to
    // a huge number, letting the loop read outside the string. in_at equal to the size is fine and
    // leaves zero characters.
    if (in_text.size() - in_at < in_word.size())
    {
        return false;
    }
    for (size_t i = 0; i < in_word.size(); ++i)
    {
        if ((static_cast<unsigned char>(in_text[in_at + i]) | 0x20) != static_cast<unsigned char>(in_word[i]))
        {
            return false;
        }
    }
    return true;
}

// Case-insensitive substring search; in_word has to be lower-case ASCII letters, as HasWordAt
// requires.
bool ContainsWord(const std::string& in_text, std::string_view in_word)
{
    // The bound is written as a sum because in_text.size() - in_word.size() would wrap for a text
    // shorter than the word. With the sum, such a text simply runs no iteration.
    for (size_t at = 0; at + in_word.size() <= in_text.size(); ++at)
    {
        if (HasWordAt(in_text, at, in_word))
        {
            return true;
        }
    }
    return false;
}

// A vendor's name in a row, in order of precedence. MapR counts only when
// another character follows that is not an 'e', which keeps "MapReduce" out.
struct VendorName
{
    // Must be lower-case ASCII letters, since only the text's side is folded before the
    // comparison.
    std::string_view m_word;
    bool m_needsFollowerOtherThanE;
    const char* m_vendor;
};

// The order matters twice: an entry's index is its bit number in the mask from VendorsNamedIn, and
// FindVendor lets the lowest bit win. Moving an entry therefore changes which vendor is reported
// when a row names several.
constexpr VendorName VENDOR_NAMES[] = {
    {"cloudera", false, "CLOUDERA"},
    {"mapr", true, "MAPR"},
    {"hortonworks", false, "HORTONWORKS"},
    {"datastax", false, "DATASTAX"},
};
// Has to stay at 32 or below, because each vendor takes one bit of a uint32_t.
constexpr size_t VENDOR_COUNT = sizeof(VENDOR_NAMES) / sizeof(VENDOR_NAMES[0]);

// For the "mapr" entry, "mapr-5.2" matches because '-' follows, "MapReduce" fails on its 'e', and
// a text ending in "mapr" fails because nothing follows.
bool NamesVendorAt(const std::string& in_text, size_t in_at, const VendorName& in_name)
{
    if (!HasWordAt(in_text, in_at, in_name.m_word))
    {
        return false;
    }
    const size_t next = in_at + in_name.m_word.size();
    return !in_name.m_needsFollowerOtherThanE ||
           (next < in_text.size() && (static_cast<unsigned char>(in_text[next]) | 0x20) != 'e');
}

// The vendors a text names, one bit each, found in one pass over it.
uint32_t VendorsNamedIn(const std::string& in_text)
{
    uint32_t named = 0;
    for (size_t at = 0; at < in_text.size(); ++at)
    {
        const unsigned char folded = static_cast<unsigned char>(in_text[at]) | 0x20;
        for (size_t v = 0; v < VENDOR_COUNT; ++v)
        {
            // Comparing the first letter inline spares the call for nearly every character;
            // NamesVendorAt then checks the word in full, first letter included.
            if (folded == static_cast<unsigned char>(VENDOR_NAMES[v].m_word[0]) &&
                NamesVendorAt(in_text, at, VENDOR_NAMES[v]))
            {
                named |= 1U << v;
            }
        }
    }
    return named;
}

bool IsAsciiDigit(char in_char)
{
    return in_char >= '0' && in_char <= '9';
}

// The end of the digits from in_at, in_at itself when there are none.
size_t SkipDigits(const std::string& in_text, size_t in_at)
{
    while (in_at < in_text.size() && IsAsciiDigit(in_text[in_at]))
    {
        ++in_at;
    }
    return in_at;
}

// The "M.N" of the last "hive-M.N" in the text (each part as many digits as
// follow), empty when there is none. A match resumes the search after it.
std::string LastHiveVersionIn(const std::string& in_text)
{
    // The search is case-sensitive, unlike the vendor search: "Hive-1.2" is not found.
    static constexpr std::string_view PREFIX = "hive-";
    std::string last;
    size_t at = in_text.find(PREFIX.data(), 0, PREFIX.size());
    while (std::string::npos != at)
    {
        // In "/opt/hive-1.2.1/lib/hive-exec-2.3.jar" the first hit gives "1.2", the third part
        // being left out. The second hit has no digit after "hive-", so it is skipped and "1.2" is
        // the result.
        const size_t major = at + PREFIX.size();
        const size_t dot = SkipDigits(in_text, major);
        const size_t minor = dot + 1;
        // Without a major number followed by a dot, end is set equal to minor, which the next test
        // reads as no match. The same test rejects "hive-1." where the dot is there but no digit
        // follows. The range check on dot comes before the character is read, since the digits may
        // run to the end of the text.
        const size_t end =
            (dot > major && dot < in_text.size() && '.' == in_text[dot]) ? SkipDigits(in_text, minor) : minor;
        if (end > minor)
        {
            last.assign(in_text, major, end - major);
            at = in_text.find(PREFIX.data(), end, PREFIX.size());
        }
        else
        {
            // Moves on by a single character, so a failed hit cannot hide a later one.
            at = in_text.find(PREFIX.data(), at + 1, PREFIX.size());
        }
    }
    return last;
}

// The whole cell of the current row as UTF-8, whatever the encoding of the
// column (wide with "UseUnicodeSqlCharacterTypes"); a NULL reads as empty.
void RetrieveAllDataFromSysEnvTable(DruneSysEnvTable& in_table, Support::SqlData& io_cell, uint16_t in_column,
                                    std::string& out_text)
{
    const int64_t wholeCell = -1;
    in_table.RetrieveData(in_column, &io_cell, 0, wholeCell);
    if (io_cell.IsNull())
    {
        // The caller reuses one string for all rows, so without the clear a NULL cell would show
        // the previous row's text.
        out_text.clear();
        return;
    }
    out_text =
        tavro_wstring(static_cast<const char*>(io_cell.GetBuffer()),
                      Support::tavro_number_cast_throw<int32_t>(io_cell.GetLength(), __func__, __FILE__, __LINE__),
                      io_cell.GetMetadata()->GetEncoding())
            .GetAsUTF8();
}

// M.N (at least M.N) of a parsed version; a major of 0 is below every one.
bool IsAtLeast(uint16_t in_major, uint16_t in_minor, uint16_t in_wantMajor, uint16_t in_wantMinor)
{
    // The minor number counts only when the majors are equal: 2.0 is at least 1.5, while 3.1 is
    // not at least 3.3. The test for 0 makes an undetermined version fail even a wanted 0.x.
    return 0 != in_major && (in_major > in_wantMajor || (in_major == in_wantMajor && in_minor >= in_wantMinor));
}

} // namespace

// Splits at the dots and needs at least two parts, both purely digits. "2.3.0" gives 2, 3 and 0;
// "3" and "3." return false. On false the outputs are untouched, so callers can preload defaults.
// The patch is optional: "2.3.0-x" still returns true with major and minor set, and *io_patch
// keeps its former value.
bool ParseVersionString(const std::string& in_text, Support::ILogger& in_log, uint16_t& io_major, uint16_t& io_minor,
                        uint16_t* io_patch)
{
    if (in_text.empty())
    {
        return false;
    }
    std::vector<std::string> parts;
    for (std::string::size_type start = 0;;)
    {
        const std::string::size_type dot = in_text.find('.', start);
        // At the last part there is no dot and npos is passed as the length, which makes substr
        // take the rest of the text.
        parts.push_back(in_text.substr(start, std::string::npos == dot ? dot : dot - start));
        if (std::string::npos == dot)
        {
            break;
        }
        start = dot + 1;
    }
    uint32_t major = 0;
    uint32_t minor = 0;
    // Both numbers go to locals first, so a good major with a bad minor, as in "2.x", does not
    // leave the outputs half changed.
    if (parts.size() < 2 || !ToUInt32(parts[0], major) || !ToUInt32(parts[1], minor))
    {
        return false;
    }
    io_major = static_cast<uint16_t>(major);
    io_minor = static_cast<uint16_t>(minor);
    if (nullptr == io_patch)
    {
        return true;
    }
    uint32_t patch = 0;
    if (parts.size() > 2 && ToUInt32(parts[2], patch))
    {
        *io_patch = static_cast<uint16_t>(patch);
    }
    else
    {
        in_log.LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, "ParseVersionString",
                        "Failed to extract the hot-fix version from version string %s.", in_text.c_str());
    }
    return true;
}

// Holds references to the log, the settings and the caller's Spark flag, all of which must outlive
// this object. Results are written through them as rows arrive, so a scan that fails midway leaves
// what it had found. For HDInsight the vendor is fixed at once and the rows are not searched for
// one.
DruneSysEnvRowRules::DruneSysEnvRowRules(Support::ILogger& in_log, DruneSettings& io_settings, bool& io_isSpark)
    : m_log(in_log),
      m_settings(io_settings),
      m_isSpark(io_isSpark),
      m_isHiveVersionFound(false),
      m_isVendorFound(io_settings.m_isHDInsight)
{
    if (m_isVendorFound)
    {
        m_settings.m_distributionVendor = "HORTONWORKS";
    }
}

// Takes one row and returns whether further rows are wanted. The version and vendor searches each
// stop at their first success, so the earliest row that matches decides. The
// "system:sun.java.command" row ends the process, after both searches have seen it too; rows that
// come later reach neither search.
bool DruneSysEnvRowRules::Apply(const std::string& in_key, const std::string& in_value)
{
    // The rows hold the session's settings, the server-side properties the
    // driver set among them: a secret-named one is not logged. The redacted
    // text is made only for a log that takes the line.
    if (m_log.GetLogLevel() >= Support::LOG_DEBUG)
    {
        m_log.LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, "SetConnectionPropertiesUsingSysEnvTable", "%s=%s",
                       in_key.c_str(), Support::RedactPropertyForLog(in_key, in_value).c_str());
    }
    if (!m_isHiveVersionFound)
    {
        FindHiveVersion(in_key, in_value);
    }
    if (!m_isVendorFound)
    {
        FindVendor(in_key, in_value);
    }
    if (!Support::IsEqualCI(in_key, "system:sun.java.command"))
    {
        return true;
    }
    if (ContainsWord(in_value, "sharkserver"))
    {
        m_isSpark = true;
    }
    // Stored in upper case, so whoever searches it must use upper-case words. The "sharkserver"
    // test above works on the original text and ignores case.
    m_settings.m_serverJavaCommand = in_value;
    Support::StrToUpper(m_settings.m_serverJavaCommand);
    return false;
}

// A row keyed "spark.sql.hive.version" gives its whole value, for example "2.3.9", and also marks
// the server as Spark. Any other row can only give the "M.N" found in its value, and leaves the
// Spark flag alone.
void DruneSysEnvRowRules::FindHiveVersion(const std::string& in_key, const std::string& in_value)
{
    if ("spark.sql.hive.version" == in_key)
    {
        m_settings.m_hiveVersion = in_value;
        m_isSpark = true;
        m_isHiveVersionFound = true;
        return;
    }
    const std::string last = LastHiveVersionIn(in_value);
    if (!last.empty())
    {
        m_settings.m_hiveVersion = last;
        m_isHiveVersionFound = true;
    }
}

void DruneSysEnvRowRules::FindVendor(const std::string& in_key, const std::string& in_value)
{
    // Key and value are merged before choosing, so precedence holds across both: a key naming mapr
    // (bit 1) with a value naming cloudera (bit 0) gives 3, and CLOUDERA is chosen.
    const uint32_t named = VendorsNamedIn(in_key) | VendorsNamedIn(in_value);
    if (0 == named)
    {
        return;
    }
    // The lowest bit is the vendor that takes precedence.
    size_t first = 0;
    // Ends only because named is not 0, which the early return above ensures.
    while (0 == (named & (1U << first)))
    {
        ++first;
    }
    m_settings.m_distributionVendor = VENDOR_NAMES[first].m_vendor;
    m_log.LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, "SetConnectionPropertiesUsingSysEnvTable",
                   "Distro vendor detected as %s.", m_settings.m_distributionVendor.c_str());
    m_isVendorFound = true;
}

// The server is asked for its name only while the settings hold none; the answer is kept there for
// later calls. The version is returned but not stored, so a version that had to be queried is
// queried again on the next call.
void DruneConnection::GetServerNameAndVersion(bool& out_isSpark, std::string& out_version)
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetServerNameAndVersion");
    if (m_settings.m_serverName.empty())
    {
        Support::AutoPtr<IDruneHiveClient> client = GetClientFactory()->CreateClient(nullptr);
        m_settings.m_serverName = client->GetServerName();
    }
    // The Livy name is replaced by the ordinary Spark one, so the comparison below treats both
    // alike. m_isLivyServer keeps the distinction, also for later calls that find the replaced
    // name already in the settings.
    if (SPARK_LIVY_DBMS_NAME == m_settings.m_serverName)
    {
        m_settings.m_serverName = "Spark SQL";
        m_settings.m_isLivyServer = true;
    }
    out_isSpark = "Spark SQL" == m_settings.m_serverName;
    // A Spark version already known in the settings takes precedence over anything the server
    // reports, and saves the query.
    if (DRUNE_UNKNOWN_VERSION != m_settings.m_sparkVersion)
    {
        out_version = m_settings.m_sparkVersion;
    }
    else if (!m_settings.m_serverVersion.empty() && !m_settings.m_isLivyServer)
    {
        // OpenSession answered it already; Livy's own version is not Spark's,
        // which only its version query gives.
        out_version = m_settings.m_serverVersion;
    }
    else
    {
        Support::AutoPtr<IDruneHiveClient> client = GetClientFactory()->CreateClient(nullptr);
        out_version = client->GetServerVersion();
    }
}

// io_isSpark is only ever raised to true here, so a caller's true survives rows that say nothing
// about Spark. out_hiveVersionFromTable tells whether m_hiveVersion was set by this call.
void DruneConnection::SetConnectionPropertiesUsingSysEnvTable(bool& io_isSpark, bool& out_hiveVersionFromTable,
                                                              bool in_throwIfSetDashVUsed)
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "SetConnectionPropertiesUsingSysEnvTable");
    const int32_t protocol = GetSessionManager()->GetProtocolVersion();
    // A protocol in the Spark range settles the matter without reading a row: V1 means Hive
    // "1.2.1", V2 to V6 mean "2.3.0". On this path the vendor, the Java command and the longest
    // value length stay as they were; MeasureSysEnvValuesOnce can still supply the length later.
    if (protocol >= cli::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V1 &&
        protocol <= cli::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V6)
    {
        m_settings.m_hiveVersion = cli::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V1 == protocol ? "1.2.1" : "2.3.0";
        io_isSpark = true;
        out_hiveVersionFromTable = true;
        return;
    }
    out_hiveVersionFromTable = false;
    DruneSysEnvRowRules rules(*m_log, m_settings, io_isSpark);
    if (in_throwIfSetDashVUsed)
    {
        // Thrown before the scan, so no statement or client is created for it, and
        // out_hiveVersionFromTable is already false.
        TAVROTHROW(
            Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR, tavro_wstring("DruneSetDashVUsedError")));
    }
    ReadSysEnvRows(rules);
    out_hiveVersionFromTable = rules.IsHiveVersionFound();
}

// Scans even if the values were measured before, because the rules need to see the rows
// themselves. The lock keeps it from running alongside a measuring scan.
void DruneConnection::ReadSysEnvRows(DruneSysEnvRowRules& io_rules)
{
    Support::CriticalSectionLock lock(m_sysEnvMeasureLock);
    ScanSysEnvRows(&io_rules);
}

void DruneConnection::MeasureSysEnvValuesOnce()
{
    Support::CriticalSectionLock lock(m_sysEnvMeasureLock);
    // Tested under the lock, so a second thread waits for the first scan and then finds the flag
    // set instead of scanning again. A completed ReadSysEnvRows counts as well.
    if (!m_settings.m_isSysEnvLongestValueKnown)
    {
        ScanSysEnvRows(nullptr);
    }
}

// Expects m_sysEnvMeasureLock to be held, since it reads and later writes the measured length and
// its flag. A null io_rules means that the rows are only measured.
void DruneConnection::ScanSysEnvRows(DruneSysEnvRowRules* io_rules)
{
    // A statement, client and cache of their own, released when the scan
    // ends or fails; the table goes first.
    DruneStatement statement(*this, m_settings);
    const std::string currentCatalog = GetCurrentDatabaseManager()->GetCurrentCatalog();
    DruneMetadataCache cache(*statement.GetClient(), m_settings, *m_log, currentCatalog);
    DruneSysEnvTable table(statement, m_settings, cache, DRUNE_CATALOG, currentCatalog, SYS_ENV_SCHEMA, SYS_ENV_TABLE);
    DSI::IColumns& columns = *table.GetSelectColumns();
    Support::SqlDataFactory& factory = *Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance();
    AutoPtr<Support::SqlData> keyCell = factory.CreateNewSqlData(columns.GetColumn(0)->GetMetadata());
    AutoPtr<Support::SqlData> valueCell = factory.CreateNewSqlData(columns.GetColumn(1)->GetMetadata());
    std::string key;
    std::string value;
    // Starts from the previous maximum, so a repeated scan can raise the length but not lower it.
    uint64_t longest = m_settings.m_sysEnvLongestValueLength;
    // Once the rules have what they need the rest is only measured: the
    // table's value column must hold every value, or sorting or grouping
    // the table fails on the first longer one.
    while (table.Move(DSI::DSI_DIR_NEXT, 0))
    {
        RetrieveAllDataFromSysEnvTable(table, *valueCell, 1, value);
        // Counts UTF-8 bytes, not characters: a value of three two-byte letters counts as 6.
        longest = std::max<uint64_t>(longest, value.size());
        if (nullptr != io_rules)
        {
            RetrieveAllDataFromSysEnvTable(table, *keyCell, 0, key);
            if (!io_rules->Apply(key, value))
            {
                // Clears only the local pointer. From here on the loop reads just the value
                // column, and the caller's rule object keeps its results.
                io_rules = nullptr;
            }
        }
    }
    table.CloseCursor();
    m_settings.m_sysEnvLongestValueLength = longest;
    // Set only after the last row. If the scan throws, length and flag keep their old state and a
    // later measurement tries again.
    m_settings.m_isSysEnvLongestValueKnown = true;
}

// If the text does not parse, the major and minor numbers keep the values they had, and the log
// names the default version instead. The parsed flag is set in either case, so it means that the
// attempt was made, not that it succeeded.
void DruneConnection::ParseHiveVersion()
{
    const bool parsed = ParseVersionString(m_settings.m_hiveVersion, *m_log, m_settings.m_hiveMajorVersion,
                                           m_settings.m_hiveMinorVersion, nullptr);
    m_log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, "ParseHiveVersion",
                    "Driver determines the back-end Hive version to be %s.",
                    parsed ? m_settings.m_hiveVersion.c_str() : DRUNE_DEFAULT_HIVE_VER);
    m_settings.m_isHiveVersionParsed = true;
}

void DruneConnection::SetUInt32Property(DSI::DSIConnPropertyKey in_key, uint32_t in_value)
{
    SetProperty(in_key, AttributeData::MakeNewUInt32AttributeData(in_value));
}

// Builds one mask of target types and reports it for each source type the server can convert from;
// 0 means no conversion from that type. The Hive version class widens both sides. For class 2
// without Unicode types, the mask has VARCHAR, VARBINARY and TIMESTAMP but not DATE; DECIMAL as a
// source gets the mask and DATE gets 0.
void DruneConnection::UpdateSQLtoSQLConversionsConnectionProperties()
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "UpdateSQLtoSQLConversionsConnectionProperties");
    const bool unicode = m_settings.m_useUnicodeSqlCharacterTypes;
    const int32_t versionClass = m_settings.m_hiveVersionClass;
    uint32_t mask = SQL_CVT_NUMERIC | SQL_CVT_DECIMAL | SQL_CVT_INTEGER | SQL_CVT_SMALLINT | SQL_CVT_REAL |
                    SQL_CVT_DOUBLE | SQL_CVT_BIT | SQL_CVT_TINYINT | SQL_CVT_BIGINT;
    // Only one character family is offered, wide or narrow, and the table below gives the other
    // family 0 as a source, so the two stay consistent.
    mask |= unicode ? SQL_CVT_WVARCHAR : SQL_CVT_VARCHAR;
    if (versionClass > 0)
    {
        mask |= SQL_CVT_VARBINARY | SQL_CVT_TIMESTAMP;
    }
    if (versionClass > 2)
    {
        mask |= SQL_CVT_DATE;
    }
    if (4 == versionClass)
    {
        mask |= unicode ? SQL_CVT_WCHAR : SQL_CVT_CHAR;
    }
    // CHAR or WCHAR becomes a source under the same condition that put it into the mask as a
    // target.
    const uint32_t whenClass4 = 4 == versionClass ? mask : 0;
    const std::pair<DSI::DSIConnPropertyKey, uint32_t> values[] = {
        {DSI::DSI_CONN_SUPPORTED_SQL_TINYINT_CONVERSIONS, mask},
        {DSI::DSI_CONN_SUPPORTED_SQL_SMALLINT_CONVERSIONS, mask},
        {DSI::DSI_CONN_SUPPORTED_SQL_INTEGER_CONVERSIONS, mask},
        {DSI::DSI_CONN_SUPPORTED_SQL_BIGINT_CONVERSIONS, mask},
        {DSI::DSI_CONN_SUPPORTED_SQL_REAL_CONVERSIONS, mask},
        {DSI::DSI_CONN_SUPPORTED_SQL_DOUBLE_CONVERSIONS, mask},
        {DSI::DSI_CONN_SUPPORTED_SQL_BIT_CONVERSIONS, mask},
        {DSI::DSI_CONN_SUPPORTED_SQL_WVARCHAR_CONVERSIONS, unicode ? mask : 0},
        {DSI::DSI_CONN_SUPPORTED_SQL_VARCHAR_CONVERSIONS, unicode ? 0 : mask},
        {DSI::DSI_CONN_SUPPORTED_SQL_WCHAR_CONVERSIONS, unicode ? whenClass4 : 0},
        {DSI::DSI_CONN_SUPPORTED_SQL_CHAR_CONVERSIONS, unicode ? 0 : whenClass4},
        {DSI::DSI_CONN_SUPPORTED_SQL_DECIMAL_CONVERSIONS, versionClass >= 2 ? mask : 0},
        {DSI::DSI_CONN_SUPPORTED_SQL_DATE_CONVERSIONS, versionClass >= 3 ? mask : 0},
        {DSI::DSI_CONN_SUPPORTED_SQL_TIMESTAMP_CONVERSIONS, versionClass > 0 ? mask : 0},
        {DSI::DSI_CONN_SUPPORTED_SQL_VARBINARY_CONVERSIONS, versionClass > 0 ? mask : 0},
        {DSI::DSI_CONN_SUPPORTED_SQL_BINARY_CONVERSIONS, 0},
        {DSI::DSI_CONN_SUPPORTED_SQL_GUID_CONVERSIONS, 0},
        {DSI::DSI_CONN_SUPPORTED_SQL_INTERVAL_YEAR_MONTH_CONVERSIONS, 0},
        {DSI::DSI_CONN_SUPPORTED_SQL_INTERVAL_DAY_TIME_CONVERSIONS, 0},
        {DSI::DSI_CONN_SUPPORTED_SQL_LONGVARBINARY_CONVERSIONS, 0},
        {DSI::DSI_CONN_SUPPORTED_SQL_NUMERIC_CONVERSIONS, 0},
        {DSI::DSI_CONN_SUPPORTED_SQL_FLOAT_CONVERSIONS, 0},
        {DSI::DSI_CONN_SUPPORTED_SQL_TIME_CONVERSIONS, 0},
        {DSI::DSI_CONN_SUPPORTED_SQL_LONGVARCHAR_CONVERSIONS, 0},
    };
    for (const auto& value : values)
    {
        SetUInt32Property(value.first, value.second);
    }
}

// Only ever switches asynchronous execution on; each early return leaves m_useAsyncExec and the
// poll interval untouched. The Spark and Hive version numbers must be in the settings by now,
// because they decide the default.
void DruneConnection::EnableDisableAsyncExec(const SettingsMap& in_settings,
                                             const DriverSupport::DSConnectionSettingProperties& in_properties)
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "EnableDisableAsyncExec");
    using DriverSupport::DSConnectionUtils;
    if (DRUNE_SHARK_SERVER2 != m_settings.m_serverType && DRUNE_DFI_SERVER != m_settings.m_serverType)
    {
        return;
    }
    bool enableAsync = false;
    DSConnectionUtils::ReadBooleanSetting(Support::KeyName("EnableAsyncExec"), in_settings, enableAsync, false,
                                          m_log.Get(), in_properties);
    // Spark 1.2 to 1.4 stays synchronous unless EnableAsyncExec asks otherwise. For other Spark
    // versions a missing or false key does not stop it.
    if (!enableAsync && 1 == m_settings.m_sparkMajorVersion && m_settings.m_sparkMinorVersion >= 2 &&
        m_settings.m_sparkMinorVersion <= 4)
    {
        return;
    }
    // Hive before 0.12 is ruled out even when the key asks for it, and 0.12 itself needs the key:
    // 0.11 with it returns here, 0.12 with it goes on. The HDInsight service is exempt from this
    // test.
    if (DRUNE_AM_HDINSIGHT_SERVICE != m_settings.m_authMech && 0 == m_settings.m_hiveMajorVersion &&
        (m_settings.m_hiveMinorVersion < 12 || (12 == m_settings.m_hiveMinorVersion && !enableAsync)))
    {
        return;
    }
    bool forceSync = false;
    DSConnectionUtils::ReadBooleanSetting(Support::KeyName("ForceSynchronousExec"), in_settings, forceSync, false,
                                          m_log.Get(), in_properties);
    // Checked last, so ForceSynchronousExec wins over EnableAsyncExec when both are set.
    if (forceSync)
    {
        return;
    }
    m_settings.m_useAsyncExec = true;
    // Without the key, polls do not pause between status requests.
    uint32_t interval = 0;
    DSConnectionUtils::ReadUInt32Setting(Support::KeyName("AsyncExecPollInterval"), in_settings, interval, false,
                                         m_log.Get(), in_properties);
    m_settings.m_asyncExecPollInterval = static_cast<int32_t>(interval);
}

// Compares the Spark version, not Hive's. While the Spark major version is 0 it answers false for
// every request, which turns off each feature guarded by it.
bool DruneConnection::IsServerVersionAtLeast(uint16_t in_major, uint16_t in_minor) const
{
    return IsAtLeast(m_settings.m_sparkMajorVersion, m_settings.m_sparkMinorVersion, in_major, in_minor);
}

// With native queries off the full function masks apply whatever the protocol; with them on, the
// session must have at least Spark protocol V3.
bool DruneConnection::IsNativeFunctionMaskComplete()
{
    return !m_settings.m_useNativeQuery ||
           GetSessionManager()->GetProtocolVersion() >= cli::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V3;
}

uint32_t DruneConnection::GetFNNUMValueByServerVersion()
{
    if (!IsServerVersionAtLeast(1, 3))
    {
        return 0;
    }
    if (!IsServerVersionAtLeast(1, 4))
    {
        return SQL_FN_NUM_ABS | SQL_FN_NUM_SQRT | SQL_FN_NUM_PI;
    }
    const uint32_t allButCotModTruncate = 0x7FF77F;
    if (!IsServerVersionAtLeast(1, 5))
    {
        return allButCotModTruncate;
    }
    const uint32_t nativeComplete = IsNativeFunctionMaskComplete() ? SQL_FN_NUM_MOD : 0;
    // TRUNCATE is written through the server's FLOOR and CEIL at a place,
    // which keep a DECIMAL exact; they take the place from 3.3 on.
    const uint32_t truncate = IsServerVersionAtLeast(3, 3) ? SQL_FN_NUM_TRUNCATE : 0;
    // For 3.3 with native queries off this is 0x7FF77F | 0x800 | 0x800000 = 0xFFFF7F, leaving only
    // COT out of the first 24 bits. With native queries on under an older protocol, MOD is missing
    // too.
    return allButCotModTruncate | nativeComplete | truncate;
}

uint32_t DruneConnection::GetFNSTRValueByServerVersion()
{
    if (!IsServerVersionAtLeast(1, 5))
    {
        return 0;
    }
    // Written in forms of the server's own with ODBC's meaning: REPLACE,
    // SPACE, POSITION and the SQL-92 lengths as well.
    const uint32_t complete = 0x27EFD | SQL_FN_STR_REPLACE | SQL_FN_STR_SPACE | SQL_FN_STR_POSITION |
                              SQL_FN_STR_BIT_LENGTH | SQL_FN_STR_CHAR_LENGTH | SQL_FN_STR_CHARACTER_LENGTH |
                              SQL_FN_STR_OCTET_LENGTH;
    // The smaller mask is a strict subset of the full one: it lacks the functions added by name
    // above and also the bits 0x4204.
    return IsNativeFunctionMaskComplete() ? complete : 0x23CF9;
}

// Publishes what SQLGetInfo will answer, so both the Hive and the Spark version must be parsed
// before it is called. Hive's version governs updatable columns and the cross join, Spark's most
// of the masks.
void DruneConnection::SetConnectionPropertiesAfterConnect()
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "SetConnectionPropertiesAfterConnect");
    const int32_t mech = m_settings.m_authMech;
    if (DRUNE_AM_USER_NAME == mech || DRUNE_AM_USER_NAME_AND_PASSWORD == mech || DRUNE_AM_HDINSIGHT_EMULATOR == mech ||
        DRUNE_AM_HDINSIGHT_SERVICE == mech)
    {
        SetStringConnectionProperty(DSI::DSI_CONN_USER_NAME, m_settings.m_uid.c_str());
    }
    // Only ever turns the setting off, for Hive 0.13 and older; a newer server keeps what was
    // configured.
    if (0 == m_settings.m_hiveMajorVersion && m_settings.m_hiveMinorVersion <= 13)
    {
        m_settings.m_updatableColumns = false;
    }
    const bool from13 = IsServerVersionAtLeast(1, 3);
    const bool from15 = IsServerVersionAtLeast(1, 5);
    const bool from2 = IsServerVersionAtLeast(2, 0);
    uint32_t predicates = 0;
    // Newest version first, because 2.0 also satisfies the older tests. Each step only adds bits:
    // 0x1206 from 1.3, 0x800 more from 1.4, and 0x401 more from 2.0.
    if (from2)
    {
        predicates = 0x1E07;
    }
    else if (IsServerVersionAtLeast(1, 4))
    {
        predicates = 0x1A06;
    }
    else if (from13)
    {
        predicates = 0x1206;
    }
    uint32_t addIntervals = from15 ? 0x1FE : 0x1F0;
    // Intervals to add and intervals to subtract have different conditions for fractions of a
    // second: this flag here, version 3.1 below. On a 1.5 or later base the result is 0x1FE | 0x1
    // = 0x1FF, as the second is already in 0x1FE.
    if (m_settings.m_isSparkLaterThan300)
    {
        addIntervals |= SQL_FN_TSI_FRAC_SECOND | SQL_FN_TSI_SECOND;
    }
    // Differences in nanoseconds are counted from the server's microseconds
    // since the epoch, which it has from 3.1 on.
    const uint32_t fracSecondDiff = IsServerVersionAtLeast(3, 1) ? SQL_FN_TSI_FRAC_SECOND : 0u;
    const uint32_t diffIntervals = (from15 ? 0x1FEu : 0x1F0u) | fracSecondDiff;
    // True from Hive 0.9 on; any nonzero major version qualifies whatever its minor. It adds the
    // single bit 0x2 to the join operators below.
    const bool crossJoin = 0 != m_settings.m_hiveMajorVersion || m_settings.m_hiveMinorVersion >= 9;
    const std::pair<DSI::DSIConnPropertyKey, uint32_t> values[] = {
        {DSI::DSI_CONN_AGGREGATE_FUNCTIONS, from13 ? 0x7Fu : 0u},
        {DSI::DSI_CONN_ALTER_TABLE, IsServerVersionAtLeast(2, 2) ? 0x20u : 0u},
        {DSI::DSI_CONN_CREATE_TABLE, 5},
        {DSI::DSI_CONN_DATETIME_LITERALS, from13 ? 5u : 0u},
        {DSI::DSI_CONN_NUMERIC_FUNCTIONS, GetFNNUMValueByServerVersion()},
        {DSI::DSI_CONN_STRING_FUNCTIONS, GetFNSTRValueByServerVersion()},
        {DSI::DSI_CONN_SUBQUERIES, from2 ? 0x17u : 0u},
        {DSI::DSI_CONN_TIMEDATE_FUNCTIONS, from15 ? (0xA7D74u | SQL_FN_TD_DAYOFWEEK) : 0u},
        {DSI::DSI_CONN_TIMEDATE_ADD_INTERVALS, addIntervals},
        {DSI::DSI_CONN_TIMEDATE_DIFF_INTERVALS, diffIntervals},
        {DSI::DSI_CONN_UNION, IsServerVersionAtLeast(1, 2) ? 2u : 0u},
        {DSI::DSI_CONN_SQL92_DATETIME_FUNCTIONS, from15 ? 5u : 0u},
        {DSI::DSI_CONN_SQL92_NUMERIC_VALUE_FUNCTIONS, 0},
        {DSI::DSI_CONN_SQL92_PREDICATES, predicates},
        {DSI::DSI_CONN_SQL92_RELATIONAL_JOIN_OPERATORS, crossJoin ? 0x15Au : 0x158u},
        {DSI::DSI_CONN_SQL92_ROW_VALUE_CONSTRUCTOR, from13 ? 3u : 0u},
        {DSI::DSI_CONN_SQL92_STRING_FUNCTIONS, (from13 ? 6u : 0u) | (from15 ? 8u : 0u)},
        {DSI::DSI_CONN_SQL92_VALUE_EXPRESSIONS, from13 ? 2u : 0u},
    };
    for (const auto& value : values)
    {
        SetUInt32Property(value.first, value.second);
    }
    // With native queries these answers turn conservative: no row counts or selects are claimed
    // for batches and parameter arrays.
    if (m_settings.m_useNativeQuery)
    {
        SetStringConnectionProperty(DSI::DSI_CONN_MAX_ROW_SIZE_INCLUDES_LONG, DRUNE_STRING_N);
        SetUInt32Property(DSI::DSI_CONN_BATCH_ROW_COUNT, 0);
        SetUInt32Property(DSI::DSI_CONN_PARAM_ARRAY_ROW_COUNTS, 0);
        SetUInt32Property(DSI::DSI_CONN_PARAM_ARRAY_SELECTS, 0);
    }
    // The same case rule is reported for quoted and unquoted identifiers, so quoting a name does
    // not change how its case is described.
    const uint16_t identifierCase = m_settings.m_mixedCaseIdentifier ? SQL_IC_MIXED : SQL_IC_LOWER;
    SetProperty(DSI::DSI_CONN_IDENTIFIER_CASE, AttributeData::MakeNewUInt16AttributeData(identifierCase));
    SetProperty(DSI::DSI_CONN_QUOTED_IDENTIFIER_CASE, AttributeData::MakeNewUInt16AttributeData(identifierCase));
}

} // namespace Drune
} // namespace Tavro
