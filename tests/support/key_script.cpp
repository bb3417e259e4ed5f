// Parsing key scripts.
#include "tests/support/key_script.h"

#include <stdexcept>
#include <string>

#include "platform/headless_device.h"
#include "platform/keys.h"

namespace vexa::testing {
namespace {

using platform::Key;
namespace scan = platform::scan;

// Turns a script such as "ab{Down*3}{Enter}" into the list of keys a test feeds to the console.
// Plain characters become keys directly, while a braced name is looked up first as a control key
// like ^T, then in the name table, then as a function key. A name that fits none of these, or a
// brace left open, throws std::invalid_argument, so a mistyped script fails instead of losing
// keys.
struct NamedKey {
  std::string_view name;
  Key key;
};

// Each key is its character followed by its scan code; character 0 marks keys that type nothing.
// Names must match exactly, including case.
constexpr NamedKey kNamedKeys[] = {
    {"Esc", {27, 1}},
    {"Enter", {13, 28}},
    {"Tab", {9, 15}},
    {"BS", {8, 14}},
    {"Space", {' ', 57}},
    {"Home", {0, scan::Home}},
    {"End", {0, scan::End}},
    {"Up", {0, scan::Up}},
    {"Down", {0, scan::Down}},
    {"Left", {0, scan::Left}},
    {"Right", {0, scan::Right}},
    {"PgUp", {0, scan::PgUp}},
    {"PgDn", {0, scan::PgDn}},
    {"Ins", {0, scan::Ins}},
    {"Del", {0, scan::Del}},
    {"Ctrl-Left", {0, scan::CtrlLeft}},
    {"Ctrl-Right", {0, scan::CtrlRight}},
    {"Ctrl-Home", {0, scan::CtrlHome}},
    {"Ctrl-End", {0, scan::CtrlEnd}},
    {"Ctrl-PgUp", {0, scan::CtrlPgUp}},
    {"Ctrl-PgDn", {0, scan::CtrlPgDn}},
    {"Wait", platform::kKeyPause},
};

// F-keys with an optional modifier: "F3", "Shift-F3", "Ctrl-F3", "Alt-F3".
bool functionKey(std::string_view name, Key& key) {
  struct Prefix {
    std::string_view text;
    std::uint8_t first;
  };
  constexpr Prefix kPrefixes[] = {{"Shift-F", scan::ShiftF1},
                                  {"Ctrl-F", scan::CtrlF1},
                                  {"Alt-F", scan::AltF1},
                                  {"F", scan::kF1}};
  for (const Prefix& p : kPrefixes) {
    // substr stops at the end of the name, so a name shorter than the prefix just compares
    // unequal.
    if (name.substr(0, p.text.size()) != p.text) continue;
    const std::string digits(name.substr(p.text.size()));
    // Keeps "F" and "Fx" away from stoi; returning false lets namedKey report the unknown name
    // itself.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    const int n = std::stoi(digits);
    if (n < 1 || n > 10) return false;
    // The ten keys of a group have consecutive scan codes, so F3 is the group's first code plus 2.
    key = {0, static_cast<std::uint8_t>(p.first + n - 1)};
    return true;
  }
  return false;
}

Key namedKey(std::string_view name) {
  if (name.size() == 2 && name[0] == '^' && name[1] >= '@' && name[1] <= '_') {
    const char letter = name[1];
    // '@' is 64, so ^T gives 84 - 64 = 20.
    const auto ch = static_cast<std::uint8_t>(letter - '@');
    const char lower = static_cast<char>(letter - 'A' + 'a');
    return {ch, platform::letterScan(lower)};
  }
  for (const NamedKey& k : kNamedKeys)
    if (k.name == name) return k.key;
  Key key;
  if (functionKey(name, key)) return key;
  throw std::invalid_argument("unknown key name in script: {" + std::string(name) + "}");
}

}  // namespace

std::vector<Key> keys(std::string_view script) {
  std::vector<Key> out;
  for (std::size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    if (c != '{') {
      // Scan code 0, unlike the named keys, so a comparison that includes the scan code can tell
      // {Space} from a typed blank.
      out.push_back({static_cast<std::uint8_t>(c), 0});
      continue;
    }
    // A doubled brace types one '{'; the extra step skips the second.
    if (i + 1 < script.size() && script[i + 1] == '{') {
      out.push_back({'{', 0});
      ++i;
      continue;
    }
    const std::size_t close = script.find('}', i + 1);
    if (close == std::string_view::npos) throw std::invalid_argument("unclosed '{' in key script");
    std::string_view name = script.substr(i + 1, close - i - 1);
    int repeat = 1;
    // "{Down*3}" gives three Down keys and a count of 0 gives none. A star in first place is not a
    // repeat mark.
    if (const std::size_t star = name.rfind('*'); star != std::string_view::npos && star > 0) {
      repeat = std::stoi(std::string(name.substr(star + 1)));
      name = name.substr(0, star);
    }
    const Key key = namedKey(name);
    for (int n = 0; n < repeat; ++n) out.push_back(key);
    // Stops on the closing brace, which the loop's own step then passes.
    i = close;
  }
  return out;
}

}  // namespace vexa::testing
