#pragma once

#include "Support/tavro_wstring.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

class AEPivotColumn;
class PSParseNode;

// Names the output columns of a PIVOT: one name per aggregate and entry of
// the pivot's IN list.
class IPivotColumnGenerator
{
public:
    virtual ~IPivotColumnGenerator() = default;

    virtual Support::tavro_wstring GenerateColumnName(const Support::tavro_wstring& in_aggregateName,
                                                      const AEPivotColumn& in_pivotColumn,
                                                      std::vector<PSParseNode*>& in_valueNodes) = 0;
};

// The engine's naming rule writes the entry's values back as SQL-92 text;
// that generator is not built yet, so every name raises
// SE_ERR_OPT_FEAT_NOT_IMPL (no PIVOT reaches it while the parser refuses
// every text).
class DSIExtPivotColumnGenerator : public IPivotColumnGenerator
{
public:
    Support::tavro_wstring GenerateColumnName(const Support::tavro_wstring& in_aggregateName,
                                              const AEPivotColumn& in_pivotColumn,
                                              std::vector<PSParseNode*>& in_valueNodes) override;
};

} // namespace SQLEngine
} // namespace Tavro
