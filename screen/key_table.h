// A screen's keys as data: one row per key with what the key does there. A loop looks up the
// row of each key it reads, and the field it edits in ends on the keys of its rows, so that no
// key is listed twice.
#pragma once

#include <array>
#include <cstddef>

#include "platform/keys.h"

namespace vexa::screen {

template <typename Action>
struct KeyAction {
  platform::Key key;
  Action action;
};

// The row of k in table, or null when k has none.
template <typename Action, std::size_t N>
constexpr const KeyAction<Action>* findKey(const KeyAction<Action> (&table)[N], platform::Key k) {
  for (const KeyAction<Action>& row : table)
    if (row.key == k) return &row;
  return nullptr;
}

// The keys of table, in its order.
template <typename Action, std::size_t N>
constexpr std::array<platform::Key, N> keysOf(const KeyAction<Action> (&table)[N]) {
  std::array<platform::Key, N> keys{};
  for (std::size_t i = 0; i < N; ++i) keys[i] = table[i].key;
  return keys;
}

// The keys of a and then those of b.
template <std::size_t N, std::size_t M>
constexpr std::array<platform::Key, N + M> joinKeys(const std::array<platform::Key, N>& a,
                                                    const std::array<platform::Key, M>& b) {
  std::array<platform::Key, N + M> keys{};
  for (std::size_t i = 0; i < N; ++i) keys[i] = a[i];
  for (std::size_t i = 0; i < M; ++i) keys[N + i] = b[i];
  return keys;
}

}  // namespace vexa::screen
