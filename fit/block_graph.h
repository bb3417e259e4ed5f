// The function as the block evaluator runs it: the decoded steps turned into a graph of
// operations in which an operation repeated on the same operands is one node, worked out once.
// Nodes that do not depend on x are worked out once per call (or once per search, see
// specialiseForSearch), the others row by row. docs/expression-code.md describes the form.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/real.h"
#include "fit/expression_code.h"

namespace vexa::fit {

struct PreparedFunction;
struct Problem;

struct BlockGraph {
  static constexpr int kMaxNodes = kMaxCodeLength + 3;
  // Row buffers a graph may need at once; a graph that needs more (no function of 254 bytes a
  // person would write) leaves its rows to the row evaluator.
  static constexpr int kMaxBuffers = 128;

  enum class Source : std::uint8_t { Node, Variable, Constant, Number };
  // What an operation takes: a node's value, x, a constant slot (1..128) read at each call, or
  // an entry of numbers.
  struct Operand {
    Source source = Source::Number;
    std::uint16_t index = 0;
    bool operator==(const Operand&) const = default;
  };
  struct Node {
    std::uint8_t op = 0;       // the instruction letter: 'A'..'E' a OP b, 'F' -a, 'G'..'V' f(a);
                               // 0 for a node worked out ahead, which nothing refers to any more
    bool perRow = false;       // depends on x
    std::uint16_t buffer = 0;  // per-row nodes: the rows of the block's workspace that hold it
    Operand a, b;              // b is the default operand for an operation of one argument
  };

  std::array<Node, kMaxNodes> nodes{};  // in the order the row evaluator meets them
  int nodeCount = 0;
  std::array<Real, kMaxNodes> numbers{};  // each value once, by its bits
  int numberCount = 0;
  Operand result;
  int bufferCount = 0;            // row buffers the per-row nodes need at once
  bool powersOfVariable = false;  // a per-row node raises x to a power: ln|x| once per block
  bool rowsOnly = true;           // malformed code, or too many buffers: rows go to the row
                                  // evaluator
};

// Builds f.graph from f's decoded steps (prepareFunction calls it).
void buildBlockGraph(PreparedFunction& f) noexcept;

// The constants of one search that keep their values while it runs: slot k of the problem
// keeps its value unless it is one of the search's moving slots.
struct FixedConstants {
  std::array<std::uint8_t, 128> slot{};  // the fixed constants the graph's worked-out part read
  std::array<Real, 128> value{};         // their values then
  int count = 0;
  bool inputsUnchanged(const Problem& p) const noexcept;
};

// f with every node that depends neither on x nor on a constant in moving worked out with p's
// values now and put in as a number, for one search. fixed receives the constants those nodes
// read. When such a node fails, every block of the result goes to the row evaluator, which
// finds each row's error as the plain evaluation would.
void specialiseForSearch(const PreparedFunction& f, const Problem& p, std::span<const int> moving,
                         PreparedFunction& out, FixedConstants& fixed) noexcept;

}  // namespace vexa::fit
