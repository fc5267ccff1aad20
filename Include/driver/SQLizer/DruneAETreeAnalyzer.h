// The server dialect's tree analyzer. Older Hive versions take UNION, nested
// joins and join conditions other than equalities only in restricted places:
// it wraps such unions and nested joins in synthetic sub-queries, moves the
// conditions of inner joins that are not plain equalities into WHERE, and
// leaves out DISTINCT where the grouping already makes the rows distinct.
#pragma once

#include "driver/SQLizer/SQLizerAETreeAnalyzer.h"

#include <cstdint>
#include <unordered_set>

namespace Tavro {
namespace Drune {

class DruneSettings;

class DruneAETreeAnalyzer : public ::Tavro::SQLizer::SQLizerAETreeAnalyzer
{
public:
    // Only the server's Hive version is read from the settings.
    explicit DruneAETreeAnalyzer(const DruneSettings& in_settings) : m_settings(in_settings) {}

    void AnalyzeBeforeQueryScopeConstruction(SQLEngine::AENode* in_node) override;
    void AnalyzeDuringQueryScopeConstruction(SQLEngine::AENode* in_node,
                                             ::Tavro::SQLizer::SQLizerQueryScope& io_scope) override;
    void AnalyzeQueryScopeAfterConstruction(::Tavro::SQLizer::SQLizerQueryScope* in_scope) override;

    // Below Hive 1.2 a UNION without ALL, and below Hive 0.13 a union at the
    // top of a statement, is taken only inside a sub-query.
    void AnalyzeUnion(SQLEngine::AENode* in_node);

private:
    bool IsHiveBelow(uint16_t in_major, uint16_t in_minor) const;
    // A UNION without ALL as the application wrote it, also after this
    // analyzer has turned it into UNION ALL under a DISTINCT.
    bool IsUnionDistinct(SQLEngine::AENode* in_union) const;

    const DruneSettings& m_settings;
    // The unions given ALL here: a later generation of the same tree must
    // wrap them again, or its text would keep their duplicate rows.
    std::unordered_set<const SQLEngine::AENode*> m_unionsMadeAll;
};

} // namespace Drune
} // namespace Tavro
