#pragma once

#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/SESortKeys.h"

#include <vector>

namespace Tavro {
namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

class AEValueExpr;

// Drops every key whose column an earlier key already sorts on; the first
// key of a column wins whatever its direction, the kept keys keep their
// order.
void DeduplicateSortSpecs(std::vector<SESortSpec>& io_sortSpecs);

// The engine's own materializer, which the executor creates by default and
// from which a driver derives its own. It builds every condition, value,
// SET clause and relation kind the engine evaluates (EXCEPT and INTERSECT
// are the data source's).
class ETTavroMaterializer : public ETMaterializer
{
public:
    explicit ETTavroMaterializer(DSIExtExecutorContext* in_executorContext);
    ~ETTavroMaterializer() override;

#define ET_DECLARE_TAVRO_OPERATION(Kind, Class, Visit, Operation) \
    ET_MATERIALIZER_SIGNATURE(Kind, Class, Operation) override;
    ET_MATERIALIZER_OPERATIONS(ET_DECLARE_TAVRO_OPERATION)
#undef ET_DECLARE_TAVRO_OPERATION

private:
    // The node's value delivered in the type asked for (character lengths
    // left out).
    Support::SharedPtr<ETValueExpr> MaterializeConverted(AEValueExpr* in_node, Support::SqlTypeMetadata* in_type);
    bool IsEmptyStringNull() const;
    // The types of a function the driver defines, asked again of the driver.
    void UpdateDriverTypes(AEValueExpr& io_node) const;
    // The type of the CASE a WHEN clause belongs to.
    static Support::SqlTypeMetadata* CaseTypeOf(AEValueExpr* in_whenClause);
};

} // namespace SQLEngine
} // namespace Tavro
