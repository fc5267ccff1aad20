#include "SQLEngine/AETree/Value/AEValueExpr.h"

#include "DSI/DSIHasherFactory.h"
#include "DSI/ICollation.h"
#include "SQLEngine/AEBuilder/AEQColumnName.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/ILogger.h"

#include <string>

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

namespace {

const char* const SOURCE_PATH = "AETree/Value/AEValueExpr";

} // namespace

AEValueExpr::AEValueExpr() : m_hasDynamicParameter(false), m_isNullValue(false), m_materializedExpr(nullptr) {}

AEValueExpr::AEValueExpr(const AEValueExpr& in_other)
    : AENode(in_other),
      DSI::IColumn(in_other),
      Support::UnsafeSharedObject(in_other),
      m_typeMetadata(in_other.m_typeMetadata.IsNull() ? nullptr : in_other.m_typeMetadata->Clone().Detach()),
      m_columnMetadata(in_other.m_columnMetadata.IsNull() ? nullptr : in_other.m_columnMetadata->Clone().Detach()),
      m_hasDynamicParameter(in_other.m_hasDynamicParameter),
      m_isNullValue(in_other.m_isNullValue),
      m_materializedExpr(nullptr)
{
}

AEValueExpr::~AEValueExpr() = default;

#define AE_DEFINE_VALUE_DOWNCAST(Class, Operation, Name)                             \
    Class* AEValueExpr::Operation() { SETHROW_INVALID_OPR_IN(Name, SOURCE_PATH); }      \
    const Class* AEValueExpr::Operation() const { SETHROW_INVALID_OPR_IN(Name, SOURCE_PATH); }
AE_VALUE_EXPR_DOWNCASTS(AE_DEFINE_VALUE_DOWNCAST)
#undef AE_DEFINE_VALUE_DOWNCAST

void AEValueExpr::UpdateMetadata(DSIExtDataEngineContext&) {}

void AEValueExpr::SetMetadata(Support::AutoPtr<Support::SqlTypeMetadata> in_metadata)
{
    m_typeMetadata = std::move(in_metadata);
}

void AEValueExpr::SetColumnMetadata(Support::AutoPtr<DSI::DSIColumnMetadata> in_columnMetadata)
{
    if (in_columnMetadata.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    m_columnMetadata = std::move(in_columnMetadata);
}

DSI::DSIColumnMetadata& AEValueExpr::GetOwnColumnMetadata()
{
    if (m_columnMetadata.IsNull())
    {
        const DSI::DSIColumnMetadata* shared = GetSharedColumnMetadata();
        if (nullptr != shared)
        {
            m_columnMetadata = shared->Clone();
        }
        else
        {
            m_columnMetadata.Attach(new DSI::DSIColumnMetadata(DSI::DSIColumnMetadata::GetDefaultCollation()));
            InitializeColumnMetadata(*m_columnMetadata);
        }
    }
    return *m_columnMetadata;
}

const Support::SqlTypeMetadata* AEValueExpr::ReadMetadata() const
{
    return m_typeMetadata.IsNull() ? GetSharedMetadata() : m_typeMetadata.Get();
}

const DSI::DSIColumnMetadata& AEValueExpr::ReadColumnMetadata()
{
    if (m_columnMetadata.IsNull())
    {
        const DSI::DSIColumnMetadata* shared = GetSharedColumnMetadata();
        if (nullptr != shared)
        {
            return *shared;
        }
    }
    return GetOwnColumnMetadata();
}

void AEValueExpr::InitializeColumnMetadata(DSI::DSIColumnMetadata&) {}

uint32_t AEValueExpr::GetColumnSize()
{
    const uint32_t length = ReadColumnMetadata().m_charOrBinaryLength;
    const Support::SqlTypeMetadata* type = ReadMetadata();
    return (nullptr == type) ? length : type->GetColumnSize(length);
}

DSI::DSISearchable AEValueExpr::GetSearchable() { return ReadColumnMetadata().m_searchable; }
void AEValueExpr::GetLabel(tavro_wstring& out_label) { out_label = ReadColumnMetadata().m_label; }

tavro_wstring AEValueExpr::GetBaseName()
{
    const DSI::DSIColumnMetadata& metadata = ReadColumnMetadata();
    return metadata.m_baseName.IsNull() ? metadata.m_name : metadata.m_baseName;
}

void AEValueExpr::GetName(tavro_wstring& out_name) { out_name = ReadColumnMetadata().m_name; }

tavro_wstring AEValueExpr::GetBaseTableName()
{
    const DSI::DSIColumnMetadata& metadata = ReadColumnMetadata();
    return metadata.m_baseTableName.IsNull() ? metadata.m_tableName : metadata.m_baseTableName;
}

void AEValueExpr::GetTableName(tavro_wstring& out_tableName) { out_tableName = ReadColumnMetadata().m_tableName; }
void AEValueExpr::GetCatalogName(tavro_wstring& out_catalogName)
{
    out_catalogName = ReadColumnMetadata().m_catalogName;
}
void AEValueExpr::GetSchemaName(tavro_wstring& out_schemaName) { out_schemaName = ReadColumnMetadata().m_schemaName; }

Support::SqlTypeMetadata* AEValueExpr::GetMetadata()
{
    if (m_typeMetadata.IsNull())
    {
        const Support::SqlTypeMetadata* shared = GetSharedMetadata();
        if (nullptr == shared)
        {
            SETHROW_INVALID_OPR_IN("GetMetadata", SOURCE_PATH);
        }
        m_typeMetadata = shared->Clone();
    }
    return m_typeMetadata.Get();
}

// A node answering from elsewhere overrides the writable getters; only a
// sharing node is answered here.
const Support::SqlTypeMetadata* AEValueExpr::GetReadOnlyMetadata()
{
    const Support::SqlTypeMetadata* shared = m_typeMetadata.IsNull() ? GetSharedMetadata() : nullptr;
    return (nullptr != shared) ? shared : GetMetadata();
}

DSI::DSIColumnMetadata* AEValueExpr::GetColumnMetadata() { return &GetOwnColumnMetadata(); }
const DSI::DSIColumnMetadata* AEValueExpr::GetReadOnlyColumnMetadata()
{
    const DSI::DSIColumnMetadata* shared = m_columnMetadata.IsNull() ? GetSharedColumnMetadata() : nullptr;
    return (nullptr != shared) ? shared : GetColumnMetadata();
}
DSI::DSIColumnUpdatable AEValueExpr::GetUpdatable() { return ReadColumnMetadata().m_updatable; }

void AEValueExpr::LogColumn(Support::ILogger* in_log)
{
    TAVRO_ASSERT(in_log);
    if (in_log->GetLogLevel() >= Support::LOG_TRACE)
    {
        in_log->LogFunctionEntrance("Tavro::SQLEngine", "AEValueExpr", "LogColumn");
    }
    tavro_wstring name;
    GetName(name);
    // Names come from the statement and the data source: data, never a format.
    const std::string nameLine = "\tName: " + name.GetAsPlatformString();
    in_log->LogTrace("Tavro::DSI", "DSIColumn", "LogColumn", "%s", nameLine.c_str());
    const std::string typeLine = "\tType: " + GetReadOnlyMetadata()->GetTypeName().GetAsPlatformString();
    in_log->LogTrace("Tavro::DSI", "DSIColumn", "LogColumn", "%s", typeLine.c_str());
}

bool AEValueExpr::IsAutoUnique() { return ReadColumnMetadata().m_autoUnique; }
bool AEValueExpr::IsCaseSensitive() { return ReadColumnMetadata().m_caseSensitive; }
DSI::DSINullable AEValueExpr::IsNullable() { return ReadColumnMetadata().m_nullable; }
bool AEValueExpr::IsUnnamed() { return ReadColumnMetadata().m_unnamed; }
bool AEValueExpr::IsSortable() { return ReadColumnMetadata().m_sortable; }

DSI::DSICollatingCoercibility AEValueExpr::GetCollatingCoercibility()
{
    return ReadColumnMetadata().m_collatingCoercibility;
}

Support::SharedPtr<DSI::ICollation> AEValueExpr::GetCollation() { return ReadColumnMetadata().m_collation; }

Support::AutoPtr<Support::IHasher> AEValueExpr::CreateHasher(uint32_t in_seed)
{
    return DSI::DSIHasherFactory::CreateHasher(*this, in_seed);
}

void AEValueExpr::GetQColName(AEQColumnName& out_name)
{
    GetName(out_name.m_columnName);
    GetTableName(out_name.m_tableName);
    GetSchemaName(out_name.m_schemaName);
    GetCatalogName(out_name.m_catalogName);
}

bool AEValueExpr::MatchName(const AEQColumnName& in_name, bool in_isUnquotedCaseSensitive,
                            bool in_isQuotedCaseSensitive)
{
    TAVRO_ASSERT(!in_name.m_columnName.IsNull() && !in_name.m_columnName.IsEmpty());
    auto sensitivity = [&](bool in_isQuoted) {
        return in_isQuoted ? in_isQuotedCaseSensitive : in_isUnquotedCaseSensitive;
    };
    tavro_wstring column;
    GetName(column);
    if (column.IsNull() || column.IsEmpty() ||
        !column.IsEqual(in_name.m_columnName, sensitivity(in_name.m_isColumnNameQuoted)))
    {
        return false;
    }
    // A qualifier part not written matches any; the item's own part is read
    // only when one is written (a key is matched against every select item).
    using Getter = void (AEValueExpr::*)(tavro_wstring&);
    auto partMatches = [&](const tavro_wstring& in_part, bool in_isQuoted, Getter in_getOwn) {
        if (in_part.IsNull() || in_part.IsEmpty())
        {
            return true;
        }
        tavro_wstring own;
        (this->*in_getOwn)(own);
        return own.IsEqual(in_part, sensitivity(in_isQuoted));
    };
    return partMatches(in_name.m_tableName, in_name.m_isTableNameQuoted, &AEValueExpr::GetTableName) &&
           partMatches(in_name.m_schemaName, in_name.m_isSchemaNameQuoted, &AEValueExpr::GetSchemaName) &&
           partMatches(in_name.m_catalogName, in_name.m_isCatalogNameQuoted, &AEValueExpr::GetCatalogName);
}

} // namespace SQLEngine
} // namespace Tavro
