// The printer description in force.
#include "graph/printer_description.h"

namespace vexa::graph {

PrinterDescription printerDescription;

}  // namespace vexa::graph
