// The ALL nodes over the native numbers.
#include "ETQuantifiedComparisonInstances.h"

ET_NUMBER_TYPES(ET_DEFINE_ALL_INSTANCES)
