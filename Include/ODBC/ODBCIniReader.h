// Reads one section of the driver manager's configuration (a data source's
// section or the "ODBC" section) through the installer function
// SQLGetPrivateProfileString. The driver links no installer library: the
// function is looked up at the first read, in the running program first (a
// driver manager that loaded us has usually brought it in), then in the
// installer libraries the driver-wide settings name ("ODBCInstLib", else the
// detected driver manager's own).
#pragma once

#include "DSI/ConnectionSettingsRequest.h"
#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace Support {
class ILogger;
}

namespace ODBC {

class ODBCIniReader
{
public:
    // Which configuration a read goes to: the file name handed to the
    // installer function, ".odbc.ini" or ".odbcinst.ini".
    enum Source
    {
        ODBC_INI = 0,
        ODBCINST_INI = 1
    };

    // Sets io_out's entry of every key of the section to the key's value,
    // both decoded from the application's narrow encoding, the key trimmed.
    // io_out's comparator decides which keys are the same; an entry already
    // there is overwritten. A missing or empty section changes nothing.
    //
    // Key lists and values are read into buffers that double while a result
    // fills them, up to 1 MiB; what still fills that is taken as cut, with a
    // warning naming section (and key) in in_log, when given, and the trace.
    //
    // Raises ODBCInternalException "NoSQLGetPrivateProfileString", holding the
    // loader's failure, when no candidate offers the function; nothing stays
    // loaded then, and the next read tries again.
    //
    // Any thread may read; reads take turns inside the installer library,
    // which is not safe to call from several threads at once.
    //
    // A section read is kept for the process and handed out again, warnings
    // included, while the configuration files stay as they were: the
    // variables that place them (ODBCINI, ODBCSYSINI, ODBCINSTINI,
    // SYSODBCINI, SYSODBCINSTINI, ODBCSEARCH, HOME) keep their values, and
    // every file the driver managers may read keeps its existence, identity,
    // size and times. A read made within two seconds of a file's last
    // change is not kept, since a further edit could leave that time as it
    // is. The installer's own copy of what it read (unixODBC keeps one) is
    // not consulted for a state of the files it has not been asked about, so
    // an edit takes effect at the next read.
    static void GetKeyValuePairs(Source in_source,
                                 const Support::tavro_wstring& in_section,
                                 DSI::DSIConnSettingRequestMap& io_out,
                                 Support::ILogger* in_log = nullptr);

    // Unloads the installer library found by the first read; the next read
    // looks it up again. For the driver's teardown: no read may be running.
    static void UnloadODBCInstLib();

    // The section reads that went to the installer function in this
    // process, for tests of the cache.
    static uint64_t GetInstallerReadCount();
};

} // namespace ODBC
} // namespace Tavro
