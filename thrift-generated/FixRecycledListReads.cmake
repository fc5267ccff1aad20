# Run after generation (cmake -DSOURCE=<types source> -P): the generated
# reader of a list of a type of our own (the RecycledList of the string and
# binary column values) reads each element into a new local string and
# copies it into the list, two heap buffers per cell. Here each element is
# read through the list (ReadStringCell, ReadBinaryCell): straight into its
# next element, which takes a recycled buffer, or packed into its one buffer
# when the reading thread asked for it.
file(READ "${SOURCE}" text)
string(REGEX REPLACE
       "std::string _elem[0-9]+;\n *xfer \\+= iprot->read(String|Binary)\\(_elem[0-9]+\\);\n *this->values\\.push_back\\(_elem[0-9]+\\);"
       "xfer += this->values.Read\\1Cell(*iprot);" fixed "${text}")
string(REGEX MATCHALL "this->values\\.Read(String|Binary)Cell\\(\\*iprot\\)" found "${fixed}")
list(LENGTH found count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "expected the two recycled list readers in ${SOURCE}, found ${count}")
endif()
file(WRITE "${SOURCE}" "${fixed}")
