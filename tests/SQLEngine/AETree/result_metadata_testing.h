// Fixtures of the result-metadata and semantic-check tests, shared with the
// node tests that use those rules: a coercion handler that declines or
// overrides its set-operation hooks, supported conversions over a small
// table, relations over given columns and typed columns with a name.
#pragma once

#include "ae_tree_testing.h"

#include "DSI/DSIColumn.h"
#include "SQLEngine/DSIExtCoercionHandler.h"
#include "SQLEngine/DSIExtSupportedConversions.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace AETreeTesting {

// Declines every question unless told to answer a set operator's type or to
// label the merged column metadata; records what it was asked.
class ScriptedCoercionHandler : public DSIExtCoercionHandler
{
public:
    // Every set-operation (and union-of-columns) type question is answered
    // with a new type of in_sqlType; 0 declines again.
    void AnswerSetType(int16_t in_sqlType) { m_setType = in_sqlType; }
    // The set operators' column-metadata hooks label the result.
    void LabelColumns(const std::string& in_label) { m_label = in_label; }

    const std::vector<std::string>& GetCalls() const { return m_calls; }

    TypeResult CoerceUnionType(Tavro::Support::SqlTypeMetadata*, Tavro::Support::SqlTypeMetadata*, uint32_t,
                               uint32_t) override
    {
        return Answer("Union");
    }
    TypeResult CoerceExceptType(Tavro::Support::SqlTypeMetadata*, Tavro::Support::SqlTypeMetadata*, uint32_t,
                                uint32_t) override
    {
        return Answer("Except");
    }
    TypeResult CoerceIntersectType(Tavro::Support::SqlTypeMetadata*, Tavro::Support::SqlTypeMetadata*, uint32_t,
                                   uint32_t) override
    {
        return Answer("Intersect");
    }
    void CoerceUnionColumnMetadata(const ColumnMetadata&, const ColumnMetadata&, ColumnMetadata* io_result) override
    {
        Label("UnionColumnMetadata", io_result);
    }
    void CoerceExceptColumnMetadata(const ColumnMetadata&, const ColumnMetadata&, ColumnMetadata* io_result) override
    {
        Label("ExceptColumnMetadata", io_result);
    }
    void CoerceIntersectColumnMetadata(const ColumnMetadata&, const ColumnMetadata&,
                                       ColumnMetadata* io_result) override
    {
        Label("IntersectColumnMetadata", io_result);
    }

private:
    TypeResult Answer(const char* in_call)
    {
        m_calls.push_back(in_call);
        if (0 == m_setType)
        {
            return TypeResult();
        }
        return Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
            ->CreateNewSqlTypeMetadata(m_setType);
    }
    void Label(const char* in_call, ColumnMetadata* io_result)
    {
        m_calls.push_back(in_call);
        if (!m_label.empty())
        {
            io_result->m_label = tavro_wstring(m_label);
        }
    }

    int16_t m_setType = 0;
    std::string m_label;
    std::vector<std::string> m_calls;
};

// Conversions allowed between the listed pairs (source, target) only.
class TableConversions : public ISupportedConversions
{
public:
    explicit TableConversions(std::set<std::pair<int16_t, int16_t>> in_pairs) : m_pairs(std::move(in_pairs)) {}
    bool IsSupportedConversion(int16_t in_sourceType, int16_t in_targetType) override
    {
        return (in_sourceType == in_targetType) || (m_pairs.count({in_sourceType, in_targetType}) > 0);
    }

private:
    std::set<std::pair<int16_t, int16_t>> m_pairs;
};

// A result column of a type, a length (character and binary types) or a
// precision and scale (decimals), a name and a table name.
struct ColumnSpec
{
    int16_t m_sqlType;
    std::string m_table;
    std::string m_name;
    int64_t m_length = -1;
    int16_t m_precision = -1;
    int16_t m_scale = -1;
    Tavro::DSI::DSINullable m_nullable = Tavro::DSI::DSI_NO_NULLS;
};

inline AutoPtr<Tavro::DSI::IColumn> MakeColumn(const ColumnSpec& in_spec)
{
    AutoPtr<Tavro::Support::SqlTypeMetadata> type =
        MakeType(in_spec.m_sqlType, in_spec.m_precision, in_spec.m_scale, in_spec.m_length);
    AutoPtr<Tavro::DSI::DSIColumnMetadata> columnMetadata(
        new Tavro::DSI::DSIColumnMetadata(Tavro::DSI::DSIColumnMetadata::GetDefaultCollation()));
    if (in_spec.m_length >= 0)
    {
        columnMetadata->m_charOrBinaryLength = static_cast<uint32_t>(in_spec.m_length);
    }
    columnMetadata->m_name = tavro_wstring(in_spec.m_name);
    columnMetadata->m_label = tavro_wstring(in_spec.m_name);
    columnMetadata->m_tableName = tavro_wstring(in_spec.m_table);
    columnMetadata->m_nullable = in_spec.m_nullable;
    return AutoPtr<Tavro::DSI::IColumn>(
        new Tavro::DSI::DSIResultSetColumn(std::move(type), std::move(columnMetadata)));
}

// A relation over the columns it is given, of a table's kind or another.
class ColumnsRelation : public AETerminalExprT<AERelationalExpr>
{
public:
    explicit ColumnsRelation(const std::vector<ColumnSpec>& in_columns, AENodeType in_type = AE_NT_RX_TABLE)
        : m_specs(in_columns), m_type(in_type)
    {
        for (const ColumnSpec& spec : in_columns)
        {
            m_columns.TakeOwnership(MakeColumn(spec).Detach());
        }
    }
    uint16_t GetColumnCount() const override { return static_cast<uint16_t>(m_columns.size()); }
    Tavro::DSI::IColumn* GetColumn(uint16_t in_index) const override { return m_columns[in_index]; }
    // Records each call as "column:needed".
    void SetDataNeeded(uint16_t in_column, bool in_isNeeded) override
    {
        m_dataNeeded.push_back(std::to_string(in_column) + (in_isNeeded ? ":needed" : ":unneeded"));
    }
    const std::vector<std::string>& GetDataNeededCalls() const { return m_dataNeeded; }
    void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(new ColumnsRelation(m_specs, m_type)); }
    AENodeType GetNodeType() const override { return m_type; }
    tavro_wstring GetLogString() const override { return tavro_wstring("ColumnsRelation"); }

private:
    std::vector<ColumnSpec> m_specs;
    AENodeType m_type;
    std::vector<std::string> m_dataNeeded;
    Tavro::Support::AutoVector<Tavro::DSI::IColumn> m_columns;
};

} // namespace AETreeTesting
