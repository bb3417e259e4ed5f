// Choosing the search for the type of fit.
#include "fit/search.h"

#include "fit/secant.h"
#include "fit/simplex.h"

namespace vexa::fit {

SearchEnd runSearch(Problem& p, const CompiledFunction& postfix, FitRun& run,
                    const SearchHooks& hooks) {
  if (p.fitType == FitType::Solve) return runSecant(p, postfix, run, hooks);
  return runSimplex(p, postfix, run, hooks);
}

}  // namespace vexa::fit
