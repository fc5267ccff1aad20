#pragma once

#include "DSI/DSIColumnMetadata.h"
#include "DSI/IColumn.h"
#include "SQLEngine/AETree/AENode.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Tavro {
namespace SQLEngine {

class AEQColumnName;
class ETValueExpr;

// The value kinds a value node can be cast to, with the operation's name a
// failed cast reports.
#define AE_VALUE_EXPR_DOWNCASTS(X)                                                  \
    X(AEBinaryValueExpr, GetAsBinaryValueExpr, "GetAsBinaryValueExpr")              \
    X(AEUnaryValueExpr, GetAsUnaryValueExpr, "GetAsUnaryValueExpr")                 \
    X(AEAggrFunction, GetAsAggrFunction, "GetAsAggrFunction")                       \
    X(AEBooleanValueExpr, GetAsBooleanValueExpr, "GetAsBooleanValue")               \
    X(AEColumn, GetAsColumn, "GetAsColumn")                                         \
    X(AECountStarAggrFunction, GetAsCountStarAggrFunction, "GetAsCountStarAggrFunction") \
    X(AEDefault, GetAsDefault, "GetAsDefault")                                      \
    X(AELiteral, GetAsLiteral, "GetAsLiteral")                                      \
    X(AEIntervalLiteral, GetAsIntervalLiteral, "GetAsIntervalLiteral")              \
    X(AEParameter, GetAsParameter, "GetAsParameter")                                \
    X(AEProxyColumn, GetAsProxyColumn, "GetAsProxyColumn")                          \
    X(AESearchedCase, GetAsSearchedCase, "GetAsSearchedCase")                       \
    X(AESearchedWhenClause, GetAsSearchedWhenClause, "GetAsSearchedWhenClause")     \
    X(AESimpleCase, GetAsSimpleCase, "GetAsSimpleCase")                             \
    X(AESimpleWhenClause, GetAsSimpleWhenClause, "GetAsSimpleWhenClause")           \
    X(AECustomAggregateFn, GetAsCustomAggregateFn, "GetAsCustomAggregateFn")        \
    X(AECustomScalarFn, GetAsCustomScalarFn, "GetAsCustomScalarFn")                 \
    X(AEScalarFn, GetAsScalarFn, "GetAsScalarFn")                                   \
    X(AERelationshipColumn, GetAsRelationshipColumn, "GetAsRelationshipColumn")

#define AE_DECLARE_VALUE_CLASS(Class, Operation, Name) class Class;
AE_VALUE_EXPR_DOWNCASTS(AE_DECLARE_VALUE_CLASS)
#undef AE_DECLARE_VALUE_CLASS

// In a value class: its own cast answers itself.
#define AE_VALUE_DOWNCAST_TO_SELF(Class, Operation)   \
    Class* Operation() override { return this; }      \
    const Class* Operation() const override { return this; }

// Base of value nodes. A value is at the same time the result column it
// produces (the IColumn face a projection or an aggregation returns) and a
// shared object, since value operands are held by reference. It owns its SQL
// type (null until a concrete node or a metadata rule sets it) and its column
// metadata, which it makes with the defaults when first asked for (and lets
// the concrete node adjust): most values of a tree never are, and the nodes
// stay small to build and copy. A node may instead share immutable ones
// (literals do) until a writable one is asked for.
class AEValueExpr : public AENode, public DSI::IColumn, public Support::UnsafeSharedObject
{
public:
    ~AEValueExpr() override;

    bool IsValueExpr() const override { return true; }
    AEValueExpr* GetAsValueExpr() override { return this; }
    const AEValueExpr* GetAsValueExpr() const override { return this; }

    virtual bool IsBinaryValueExpr() const { return false; }
    virtual bool IsUnaryValueExpr() const { return false; }

    // Each raises the invalid-operation error unless the value is of that kind.
#define AE_DECLARE_VALUE_DOWNCAST(Class, Operation, Name) \
    virtual Class* Operation();                           \
    virtual const Class* Operation() const;
    AE_VALUE_EXPR_DOWNCASTS(AE_DECLARE_VALUE_DOWNCAST)
#undef AE_DECLARE_VALUE_DOWNCAST

    // Values recompute nothing unless their kind says otherwise.
    using AENode::UpdateMetadata;
    void UpdateMetadata(DSIExtDataEngineContext& in_context) override;

    void SetMetadata(Support::AutoPtr<Support::SqlTypeMetadata> in_metadata);
    void SetColumnMetadata(Support::AutoPtr<DSI::DSIColumnMetadata> in_columnMetadata);

    // The IColumn face, answered from the owned metadata.
    uint32_t GetColumnSize() override;
    DSI::DSISearchable GetSearchable() override;
    void GetLabel(Support::tavro_wstring& out_label) override;
    // The base column name when set, else the column name.
    Support::tavro_wstring GetBaseName() override;
    void GetName(Support::tavro_wstring& out_name) override;
    // The base table name when set, else the table name.
    Support::tavro_wstring GetBaseTableName() override;
    void GetTableName(Support::tavro_wstring& out_tableName) override;
    void GetCatalogName(Support::tavro_wstring& out_catalogName) override;
    void GetSchemaName(Support::tavro_wstring& out_schemaName) override;
    // Raises the invalid-operation error while the value has no type. A
    // value sharing its type or column metadata gets a copy of its own here,
    // as whoever asks may change it.
    Support::SqlTypeMetadata* GetMetadata() override;
    DSI::DSIColumnMetadata* GetColumnMetadata() override;
    // For readers: the shared objects while the value shares them, else
    // what the writable getters answer.
    const Support::SqlTypeMetadata* GetReadOnlyMetadata() override;
    const DSI::DSIColumnMetadata* GetReadOnlyColumnMetadata() override;
    DSI::DSIColumnUpdatable GetUpdatable() override;
    // The name and the type name at trace level.
    void LogColumn(Support::ILogger* in_log) override;
    bool IsAutoUnique() override;
    bool IsCaseSensitive() override;
    DSI::DSINullable IsNullable() override;
    bool IsUnnamed() override;
    bool IsSortable() override;
    DSI::DSICollatingCoercibility GetCollatingCoercibility() override;
    Support::SharedPtr<DSI::ICollation> GetCollation() override;
    Support::AutoPtr<Support::IHasher> CreateHasher(uint32_t in_seed) override;

    // Fills the four parts of the name from the value's own names.
    void GetQColName(AEQColumnName& out_name);
    // Whether the value is the column a qualified name designates: its column
    // part (which must not be empty) names the value, and each qualifier part
    // written names the value's table, schema or catalog. Each part compares
    // under the sensitivity of its own quoting.
    bool MatchName(const AEQColumnName& in_name, bool in_isUnquotedCaseSensitive, bool in_isQuotedCaseSensitive);

    // Somewhere below, the value holds a dynamic parameter.
    bool HasDynamicParameter() const { return m_hasDynamicParameter; }
    // The value is the SQL NULL, whatever its type.
    bool IsNullValue() const { return m_isNullValue; }

    // The execution node made for the value, not owned; null in a copy.
    ETValueExpr* GetMaterializedExpr() const { return m_materializedExpr; }
    void SetMaterializedExpr(ETValueExpr* in_expr) { m_materializedExpr = in_expr; }

protected:
    AEValueExpr();
    // A copy owns copies of the metadata, keeps the two flags and starts with
    // no reference, no parent and no execution node.
    AEValueExpr(const AEValueExpr& in_other);
    AEValueExpr& operator=(const AEValueExpr&) = delete;

    void SetHasDynamicParameter(bool in_value) { m_hasDynamicParameter = in_value; }
    void SetIsNullValue(bool in_value) { m_isNullValue = in_value; }

    // The node's own type (null until set) and column metadata, whichever
    // operand a derived class answers from; an own column metadata starts as
    // a copy of the shared one where the node shares one.
    Support::SqlTypeMetadata* GetOwnMetadata() const { return m_typeMetadata.Get(); }
    DSI::DSIColumnMetadata& GetOwnColumnMetadata();
    bool HasOwnColumnMetadata() const { return !m_columnMetadata.IsNull(); }
    // Adjusts the defaults of the column metadata as it is made.
    virtual void InitializeColumnMetadata(DSI::DSIColumnMetadata& io_columnMetadata);
    // Immutable metadata the node shares with others, read while it has no
    // own object of the kind; none by default.
    virtual const Support::SqlTypeMetadata* GetSharedMetadata() const { return nullptr; }
    virtual const DSI::DSIColumnMetadata* GetSharedColumnMetadata() const { return nullptr; }
    // For reading: the own object, else the shared one; the column metadata
    // is made as GetOwnColumnMetadata does when there is neither.
    const Support::SqlTypeMetadata* ReadMetadata() const;
    const DSI::DSIColumnMetadata& ReadColumnMetadata();

private:
    Support::AutoPtr<Support::SqlTypeMetadata> m_typeMetadata;
    Support::AutoPtr<DSI::DSIColumnMetadata> m_columnMetadata;
    bool m_hasDynamicParameter;
    bool m_isNullValue;
    ETValueExpr* m_materializedExpr;
};

} // namespace SQLEngine
} // namespace Tavro
