// What the connection learns of its server after the session is open: the
// version numbers in the server's texts and the rules that read the rows of
// the server's configuration (its system environment table).
#pragma once

#include <cstdint>
#include <string>

namespace Tavro {
namespace Support {
class ILogger;
}

namespace Drune {

class DruneSettings;

// "M.N[.P...]": M and N must be unsigned numbers, else false and nothing
// changes. With in_patch, a third part that is not a number leaves it and
// is logged; the result is still true.
bool ParseVersionString(const std::string& in_text, Support::ILogger& in_log, uint16_t& io_major,
                        uint16_t& io_minor, uint16_t* io_patch);

// The rules over the configuration's (key, value) rows, in row order: the
// Hive version (the first row that names one; in a value, its last
// "hive-M.N"), the distribution vendor and the server's Java command.
class DruneSysEnvRowRules
{
public:
    // The vendor counts as found from the start on HDInsight.
    DruneSysEnvRowRules(Support::ILogger& in_log, DruneSettings& io_settings, bool& io_isSpark);

    // False once the row ends the scan (the Java command's row).
    bool Apply(const std::string& in_key, const std::string& in_value);

    bool IsHiveVersionFound() const { return m_isHiveVersionFound; }

private:
    void FindHiveVersion(const std::string& in_key, const std::string& in_value);
    void FindVendor(const std::string& in_key, const std::string& in_value);

    Support::ILogger& m_log;
    DruneSettings& m_settings;
    bool& m_isSpark;
    bool m_isHiveVersionFound;
    bool m_isVendorFound;
};

} // namespace Drune
} // namespace Tavro
