// Static helpers of the product driver, no instances. First half: edition
// answers read from the driver-ID file, the service-discovery mode, the
// coercion of mechanism, transport and SSL into one consistent combination,
// password decryption and the property descriptors of the setting readers.
// Second half: the SQL keyword list, catalog-function patterns, catalog
// names, column remarks, identifier quoting and small text helpers.
#pragma once

#include "driver/Core/DruneEnums.h"

#include "DriverSupport/DSSSLProperties.h"
#include "Support/AutoPtr.h"
#include "Support/tavro_wstring.h"
#include "ThriftExtension/TEEnums.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace Drune {

class DruneSettings;

// Column remarks: catalog, schema, table, column to remark. Filled while
// table schemas are read, drained table by table by the metadata cache.
typedef std::map<Support::tavro_wstring, Support::AutoPtr<Support::tavro_wstring>> DruneColumnRemarks;
typedef std::map<Support::tavro_wstring, Support::AutoPtr<DruneColumnRemarks>> DruneTableRemarks;
typedef std::map<Support::tavro_wstring, Support::AutoPtr<DruneTableRemarks>> DruneSchemaRemarks;
typedef std::map<Support::tavro_wstring, Support::AutoPtr<DruneSchemaRemarks>> DruneColumnRemarkMap;

class DruneUtils
{
public:
    DruneUtils() = delete;

    // Hands the product identity to the driver-support layer: a first call
    // names the driver-ID file, whose driver name tells the edition; the
    // second names the edition's configuration file and variable.
    static void SetProductInfo();

    // Edition answers.
    static uint16_t GetBrandingSpecificDefaultAuthMech();
    static bool GetBrandingSpecificBooleanSetting(const Support::tavro_wstring& in_name, bool& out_value);
    static bool IsOciDriver();
    // Read from the driver-ID file once per process.
    static int32_t GetDefaultStringColumnLengthDefault();
    // This build never emulates temporary tables on its own.
    static bool IsAllowDriverSimulatedTempTable() { return false; }
    static bool IsSuppressServiceDiscoveryMode();
    static bool IsSuppressQLSDServiceDiscovery();
    static bool IsSupportMaprSASL();
    static bool IsSupportOAuthClientCredentialsAuthMechs();

    // Service discovery. An unknown or unsupported mode gives 0 with a
    // warning; nothing is thrown.
    static DruneServiceDiscoveryMode
    ConvertStrToServiceDiscoveryMode(const Support::tavro_wstring& in_text, Support::ILogger& in_log,
                                     Support::tavro_wstring::CaseInsensitiveBehaviour in_behaviour);
    static bool IsSupportServiceDiscoveryMode(int32_t in_mode);
    static void RectifyServiceDiscoveryModeBasedOnDriverBranding(int32_t& io_mode);

    // Coerces an AuthMech 0-13, the transport and SSL into a combination the
    // mechanism supports; DFI always runs HTTP over SSL.
    static void RectifyConnectionSettings(const DruneServerType& in_serverType, DruneAuthMechanism& io_authMech,
                                          ThriftExtension::TETransportMode& io_transport, bool& io_ssl);
    // HDInsight (5 and 6) signs in with user name and password (3).
    static void RemapHDInsightAuthMechs(DruneAuthMechanism& io_authMech);

    // Replaces a non-empty hex text by its decryption; a failure is raised.
    static bool DecryptPassword(std::string& io_text, const std::string& in_key);

    // Descriptors of the setting readers, built once, never copied.
    static const DriverSupport::DSEncryptionProperties& GetEncryptionProps();
    static const DriverSupport::DSUidPwdProperties& GetUidPwdProps();
    static const DriverSupport::DSHttpProxyProperties& GetHttpProxyProps();
    static const DriverSupport::DSSSLProperties& GetSslProps();
    static const DriverSupport::DSUidPwdProperties& GetQlsdUidPwdProps();
    static const DriverSupport::DSSSLProperties& GetQlsdSslProps();

    // The SQL keywords of the back-end Hive version that are neither ODBC
    // reserved words nor type names, sorted and joined with ",".
    static void GetKeywordsString(const DruneSettings& in_settings, std::string& out_keywords);
    // A user's keyword list: items trimmed, empty ones skipped, duplicates
    // and ODBC reserved words removed, sorted and joined with ",".
    static void RemoveODBCReservedWords(std::string& io_list);

    // Escapes the escape text (backslash when null), "_" and "%" so that the
    // filter matches literally.
    static Support::tavro_wstring EscapeCatalogFunctionFilter(const Support::tavro_wstring& in_filter,
                                                              const Support::tavro_wstring& in_escape);
    // The application's pattern with its escape rewritten into the server's
    // backslash; an identifier is matched literally.
    static Support::tavro_wstring GenerateCatalogFunctionFilter(const Support::tavro_wstring& in_pattern,
                                                                const Support::tavro_wstring& in_escape,
                                                                bool in_treatAsIdentifier);
    // A catalog-function pattern match of a UTF-8 name, the case of both
    // ignored as the server ignores it (names fold the same under every
    // locale); in_escape (may be null) as DSIPatternUtilities::LikeCompare
    // takes it.
    static bool IsLikeIgnoringCase(const std::string& in_name, const std::string& in_pattern, const char* in_escape);
    // The catalog text to send for the synthetic catalog "SPARK".
    static void RectifyCatalogName(const Support::tavro_wstring& in_catalog, const std::string& in_fallbackCatalog,
                                   std::string& out_catalog, DruneSettings& in_settings, Support::ILogger& in_log);

    // Whether the name is the synthetic catalog's, letter case ignored.
    static bool IsSyntheticCatalog(const Support::tavro_wstring& in_catalog);

    // "SPARK"."spark_system"."spark_system", each part in any letter case:
    // the driver's system environment table.
    static bool IsSystemEnvironmentTable(const std::string& in_catalog, const std::string& in_schema,
                                         const std::string& in_table);

    // Names the server and the caches hold are UTF-8, whatever the
    // application's encoding.
    static Support::tavro_wstring FromUTF8(const std::string& in_text);

    // A later remark of the same column replaces the earlier; a null map
    // takes nothing. The narrow form's texts are UTF-8.
    static void AddColumnRemark(const Support::tavro_wstring& in_catalog, const Support::tavro_wstring& in_schema,
                                const Support::tavro_wstring& in_table, const Support::tavro_wstring& in_column,
                                const Support::tavro_wstring& in_remark, DruneColumnRemarkMap* io_map);
    static void AddColumnRemark(const std::string& in_catalog, const std::string& in_schema,
                                const std::string& in_table, const std::string& in_column, const std::string& in_remark,
                                DruneColumnRemarkMap* io_map);
    // The remarks of one table, made when absent, for the columns of that
    // table to be added one by one; null for a null map. The names are UTF-8.
    static DruneColumnRemarks* TableColumnRemarks(const std::string& in_catalog, const std::string& in_schema,
                                                  const std::string& in_table, DruneColumnRemarkMap* io_map);
    // A remark of a column of the table, as AddColumnRemark adds it; a null
    // table takes nothing.
    static void AddColumnRemark(const std::string& in_column, const std::string& in_remark,
                                DruneColumnRemarks* io_table);
    // Moves the table's remarks into out_remarks and forgets the table; the
    // names are UTF-8.
    static void RetrieveColumnRemarks(DruneColumnRemarkMap& io_map, const std::string& in_catalog,
                                      const std::string& in_schema, const std::string& in_table,
                                      DruneColumnRemarks& out_remarks);

    // Joins with one separator at the seam unless a side already has it;
    // when both have it, both stay.
    static std::string& Concat(std::string& io_head, const std::string& in_tail, char in_separator);
    // Two lower-case hex digits a byte; empty input leaves out_hex alone.
    static void EncodeToHex(const std::string& in_bytes, std::string& out_hex);
    // Characters found in the map become their two-character replacement
    // (in_end is the map's end); the output is sized once and written in
    // place. Empty input leaves out_text alone.
    static void EscapeCharactersInString(const std::map<char, std::string>& in_replacements,
                                         std::map<char, std::string>::const_iterator in_end, const char* in_data,
                                         size_t in_length, std::string& out_text);
    static void EscapeCharactersInString(const std::map<char, std::string>& in_replacements,
                                         std::map<char, std::string>::const_iterator in_end, const std::string& in_text,
                                         std::string& out_text);
    // Non-empty items between commas, untrimmed, appended (or, with
    // in_prepend, inserted in front in reverse order).
    static void ExtractCommaSeparatedList(const std::string& in_text, std::vector<std::string>& io_items,
                                          bool in_prepend);
    // The next token up to the delimiter or through in_last (inclusive).
    static void NextToken(const char*& io_cursor, const char*& out_tokenStart, unsigned int& out_tokenLength,
                          const char* in_last, char in_delimiter);
    static bool IsEqual(const char* in_a, unsigned int in_aLength, const char* in_b, unsigned int in_bLength);
    // `text`, with each inner backquote doubled so that no name leaves its
    // quoting.
    static void SurroundWithBackQuotes(std::string& io_text);
    // After leading tab, line feed, vertical tab, form feed, carriage return
    // and blanks, in_text starts with the keyword, each character in its
    // upper (in_upper) or lower (in_lower) form; no word boundary is needed.
    // Letters, digits and underscores only: a name that reads the same bare.
    static bool IsPlainIdentifier(const std::string& in_name);
    static bool IsStringBeginsWith(std::string_view in_upper, std::string_view in_lower, const std::string& in_text);
    // Cuts a server error text to "ErrMsgMaxLen" bytes at a character
    // boundary.
    static void RestrictErrMessageLen(std::string& io_message, const DruneSettings& in_settings);
    static bool IsCancelQueryAsynchronously(DruneSettings& in_settings);
};

} // namespace Drune
} // namespace Tavro
