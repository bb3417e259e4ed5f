// Showing and editing the problem's numbers.
#include "work/number_fields.h"

#include "core/real_format.h"
#include "fit/problem.h"

namespace vexa::work {

using fit::problem;

screen::NumberField numberField(int column, int row, int width, std::uint8_t doneAttr,
                                std::uint8_t editAttr) {
  screen::NumberField field;
  field.replaceFirst = true;
  field.editAttr = editAttr;
  field.doneAttr = doneAttr;
  field.column = column;
  field.row = row;
  field.width = width;
  return field;
}

// The number format and insert mode are taken from the shared problem at each call, so a change to
// either applies from the next field edited; value is the caller's own variable, edited in place.
platform::Key editNumber(Real& value, const screen::NumberField& field) {
  platform::Key end;
  screen::readReal(value, 0, 0, problem.realFormat, true, field, problem.insertMode, end);
  return end;
}

}  // namespace vexa::work
