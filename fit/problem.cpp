// The problem record, its defaults and the upkeep of its constant table.
#include "fit/problem.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

namespace vexa::fit {

Problem problem;

bool isVariableName(std::string_view name) {
  return !name.empty() && name.front() >= 'a' && name.front() <= 'z' &&
         std::all_of(name.begin(), name.end(), isVariableCharacter);
}

const char* fitTypeText(FitType type) {
  static constexpr const char* kTexts[kFitTypeCount] = {
      "0. Function fit (normalised)", "1. Function fit (absolute)  ",
      "2. Find function minimum    ", "3. Find function maximum    ",
      "4. Solve function           ",
  };
  return kTexts[static_cast<int>(type) % kFitTypeCount];
}

Problem::Problem(std::vector<DataPair>&& rows) : data(std::move(rows)) {
  // Memory beyond the screen's rows is not kept: a fit of a million rows gives it back.
  if (data.capacity() > 2 * (MAX_DATA_PAIRS + 1)) data = std::vector<DataPair>();
  data.resize(MAX_DATA_PAIRS + 1);
  // Every row 0: all bits 0 are 0.0 (one pass over the memory, where a loop would set each).
  static_assert(std::is_trivially_copyable_v<DataPair>);
  std::memset(static_cast<void*>(data.data()), 0, data.size() * sizeof(DataPair));
}

void resetProblem(Problem& p) {
  // Made anew in its place: a temporary of the whole record (its 2000 data pairs) would cost a
  // copy and, in a short run, the pages of the stack it takes. The table of rows keeps its
  // memory, so that a run of many problems allocates it once.
  std::vector<DataPair> rows = std::move(p.data);
  std::destroy_at(&p);
  std::construct_at(&p, std::move(rows));
  p.constants[independentSlot].name = std::string(1, 'x');
}

void setTolDigit(Problem& p, int digit) {
  p.tolDigit = static_cast<char>('0' + digit);
  p.tol = std::pow(10.0, -digit);
}

void rebuildConstantTable(Problem& p, const std::array<bool, MAX_CONSTANTS + 1>& usedSlots,
                          bool clearUnused) {
  if (clearUnused) {
    for (int k = 1; k <= MAX_CONSTANTS; ++k) {
      Constant& c = p.constants[k];
      // A slot that is free already is left as it is.
      if (!usedSlots[k] &&
          (!c.name.empty() || std::bit_cast<std::uint64_t>(c.value) != 0 || c.fitMark != ' '))
        c = Constant{};
    }
  }
  // The named slots in slot order.
  std::array<int, MAX_CONSTANTS> named{};
  int count = 0;
  for (int k = 1; k <= MAX_CONSTANTS; ++k)
    if (!p.constants[k].name.empty()) named[count++] = k;
  p.constantCount = count;
  // Selection: the lowest-numbered unplaced slot, replaced by any later slot whose name is lower;
  // std::string compares bytewise with a proper prefix lower.
  std::array<bool, MAX_CONSTANTS> placed{};
  for (int j = 0; j < count; ++j) {
    int best = -1;
    for (int i = 0; i < count; ++i) {
      if (placed[i]) continue;
      if (best < 0 || p.constants[named[i]].name < p.constants[named[best]].name) best = i;
    }
    placed[best] = true;
    p.constantOrder[j] = named[best];
  }
}

std::vector<int> markedConstants(const Problem& p) {
  std::vector<int> slots;
  for (int j = 0; j < p.constantCount; ++j) {
    int slot = p.constantOrder[j];
    if (p.constants[slot].fitMark == '*') slots.push_back(slot);
  }
  return slots;
}

RowRange fittingRows(const Problem& p) {
  // Kept inside the table whatever the fields hold, so that no reader of the rows can run off it.
  const int first = p.blockFirst < 1 ? 1 : p.blockFirst;
  int last = p.blockLast < p.dataCount ? p.blockLast : p.dataCount;
  const int rows = static_cast<int>(p.data.size()) - 1;
  if (last > rows) last = rows;
  return {first, last};
}

const Real* fittingSigma(const Problem& p) {
  return p.sigma.empty() ? nullptr : p.sigma.data() + fittingRows(p).first;
}

}  // namespace vexa::fit
