// Finding the graphics form: VEXA_GRAPHICS, the queries for each kind of terminal, and the
// decision from the replies of real terminals, from the hints, or from nothing.
#include "platform/graphics_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/environment.h"

namespace vexa::platform {
namespace {

using testing::Environment;

// The tests take a probe through its whole course: a setting is parsed into a choice, the
// environment gives the hints, and both build a GraphicsProbe. The probe says which queries to
// send, takes the replies one at a time, and then gives the form and the cell size in pixels. A
// forced form outranks the replies, and the replies outrank the terminal's name. No terminal is
// involved: the replies are written out as the kind and text that the key decoder would hand over.
TEST(GraphicsProbe, ParsesTheSetting) {
  struct Case {
    const char* value;
    bool forced;
    GraphicsForm form;
    PictureFile file;
    const char* path;
  };
  // A form word alone sets forced; a file alone leaves it false, so the terminal is still asked.
  // The path is all that follows the colon, commas included: "sixel,png:out,1.png" gives Sixel and
  // the path "out,1.png". A file kind with an empty path counts as no file, but a form before it
  // still holds, as in "text,svg:".
  const Case cases[] = {
      {nullptr, false, GraphicsForm::Text, PictureFile::None, ""},
      {"", false, GraphicsForm::Text, PictureFile::None, ""},
      {"kitty", true, GraphicsForm::Kitty, PictureFile::None, ""},
      {"sixel", true, GraphicsForm::Sixel, PictureFile::None, ""},
      {"text", true, GraphicsForm::Text, PictureFile::None, ""},
      {"png:/tmp/graph.png", false, GraphicsForm::Text, PictureFile::Png, "/tmp/graph.png"},
      {"sixel,png:out,1.png", true, GraphicsForm::Sixel, PictureFile::Png, "out,1.png"},
      {"blocks", false, GraphicsForm::Text, PictureFile::None, ""},  // not a form: found out
      {"png:", false, GraphicsForm::Text, PictureFile::None, ""},
      {"svg:/tmp/graph.svg", false, GraphicsForm::Text, PictureFile::Svg, "/tmp/graph.svg"},
      {"kitty,pdf:a,b.pdf", true, GraphicsForm::Kitty, PictureFile::Pdf, "a,b.pdf"},
      {"text,svg:", true, GraphicsForm::Text, PictureFile::None, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    const GraphicsChoice choice = parseGraphicsChoice(c.value);
    EXPECT_EQ(choice.forced, c.forced);
    EXPECT_EQ(choice.form, c.form);
    EXPECT_EQ(choice.file, c.file);
    EXPECT_EQ(choice.filePath, c.path);
  }
}

TEST(GraphicsProbe, HintsFromTheEnvironment) {
  Environment env;
  // The test run may itself be inside tmux or screen, so all the variables that could hint at it
  // are set or cleared first.
  env.set("TERM", "xterm-256color");
  env.set("TERM_PROGRAM", nullptr);
  env.set("TMUX", nullptr);
  env.set("STY", nullptr);
  EXPECT_FALSE(hintsFromEnvironment().multiplexer);
  env.set("TMUX", "/tmp/tmux-0/default,1,0");
  EXPECT_TRUE(hintsFromEnvironment().multiplexer);
  // Each sign is taken back before the next is set, so every EXPECT_TRUE rests on one sign alone:
  // TMUX, then TERM, then TERM_PROGRAM.
  env.set("TMUX", nullptr);
  env.set("TERM", "screen.xterm-256color");
  EXPECT_TRUE(hintsFromEnvironment().multiplexer);
  env.set("TERM", "xterm-256color");
  env.set("TERM_PROGRAM", "tmux");
  EXPECT_TRUE(hintsFromEnvironment().multiplexer);
  EXPECT_EQ(hintsFromEnvironment().term, "xterm-256color");
}

// A probe of a terminal given by its hints, fed replies.
GraphicsForm decide(const TerminalHints& hints, const std::vector<TerminalReply>& replies,
                    const GraphicsChoice& choice = {}) {
  // The form is read without asking answered() first, so an empty list of replies shows what the
  // hints alone decide.
  GraphicsProbe probe(choice, hints);
  for (const TerminalReply& r : replies) probe.take(r);
  return probe.form();
}

TEST(GraphicsProbe, QueriesForEachKindOfTerminal) {
  // The order matters: the device attributes reply is what makes answered() true, so the other
  // questions have to go out ahead of it.
  const std::string kitty = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
  const std::string rest = "\x1b[16t\x1b[14t\x1b[c";  // the device attributes last
  EXPECT_EQ(GraphicsProbe({}, {"xterm-256color", "", false}).queries(), kitty + rest);
  // Inside a multiplexer never the kitty query (tmux makes it the window title).
  EXPECT_EQ(GraphicsProbe({}, {"tmux-256color", "tmux", true}).queries(), rest);
  // A forced pixel form still asks the cell size.
  EXPECT_EQ(GraphicsProbe(parseGraphicsChoice("sixel"), {"xterm", "", false}).queries(), rest);
  // Nothing to ask.
  for (const char* term : {"linux", "dumb", ""}) {
    SCOPED_TRACE(term);
    // With no query to send, no reply can come. The probe must count as answered from the start,
    // or a caller waiting for answered() would wait in vain.
    const GraphicsProbe probe({}, {term, "", false});
    EXPECT_EQ(probe.queries(), "");
    EXPECT_TRUE(probe.answered());
    EXPECT_EQ(probe.form(), GraphicsForm::Text);
  }
  // Text needs neither a form nor a cell size, so even a capable terminal is not asked.
  EXPECT_EQ(GraphicsProbe(parseGraphicsChoice("text"), {"xterm", "", false}).queries(), "");
}

TEST(GraphicsProbe, DecidesFromRealReplies) {
  const TerminalHints xterm{"xterm-256color", "", false};
  const TerminalHints tmux{"tmux-256color", "tmux", true};
  struct Case {
    const char* name;
    TerminalHints hints;
    std::vector<TerminalReply> replies;
    GraphicsForm form;
  };
  // In the device attributes the first number is the terminal's class and the later ones are its
  // features; a 4 among the features means sixel. So "?62;4;22c" gives Sixel while "?4;6c" does
  // not. The name in the hints counts only when no reply settles the matter: xterm-kitty with no
  // answer is Kitty, but with "?62;c" and no kitty OK it is Text.
  const Case cases[] = {
      {"kitty 0.26.5",
       xterm,
       {{'_', "Gi=31;OK"}, {'[', "4;600;792t"}, {'[', "6;20;9t"}, {'[', "?62;c"}},
       GraphicsForm::Kitty},
      {"xterm 379 as a VT340", xterm, {{'[', "?63;1;2;4;6;9;15;16;22;28c"}}, GraphicsForm::Sixel},
      {"tmux 3.3a", tmux, {{'[', "?1;2c"}}, GraphicsForm::Text},
      {"tmux built with sixel", tmux, {{'[', "?62;4;22c"}}, GraphicsForm::Sixel},
      {"a terminal refusing the kitty image",
       xterm,
       {{'_', "Gi=31;ENOTSUPPORTED:no"}, {'[', "?62;c"}},
       GraphicsForm::Text},
      {"class 4 is not sixel", xterm, {{'[', "?4;6c"}}, GraphicsForm::Text},
      {"no answer", xterm, {}, GraphicsForm::Text},
      {"kitty by name, no answer in time", {"xterm-kitty", "", false}, {}, GraphicsForm::Kitty},
      {"WezTerm by name", {"xterm-256color", "WezTerm", false}, {}, GraphicsForm::Kitty},
      {"foot by name", {"foot", "", false}, {}, GraphicsForm::Sixel},
      {"the answer wins over the name",
       {"xterm-kitty", "", false},
       {{'[', "?62;c"}},
       GraphicsForm::Text},
      {"kitty's answer before a late device attributes reply",
       xterm,
       {{'_', "Gi=31;OK"}},
       GraphicsForm::Kitty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decide(c.hints, c.replies), c.form);
  }
  // A forced form wins over every answer.
  EXPECT_EQ(decide(xterm, {{'_', "Gi=31;OK"}, {'[', "?62;c"}}, parseGraphicsChoice("text")),
            GraphicsForm::Text);
  // Forcing kitty works even inside a multiplexer, where the kitty query is never sent.
  EXPECT_EQ(decide(tmux, {{'[', "?1;2c"}}, parseGraphicsChoice("kitty")), GraphicsForm::Kitty);
}

TEST(GraphicsProbe, AnsweredOnceTheDeviceAttributesAreIn) {
  GraphicsProbe probe({}, {"xterm", "", false});
  EXPECT_FALSE(probe.answered());
  // The kitty answer settles the form but not the wait, since the cell size and the device
  // attributes are still due.
  probe.take({'_', "Gi=31;OK"});
  EXPECT_FALSE(probe.answered());
  probe.take({'[', ">19;379;0c"});  // secondary attributes are not the end
  EXPECT_FALSE(probe.answered());
  probe.take({'[', "?62;c"});
  EXPECT_TRUE(probe.answered());
}

TEST(GraphicsProbe, CellSizeFromEitherReply) {
  int w = -1;
  int h = -1;
  GraphicsProbe cell({}, {"xterm", "", false});
  // The reply gives the height before the width: "6;20;9t" is a cell 20 pixels high and 9 wide.
  cell.take({'[', "6;20;9t"});
  cell.cellPixels(88, 30, w, h);
  EXPECT_EQ(w, 9);
  EXPECT_EQ(h, 20);
  GraphicsProbe window({}, {"xterm", "", false});
  // This reply is the whole window, again height first, so it is divided by the columns and rows
  // passed in: 792 / 88 = 9 and 600 / 30 = 20.
  window.take({'[', "4;600;792t"});
  window.cellPixels(88, 30, w, h);
  EXPECT_EQ(w, 9);
  EXPECT_EQ(h, 20);
  GraphicsProbe none({}, {"xterm", "", false});
  none.take({'[', "8;30;88t"});  // the size in cells says nothing about pixels
  // w and h still hold 9 and 20 from the window case, so the zeros below prove that cellPixels
  // writes them when the size is unknown.
  none.cellPixels(88, 30, w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

}  // namespace
}  // namespace vexa::platform
