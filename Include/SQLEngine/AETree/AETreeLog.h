#pragma once

#include "SQLEngine/SETreeLog.h"
#include "SQLEngine/AETree/AENodeVisitor.h"

#include <cstddef>

namespace Tavro {
namespace SQLEngine {

class AENode;

// The outline log of algebraic trees: a file of its own in the log directory
// that takes every line, whatever the driver's log level, and is appended to
// by every dump. Debug lines are written bare, so that a dumped tree is its
// outline alone, below a heading a caller writes at another level.
class AETreeLog : public SETreeLog
{
public:
    explicit AETreeLog(const Support::tavro_wstring& in_fileName);

    // One line per node of the subtree in pre-order, indented by four blanks
    // per level; a null root raises the invalid-argument error.
    virtual void DumpToLog(AENode* in_root);
};

// Writes one node's outline line at the level the walk gives it.
class AETreeLogVisitor : public AENodeVisitor
{
public:
    explicit AETreeLogVisitor(AETreeLog& in_log);

    void SetCurLevel(size_t in_level) { m_curLevel = in_level; }

    void DefaultVisit(AENode* in_node) override;

private:
    AETreeLog& m_log;
    size_t m_curLevel;
};

} // namespace SQLEngine
} // namespace Tavro
