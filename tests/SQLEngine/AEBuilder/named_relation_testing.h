// Named relations and execution relations for the tests of name resolution
// and column references: a table of named value columns, and an execution
// relation of a chosen node type that only answers its columns.
#pragma once

#include "../AETree/ae_tree_testing.h"
#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/AEBuilder/AEQColumnName.h"
#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"

#include <sqlext.h>

#include <string>
#include <vector>

namespace AEBuilderTesting {

using namespace AETreeTesting;

// A value leaf named as a column of a table, of type SQL_INTEGER.
inline SharedPtr<AEValueExpr> NamedColumn(const std::string& in_name, const std::string& in_table = "",
                                          Tavro::DSI::DSINullable in_nullable = Tavro::DSI::DSI_NULLABLE)
{
    SharedPtr<AEValueExpr> column(new Leaf(in_name));
    AutoPtr<Tavro::DSI::DSIColumnMetadata> metadata(
        new Tavro::DSI::DSIColumnMetadata(Tavro::DSI::DSIColumnMetadata::GetDefaultCollation()));
    metadata->m_name = tavro_wstring(in_name);
    metadata->m_label = tavro_wstring(in_name);
    metadata->m_tableName = tavro_wstring(in_table);
    metadata->m_unnamed = in_name.empty();
    metadata->m_nullable = in_nullable;
    column->SetColumnMetadata(std::move(metadata));
    column->SetMetadata(Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
                            ->CreateNewSqlTypeMetadata(SQL_INTEGER));
    return column;
}

// A base table (or a correlation name over one) with named columns.
class TestTable : public KindLeaf<AENamedRelationalExpr, AE_NT_RX_TABLE>
{
public:
    TestTable(std::string in_name, std::vector<std::string> in_columns, std::string in_schema = "",
              std::string in_catalog = "")
        : m_name(std::move(in_name)), m_schema(std::move(in_schema)), m_catalog(std::move(in_catalog))
    {
        for (const std::string& column : in_columns)
        {
            m_columns.push_back(NamedColumn(column, m_name));
        }
    }

    uint16_t GetColumnCount() const override { return static_cast<uint16_t>(m_columns.size()); }
    Tavro::DSI::IColumn* GetBaseColumn(uint16_t in_index) const override { return m_columns.at(in_index).Get(); }
    void GetTableName(tavro_wstring& out_name) const override { out_name = tavro_wstring(m_name); }
    void GetCatalogName(tavro_wstring& out_name) const override { out_name = tavro_wstring(m_catalog); }
    void GetSchemaName(tavro_wstring& out_name) const override { out_name = tavro_wstring(m_schema); }
    tavro_wstring GetLogString() const override { return tavro_wstring("TestTable ") + tavro_wstring(m_name); }

    std::vector<SharedPtr<AEValueExpr>> m_columns;

private:
    std::string m_name;
    std::string m_schema;
    std::string m_catalog;
};

// A relation over two relational operands that answers the left one's
// columns, as a join or a projection stands over its operands.
class Pair : public AEBinaryExprT<AERelationalExpr, AERelationalExpr, AERelationalExpr>
{
public:
    void SetDataNeeded(uint16_t, bool) override {}
    Pair(AutoPtr<AERelationalExpr> in_left, AutoPtr<AERelationalExpr> in_right)
        : AEBinaryExprT(std::move(in_left), std::move(in_right))
    {
    }
    Pair(const Pair&) = default;

    void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(new Pair(*this)); }
    AENodeType GetNodeType() const override { return AE_NT_RX_CROSSJOIN; }
    tavro_wstring GetLogString() const override { return tavro_wstring("Pair"); }
    uint16_t GetColumnCount() const override { return GetLeftOperand()->GetColumnCount(); }
    Tavro::DSI::IColumn* GetColumn(uint16_t in_index) const override { return GetLeftOperand()->GetColumn(in_index); }
};

// An execution relation of a given node type over the given columns.
class TestETRelation : public Tavro::SQLEngine::ETRelationalExpr
{
public:
    TestETRelation(Tavro::SQLEngine::ETNodeType in_type, std::vector<SharedPtr<AEValueExpr>> in_columns)
        : m_type(in_type), m_columns(std::move(in_columns))
    {
    }

    void AcceptVisitor(Tavro::SQLEngine::ETNodeVisitor*) override {}
    Tavro::SQLEngine::ETNodeType GetNodeType() const override { return m_type; }
    size_t GetChildCount() const override { return 0; }
    Tavro::SQLEngine::ETNode* GetChild(size_t) override { return nullptr; }
    tavro_wstring GetLogString() const override { return tavro_wstring("TestETRelation"); }
    void Close() override {}
    bool IsOpen() override { return false; }
    void Reset() override {}
    void Open(const Context&) override {}
    Tavro::DSI::IColumn* GetColumn(uint16_t in_column) override { return m_columns.at(in_column).Get(); }
    uint16_t GetColumnCount() override { return static_cast<uint16_t>(m_columns.size()); }
    bool GetRowCount(uint64_t&) override { return false; }
    bool IsOffsetSupported() override { return false; }
    bool RetrieveData(uint16_t, Tavro::SQLEngine::ETDataRequest&) override { return false; }
    bool MarkCell(uint16_t) override { return false; }
    bool DoMove(const Tavro::SQLEngine::ETMoveRequest&) override { return false; }
    uint32_t GetBookmarkSize() override { return 0; }
    void GetBookmark(unsigned char*) override {}
    bool GotoBookmark(const unsigned char*) override { return false; }

private:
    Tavro::SQLEngine::ETNodeType m_type;
    std::vector<SharedPtr<AEValueExpr>> m_columns;
};

// A name as written: parts left empty were not written; a part starting
// with a double quote was quoted (the quote is dropped).
inline AEQColumnName Name(const std::string& in_table, const std::string& in_column, const std::string& in_schema = "",
                          const std::string& in_catalog = "")
{
    auto part = [](const std::string& in_text, tavro_wstring& out_part, bool& out_quoted) {
        out_quoted = !in_text.empty() && ('"' == in_text[0]);
        out_part = tavro_wstring(out_quoted ? in_text.substr(1) : in_text);
    };
    AEQColumnName name;
    part(in_catalog, name.m_catalogName, name.m_isCatalogNameQuoted);
    part(in_schema, name.m_schemaName, name.m_isSchemaNameQuoted);
    part(in_table, name.m_tableName, name.m_isTableNameQuoted);
    part(in_column, name.m_columnName, name.m_isColumnNameQuoted);
    return name;
}

} // namespace AEBuilderTesting
