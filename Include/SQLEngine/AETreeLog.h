#pragma once

#include "SQLEngine/TreeLogFile.h"

namespace Tavro {
namespace SQLEngine {

class AENode;

// Writes algebraic trees to a file as text.
class AETreeLog
{
public:
    explicit AETreeLog(const Support::tavro_wstring& in_fileName);

    void LogTrace(const Support::tavro_wstring& in_line);
    void DumpToLog(const AENode* in_node);

private:
    TreeLogFile m_file;
};

// Writes an algebraic tree to a file as a GraphViz graph.
class AEGraphVizLog
{
public:
    explicit AEGraphVizLog(const Support::tavro_wstring& in_fileName);

    void DumpToLog(const AENode* in_node);

private:
    TreeLogFile m_file;
};

} // namespace SQLEngine
} // namespace Tavro
