// The ANY nodes over the native numbers.
#include "ETQuantifiedComparisonInstances.h"

ET_NUMBER_TYPES(ET_DEFINE_ANY_INSTANCES)
