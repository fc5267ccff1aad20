#pragma once

#include "SQLEngine/TreeLogFile.h"

namespace Tavro {
namespace SQLEngine {

class PSParseNode;

// Writes parse trees to a file, one node per line, children indented.
class PSParseTreeLog
{
public:
    explicit PSParseTreeLog(const Support::tavro_wstring& in_fileName);

    void LogTrace(const Support::tavro_wstring& in_line);
    void DumpParseTreeToLog(const PSParseNode* in_node);

private:
    void DumpNode(const PSParseNode& in_node, size_t in_depth);

    TreeLogFile m_file;
};

} // namespace SQLEngine
} // namespace Tavro
