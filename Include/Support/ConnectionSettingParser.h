// The ODBC connection string: key=value pairs separated by ';', values
// optionally in braces with "}}" standing for "}". Parses a string into maps
// and builds the strings SQLDriverConnect and SQLBrowseConnect return.
//
// Keys are case-insensitive and unique: the maps order them with
// tavro_wstring::CaseInsensitiveComparator, and the first occurrence of a key
// in a string wins. A key cannot hold ';' or '=': a pair without '=' is an
// error rather than a key that swallows the next pair.
//
// Values of secret keys (Support/SecretRedaction.h) never reach the trace.
#pragma once

#include "Support/ConnectionSetting.h"
#include "Support/Variant.h"
#include "Support/tavro_wstring.h"

#include <map>

namespace Tavro
{
namespace Support
{
extern const tavro_wstring DRIVER_STR;              // "DRIVER"
extern const tavro_wstring DSN_STR;                 // "DSN"
extern const tavro_wstring KEYVALUE_SEPARATOR_STR;  // "="
extern const tavro_wstring KEYVALUE_TERMINATOR_STR; // ";"

// Key to value, as parsed or as given by the application.
typedef std::map<tavro_wstring, Variant, tavro_wstring::CaseInsensitiveComparator> ConnectionSettingMap;

// Key to the setting a browse connect still needs or has processed.
typedef std::map<tavro_wstring, ConnectionSetting, tavro_wstring::CaseInsensitiveComparator>
    ConnectionSettingInfoMap;
// The same, for maps that hold their settings through pointers.
typedef std::map<tavro_wstring, ConnectionSetting*, tavro_wstring::CaseInsensitiveComparator>
    ConnectionSettingPtrMap;

class ConnectionSettingParser
{
public:
    // Adds every setting of the string to both maps: to out_values the value as
    // meant (braces removed, "}}" made "}"), to out_raw the value as written.
    // A key already in out_values is left alone. Answers whether the first
    // DRIVER or DSN key of the string is DRIVER (false when neither occurs).
    //
    // Raises SupportException QI_ERR_PARSE_CONN_STR ("InvalidConnStr") for a
    // null string, a key without '=', an empty key, a key holding ';' and an
    // unterminated braced value; settings added before the error remain.
    static bool ParseConnectionString(const tavro_wstring& in_connectionString,
                                      ConnectionSettingMap& out_values,
                                      ConnectionSettingMap& out_raw);

    // "key=value;" for each entry in key order, the values' texts as stored
    // (pass the raw map to keep braced values braced). The DRIVER entry (when
    // in_isDriverFirst) or the DSN entry (otherwise) comes first. An empty map
    // gives an empty, non-null string.
    static tavro_wstring BuildConnectionString(const ConnectionSettingMap& in_settings, bool in_isDriverFirst);

    // The SQLBrowseConnect result: per setting in key order, "*" when
    // optional, the key, ":label" when it has a label, "=", then one value as
    // is or several as "{v1,v2}" (none as "{}"), and ";".
    static tavro_wstring BuildConnectionString(const ConnectionSettingInfoMap& in_settings);
    static tavro_wstring BuildConnectionString(const ConnectionSettingPtrMap& in_settings);

    // The value as it must be written in a connection string: every "}"
    // doubled, and the whole in braces when it holds one of the reserved
    // characters []{}(),;?*=!@ or begins with a blank (which the parser
    // would otherwise skip).
    static tavro_wstring FormatAttrValue(const tavro_wstring& in_value);
};
} // namespace Support
} // namespace Tavro
