#pragma once

#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtNativeResultSet.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

// A native query (the NATIVE form) whose rows the driver's native result set
// delivers; its PASSING parameters are the value list (child 0). Its columns
// are those declared, or, when none were, those the native result set
// describes, which must keep their count across refreshes.
class AENativeRelationalExpr : public AERelationalExpr
{
public:
    // The parameter list (possibly empty) and the column list must not be
    // null; io_parameterMetadata's contents are taken over.
    AENativeRelationalExpr(Support::SharedPtr<DSIExtNativeResultSet> in_resultSet,
                           Support::AutoPtr<AEValueList> in_parameters,
                           Support::AutoVector<Support::SqlTypeMetadata>& io_parameterMetadata,
                           const std::vector<Support::tavro_wstring>& in_parameterNames,
                           Support::AutoPtr<DSI::DSIResultSetColumns> in_columns);
    // Shares the native result set; copies everything else.
    AENativeRelationalExpr(const AENativeRelationalExpr& in_other);
    ~AENativeRelationalExpr() override;

    AE_DECLARE_NODE_OPERATIONS();
    AE_DOWNCAST_TO_SELF(AENativeRelationalExpr, GetAsNativeRelationalExpr)

    // Without a column list AEInvalidAetException.
    uint16_t GetColumnCount() const override;
    DSI::IColumn* GetColumn(uint16_t in_index) const override;
    size_t GetChildCount() const override { return m_parameters.IsNull() ? 0 : 1; }
    AENode* GetChild(size_t in_index) override;
    const AENode* GetChild(size_t in_index) const override;
    void GetDirectDependencies(std::vector<AENode*>& out_dependencies) override;

    bool HasParamsList() const { return !m_parameters.IsNull(); }
    // Without one the invalid-operation error.
    AEValueList* GetParamList() const;
    // Without one the invalid-operation error; no reference is added.
    DSIExtNativeResultSet* GetNativeResultSet() const;
    const std::vector<Support::tavro_wstring>& GetParamNames() const { return m_parameterNames; }
    Support::AutoVector<Support::SqlTypeMetadata>& GetParamMetadata() { return m_parameterMetadata; }
    const std::vector<uint8_t>& GetDataNeededColumns() const { return m_dataNeeded; }

    // The column must be below the column count (asserted).
    void SetDataNeeded(uint16_t in_column, bool in_isNeeded) override;
    // Asks the native result set for the parameters' metadata, then for the
    // columns again when they come from it.
    void UpdateParameterMetadata();
    // The native result set, the parameter list and the columns must exist
    // (AEInvalidAetException), and every parameter must have metadata.
    void Validate() override;

private:
    // Only for columns from the native result set: no list, or a count other
    // than the previous non-zero one, raises SELogicErrorException.
    void SetColumns();
    DSI::IColumns& PresentColumns() const;

    Support::AutoPtr<AEValueList> m_parameters;
    Support::SharedPtr<DSIExtNativeResultSet> m_resultSet;
    Support::AutoVector<Support::SqlTypeMetadata> m_parameterMetadata;
    Support::AutoPtr<DSI::IColumns> m_columns;
    std::vector<Support::tavro_wstring> m_parameterNames;
    std::vector<uint8_t> m_dataNeeded;
    bool m_columnsFromResultSet;
};

} // namespace SQLEngine
} // namespace Tavro
