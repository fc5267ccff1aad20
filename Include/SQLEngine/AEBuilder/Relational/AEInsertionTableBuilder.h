#pragma once

#include "DSI/IColumns.h"
#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AEInsertionTable.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEQueryScope;

// Builds the rows of INSERT ... VALUES (a table value list) into an
// insertion table over the INSERT's target columns. The node counts each
// row against the target: the first row of another length raises
// SE_ERR_INVALID_NUM_INSERT_VALUES with the column count and the row's count.
class AEInsertionTableBuilder : public AEBuilderBaseT<AEInsertionTable>
{
public:
    // The scope is the fresh one the DML builder made for the VALUES list;
    // the columns are the target columns in insert order, held until the
    // node takes them.
    AEInsertionTableBuilder(Support::SharedPtr<AEQueryScope> in_queryScope,
                            Support::AutoPtr<DSI::IColumns> in_targetColumns);
    ~AEInsertionTableBuilder() override;

protected:
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

private:
    Support::SharedPtr<AEQueryScope> m_queryScope;
    Support::AutoPtr<DSI::IColumns> m_targetColumns;
};

} // namespace SQLEngine
} // namespace Tavro
