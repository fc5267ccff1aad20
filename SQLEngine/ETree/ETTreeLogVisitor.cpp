/*
 * Logs each visited node as one debug line, indented by the current level. That level is state
 * kept between calls, so whoever drives the visitor sets it before each visit, as
 * ETTreeLog::DumpToLog does.
 */
#include "SQLEngine/ETree/ETTreeLogVisitor.h"

#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/ETree/ETTreeLog.h"
#include "Support/Tavro.h"

#include <string>

namespace Tavro {
namespace SQLEngine {

namespace {

const size_t BLANKS_PER_LEVEL = 4;

} // namespace

ETTreeLogVisitor::ETTreeLogVisitor(ETTreeLog& in_log) : m_log(in_log), m_curLevel(0) {}

void ETTreeLogVisitor::DefaultVisit(ETNode* in_node)
{
    TAVRO_ASSERT(in_node);
    // A node at level 2 is preceded by 8 blanks.
    const std::string text = std::string(BLANKS_PER_LEVEL * m_curLevel, ' ') +
                             in_node->GetLogString().GetAsAnsiString(Support::tavro_wstring::s_appCharEncoding);
    m_log.LogDebug("Tavro::SQLEngine", "ETTreeLogVisitor", "DefaultVisit", "%s (Node=%p)", text.c_str(),
                   static_cast<void*>(in_node));
}

} // namespace SQLEngine
} // namespace Tavro
