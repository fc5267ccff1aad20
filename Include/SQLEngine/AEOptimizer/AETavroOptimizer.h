#pragma once

#include "SQLEngine/AEOptimizer/AEOptimizer.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

class AETreeLog;
class DSIExtDataEngineContext;
class DSIExtExecutorContext;
class DSIExtOperationHandlerFactory;
class DSIExtPassdownInformation;

// The optimizer's one entry, made for one execution of a statement just
// before its execution tree is materialized. It runs the passes in a fixed
// order, each relying on the ones before: De Morgan rewriting for every
// statement; join reordering, filter placement and value simplification for
// queries; pass-down of operations when the driver offers handlers; then the
// caching marks. The engine properties switch the rewriting, the caching
// and the tree dumps.
class AETavroOptimizer : public AEOptimizer
{
public:
    // A null context is an internal assertion. Nothing of the context is
    // owned.
    AETavroOptimizer(DSIExtExecutorContext* in_executorContext, uint64_t in_numParamSets);
    ~AETavroOptimizer() override;

    // Exceptions of a pass propagate, the tree left as that pass left it.
    void Optimize(AEStatement* io_statement) override;

    uint64_t GetNumParamSets() const { return m_numParamSets; }

private:
    // One dump of the tree after a pass, when the mask holds its bit.
    struct Dump
    {
        uint32_t m_bit;
        const char* m_title;
        const wchar_t* m_graphVizFile;
    };

    void RewriteTree(AEStatement* io_statement, AETreeLog* in_log, uint32_t in_mask);
    void PassdownOperations(AEStatement* io_statement, AETreeLog* in_log, uint32_t in_mask);
    void MarkCaching(AEStatement* io_statement);
    static void DumpTree(const Dump& in_dump, AEStatement* in_statement, AETreeLog* in_log, uint32_t in_mask);

    static const Dump DE_MORGAN_DUMP;
    static const Dump REORDER_DUMP;
    static const Dump FILTER_DUMP;
    static const Dump SIMPLIFY_DUMP;
    static const Dump PASSDOWN_DUMP;

    DSIExtOperationHandlerFactory* m_factory;
    DSIExtPassdownInformation* m_passdownInfo;
    DSIExtDataEngineContext* m_deContext;
    uint64_t m_numParamSets;
};

} // namespace SQLEngine
} // namespace Tavro
