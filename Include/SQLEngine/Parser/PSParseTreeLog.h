#pragma once

#include "SQLEngine/SETreeLog.h"

namespace Tavro {
namespace SQLEngine {

class PSParseNode;

// The parse-tree log: a file of its own in the log directory that takes
// every line, whatever the driver's log level (it is made only when the data
// engine's parse-tree-log property asks for it). Debug lines are written
// bare, so that a dumped tree is its outline alone.
class PSParseTreeLog : public SETreeLog
{
public:
    explicit PSParseTreeLog(const Support::tavro_wstring& in_fileName);

    // One line per node below the root, the root included, each indented by
    // four blanks per level. A node whose line cannot be formed (a flag
    // without text) raises out of the dump; the lines before it stay.
    virtual void DumpParseTreeToLog(PSParseNode* in_root);
};

} // namespace SQLEngine
} // namespace Tavro
