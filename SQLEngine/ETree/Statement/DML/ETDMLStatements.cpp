#include "SQLEngine/ETree/Statement/DML/ETDMLStatements.h"

#include "SQLEngine/AETree/Statement/AEModifiedRows.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

#define ET_DEFINE_DML_STATEMENT(cls, wrapper, operation, nodeType, visit, parts)        \
    cls::cls(operation::Params in_params) : wrapper<operation>(std::move(in_params)) {} \
    cls::~cls() = default;                                                              \
    ET_DEFINE_NODE_OPERATIONS(cls, nodeType, visit)
ET_DML_STATEMENT_LIST(ET_DEFINE_DML_STATEMENT)
#undef ET_DEFINE_DML_STATEMENT

namespace {

ETDoInsert::Params InsertParams(ET_INSERT_PARTS)
{
    ETDoInsert::Params params;
    params.m_table = std::move(in_table);
    params.m_tableColumns = std::move(in_tableColumns);
    params.m_insertColumns = std::move(in_insertColumns);
    params.m_source = std::move(in_source);
    params.m_memoryManager = std::move(in_memoryManager);
    params.m_isCanceled = &in_isCanceled;
    return params;
}

ETDoInsertDefaults::Params InsertDefaultsParams(Support::AutoPtr<ETTable> in_table)
{
    ETDoInsertDefaults::Params params;
    params.m_table = std::move(in_table);
    return params;
}

ETDoSearchedDelete::Params DeleteParams(ET_DELETE_PARTS)
{
    ETDoSearchedDelete::Params params;
    params.m_target = std::move(in_target);
    params.m_condition = std::move(in_condition);
    params.m_memoryManager = std::move(in_memoryManager);
    return params;
}

ETDoSearchedUpdate::Params UpdateParams(ET_UPDATE_PARTS, bool in_upsert)
{
    ETDoSearchedUpdate::Params params;
    params.m_target = std::move(in_target);
    params.m_tableColumns = std::move(in_tableColumns);
    params.m_setClauses = std::move(in_setClauses);
    params.m_condition = std::move(in_condition);
    params.m_memoryManager = std::move(in_memoryManager);
    params.m_isUpsert = in_upsert;
    return params;
}

// The parameters of a modified-rows statement: coalesced as asked, with the
// returned columns requested.
template <class Params>
Params ReturningColumns(Params in_params, AEValueList& in_returnedColumns, bool in_coalesce)
{
    in_params.m_isCoalesced = in_coalesce;
    in_params.m_requestedColumns = AEModifiedRows::ColumnsToIndices(in_returnedColumns);
    return in_params;
}

} // namespace

ETInsert::ETInsert(ET_INSERT_PARTS)
    : ETInsert(InsertParams(std::move(in_table), std::move(in_tableColumns), std::move(in_insertColumns),
                            std::move(in_source), std::move(in_memoryManager), in_isCanceled))
{
}

ETInsertModifiedRows::ETInsertModifiedRows(ET_INSERT_PARTS, AEValueList& in_returnedColumns, bool in_coalesce)
    : ETInsertModifiedRows(
          ReturningColumns(InsertParams(std::move(in_table), std::move(in_tableColumns), std::move(in_insertColumns),
                                        std::move(in_source), std::move(in_memoryManager), in_isCanceled),
                           in_returnedColumns, in_coalesce))
{
}

ETInsertDefaults::ETInsertDefaults(Support::AutoPtr<ETTable> in_table)
    : ETInsertDefaults(InsertDefaultsParams(std::move(in_table)))
{
}

ETInsertDefaultsModifiedRows::ETInsertDefaultsModifiedRows(Support::AutoPtr<ETTable> in_table,
                                                           AEValueList& in_returnedColumns, bool in_coalesce)
    : ETInsertDefaultsModifiedRows(
          ReturningColumns(InsertDefaultsParams(std::move(in_table)), in_returnedColumns, in_coalesce))
{
}

ETSearchedDelete::ETSearchedDelete(ET_DELETE_PARTS)
    : ETSearchedDelete(DeleteParams(std::move(in_target), std::move(in_condition), std::move(in_memoryManager)))
{
}

ETSearchedDeleteModifiedRows::ETSearchedDeleteModifiedRows(ET_DELETE_PARTS, AEValueList& in_returnedColumns,
                                                           bool in_coalesce)
    : ETSearchedDeleteModifiedRows(
          ReturningColumns(DeleteParams(std::move(in_target), std::move(in_condition), std::move(in_memoryManager)),
                           in_returnedColumns, in_coalesce))
{
}

ETSearchedUpdate::ETSearchedUpdate(ET_UPDATE_PARTS, bool in_upsert)
    : ETSearchedUpdate(UpdateParams(std::move(in_target), std::move(in_tableColumns), std::move(in_setClauses),
                                    std::move(in_condition), std::move(in_memoryManager), in_upsert))
{
}

ETSearchedUpdateModifiedRows::ETSearchedUpdateModifiedRows(ET_UPDATE_PARTS, AEValueList& in_returnedColumns,
                                                           bool in_coalesce, bool in_upsert)
    : ETSearchedUpdateModifiedRows(
          ReturningColumns(UpdateParams(std::move(in_target), std::move(in_tableColumns), std::move(in_setClauses),
                                        std::move(in_condition), std::move(in_memoryManager), in_upsert),
                           in_returnedColumns, in_coalesce))
{
}

} // namespace SQLEngine
} // namespace Tavro
