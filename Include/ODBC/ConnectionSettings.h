// The settings of one connect attempt: what the application gave (a
// connection string, or SQLConnect's data source, user and password), merged
// with the data source's entries and the driver manager's "ODBC" section, and
// carried through the exchange with the data store, which says what it still
// requires, what it would also take, and what it decided itself.
//
// Precedence: a value the data store reports as processed wins over what the
// application gave, which wins over the data source's entries; those only
// fill keys the application did not give and never reach an out connection
// string.
//
// Out connection strings are the application's: a password stands in them
// exactly as it was written. They go to the application's buffer and to the
// data store, never to a log; every log and trace line that carries a value
// shows a stand-in for a secret one.
#pragma once

#include "DSI/ConnectionSettingsRequest.h"
#include "ODBC/ODBCConnectionSettingsRequest.h"
#include "Support/AutoPtr.h"
#include "Support/ConnectionSettingParser.h"
#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace ODBC {

class Connection;

class ConnectionSettings
{
public:
    /// Parses the string and reads the data source it names (unless DRIVER
    /// comes first) and the "ODBC" section. Raises the parser's error for a
    /// malformed string, ODBCInternalException "InvalidConnStr" when it names
    /// neither DRIVER nor DSN, and the DSN reader's failures.
    ConnectionSettings(const Support::tavro_wstring& in_connectionString, Connection& in_connection);

    /// The SQLConnect form: a null user name or password adds nothing.
    ConnectionSettings(const Support::tavro_wstring& in_dsn,
                       const Support::tavro_wstring& in_uid,
                       const Support::tavro_wstring& in_pwd,
                       Connection& in_connection);

    ~ConnectionSettings();

    /// A copy over the same connection (the maps keep their case rules).
    Support::AutoPtr<ConnectionSettings> Clone() const;

    /// Copies everything but the connection.
    ConnectionSettings& operator=(const ConnectionSettings& in_other);

    /// The view the data store reads and changes the merged settings
    /// through; it refers to this object's maps.
    ODBCConnectionSettingsRequest GetConnectionSettingRequest();

    /// Asks the data store what is still missing and sorts its answer.
    /// Raises 08001 "UnableToEstConn" naming the given settings it left
    /// untaken (unless it reported an invalid attribute, 01S00).
    void UpdateSettings(Connection* in_connection);

    /// Runs the data store's dialog until nothing is required; SQL_NO_DATA
    /// when the user cancels (the settings unchanged), else SQL_SUCCESS.
    int16_t UpdateSettingsWithDialog(Connection* in_connection, void* in_parentWindow, uint16_t in_driverCompletion);

    /// Further settings of a browse connect: false, with nothing merged, when
    /// they lack a required key or a value is not one of those allowed.
    /// Raises ODBCInternalException "NonRequestedConnAttr" or
    /// "ConnAttrAlreadyPresent" for a key the data store did not ask for.
    bool AddAdditionalSettings(Connection* in_connection, const Support::tavro_wstring& in_connectionString);

    /// The browse rule for further settings (the connection plays no part).
    bool CheckRequestCSMap(Connection* in_connection, const DSI::DSIConnSettingRequestMap& in_request);

    bool IsRequiredUnknownSettingsEmpty() const { return m_requiredSettings.empty(); }

    /// "{[KEY] [KEY2]}" of the required settings; some must be outstanding.
    Support::tavro_wstring GetMissingRequiredSettingsAsString() const;

    /// The same of the required settings that are credentials; empty when
    /// there are none.
    Support::tavro_wstring GetMissingCredentialsAsString(Connection& in_connection) const;

    /// Drops the user name and password (and the data store's last answer),
    /// so that the next exchange asks for them again.
    void RemoveUidPwdSettings();

    /// Loads again from DRIVER or DSN alone: every other setting the
    /// application gave is dropped.
    void RemoveExceptDSNOrDriver();

    bool IsSettingClear() const { return m_isSettingClear; }

    /// Writes the complete connection string (true) or, while settings are
    /// required, the browse result (false) into a buffer of the driver
    /// manager's wide code units; lengths count those units. out_truncated
    /// tells that the buffer was too small; the caller posts the warning.
    bool GetResultConnectionString(Connection& in_connection,
                                   bool& out_truncated,
                                   void* out_buffer,
                                   const int16_t& in_bufferLength,
                                   int16_t* out_length);

    void RetrieveWholeConnectionString(Connection& in_connection,
                                       void* out_buffer,
                                       int16_t in_bufferLength,
                                       int16_t* out_length,
                                       bool& out_truncated);

    void RetrieveUnknownsAsConnectionString(void* out_buffer,
                                            int16_t in_bufferLength,
                                            int16_t* out_length,
                                            bool& out_truncated);

    /// The complete connection string; HY000 "GenErr" while settings are
    /// required.
    Support::tavro_wstring GetResultConnectionString(Connection& in_connection);

    /// The merged settings handed to the data store.
    const DSI::DSIConnSettingRequestMap& GetMasterSettings() const { return m_masterSettings; }

    /// What the application (or the dialog) gave, as written.
    const DSI::DSIConnSettingRequestMap& GetUserInputSettings() const { return m_userInputSettings; }

    const DSI::DSIConnSettingRequestMap& GetOdbcSettings() const { return m_odbcSettings; }

    // Merges: entries whose keys are absent are added.
    void MergeMapContents(const DSI::DSIConnSettingRequestMap& in_settings);
    /// Sorts the data store's answer into required, optional and processed
    /// settings; empties (and frees) the answer, also when it fails.
    void MergeMapContents(DSI::DSIConnSettingResponseMap& io_response);
    void MergeMapContents(const ODBCConnectionSettingsRequest& in_request);

private:
    // Clone's: every map with its case rule, both flags, the same connection.
    ConnectionSettings(const ConnectionSettings&) = default;

    void LoadSettings(const Support::tavro_wstring& in_connectionString);
    void InitializeFromDSN(const Support::tavro_wstring& in_dsn);
    void LoadDSNSettings(const Support::tavro_wstring& in_dsn);
    void LoadFromOdbcIni(const Support::tavro_wstring& in_section, DSI::DSIConnSettingRequestMap& io_out);
    void LoadODBCSettings();
    void ClearAll();
    void LogMasterSettings(const char* in_function, const char* in_label) const;
    /// A map with this object's case rule.
    DSI::DSIConnSettingRequestMap NewRequestMap() const;

    Connection& m_connection;
    DSI::DSIConnSettingRequestMap m_masterSettings;
    Support::ConnectionSettingInfoMap m_requiredSettings;
    Support::ConnectionSettingInfoMap m_optionalSettings;
    DSI::DSIConnSettingRequestMap m_userInputSettings;
    DSI::DSIConnSettingRequestMap m_odbcSettings;
    bool m_isSettingClear;
    bool m_isDriverFirst;
};

} // namespace ODBC
} // namespace Tavro
