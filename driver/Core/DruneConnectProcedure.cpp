// The connect procedure: turns the merged connection-setting map into the
// working settings record, key by key in a fixed order (later steps read
// what earlier ones decided), then connects.
#include "driver/Core/DruneConnection.h"
#include "Support/NameCase.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneCurrentDatabaseManager.h"
#include "driver/Core/DruneEmulationInfoParser.h"
#include "driver/Core/DruneEnums.h"
#include "driver/Core/DruneGivenNames.h"
#include "driver/DataEngine/TemporaryTable/HDFSFileManager.h"
#include "driver/Utils/DruneUtils.h"

#include "DriverSupport/DSComponentId.h"
#include "DriverSupport/DSConnectionSettingProperties.h"
#include "DriverSupport/DSConnectionUtils.h"
#include "DriverSupport/DSLogger.h"
#include "DriverSupport/DSLoggerFactory.h"
#include "DriverSupport/DSODBCSemantics.h"
#include "DriverSupport/DSStringUtils.h"
#include "ThriftExtension/TEConnectionUtils.h"
#include "ThriftExtension/TEUtils.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/DiagState.h"
#include "Support/IWarningListener.h"
#include "Support/KeyName.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/Security/KerberosInterfaces.h"
#include "Tools/trace.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <sstream>
#include <string>
#include <strings.h>
#include <vector>

namespace Tavro {
namespace Drune {

using DriverSupport::DSConnectionSettingProperties;
using DriverSupport::DSConnectionUtils;
using Support::tavro_wstring;
using ThriftExtension::TEConnectionUtils;
typedef DSI::DSIConnSettingRequestMap SettingsMap;

namespace {

// Log lines carry this text as the class name, although the class is DruneConnection: search the
// logs for this spelling.
const char CLASS_NAME[] = "FOConnection";
const char FUNCTION[] = "HandleConnect";

// The password anonymous sign-in (AuthMech 2) sends unless the driver-wide
// configuration names another.
const char DEFAULT_ANONYMOUS_PWD[] = "guestpass";

typedef DruneConnection::ConnectValues ConnectValues;

// A thin view over one request's settings. It holds references and plain pointers and owns
// nothing, so the map, the properties, the logger and the given names must outlive it. The
// optional reads return whether the key was read; callers put the default in the output variable
// beforehand and often ignore the result.
struct Reader
{
    const SettingsMap& map;
    const DSConnectionSettingProperties& props;
    Support::ILogger* log;
    // Which keys the sources may give; null when not known.
    const DruneGivenNames* given = nullptr;

    // False when no source gives the key and no debug line would show the
    // read: an optional read would find nothing. Checked before the key's
    // wide name is even looked up.
    bool MayFind(const char* in_key) const
    {
        return nullptr == given || given->MayGive(in_key) || DSConnectionUtils::AreReadsLogged(log);
    }
    // When MayFind says no, the && stops before the key's wide name is built and out_value keeps
    // what the caller put there. The other typed reads work the same way.
    bool Bool(const char* in_key, bool& out_value) const
    {
        return MayFind(in_key) &&
               DSConnectionUtils::ReadBooleanSetting(Support::KeyName(in_key), map, out_value, false, log, props);
    }
    // A required key skips the MayFind shortcut: the read itself has to run so that it can deal
    // with a missing key.
    bool Text(const char* in_key, std::string& out_value, bool in_required = false) const
    {
        return (in_required || MayFind(in_key)) &&
               DSConnectionUtils::ReadUTF8StringSetting(Support::KeyName(in_key), map, out_value, in_required, log,
                                                        props);
    }
    bool Int32(const char* in_key, int32_t& out_value) const
    {
        return MayFind(in_key) &&
               DSConnectionUtils::ReadInt32Setting(Support::KeyName(in_key), map, out_value, false, log, props);
    }
    bool UInt16(const char* in_key, uint16_t& out_value) const
    {
        return MayFind(in_key) &&
               DSConnectionUtils::ReadUInt16Setting(Support::KeyName(in_key), map, out_value, false, log, props);
    }
    bool UInt32(const char* in_key, uint32_t& out_value) const
    {
        return MayFind(in_key) &&
               DSConnectionUtils::ReadUInt32Setting(Support::KeyName(in_key), map, out_value, false, log, props);
    }
    bool UInt64(const char* in_key, uint64_t& out_value) const
    {
        return MayFind(in_key) &&
               DSConnectionUtils::ReadUInt64Setting(Support::KeyName(in_key), map, out_value, false, log, props);
    }
    bool Double(const char* in_key, double& out_value) const
    {
        return MayFind(in_key) &&
               DSConnectionUtils::ReadDouble64Setting(Support::KeyName(in_key), map, out_value, false, log, props);
    }
    bool WideText(const char* in_key, tavro_wstring& out_value) const
    {
        return MayFind(in_key) &&
               DSConnectionUtils::ReadSetting(Support::KeyName(in_key), map, out_value, log, false, props);
    }
    // Goes to the settings reader on each call, without the MayFind check, for required and
    // optional ports alike. io_port holds the caller's default beforehand, for example 443 for the
    // DFI server.
    bool Port(uint16_t& io_port, bool in_required) const
    {
        return DSConnectionUtils::ReadPort(map, io_port, in_required, log, props, Support::KeyName("Port"));
    }
    // Presence is tested by reading the key as text and dropping the value, so no number or
    // boolean has to parse.
    bool Has(const char* in_key) const
    {
        tavro_wstring value;
        return WideText(in_key, value);
    }
};

// Callers count on this not returning: WireNegotiate, for one, uses its pointer right after the
// null check that calls it. The argument is a message key, not the text shown to the user.
void ThrowDrune(const char* in_key)
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR, tavro_wstring(in_key)));
}

// The same with one parameter for the message, usually the value that was refused.
void ThrowDrune(const char* in_key, const std::string& in_parameter)
{
    std::vector<tavro_wstring> parameters(1, tavro_wstring(in_parameter));
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR, tavro_wstring(in_key), parameters));
}

// A key that takes one of a few numbers, from in_first to in_last. Absent or
// empty, it changes nothing; any other value is refused with a message that
// names the key, the value and the accepted values, rather than connecting
// in a way the user did not ask for (and timing out far from the cause).
bool ReadChoice(const Reader& in, const std::string& in_key, uint32_t in_first, uint32_t in_last,
                const char* in_accepted, uint32_t& out_value)
{
    // Text is read rather than a number, so that "abc" or "-1" can be refused by name instead of
    // being dropped by a numeric read.
    std::string text;
    if (!in.Text(in_key.c_str(), text))
    {
        return false;
    }
    // The trimmed copy is judged and the given text is kept for the message. So " 2 " is accepted
    // as 2, while " x " is reported with its blanks.
    std::string trimmed = text;
    Support::LTrim(Support::RTrim(trimmed));
    // A blank value counts as absent: out_value is untouched and the caller's default stays.
    if (trimmed.empty())
    {
        return false;
    }
    // Nine digits at most keep the number at 999999999 or below, which fits 32 bits, so std::stoul
    // cannot overflow. Digits only also rules out signs and decimal points.
    const bool isNumber = trimmed.size() <= 9 && std::all_of(trimmed.begin(), trimmed.end(), [](char in_char) {
                              return in_char >= '0' && in_char <= '9';
                          });
    const uint32_t value = isNumber ? static_cast<uint32_t>(std::stoul(trimmed)) : 0;
    // isNumber has to be tested on its own: a text that is no number has value 0, and 0 is a valid
    // choice for ThriftTransport and AuthMech.
    if (!isNumber || value < in_first || value > in_last)
    {
        TAVROTHROW(Support::ErrorException(
            Support::DIAG_GENERAL_ERROR, DriverSupport::DS_ERROR, tavro_wstring("DSInvalidSettingValue"),
            std::vector<tavro_wstring>{tavro_wstring(in_key), tavro_wstring(text), tavro_wstring(in_accepted)}));
    }
    out_value = value;
    return true;
}

// These three texts are shown to users when ReadChoice refuses a value. They are written by hand,
// so a change to the range passed to ReadChoice needs a change here too.
const char* const ACCEPTED_THRIFT_TRANSPORTS = "0 (binary), 1 (SASL) and 2 (HTTP)";
// The range checked for AuthMech ends at DRUNE_AUTH_MECH_COUNT - 1, so a mechanism added to that
// count has to be named here as well.
const char* const ACCEPTED_AUTH_MECHS =
    "0 (no authentication), 1 (Kerberos), 2 (user name), 3 (user name and password), 4 (user name and password "
    "with SSL), 5 and 6 (HDInsight), 7 and 8 (HTTP and HTTPS), 9 and 10 (Kerberos over HTTP and HTTPS), "
    "11 (OAuth 2.0), 12 (SAML 2.0) and 13 (MapR SASL)";
const char* const ACCEPTED_SERVER_TYPES =
    "1 (Shark Server), 2 (Shark Server 2), 3 (Spark Thrift Server) and 4 (DFI server)";

void ReadThriftTransport(const Reader& in, ThriftExtension::TETransportMode& io_mode)
{
    uint32_t value = 0;
    if (ReadChoice(in, "ThriftTransport", 0, 2, ACCEPTED_THRIFT_TRANSPORTS, value))
    {
        // The cast relies on the enumerators having the numbers users type: 0 binary, 1 SASL, 2
        // HTTP. ReadChoice has already held the value within that range.
        io_mode = static_cast<ThriftExtension::TETransportMode>(value);
    }
}

// Without the key the mode is left alone, so the caller's starting value is the default.
// HandleConnect and the settings request share this reader and so agree on the result.
void ReadServiceDiscoveryMode(const Reader& in, int32_t& io_mode)
{
    std::string value;
    if (in.Text("ServiceDiscoveryMode", value))
    {
        in.log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION, "Service discovery mode value read: %s",
                         value.c_str());
        // Names are matched with the driver's case rule, the same one used when settings are
        // logged.
        io_mode = DruneUtils::ConvertStrToServiceDiscoveryMode(
            tavro_wstring(value), *in.log, DriverSupport::DSODBCSemantics::GetCaseInsensitiveBehaviourForDriver());
    }
}

// The prefix picks the key: "" reads AuthMech for the server, "QLSD_" reads QLSD_AuthMech for the
// discovery service. The number wins when given. Only when it is absent or blank is the Auth_Type
// name looked at, and when that does not settle it either, io_mech keeps the caller's default. A
// number out of range throws.
void ReadAuthMech(const Reader& in, int32_t& io_mech, const std::string& in_prefix)
{
    const std::string key = in_prefix + "AuthMech";
    uint32_t value = 0;
    if (ReadChoice(in, key, 0, static_cast<uint32_t>(DRUNE_AUTH_MECH_COUNT - 1), ACCEPTED_AUTH_MECHS, value))
    {
        io_mech = static_cast<int32_t>(value);
        return;
    }
    std::string authType;
    // The names are compared exactly, case included. An unknown name is logged and changes
    // nothing, unlike an unknown number, which is refused.
    if (!in.Text("Auth_Type", authType))
    {
        in.log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION,
                         "%s connection attribute not specified. Using default auth mech.", key.c_str());
    }
    else if ("OAuth_2.0" == authType)
    {
        io_mech = DRUNE_AM_OAUTH;
    }
    else if ("SAML_2.0" == authType)
    {
        io_mech = DRUNE_AM_SAML;
    }
    else
    {
        in.log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION,
                         "Invalid auth type specified %s. Using default auth mech.", authType.c_str());
    }
}

// Appends HTTPPath to what io_path already holds. When joining, it makes sure a slash stands
// between the two: "/" with "/cliservice" gives "/cliservice", and "/a" with "b" gives "/a/b".
// Without joining, the two texts are put together exactly as given, so a prefix has to bring its
// own closing slash.
void ReadHTTPPath(const Reader& in, std::string& io_path, bool in_stripAndJoin)
{
    std::string value;
    in.Text("HTTPPath", value);
    if (in_stripAndJoin && !value.empty())
    {
        // A value made only of blanks and slashes finds no other character, and erasing up to npos
        // leaves it empty. The next test then adds no slash for it.
        value.erase(0, value.find_first_not_of(" \v\n\t\r\f/"));
        // The empty test comes first because back() on an empty string is undefined.
        if (!value.empty() && (io_path.empty() || '/' != io_path.back()))
        {
            io_path += '/';
        }
    }
    io_path += value;
}

// A byte count with an optional unit letter ("10M"), at least 5120 and at
// most the signed 64-bit maximum.
bool ReadByteCount(const Reader& in, const char* in_key, int64_t& io_bytes)
{
    // On false, for an absent key or a text that does not parse, io_bytes is unchanged. A value
    // out of range is not an error: it is moved to the nearer limit, so "100" gives 5120.
    std::string text;
    uint64_t bytes = 0;
    if (!in.Text(in_key, text) ||
        !DriverSupport::DSStringUtils::ParseNumericValueStrWithMiltiplier(text, 1, bytes, nullptr, in.log))
    {
        return false;
    }
    const uint64_t floor = 5120;
    const uint64_t ceiling = static_cast<uint64_t>(INT64_MAX);
    // The limit is applied while the number is still unsigned. Cast first, a value above the
    // signed maximum would turn negative.
    io_bytes = static_cast<int64_t>(bytes < floor ? floor : (bytes > ceiling ? ceiling : bytes));
    return true;
}

// Step 6: the column and statement keys, with the corrections that keep
// them in range.
void ReadColumnAndStatementKeys(const Reader& in, DruneSettings& io)
{
    // Defaults are already in the record when this runs, so an absent key leaves them. The checked
    // numbers go through a local variable first, so that a refused value does not reach the
    // record.
    in.Int32("DefaultStringColumnLength", io.m_defaultStringColumnLength);
    // Read as 32 bits although the field has 16, so that 70000 is seen as too large and not as
    // whatever its low bits give.
    int32_t scale = io.m_decimalColumnScale;
    if (in.Int32("DecimalColumnScale", scale))
    {
        // The scale is a 16-bit field: a value beyond it is a typing slip,
        // not a request for the widest scale. A negative scale would be
        // reported to applications as is.
        if (scale >= 0 && scale <= 38)
        {
            // The cases in numbers: 10 is stored as 10, 50 is held at 38, while 40000 and -1 are
            // ignored and the former scale stays.
            io.m_decimalColumnScale = static_cast<int16_t>(scale);
        }
        else if (scale > 38 && scale <= INT16_MAX)
        {
            io.m_decimalColumnScale = 38;
        }
        else
        {
            in.log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION,
                             "Invalid DecimalColumnScale %d ignored; keeping %d.", scale,
                             static_cast<int>(io.m_decimalColumnScale));
        }
    }
    int32_t binaryLength = io.m_binaryColumnLength;
    // Zero and negative lengths are dropped silently and the former length stays.
    if (in.Int32("BinaryColumnLength", binaryLength) && binaryLength > 0)
    {
        io.m_binaryColumnLength = binaryLength;
    }
    in.Bool("FastSQLPrepare", io.m_fastSQLPrepare);
    in.Bool("ApplyFastSQLPrepareToAllQueries", io.m_applyFastSQLPrepareToAllQueries);
    in.Bool("UseNativeQuery", io.m_useNativeQuery);
    // The same key a second time, as text: the record keeps the words given next to the boolean
    // made from them, which alone could not tell how the key was written.
    in.Text("UseNativeQuery", io.m_useNativeQueryText);
    // Called directly because it passes a second key name, which the Reader's helpers cannot take.
    // That name's spelling is part of the accepted input: changing it would change which settings
    // match.
    DSConnectionUtils::ReadBooleanSetting(Support::KeyName("EnableUniqueColumnName"), in.map,
                                          io.m_enableUniqueColumnName, false, in.log, in.props,
                                          Support::KeyName("EnalbeUniqueColumnName"));
    in.Bool("DisableLimitZero", io.m_disableLimitZero);
    uint16_t idle = io.m_maxNumIdleCxns;
    // A value of 0 is ignored, so the record's limit is not replaced by none.
    if (in.UInt16("MaxNumIdleCxns", idle) && idle > 0)
    {
        io.m_maxNumIdleCxns = idle;
    }
    // Every fetch asks for this many rows, and a server answers a request
    // for none with an empty page: a value of 0 or less would read no rows.
    int32_t rowsPerBlock = io.m_rowsFetchedPerBlock;
    if (in.Int32("RowsFetchedPerBlock", rowsPerBlock))
    {
        if (rowsPerBlock > 0)
        {
            io.m_rowsFetchedPerBlock = rowsPerBlock;
        }
        else
        {
            in.log->LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION,
                               "RowsFetchedPerBlock=%d asks for no rows; keeping %d.", rowsPerBlock,
                               static_cast<int>(io.m_rowsFetchedPerBlock));
        }
    }
    in.Bool("FixUnquotedDefaultSchemaNameInQuery", io.m_fixUnquotedDefaultSchemaName);
    in.UInt16("MaxCommentLen", io.m_maxCommentLen);
    in.UInt32("MetadataCacheLifetime", io.m_metadataCacheLifetime);
}

// The test and fault-emulation keys: read only with the driver-wide switch
// on; with it off their names are collected for the one warning.
bool IsTestKeyAllowed(const Reader& in, DruneSettings& io, const char* in_key)
{
    // With the switch on nothing is collected, and the caller goes on to read the key itself.
    if (io.m_isTestSettingsEnabled)
    {
        return true;
    }
    // Most connects give none of these keys: each is read through every
    // source only when a given name may be it.
    if ((nullptr == in.given || in.given->MayGive(in_key)) && in.Has(in_key))
    {
        // Only the name is noted, not the value. WarnIgnoredTestSettings later joins the names
        // into one line.
        io.m_ignoredTestSettings.insert(in_key);
    }
    return false;
}

// The same keys with the switch off: the names of those present are
// collected for the one warning. Returns the switch.
bool AllowTestKeys(const Reader& in, DruneSettings& io, std::initializer_list<const char*> in_keys)
{
    // Called for its side effect only: with the switch on the loop changes nothing, and with it
    // off it notes each key that is present. The answer is the same for each key, so the switch is
    // returned once at the end.
    for (const char* key : in_keys)
    {
        IsTestKeyAllowed(in, io, key);
    }
    return io.m_isTestSettingsEnabled;
}

// A test setting announcing itself: to the connection log and, with the
// same text, to the trace channel at level 2.
void TestWarning(const Reader& in, const char* in_format, ...) __attribute__((format(printf, 2, 3)));
// Formats the text once and sends it to both outputs. The size is not known beforehand, so a first
// pass measures and a second one writes.
void TestWarning(const Reader& in, const char* in_format, ...)
{
    va_list args;
    va_start(args, in_format);
    // The measuring pass uses up the list it is given, so it gets a copy; reading in_args twice
    // would be undefined.
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, in_format, measure);
    va_end(measure);
    // One byte more than the length for the terminating null. If formatting fails or gives
    // nothing, a buffer of one null byte remains and the text is empty.
    std::vector<char> text(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
    std::vsnprintf(text.data(), text.size(), in_format, args);
    va_end(args);
    // The finished text is passed as an argument to "%s", not as the format: it may contain a
    // percent sign from a setting's value, which must not be read as a directive.
    in.log->LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION, "%s", text.data());
    TAVRO_TRACE(2, "%s::%s: %s", CLASS_NAME, FUNCTION, text.data());
}

void WarnTestKey(const Reader& in, const char* in_key)
{
    TestWarning(in, "WARNING!!! The configuration %s is passed in. It should be use for testing purposes only!!!",
                in_key);
}

// A test switch; when on it announces itself with in_warning, or with the
// general text naming the key.
void ReadTestBool(const Reader& in, DruneSettings& io, const char* in_key, bool& out_value,
                  const char* in_warning = nullptr)
{
    // The order matters: first the switch, which also notes the name when it is off, then the
    // read, then the value. A key given as 0 is stored and stays quiet, as only a test that is on
    // needs announcing.
    if (!IsTestKeyAllowed(in, io, in_key) || !in.Bool(in_key, out_value) || !out_value)
    {
        return;
    }
    if (nullptr == in_warning)
    {
        WarnTestKey(in, in_key);
    }
    else
    {
        TestWarning(in, "%s", in_warning);
    }
}

// A test text key as given; false when the switch is off or the key is
// absent.
bool ReadTestText(const Reader& in, DruneSettings& io, const char* in_key, std::string& out_value)
{
    // The switch is checked first, so with it off the value is not read into out_value at all.
    return IsTestKeyAllowed(in, io, in_key) && in.Text(in_key, out_value);
}

std::string Trimmed(std::string in_text)
{
    // The parameter is a copy, so trimming it in place leaves the caller's text as given.
    Support::RTrim(Support::LTrim(in_text));
    return in_text;
}

// The errors name the value as it was given, blanks included.
void ReadSqlStateEmulation(const Reader& in, DruneSettings& io)
{
    // The two keys go together: once ApiCallForSqlStateEmulation is given, EmulatedSqlState must
    // hold exactly five characters or the connect fails. Without the first key the second has no
    // effect.
    DruneErrorEmulationSettings& emulation = io.m_errorEmulationSettings;
    std::string given;
    if (!ReadTestText(in, io, "ApiCallForSqlStateEmulation", given))
    {
        return;
    }
    emulation.m_apiCallForSqlStateEmulation = Trimmed(given);
    // Reached only when the key was given, so an empty result means a blank value, which is
    // refused.
    if (emulation.m_apiCallForSqlStateEmulation.empty())
    {
        ThrowDrune("DruneInvalidApiCallForSqlStateEmulationError", given);
    }
    // Cleared because the next read leaves the text alone when its key is absent. A five-character
    // call name would otherwise pass as the SQL state.
    given.clear();
    ReadTestText(in, io, "EmulatedSqlState", given);
    emulation.m_emulatedSqlState = Trimmed(given);
    // An SQLSTATE is five characters long, such as "HY000". An absent key gives an empty text and
    // fails here as well.
    if (5 != emulation.m_emulatedSqlState.size())
    {
        ThrowDrune("DruneInvalidEmulatedSqlStateError", given);
    }
}

// A one-shot switch of the record: read as a plain boolean.
void ReadOneShot(const Reader& in, const char* in_key, Support::AtomicFlag& out_flag)
{
    // The settings reader writes to a plain bool, so the flag is copied out and back. Starting
    // from its present value keeps it when the key is absent.
    bool value = out_flag;
    in.Bool(in_key, value);
    out_flag = value;
}

// The keys the emulation reading below may read; with the switch off only
// their names are collected.
const char* const ERROR_EMULATION_KEYS[] = {"EnableErrorEmulation",
                                            "HTTPRetryRespEmulationInfo",
                                            "FetchErrEmulationInfo",
                                            "SuppressReconnect",
                                            "InsertStmtTTransportExceptionAtGetOperationStatus",
                                            "InsertStmtTTransportExceptionAtExecuteStatement",
                                            "UseBlockingExecuteStatementFor1stInsert",
                                            "ConvertDeleteStmtToSelect1",
                                            "EnableTestSetAsyncPkFk",
                                            "EnableTestGetDirectResultsPkFk",
                                            "EnableTestGetOperationStatusOnAsyncPkFk",
                                            "ApiCallForSqlStateEmulation",
                                            "EmulatedSqlState"};

// Runs after ReadResultAndFetchKeys, whose two check keys may already have turned the emulation
// on. With the driver-wide switch off it only notes the names of the keys given. With it on,
// EnableErrorEmulation decides whether the remaining keys are read at all.
void ReadErrorEmulationSettings(const Reader& in, DruneSettings& io)
{
    DruneErrorEmulationSettings& emulation = io.m_errorEmulationSettings;
    if (!io.m_isTestSettingsEnabled)
    {
        // The list stands for the reads below, which are skipped here. A key read below but left
        // out of the list would be ignored without its name being noted.
        for (const char* key : ERROR_EMULATION_KEYS)
        {
            IsTestKeyAllowed(in, io, key);
        }
        return;
    }
    // Given as 0 it also turns off what the two check keys turned on.
    in.Bool("EnableErrorEmulation", emulation.m_enableErrorEmulation);
    // With emulation off the remaining keys are not even read, so none of their tests can start.
    if (!emulation.m_enableErrorEmulation)
    {
        return;
    }
    TestWarning(in, "WARNING: Error emulation feature has been enabled according to the             "
                    "EnableErrorEmulation configuration. Error emulation should only be used for testing             "
                    "purposes.");
    std::string text;
    // The text variable is used for two keys in turn. That is sound because it is used only after
    // a successful read has filled it.
    if (ReadTestText(in, io, "HTTPRetryRespEmulationInfo", text))
    {
        text = Trimmed(text);
        TestWarning(in, "HTTPRetryEmulationInfo: %s", text.c_str());
        ParseHttpRespEmulationInfo(text, emulation.m_httpRespEmulationInfo, *in.log);
    }
    if (ReadTestText(in, io, "FetchErrEmulationInfo", text))
    {
        text = Trimmed(text);
        TestWarning(in, "FetchErrEmulationInfo: %s", text.c_str());
        ParseFetchErrEmulationInfo(text, emulation.m_fetchErrEmulationInfo, *in.log);
        // SuppressReconnect is read only next to an emulated failure: here for a fetch error,
        // below for the two insert exceptions.
        in.Bool("SuppressReconnect", emulation.m_suppressReconnect);
    }
    ReadOneShot(in, "InsertStmtTTransportExceptionAtGetOperationStatus",
                emulation.m_insertStmtTTransportExceptionAtGetOperationStatus);
    ReadOneShot(in, "InsertStmtTTransportExceptionAtExecuteStatement",
                emulation.m_insertStmtTTransportExceptionAtExecuteStatement);
    // Tested on the stored flags, after both reads, so either exception is enough to bring in the
    // keys that shape the insert test.
    if (emulation.m_insertStmtTTransportExceptionAtGetOperationStatus ||
        emulation.m_insertStmtTTransportExceptionAtExecuteStatement)
    {
        in.Bool("SuppressReconnect", emulation.m_suppressReconnect);
        ReadOneShot(in, "UseBlockingExecuteStatementFor1stInsert", emulation.m_useBlockingExecuteStatementFor1stInsert);
    }
    in.Bool("ConvertDeleteStmtToSelect1", emulation.m_convertDeleteStmtToSelect1);
    // Each row pairs a key with the field it sets, as a pointer to member, and with its warning,
    // so a further switch of this kind needs one row and its name in ERROR_EMULATION_KEYS.
    const struct
    {
        const char* key;
        bool DruneErrorEmulationSettings::*field;
        const char* warning;
    } pkFkTests[] = {
        {"EnableTestSetAsyncPkFk", &DruneErrorEmulationSettings::m_enableTestSetAsyncPkFk,
         "WARNING!!! TestSetAsyncPkFk emulation is enabled. This is for testing purposes only!!!"},
        {"EnableTestGetDirectResultsPkFk", &DruneErrorEmulationSettings::m_enableTestGetDirectResultsPkFk,
         "WARNING!!! TestSetGetDirectResultsPkFk emulation is enabled. This is for testing purposes only!!!"},
        {"EnableTestGetOperationStatusOnAsyncPkFk",
         &DruneErrorEmulationSettings::m_enableTestGetOperationStatusOnAsyncPkFk,
         "WARNING!!! TestGetOperationStatusOnAyncPkFk emulation is enabled. This is for testing purposes only!!!"},
    };
    for (const auto& test : pkFkTests)
    {
        // The dot in test.field binds tighter than .*, so this reads the field the row points to.
        // The first half fills it and the second tests it: a key given as 0 gives no warning.
        if (in.Bool(test.key, emulation.*test.field) && emulation.*test.field)
        {
            TestWarning(in, "%s", test.warning);
        }
    }
    // The only step here that throws for itself on a wrong pair of values; the other emulation
    // settings are in the record by then.
    ReadSqlStateEmulation(in, io);
}

// The OAuth 2.0 flow "Auth_Flow" names, when this edition offers it: 0 (the
// access token passed through) always, 1 (client credentials) only where the
// driver-ID file allows it. Any other value is refused with a message that
// names the flow, rather than connecting without the credential the user
// gave for it.
uint32_t ReadOfferedOAuthFlow(const Reader& in)
{
    // Returns 0 or 1 and nothing else; other input throws. The settings request uses the result as
    // an array index, so it depends on this.
    std::string text;
    if (!in.Text("Auth_Flow", text))
    {
        // No key means flow 0, the access token passed through.
        return 0;
    }
    std::string trimmed = text;
    Support::LTrim(Support::RTrim(trimmed));
    const bool isNumber =
        !trimmed.empty() && trimmed.size() <= 9 &&
        std::all_of(trimmed.begin(), trimmed.end(), [](char in_char) { return in_char >= '0' && in_char <= '9'; });
    // UINT32_MAX marks a text that is no number. It cannot come from a real one, which has nine
    // digits at most, and it falls through to the error at the end.
    const uint32_t flow = isNumber ? static_cast<uint32_t>(std::stoul(trimmed)) : UINT32_MAX;
    // A blank value counts as not given, the same as in ReadChoice; "0" and "00" both give 0.
    if (trimmed.empty() || 0 == flow)
    {
        return 0;
    }
    // Both halves must hold. Where the edition does not offer client credentials, flow 1 goes on
    // to the error, which then names that flow.
    if (1 == flow && DruneUtils::IsSupportOAuthClientCredentialsAuthMechs())
    {
        return 1;
    }
    // Flow 1 gets here only when it is not offered; for example "2", "-1" and "abc" are all
    // reported as unknown.
    const char* const name = (1 == flow) ? "client credentials" : "an unknown flow";
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                                       tavro_wstring("DruneOAuthFlowNotOffered"),
                                       std::vector<tavro_wstring>{tavro_wstring(text), tavro_wstring(name)}));
}

// Needs the final authentication mechanism in the record. With OAuth a wrong flow stops the
// connect; with another mechanism the key plays no part in signing in, so a wrong value is only
// logged.
void ReadOAuthFlow(const Reader& in, DruneSettings& io)
{
    // The cast is harmless, as the strict reader returns 0 or 1.
    if (DRUNE_AM_OAUTH == io.m_authMech)
    {
        io.m_oauthFlow = static_cast<int32_t>(ReadOfferedOAuthFlow(in));
        return;
    }
    int32_t flow = io.m_oauthFlow;
    if (!in.Int32("Auth_Flow", flow))
    {
        return;
    }
    if (0 == flow || 1 == flow)
    {
        io.m_oauthFlow = flow;
        return;
    }
    in.log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION, "Invalid Auth_Flow %d ignored; keeping %d.", flow,
                     io.m_oauthFlow);
}

// Splits the time-outs between the settings record and the values that live only for this connect.
// An establishment time-out of 0 means none, and that is also the result for an absent or negative
// key.
void ReadTimeouts(const Reader& in, DruneSettings& io, ConnectValues& out_values)
{
    int32_t establish = 0;
    in.Int32("ConnectionTestTimeout", establish);
    if (establish <= 0)
    {
        in.log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION,
                         "Invalid connection establishment timeout specified %d. Using no timeout instead.", establish);
        establish = 0;
    }
    out_values.establishTimeout = establish;
    // 60 applies when the key is absent. An explicit 0 or less gives 0 for the value used after
    // connecting and leaves the record's own time-out as it was.
    int32_t socketTimeout = 60;
    in.Int32("SocketTimeout", socketTimeout);
    out_values.socketTimeoutAfterConnect = socketTimeout > 0 ? socketTimeout : 0;
    if (socketTimeout > 0)
    {
        io.m_socketTimeout = socketTimeout;
    }
    else if (socketTimeout < 0)
    {
        in.log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION,
                         "Invalid socket timeout specified %d. Using no socket timeout instead.", socketTimeout);
    }
    // Taken last, so that closing a session follows a SocketTimeout given just above.
    io.m_sessionCloseTimeout = io.m_socketTimeout;
}

// A time-out given in seconds, in milliseconds; a value whose product would
// leave the 32-bit range is held at its end.
int32_t SecondsToMilliseconds(int32_t in_seconds)
{
    // Widened before multiplying, as the product may not fit 32 bits. 2147483 seconds give
    // 2147483000 and fit; 2147484 would give 2147484000 and is held at 2147483647.
    const int64_t milliseconds = static_cast<int64_t>(in_seconds) * 1000;
    return static_cast<int32_t>(milliseconds > INT32_MAX ? INT32_MAX
                                                         : (milliseconds < INT32_MIN ? INT32_MIN : milliseconds));
}

// Emulated registrations, which the ZooKeeper discovery serves instead of
// the ensemble's.
void ReadZooKeeperEmulation(const Reader& in, DruneSettings& io)
{
    // AllowTestKeys comes first so that the names of all four keys are noted when the switch is
    // off. The other three keys are read only once the emulation itself is on.
    if (!AllowTestKeys(in, io,
                       {"ZKEnableEmulation", "ZKEmulatedAuthentication", "ZKEmulatedTransportMode", "ZkEmulatedSSL"}) ||
        !in.Bool("ZKEnableEmulation", io.m_zkEnableEmulation) || !io.m_zkEnableEmulation)
    {
        return;
    }
    TestWarning(in, "WARNING!!! ZooKeeper emulation is enabled. This is for testing purposes only!!!");
    in.Text("ZKEmulatedAuthentication", io.m_zkEmulatedAuthentication);
    in.Text("ZKEmulatedTransportMode", io.m_zkEmulatedTransportMode);
    in.Text("ZkEmulatedSSL", io.m_zkEmulatedSSL);
}

// Here Host names the ensemble to ask, not the server to connect to, so it goes into its own field
// and m_host is not set.
void ReadZooKeeperKeys(const Reader& in, DruneSettings& io)
{
    in.Text("Host", io.m_discoveryHosts, true);
    in.Text("ZKNamespace", io.m_zkNamespace, true);
    // ZooKeeper paths are absolute, so "hiveserver2" becomes "/hiveserver2" and an empty namespace
    // becomes "/". The empty test also keeps the index valid.
    if (io.m_zkNamespace.empty() || '/' != io.m_zkNamespace[0])
    {
        in.log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION, "Adding \"/\" before ZooKeeper namespace %s",
                         io.m_zkNamespace.c_str());
        io.m_zkNamespace.insert(0, "/");
    }
    // The key is in seconds and the field in milliseconds. Writing back only after a successful
    // read keeps a default that is not a whole number of seconds from being rounded.
    int32_t seconds = io.m_zkSessionTimeoutMs / 1000;
    if (in.Int32("ZKSessionTimeout", seconds))
    {
        io.m_zkSessionTimeoutMs = SecondsToMilliseconds(seconds);
    }
    in.Text("ZKUriLookupKey", io.m_zkUriLookupKey);
    in.Text("ZKAuthScheme", io.m_zkAuthScheme);
    in.Text("ZKAuthCert", io.m_zkAuthCert);
    in.Bool("EnableZkRoundRobinStrategy", io.m_enableZkRoundRobinStrategy);
    in.Bool("ZKSettingsTakePrecedence", io.m_zkSettingsTakePrecedence);
    in.Bool("ZKForceActivePassiveHA", io.m_zkForceActivePassiveHA);
    ReadZooKeeperEmulation(in, io);
}

// The discovery service has its own address, sign-in and TLS settings, kept apart from those of
// the server connection read later.
void ReadQlsdKeys(const Reader& in, DruneSettings& io)
{
    // Checked before any key is read: an edition without this discovery refuses the mode by name,
    // as it would an unknown one.
    if (DruneUtils::IsSuppressQLSDServiceDiscovery())
    {
        ThrowDrune("DruneUnrecognizedServiceDiscoveryModeError",
                   DRUNE_SERVICE_DISCOVERY_MODE_NAMES[DRUNE_QLSD_SERVICE_DISCOVERY]);
    }
    in.Text("Host", io.m_discoveryHosts, true);
    // The 0 is only a start for the read; without the key the record's own time-out stays.
    int32_t seconds = 0;
    if (in.Int32("QLSDStatusRequestTimeout", seconds))
    {
        io.m_qlsdStatusRequestTimeoutMs = SecondsToMilliseconds(seconds);
    }
    in.Bool("QLSDFollowRedirect", io.m_qlsdFollowRedirect);
    in.Bool("QLSDUseConnectionHost", io.m_qlsdUseConnectionHost);
    ReadAuthMech(in, io.m_qlsdAuthMech, "QLSD_");
    // Discovery signs in with no authentication or with user name and password. Other mechanisms,
    // though valid numbers for ReadAuthMech, are refused here.
    if (DRUNE_AM_USER_NAME_AND_PASSWORD == io.m_qlsdAuthMech)
    {
        DSConnectionUtils::ReadUidPwdConnectionSettings(in.map, io.m_qlsdUidPwdSettings, in.log,
                                                        DruneUtils::GetQlsdUidPwdProps(), in.props);
    }
    else if (DRUNE_AM_NO_AUTHENTICATION != io.m_qlsdAuthMech)
    {
        // Indexing the name table is in range as long as the record's value is a known mechanism,
        // which ReadAuthMech checks for a number it is given.
        ThrowDrune("InvalidAuthMechForQLSD", DRUNE_AUTH_MECH_DISPLAY_NAMES[io.m_qlsdAuthMech].GetAsUTF8());
    }
    DSConnectionUtils::ReadSslConnectionSettings(in.map, io.m_qlsdSslSettings, in.log, DruneUtils::GetQlsdSslProps(),
                                                 false, in.props);
}

// Shared by the DFI branch and WireTransport, so both build the path by the same rules. With no
// prefix, HTTPPath "/cliservice" gives "/cliservice"; with the prefix "/gw/", HTTPPath
// "cliservice" gives "/gw/cliservice".
void ReadHttpCommonKeys(const Reader& in, DruneSettings& io, bool in_prefixGiven)
{
    // Done before HTTPPath is added, so that a request path exists even when no path key is given.
    if (io.m_httpPath.empty())
    {
        io.m_httpPath = "/";
    }
    // A given prefix turns the joining off: the user then decides on the slashes.
    ReadHTTPPath(in, io.m_httpPath, !in_prefixGiven);
    TEConnectionUtils::ExtractCustHTTPHeaders(in.map, io, in.props.m_driverConfigTakePrecedence);
    // The default list is set first and a given HTTPAuthCookies replaces it; the names are not
    // merged.
    io.m_httpAuthCookies = "hive.server2.auth,JSessionID,KNOXSESSIONID";
    in.Text("HTTPAuthCookies", io.m_httpAuthCookies);
    in.Bool("RemoveAuthHeader", io.m_removeAuthHeader);
}

void ReadKerberosKeys(const Reader& in, DruneSettings& io)
{
    in.Text("KrbHostFQDN", io.m_krbHostFQDN);
    // The default service name, set before the read so that a given KrbServiceName replaces it.
    io.m_krbServiceName = "spark";
    in.Text("KrbServiceName", io.m_krbServiceName);
    in.Text("KrbRealm", io.m_krbRealm);
    in.Bool("DelegateKrbCreds", io.m_isDelegateKrbCreds);
    in.Bool("ServicePrincipalCanonicalization", io.m_canonicalizePrincipalFqdn);
    std::string nameCase;
    in.Text("ADUserNameCase", nameCase);
    // The length is checked because the comparison looks at five characters only: "Uppercase"
    // would otherwise match "Upper". Case is ignored, and any other text leaves the record's
    // value.
    if (5 == nameCase.size() && 0 == Support::AsciiCompareNoCaseN(nameCase.c_str(), "Upper", 5))
    {
        io.m_krbADUserNameCase = ThriftExtension::TE_KRB_AD_UPPER_CASE;
    }
    else if (5 == nameCase.size() && 0 == Support::AsciiCompareNoCaseN(nameCase.c_str(), "Lower", 5))
    {
        io.m_krbADUserNameCase = ThriftExtension::TE_KRB_AD_LOWER_CASE;
    }
    // Indexed by the enum value in the log line below, so the order of the names has to follow the
    // enumerators.
    static const char* const CASE_NAMES[] = {"LOWER_CASE", "UPPER_CASE", "UNCHANGED"};
    in.log->LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION, "ADUserNameCase: %s", nameCase.c_str());
    in.log->LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION, "m_krbADUserNameCase: %s",
                    CASE_NAMES[io.m_krbADUserNameCase]);
}

// Runs after the mechanism has been rectified and before the HDInsight mechanisms are remapped,
// which is why those two still have cases of their own. OAuth and SAML have none here:
// WireTransport reads their settings.
void ReadCredentials(const Reader& in, DruneSettings& io)
{
    switch (io.m_authMech)
    {
    case DRUNE_AM_KERBEROS:
        ReadKerberosKeys(in, io);
        break;
    case DRUNE_AM_USER_NAME:
        in.Text("UID", io.m_uid);
        // A user name is optional for this mechanism; an absent or empty UID becomes "anonymous".
        if (io.m_uid.empty())
        {
            io.m_uid = "anonymous";
        }
        // Read from the driver-wide configuration only: a PWD in the connection settings is not
        // used for this mechanism.
        io.m_pwd = DSConnectionUtils::ReadDriverWideOnly("AnonymousPWD", DEFAULT_ANONYMOUS_PWD, in.log);
        break;
    case DRUNE_AM_USER_NAME_AND_PASSWORD:
    case DRUNE_AM_HDINSIGHT_EMULATOR:
    case DRUNE_AM_HDINSIGHT_SERVICE:
        // Required: these three mechanisms cannot go on without a user name. The last argument is
        // the setting's other name, "User ID".
        DSConnectionUtils::ReadUTF8StringSetting(Support::KeyName("UID"), in.map, io.m_uid, true, in.log, in.props,
                                                 tavro_wstring("User ID"));
        // With an encrypted password present, it is decrypted in place, and the plain PWD becomes
        // optional.
        if (in.Text("EncryptedPWD", io.m_pwd))
        {
            DruneUtils::DecryptPassword(io.m_pwd, "EncryptedPWD");
            // Reads into the field that already holds the decrypted password, so a PWD given as
            // well takes its place.
            DSConnectionUtils::ReadUTF8StringSetting(Support::KeyName("PWD"), in.map, io.m_pwd, false, in.log, in.props,
                                                     Support::KeyName("Password"));
        }
        else
        {
            // Without EncryptedPWD the plain password is required. The settings request applies
            // the same rule when it marks PWD as required or optional.
            DSConnectionUtils::ReadUTF8StringSetting(Support::KeyName("PWD"), in.map, io.m_pwd, true, in.log, in.props,
                                                     Support::KeyName("Password"));
        }
        break;
    case DRUNE_AM_MAPR_SASL:
        // Refused here, before any connection is tried, when the edition does not offer it.
        if (!DruneUtils::IsSupportMaprSASL())
        {
            ThrowDrune("MapRSASLNotSupported");
        }
        break;
    default:
        break;
    }
}

// Slowed result-file downloads, emulated for tests of the straggler
// mitigation.
void ReadStragglerEmulationKeys(const Reader& in, DruneSettings& io)
{
    // The first key is the master switch: without it the counts and the sleep time are not read.
    DruneCloudFetchTestSettings& test = io.m_cloudFetchTestSettings;
    if (!AllowTestKeys(in, io,
                       {"EnableStragglerDownloadEmulation", "NumStragglers", "StragglerSleepDuration",
                        "NumEmulationPerStraggler"}))
    {
        return;
    }
    ReadTestBool(in, io, "EnableStragglerDownloadEmulation", test.m_enableStragglerDownloadEmulation);
    if (!test.m_enableStragglerDownloadEmulation)
    {
        return;
    }
    in.UInt32("NumStragglers", test.m_numStragglers);
    uint32_t seconds = 0;
    if (in.UInt32("StragglerSleepDuration", seconds))
    {
        // The largest number of seconds whose product still fits, 4294967, giving 4294967000
        // milliseconds. A larger value is held there instead of wrapping round to a short sleep.
        const uint32_t most = UINT32_MAX / 1000;
        test.m_stragglerSleepDurationMs = (seconds > most ? most : seconds) * 1000;
    }
    in.UInt32("NumEmulationPerStraggler", test.m_numEmulationPerStraggler);
}

// Result-file downloads: read only when Arrow results and their download
// are on.
void ReadResultDownloadKeys(const Reader& in, DruneSettings& io)
{
    in.Bool("EnableAsyncQueryResultDownload", io.m_isDownloadResultFileAsync);
    in.Bool("SslRequiredForResultDownload", io.m_isSslRequiredForQueryResultDownload);
    in.Int32("MaxConsecutiveResultFileDownloadRetries", io.m_maxConsecutiveResultFileDownloadRetries);
    std::string ranges;
    if (in.Text("ResultFileUrlExpiryHttpCodeRanges", ranges))
    {
        in.log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION,
                         "Value read for resultFileUrlExpiryHttpCodeRangesStr: %s", ranges.c_str());
        // The ranges are turned into the record's form here, once per connect, so a download does
        // not have to parse text.
        TEConnectionUtils::ParseHttpStatusRanges(ranges, io.m_resultFileUrlExpiryHttpCodes, *in.log);
    }
    in.Bool("ConsiderAllResultFileDownloadErrorsRetriable", io.m_isConsiderAllResultFileDownloadErrorsRetriable);
    in.Bool("CheckResultFileLinkExpiry", io.m_checkResultFileLinkExpiry);
    in.UInt32("ResultFileLinkExpiryBuffer", io.m_resultFileLinkExpiryBuffer);
    // Kept as the text given, not as a boolean as its name suggests: code using it must interpret
    // the words.
    in.WideText("EnableCloudFetchResultFileSizeCheck", io.m_isEnableCloudFetchResultFileSizeCheck);
    ReadStragglerEmulationKeys(in, io);
}

// For error messages only: a stream writes six significant digits by default, so 1.2345678 shows
// as 1.23457.
std::string NumberText(double in_value)
{
    std::ostringstream text;
    text << in_value;
    return text.str();
}

// Slow downloads are retried once they take longer than the multiplier
// times the quantile's download time, plus the padding.
void ReadStragglerMitigationKeys(const Reader& in, DruneSettings& io)
{
    // The limits are checked only for values that were given, and before the downloads they steer
    // can start. A bad value stops the connect even with the mitigation switched off.
    in.Bool("EnableStragglerDownloadMitigation", io.m_isEnableStragglerDownloadMitigation);
    // Written so that a NaN fails as well.
    if (in.Double("StragglerDownloadMultiplier", io.m_stragglerDownloadMultiplier) &&
        !(io.m_stragglerDownloadMultiplier >= 0))
    {
        ThrowDrune("DruneStragglerDownloadMultiplierNegativeError", NumberText(io.m_stragglerDownloadMultiplier));
    }
    if (in.Double("StragglerDownloadQuantile", io.m_stragglerDownloadQuantile) &&
        !(io.m_stragglerDownloadQuantile >= 0 && io.m_stragglerDownloadQuantile <= 1.0))
    {
        // The quantile is a fraction, so 0.6 is accepted and 60 is refused.
        ThrowDrune("DruneStragglerDownloadQuantileOutOfBoundsError", NumberText(io.m_stragglerDownloadQuantile));
    }
    in.UInt64("StragglerDownloadPadding", io.m_stragglerDownloadPadding);
    in.UInt64("MaximumStragglersPerQuery", io.m_maximumStragglersPerQuery);
    in.Bool("EnableSynchronousDownloadFallback", io.m_isEnableSynchronousDownloadFallback);
    in.Bool("EnableQueryResultLZ4Compression", io.m_isEnableQueryResultLZ4Compression);
}

// Needs the settled server type, as it overrides one key for it, and must run before
// ReadErrorEmulationSettings: its two check keys turn the emulation on, and an explicit
// EnableErrorEmulation=0 must be able to turn it off again.
void ReadResultAndFetchKeys(const Reader& in, DruneSettings& io)
{
    in.Bool("EnableDirectResults", io.m_enableDirectResults);
    if (io.m_enableDirectResults)
    {
        ReadTestBool(in, io, "EnableDirectResultsTesting", io.m_enableDirectResultsTesting);
    }
    // Only "1" and "true" switch it on; "yes" reads as false.
    in.Bool("EnableArrow", io.m_enableArrow);
    // The keys form a chain: download keys count only with downloads on, and downloads only with
    // Arrow on. With Arrow off none of them is read, so a wrong straggler value passes unnoticed.
    if (io.m_enableArrow)
    {
        ReadByteCount(in, "MaxBytesPerFetchRequest", io.m_maxBytesPerFetchReq);
        int64_t expected = 0;
        // The switch is asked first, then the value is read. A text that does not parse leaves the
        // whole check off.
        if (IsTestKeyAllowed(in, io, "ExpectedMaxBytesPerFetchRequest") &&
            ReadByteCount(in, "ExpectedMaxBytesPerFetchRequest", expected))
        {
            // Three fields belong together: the expected value, the mark that it was set, and the
            // emulation switch that makes the check take part. The value is at least 5120, so the
            // cast to unsigned loses nothing.
            io.m_errorEmulationSettings.m_expectedMaxBytesPerFetchRequest = static_cast<uint64_t>(expected);
            io.m_errorEmulationSettings.m_isExpectedMaxBytesPerFetchRequestSet = true;
            io.m_errorEmulationSettings.m_enableErrorEmulation = true;
            WarnTestKey(in, "ExpectedMaxBytesPerFetchRequest");
        }
        in.Bool("ArrowTimestampAsString", io.m_isArrowTimestampAsString);
        in.Bool("EnableQueryResultDownload", io.m_isEnableQueryResultDownload);
        if (io.m_isEnableQueryResultDownload)
        {
            ReadResultDownloadKeys(in, io);
            ReadStragglerMitigationKeys(in, io);
        }
    }
    in.Bool("EnableAsyncQueryCancellation", io.m_isEnableAsyncQueryCancellation);
    // Placed after the read so that it also overrides a key given as 1: this server type does not
    // support it.
    if (DRUNE_SHARK_SERVER == io.m_serverType)
    {
        io.m_isEnableAsyncQueryCancellation = false;
        in.log->LogTrace(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION,
                         "m_isEnableAsyncQueryCancellation is forced to false since it is not supported on HS1.");
    }
    ReadTestBool(in, io, "EnableQueryCancellationTest", io.m_isEnableQueryCancellationTest);
    if (IsTestKeyAllowed(in, io, "QueryCancellationTestMaxDuration"))
    {
        in.Int32("QueryCancellationTestMaxDuration", io.m_queryCancellationTestMaxDuration);
    }
    ReadTestBool(in, io, "FetchPerformanceBaselineTest", io.m_fetchPerformanceBaselineTest,
                 "WARNING!!! Fetch performance baseline test has been enabled. This is for testing purposes only!!!");
    in.Bool("SetEqualsReturnsResults", io.m_isSetEqualsCommandReturnsResults);
    std::string prefixes;
    if (in.Text("NonRowcountQueryPrefixes", prefixes))
    {
        // A given list replaces the default prefixes instead of adding to them, so the old ones
        // are removed first.
        io.m_nonRowcountQueryPrefixes.clear();
        DruneUtils::ExtractCommaSeparatedList(prefixes, io.m_nonRowcountQueryPrefixes, true);
    }
    in.Bool("AutoReconnect", io.m_autoReconnect);
    in.Bool("ReexecuteInsertAfterReconnect", io.m_reexecuteInsertAfterReconnect);
    in.Bool("ExecWithSameOpHdlAfterReconnect", io.m_execWithSameOpHdlAfterReconnect);
    in.Bool("ThrowOnUnsupportedPkFkRestriction", io.m_throwOnPKFKRestriction);
    bool maxProtocol = false;
    // Read into a local and acted on only when true: a key given as 0 does not clear anything.
    if (IsTestKeyAllowed(in, io, "TestOpenSessionReqMaxClientProtocolVer") &&
        in.Bool("TestOpenSessionReqMaxClientProtocolVer", maxProtocol) && maxProtocol)
    {
        io.m_errorEmulationSettings.m_testOpenSessionReqMaxClientProtocolVer = true;
        io.m_errorEmulationSettings.m_enableErrorEmulation = true;
        TestWarning(in, "WARNING!!! The configuration %s is enabled. It should be use for testing purposes only!!!",
                    "TestOpenSessionReqMaxClientProtocolVer");
    }
}


// Browser sign-in: only over TLS unless the test settings allow it.
void WireSaml(const Reader& in, DruneSettings& io)
{
    // Read before the TLS check, because the test setting that allows a connection without TLS
    // comes from this call.
    TEConnectionUtils::ReadSAMLSettings(in.map, io, in.props, true, HIVE_NON_IDEMPOTEN_API_CALL_NAMES, *in.log);
    if (DRUNE_AM_SAML == io.m_authMech && !io.m_isSSL && !io.m_samlSettings.m_testingAllowNonSsl)
    {
        ThrowDrune("DruneSAMLWithoutSSL");
    }
    io.m_httpAuthType = ThriftExtension::TE_HTTP_AUTH_TOKEN;
    io.m_tokenAuthMode = 1;
    io.m_tokenAuthFlow = 0;
    // Retries are part of this sign-in, so they are turned on here rather than left to a key.
    io.m_httpSettings.m_enableHttpApiRetry = true;
    TEConnectionUtils::ReadHttpApiRetrySettings(in.map, io, in.props, *in.log, VALID_HIVE_API_CALL_NAMES,
                                                VALID_HIVE_API_CALL_NAMES);
    // Assigned after the retry settings are read, so it replaces the list: only 401, the status
    // for a missing or expired sign-in, is retried.
    io.m_httpSettings.m_retriableHttpStatusCodes = {401};
    TEConnectionUtils::ReadHttpApiRetryEmulationTestSettings(in.map, io, in.props, VALID_HIVE_API_CALL_NAMES,
                                                             VALID_HIVE_API_CALL_NAMES, in.log);
}

// Negotiate over HTTP needs the credentials the connection was made with;
// delegation is asked for on a context of the credentials' own principal.
void WireNegotiate(DruneSettings& io, Support::ICredentials* in_credentials)
{
    // Checked here because a connect with Negotiate may have been asked for without any
    // credentials; the code below uses the pointer.
    if (nullptr == in_credentials)
    {
        ThrowDrune("DruneNoKerberosCredentials");
    }
    if (io.m_isDelegateKrbCreds)
    {
        Support::AutoPtr<Support::ISecurityContext> context =
            in_credentials->GetSecurityContext(in_credentials->GetName());
        context->SetRequestDelegation(true);
    }
    io.m_httpAuthType = ThriftExtension::TE_HTTP_AUTH_NEGOTIATE;
}

// Turns the mechanism and the transport into the settings of the Thrift layer. Both must be final,
// the credentials read and the OAuth flow chosen before it runs. Binary transport needs nothing
// and passes through unchanged.
void WireTransport(const Reader& in, DruneSettings& io, bool in_prefixGiven, Support::ICredentials* in_credentials)
{
    if (ThriftExtension::TE_TRANSPORT_HTTP == io.m_transportMode)
    {
        if (DRUNE_AM_USER_NAME_AND_PASSWORD == io.m_authMech)
        {
            io.m_httpAuthType = ThriftExtension::TE_HTTP_AUTH_BASIC;
            // HTTP Basic sends "user:password" in Base64, and the encoding is done in place. For
            // user "user" and password "pw" the field ends up as "dXNlcjpwdw==".
            io.m_basicAuthCredentials = io.m_uid + ":" + io.m_pwd;
            ThriftExtension::TEUtils::EncodeBase64(io.m_basicAuthCredentials);
        }
        else if (DRUNE_AM_KERBEROS == io.m_authMech)
        {
            WireNegotiate(io, in_credentials);
        }
        else if (DRUNE_AM_SAML == io.m_authMech)
        {
            WireSaml(in, io);
        }
        else if (DRUNE_AM_OAUTH == io.m_authMech)
        {
            // The flow is one this edition offers (ReadOfferedOAuthFlow):
            // the connection never goes on without its credential.
            io.m_oauthSettings.Load(in.map, in.log, DruneUtils::GetEncryptionProps(), &DruneUtils::GetUidPwdProps(),
                                    in.props, io.m_oauthSettings.m_tokenRefreshSqlState);
            // OAuth and SAML share the token type and are told apart by the mode: 0 here, 1 in
            // WireSaml.
            io.m_httpAuthType = ThriftExtension::TE_HTTP_AUTH_TOKEN;
            io.m_tokenAuthMode = 0;
            // The Thrift layer numbers the flows differently: Auth_Flow 0 becomes 1 and Auth_Flow
            // 1 becomes 2.
            io.m_tokenAuthFlow = 0 == io.m_oauthFlow ? 1 : 2;
        }
        else
        {
            // Any other mechanism, user name alone included, sends no HTTP authentication.
            io.m_httpAuthType = ThriftExtension::TE_HTTP_AUTH_NONE;
        }
        // Common to all mechanisms over HTTP. By now an HDInsight default path is in place, so
        // HTTPPath is added to it.
        ReadHttpCommonKeys(in, io, in_prefixGiven);
        in.Bool("EnableThriftSessionTag", io.m_httpSettings.m_enableSessionTag);
    }
    else if (ThriftExtension::TE_TRANSPORT_SASL == io.m_transportMode)
    {
        // User name alone uses SASL PLAIN as well; ReadCredentials has given it a user name and a
        // password to send.
        if (DRUNE_AM_USER_NAME == io.m_authMech || DRUNE_AM_USER_NAME_AND_PASSWORD == io.m_authMech)
        {
            io.m_saslAuthMech = ThriftExtension::TE_SASL_PLAIN;
        }
        else if (DRUNE_AM_MAPR_SASL == io.m_authMech)
        {
            io.m_saslAuthMech = ThriftExtension::TE_SASL_MAPR_SECURITY;
        }
        else if (DRUNE_AM_KERBEROS == io.m_authMech)
        {
            io.m_saslAuthMech = ThriftExtension::TE_SASL_KERBEROS;
        }
        // Linux has no SSPI: the key is kept for the log and does nothing.
        in.Bool("UseOnlySSPI", io.m_isUseOnlySSPI);
    }
}

// One warning per connection naming every test key the switch ignored.
void WarnIgnoredTestSettings(const Reader& in, const DruneSettings& io)
{
    // No names, no line: a connect without test keys stays quiet.
    if (io.m_ignoredTestSettings.empty())
    {
        return;
    }
    std::string names;
    for (const std::string& name : io.m_ignoredTestSettings)
    {
        // The first name goes in alone and later ones with a comma before them, giving "A, B".
        names += names.empty() ? name : ", " + name;
    }
    in.log->LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION,
                       "Test settings ignored because EnableTestSettings is off in the driver configuration: %s",
                       names.c_str());
}

// The connection's temporary-table identifier, its WebHDFS address and its
// HDFS directory with the timestamp file whose times serve as the clock.
void ReadTempTableKeys(const Reader& in, DruneSettings& io)
{
    // A fresh random identifier per connection: its tables and files carry
    // it, so that no two connections' names meet.
    std::string uuid = boost::uuids::to_string(boost::uuids::random_generator()());
    // The 36 characters of the text form lose their four hyphens, leaving 32 hexadecimal digits
    // that can stand inside a table name.
    uuid.erase(std::remove(uuid.begin(), uuid.end(), '-'), uuid.end());
    io.m_connectionUuid = uuid;
    io.m_connectionUuidLength = uuid.size();
    // The server's own host is the default for WebHDFS; a given WebHDFSHost replaces it. m_host
    // must therefore be read before this runs.
    io.m_webHdfsHost = io.m_host;
    in.Text("WebHDFSHost", io.m_webHdfsHost);
    DSConnectionUtils::ReadPort(in.map, io.m_webHdfsPort, false, in.log, in.props, Support::KeyName("WebHDFSPort"));
    in.Text("HDFSTempTableDir", io.m_hdfsTempTableDir);
    // Both forms are kept: the directory as given and the encoded one that goes into request
    // addresses.
    HDFSFileManager::UrlEncodeHdfsPath(io.m_hdfsTempTableDir, io.m_hdfsTempTableDirUrlEncoded);
    // Built from the encoded directory, then the table prefix and this connection's identifier, so
    // each connection has its own timestamp file.
    io.m_hdfsTimestampFilePath = io.m_hdfsTempTableDirUrlEncoded;
    DruneUtils::Concat(io.m_hdfsTimestampFilePath, TEMP_TABLE_PREFIX, HDFS_PATH_SEPARATOR[0]);
    io.m_hdfsTimestampFilePath += uuid + TEMP_TABLE_NAME_DELIMITER + HDFS_TIMESTAMP_FILE_SUFFIX;
    in.UInt32("TempTableTTL", io.m_tempTableTTL);
    in.Text("HDFSUser", io.m_hdfsUser);
}

} // namespace

void DruneConnection::HandleConnect(const SettingsMap& in_settings)
{
    // A worker left by a timed-out attempt still uses the record.
    CleanUpConnEstablishThread();
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION);
    // Built from this request's map and kept alive to the end of the function, as the Reader and
    // the calls below refer to it.
    Support::AutoPtr<DSConnectionSettingProperties> properties = GetConnectionSettingProperties(&in_settings);
    DruneGivenNames given;
    // The Reader keeps the address of the given names, not a copy, so the assignment further down
    // is seen by the reads that follow it.
    const Reader in{in_settings, *properties, m_log.Get(), &given};
    DruneSettings& io = m_settings;

    tavro_wstring activityId;
    // Read before the settings are logged, so that the activity identifier is set by then.
    if (DSConnectionUtils::ReadSetting(Support::KeyName("ActivityId"), in_settings, activityId, m_log.Get(), false,
                                       *properties))
    {
        DriverSupport::DSLoggerFactory::SetActivityId(activityId, *m_log);
    }
    // Names the settings whose values must not appear readably in the log; it has to be passed
    // whenever settings are logged.
    const std::vector<std::string> blurList = GetConnSettingsToBlur();
    DSConnectionUtils::LogConnectionSettings(m_log.Get(), in_settings, &blurList,
                                             DriverSupport::DSODBCSemantics::GetCaseInsensitiveBehaviourForDriver(),
                                             true);
    // Test and fault-emulation keys are honoured only when the driver-wide
    // configuration says so: a DSN must not be able to switch them on.
    io.m_isTestSettingsEnabled = "1" == DSConnectionUtils::ReadDriverWideOnly("EnableTestSettings", "0", m_log.Get());
    // The record outlives a connect attempt. Without this, names noted by an earlier attempt would
    // turn up in this one's warning.
    io.m_ignoredTestSettings.clear();
    // The short list of given names is worked out only with test settings off. The properties get
    // a pointer to the local object, so they must not be used after this function ends.
    if (!io.m_isTestSettingsEnabled)
    {
        given = DruneGivenNames(in_settings, *properties);
        properties->m_givenNames = &given;
    }
    bool warningTest = false;
    // The listener is checked for null last, so the test key is still read and its name noted when
    // there is none.
    if (IsTestKeyAllowed(in, io, "EnableConnectionWarningTest") &&
        in.Bool("EnableConnectionWarningTest", warningTest) && warningTest && nullptr != GetWarningListener())
    {
        GetWarningListener()->PostWarning(Support::DIAG_GENERAL_WARNING, DRUNE_ERROR,
                                          tavro_wstring("DruneConnectionTestWarning"), -1, -1);
    }

    // The edition's default server type comes first; a given SparkServerType below overrides it.
    if (DruneUtils::IsOciDriver())
    {
        io.m_serverType = DRUNE_DFI_SERVER;
    }
    // The default depends on the edition and must be in place before the column keys are read, or
    // it would overwrite a given length.
    io.m_defaultStringColumnLength = DruneUtils::GetDefaultStringColumnLengthDefault();
    ReadColumnAndStatementKeys(in, io);
    ConnectValues values;
    ReadTimeouts(in, io, values);
    in.UInt32("TSaslTransportBufSize", io.m_saslTransportBufSize);
    in.UInt32("SysTblRowLimit", io.m_sysTblRowLimit);
    in.Bool("DisableTranslatedToOriginalQueryFallback", io.m_disableTranslatedToOriginalQueryFallback);
    in.Bool("DisableHS1QueryCleanup", io.m_disableHS1QueryCleanup);
    in.Bool("EnableTEDebugLogging", io.m_isEnableDebugLogging);
    // The edition's value first; the key overrides it.
    values.getTablesWithQueryGiven =
        DruneUtils::GetBrandingSpecificBooleanSetting(tavro_wstring("get-tbls-with-query"), io.m_getTablesWithQuery);
    // The read stands on the left of the || so that it runs in any case. With the operands
    // swapped, an edition that sets a value would keep the user's key from being read.
    values.getTablesWithQueryGiven =
        in.Bool("GetTablesWithQuery", io.m_getTablesWithQuery) || values.getTablesWithQueryGiven;
    in.Text("GlobalTempViewSchemaName", io.m_globalTempViewSchemaName);
    in.Bool("UseUnicodeSqlCharacterTypes", io.m_useUnicodeSqlCharacterTypes);
    in.Bool("ShowSystemTable", io.m_showSystemTable);
    in.Bool("UpdatableColumns", io.m_updatableColumns);
    in.Bool("SocketTimeoutAfterConnected", io.m_socketTimeoutAfterConnected);
    in.UInt32("ErrMsgMaxLen", io.m_errMsgMaxLen);
    // Both are set before the server-side property settings are read, which work on this same
    // record.
    io.m_isApplySSPWithQueries = true;
    io.m_isConvertSspKeyToLCase = true;
    TEConnectionUtils::ReadSspSettings(in_settings, *properties, *m_log, io);
    if (DruneUtils::IsAllowDriverSimulatedTempTable())
    {
        in.Bool("EnableTempTable", io.m_enableTempTable);
    }

    uint32_t serverType = 0;
    // Values outside 1 to 4 throw; an absent key keeps the edition's type or the one already in
    // the record.
    if (ReadChoice(in, "SparkServerType", 1, 4, ACCEPTED_SERVER_TYPES, serverType))
    {
        io.m_serverType = static_cast<int32_t>(serverType);
    }
    // Kept because the next step makes types 2 and 3 alike. DeriveServerCapabilities gets it
    // through the values and can still tell which one was asked for.
    values.givenServerType = io.m_serverType;
    // From here on a Spark Thrift Server is handled as Shark Server 2, so later tests need only
    // that one value.
    if (DRUNE_SPARK_THRIFT_SERVER == io.m_serverType)
    {
        io.m_serverType = DRUNE_SHARK_SERVER2;
    }

    bool prefixGiven = false;
    // This server type takes a plain binary connection only. The four fields are set outright, so
    // AuthMech, SSL, ThriftTransport and discovery keys have no say here.
    if (DRUNE_SHARK_SERVER == io.m_serverType)
    {
        io.m_serviceDiscoveryMode = DRUNE_NO_SERVICE_DISCOVERY;
        io.m_authMech = DRUNE_AM_NO_AUTHENTICATION;
        io.m_transportMode = ThriftExtension::TE_TRANSPORT_BINARY;
        io.m_isSSL = false;
        in.Text("Host", io.m_host, true);
        in.Port(io.m_port, true);
    }
    else if (DRUNE_DFI_SERVER == io.m_serverType)
    {
        // Read before the OCI settings, which are given the host.
        in.Text("Host", io.m_host, true);
        // The port has a default here, so it is read as optional; the other branches without
        // discovery require it.
        io.m_port = 443;
        in.Port(io.m_port, false);
        io.m_transportMode = ThriftExtension::TE_TRANSPORT_HTTP;
        io.m_httpAuthType = ThriftExtension::TE_HTTP_AUTH_OCI;
        TEConnectionUtils::ReadOCISettings(io.m_host, in_settings, io, *properties, DruneUtils::GetEncryptionProps(),
                                           *m_log);
        // On unless the SSL key turns it off, and the certificate keys are read only while it is
        // on.
        io.m_isSSL = true;
        in.Bool("SSL", io.m_isSSL);
        if (io.m_isSSL)
        {
            DSConnectionUtils::ReadSslConnectionSettings(in_settings, io, m_log.Get(), DruneUtils::GetSslProps(), true,
                                                         *properties);
        }
        prefixGiven = in.Text("HttpPathPrefix", io.m_httpPath);
        // Asked separately because the path after the common keys does not show whether HTTPPath
        // was given: a value of "/" leaves the same "/" as no value.
        const bool pathGiven = in.Has("HTTPPath");
        ReadHttpCommonKeys(in, io, prefixGiven);
        // With neither path key, an empty path has become "/" by now, so the result is
        // "/cliservice". Any path the user gave is left alone.
        if (!prefixGiven && !pathGiven)
        {
            io.m_httpPath += "cliservice";
        }
        io.m_qlsdAuthMech = DRUNE_AM_NO_AUTHENTICATION;
    }
    else
    {
        // An edition that suppresses the key keeps the mode already in the record.
        if (!DruneUtils::IsSuppressServiceDiscoveryMode())
        {
            ReadServiceDiscoveryMode(in, io.m_serviceDiscoveryMode);
        }
        // With discovery, Host holds the addresses to ask, and the server's own host and port are
        // not read here. Without it, both are required.
        if (DRUNE_ZOOKEEPER_SERVICE_DISCOVERY == io.m_serviceDiscoveryMode)
        {
            ReadZooKeeperKeys(in, io);
        }
        else if (DRUNE_QLSD_SERVICE_DISCOVERY == io.m_serviceDiscoveryMode)
        {
            ReadQlsdKeys(in, io);
        }
        else
        {
            in.Text("Host", io.m_host, true);
            in.Port(io.m_port, true);
        }
        in.Bool("InvalidSessionAutoRecover", io.m_invalidSessionAutoRecover);
        in.Bool("SSL", io.m_isSSL);
        ReadThriftTransport(in, io.m_transportMode);
        // The prefix goes straight into the path field; WireTransport needs to know whether it was
        // given to choose how HTTPPath is joined.
        prefixGiven = in.Text("HttpPathPrefix", io.m_httpPath);

        // The edition's default first, so that it stays when neither AuthMech nor Auth_Type
        // decides.
        io.m_authMech = DruneUtils::GetBrandingSpecificDefaultAuthMech();
        m_log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION, "Default branding specific auth mech: %d",
                        io.m_authMech);
        ReadAuthMech(in, io.m_authMech, "");
        // The record holds a plain number while the call takes the enum by reference, so the value
        // goes through a local and is written back. The call may also change the transport and the
        // TLS switch, so the steps that depend on those three come after it.
        DruneAuthMechanism mech = static_cast<DruneAuthMechanism>(io.m_authMech);
        DruneUtils::RectifyConnectionSettings(static_cast<DruneServerType>(io.m_serverType), mech, io.m_transportMode,
                                              io.m_isSSL);
        io.m_authMech = mech;
        if (io.m_isSSL)
        {
            // Set before the TLS keys are read into the same record.
            io.m_allowMissingCRLDistributionPoints = true;
            DSConnectionUtils::ReadSslConnectionSettings(in_settings, io, m_log.Get(), DruneUtils::GetSslProps(), true,
                                                         *properties);
        }
        ReadCredentials(in, io);
        TEConnectionUtils::ReadUserAgentSettings(in_settings, io, *m_log, *properties);
        // Asks for the mechanism the user chose, so it has to run before the remapping below. Its
        // assignments come after the general reads on purpose of order: they override what TLS,
        // user agent and temporary-table keys have set.
        if (DRUNE_AM_HDINSIGHT_SERVICE == io.m_authMech)
        {
            io.m_isEnableTcpKeepAlive = true;
            int32_t wdTimeout = 0;
            if (in.Int32("WdSocketTimeout", wdTimeout))
            {
                // Zero is accepted here and means no time-out. A negative value is logged and the
                // time-out from ConnectionTestTimeout stays.
                if (wdTimeout >= 0)
                {
                    m_log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION,
                                    "Overriding connection establishment timeout to %d that was passed in via "
                                    "WdSocketTimeout. Previous value was %d.",
                                    wdTimeout, values.establishTimeout);
                    values.establishTimeout = wdTimeout;
                }
                else
                {
                    m_log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION,
                                    "Invalid WdSocketTimeout value specified %d. Using timeout value %d instead.",
                                    wdTimeout, values.establishTimeout);
                }
                // Done for any given WdSocketTimeout, a refused one too: the record then gets the
                // earlier time-out.
                io.m_connectionEstablishmentTimeout = values.establishTimeout;
                io.m_defaultQueryTimeout = values.establishTimeout;
            }
            in.Text("WdHttpUserAgent", io.m_httpUserAgent);
            // Turned off even if EnableTempTable is given, and before the temporary-table keys
            // would be read below.
            io.m_enableTempTable = false;
            // Has to happen before WireTransport, whose common keys would turn the empty path into
            // "/" and hide that none was given.
            if (io.m_httpPath.empty())
            {
                io.m_httpPath = "/sparkhive2";
            }
            io.m_allowSelfSignedServerCert = false;
        }
        // Noted before the remapping, after which the mechanism may no longer show that HDInsight
        // was asked for. The connection reset below depends on it.
        io.m_isHDInsight = DRUNE_AM_HDINSIGHT_EMULATOR == io.m_authMech || DRUNE_AM_HDINSIGHT_SERVICE == io.m_authMech;
        mech = static_cast<DruneAuthMechanism>(io.m_authMech);
        DruneUtils::RemapHDInsightAuthMechs(mech);
        io.m_authMech = mech;
        io.m_delegationUID =
            DSConnectionUtils::GetDelegationUID(m_log.Get(), in_settings, *properties,
                                                DriverSupport::DSODBCSemantics::GetCaseInsensitiveBehaviourForDriver())
                .GetAsUTF8();
        // Must come before WireTransport, which picks the token flow from m_oauthFlow.
        ReadOAuthFlow(in, io);
        WireTransport(in, io, prefixGiven, m_credentials);
    }

    DSConnectionUtils::ReadHttpProxySettings(io.m_httpProxySettings, in_settings, m_log.Get(),
                                             DruneUtils::GetHttpProxyProps(), *properties);
    // Remembered because the switch may be turned on later, once the server is known; the check
    // inside the connect step uses it to avoid a second identifier for the same connection.
    const bool tempTableKeysRead = io.m_enableTempTable;
    if (tempTableKeysRead)
    {
        ReadTempTableKeys(in, io);
    }
    // HDInsight connections are renewed after 445 requests.
    if (io.m_isHDInsight)
    {
        io.m_httpSettings.m_enableHttpConnectionResetWithHttpReqCount = true;
        io.m_httpSettings.m_numHttpReqsToTriggerHttpCxnReset = 445;
    }
    TEConnectionUtils::ReadConnectionSetting(in_settings, io, *m_log, *properties);
    io.m_isDialogAllowed = IsDialogAllowed();
    // Kept ahead of the emulation keys, as its check keys turn on the emulation that
    // EnableErrorEmulation=0 may turn off.
    ReadResultAndFetchKeys(in, io);
    ReadErrorEmulationSettings(in, io);
    WarnIgnoredTestSettings(in, io);

    std::string schema;
    in.Text("Schema", schema);
    // An absent and an empty Schema are treated alike.
    if (schema.empty())
    {
        m_log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION,
                        "Connection attribute %s has an empty value. Using the default value %s.", "Schema", "default");
        io.m_initialSchema = "default";
    }
    else
    {
        // The name is lower-cased before it is used, so "Sales" is opened as "sales".
        tavro_wstring lowerSchema(schema);
        io.m_initialSchema = Support::NameToLower(lowerSchema).GetAsUTF8();
    }
    // Set before connecting, so the manager already holds the schema when the session is opened.
    GetCurrentDatabaseManager()->SetCurrentDatabase(io.m_initialSchema);
    ReadTestBool(in, io, "ThrowIfSetDashVUsed", values.throwIfSetDashVUsed);
    // The lambda captures the locals by reference, so it has to finish before this function
    // returns. Within it the order is fixed: connect first, then derive what the server can do,
    // then read the temporary-table keys if that step turned them on.
    ConnectWithinLoginTimeout([&] {
        EstablishInternal(values.establishTimeout);
        DeriveServerCapabilities(in_settings, *properties, values);
        // A server from Hive 0.14 turns temporary tables on: their tables
        // then need this connection's identifier and WebHDFS address too.
        if (io.m_enableTempTable && !tempTableKeysRead)
        {
            ReadTempTableKeys(in, io);
        }
    });
}

} // namespace Drune
} // namespace Tavro

namespace Tavro {
namespace Drune {

namespace {

// The settings request's half of the readers: each key still wanted is
// entered in the response, as required or optional.
struct SettingsRequest
{
    // Holds references only, like the Reader it uses, and adds entries to the caller's response
    // map.
    const Reader& in;
    DSI::DSIConnSettingResponseMap& out;

    void Optional(std::initializer_list<const char*> in_keys) const
    {
        for (const char* key : in_keys)
        {
            DSI::DSIConnection::VerifyOptionalSetting(Support::KeyName(key), in.map, out, true);
        }
    }
    void Required(const char* in_key) const
    {
        // Needs the logger and the properties as well, which the optional check does without.
        DSConnectionUtils::VerifyRequiredSetting(Support::KeyName(in_key), in.map, out, in.log, in.props);
    }
};

void LogSettingsRequest(const Reader& in, const DSI::DSIConnSettingResponseMap& in_response)
{
    // Leaves early below debug level, so the blur list and the texts are not built for nothing.
    if (in.log->GetLogLevel() < Support::LOG_DEBUG)
    {
        return;
    }
    const char* function = "LogConnectionSettingMaps";
    in.log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, function, "DSIConnSettingRequestMap: ");
    const std::vector<std::string> blurList = DriverOAuthSupport::OAuthConnection::GetConnSettingsToBlur();
    DSConnectionUtils::LogConnectionSettings(
        in.log, in.map, &blurList, DriverSupport::DSODBCSemantics::GetCaseInsensitiveBehaviourForDriver(), true);
    in.log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, function, "End of DSIConnSettingRequestMap.");
    in.log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, function, "DSIConnSettingResponseMap: ");
    for (const auto& entry : in_response)
    {
        // An entry may have no setting behind it; it is skipped, as the lines below use the
        // pointer.
        if (nullptr == entry.second)
        {
            continue;
        }
        const std::vector<Support::Variant>& values = entry.second->GetValues();
        // Shows the first value only, or an empty text when there is none. The temporary strings
        // live until the call ends, so their c_str() pointers stay valid for it.
        in.log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, function, "%s setting: %s=%s",
                         entry.second->IsRequired() ? "Required" : "Optional", entry.first.GetAsUTF8().c_str(),
                         values.empty() ? "" : values.front().GetWStringValue().GetAsUTF8().c_str());
    }
    in.log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, function, "End of DSIConnSettingResponseMap.");
}

} // namespace

// Answers which settings are still wanted, without connecting. It takes the same decisions as
// HandleConnect in the same order, server type, discovery, transport and mechanism, but mostly in
// local variables. A rule changed in one of the two must be changed in the other, or an
// application is asked for keys the connect does not use.
void DruneConnection::HandleUpdateConnectionSettings(const SettingsMap& in_settings,
                                                     DSI::DSIConnSettingResponseMap& out_neededSettings)
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "UpdateConnectionSettings");
    Support::AutoPtr<DSConnectionSettingProperties> properties = GetConnectionSettingProperties(&in_settings);
    // Made without given names, so MayFind lets each read through.
    const Reader in{in_settings, *properties, m_log.Get()};
    const SettingsRequest request{in, out_neededSettings};

    request.Optional({"DriverConfigTakePrecedence"});
    request.Required("Host");
    // A local copy of the switch, so that asking does not turn temporary tables on in the record.
    bool tempTables = false;
    if (DruneUtils::IsAllowDriverSimulatedTempTable())
    {
        request.Optional({"EnableTempTable"});
        in.Bool("EnableTempTable", tempTables);
    }
    request.Optional({"Schema",
                      "FastSQLPrepare",
                      "UseNativeQuery",
                      "BinaryColumnLength",
                      "DefaultStringColumnLength",
                      "RowsFetchedPerBlock",
                      "MaxBytesPerFetchRequest",
                      "SparkServerType",
                      "AuthMech",
                      "DecimalColumnScale",
                      "ConnectionTestTimeout",
                      "SysTblRowLimit",
                      "UseUnicodeSqlCharacterTypes",
                      "ShowSystemTable",
                      "SocketTimeout",
                      "AutoReconnect",
                      "DelegationUserIDCase",
                      "DelegationUID",
                      "EnableStragglerDownloadMitigation",
                      "StragglerDownloadMultiplier",
                      "StragglerDownloadQuantile",
                      "StragglerDownloadPadding",
                      "MaximumStragglersPerQuery",
                      "EnableSynchronousDownloadFallback",
                      "EnableAsyncQueryCancellation",
                      "ThrowOnUnsupportedPkFkRestriction"});

    // The starting type when none is given: DFI for the OCI edition, otherwise the Spark Thrift
    // Server, which becomes Shark Server 2 below.
    int32_t serverType = DruneUtils::IsOciDriver() ? DRUNE_DFI_SERVER : DRUNE_SPARK_THRIFT_SERVER;
    uint32_t givenType = 0;
    // A type outside 1 to 4 is ignored here and the default used, while HandleConnect refuses it.
    if (in.UInt32("SparkServerType", givenType) && givenType >= 1 && givenType <= 4)
    {
        serverType = static_cast<int32_t>(givenType);
    }
    if (DRUNE_SPARK_THRIFT_SERVER == serverType)
    {
        serverType = DRUNE_SHARK_SERVER2;
    }

    // This type takes no sign-in, TLS or transport keys, so beyond the host only the port is
    // needed.
    if (DRUNE_SHARK_SERVER == serverType)
    {
        request.Required("Port");
    }
    else
    {
        request.Optional({"ServiceDiscoveryMode"});
        int32_t discoveryMode = DRUNE_NO_SERVICE_DISCOVERY;
        ReadServiceDiscoveryMode(in, discoveryMode);
        // Done after the read, so that the edition has the last word on the mode.
        DruneUtils::RectifyServiceDiscoveryModeBasedOnDriverBranding(discoveryMode);
        // The DFI server is left out because its port has the default 443.
        if (DRUNE_NO_SERVICE_DISCOVERY == discoveryMode && DRUNE_DFI_SERVER != serverType)
        {
            request.Required("Port");
        }
        else if (DRUNE_QLSD_SERVICE_DISCOVERY == discoveryMode)
        {
            // The QLSD mechanism is read at once, as it decides whether a user name and password
            // are asked for.
            request.Optional({"QLSD_AuthMech"});
            int32_t qlsdMech = DRUNE_AM_NO_AUTHENTICATION;
            ReadAuthMech(in, qlsdMech, "QLSD_");
            if (DRUNE_AM_USER_NAME_AND_PASSWORD == qlsdMech)
            {
                DSConnectionUtils::UpdateUidPwdConnectionSettings(
                    in_settings, out_neededSettings, DruneUtils::GetQlsdUidPwdProps(), m_log.Get(), *properties);
            }
            DSConnectionUtils::UpdateSslConnectionSettings(in_settings, out_neededSettings, m_log.Get(),
                                                           DruneUtils::GetQlsdSslProps(), *properties);
        }
        else if (DRUNE_ZOOKEEPER_SERVICE_DISCOVERY == discoveryMode)
        {
            // As required as it is when connecting: discovery cannot look up servers without a
            // namespace.
            request.Required("ZKNamespace");
        }

        request.Optional({"ThriftTransport"});
        // SASL is the assumption when no transport is given.
        ThriftExtension::TETransportMode transport = ThriftExtension::TE_TRANSPORT_SASL;
        ReadThriftTransport(in, transport);
        request.Optional({"SSL"});
        bool ssl = false;
        in.Bool("SSL", ssl);

        int32_t mech = DruneUtils::GetBrandingSpecificDefaultAuthMech();
        ReadAuthMech(in, mech, "");
        DruneAuthMechanism rectified = static_cast<DruneAuthMechanism>(mech);
        // Works on the locals, adjusting mechanism, transport and TLS together, so the keys asked
        // for below match the combination that would really be used.
        DruneUtils::RectifyConnectionSettings(static_cast<DruneServerType>(serverType), rectified, transport, ssl);
        mech = rectified;
        if (DRUNE_AM_KERBEROS == mech)
        {
            request.Optional(
                {"KrbHostFQDN", "KrbServiceName", "KrbRealm", "DelegateKrbCreds", "ServicePrincipalCanonicalization"});
        }
        else if (DRUNE_AM_USER_NAME == mech)
        {
            request.Optional({"UID"});
        }
        // The HDInsight mechanisms are listed by name because they are not remapped in this
        // function.
        const bool needsPassword = DRUNE_AM_USER_NAME_AND_PASSWORD == mech || DRUNE_AM_HDINSIGHT_EMULATOR == mech ||
                                   DRUNE_AM_HDINSIGHT_SERVICE == mech;
        if (needsPassword)
        {
            request.Required("UID");
            std::string encrypted;
            // The value itself is not used, only whether it is there: an encrypted password makes
            // the plain one optional, as in ReadCredentials.
            if (in.Text("EncryptedPWD", encrypted))
            {
                request.Optional({"PWD"});
            }
            else
            {
                request.Required("PWD");
            }
        }
        if (DRUNE_AM_OAUTH == mech)
        {
            // The keys asked for are those of the flow the key names, once
            // this edition offers it.
            const int32_t oauthType = DRUNE_OAUTH_TYPE_MAP[ReadOfferedOAuthFlow(in)];
            // Works on the record's OAuth settings, not on a local copy, as does the HTTP retry
            // call below.
            m_settings.m_oauthSettings.UpdateConnectionSettings(
                static_cast<DriverOAuthSupport::OAuthType>(oauthType), in_settings, out_neededSettings, m_log.Get(),
                DruneUtils::GetEncryptionProps(), &DruneUtils::GetUidPwdProps(), *properties);
        }
        if (DRUNE_AM_HDINSIGHT_SERVICE == mech)
        {
            // Matches HandleConnect, which turns temporary tables off for this mechanism, so their
            // keys are not asked for.
            tempTables = false;
        }
        if (ThriftExtension::TE_TRANSPORT_SASL == transport)
        {
            request.Optional({"UseOnlySSPI"});
        }
        else if (ThriftExtension::TE_TRANSPORT_HTTP == transport)
        {
            request.Optional({"HTTPPath"});
            // Converted one by one because the called function wants the enum type. The count
            // passed with it, 2, must equal the number of entries.
            const ThriftExtension::TEHTTPResponseType retryAfter[] = {
                static_cast<ThriftExtension::TEHTTPResponseType>(DRUNE_DEFAULT_SUPPORTED_RETRY_AFTER[0]),
                static_cast<ThriftExtension::TEHTTPResponseType>(DRUNE_DEFAULT_SUPPORTED_RETRY_AFTER[1])};
            TEConnectionUtils::ReadHTTPRetrySettings(in_settings, out_neededSettings, m_settings.m_httpSettings, *m_log,
                                                     *properties, retryAfter, 2);
        }
        // Uses the switch after rectifying, so TLS keys are also asked for when the combination
        // itself calls for TLS.
        if (ssl)
        {
            DSConnectionUtils::UpdateSslConnectionSettings(in_settings, out_neededSettings, m_log.Get(),
                                                           DruneUtils::GetSslProps(), *properties);
        }
        request.Optional({"AsyncExecPollInterval", "ForceSynchronousExec", "DelegationUID", "GetTablesWithQuery"});
        // The keys ReadTempTableKeys reads, wanted only while temporary tables are still on at
        // this point.
        if (tempTables)
        {
            request.Optional({"WebHDFSHost", "WebHDFSPort", "TempTableTTL", "HDFSUser", "HDFSTempTableDir"});
        }
        request.Optional({"InvalidSessionAutoRecover"});
    }
    // Outside the branches, so proxy keys are asked for with every server type, just as
    // HandleConnect reads them for each.
    DSConnectionUtils::UpdateHttpProxyConnectionSettings(in_settings, out_neededSettings, m_log.Get(),
                                                         DruneUtils::GetHttpProxyProps(), *properties);
    TEConnectionUtils::UpdateConnectionSettings(in_settings, out_neededSettings, *m_log, *properties);
    // Last, so that the log shows the finished response.
    LogSettingsRequest(in, out_neededSettings);
}

} // namespace Drune
} // namespace Tavro
