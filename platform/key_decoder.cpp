// Key decoder: the escape sequences of xterm, VTE, konsole, kitty, tmux, rxvt and the Linux
// console, control characters and UTF-8 text, turned into PC keys.
#include "platform/key_decoder.h"

#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace vexa::platform {

namespace {

// Modifier bits as the terminals encode them (their parameter is 1 + these bits).
constexpr std::uint8_t kShift = 1;
constexpr std::uint8_t kAlt = 2;
constexpr std::uint8_t kCtrl = 4;

constexpr std::uint8_t kEsc = 0x1b;

// Longest sequence waited for; anything longer is a stray report and is dropped.
constexpr std::size_t kMaxSequence = 64;

// ---------------------------------------------------------------------------------------
// Tables

// The terminal keys that have PC scan codes, independent of how a terminal spells them.
enum class Named : std::uint8_t {
  None,
  Up,
  Down,
  Right,
  Left,
  Home,
  End,
  PgUp,
  PgDn,
  Ins,
  Del,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  BackTab,
};

// The PC scan code of a named key alone and with each modifier; 0 where the PC has none, in
// which case the next weaker modifier's code (Alt > Ctrl > Shift > none) is used. Shift with
// the cursor keys is the plain key, as on the PC; Alt with them is the PC's Alt key.
struct PcCodes {
  Named key;
  std::uint8_t plain, shift, ctrl, alt;
};
constexpr PcCodes kPcCodes[] = {
    {Named::Up, scan::Up, 0, 0, scan::AltUp},
    {Named::Down, scan::Down, 0, 0, scan::AltDown},
    {Named::Right, scan::Right, 0, scan::CtrlRight, scan::AltRight},
    {Named::Left, scan::Left, 0, scan::CtrlLeft, scan::AltLeft},
    {Named::Home, scan::Home, 0, scan::CtrlHome, scan::AltHome},
    {Named::End, scan::End, 0, scan::CtrlEnd, scan::AltEnd},
    {Named::PgUp, scan::PgUp, 0, scan::CtrlPgUp, scan::AltPgUp},
    {Named::PgDn, scan::PgDn, 0, scan::CtrlPgDn, scan::AltPgDn},
    {Named::Ins, scan::Ins, 0, 0, scan::AltIns},
    {Named::Del, scan::Del, 0, 0, scan::AltDel},
    {Named::kF1, 59, 84, 94, 104},
    {Named::kF2, 60, 85, 95, 105},
    {Named::kF3, 61, 86, 96, 106},
    {Named::kF4, 62, 87, 97, 107},
    {Named::kF5, 63, 88, 98, 108},
    {Named::kF6, 64, 89, 99, 109},
    {Named::kF7, 65, 90, 100, 110},
    {Named::kF8, 66, 91, 101, 111},
    {Named::kF9, 67, 92, 102, 112},
    {Named::kF10, 68, 93, 103, 113},
    {Named::kF11, 133, 135, 137, 139},
    {Named::kF12, 134, 136, 138, 140},
    {Named::BackTab, 15, 0, 0, 0},
};

// What a sequence stands for: a named key, or (key None) a character; plus the modifiers the
// sequence itself implies (rxvt spells Ctrl and Shift in the final byte).
struct Target {
  Named key;
  std::uint8_t ch;
  std::uint8_t mods;
};
constexpr Target key(Named k, std::uint8_t mods = 0) { return {k, 0, mods}; }
constexpr Target text(char c) { return {Named::None, static_cast<std::uint8_t>(c), 0}; }

struct FinalRow {
  char final;
  Target target;
};
struct NumberRow {
  int number;
  Target target;
};

// CSI [1;m] <final>: xterm, VTE, konsole, kitty, tmux.
constexpr FinalRow kCsiFinals[] = {
    {'A', key(Named::Up)},
    {'B', key(Named::Down)},
    {'C', key(Named::Right)},
    {'D', key(Named::Left)},
    {'H', key(Named::Home)},
    {'F', key(Named::End)},
    {'P', key(Named::kF1)},
    {'Q', key(Named::kF2)},
    {'R', key(Named::kF3)},
    {'S', key(Named::kF4)},
    {'Z', key(Named::BackTab)},
    // rxvt: Shift-arrows
    {'a', key(Named::Up, kShift)},
    {'b', key(Named::Down, kShift)},
    {'c', key(Named::Right, kShift)},
    {'d', key(Named::Left, kShift)},
};

// SS3 [m] <final>: application-mode cursor keys, F1..F4, old konsole modifiers, rxvt
// Ctrl-arrows and the application keypad (taken as the characters on its keys).
constexpr FinalRow kSs3Finals[] = {
    {'A', key(Named::Up)},
    {'B', key(Named::Down)},
    {'C', key(Named::Right)},
    {'D', key(Named::Left)},
    {'H', key(Named::Home)},
    {'F', key(Named::End)},
    {'P', key(Named::kF1)},
    {'Q', key(Named::kF2)},
    {'R', key(Named::kF3)},
    {'S', key(Named::kF4)},
    {'a', key(Named::Up, kCtrl)},
    {'b', key(Named::Down, kCtrl)},
    {'c', key(Named::Right, kCtrl)},
    {'d', key(Named::Left, kCtrl)},
    {'M', text('\r')},
    {'X', text('=')},
    {'j', text('*')},
    {'k', text('+')},
    {'l', text(',')},
    {'m', text('-')},
    {'n', text('.')},
    {'o', text('/')},
    {'p', text('0')},
    {'q', text('1')},
    {'r', text('2')},
    {'s', text('3')},
    {'t', text('4')},
    {'u', text('5')},
    {'v', text('6')},
    {'w', text('7')},
    {'x', text('8')},
    {'y', text('9')},
};

// CSI n [;m] ~ (and rxvt's ^ $ @ finals). 1/4 are Home/End in tmux, the Linux console and
// PuTTY, 7/8 in rxvt; 11..15 are F1..F5 in rxvt and PuTTY; 25..34 are Shift-F3..F10 on the
// Linux console and in rxvt.
constexpr NumberRow kTildeKeys[] = {
    {1, key(Named::Home)},          {2, key(Named::Ins)},          {3, key(Named::Del)},
    {4, key(Named::End)},           {5, key(Named::PgUp)},         {6, key(Named::PgDn)},
    {7, key(Named::Home)},          {8, key(Named::End)},          {11, key(Named::kF1)},
    {12, key(Named::kF2)},          {13, key(Named::kF3)},         {14, key(Named::kF4)},
    {15, key(Named::kF5)},          {17, key(Named::kF6)},         {18, key(Named::kF7)},
    {19, key(Named::kF8)},          {20, key(Named::kF9)},         {21, key(Named::kF10)},
    {23, key(Named::kF11)},         {24, key(Named::kF12)},        {25, key(Named::kF3, kShift)},
    {26, key(Named::kF4, kShift)},  {28, key(Named::kF5, kShift)}, {29, key(Named::kF6, kShift)},
    {31, key(Named::kF7, kShift)},  {32, key(Named::kF8, kShift)}, {33, key(Named::kF9, kShift)},
    {34, key(Named::kF10, kShift)},
};

// On the Linux console and in rxvt, 23 and 24 are Shift-F1 and Shift-F2 (checked first).
constexpr NumberRow kTildeKeysShiftFn[] = {
    {23, key(Named::kF1, kShift)},
    {24, key(Named::kF2, kShift)},
};

// Linux console: CSI [ A..E.
constexpr FinalRow kLinuxConsoleKeys[] = {
    {'A', key(Named::kF1)}, {'B', key(Named::kF2)}, {'C', key(Named::kF3)},
    {'D', key(Named::kF4)}, {'E', key(Named::kF5)},
};

// kitty's own key codes in CSI code u (keypad and cursor block).
constexpr NumberRow kKittyKeys[] = {
    {57399, text('0')},         {57400, text('1')},        {57401, text('2')},
    {57402, text('3')},         {57403, text('4')},        {57404, text('5')},
    {57405, text('6')},         {57406, text('7')},        {57407, text('8')},
    {57408, text('9')},         {57409, text('.')},        {57410, text('/')},
    {57411, text('*')},         {57412, text('-')},        {57413, text('+')},
    {57414, text('\r')},        {57415, text('=')},        {57417, key(Named::Left)},
    {57418, key(Named::Right)}, {57419, key(Named::Up)},   {57420, key(Named::Down)},
    {57421, key(Named::PgUp)},  {57422, key(Named::PgDn)}, {57423, key(Named::Home)},
    {57424, key(Named::End)},   {57425, key(Named::Ins)},  {57426, key(Named::Del)},
};

template <typename Row, std::size_t N>
const Target* findFinal(const Row (&rows)[N], char c) {
  for (const Row& r : rows) {
    if (r.final == c) return &r.target;
  }
  return nullptr;
}

template <std::size_t N>
const Target* findNumber(const NumberRow (&rows)[N], int n) {
  for (const NumberRow& r : rows) {
    if (r.number == n) return &r.target;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Keys

std::uint8_t pcCode(Named k, std::uint8_t mods) {
  for (const PcCodes& row : kPcCodes) {
    if (row.key != k) continue;
    if ((mods & kAlt) && row.alt) return row.alt;
    if ((mods & kCtrl) && row.ctrl) return row.ctrl;
    if ((mods & kShift) && row.shift) return row.shift;
    return row.plain;
  }
  return 0;
}

// The PC key of a character byte: the dedicated keys keep their own scan codes, the other
// control characters carry the scan code of their letter.
Key charKey(std::uint8_t ch) {
  switch (ch) {
    case 0x00: return {0, 3};    // ^@ arrives as an extended key, as on the PC
    case 0x08: return {8, 14};   // Backspace
    case 0x7f: return {8, 14};   // what most terminals send for Backspace
    case 0x09: return {9, 15};   // Tab
    case 0x0d: return {13, 28};  // Enter
    case 0x1b: return {27, 1};   // Esc
    case 0x1c: return {28, 43};  // ^\ .
    case 0x1d: return {29, 27};  // ^]
    case 0x1e: return {30, 7};   // ^^
    case 0x1f: return {31, 12};  // ^_
    default: break;
  }
  if (ch >= 1 && ch <= 26) return {ch, letterScan(static_cast<char>('a' + ch - 1))};
  return {ch, 0};
}

// Keys of the PC's top row and their scan codes with Alt: 1..0, '-', '=' give 120..131;
// the shifted characters share their key's code.
constexpr char kTopRow[] = "1234567890-=";
constexpr char kTopRowShifted[] = "!@#$%^&*()_+";
constexpr std::uint8_t kAltTopRow = 120;

// The other keys that type punctuation, with their scan codes.
struct PunctuationKey {
  char plain, shifted;
  std::uint8_t scan;
};
constexpr PunctuationKey kPunctuationKeys[] = {
    {'[', '{', 26},  {']', '}', 27}, {';', ':', 39}, {'\'', '"', 40}, {'`', '~', 41},
    {'\\', '|', 43}, {',', '<', 51}, {'.', '>', 52}, {'/', '?', 53},
};

// The PC's extended key for Alt + the key that types character c (which the terminal sent
// as Esc followed by c): 0 and the scan code of that key. Ctrl-Alt + letter is Alt + letter
// (Alt wins, as everywhere); Alt-Space is a blank, as on the PC. A character the PC has no
// Alt key for gives no key (scan 0).
Key altKey(std::uint8_t c) {
  switch (c) {
    case '\r': return {0, 28};   // Alt-Enter
    case '\t': return {0, 165};  // Alt-Tab
    case 0x08:
    case 0x7f: return {0, 14};  // Alt-Backspace
    case ' ': return {' ', 0};
    default: break;
  }
  if (c >= 'A' && c <= 'Z') c = static_cast<std::uint8_t>(c - 'A' + 'a');
  if (c >= 1 && c <= 26) c = static_cast<std::uint8_t>(c - 1 + 'a');
  if (c >= 'a' && c <= 'z') return {0, letterScan(static_cast<char>(c))};
  for (int i = 0; kTopRow[i] != '\0'; ++i) {
    if (c == kTopRow[i] || c == kTopRowShifted[i]) {
      return {0, static_cast<std::uint8_t>(kAltTopRow + i)};
    }
  }
  for (const PunctuationKey& k : kPunctuationKeys) {
    if (c == k.plain || c == k.shifted) return {0, k.scan};
  }
  return {0, 0};
}

// Terminal modifier parameter (1 + bits; absent = none) to SHIFT/ALT/CTRL. Meta (8, kitty 32)
// counts as Alt; Caps Lock and Num Lock (kitty 64, 128) are ignored.
std::uint8_t modifiers(int param) {
  if (param < 2) return 0;
  const int bits = param - 1;
  std::uint8_t m = 0;
  if (bits & 1) m |= kShift;
  if (bits & (2 | 8 | 32)) m |= kAlt;
  if (bits & 4) m |= kCtrl;
  return m;
}

struct Step {
  std::size_t used = 0;
  bool incomplete = false;
  bool overlong = false;
  char string = 0;  // the introducer of a control string that starts here (P ] _ ^ X)
};
constexpr Step kIncomplete{0, true, false};

// The control strings a terminal may answer with: DCS, OSC, APC, PM and SOS.
bool startsControlString(char c) {
  return c == 'P' || c == ']' || c == '_' || c == '^' || c == 'X';
}

// Up to four ';'-separated parameters of up to three ':'-separated values; -1 = absent.
struct Params {
  int v[4][3];
  int count = 0;
};

// Parses the parameter bytes of a CSI sequence; false when they are not plain numbers.
bool parseParams(std::string_view s, Params& p) {
  for (auto& field : p.v) {
    for (int& value : field) value = -1;
  }
  int field = 0;
  int sub = 0;
  p.count = s.empty() ? 0 : 1;
  for (char c : s) {
    if (c == ';') {
      ++field;
      sub = 0;
      if (field < 4) p.count = field + 1;
    } else if (c == ':') {
      ++sub;
    } else if (c >= '0' && c <= '9') {
      if (field >= 4 || sub >= 3) continue;
      int& value = p.v[field][sub];
      if (value < 0) value = 0;
      if (value < 10000000) value = value * 10 + (c - '0');
    } else {
      return false;
    }
  }
  return true;
}

// Decodes the front of a byte buffer, appending the keys it completes.
class Parser {
 public:
  Parser(std::deque<Key>& out, std::deque<TerminalReply>& replies, bool shiftFnFrom23,
         bool expecting)
      : out_(out), replies_(replies), shiftFnFrom23_(shiftFnFrom23), expecting_(expecting) {}

  // Decodes one key or sequence at the front of s (not empty). With settle, nothing is left
  // incomplete: the timeout has passed.
  Step one(std::string_view s, bool settle) {
    const auto b = static_cast<std::uint8_t>(s[0]);
    if (b == kEsc) return escape(s, settle);
    if (b >= 0x80) return utf8(s, settle);
    out_.push_back(charKey(b));
    return {1};
  }

 private:
  Step escape(std::string_view s, bool settle) {
    const std::size_t n = s.size();
    if (n == 1) {
      if (!settle) return kIncomplete;
      out_.push_back(charKey(kEsc));
      return {1};
    }
    const char b = s[1];
    // While replies to queries may come, Esc and a string introducer start a reply (which
    // the user cannot type: those Alt keys do nothing anyway).
    if (expecting_ && startsControlString(b)) return {2, false, false, b};
    if (b == '[' || b == 'O') {
      Step st = b == '[' ? csi(s, 0) : ss3(s, 0);
      if (!st.incomplete) return st;
      if (!settle) return kIncomplete;
      if (n == 2) {  // Esc followed by '[' or 'O' typed slowly
        out_.push_back(charKey(kEsc));
        out_.push_back(charKey(static_cast<std::uint8_t>(b)));
      }
      return {n};  // a sequence cut off mid-way is dropped, never typed
    }
    if (b == static_cast<char>(kEsc)) {
      // rxvt and PuTTY send Alt + key as Esc before the key's sequence.
      if (n >= 3 && (s[2] == '[' || s[2] == 'O')) {
        std::string_view inner = s.substr(1);
        Step st = s[2] == '[' ? csi(inner, kAlt) : ss3(inner, kAlt);
        if (!st.incomplete) return {st.used + 1, false, st.overlong};
        if (!settle) return kIncomplete;
      } else if (n == 2 && !settle) {
        return kIncomplete;
      }
    }
    // Esc and a character in one go is Alt + that character's key. Esc Esc stays two Escs
    // (a quick double Esc leaves two screens), and Esc before a non-ASCII character stays
    // the Esc key followed by that character.
    const auto next = static_cast<std::uint8_t>(b);
    if (next != kEsc && next < 0x80) {
      pushAlt(next);
      return {2};
    }
    out_.push_back(charKey(kEsc));
    return {1};
  }

  // s starts with ESC [.
  Step csi(std::string_view s, std::uint8_t extra) {
    const std::size_t n = s.size();
    if (n < 3) return kIncomplete;
    if (s[2] == '[') {  // Linux console F1..F5; whatever else follows "[[" goes with it
      if (n < 4) return kIncomplete;
      if (const Target* t = findFinal(kLinuxConsoleKeys, s[3])) emit(*t, extra);
      return {4};
    }
    if (s[2] == 'M') {  // X10 mouse report: three raw bytes follow
      return n < 6 ? kIncomplete : Step{6};
    }
    std::size_t i = 2;
    while (i < n && s[i] >= 0x30 && s[i] <= 0x3f) ++i;
    const std::size_t paramsEnd = i;
    const bool privateForm = s[2] >= '<' && s[2] <= '?';
    bool dollar = false;
    while (i < n && s[i] >= 0x20 && s[i] <= 0x2f) {
      if (s[i] == '$' && i == paramsEnd && !privateForm) {  // rxvt Shift-key final
        dollar = true;
        break;
      }
      ++i;
    }
    if (i == n) return n > kMaxSequence ? Step{n, false, true} : kIncomplete;
    const auto fin = static_cast<std::uint8_t>(s[i]);
    // A byte that cannot end a sequence cuts it off: drop what came before, keep that byte.
    if (!dollar && (fin < 0x40 || fin > 0x7e)) return {i};
    const Step done{i + 1};
    // Replies, mouse reports and anything with intermediates are not keys: swallowed whole,
    // the replies to queries handed on.
    if ((privateForm && s[2] != '<') || (fin == 't' && !dollar)) {
      replies_.push_back({'[', std::string(s.substr(2, i - 1))});
      return done;
    }
    if (privateForm || (!dollar && i != paramsEnd)) return done;
    Params p;
    if (!parseParams(s.substr(2, paramsEnd - 2), p)) return done;
    const int first = p.v[0][0];
    const std::uint8_t mods = modifiers(p.v[1][0]) | extra;

    if (fin == '~' || fin == '^' || fin == '@' || dollar) {
      if (fin == '~' && first == 27 && p.count >= 3) {  // xterm modifyOtherKeys
        emitCode(p.v[2][0], -1, mods);
        return done;
      }
      std::uint8_t implied = 0;
      if (dollar)
        implied = kShift;
      else if (fin == '^')
        implied = kCtrl;
      else if (fin == '@')
        implied = kCtrl | kShift;
      const Target* t = shiftFnFrom23_ ? findNumber(kTildeKeysShiftFn, first) : nullptr;
      if (!t) t = findNumber(kTildeKeys, first);
      if (t) emit(*t, t->mods | implied | mods);
      return done;
    }
    if (fin == 'u') {                   // CSI-u: code[:shifted] ; modifiers[:event] u
      if (p.v[1][1] == 3) return done;  // key release
      emitCode(first, p.v[0][1], mods);
      return done;
    }
    // Letter finals carry no key number: 1 (or nothing) before the modifier. Anything else,
    // such as a cursor position report, is not a key.
    if (first > 1) return done;
    if (const Target* t = findFinal(kCsiFinals, static_cast<char>(fin))) {
      emit(*t, t->mods | mods);
    }
    return done;
  }

  // s starts with ESC O; an optional number before the final is the modifier (old konsole).
  Step ss3(std::string_view s, std::uint8_t extra) {
    const std::size_t n = s.size();
    std::size_t i = 2;
    int number = -1;
    while (i < n && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) {
      if (s[i] == ';')
        number = -1;
      else if (number < 1000)
        number = (number < 0 ? 0 : number * 10) + (s[i] - '0');
      ++i;
    }
    if (i == n) return n > kMaxSequence ? Step{n, false, true} : kIncomplete;
    const auto fin = static_cast<std::uint8_t>(s[i]);
    if (fin < 0x40 || fin > 0x7e) return {i};
    if (const Target* t = findFinal(kSs3Finals, static_cast<char>(fin))) {
      emit(*t, t->mods | modifiers(number) | extra);
    }
    return {i + 1};
  }

  // A UTF-8 character, mapped back to the code page; malformed or unmappable input is dropped.
  Step utf8(std::string_view s, bool settle) {
    const auto b0 = static_cast<std::uint8_t>(s[0]);
    std::size_t length = 0;
    char32_t c = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      length = 2;
      c = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      length = 3;
      c = b0 & 0x0Fu;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      length = 4;
      c = b0 & 0x07u;
    } else {
      return {1};
    }
    for (std::size_t k = 1; k < length; ++k) {
      if (k >= s.size()) return settle ? Step{s.size()} : kIncomplete;
      const auto b = static_cast<std::uint8_t>(s[k]);
      if (b < 0x80 || b > 0xBF) return {k};
      if (k == 1) {  // overlong forms, surrogates and code points past U+10FFFF
        if ((b0 == 0xE0 && b < 0xA0) || (b0 == 0xED && b > 0x9F) || (b0 == 0xF0 && b < 0x90) ||
            (b0 == 0xF4 && b > 0x8F)) {
          return {1};
        }
      }
      c = (c << 6) | (b & 0x3Fu);
    }
    const int byte = unicodeToCp437(c);
    if (byte >= 0) out_.push_back({static_cast<std::uint8_t>(byte), 0});
    return {length};
  }

  void emit(const Target& t, std::uint8_t mods) {
    if (t.key != Named::None) {
      out_.push_back({0, pcCode(t.key, mods)});
      return;
    }
    if (mods & kAlt) {
      pushAlt(t.ch);
      return;
    }
    out_.push_back(charKey(t.ch));
  }

  // Alt + the key of character c, when the PC has such a key.
  void pushAlt(std::uint8_t c) {
    const Key k = altKey(c);
    if (k.ch != 0 || k.scan != 0) out_.push_back(k);
  }

  // A key given by its Unicode code point (CSI-u, modifyOtherKeys): Alt + key as the PC's Alt
  // key, Ctrl + letter as the control character; codes the PC has no key for are dropped.
  void emitCode(int code, int shifted, std::uint8_t mods) {
    if (code < 0) return;
    if (code >= 57344) {  // kitty's private-use key codes; modifier keys alone are not keys
      if (const Target* t = findNumber(kKittyKeys, code)) emit(*t, mods);
      return;
    }
    if (mods & kAlt) {
      if (code == 27)
        out_.push_back({0, 1});  // Alt-Esc
      else if (code > 0 && code < 0x80)
        pushAlt(static_cast<std::uint8_t>(code));
      return;
    }
    switch (code) {
      case 27: out_.push_back(charKey(kEsc)); return;
      case 13: out_.push_back((mods & kCtrl) ? Key{10, 28} : charKey(13)); return;
      case 9: out_.push_back((mods & kShift) ? Key{0, 15} : charKey(9)); return;
      case 8:
      case 127: out_.push_back(charKey(8)); return;
      default: break;
    }
    if (mods & kCtrl) {
      if ((code >= 'a' && code <= 'z') || (code >= '@' && code <= '_')) {
        out_.push_back(charKey(static_cast<std::uint8_t>(code & 0x1f)));
        return;
      }
      if (code == ' ' || code == '2') {
        out_.push_back(charKey(0));
        return;
      }
    }
    if (mods & kShift) {
      if (shifted > 0)
        code = shifted;
      else if (code >= 'a' && code <= 'z')
        code -= 'a' - 'A';
    }
    const int byte = unicodeToCp437(static_cast<char32_t>(code));
    if (byte >= 0) out_.push_back({static_cast<std::uint8_t>(byte), 0});
  }

  std::deque<Key>& out_;
  std::deque<TerminalReply>& replies_;
  bool shiftFnFrom23_;
  bool expecting_;
};

}  // namespace

int escDelayFromEnvironment() {
  const char* value = std::getenv("ESCDELAY");
  if (!value || !*value) return kDefaultEscDelayMs;
  char* end = nullptr;
  const long ms = std::strtol(value, &end, 10);
  if (*end != '\0' || ms < 0 || ms > 10000) return kDefaultEscDelayMs;
  return static_cast<int>(ms);
}

bool shiftFunctionKeysFrom23(const char* term) {
  if (!term) return false;
  return std::strncmp(term, "linux", 5) == 0 || std::strncmp(term, "rxvt", 4) == 0;
}

KeyDecoder::KeyDecoder(int escDelayMs, bool shiftFnFrom23)
    : escDelayMs_(escDelayMs < 0 ? 0 : escDelayMs), shiftFnFrom23_(shiftFnFrom23) {}

void KeyDecoder::feed(std::string_view bytes, std::int64_t nowMs) {
  if (bytes.empty()) return;
  pending_.append(bytes);
  lastByteMs_ = nowMs;
  decode(false, nowMs);
}

void KeyDecoder::expectReplies(std::int64_t untilMs) { replyUntilMs_ = untilMs; }

bool KeyDecoder::expectingReplies(std::int64_t nowMs) const { return nowMs < replyUntilMs_; }

int KeyDecoder::delayMs(std::int64_t nowMs) const {
  if (inString_ || expectingReplies(nowMs))
    return escDelayMs_ > kReplyGapMs ? escDelayMs_ : kReplyGapMs;
  return escDelayMs_;
}

void KeyDecoder::timeout(std::int64_t nowMs) {
  if (pending() && nowMs - lastByteMs_ >= delayMs(nowMs)) decode(true, nowMs);
}

int KeyDecoder::msUntilTimeout(std::int64_t nowMs) const {
  if (!pending()) return -1;
  const std::int64_t left = lastByteMs_ + delayMs(nowMs) - nowMs;
  return left <= 0 ? 0 : static_cast<int>(left);
}

Key KeyDecoder::nextKey() {
  Key k = keys_.front();
  keys_.pop_front();
  return k;
}

TerminalReply KeyDecoder::nextReply() {
  TerminalReply r = std::move(replies_.front());
  replies_.pop_front();
  return r;
}

// Takes the bytes of an open control string from the front of `s` up to its end: ST (Esc \)
// or BEL ends it and hands it on as a reply; CAN or SUB cancels it, and so does an Esc that
// starts anything else (that Esc is left for the keys). Returns the bytes used; the string
// stays open when they run out first.
std::size_t KeyDecoder::takeString(std::string_view s) {
  std::size_t i = 0;
  for (; i < s.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(s[i]);
    if (b == kEsc) {
      if (i + 1 == s.size()) return i;  // the end may be an ST cut in two: wait
      if (s[i + 1] == '\\') {
        closeString(true);
        return i + 2;
      }
      closeString(false);
      return i;
    }
    if (b == 0x07 || b == 0x18 || b == 0x1a) {
      closeString(b == 0x07);
      return i + 1;
    }
    if (stringBody_.size() < kMaxReply)
      stringBody_ += s[i];
    else
      stringOverflow_ = true;
  }
  return i;
}

void KeyDecoder::closeString(bool complete) {
  if (complete && !stringOverflow_) replies_.push_back({stringKind_, std::move(stringBody_)});
  inString_ = false;
  stringBody_.clear();
  stringOverflow_ = false;
}

void KeyDecoder::decode(bool settle, std::int64_t nowMs) {
  const std::size_t repliesBefore = replies_.size();
  Parser parser(keys_, replies_, shiftFnFrom23_, expectingReplies(nowMs));
  std::size_t pos = 0;
  while (pos < pending_.size()) {
    if (inString_) {
      const std::size_t used = takeString(std::string_view(pending_).substr(pos));
      pos += used;
      if (inString_) break;  // waits for the rest
      continue;
    }
    if (skipping_) {
      const auto b = static_cast<std::uint8_t>(pending_[pos]);
      if (b >= 0x20 && b <= 0x3f) {
        ++pos;
        continue;
      }
      skipping_ = false;
      if (b >= 0x40 && b <= 0x7e) ++pos;
      continue;
    }
    const Step step = parser.one(std::string_view(pending_).substr(pos), settle);
    if (step.incomplete) break;
    pos += step.used;
    if (step.overlong) skipping_ = true;
    if (step.string) {
      inString_ = true;
      stringKind_ = step.string;
    }
  }
  pending_.erase(0, pos);
  // The timeout has passed in the middle of a string: it is not coming back whole.
  if (settle && inString_) {
    closeString(false);
    pending_.clear();
  }
  // Terminals answer in order, and the device attributes are asked last: once they are in,
  // no other reply is on its way.
  for (std::size_t i = repliesBefore; i < replies_.size(); ++i) {
    const std::string& text = replies_[i].text;
    if (replies_[i].kind == '[' && !text.empty() && text[0] == '?' && text.back() == 'c') {
      replyUntilMs_ = 0;
    }
  }
}

}  // namespace vexa::platform
