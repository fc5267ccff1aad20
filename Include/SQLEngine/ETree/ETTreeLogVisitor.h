#pragma once

#include "SQLEngine/ETree/ETNodeVisitor.h"

#include <cstddef>

namespace Tavro {
namespace SQLEngine {

class ETTreeLog;

// Writes the line of each node it visits at the level it was last given;
// every kind of node is written alike.
class ETTreeLogVisitor : public ETNodeVisitor
{
public:
    // The log is not owned.
    explicit ETTreeLogVisitor(ETTreeLog& in_log);

    void SetCurLevel(size_t in_level) { m_curLevel = in_level; }

    // A null node is an internal assertion.
    void DefaultVisit(ETNode* in_node) override;

private:
    ETTreeLog& m_log;
    size_t m_curLevel;
};

} // namespace SQLEngine
} // namespace Tavro
