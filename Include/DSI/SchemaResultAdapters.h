#pragma once

#include "DSI/SchemaResultAdapter.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <map>

namespace Tavro {
namespace Support {
class SqlData;
} // namespace Support

namespace DSI {

// How an adapter delivers one column of the wrapped result.
enum class SchemaConversion
{
    FORWARD,         // the wrapped result fills the holder, now of the new type
    YES_TO_BOOLEAN,  // text "YES" (exactly) becomes true, other text false
    OLEDB_TYPE_CODE, // an SQL type code becomes the OLE DB type code
    ACTION_NAME,     // a referential-action code becomes its name
    PLUS_ONE         // a 16-bit code shifted to the OLE DB numbering
};

// One reshaped column: its position, and for a replaced column its new name,
// SQL type, signedness and nullability. The OLE DB type code reads the
// unsigned attribute from m_unsignedPosition.
struct SchemaColumnRule
{
    uint16_t m_position;
    SchemaConversion m_conversion;
    bool m_replaced;
    const wchar_t* m_name;
    int16_t m_sqlType;
    bool m_isUnsigned;
    int16_t m_nullable;
    uint16_t m_unsignedPosition;
};

// An adapter that converts the values of some columns and gives them new
// column metadata, forwarding everything else.
class ConvertingSchemaResultAdapter : public SchemaResultAdapter
{
public:
    ~ConvertingSchemaResultAdapter() override;

    void TakeResult(Support::AutoPtr<IResult> in_result) override;
    // Marking the type column needed marks its unsigned attribute too.
    void SetDataNeeded(uint16_t in_column, bool in_dataNeeded) override;
    bool RetrieveData(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset, int64_t in_maxSize) override;
    // The adapter's column list, or the wrapped one when nothing is replaced.
    IColumns* GetSelectColumns() override;

protected:
    ConvertingSchemaResultAdapter(const SchemaColumnRule* in_rules, size_t in_ruleCount);

private:
    const SchemaColumnRule* FindRule(uint16_t in_column) const;
    Support::SqlData& SourceValue(uint16_t in_position);

    const SchemaColumnRule* m_rules;
    size_t m_ruleCount;
    // Holders of the wrapped values that are converted, by position; they go
    // before the wrapped result.
    Support::AutoValueMap<uint16_t, Support::SqlData> m_values;
    Support::AutoPtr<ColumnsMetadataAdapter> m_columns;
};

// IS_GRANTABLE as a boolean.
class ColumnPrivilegesResultAdapter : public ConvertingSchemaResultAdapter
{
public:
    ColumnPrivilegesResultAdapter();
};

class TablePrivilegesResultAdapter : public ConvertingSchemaResultAdapter
{
public:
    TablePrivilegesResultAdapter();
};

// Unsigned positions and lengths, IS_NULLABLE as a boolean, DATA_TYPE as the
// OLE DB type code.
class ColumnsSchemaResultAdapter : public ConvertingSchemaResultAdapter
{
public:
    ColumnsSchemaResultAdapter();
};

class ProcedureColumnsResultAdapter : public ConvertingSchemaResultAdapter
{
public:
    ProcedureColumnsResultAdapter();
};

// The unsigned ordinal, and the update and delete rules as action names.
class ForeignKeysResultAdapter : public ConvertingSchemaResultAdapter
{
public:
    ForeignKeysResultAdapter();
};

class PrimaryKeysResultAdapter : public ConvertingSchemaResultAdapter
{
public:
    PrimaryKeysResultAdapter();
};

// PROCEDURE_TYPE in the OLE DB numbering, which starts at 1.
class ProceduresResultAdapter : public ConvertingSchemaResultAdapter
{
public:
    ProceduresResultAdapter();
};

} // namespace DSI
} // namespace Tavro
