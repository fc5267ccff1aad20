# Run after generation (cmake -DSOURCE=<types source> -P): the generated
# reader of a list of a type of our own (the RecycledList of the string and
# binary column values) reads each element into a new local string and
# copies it into the list, two heap buffers per cell. Here each element is
# read straight into the list's next element, which takes a recycled buffer.
file(READ "${SOURCE}" text)
string(REGEX REPLACE
       "std::string _elem[0-9]+;\n *xfer \\+= iprot->(readString|readBinary)\\(_elem[0-9]+\\);\n *this->values\\.push_back\\(_elem[0-9]+\\);"
       "xfer += iprot->\\1(this->values.AppendRecycled());" fixed "${text}")
string(REGEX MATCHALL "this->values\\.AppendRecycled\\(\\)" found "${fixed}")
list(LENGTH found count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "expected the two recycled list readers in ${SOURCE}, found ${count}")
endif()
file(WRITE "${SOURCE}" "${fixed}")
