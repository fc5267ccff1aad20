// The character ALL and ANY nodes over both empty-string choices.
#include "ETQuantifiedComparisonInstances.h"

ET_CHAR_QUANTIFIED_INSTANCES(, ETAllCharQuantifiedComparisonT, false)
ET_CHAR_QUANTIFIED_INSTANCES(, ETAllCharQuantifiedComparisonT, true)
ET_CHAR_QUANTIFIED_INSTANCES(, ETAnyCharQuantifiedComparisonT, false)
ET_CHAR_QUANTIFIED_INSTANCES(, ETAnyCharQuantifiedComparisonT, true)
