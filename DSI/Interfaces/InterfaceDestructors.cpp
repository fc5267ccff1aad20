// The destructors of the interfaces without a source file of their own, and
// their one-line default bodies, defined once here so that each interface has
// one home for its type information.
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/ILikeMatcher.h"
#include "DSI/IParameterManager.h"
#include "DSI/IParameterModifier.h"
#include "DSI/IParameterSet.h"
#include "DSI/IParameterSource.h"
#include "DSI/IParameterSetIter.h"
#include "DSI/IParameterSetStatusSet.h"
#include "DSI/IResults.h"
#include "DSI/TemporaryTable/ISwapAssistant.h"
#include "DSI/TemporaryTable/ITemporaryTable.h"

namespace Tavro {
namespace DSI {

IColumns::~IColumns() = default;

ILikeMatcher::~ILikeMatcher() = default;

IParameterManager::~IParameterManager() = default;

IParameterMetadata::~IParameterMetadata() = default;

IParameterModifier::~IParameterModifier() = default;

IParameterSet::~IParameterSet() = default;

IParameterSource::~IParameterSource() = default;

IParameterSetIter::~IParameterSetIter() = default;

IParameterSetStatusSet::~IParameterSetStatusSet() = default;

IResults::~IResults() = default;

IResidentBlockIterator::~IResidentBlockIterator() = default;

ISwapAssistant::~ISwapAssistant() = default;

ITemporaryTable::~ITemporaryTable() = default;

bool IResults::GetSourceParameterSet(uint64_t&) const
{
    return false;
}

} // namespace DSI
} // namespace Tavro
