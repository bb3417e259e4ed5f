// The yardstick of a whole fit: the objective of a*exp(-b*x)+c written in C++ (native_decay.h),
// evaluated at the points a search of vexa evaluated it at (the file of fit_points), with the
// same operations in the same order, so with the same bits: each sum is checked against the one
// recorded. What this program takes, from its start to its end, is what a fit would take whose
// only work is its objective.
//
//   native_fit FILE.points
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/native_decay.h"

namespace {

using Real = double;

int fail(const char* message) {
  std::fprintf(stderr, "native_fit: %s\n", message);
  return 1;
}

struct Row {
  Real x, y;
};

bool readLine(std::FILE* in, char* line, int size) { return std::fgets(line, size, in) != nullptr; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return fail("usage: native_fit FILE.points");
  std::FILE* in = std::fopen(argv[1], "r");
  if (in == nullptr) return fail("cannot open the points file");
  char line[512];
  char name[3][16];
  if (!readLine(in, line, sizeof line) || std::strcmp(line, "function a*exp(-b*x)+c\n") != 0)
    return fail("the function is not a*exp(-b*x)+c");
  if (!readLine(in, line, sizeof line)) return fail("no residuals line");
  const bool relative = std::strcmp(line, "residuals relative\n") == 0;
  int variables = 0;
  if (!readLine(in, line, sizeof line) ||
      std::sscanf(line, "variables %d %15s %15s %15s", &variables, name[0], name[1], name[2]) !=
          4 ||
      variables != 3 || std::strcmp(name[0], "a") != 0 || std::strcmp(name[1], "b") != 0 ||
      std::strcmp(name[2], "c") != 0)
    return fail("the variables are not a, b and c");
  int n = 0;
  if (!readLine(in, line, sizeof line) || std::sscanf(line, "rows %d", &n) != 1 || n < 0)
    return fail("no rows line");
  std::vector<Row> rows(static_cast<std::size_t>(n));
  for (Row& row : rows)
    if (!readLine(in, line, sizeof line) || std::sscanf(line, "%la %la", &row.x, &row.y) != 2)
      return fail("a row cannot be read");
  long points = 0;
  if (!readLine(in, line, sizeof line) || std::sscanf(line, "points %ld", &points) != 1)
    return fail("no points line");
  Real best = HUGE_VAL;
  for (long k = 0; k < points; ++k) {
    Real a, b, c, recorded;
    if (!readLine(in, line, sizeof line) ||
        std::sscanf(line, "%la %la %la %la", &a, &b, &c, &recorded) != 4)
      return fail("a point cannot be read");
    const Real sum = vexa::bench::nativeDecayObjective(rows.data(), n, a, b, c, relative);
    if (std::memcmp(&sum, &recorded, sizeof sum) != 0) return fail("a sum differs from vexa's");
    if (sum < best) best = sum;
  }
  std::fclose(in);
  std::printf("%ld points, least sum of squares %.17g\n", points, best);
  return 0;
}
