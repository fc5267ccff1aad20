/*
 * Implements table constraints and the specification that gathers a table's names, columns and
 * constraints. Constraints are copied through Clone, while the specification takes over the
 * columns and constraints handed to it.
 */
#include "SQLEngine/TableSpecification.h"

#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::tavro_wstring;

// This base version throws and does not return null, so a caller must know the constraint's kind
// before asking.
PrimaryKeyConstraint* TableConstraint::GetAsPrimaryKeyConstraint()
{
    SETHROW_INVALID_OPR("GetAsPrimaryKeyConstraint");
}

UniqueConstraint* TableConstraint::GetAsUniqueConstraint()
{
    SETHROW_INVALID_OPR("GetAsUniqueConstraint");
}

// Builds a new constraint from the same column list; the caller owns it.
AutoPtr<TableConstraint> PrimaryKeyConstraint::Clone() const
{
    return AutoPtr<TableConstraint>(new PrimaryKeyConstraint(GetColumns()));
}

AutoPtr<TableConstraint> UniqueConstraint::Clone() const
{
    return AutoPtr<TableConstraint>(new UniqueConstraint(GetColumns()));
}

// io_constraints is moved from, so the caller must not rely on its contents afterwards.
TableSpecification::TableSpecification(const tavro_wstring& in_catalog, const tavro_wstring& in_schema,
                                       const tavro_wstring& in_name,
                                       Support::AutoVector<TableConstraint>& io_constraints,
                                       AutoPtr<DSI::IColumns> in_columns)
    : m_columns(std::move(in_columns)),
      m_constraints(std::move(io_constraints)),
      m_catalog(in_catalog),
      m_schema(in_schema),
      m_name(in_name)
{
}

// Takes ownership of the raw pointer, wrapping it before the other constructor runs; the caller
// must not delete it.
TableSpecification::TableSpecification(const tavro_wstring& in_catalog, const tavro_wstring& in_schema,
                                       const tavro_wstring& in_name,
                                       Support::AutoVector<TableConstraint>& io_constraints, DSI::IColumns* in_columns)
    : TableSpecification(in_catalog, in_schema, in_name, io_constraints, AutoPtr<DSI::IColumns>(in_columns))
{
}

} // namespace SQLEngine
} // namespace Tavro
