// Editing the function text in place on rows 14..23 of the main screen.
#pragma once

#include "work/main_screen.h"

namespace vexa::work {

// True for the characters that can be typed into the function.
bool isFunctionChar(char c);

// Each operation edits problem.functionLines at pos, redraws what changed and moves pos.
void typeChar(EditPos& pos, char c);
void backspace(EditPos& pos);
void deleteChar(EditPos& pos);
void splitLine(EditPos& pos);     // Enter
void deleteLine(EditPos& pos);    // ^X
void compressRest(EditPos& pos);  // ^J
void moveRight(EditPos& pos);
void moveLeft(EditPos& pos);
void moveUp(EditPos& pos);
void moveDown(EditPos& pos);
void moveHome(EditPos& pos);
void moveEnd(EditPos& pos);
void moveLineStart(EditPos& pos);  // ^B
void moveLineEnd(EditPos& pos);    // ^E
// Moves to the next occurrence of c after pos (or past the end of line 10 when there is none);
// only letters, digits and . + - * / ^ ( ) are searched for.
void findChar(EditPos& pos, char c);
// Brings pos back onto the text after a key: line 1..10, column 1..80 and at most one past the
// end of its line (else column 1 of the next row).
void keepCursorValid(EditPos& pos);

}  // namespace vexa::work
