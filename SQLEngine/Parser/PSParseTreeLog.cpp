#include "SQLEngine/Parser/PSParseTreeLog.h"

#include "SQLEngine/Parser/PSParseTreeLogVisitor.h"

namespace Tavro {
namespace SQLEngine {

PSParseTreeLog::PSParseTreeLog(const Support::tavro_wstring& in_fileName) : SETreeLog(in_fileName)
{
}

void PSParseTreeLog::DumpParseTreeToLog(PSParseNode* in_root)
{
    PSParseTreeLogVisitor(this).WriteTree(in_root);
}

} // namespace SQLEngine
} // namespace Tavro
