// Commands of the main screen that the program does not have yet. Each is called from the key
// table under the name it will keep, and does nothing for now.
#pragma once

namespace vexa::app {

void graphCommand();  // ^G  graph menu

}  // namespace vexa::app
