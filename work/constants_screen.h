// The constants screen: the named constants of the function in name order, a value field for
// each and, when marking is allowed, the '*' that makes a constant a variable of the fit.
#pragma once

namespace vexa::work {

// Compiles the function (a syntax error is shown and nothing else happens), then lists its
// constants for editing until ^Q or '?'. The values typed and the marks are written back into
// the problem's constant table and the main screen is redrawn. allowMarking is true from the
// command loop and false from the fitting engine, where '*' only moves to the next entry.
void constantsScreen(bool allowMarking);

}  // namespace vexa::work
