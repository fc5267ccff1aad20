// The typed comparison and IN nodes over the native numbers.
#include "ETComparisonInstances.h"

ET_NUMBER_TYPES(ET_DEFINE_TYPED_COMPARISON_INSTANCES)
