// The one place that decides whether a setting holds a secret and how a value
// is shown in a log or trace line. Every layer that writes a key/value pair to
// a log or to the trace channel renders the value through RedactForLog, so a
// password, token, client secret, key pass phrase or custom HTTP header value
// never reaches a file on disk.
#pragma once

#include <string>

namespace Tavro
{
namespace Support
{
class tavro_wstring;

// What a secret value is replaced with. A secret that is empty is shown as
// empty: whether a password was given at all is worth seeing in a log.
extern const char* const REDACTED_VALUE; // "****"

// True for keys whose values must not be logged, compared case-insensitively
// (ASCII): the keys of the secret-key list (passwords, encrypted passwords,
// pass phrases, tokens, client secrets, the ZooKeeper credential), those
// keys behind the prefix of a second endpoint ("OAuth_", "QLSD_"), a key
// beginning with "http.header." (custom headers often carry credentials),
// and a server-side property ("SSP_" and a name) whose name looks secret
// (RedactPropertyForLog). Other keys are shown whatever their names hold.
bool IsSecretKey(const char* in_key);
bool IsSecretKey(const std::string& in_key);
bool IsSecretKey(const tavro_wstring& in_key);

// The value as it may appear in a log line: REDACTED_VALUE when the key names
// a secret and the value is not empty, the value unchanged otherwise.
std::string RedactForLog(const std::string& in_key, const std::string& in_value);
// A server-side property's value: its name is the server's, so a name
// holding PWD, PASSWORD, SECRET, TOKEN, PASS_PHRASE, KEY or CREDENTIAL hides it.
std::string RedactPropertyForLog(const std::string& in_name, const std::string& in_value);
// For literals and C strings; a null value reads as empty text.
std::string RedactForLog(const char* in_key, const char* in_value);
tavro_wstring RedactForLog(const tavro_wstring& in_key, const tavro_wstring& in_value);
// A statement as it may appear in a log line. A SET statement ("SET", any
// case, after blanks, then "key=value") whose key is secret-named, by the
// rule of the server-side properties or as one of our own secret keys, keeps
// its key and "=" and shows REDACTED_VALUE for the rest of the text: the
// driver itself sends "set fs.s3a.secret.key=..." for an "SSP_" key, and an
// application may send the same. Any other statement is unchanged.
std::string RedactStatementForLog(const std::string& in_statement);
tavro_wstring RedactStatementForLog(const tavro_wstring& in_statement);
} // namespace Support
} // namespace Tavro
