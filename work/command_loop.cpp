// The command loop and the key table of the main screen.
#include "work/command_loop.h"

#include <cstdint>

#include "help/context_help.h"
#include "platform/keys.h"
#include "screen/console.h"
#include "work/constants_screen.h"
#include "work/data_editor.h"
#include "work/evaluation_table.h"
#include "work/file_commands.h"
#include "work/function_editor.h"
#include "work/graph_command.h"
#include "work/main_screen.h"
#include "work/polish_command.h"
#include "work/search_settings.h"
#include "work/settings_commands.h"
#include "work/solution_list.h"
#include "work/solve_command.h"

namespace vexa::work {

namespace key = platform::key;
using platform::ctrl;
using platform::Key;

namespace {

// ^F: reads the character to find unless the last find is being repeated, then searches.
void findCommand(EditPos& pos) {
  // The loop turns a second press of the found character into ^F with findRepeat still set, so the
  // search goes on without reading another key.
  if (!mainScreen.findRepeat) {
    mainScreen.findChar = static_cast<char>(screen::readKey().ch);
    mainScreen.findRepeat = true;
  }
  findChar(pos, mainScreen.findChar);
}

// One row of the key table.
struct KeyCommand {
  Key key;
  void (*run)(EditPos&);
};

// Searched from the top, after dispatch() has dealt with ^Q and typed characters, so a printable
// key such as '?' gets here only when isFunctionChar refuses it.
constexpr KeyCommand kKeyTable[] = {
    {key::F1, [](EditPos&) { help::contextHelp(help::kContextMain); }},
    {key::F2, [](EditPos&) { polishCommand(); }},
    {key::Up, moveUp},
    {key::Down, moveDown},
    {key::Left, moveLeft},
    {key::Right, moveRight},
    {key::Home, moveHome},
    {key::End, moveEnd},
    {key::Ins, [](EditPos&) { toggleInsert(); }},
    {key::Del, deleteChar},
    {ctrl('A'), [](EditPos&) { changeNumberFormat(); }},
    {ctrl('B'), moveLineStart},
    {ctrl('D'), [](EditPos&) { dataEditor(); }},
    {ctrl('E'), moveLineEnd},
    {ctrl('F'), findCommand},
    {ctrl('G'), [](EditPos&) { graphCommand(); }},
    {ctrl('H'), backspace},
    {ctrl('I'), [](EditPos&) { toggleInsert(); }},
    {ctrl('J'), compressRest},
    {ctrl('K'), [](EditPos&) { chooseOutputFile(); }},
    {ctrl('L'), [](EditPos&) { listSolution(); }},
    {ctrl('M'), splitLine},
    {ctrl('N'), [](EditPos&) { solveCommand(); }},
    {ctrl('O'), [](EditPos&) { nextOutputDestination(); }},
    {ctrl('P'), [](EditPos&) { showCommandPanel(); }},
    {ctrl('R'), [](EditPos&) { readDataFile(); }},
    {ctrl('S'), [](EditPos&) { saveDataFile(); }},
    {ctrl('T'), [](EditPos&) { changeIterationLimits(); }},
    {ctrl('U'), [](EditPos&) { nextFitType(); }},
    {ctrl('V'), [](EditPos&) { changeIndependentVariable(); }},
    {ctrl('X'), deleteLine},
    {ctrl('Y'), [](EditPos&) { evaluationTable(); }},
    {Key{'?'}, [](EditPos&) { constantsScreen(true); }},
};

// Runs the command of key k; returns true when it was the confirmed quit.
bool dispatch(Key k, EditPos& pos) {
  if (k == ctrl('Q')) return confirmQuit();
  // Extended keys are kept out, so that their codes are not typed as characters.
  if (!k.extended() && isFunctionChar(static_cast<char>(k.ch))) {
    typeChar(pos, static_cast<char>(k.ch));
    return false;
  }
  for (const KeyCommand& command : kKeyTable) {
    if (command.key == k) {
      command.run(pos);
      break;
    }
  }
  return false;
}

}  // namespace

void commandLoop() {
  // A reference, so a command that sets mainScreen.editor itself, as compileFunction does at a
  // syntax error, decides where the next pass puts the cursor.
  EditPos& pos = mainScreen.editor;
  pos = {screen::whereX(), screen::whereY()};
  keepCursorValid(pos);
  for (;;) {
    showLineNumber(pos.line());
    screen::gotoXY(pos.col, pos.row);
    screen::setColour(3);
    Key k = screen::readKey();
    // After ^F and 'x', a further 'x' becomes ^F and searches again; another key ends the repeat
    // and acts as usual. ^F pressed again ends it too, so findCommand reads a new character. The
    // cast to an unsigned byte keeps a character above 127 from turning negative.
    if (mainScreen.findRepeat && !k.extended() &&
        k == Key{static_cast<std::uint8_t>(mainScreen.findChar)})
      k = ctrl('F');
    else
      mainScreen.findRepeat = false;
    // Done before dispatch, so that a message the command itself writes on that row is not wiped.
    if (mainScreen.bannerShown) {
      clearMessageRow();
      mainScreen.bannerShown = false;
    }
    if (dispatch(k, pos)) return;
    // The command may have changed the text or the cursor, so the position is checked before it is
    // used again.
    keepCursorValid(pos);
  }
}

}  // namespace vexa::work
