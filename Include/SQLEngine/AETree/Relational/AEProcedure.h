#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/SharedObject.h"

#include <vector>

namespace Tavro {
namespace DSI {
class IColumns;
class IParameterMetadata;
class IResult;
} // namespace DSI

namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

class DSIExtProcedure;

// A call of one of the driver's procedures ({call p(...)} or
// {? = call p(...)}): the driver's procedure (shared) and the call's arguments
// (child 0 when there are any; with the return-value marker, the marker is the
// first). The arguments are checked against the parameters the procedure
// declares, whose types the node keeps by parameter number, the return value
// at 0. Its columns are those of the procedure's current result.
class AEProcedure : public AERelationalExpr
{
public:
    // The arguments may be absent. The procedure's parameter descriptions
    // must number its parameters from 0 without gaps or repeats
    // (SE_ERR_INVALID_PARAM_INDEX, SE_ERR_DUPLICATE_PARAM_INDEX), a return
    // value at 0 (SE_ERR_INVALID_RETURN_VALUE_INDEX), and no output parameter
    // or return value may have a default (SE_ERR_INVALID_DEFAULT_PARAM); then
    // the call is validated.
    AEProcedure(Support::SharedPtr<DSIExtProcedure> in_procedure, Support::AutoPtr<AEValueList> in_arguments,
                bool in_hasReturnValue);
    // Shares the procedure, copies the arguments and reads the parameter
    // descriptions again; the copy is not validated again.
    AEProcedure(const AEProcedure& in_other);
    ~AEProcedure() override;

    AE_DECLARE_NODE_OPERATIONS();
    AE_DOWNCAST_TO_SELF(AEProcedure, GetAsProcedure)

    // One child, the arguments, when there are any. Child 0 of a call without
    // arguments raises the invalid-operation error, another index the
    // invalid-argument error.
    size_t GetChildCount() const override;
    AENode* GetChild(size_t in_index) override;
    const AENode* GetChild(size_t in_index) const override;
    void GetDirectDependencies(std::vector<AENode*>& out_dependencies) override;

    // The argument count: the number given, less the return-value marker,
    // must be the number of parameters, less the return value
    // (SE_ERR_INVALID_NUM_PROCEDURE_PARAMS with the procedure's name, the
    // expected and the given count). A literal for an output parameter or a
    // return value raises SE_ERR_INVALID_OUTPUT_PARAM with the argument's
    // position from 0; an input parameter marker bound to the default where
    // the parameter has none SE_ERR_PARAM_HAS_NO_DEFAULT with its position
    // from 1. The procedure must deliver exactly one result
    // (SE_ERR_INVALID_NUM_RESULT_SETS). Then the children are validated.
    void Validate() override;

    bool HasArguments() const;
    // The call was written with the return-value marker.
    bool HasReturnValue() const { return m_hasReturnValue; }
    // Each raises the invalid-operation error when there is none.
    AEValueList* GetArguments() const;
    DSIExtProcedure* GetProcedure() const;
    // One type per declared parameter, by parameter number.
    const std::vector<Support::SqlTypeMetadata*>& GetExpectedArgMetadata() const
    {
        return m_expectedArgMetadata.GetVector();
    }
    DSI::IResult* GetCurrentResult() const;

    // The current result's columns; a result without columns raises
    // AEInvalidAetException.
    uint16_t GetColumnCount() const override;
    DSI::IColumn* GetColumn(uint16_t in_index) const override;
    // The procedure delivers its results whole.
    void SetDataNeeded(uint16_t in_column, bool in_isNeeded) override;

private:
    void SetArguments(Support::AutoPtr<AEValueList> in_arguments);
    void InitializeExpectedArgMetadata();
    // The arguments given for parameters (the marker left out).
    size_t GetGivenArgumentCount() const;
    // Where the argument of the parameter description at list position i
    // stands: i plus this offset.
    int32_t GetArgumentOffset() const;
    void ValidateArgument(DSI::IParameterMetadata& in_description, size_t in_position) const;
    DSI::IColumns& GetResultColumns() const;

    Support::AutoPtr<AEValueList> m_arguments;
    Support::SharedPtr<DSIExtProcedure> m_procedure;
    Support::AutoVector<Support::SqlTypeMetadata> m_expectedArgMetadata;
    bool m_hasReturnValue;
};

} // namespace SQLEngine
} // namespace Tavro
