// The main screen's number-format (^A) and iteration-limit and tolerance (^T) commands. The
// command loop runs them, and so does the interruption dialog of a running search.
#pragma once

namespace vexa::work {

// ^A at column 20 of row 6: a digit sets the decimals; ^A as the first or second key steps the
// format kind to the next of Natural, Scientific, Auto.
void changeNumberFormat();

// ^T at column 20 of row 5: digits '1'..'9' then '0'..'9' (at most seven) set maxIter; then, at
// column 31, a digit d sets tol to 10^-d. The settings are drawn again afterwards.
void changeIterationLimits();

}  // namespace vexa::work
