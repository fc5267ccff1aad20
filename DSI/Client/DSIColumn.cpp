/*
 * Answers questions about one column from the two objects it holds, the SQL type metadata and the
 * column metadata. CheckParts runs in both DSIColumn constructors, so the getters use these
 * objects without a null check. GetMetadata and GetColumnMetadata hand out the held objects
 * themselves, so changes made through them show in later calls.
 */
#include "DSI/DSIColumn.h"

#include "DSI/DSIHasherFactory.h"
#include "DSI/ICollation.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/ILogger.h"

#include <string>

namespace Tavro {
namespace DSI {

using Support::AutoPtr;
using Support::SqlTypeMetadata;
using Support::tavro_wstring;

namespace {

const char* const LOG_NAMESPACE = "Tavro::DSI";
const char* const LOG_CLASS = "DSIColumn";

} // namespace

DSIColumn::DSIColumn(SqlTypeMetadata* in_metadata, DSIColumnMetadata* in_columnMetadata)
    : m_metadata(in_metadata), m_dsiColumnMetadata(in_columnMetadata)
{
    // The members already own both arguments here, so these are freed if the check throws; the
    // caller must not delete them in either case.
    CheckParts();
}

DSIColumn::DSIColumn(AutoPtr<SqlTypeMetadata> in_metadata, AutoPtr<DSIColumnMetadata> in_columnMetadata)
    : m_metadata(std::move(in_metadata)), m_dsiColumnMetadata(std::move(in_columnMetadata))
{
    CheckParts();
}

DSIColumn::~DSIColumn() = default;

void DSIColumn::CheckParts() const
{
    // The order matters: the column metadata must be known to exist before its collation is looked
    // at.
    if (m_metadata.IsNull() || m_dsiColumnMetadata.IsNull() || m_dsiColumnMetadata->m_collation.IsNull())
    {
        TAVROTHROW_INVALID_ARG_AT(tavro_wstring(L"Client/DSIColumn"));
    }
}

uint32_t DSIColumn::GetColumnSize()
{
    return m_metadata->GetColumnSize(m_dsiColumnMetadata->m_charOrBinaryLength);
}

DSISearchable DSIColumn::GetSearchable()
{
    return m_dsiColumnMetadata->m_searchable;
}

void DSIColumn::GetLabel(tavro_wstring& out_label)
{
    out_label = m_dsiColumnMetadata->m_label;
}

tavro_wstring DSIColumn::GetBaseName()
{
    const tavro_wstring& baseName = m_dsiColumnMetadata->m_baseName;
    // The column name stands in when the base name is null; GetBaseTableName falls back on the
    // table name in the same way.
    return baseName.IsNull() ? m_dsiColumnMetadata->m_name : baseName;
}

void DSIColumn::GetName(tavro_wstring& out_name)
{
    out_name = m_dsiColumnMetadata->m_name;
}

const tavro_wstring* DSIColumn::PeekName()
{
    // Points into the column metadata, so it is good only while that object lives, and it shows
    // later changes of the name.
    return &m_dsiColumnMetadata->m_name;
}

tavro_wstring DSIColumn::GetBaseTableName()
{
    const tavro_wstring& baseTableName = m_dsiColumnMetadata->m_baseTableName;
    return baseTableName.IsNull() ? m_dsiColumnMetadata->m_tableName : baseTableName;
}

void DSIColumn::GetTableName(tavro_wstring& out_tableName)
{
    out_tableName = m_dsiColumnMetadata->m_tableName;
}

void DSIColumn::GetCatalogName(tavro_wstring& out_catalogName)
{
    out_catalogName = m_dsiColumnMetadata->m_catalogName;
}

void DSIColumn::GetSchemaName(tavro_wstring& out_schemaName)
{
    out_schemaName = m_dsiColumnMetadata->m_schemaName;
}

SqlTypeMetadata* DSIColumn::GetMetadata()
{
    return m_metadata.Get();
}

DSIColumnMetadata* DSIColumn::GetColumnMetadata()
{
    // Still owned by this column. A caller that changes it must keep m_collation non-null, as
    // CheckParts is not run again.
    return m_dsiColumnMetadata.Get();
}

DSIColumnUpdatable DSIColumn::GetUpdatable()
{
    return m_dsiColumnMetadata->m_updatable;
}

void DSIColumn::LogColumn(Support::ILogger* in_log)
{
    TAVRO_ASSERT(in_log);
    if (in_log->GetLogLevel() >= Support::LOG_TRACE)
    {
        in_log->LogFunctionEntrance(LOG_NAMESPACE, LOG_CLASS, "LogColumn");
    }
    // Kept in a local so that c_str stays valid during the call, and passed through "%s" because a
    // name may itself contain "%".
    const std::string name = "\tName: " + m_dsiColumnMetadata->m_name.GetAsPlatformString();
    in_log->LogTrace(LOG_NAMESPACE, LOG_CLASS, "LogColumn", "%s", name.c_str());
    const std::string type = "\tType: " + m_metadata->GetTypeName().GetAsPlatformString();
    in_log->LogTrace(LOG_NAMESPACE, LOG_CLASS, "LogColumn", "%s", type.c_str());
}

bool DSIColumn::IsAutoUnique()
{
    return m_dsiColumnMetadata->m_autoUnique;
}

bool DSIColumn::IsCaseSensitive()
{
    return m_dsiColumnMetadata->m_caseSensitive;
}

DSINullable DSIColumn::IsNullable()
{
    return m_dsiColumnMetadata->m_nullable;
}

bool DSIColumn::IsUnnamed()
{
    return m_dsiColumnMetadata->m_unnamed;
}

bool DSIColumn::IsSortable()
{
    return m_dsiColumnMetadata->m_sortable;
}

DSICollatingCoercibility DSIColumn::GetCollatingCoercibility()
{
    return m_dsiColumnMetadata->m_collatingCoercibility;
}

Support::SharedPtr<ICollation> DSIColumn::GetCollation()
{
    // Hands out a share, so the collation lives on if the caller keeps it longer than the column.
    return m_dsiColumnMetadata->m_collation;
}

AutoPtr<Support::IHasher> DSIColumn::CreateHasher(uint32_t in_seed)
{
    return DSIHasherFactory::CreateHasher(*this, in_seed);
}

DSIResultSetColumn::~DSIResultSetColumn() = default;

// Takes over both pointers as the DSIColumn constructor does, and throws like it when one is null.
DSICustomMetadataColumn::DSICustomMetadataColumn(SqlTypeMetadata* in_metadata, DSIColumnMetadata* in_columnMetadata,
                                                 uint16_t in_customColumnTag)
    : DSIColumn(in_metadata, in_columnMetadata), m_customColumnTag(in_customColumnTag)
{
}

DSICustomMetadataColumn::~DSICustomMetadataColumn() = default;

} // namespace DSI
} // namespace Tavro
