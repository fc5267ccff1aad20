#pragma once

#include "SQLEngine/SETreeLog.h"

namespace Tavro {
namespace SQLEngine {

class ETNode;

// The execution-tree log: a file of its own in the log directory that takes
// every line, whatever the driver's log level (it is made only when the data
// engine's tree-log property asks for it, for one dump). Debug lines are
// written bare, so that a dumped tree is its outline alone.
class ETTreeLog : public SETreeLog
{
public:
    explicit ETTreeLog(const Support::tavro_wstring& in_fileName);

    // One line per node in pre-order, indented by four blanks per level and
    // ending in the node's address.
    void DumpToLog(ETNode* in_root);

    // The same outline without addresses, the lines joined by line feeds
    // (none after the last). A null root is an internal assertion.
    static Support::tavro_wstring DumpToString(ETNode* in_root);
};

} // namespace SQLEngine
} // namespace Tavro
