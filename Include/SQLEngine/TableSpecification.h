#pragma once

#include "DSI/IColumns.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class PrimaryKeyConstraint;
class UniqueConstraint;

enum ConstraintType : int32_t
{
    CONSTRAINT_PRIMARY_KEY = 0,
    CONSTRAINT_UNIQUE = 1
};

// A constraint of CREATE TABLE over columns given by their positions.
class TableConstraint
{
public:
    virtual ~TableConstraint() = default;

    virtual Support::AutoPtr<TableConstraint> Clone() const = 0;
    // The constraint as its kind; the other kind raises
    // SEInvalidOperationException.
    virtual PrimaryKeyConstraint* GetAsPrimaryKeyConstraint();
    virtual UniqueConstraint* GetAsUniqueConstraint();

    ConstraintType GetConstraintType() const { return m_type; }
    // Positions in the table's column list, in the constraint's order.
    const std::vector<uint16_t>& GetColumns() const { return m_columns; }

protected:
    TableConstraint(ConstraintType in_type, const std::vector<uint16_t>& in_columns)
        : m_type(in_type), m_columns(in_columns)
    {
    }

private:
    ConstraintType m_type;
    std::vector<uint16_t> m_columns;
};

class PrimaryKeyConstraint : public TableConstraint
{
public:
    explicit PrimaryKeyConstraint(const std::vector<uint16_t>& in_columns)
        : TableConstraint(CONSTRAINT_PRIMARY_KEY, in_columns)
    {
    }

    Support::AutoPtr<TableConstraint> Clone() const override;
    PrimaryKeyConstraint* GetAsPrimaryKeyConstraint() override { return this; }
};

class UniqueConstraint : public TableConstraint
{
public:
    explicit UniqueConstraint(const std::vector<uint16_t>& in_columns) : TableConstraint(CONSTRAINT_UNIQUE, in_columns)
    {
    }

    Support::AutoPtr<TableConstraint> Clone() const override;
    UniqueConstraint* GetAsUniqueConstraint() override { return this; }
};

// A whole CREATE TABLE definition on its way to the data engine's
// CreateTable.
class TableSpecification : public Support::UnsafeSharedObject
{
public:
    // The constraints are taken over: the caller's vector comes back empty.
    TableSpecification(const Support::tavro_wstring& in_catalog, const Support::tavro_wstring& in_schema,
                       const Support::tavro_wstring& in_name, Support::AutoVector<TableConstraint>& io_constraints,
                       Support::AutoPtr<DSI::IColumns> in_columns);
    // The table definition takes ownership of the columns.
    TableSpecification(const Support::tavro_wstring& in_catalog, const Support::tavro_wstring& in_schema,
                       const Support::tavro_wstring& in_name, Support::AutoVector<TableConstraint>& io_constraints,
                       DSI::IColumns* in_columns);

    const Support::tavro_wstring& GetCatalog() const { return m_catalog; }
    const Support::tavro_wstring& GetSchema() const { return m_schema; }
    const Support::tavro_wstring& GetName() const { return m_name; }
    // The table definition keeps ownership of its columns.
    DSI::IColumns* GetColumns() const { return m_columns.Get(); }
    const Support::AutoVector<TableConstraint>& GetConstraints() const { return m_constraints; }

private:
    Support::AutoPtr<DSI::IColumns> m_columns;
    Support::AutoVector<TableConstraint> m_constraints;
    Support::tavro_wstring m_catalog;
    Support::tavro_wstring m_schema;
    Support::tavro_wstring m_name;
};

} // namespace SQLEngine
} // namespace Tavro
