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

// The engine's naming rule: the entry's alias, or else its values joined by
// "_" (a character literal without its quotes, an expression written back as
// SQL-92 text), then "_" and the aggregate's alias when it has one. Equal
// names are the caller's to refuse. Holds no state.
class DSIExtPivotColumnGenerator : public IPivotColumnGenerator
{
public:
    Support::tavro_wstring GenerateColumnName(const Support::tavro_wstring& in_aggregateName,
                                              const AEPivotColumn& in_pivotColumn,
                                              std::vector<PSParseNode*>& in_valueNodes) override;
};

} // namespace SQLEngine
} // namespace Tavro
