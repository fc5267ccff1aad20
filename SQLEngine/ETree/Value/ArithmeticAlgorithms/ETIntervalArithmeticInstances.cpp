// The nodes of the five interval classes without seconds.
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETIntervalArithmeticInstances.h"

#define ET_DEFINE_INTERVAL_MULTIPLY(interval, number) \
    ET_INTERVAL_FIELD_NUMBER_INSTANCES(, interval, number)
#define ET_DEFINE_INTERVAL_FIELD_CLASS(interval) \
    ET_INTERVAL_FIELD_INSTANCES(, interval) ET_INTERVAL_NUMBERS(ET_DEFINE_INTERVAL_MULTIPLY, interval)
ET_INTERVAL_FIELD_CLASSES(ET_DEFINE_INTERVAL_FIELD_CLASS)
