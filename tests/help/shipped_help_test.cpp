// The help files the build ships: vexa's own help (the page each screen's context lands on,
// links that lead somewhere, every page reachable, the command prompt and a command offered,
// pages inside their windows) and the demo for helpshow with the tour its slide show plays.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "help/context_help.h"
#include "help/help_file.h"
#include "help/page_render.h"
#include "help/slide_show.h"
#include "tools/helpc/help_source.h"

namespace vexa::help {
namespace {

HelpFile opened(const char* path) {
  HelpFile file;
  EXPECT_EQ(openHelpFile(path, file), OpenResult::Opened) << path;
  return file;
}

Page pageOf(HelpFile& file, int k) {
  Page page;
  EXPECT_TRUE(readPage(file, k, page)) << "page " << k;
  return page;
}

std::string titleOf(HelpFile& file, int k) {
  return std::string(shownTitle(pageOf(file, k).title));
}

// The page a link to (category, value) of a page in category `own` opens; value 0 is the page
// last shown there, taken as remembered.
int targetPage(const HelpFile& file, const LinkTarget& target, int own) {
  const int category = target.category == 0 ? own : target.category;
  if (target.value == 0) return file.rememberedPage[static_cast<std::size_t>(category - 1)];
  return categoryPages(file, category).first + target.value - 1;
}

// Every link of every page: an action the viewer knows, or a page that exists. Returns the
// faults as text, one for each link.
std::vector<std::string> linkFaults(HelpFile& file) {
  const std::set<int> actions = {
      action::kBack,        action::kCommandWaitNext, action::kCommandNext,
      action::kCommandWait, action::kCommand,         action::kPrompt,
      action::kPrintAll,    action::kPrintCategory,   action::kPrintPage};
  std::vector<std::string> faults;
  for (int k = 1; k <= file.pageCount; ++k) {
    const Page page = pageOf(file, k);
    for (const std::size_t at : page.links) {
      const LinkText link = linkText(page.body, at);
      const std::string where = titleOf(file, k) + ": link '" + link.visible() + "'";
      const LinkTarget& t = link.target;
      if (link.visible().empty()) faults.push_back(where + " shows no text");
      if (t.category == code::kAction) {
        if (actions.count(t.value) == 0) faults.push_back(where + " has an unknown action");
        continue;
      }
      const int category = t.category == 0 ? categoryOfPage(file, k) : t.category;
      if (category > file.categoryCount) {
        faults.push_back(where + " leads to no category");
        continue;
      }
      const PageRange range = categoryPages(file, category);
      if (t.value != 0 && range.first + t.value - 1 > range.last)
        faults.push_back(where + " leads beyond its category");
    }
  }
  return faults;
}

// The pages that cannot be reached from page 1 by links, PgUp and PgDn.
std::vector<int> unreachablePages(HelpFile& file) {
  std::vector<bool> seen(static_cast<std::size_t>(file.pageCount + 1), false);
  std::vector<int> todo = {1};
  while (!todo.empty()) {
    const int k = todo.back();
    todo.pop_back();
    if (seen[static_cast<std::size_t>(k)]) continue;
    seen[static_cast<std::size_t>(k)] = true;
    const int category = categoryOfPage(file, k);
    const PageRange range = categoryPages(file, category);
    if (k > range.first) todo.push_back(k - 1);
    if (k < range.last) todo.push_back(k + 1);
    const Page page = pageOf(file, k);
    for (const std::size_t at : page.links) {
      const LinkTarget t = linkText(page.body, at).target;
      if (t.category != code::kAction) todo.push_back(targetPage(file, t, category));
    }
  }
  std::vector<int> missed;
  for (int k = 1; k <= file.pageCount; ++k)
    if (!seen[static_cast<std::size_t>(k)]) missed.push_back(k);
  return missed;
}

std::string sourceText(const char* path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.is_open()) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The compiler's errors and warnings on a source: text beyond a window, a page without a show
// point.
std::vector<std::string> compilerMessages(const char* path) {
  std::vector<std::string> out;
  for (const helpc::Diagnostic& d : helpc::compileHelpSource(sourceText(path)).diagnostics)
    out.push_back(helpc::formatDiagnostic(path, d));
  return out;
}

// Each page drawn as the viewer draws it: it reaches a show point, and each link lies whole
// inside the window.
void expectPagesDrawWhole(HelpFile& file) {
  PageLook look;
  look.window = file.defaultWindow;
  for (int k = 1; k <= file.pageCount; ++k) {
    const Page page = pageOf(file, k);
    applyTrailer(page.trailer, true, look);
    WorkBuffer buffer;
    PageDrawing drawing(page, look, true, 1, buffer);
    int delay = 0;
    EXPECT_TRUE(drawing.drawToShowPoint(delay)) << titleOf(file, k);
    while (drawing.drawToShowPoint(delay)) {
    }
    for (const LinkPlace& place : drawing.links()) {
      EXPECT_GE(place.line, 1) << titleOf(file, k);
      EXPECT_LE(place.line, buffer.height) << titleOf(file, k);
      EXPECT_LE(place.column + place.length - 1, buffer.width) << titleOf(file, k);
    }
  }
}

// ---- vexa's help ----

TEST(VexaHelp, EachContextLandsOnItsScreensPage) {
  HelpFile file = opened(VEXA_HELP_FILE);
  EXPECT_GE(file.categoryCount, kContextGraphMenu);
  struct Case {
    int context;
    int category;  // the category shown: context 0 keeps the current one, 1 on a file just opened
    const char* title;
  };
  const Case cases[] = {
      {kContextMain, 1, " Vexa: the main screen "},
      {kContextDataEditor, 12, " The data editor (^D) "},
      {kContextConstants, 33, " The constants screen (?) "},
      {kContextGraphMenu, 63, " The graph menu (^G) "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.context);
    EXPECT_EQ(c.context == kContextMain ? 1 : c.context, c.category);
    const int page = file.rememberedPage[static_cast<std::size_t>(c.category - 1)];
    EXPECT_EQ(page, categoryPages(file, c.category).first);
    EXPECT_EQ(titleOf(file, page), c.title);
  }
}

TEST(VexaHelp, EveryLinkLeadsSomewhereAndEveryPageIsReached) {
  HelpFile file = opened(VEXA_HELP_FILE);
  EXPECT_EQ(linkFaults(file), std::vector<std::string>{});
  EXPECT_EQ(unreachablePages(file), std::vector<int>{});
}

TEST(VexaHelp, OffersTheCommandPromptAndACommand) {
  HelpFile file = opened(VEXA_HELP_FILE);
  int prompts = 0;
  std::map<std::string, std::string> commands;  // label -> command
  for (int k = 1; k <= file.pageCount; ++k) {
    const Page page = pageOf(file, k);
    for (const std::size_t at : page.links) {
      const LinkText link = linkText(page.body, at);
      if (link.target.category != code::kAction) continue;
      if (link.target.value == action::kPrompt) ++prompts;
      if (isCommandLink(link.target)) commands[link.visible()] = link.command;
    }
  }
  EXPECT_GE(prompts, 1);
  EXPECT_EQ(commands["List the data files here"], "ls -l *.fit");
}

TEST(VexaHelp, PagesStayInsideTheirWindows) {
  EXPECT_EQ(compilerMessages(VEXA_HELP_SOURCE), std::vector<std::string>{});
  HelpFile file = opened(VEXA_HELP_FILE);
  expectPagesDrawWhole(file);
}

// ---- The demo for helpshow ----

TEST(DemoHelp, LinksPagesAndWindows) {
  EXPECT_EQ(compilerMessages(DEMO_HELP_SOURCE), std::vector<std::string>{});
  HelpFile file = opened(DEMO_HELP_FILE);
  EXPECT_EQ(linkFaults(file), std::vector<std::string>{});
  EXPECT_EQ(unreachablePages(file), std::vector<int>{});
  expectPagesDrawWhole(file);
}

std::vector<SlideStep> slideSteps() {
  SlideShowReader reader;
  EXPECT_TRUE(reader.open(SLIDE_SHOW_FILE));
  reader.skipLine();
  std::vector<SlideStep> steps;
  for (SlideStep step; reader.nextStep(step);) steps.push_back(step);
  return steps;
}

TEST(DemoSlideShow, ReadsAsTheToursSteps) {
  struct Step {
    int delay, action;
  };
  // Hundredths of a second to show a page, then what the next step does.
  const Step expected[] = {
      {250, 9},               // the welcome page, then the next page: the contents
      {150, 7},  {80, 6},     // the next link, and back to the first
      {100, 1},               // follow it: "1. Type a function"
      {300, 9},  {350, 350},  // the next page; a line of one number repeats the step before
      {200, 7},  {80, 6},     // "3. Solving": next link, previous link
      {100, 1},  {250, 12},   // follow the overlay link and come back
      {150, 9},  {350, 350},  // on to "4. Graphs" and "5. Files and help"
      {350, 8},               // the previous page
      {150, 13},              // the first category: the contents as left
      {150, 3},  {80, 6},    {80, 7},  // the last link, the one before, and the last again
      {100, 1},                        // follow it: "The end"
      {300, 14},                       // end the show, with the screen restored
  };
  const std::vector<SlideStep> steps = slideSteps();
  ASSERT_EQ(steps.size(), std::size(expected));  // the extra last line is not run
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].delay, expected[i].delay) << "step " << i + 1;
    EXPECT_EQ(steps[i].action, expected[i].action) << "step " << i + 1;
  }
}

// The viewer's moves that the tour uses, on a help file: category, page, selected links,
// remembered pages and history.
class TourModel {
 public:
  explicit TourModel(HelpFile& file) : file_(file), page_(file.categoryFirstPage[0]) {}

  std::string shownTitle() { return titleOf(file_, page_); }

  // Applies the keys of a slide-show action.
  void apply(int action) {
    const PageRange range = categoryPages(file_, category_);
    const int links = static_cast<int>(pageOf(file_, page_).links.size());
    int& link = selected(page_);
    switch (action) {
      case 1: follow(); break;
      case 2: link = 1; break;
      case 3: link = links; break;
      case 6: link = link > 1 ? link - 1 : link; break;
      case 7: link = link < links ? link + 1 : link; break;
      case 8: page_ = page_ > range.first ? page_ - 1 : page_; break;
      case 9: page_ = page_ < range.last ? page_ + 1 : page_; break;
      case 12: back(); break;
      case 13:
        if (category_ != 1) go(1, file_.rememberedPage[0]);
        break;
      default: ADD_FAILURE() << "the model has no action " << action;
    }
    file_.rememberedPage[static_cast<std::size_t>(category_ - 1)] = page_;
  }

 private:
  int& selected(int page) { return selected_.try_emplace(page, 1).first->second; }

  void go(int category, int page) {
    history_.push_back({category_, page_, selected(page_)});
    category_ = category;
    page_ = page;
  }

  void follow() {
    const Page page = pageOf(file_, page_);
    ASSERT_FALSE(page.links.empty()) << shownTitle();
    const LinkTarget t =
        linkText(page.body, page.links[static_cast<std::size_t>(selected(page_) - 1)]).target;
    if (t.category == code::kAction) {
      ASSERT_EQ(t.value, action::kBack) << shownTitle();
      back();
      return;
    }
    const int category = t.category == 0 ? category_ : t.category;
    const int target = targetPage(file_, t, category_);
    if (target != page_) go(category, target);
  }

  void back() {
    ASSERT_FALSE(history_.empty()) << shownTitle();
    const Entry e = history_.back();
    history_.pop_back();
    category_ = e.category;
    page_ = e.page;
    selected(page_) = e.link;
  }

  struct Entry {
    int category, page, link;
  };
  HelpFile& file_;
  int category_ = 1;
  int page_;
  std::map<int, int> selected_;
  std::vector<Entry> history_;
};

TEST(DemoSlideShow, PlaysTheTourMeant) {
  HelpFile file = opened(DEMO_HELP_FILE);
  TourModel tour(file);
  std::vector<std::string> shown;
  int keys = 0;  // the action whose keys the next step applies; 0 for none
  for (const SlideStep& step : slideSteps()) {
    if (keys != 0) tour.apply(keys);
    shown.push_back(tour.shownTitle());
    if (step.action == 14 || step.action == 15) break;
    if (step.action >= 1 && step.action <= 13) keys = step.action;  // others: the same again
  }
  EXPECT_EQ(shown, (std::vector<std::string>{
                       " Welcome ", " Contents ", " Contents ", " Contents ",
                       " 1. Type a function ", " 2. Constants and data ", " 3. Solving ",
                       " 3. Solving ", " 3. Solving ", " Five types of fit ", " 3. Solving ",
                       " 4. Graphs ", " 5. Files and help ", " 4. Graphs ", " Contents ",
                       " Contents ", " Contents ", " Contents ", " The end "}));
}

}  // namespace
}  // namespace vexa::help
