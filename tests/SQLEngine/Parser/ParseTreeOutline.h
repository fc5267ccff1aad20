// The outline of a parse tree exactly as the parse-tree log writes it, into
// a string: one line per node in pre-order, four blanks per level, each line
// ended by a line feed. It is written by the log's own visitor, so the
// parser's corpus of expected trees is in the format users read.
#pragma once

#include "SQLEngine/Parser/PSParseTreeLogVisitor.h"

#include <string>

namespace ParseTreeTesting {

class OutlineVisitor : public Tavro::SQLEngine::PSParseTreeLogVisitor
{
public:
    explicit OutlineVisitor(std::string& out_outline) : PSParseTreeLogVisitor(nullptr), m_outline(out_outline) {}

protected:
    void WriteLine(const std::string& in_line) override
    {
        m_outline += in_line;
        m_outline += '\n';
    }

private:
    std::string& m_outline;
};

// The subtree below in_root, in_root included. Raises what the log's dump
// raises; the lines before the failure are then lost with the string.
inline std::string FormatParseTreeOutline(Tavro::SQLEngine::PSParseNode* in_root)
{
    std::string outline;
    OutlineVisitor(outline).WriteTree(in_root);
    return outline;
}

} // namespace ParseTreeTesting
