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
#include "work/search_settings.h"
#include "work/settings_commands.h"
#include "work/solution_list.h"
#include "work/solve_command.h"

namespace vexa::work {

namespace scan = platform::scan;
using platform::ctrl;

namespace {

// ^F: reads the character to find unless the last find is being repeated, then searches.
void findCommand(EditPos& pos) {
  if (!mainScreen.findRepeat) {
    mainScreen.findChar = static_cast<char>(ui::readKeyFlush());
    mainScreen.findRepeat = true;
  }
  findChar(pos, mainScreen.findChar);
}

// One row of the key table: a character (ch != 0) or an extended key (ch == 0, scan).
struct KeyCommand {
  std::uint8_t ch;
  std::uint8_t scan;
  void (*run)(EditPos&);
};

constexpr KeyCommand kKeyTable[] = {
    {0, scan::kF1, [](EditPos&) { help::contextHelp(help::kContextMain); }},
    {0, scan::Up, moveUp},
    {0, scan::Down, moveDown},
    {0, scan::Left, moveLeft},
    {0, scan::Right, moveRight},
    {0, scan::Home, moveHome},
    {0, scan::End, moveEnd},
    {0, scan::Ins, [](EditPos&) { toggleInsert(); }},
    {0, scan::Del, deleteChar},
    {ctrl('A'), 0, [](EditPos&) { changeNumberFormat(); }},
    {ctrl('B'), 0, moveLineStart},
    {ctrl('D'), 0, [](EditPos&) { dataEditor(); }},
    {ctrl('E'), 0, moveLineEnd},
    {ctrl('F'), 0, findCommand},
    {ctrl('G'), 0, [](EditPos&) { graphCommand(); }},
    {ctrl('H'), 0, backspace},
    {ctrl('I'), 0, [](EditPos&) { toggleInsert(); }},
    {ctrl('J'), 0, compressRest},
    {ctrl('K'), 0, [](EditPos&) { chooseOutputFile(); }},
    {ctrl('L'), 0, [](EditPos&) { listSolution(); }},
    {ctrl('M'), 0, splitLine},
    {ctrl('N'), 0, [](EditPos&) { solveCommand(); }},
    {ctrl('O'), 0, [](EditPos&) { nextOutputDestination(); }},
    {ctrl('P'), 0, [](EditPos&) { showCommandPanel(); }},
    {ctrl('R'), 0, [](EditPos&) { readDataFile(); }},
    {ctrl('S'), 0, [](EditPos&) { saveDataFile(); }},
    {ctrl('T'), 0, [](EditPos&) { changeIterationLimits(); }},
    {ctrl('U'), 0, [](EditPos&) { nextFitType(); }},
    {ctrl('V'), 0, [](EditPos&) { changeIndependentVariable(); }},
    {ctrl('X'), 0, deleteLine},
    {ctrl('Y'), 0, [](EditPos&) { evaluationTable(); }},
    {'?', 0, [](EditPos&) { constantsScreen(true); }},
};

platform::Key readWholeKey() {
  platform::Key k;
  k.ch = ui::readKey();
  if (k.ch == 0) k.scan = ui::readKey();
  return k;
}

// Runs the command of key k; returns true when it was the confirmed quit.
bool dispatch(platform::Key k, EditPos& pos) {
  if (k.ch == ctrl('Q')) return confirmQuit();
  if (k.ch != 0 && isFunctionChar(static_cast<char>(k.ch))) {
    typeChar(pos, static_cast<char>(k.ch));
    return false;
  }
  for (const KeyCommand& command : kKeyTable) {
    if (command.ch == k.ch && (k.ch != 0 || command.scan == k.scan)) {
      command.run(pos);
      break;
    }
  }
  return false;
}

}  // namespace

void commandLoop() {
  EditPos& pos = mainScreen.editor;
  pos = {ui::whereX(), ui::whereY()};
  keepCursorValid(pos);
  for (;;) {
    showLineNumber(pos.line());
    ui::gotoXY(pos.col, pos.row);
    ui::setColour(3);
    platform::Key k = readWholeKey();
    if (mainScreen.findRepeat && k.ch != 0 &&
        k.ch == static_cast<std::uint8_t>(mainScreen.findChar))
      k = {ctrl('F'), 0};
    else
      mainScreen.findRepeat = false;
    if (mainScreen.bannerShown) {
      clearMessageRow();
      mainScreen.bannerShown = false;
    }
    if (dispatch(k, pos)) return;
    keepCursorValid(pos);
  }
}

}  // namespace vexa::work
