// The expression compiler. It is one loop over the characters of the function text with a fixed
// order of steps per character; the error codes and positions it reports come from that order,
// so each step is a small function below and compileText shows the loop itself.
#include "fit/compiler.h"

#include "core/text.h"
#include "fit/compiler_infix.h"

#include "core/real_format.h"

namespace vexa::fit {

namespace {

constexpr char kNul = '\0';
constexpr std::size_t kMaxToken = 40;  // characters of a token, a number's '_' included
constexpr std::size_t kCodeLimit = kMaxCodeLength + 1;  // no append may reach this length

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
std::uint8_t byteOf(char c) { return static_cast<std::uint8_t>(c); }

// ---- Reading characters ----

// The reader's place in the text and the last three characters read (blanks never count).
struct Reader {
  const FunctionText& text;
  ErrorPosition pos{1, 0};      // of cur; column 0 is before the first character of the line
  ErrorPosition prevPos{1, 0};  // of the character read before cur
  char cur = kNul;
  char prev = kNul;
  char prevprev = kNul;
  bool ended = false;
};

int lineLength(const Reader& r, int line) {
  std::size_t n = r.text[static_cast<std::size_t>(line - 1)].size();
  return n < FUNCTION_LINE_WIDTH ? static_cast<int>(n) : FUNCTION_LINE_WIDTH;
}

// Moves to the next character, skipping empty lines. Reaching the last character of line 10
// ends the text; that character is still processed.
void advance(Reader& r) {
  for (;;) {
    if (r.pos.column < lineLength(r, r.pos.line)) {
      ++r.pos.column;
      break;
    }
    if (r.pos.line == FUNCTION_LINES) {
      r.ended = true;
      break;
    }
    ++r.pos.line;
    r.pos.column = 0;
  }
  if (r.pos.line == FUNCTION_LINES && r.pos.column == lineLength(r, r.pos.line)) r.ended = true;
  if (r.pos.column == 0) {
    r.cur = kNul;
  } else {
    // Capitals are read as the function editor types them: in lower case.
    char c = r.text[static_cast<std::size_t>(r.pos.line - 1)]
                   [static_cast<std::size_t>(r.pos.column - 1)];
    r.cur = core::lowerCase(c);
  }
}

// Step 1: shifts the last characters and reads the next one that is not a blank.
void readCharacter(Reader& r) {
  r.prevPos = r.pos;
  r.prevprev = r.prev;
  r.prev = r.cur;
  advance(r);
  while (!r.ended && r.cur == ' ') advance(r);
}

// ---- The compilation's state ----

struct Compilation {
  Problem& p;
  Reader reader;
  std::string token;  // the name or number being read; a number begins with '_'
  std::string code;   // infix
  int depth = 0;      // of parentheses
  int error = kNoSyntaxError;
  std::array<bool, MAX_CONSTANTS + 1> used{};  // slots this text refers to
};

bool tokenIsNumber(const Compilation& s) { return !s.token.empty() && s.token[0] == '_'; }

// ---- Appending and the adjacency checks ----

// Classes of code bytes, as bits, for the adjacency table.
enum ByteClass : unsigned {
  kOpen = 1,       // '('
  kClose = 2,      // ')'
  kBinary = 4,     // 'A'..'E'
  kNegate = 8,     // 'F'
  kFunction = 16,  // 'G'..'V'
  kOperand = 32,   // anything else: 'Z', constants, literal bytes
  kAny = 63,
};

unsigned classOf(std::uint8_t b) {
  if (b == '(') return kOpen;
  if (b == ')') return kClose;
  if (isBinaryOperator(b)) return kBinary;
  if (b == 'F') return kNegate;
  if (isFunction(b)) return kFunction;
  return kOperand;
}

// One check on the last two bytes of the code after an append; the first that matches wins.
struct AdjacencyRule {
  unsigned before;  // classes of the byte before the last that match
  unsigned last;    // classes of the last byte that match
  bool curIsOpen;   // the rule needs cur to be '('
  int code;
};

constexpr AdjacencyRule kAdjacency[] = {
    {kClose, kAny & ~(kClose | kBinary), false,
     kMissingOperator},  // ")" then an operand or function
    {kAny & ~(kOpen | kBinary | kNegate | kFunction), kAny, true,
     kUnrecognisedFunction},                                      // "(" after a name, number or x
    {kFunction, kAny & ~(kOpen | kClose), false, kOpenExpected},  // a function not followed by "("
    {kBinary | kNegate | kOpen, kBinary, false,
     kMissingSubexpression},  // operator after operator, minus or "("
    {kAny & ~(kOpen | kBinary | kNegate), kNegate | kFunction, false,
     kMissingOperator},  // minus or function after an operand
    {kOpen | kBinary | kNegate | kFunction, kClose, false,
     kCloseNotAllowed},  // ")" after "(" or an operator
};

void checkAdjacency(Compilation& s) {
  const auto& code = s.code;
  if (code.size() == 1) {
    if (isBinaryOperator(byteOf(code[0]))) s.error = kMissingSubexpression;
    return;
  }
  unsigned before = classOf(byteOf(code[code.size() - 2]));
  unsigned last = classOf(byteOf(code.back()));
  for (const auto& rule : kAdjacency) {
    if ((before & rule.before) && (last & rule.last) && (!rule.curIsOpen || s.reader.cur == '(')) {
      s.error = rule.code;
      return;
    }
  }
}

// Appends a piece to the code; a piece that would make the code 255 bytes or longer is refused.
void append(Compilation& s, std::string_view piece) {
  if (s.code.size() + piece.size() >= kCodeLimit) {
    s.error = kFunctionTooLong;
    return;
  }
  s.code += piece;
  checkAdjacency(s);
}

// ---- The steps of one iteration ----

// Step 2.
void countParenthesis(Compilation& s) {
  if (s.reader.cur == '(') {
    ++s.depth;
  } else if (s.reader.cur == ')') {
    if (--s.depth < 0) s.error = kUnbalancedRight;
  }
}

// Step 3: a minus right after a minus.
void checkMinusAfterMinus(Compilation& s) {
  if (s.reader.cur == '-' && (s.reader.prev == 'B' || s.reader.prev == 'F'))
    s.error = kMissingSubexpression;
}

// Step 4: operator symbols become their letters; a minus is a negation at the start or after
// "(", the sign of a number's exponent after its 'e', and a subtraction otherwise. A character
// that no function text may hold is refused here.
void translateCharacter(Compilation& s) {
  char& cur = s.reader.cur;
  const char prev = s.reader.prev;
  switch (cur) {
    case '+': cur = 'A'; break;
    case '*': cur = 'C'; break;
    case '/': cur = 'D'; break;
    case '^': cur = 'E'; break;
    case '-':
      if (prev == kNul || prev == '(')
        cur = 'F';
      else if (!(tokenIsNumber(s) && prev == 'e'))
        cur = 'B';
      break;
    default: {
      // Blanks and NUL only arrive here when the text has ended.
      bool allowed = isLower(cur) || isDigit(cur) || cur == '.' || cur == '(' || cur == ')' ||
                     ((cur == ' ' || cur == kNul) && s.reader.ended);
      if (!allowed) s.error = kInvalidCharacter;
    }
  }
}

// Step 5: a digit or '.' after an operator, "(" or the start begins a number; after a negation
// the minus joins the number. A '.' cannot continue a name.
void startNumber(Compilation& s) {
  const char cur = s.reader.cur;
  const char prev = s.reader.prev;
  if (!isDigit(cur) && cur != '.') return;
  if (prev == 'F') {
    if (!s.code.empty() && s.code.back() == 'F') s.code.pop_back();
    s.token.clear();  // built a character at a time: GCC 12 warns wrongly on assigning "_-"
    s.token.push_back('_');
    s.token.push_back('-');
  } else if (prev == kNul || isBinaryOperator(byteOf(prev)) || prev == '(') {
    s.token.clear();
    s.token.push_back('_');
  } else if (prev == ')') {
    s.error = kMissingOperator;
  } else if (cur == '.' && !s.token.empty() && !tokenIsNumber(s)) {
    s.error = kMissingOperator;
  }
}

// Step 6: grows the token; returns true when the token is complete.
bool growToken(Compilation& s) {
  const char cur = s.reader.cur;
  bool complete = false;
  if (s.token.empty() && isLower(cur)) {
    s.token = cur;
  } else if (tokenIsNumber(s) && (cur == 'e' || isDigit(cur) || cur == '.' || cur == '-')) {
    if (s.token.size() < kMaxToken)
      s.token += cur;
    else
      s.error = kNumberTooLong;
  } else if (!s.token.empty() && (isLower(cur) || isDigit(cur))) {
    s.token += cur;
    if (s.token.size() > static_cast<std::size_t>(kMaxNameLength)) s.error = kNameTooLong;
  } else {
    complete = true;
  }
  return complete || s.reader.ended;
}

// Step 7 for a name: the variable, a function, a known constant or a new constant. Returns
// false when a new name finds every slot taken.
bool classifyName(Compilation& s) {
  // Only at the end of the text can a name be longer than 8 (the error is already set); it is
  // registered under its first 8 characters so that names stay unique.
  std::string_view name = s.token;
  if (name.size() > static_cast<std::size_t>(kMaxNameLength)) name = name.substr(0, kMaxNameLength);
  Problem& p = s.p;
  if (name == p.constants[independentSlot].name) {
    append(s, "Z");
    return true;
  }
  for (int k = 1; k <= kOperatorCount; ++k) {
    if (name == kOperators[static_cast<std::size_t>(k - 1)]) {
      char letter = operatorLetter(k);
      append(s, std::string_view(&letter, 1));
      return true;
    }
  }
  int slot = 0;
  for (int k = 1; k <= MAX_CONSTANTS && slot == 0; ++k)
    if (p.constants[static_cast<std::size_t>(k)].name == name) slot = k;
  if (slot == 0) {
    for (int k = 1; k <= MAX_CONSTANTS && slot == 0; ++k)
      if (p.constants[static_cast<std::size_t>(k)].name.empty()) slot = k;
    if (slot == 0) {  // every slot is taken: refuse rather than overwrite a constant
      s.error = kTooManyConstants;
      return false;
    }
    // A new constant keeps the value and mark its free slot holds.
    p.constants[static_cast<std::size_t>(slot)].name = std::string(name);
  }
  s.used[static_cast<std::size_t>(slot)] = true;
  char byte = static_cast<char>(127 + slot);
  append(s, std::string_view(&byte, 1));
  return true;
}

// Step 7: classifies the complete token and empties it. Returns false when the token is a
// number that does not convert or a name without a free slot: the loop then ends at once with
// kInvalidNumber or kTooManyConstants.
bool classifyToken(Compilation& s) {
  if (tokenIsNumber(s)) {
    Real value = 0;
    int status = 0;
    parseNumberText(s.token, value, status);
    if (status != 0) {
      s.error = kInvalidNumber;
      return false;
    }
    append(s, s.token);
  } else if (!classifyName(s)) {
    return false;
  }
  s.token.clear();
  return true;
}

// Step 8: operator letters and parentheses go into the code as they are.
void appendSymbol(Compilation& s) {
  const char cur = s.reader.cur;
  if ((cur >= 'A' && cur <= 'Z') || cur == '(' || cur == ')') append(s, std::string_view(&cur, 1));
}

// After the loop, when no error was found on the way.
void checkEndOfText(Compilation& s) {
  if (s.code.empty())
    s.error = kNoFunction;
  else if (s.depth < 0)
    s.error = kUnbalancedRight;
  else if (s.depth > 0)
    s.error = kUnbalancedLeft;
  else if (isOperatorLetter(byteOf(s.code.back())) || s.code.back() == '(')
    s.error = kIncompleteFunction;
}

}  // namespace

int compileInfix(Problem& p, const FunctionText& text, std::string& code, ErrorPosition& where) {
  Compilation s{p, Reader{text}, {}, {}, 0, kNoSyntaxError, {}};
  do {
    readCharacter(s.reader);                                       // 1
    countParenthesis(s);                                           // 2
    checkMinusAfterMinus(s);                                       // 3
    translateCharacter(s);                                         // 4
    startNumber(s);                                                // 5
    bool complete = growToken(s);                                  // 6
    if (complete && !s.token.empty() && !classifyToken(s)) break;  // 7
    appendSymbol(s);                                               // 8
  } while (s.error == kNoSyntaxError && !s.reader.ended);          // 9

  if (s.error == kNoSyntaxError) checkEndOfText(s);
  // At the end of the text the error is shown at the last character read.
  where = s.reader.ended ? s.reader.prevPos : s.reader.pos;
  rebuildConstantTable(p, s.used, s.error == kNoSyntaxError);
  if (s.error == kNoSyntaxError)
    code = std::move(s.code);
  else
    code.clear();
  return s.error;
}

int compileText(Problem& p, const FunctionText& text, Program& program, ErrorPosition& where) {
  const int error = compileInfix(p, text, program.code, where);
  if (error == kNoSyntaxError) toPostfix(program.code);
  return error;
}

void toPostfix(std::string& code) {
  std::size_t i = 0;
  while (i < code.size()) {
    const std::uint8_t c = byteOf(code[i]);
    if (isMarker(c)) code[i] = static_cast<char>(c + 64);  // an operator placed earlier
    if (c == '(' || c == ')' || isOperatorLetter(c)) {
      code.erase(i, 1);
    } else {
      ++i;
    }
    if (!isOperatorLetter(c)) continue;

    // Find the operator's place: after its right operand (its argument for a function), which
    // extends over every higher operator at depth 0 and ends at the first equal or lower one.
    // A negation reaches over a power; a function over everything up to its ')'.
    long j = c <= 'F' ? static_cast<long>(i) - 1 : static_cast<long>(i);
    int depth = 0;
    std::size_t place = code.size();
    for (;;) {
      ++j;
      if (j >= static_cast<long>(code.size())) break;
      const std::uint8_t d = byteOf(code[static_cast<std::size_t>(j)]);
      if (d == '(') {
        ++depth;
      } else if (d == ')' && --depth < 0) {
        place = static_cast<std::size_t>(j);
        break;
      }
      if (depth != 0) continue;
      if (d > c || !(isMarker(d) || (d >= 'A' && d <= 'F'))) continue;
      if (isBinaryOperator(c) || (c == 'F' && d != 'E')) {
        place = static_cast<std::size_t>(j);
        break;
      }
    }
    code.insert(place, 1, static_cast<char>(c - 64));
  }
}

void parseNumberText(std::string_view text, Real& value, int& status) noexcept {
  value = 0;
  std::string_view body = text;
  if (!body.empty() && body[0] == '_') body.remove_prefix(1);
  // Literals take only '-' as sign and 'e' for the exponent, and no blanks.
  if ((!body.empty() && body[0] == '+') || body.find_first_of("E _") != std::string_view::npos) {
    status = 1;
    return;
  }
  // The same repairs and conversion as a typed number.
  core::textToReal(body, value, status);
}

}  // namespace vexa::fit
