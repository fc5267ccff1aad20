#include "SQLEngine/AETree/Value/AEValueExpr.h"

#include "DSI/DSIHasherFactory.h"
#include "DSI/ICollation.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/ILogger.h"

#include <string>

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

AEValueExpr::AEValueExpr() : m_columnMetadata(new DSI::DSIColumnMetadata(DSI::DSIColumnMetadata::GetDefaultCollation()))
{
}

AEValueExpr::AEValueExpr(const AEValueExpr& in_other)
    : AENode(in_other),
      DSI::IColumn(in_other),
      Support::UnsafeSharedObject(in_other),
      m_metadata(in_other.m_metadata.IsNull() ? nullptr : in_other.m_metadata->Clone().Detach()),
      m_columnMetadata(in_other.m_columnMetadata->Clone())
{
}

AEValueExpr::~AEValueExpr() = default;

AEColumn* AEValueExpr::GetAsColumn() { SETHROW_INVALID_OPR("GetAsColumn"); }
AEParameter* AEValueExpr::GetAsParameter() { SETHROW_INVALID_OPR("GetAsParameter"); }
AELiteral* AEValueExpr::GetAsLiteral() { SETHROW_INVALID_OPR("GetAsLiteral"); }

void AEValueExpr::SetMetadata(Support::AutoPtr<Support::SqlTypeMetadata> in_metadata)
{
    m_metadata = std::move(in_metadata);
}

void AEValueExpr::SetColumnMetadata(Support::AutoPtr<DSI::DSIColumnMetadata> in_columnMetadata)
{
    if (in_columnMetadata.IsNull())
    {
        SETHROW_INVALID_ARG();
    }
    m_columnMetadata = std::move(in_columnMetadata);
}

uint32_t AEValueExpr::GetColumnSize()
{
    if (m_metadata.IsNull())
    {
        SETHROW_INVALID_OPR("GetColumnSize");
    }
    return m_metadata->GetColumnSize(m_columnMetadata->m_charOrBinaryLength);
}

DSI::DSISearchable AEValueExpr::GetSearchable() { return m_columnMetadata->m_searchable; }
void AEValueExpr::GetLabel(tavro_wstring& out_label) { out_label = m_columnMetadata->m_label; }
void AEValueExpr::GetName(tavro_wstring& out_name) { out_name = m_columnMetadata->m_name; }
void AEValueExpr::GetTableName(tavro_wstring& out_tableName) { out_tableName = m_columnMetadata->m_tableName; }
void AEValueExpr::GetCatalogName(tavro_wstring& out_catalogName) { out_catalogName = m_columnMetadata->m_catalogName; }
void AEValueExpr::GetSchemaName(tavro_wstring& out_schemaName) { out_schemaName = m_columnMetadata->m_schemaName; }
DSI::DSIColumnUpdatable AEValueExpr::GetUpdatable() { return m_columnMetadata->m_updatable; }

void AEValueExpr::LogColumn(Support::ILogger* in_log)
{
    TAVRO_ASSERT(in_log);
    const std::string line = "\tName: " + m_columnMetadata->m_name.GetAsPlatformString();
    in_log->LogTrace("Tavro::SQLEngine", "AEValueExpr", "LogColumn", "%s", line.c_str());
}

bool AEValueExpr::IsAutoUnique() { return m_columnMetadata->m_autoUnique; }
bool AEValueExpr::IsCaseSensitive() { return m_columnMetadata->m_caseSensitive; }
DSI::DSINullable AEValueExpr::IsNullable() { return m_columnMetadata->m_nullable; }
bool AEValueExpr::IsUnnamed() { return m_columnMetadata->m_unnamed; }
bool AEValueExpr::IsSortable() { return m_columnMetadata->m_sortable; }

DSI::DSICollatingCoercibility AEValueExpr::GetCollatingCoercibility()
{
    return m_columnMetadata->m_collatingCoercibility;
}

Support::SharedPtr<DSI::ICollation> AEValueExpr::GetCollation() { return m_columnMetadata->m_collation; }

Support::AutoPtr<Support::IHasher> AEValueExpr::CreateHasher(uint32_t in_seed)
{
    return DSI::DSIHasherFactory::CreateHasher(*this, in_seed);
}

} // namespace SQLEngine
} // namespace Tavro
