#pragma once

#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "SQLEngine/ETree/Value/ETValuePairT.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

#include <vector>

namespace Tavro {
namespace DSI {
class DSIColumnMetadata;
} // namespace DSI
namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

class ETCachedValueExpr;
class ETMaterializer;
class ETSimpleWhenClause;

// CASE operand WHEN value THEN result ... ELSE result END. The equality
// conditions are built once, with the node; each MarkCell and RetrieveData
// evaluates them in order over the operand, which is computed once per call
// through a cache that is cleared on every way out. Children: 0 the WHEN
// list, 1 the ELSE result (the operand and the conditions are not children).
class ETSimpleCase : public ETValuePairT<Support::AutoPtr<ETValueList>>
{
public:
    // Takes the WHEN list over at once (its items must be simple WHEN
    // clauses); without an ELSE result the CASE gives NULL. For each clause
    // in order, the type it is compared in and its column metadata.
    ETSimpleCase(Support::SharedPtr<ETValueExpr> in_operand, ETValueList* in_whenClauses,
                 Support::SharedPtr<ETValueExpr> in_elseResult, ETMaterializer* in_materializer,
                 Support::SqlTypeMetadata* in_operandType, const std::vector<Support::SqlTypeMetadata*>& in_whenTypes,
                 const std::vector<DSI::DSIColumnMetadata*>& in_whenColumnMetadata);
    ~ETSimpleCase() override;

    ET_DECLARE_NODE_OPERATIONS();
    // The operand, the WHEN list, the ELSE, then every condition.
    void Close() override;
    bool IsOpen() override;
    void Reset() override;
    void Open() override;
    bool MarkCell() override;
    bool RetrieveData(ETDataRequest& io_request) override;

private:
    void InitializeConditions(ETMaterializer* in_materializer, Support::SqlTypeMetadata* in_operandType,
                              const std::vector<Support::SqlTypeMetadata*>& in_whenTypes,
                              const std::vector<DSI::DSIColumnMetadata*>& in_whenColumnMetadata);
    // The clause whose condition is TRUE now, else the ELSE result.
    ETValueExpr* Choose();

    Support::SharedPtr<ETValueExpr> m_operand;
    Support::AutoVector<ETBooleanExpr> m_conditions;
    // The operand's cache (held by m_operand) and the list's items as
    // clauses; not owned.
    ETCachedValueExpr* m_operandCache;
    std::vector<ETSimpleWhenClause*> m_clauses;
};

} // namespace SQLEngine
} // namespace Tavro
