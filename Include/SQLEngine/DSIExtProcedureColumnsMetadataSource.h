#pragma once

#include "SQLEngine/DSIExtPartiallyFilteredMetadataSource.h"
#include "Support/SharedObject.h"

#include <map>
#include <vector>

namespace Tavro {
namespace DSI {
class IColumns;
class IParameterMetadata;
class IResult;
} // namespace DSI

namespace SQLEngine {

class DSIExtProcedure;
class DSIExtSqlDataEngine;

// SQLProcedureColumns over the metadata helper: for every listed procedure
// that opens, one row per parameter, then one per column of each of its
// result sets. Type names come from the engine's own SQLGetTypeInfo.
class DSIExtProcedureColumnsMetadataSource : public DSIExtPartiallyFilteredMetadataSource
{
public:
    // A null helper or engine raises the invalid-argument error; failures of
    // the type-information call pass through.
    DSIExtProcedureColumnsMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                         Support::AutoPtr<DSIExtMetadataHelper> in_helper,
                                         DSIExtSqlDataEngine* in_dataEngine);
    ~DSIExtProcedureColumnsMetadataSource() override;

    void CloseCursor() override;
    bool GetMetadata(DSI::DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data, int64_t in_offset,
                     int64_t in_maxSize) override;
    bool Move(DSI::DSIDirection in_direction, int64_t in_offset) override;

private:
    void InitializeTypeNames();
    bool GetNextProcedure();
    bool GetCurrentColumn();
    bool GetCurrentResultSetColumn();
    const Support::tavro_wstring TypeNameOf(int16_t in_sqlType);
    bool GetParameterData(DSI::DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data, int64_t in_offset,
                          int64_t in_maxSize);
    bool GetResultColumnData(DSI::DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data, int64_t in_offset,
                             int64_t in_maxSize);

    DSIExtSqlDataEngine* m_dataEngine;
    std::map<int16_t, Support::tavro_wstring> m_typeNames;
    Support::SharedPtr<DSIExtProcedure> m_currentProcedure;
    size_t m_currentParameter;
    DSI::IResult* m_currentResult;
    DSI::IColumns* m_columns;
    uint16_t m_resultColumnIndex;
    bool m_isStarted;
    bool m_isParameterPhase;
    bool m_isFirstParameterReturnValue;
    bool m_isIteratingParameters;
    bool m_isIteratingResultColumns;
};

} // namespace SQLEngine
} // namespace Tavro
