// The main screen's settings commands, the panel of additional commands and the quit question.
#pragma once

#include <string>

namespace vexa::work {

// ^A and ^T are in search_settings.h, where the interruption dialog of a search finds them too.
void nextFitType();                // ^U
void nextOutputDestination();      // ^O
void changeIndependentVariable();  // ^V
void showCommandPanel();           // ^P
// ^Q: asks "Quit. Are you sure? (Y/N)"; true when the answer was Y.
bool confirmQuit();

// Cleans a typed variable name: capitals lowered, everything but letters and digits removed.
// Returns the new name (cut to 8 characters) or an empty text when the line gives no valid name.
std::string cleanVariableName(const std::string& typed);

}  // namespace vexa::work
