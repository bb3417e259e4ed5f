// vexa's command loop: one key at a time, either an edit of the function or a whole command.
#pragma once

namespace vexa::work {

// Reads and dispatches keys until the quit command is confirmed.
void commandLoop();

}  // namespace vexa::work
