#include "SQLEngine/AETree/Value/AEValueExpr.h"

#include "DSI/DSIHasherFactory.h"
#include "DSI/ICollation.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/ILogger.h"

#include <string>

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

AEValueExpr::AEValueExpr() = default;

AEValueExpr::AEValueExpr(const AEValueExpr& in_other)
    : AENode(in_other),
      DSI::IColumn(in_other),
      Support::UnsafeSharedObject(in_other),
      m_metadata(in_other.m_metadata.IsNull() ? nullptr : in_other.m_metadata->Clone().Detach()),
      m_columnMetadata(in_other.m_columnMetadata.IsNull() ? nullptr : in_other.m_columnMetadata->Clone().Detach())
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

// Made when first asked for: most values of a tree never are, and the nodes
// stay small to build, copy and walk.
DSI::DSIColumnMetadata* AEValueExpr::GetColumnMetadata()
{
    if (m_columnMetadata.IsNull())
    {
        m_columnMetadata.Attach(new DSI::DSIColumnMetadata(DSI::DSIColumnMetadata::GetDefaultCollation()));
    }
    return m_columnMetadata.Get();
}

uint32_t AEValueExpr::GetColumnSize()
{
    if (m_metadata.IsNull())
    {
        SETHROW_INVALID_OPR("GetColumnSize");
    }
    return m_metadata->GetColumnSize(GetColumnMetadata()->m_charOrBinaryLength);
}

DSI::DSISearchable AEValueExpr::GetSearchable() { return GetColumnMetadata()->m_searchable; }
void AEValueExpr::GetLabel(tavro_wstring& out_label) { out_label = GetColumnMetadata()->m_label; }
void AEValueExpr::GetName(tavro_wstring& out_name) { out_name = GetColumnMetadata()->m_name; }
void AEValueExpr::GetTableName(tavro_wstring& out_tableName) { out_tableName = GetColumnMetadata()->m_tableName; }
void AEValueExpr::GetCatalogName(tavro_wstring& out_catalogName) { out_catalogName = GetColumnMetadata()->m_catalogName; }
void AEValueExpr::GetSchemaName(tavro_wstring& out_schemaName) { out_schemaName = GetColumnMetadata()->m_schemaName; }
DSI::DSIColumnUpdatable AEValueExpr::GetUpdatable() { return GetColumnMetadata()->m_updatable; }

void AEValueExpr::LogColumn(Support::ILogger* in_log)
{
    TAVRO_ASSERT(in_log);
    const std::string line = "\tName: " + GetColumnMetadata()->m_name.GetAsPlatformString();
    in_log->LogTrace("Tavro::SQLEngine", "AEValueExpr", "LogColumn", "%s", line.c_str());
}

bool AEValueExpr::IsAutoUnique() { return GetColumnMetadata()->m_autoUnique; }
bool AEValueExpr::IsCaseSensitive() { return GetColumnMetadata()->m_caseSensitive; }
DSI::DSINullable AEValueExpr::IsNullable() { return GetColumnMetadata()->m_nullable; }
bool AEValueExpr::IsUnnamed() { return GetColumnMetadata()->m_unnamed; }
bool AEValueExpr::IsSortable() { return GetColumnMetadata()->m_sortable; }

DSI::DSICollatingCoercibility AEValueExpr::GetCollatingCoercibility()
{
    return GetColumnMetadata()->m_collatingCoercibility;
}

Support::SharedPtr<DSI::ICollation> AEValueExpr::GetCollation() { return GetColumnMetadata()->m_collation; }

Support::AutoPtr<Support::IHasher> AEValueExpr::CreateHasher(uint32_t in_seed)
{
    return DSI::DSIHasherFactory::CreateHasher(*this, in_seed);
}

} // namespace SQLEngine
} // namespace Tavro
