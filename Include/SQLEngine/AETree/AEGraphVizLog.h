#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "Support/TextFile.h"

#include <string>
#include <unordered_map>

namespace Tavro {
namespace SQLEngine {

class AENode;

// Writes algebraic trees as GraphViz graphs (the dot language) into a file
// of the log directory, made anew when the log is made. Names and labels are
// written as the nodes give them: the graphs are debugging output.
class AEGraphVizLog
{
public:
    // A file that cannot be opened raises the text file's error.
    explicit AEGraphVizLog(const Support::tavro_wstring& in_fileName);

    // "digraph query {", an edge and a label line for every parent and
    // child, "}". The root must not be null.
    void DumpToLog(AENode* in_root);

    void LogLine(const std::string& in_line);

private:
    Support::TextFile m_file;
};

// Writes the edges from one node to each of its children, and each child's
// label. A node is named by its log string followed by a number unique
// within the dump.
class AEGraphVizLogVisitor : public AENodeVisitor
{
public:
    explicit AEGraphVizLogVisitor(AEGraphVizLog& in_log);

    void DefaultVisit(AENode* in_node) override;

private:
    std::string QuotedName(const AENode* in_node);

    AEGraphVizLog& m_log;
    // Numbers in the order nodes are first named, so a dump reads the same
    // from run to run.
    std::unordered_map<const AENode*, size_t> m_numbers;
};

} // namespace SQLEngine
} // namespace Tavro
