#pragma once

// The visitor behind ETResultFactory::Create, apart so that the kinds no
// builder makes yet can be handed to it directly.

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/ETree/Results/ETResultFactory.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {

// Makes the factory of the visited statement with the context and the two
// parameter-array options; each visit replaces a factory made before. A
// null node is an internal assertion.
class ETResultFactoryHelper : public AENodeVisitor
{
public:
    ETResultFactoryHelper(DSIExtExecutorContext& in_executorContext, bool in_cumulativeRowCounts,
                          bool in_oneResultForAllParamSets);
    ~ETResultFactoryHelper() override;

    void VisitQuery(AEQuery* in_node) override;
    void VisitModifiedRows(AEModifiedRows* in_node) override;
    void VisitProcedureCall(AEProcedureCall* in_node) override;
    void VisitAlterTable(AEAlterTable* in_node) override;
    void VisitCreateView(AECreateView* in_node) override;
    void VisitDropView(AEDropView* in_node) override;
    void VisitGrant(AEGrant* in_node) override;
    void VisitRevoke(AERevoke* in_node) override;
    void VisitSetCatalog(AESetCatalog* in_node) override;
    void VisitSetSchema(AESetSchema* in_node) override;
    // A row-count statement (the node's own casts refuse any other node).
    void DefaultVisit(AENode* in_node) override;

    // The factory made, or none.
    Support::AutoPtr<ETResultFactory> TakeFactory();

private:
    // Drops the factory made before (a visit replaces it).
    void ReplaceFactory(ETResultFactory* in_factory);

    Support::AutoPtr<ETResultFactory> m_factory;
    DSIExtExecutorContext& m_executorContext;
    bool m_cumulativeRowCounts;
    bool m_oneResultForAllParamSets;
};

} // namespace SQLEngine
} // namespace Tavro
