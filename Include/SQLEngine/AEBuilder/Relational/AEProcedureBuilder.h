#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class DSIExtProcedure;
class DSIExtSqlDataEngine;
class PSNonTerminalParseNode;

// The parts of one procedure call gathered before its node is made.
struct AEProcCallInfo
{
    // The opened procedure; empty until opened.
    Support::SharedPtr<DSIExtProcedure> m_procedure;
    // The argument expressions in call order, the return-value marker first.
    Support::AutoPtr<AEValueList> m_arguments;
    // The call was written with a return-value marker.
    bool m_hasReturnValue = false;
};

// Builds the procedure node of a procedure call ({call p(...)} or
// {? = call p(...)}): opens the driver's procedure by its adjusted name and
// builds the arguments in a topmost scope of their own. Empty parentheses
// stand for every declared parameter taking its default: one marker per
// parameter (the return value counted in the numbering, not given a marker),
// registered with the context as a default parameter.
class AEProcedureBuilder : public AEBuilderBaseT<AEProcedure>
{
public:
    // The engine is not owned and must not be null.
    explicit AEProcedureBuilder(DSIExtSqlDataEngine* in_dataEngine);
    ~AEProcedureBuilder() override;

protected:
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

    // The call node of two children with a procedure node, else an invalid
    // parse tree.
    void BuildProcedureCall(PSNonTerminalParseNode* in_node);
    // Opens the procedure (SE_ERR_STORED_PROCEDURE_NOT_FOUND when the driver
    // has none) and builds its arguments.
    AEProcCallInfo BuildProcInfo(PSParseNode* in_node);
    void BuildParamsList(PSParseNode* in_node, AEProcCallInfo& io_info);

private:
    // Appends one default-taking marker per declared parameter but the
    // return value.
    void AddImplicitDefaultParameters(AEProcCallInfo& io_info);

    DSIExtSqlDataEngine* m_dataEngine;
};

} // namespace SQLEngine
} // namespace Tavro
