// Choosing how the terminal scrolls from its description and VEXA_SCROLL.
#include "platform/terminal_scrolling.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vexa::platform {
namespace {

// In terminfo's parameter language %i adds one to the first two parameters, so rows 0 and 24 come
// out as "\x1b[1;25r".
constexpr const char* kCsr = "\x1b[%i%p1%d;%p2%dr";

TerminalDescription describe(std::vector<std::pair<int, std::string>> strings) {
  TerminalDescription d;
  // Every index passed in must be below 150, as the assignment below has no bounds check. Entries
  // not listed keep their default value, which stands for a capability the terminal lacks.
  d.strings.resize(150);
  for (auto& [index, text] : strings) d.strings[static_cast<std::size_t>(index)] = text;
  return d;
}

TEST(TerminalScrolling, ChoiceFromTheDescription) {
  const std::pair<int, std::string> csr{terminfo::kChangeScrollRegion, kCsr};
  // The count is the only parameter: for 3 lines this gives "\x1b[3S", and rin gives "\x1b[3T" for
  // the other direction.
  const std::pair<int, std::string> indn{terminfo::kParmIndex, "\x1b[%p1%dS"};
  const std::pair<int, std::string> rin{terminfo::kParmReverseIndex, "\x1b[%p1%dT"};
  const std::pair<int, std::string> dl{terminfo::kParmDeleteLine, "\x1b[%p1%dM"};
  const std::pair<int, std::string> il{terminfo::kParmInsertLine, "\x1b[%p1%dL"};
  struct Case {
    const char* name;
    const char* forced;
    TerminalDescription description;
    ScrollForm form;
  };
  // A form needs the scroll region and both directions of one pair: indn with il is not enough.
  // Where both pairs are present, Index wins over InsertDelete.
  const Case cases[] = {
      {"xterm, tmux", nullptr, describe({csr, indn, rin, dl, il}), ScrollForm::Index},
      {"Linux console: no scroll by n", nullptr, describe({csr, dl, il}), ScrollForm::InsertDelete},
      {"only one direction of each", nullptr, describe({csr, indn, il}), ScrollForm::None},
      {"region only (vt100)", nullptr, describe({csr}), ScrollForm::None},
      {"no region (ansi)", nullptr, describe({indn, rin, dl, il}), ScrollForm::None},
      {"a region of another form", nullptr,
       describe({{terminfo::kChangeScrollRegion, "\x1b[%p1%d;%p2%dr"}, indn, rin}),
       ScrollForm::None},
      {"VEXA_SCROLL=off", "off", describe({csr, indn, rin}), ScrollForm::None},
      {"other VEXA_SCROLL values are ignored", "yes", describe({csr, indn, rin}),
       ScrollForm::Index},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A null `forced` leaves the choice to the description alone.
    EXPECT_EQ(chooseScrolling(c.forced, &c.description), c.form);
  }
  EXPECT_EQ(chooseScrolling(nullptr, nullptr), ScrollForm::None);  // no description
}

}  // namespace
}  // namespace vexa::platform
