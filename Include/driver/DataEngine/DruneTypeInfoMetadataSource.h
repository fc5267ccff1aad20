// The rows of SQLGetTypeInfo: of the SQL types the engine offers, those the
// server has at its Hive feature level, under the server's type names. The
// one character-string type of the connection (SQL_VARCHAR, or SQL_WVARCHAR
// with "UseUnicodeSqlCharacterTypes") gives a VARCHAR row (user data type 1)
// and then a STRING row from level 3 on, and a STRING row alone below.
#pragma once

#include "SQLEngine/DSIExtTypeInfoMetadataSource.h"

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace Drune {

class DruneSettings;

class DruneTypeInfoMetadataSource : public SQLEngine::DSIExtTypeInfoMetadataSource
{
public:
    // The log and settings are the connection's and must outlive the
    // source.
    DruneTypeInfoMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions, Support::ILogger& in_log,
                                DruneSettings& in_settings, bool in_isODBC3);

protected:
    // 0 for a type the server lacks; 1 for a row; 2 for the VARCHAR row,
    // after which the same type is offered again for the STRING row.
    int32_t PrepareType(SQLEngine::SqlTypeInfo& io_typeInfo) override;

private:
    Support::ILogger& m_log;
    DruneSettings& m_settings;
    // Set while the VARCHAR row is still to come (levels 3 and 4).
    bool m_isVarcharRowPending;
};

} // namespace Drune
} // namespace Tavro
