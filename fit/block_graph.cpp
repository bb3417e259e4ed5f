// The block graph: the decoded steps run on a stack of operands instead of values, each
// operation becoming a node unless the same operation on the same operands is one already.
#include "fit/block_graph.h"

#include <bit>
#include <cstring>

#include "fit/evaluator.h"
#include "fit/operations.h"
#include "fit/problem.h"

namespace vexa::fit {
namespace {

using StepOp = PreparedFunction::StepOp;
using Step = PreparedFunction::Step;
using Source = BlockGraph::Source;
using Operand = BlockGraph::Operand;
using Node = BlockGraph::Node;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

constexpr Operand kVariable{Source::Variable, 0};
Operand constantOperand(int slot) { return {Source::Constant, static_cast<std::uint16_t>(slot)}; }

// The number's entry, by its bits: the same literal twice is one operand.
Operand numberOperand(BlockGraph& g, Real value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  for (int i = 0; i < g.numberCount; ++i)
    if (std::bit_cast<std::uint64_t>(g.numbers[at(i)]) == bits)
      return {Source::Number, static_cast<std::uint16_t>(i)};
  g.numbers[at(g.numberCount)] = value;
  return {Source::Number, static_cast<std::uint16_t>(g.numberCount++)};
}

bool perRow(const BlockGraph& g, Operand o) {
  return o.source == Source::Variable || (o.source == Source::Node && g.nodes[at(o.index)].perRow);
}

// The node of op on a and b: an existing one when the same operation on the same operands is
// there already, since it gives the same bits.
Operand node(BlockGraph& g, std::uint8_t op, Operand a, Operand b = {}) {
  for (int i = 0; i < g.nodeCount; ++i) {
    const Node& n = g.nodes[at(i)];
    if (n.op == op && n.a == a && n.b == b) return {Source::Node, static_cast<std::uint16_t>(i)};
  }
  Node& n = g.nodes[at(g.nodeCount)];
  n = Node{};
  n.op = op;
  n.a = a;
  n.b = b;
  n.perRow = perRow(g, a) || perRow(g, b);
  return {Source::Node, static_cast<std::uint16_t>(g.nodeCount++)};
}

// The letter of a step of the operator families, which follow the order of the letters.
std::uint8_t letterOf(StepOp op, StepOp first) {
  return static_cast<std::uint8_t>('A' + (static_cast<int>(op) - static_cast<int>(first)));
}

// The left-operand steps: '-', '/' and '^' in that order.
std::uint8_t leftLetterOf(StepOp op, StepOp first) {
  static constexpr std::uint8_t kLetters[] = {'B', 'D', 'E'};
  return kLetters[static_cast<int>(op) - static_cast<int>(first)];
}

// Gives each per-row node rows of the workspace: a node's rows are free again after its last
// use, and the node computed there may take the rows of its own operands, since a kernel reads
// a row's operands before it writes that row (all but the exponential's, see below).
void assignBuffers(BlockGraph& g) {
  std::array<int, BlockGraph::kMaxNodes> lastUse{};
  for (int i = 0; i < g.nodeCount; ++i) lastUse[at(i)] = -1;
  auto use = [&](Operand o, int by) {
    if (o.source == Source::Node) lastUse[at(o.index)] = by;
  };
  for (int i = 0; i < g.nodeCount; ++i) {
    use(g.nodes[at(i)].a, i);
    use(g.nodes[at(i)].b, i);
  }
  use(g.result, g.nodeCount);

  std::array<std::uint16_t, BlockGraph::kMaxNodes> freeBuffers{};
  int freeCount = 0;
  g.bufferCount = 0;
  auto release = [&](Operand o, int by) {
    if (o.source != Source::Node || lastUse[at(o.index)] != by) return;
    const Node& n = g.nodes[at(o.index)];
    if (n.perRow) freeBuffers[at(freeCount++)] = n.buffer;
    lastUse[at(o.index)] = -1;  // an operand taken twice is released once
  };
  for (int i = 0; i < g.nodeCount; ++i) {
    Node& n = g.nodes[at(i)];
    if (!n.perRow) continue;
    // The exponential's kernel reads its argument again for the range after it has written
    // every row, so its rows are never its argument's.
    const bool readsAfterWriting = n.op == 'J';
    const auto releaseOperands = [&] {
      release(n.a, i);
      release(n.b, i);
    };
    if (!readsAfterWriting) releaseOperands();
    n.buffer =
        freeCount > 0 ? freeBuffers[at(--freeCount)] : static_cast<std::uint16_t>(g.bufferCount++);
    if (readsAfterWriting) releaseOperands();
    if (n.op == 'E' && n.a.source == Source::Variable) g.powersOfVariable = true;
  }
}

}  // namespace

void buildBlockGraph(PreparedFunction& f) noexcept {
  BlockGraph& g = f.graph;
  g.nodeCount = 0;
  g.numberCount = 0;
  g.bufferCount = 0;
  g.powersOfVariable = false;
  g.rowsOnly = true;
  std::array<Operand, kEvalStackSize + 1> stack;
  int depth = 0;
  auto pop = [&]() { return stack[at(--depth)]; };
  auto push = [&](Operand o) { stack[at(depth++)] = o; };

  for (int i = 0; i < f.count; ++i) {
    const Step& s = f.steps[at(i)];
    const Operand constant = constantOperand(s.slot);
    const StepOp op = s.op;
    if (op == StepOp::StackError) return;  // every block goes to the rows, which reach it
    if (op == StepOp::Finish) {
      g.result = pop();
      break;
    }
    if (op == StepOp::PushVariable) {
      push(kVariable);
    } else if (op == StepOp::PushConstant) {
      push(constant);
    } else if (op == StepOp::PushNumber) {
      push(numberOperand(g, s.value));
    } else if (op == StepOp::PushVariablePowerNumber) {
      push(node(g, 'E', kVariable, numberOperand(g, s.value)));
    } else if (op == StepOp::PushVariablePowerConstant) {
      push(node(g, 'E', kVariable, constant));
    } else if (op >= StepOp::Add && op <= StepOp::Power) {
      const Operand b = pop(), a = pop();
      push(node(g, letterOf(op, StepOp::Add), a, b));
    } else if (op >= StepOp::AddVariable && op <= StepOp::PowerVariable) {
      push(node(g, letterOf(op, StepOp::AddVariable), pop(), kVariable));
    } else if (op >= StepOp::AddConstant && op <= StepOp::PowerConstant) {
      push(node(g, letterOf(op, StepOp::AddConstant), pop(), constant));
    } else if (op >= StepOp::AddNumber && op <= StepOp::PowerNumber) {
      const Operand number = numberOperand(g, s.value);
      push(node(g, letterOf(op, StepOp::AddNumber), pop(), number));
    } else if (op >= StepOp::VariableSubtract && op <= StepOp::VariablePower) {
      push(node(g, leftLetterOf(op, StepOp::VariableSubtract), kVariable, pop()));
    } else if (op >= StepOp::ConstantSubtract && op <= StepOp::ConstantPower) {
      push(node(g, leftLetterOf(op, StepOp::ConstantSubtract), constant, pop()));
    } else if (op >= StepOp::NumberSubtract && op <= StepOp::NumberPower) {
      const Operand number = numberOperand(g, s.value);
      push(node(g, leftLetterOf(op, StepOp::NumberSubtract), number, pop()));
    } else {  // negation and the functions, whose letters follow 'F' in the order of StepOp
      push(node(g, static_cast<std::uint8_t>(letterOf(op, StepOp::Negate) + ('F' - 'A')), pop()));
    }
  }
  assignBuffers(g);
  g.rowsOnly = g.bufferCount > BlockGraph::kMaxBuffers;
}

bool FixedConstants::inputsUnchanged(const Problem& p) const noexcept {
  for (int i = 0; i < count; ++i)
    if (std::bit_cast<std::uint64_t>(p.constants[slot[at(i)]].value) !=
        std::bit_cast<std::uint64_t>(value[at(i)]))
      return false;
  return true;
}

void specialiseForSearch(const PreparedFunction& f, const Problem& p, std::span<const int> moving,
                         PreparedFunction& out, FixedConstants& fixed) noexcept {
  out = f;
  fixed.count = 0;
  BlockGraph& g = out.graph;
  if (g.rowsOnly) return;
  std::array<bool, MAX_CONSTANTS + 2> isMoving{};
  for (int slot : moving)
    if (slot >= 0 && slot < static_cast<int>(isMoving.size())) isMoving[at(slot)] = true;
  std::array<bool, MAX_CONSTANTS + 2> noted{};

  // An operand the search does not move, with its value; the constants read are noted.
  auto fixedValue = [&](Operand o, Real& value) {
    switch (o.source) {
      case Source::Number: value = g.numbers[at(o.index)]; return true;
      case Source::Constant:
        if (isMoving[o.index]) return false;
        value = p.constants[o.index].value;
        if (!noted[o.index]) {
          noted[o.index] = true;
          fixed.slot[at(fixed.count)] = static_cast<std::uint8_t>(o.index);
          fixed.value[at(fixed.count++)] = value;
        }
        return true;
      case Source::Variable:
      case Source::Node: return false;  // nodes worked out ahead are numbers by now
    }
    return false;
  };
  auto replace = [&](Operand& o, int node, Operand by) {
    if (o.source == Source::Node && o.index == node) o = by;
  };
  for (int i = 0; i < g.nodeCount; ++i) {
    Node& n = g.nodes[at(i)];
    if (n.perRow) continue;
    Real a = 0, b = 0;
    if (!fixedValue(n.a, a)) continue;
    if (isBinaryOperator(n.op) && !fixedValue(n.b, b)) continue;
    const ops::Outcome o = ops::scalar(n.op, a, b);
    if (o.failed) {  // fails in every row, as long as these constants keep their values
      g.rowsOnly = true;
      return;
    }
    const Operand number = numberOperand(g, o.value);
    for (int k = i + 1; k < g.nodeCount; ++k) {
      replace(g.nodes[at(k)].a, i, number);
      replace(g.nodes[at(k)].b, i, number);
    }
    replace(g.result, i, number);
    n.op = 0;
  }
}

}  // namespace vexa::fit
