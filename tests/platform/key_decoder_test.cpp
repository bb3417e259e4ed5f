// The key decoder fed the byte strings that terminals send, whole, split and with timeouts.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/environment.h"

namespace vexa::platform {
namespace {

// Keys as "ch:scan" separated by blanks, so that a failure shows the whole result.
std::string show(KeyDecoder& d) {
  // Reading the keys takes them out of the decoder, so a second call shows only what was decoded
  // since. A ch of 0 marks a key known by its scan code alone, such as "0:59" for F1, and no keys
  // at all give an empty string.
  std::string s;
  while (d.hasKey()) {
    const Key k = d.nextKey();
    if (!s.empty()) s += ' ';
    s += std::to_string(k.ch) + ':' + std::to_string(k.scan);
  }
  return s;
}

// The bytes are a std::string and not a C string, because the row for ^@ consists of a single zero
// byte, which would otherwise end the text before it began.
struct Row {
  const char* name;
  std::string bytes;
  const char* keys;
};

// What tmux 3.3a sends (normal and application mode) for the keys, and what other
// terminals send for them.
const std::vector<Row> kTerminalRows = {
    // tmux: function keys and their modified forms
    {"F1", "\x1bOP", "0:59"},
    {"F4", "\x1bOS", "0:62"},
    {"F5", "\x1b[15~", "0:63"},
    {"F6", "\x1b[17~", "0:64"},
    {"F10", "\x1b[21~", "0:68"},
    {"Shift-F1", "\x1b[1;2P", "0:84"},
    {"Shift-F4", "\x1b[1;2S", "0:87"},
    {"Shift-F5", "\x1b[15;2~", "0:88"},
    {"Shift-F10", "\x1b[21;2~", "0:93"},
    {"Ctrl-F1", "\x1b[1;5P", "0:94"},
    {"Ctrl-F3 (shaped like a position report)", "\x1b[1;5R", "0:96"},
    {"Ctrl-F5", "\x1b[15;5~", "0:98"},
    {"Ctrl-F10", "\x1b[21;5~", "0:103"},
    {"Alt-F1", "\x1b[1;3P", "0:104"},
    {"Alt-F4", "\x1b[1;3S", "0:107"},
    {"Alt-F5", "\x1b[15;3~", "0:108"},
    {"Alt-F10", "\x1b[21;3~", "0:113"},
    {"Ctrl-Alt-F1: Alt wins", "\x1b[1;7P", "0:104"},
    {"F11", "\x1b[23~", "0:133"},
    {"F12", "\x1b[24~", "0:134"},
    // tmux: cursor block
    {"Home", "\x1b[1~", "0:71"},
    {"End", "\x1b[4~", "0:79"},
    {"Up", "\x1b[A", "0:72"},
    {"Down", "\x1b[B", "0:80"},
    {"Right", "\x1b[C", "0:77"},
    {"Left", "\x1b[D", "0:75"},
    {"Up, application mode", "\x1bOA", "0:72"},
    {"Down, application mode", "\x1bOB", "0:80"},
    {"Right, application mode", "\x1bOC", "0:77"},
    {"Left, application mode", "\x1bOD", "0:75"},
    {"PgUp", "\x1b[5~", "0:73"},
    {"PgDn", "\x1b[6~", "0:81"},
    {"Ins", "\x1b[2~", "0:82"},
    {"Del", "\x1b[3~", "0:83"},
    {"Ctrl-Left", "\x1b[1;5D", "0:115"},
    {"Ctrl-Right", "\x1b[1;5C", "0:116"},
    {"Ctrl-End", "\x1b[1;5F", "0:117"},
    {"Ctrl-Home", "\x1b[1;5H", "0:119"},
    {"Ctrl-PgDn", "\x1b[6;5~", "0:118"},
    {"Ctrl-PgUp", "\x1b[5;5~", "0:132"},
    {"Ctrl-Up has no code of its own", "\x1b[1;5A", "0:72"},
    {"Shift-Left", "\x1b[1;2D", "0:75"},
    {"Shift-Up", "\x1b[1;2A", "0:72"},
    {"Shift-Home", "\x1b[1;2H", "0:71"},
    {"Shift-End", "\x1b[1;2F", "0:79"},
    {"Shift-PgDn", "\x1b[6;2~", "0:81"},
    {"Shift-Ins", "\x1b[2;2~", "0:82"},
    {"Shift-Del", "\x1b[3;2~", "0:83"},
    {"Alt-Up", "\x1b[1;3A", "0:152"},
    {"Alt-Down", "\x1b[1;3B", "0:160"},
    {"Alt-Right", "\x1b[1;3C", "0:157"},
    {"Alt-Left", "\x1b[1;3D", "0:155"},
    {"Alt-Home", "\x1b[1;3H", "0:151"},
    {"Alt-End", "\x1b[1;3F", "0:159"},
    {"Alt-PgUp", "\x1b[5;3~", "0:153"},
    {"Alt-PgDn", "\x1b[6;3~", "0:161"},
    {"Alt-Ins", "\x1b[2;3~", "0:162"},
    {"Alt-Del", "\x1b[3;3~", "0:163"},
    {"Alt-Shift-Home: Alt wins", "\x1b[1;4H", "0:151"},
    {"Ctrl-Shift-Left", "\x1b[1;6D", "0:115"},
    {"Ctrl-Alt-Left: Alt wins", "\x1b[1;7D", "0:155"},
    // tmux: control keys and characters
    {"Backspace", "\x7f", "8:14"},
    {"^H", "\x08", "8:14"},
    {"Tab", "\t", "9:15"},
    {"Shift-Tab", "\x1b[Z", "0:15"},
    {"Enter", "\r", "13:28"},
    {"^J (tmux keypad Enter)", "\n", "10:36"},
    {"^A", "\x01", "1:30"},
    {"^C", "\x03", "3:46"},
    {"^Q", "\x11", "17:16"},
    {"^S", "\x13", "19:31"},
    {"^Z", "\x1a", "26:44"},
    {"^@", std::string(1, '\0'), "0:3"},
    {"^\\", "\x1c", "28:43"},
    {"text", "a1 ?", "97:0 49:0 32:0 63:0"},
    // Alt + a character's key: Esc and the character in one go
    {"Alt-a",
     "\x1b"
     "a",
     "0:30"},
    {"Alt-A",
     "\x1b"
     "A",
     "0:30"},
    {"Alt-Y",
     "\x1b"
     "y",
     "0:21"},
    {"Alt-Q and Alt-M",
     "\x1b"
     "q\x1b"
     "m",
     "0:16 0:50"},
    {"Ctrl-Alt-a: Alt wins", "\x1b\x01", "0:30"},
    {"Alt-1, Alt-0, Alt-=",
     "\x1b"
     "1\x1b"
     "0\x1b=",
     "0:120 0:129 0:131"},
    {"Alt-! is Alt-1", "\x1b!", "0:120"},
    {"Alt-] Alt-; Alt-/", "\x1b]\x1b;\x1b/", "0:27 0:39 0:53"},
    {"Alt-Enter", "\x1b\r", "0:28"},
    {"Alt-Tab", "\x1b\t", "0:165"},
    {"Alt-Backspace", "\x1b\x7f", "0:14"},
    {"Alt-Space is a blank", "\x1b ", "32:0"},
    {"Esc before a non-ASCII character", "\x1b\xc3\xa9", "27:1 130:0"},
    {"keypad 0, application mode", "\x1bOp", "48:0"},
    {"keypad 9, application mode", "\x1bOy", "57:0"},
    {"keypad +, application mode", "\x1bOk", "43:0"},
    {"keypad ., application mode", "\x1bOn", "46:0"},
    {"keypad Enter, application mode", "\x1bOM", "13:28"},
    {"several keys in one read", "\x1b[A\x1b[Bab", "0:72 0:80 97:0 98:0"},
    // tmux extended keys (CSI-u)
    {"Ctrl-Tab", "\x1b[9;5u", "9:15"},
    {"Ctrl-Enter", "\x1b[13;5u", "10:28"},
    {"Ctrl-Backspace", "\x1b[127;5u", "8:14"},
    {"Ctrl-1", "\x1b[49;5u", "49:0"},
    {"Shift-Tab, extended", "\x1b[9;2u", "0:15"},
    // xterm, VTE, konsole, kitty legacy
    {"Home, xterm", "\x1b[H", "0:71"},
    {"End, xterm", "\x1b[F", "0:79"},
    {"Home, application mode", "\x1bOH", "0:71"},
    {"End, application mode", "\x1bOF", "0:79"},
    {"Alt-F1, Meta as 8", "\x1b[1;9P", "0:104"},
    {"Ctrl-F1 with Caps Lock (kitty)", "\x1b[1;69P", "0:94"},
    {"Shift-F1, old konsole", "\x1bO2P", "0:84"},
    {"Alt-F1, old konsole", "\x1bO3P", "0:104"},
    {"Ctrl-F1, old konsole", "\x1bO5P", "0:94"},
    {"F3, kitty", "\x1b[13~", "0:61"},
    {"Ctrl-F3, kitty", "\x1b[13;5~", "0:96"},
    // kitty keyboard protocol
    {"Esc, kitty", "\x1b[27u", "27:1"},
    {"Enter, kitty", "\x1b[13u", "13:28"},
    {"Ctrl-a, kitty", "\x1b[97;5u", "1:30"},
    {"Ctrl-Shift-a, kitty", "\x1b[97;6u", "1:30"},
    {"Alt-x, kitty", "\x1b[120;3u", "0:45"},
    {"Alt-Esc, kitty", "\x1b[27;3u", "0:1"},
    {"Shift-a with its shifted key, kitty", "\x1b[97:65;2u", "65:0"},
    {"keypad 5, kitty", "\x1b[57404u", "53:0"},
    {"keypad Enter, kitty", "\x1b[57414u", "13:28"},
    {"keypad Up, kitty", "\x1b[57419u", "0:72"},
    {"key release, kitty", "\x1b[97;5:3u", ""},
    {"Shift alone, kitty", "\x1b[57441;2u", ""},
    {"e acute, kitty", "\x1b[233u", "130:0"},
    // xterm modifyOtherKeys
    {"Ctrl-a, modifyOtherKeys", "\x1b[27;5;97~", "1:30"},
    {"Ctrl-Enter, modifyOtherKeys", "\x1b[27;5;13~", "10:28"},
    // rxvt and PuTTY
    {"F1, rxvt", "\x1b[11~", "0:59"},
    {"F4, rxvt", "\x1b[14~", "0:62"},
    {"Ctrl-F1, rxvt", "\x1b[11^", "0:94"},
    {"Ctrl-F10, rxvt", "\x1b[21^", "0:103"},
    {"Home, rxvt", "\x1b[7~", "0:71"},
    {"End, rxvt", "\x1b[8~", "0:79"},
    {"Ctrl-Home, rxvt", "\x1b[7^", "0:119"},
    {"Ctrl-End, rxvt", "\x1b[8^", "0:117"},
    {"Ctrl-PgUp, rxvt", "\x1b[5^", "0:132"},
    {"Ctrl-PgDn, rxvt", "\x1b[6^", "0:118"},
    {"Shift-PgUp, rxvt", "\x1b[5$", "0:73"},
    {"Ctrl-Shift-Home, rxvt", "\x1b[7@", "0:119"},
    {"Ctrl-Left, rxvt", "\x1bOd", "0:115"},
    {"Ctrl-Right, rxvt", "\x1bOc", "0:116"},
    {"Shift-Left, rxvt", "\x1b[d", "0:75"},
    {"Shift-F3, rxvt and Linux console", "\x1b[25~", "0:86"},
    {"Shift-F4, rxvt and Linux console", "\x1b[26~", "0:87"},
    {"Shift-F5, rxvt and Linux console", "\x1b[28~", "0:88"},
    {"Shift-F10, rxvt and Linux console", "\x1b[34~", "0:93"},
    {"Alt-F1, rxvt (Esc before the key)", "\x1b\x1b[11~", "0:104"},
    {"Alt-F1, Esc before SS3", "\x1b\x1bOP", "0:104"},
    {"Alt-Up, Esc before the key", "\x1b\x1b[A", "0:152"},
    {"Alt-Del, Esc before the key", "\x1b\x1b[3~", "0:163"},
    {"Alt-keypad 1, Esc before the key", "\x1b\x1bOq", "0:120"},
    // Linux console
    {"F1, Linux console", "\x1b[[A", "0:59"},
    {"F5, Linux console", "\x1b[[E", "0:63"},
    // UTF-8 text back to the code page
    {"e acute", "\xc3\xa9", "130:0"},
    {"light shade", "\xe2\x96\x91", "176:0"},
    {"no-break space", "\xc2\xa0", "255:0"},
    {"sharp s and Greek beta", "\xc3\x9f\xce\xb2", "225:0 225:0"},
    {"text around a letter",
     "a\xc3\xa9"
     "1",
     "97:0 130:0 49:0"},
    {"euro sign: not in the code page", "\xe2\x82\xac", ""},
    {"smiley: glyph of a control byte, not typeable", "\xe2\x98\xba", ""},
    {"emoji", "\xf0\x9f\x98\x80", ""},
    {"lead byte cut off by a letter",
     "\xc3"
     "A",
     "65:0"},
    {"stray continuation byte",
     "\x80"
     "a",
     "97:0"},
    {"overlong form", "\xc0\x80\xe0\x80\x80", ""},
    {"surrogate", "\xed\xa0\x80", ""},
    // Complete sequences that are not keys: swallowed whole, the next key intact
    {"unknown final", "\x1b[1;8Xx", "120:0"},
    {"unknown number", "\x1b[99~x", "120:0"},
    {"bracketed paste start", "\x1b[200~x", "120:0"},
    {"position report", "\x1b[12;40Rx", "120:0"},
    {"primary device attributes", "\x1b[?1;2cx", "120:0"},
    {"secondary device attributes", "\x1b[>84;0;0cx", "120:0"},
    {"SGR mouse report", "\x1b[<0;10;5Mx", "120:0"},
    {"X10 mouse report", "\x1b[M !!x", "120:0"},
    {"intermediate byte", "\x1b[2 qx", "120:0"},
    {"unknown SS3", "\x1bOzx", "120:0"},
    {"unknown Linux console key", "\x1b[[Zx", "120:0"},
    {"sequence cut off by the next", "\x1b[1;\x1b[A", "0:72"},
};

// Each row has to give the same keys however its bytes arrive, because a read from a terminal may
// end in the middle of a sequence. Rows with an empty key text check that the bytes are swallowed
// without a trace.
TEST(KeyDecoder, DecodesEveryTerminalSequenceWholeAndSplit) {
  for (const Row& row : kTerminalRows) {
    SCOPED_TRACE(row.name);
    {
      KeyDecoder d;
      d.feed(row.bytes, 0);
      EXPECT_EQ(show(d), row.keys);
      // Every row is complete in itself, so the decoder must not be holding anything back for a
      // timeout.
      EXPECT_FALSE(d.pending());
    }
    // Split in two at every position: the first part waits, nothing is decided early.
    for (std::size_t cut = 1; cut < row.bytes.size(); ++cut) {
      SCOPED_TRACE("cut at " + std::to_string(cut));
      KeyDecoder d;
      d.feed(row.bytes.substr(0, cut), 0);
      // The second part comes 10 ms later, within the default Esc delay of 25 ms, and timeout is
      // not called in between. A decoder that took the lone Esc at the end of the first part for a
      // key would fail here.
      d.feed(row.bytes.substr(cut), 10);
      EXPECT_EQ(show(d), row.keys);
      EXPECT_FALSE(d.pending());
    }
    // One byte at a time, then a timeout that finds nothing left to settle.
    KeyDecoder d;
    // Byte i arrives at i milliseconds, so the decoder stops once in every state that the sequence
    // passes through.
    for (std::size_t i = 0; i < row.bytes.size(); ++i) {
      d.feed(row.bytes.substr(i, 1), static_cast<std::int64_t>(i));
    }
    d.timeout(1000);
    EXPECT_EQ(show(d), row.keys);
  }
}

TEST(KeyDecoder, ShiftFunctionKeysOfLinuxConsoleAndRxvt) {
  // The first two sequences are F11 and F12 in the table above, 0:133 and 0:134. With the
  // constructor's second argument true they become Shift-F1 and Shift-F2, while "\x1b[25~" is
  // Shift-F3 either way.
  const Row rows[] = {
      {"Shift-F1", "\x1b[23~", "0:84"},
      {"Shift-F2", "\x1b[24~", "0:85"},
      {"Shift-F3", "\x1b[25~", "0:86"},
      {"F1 (Linux console)", "\x1b[[A", "0:59"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    KeyDecoder d(kDefaultEscDelayMs, true);
    d.feed(row.bytes, 0);
    EXPECT_EQ(show(d), row.keys);
  }
  // The name of the terminal decides which meaning the numbers 23 and 24 have. A longer name of
  // the rxvt family counts too, and an unset name, passed as nullptr, gives the usual meaning.
  EXPECT_TRUE(shiftFunctionKeysFrom23("linux"));
  EXPECT_TRUE(shiftFunctionKeysFrom23("rxvt-unicode-256color"));
  EXPECT_FALSE(shiftFunctionKeysFrom23("xterm-256color"));
  EXPECT_FALSE(shiftFunctionKeysFrom23("tmux-256color"));
  EXPECT_FALSE(shiftFunctionKeysFrom23(nullptr));
}

TEST(KeyDecoder, LoneEscWaitsForTheDelay) {
  KeyDecoder d;  // 25 ms
  // The Esc comes at 100, so it is settled at 100 + 25 = 125: at 110 there are 15 ms left, at 124
  // it still waits, and at 125 it becomes the Esc key.
  d.feed("\x1b", 100);
  EXPECT_EQ(d.msUntilTimeout(110), 15);
  d.timeout(124);
  EXPECT_FALSE(d.hasKey());
  // hasKey tells of finished keys only; the waiting Esc shows up in pending alone.
  EXPECT_TRUE(d.pending());
  d.timeout(125);
  EXPECT_EQ(show(d), "27:1");
  EXPECT_FALSE(d.pending());
  // -1 means that nothing waits, so the caller need not wake up for the decoder.
  EXPECT_EQ(d.msUntilTimeout(200), -1);
}

TEST(KeyDecoder, TimeoutCountsFromTheLastByte) {
  KeyDecoder d(40);
  d.feed("\x1b", 0);
  // The bracket at 30 starts the delay afresh, so the deadline moves from 40 to 30 + 40 = 70.
  // Counted from the Esc, the timeout at 69 would already have settled it.
  d.feed("[", 30);
  d.timeout(69);
  EXPECT_FALSE(d.hasKey());
  d.timeout(70);
  EXPECT_EQ(show(d), "27:1 91:0");  // Esc, then '[' typed on its own
}

TEST(KeyDecoder, TimeoutSettlesWhatIsPending) {
  // What a person could have typed as separate keys is turned into those keys: "\x1bO" gives Esc
  // and O. Once a parameter has followed, as in "\x1bO2" or "\x1b[1;5", the bytes can only be a
  // broken sequence and are dropped, as is half a character.
  const Row rows[] = {
      {"Esc O", "\x1bO", "27:1 79:0"},
      {"Esc Esc", "\x1b\x1b", "27:1 27:1"},
      {"Esc Esc [", "\x1b\x1b[", "27:1 27:1 91:0"},
      {"unfinished sequence: dropped, not typed", "\x1b[1;5", ""},
      {"unfinished SS3 sequence", "\x1bO2", ""},
      {"unfinished UTF-8 character", "\xe2\x96", ""},
      {"keys before the unfinished part", "ab\x1b", "97:0 98:0 27:1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    KeyDecoder d;
    d.feed(row.bytes, 0);
    // The bytes came at 0, so this is the first moment at which the delay has run out.
    d.timeout(kDefaultEscDelayMs);
    EXPECT_EQ(show(d), row.keys);
    EXPECT_FALSE(d.pending());
    d.feed("x", 100);  // the decoder is back in its ground state
    EXPECT_EQ(show(d), "120:0");
  }
}

TEST(KeyDecoder, OverlongSequenceIsDroppedUpToItsEnd) {
  KeyDecoder d;
  // A hundred digits are more than a sequence may hold. The decoder gives up on its meaning but
  // has to go on swallowing, or the digits would turn up as typed text.
  d.feed("\x1b[" + std::string(100, '1'), 0);
  EXPECT_FALSE(d.hasKey());
  // The sequence ends only at its final byte, the X. The a after it is the first real key, 97:0.
  d.feed("1;2;3Xa", 1);  // the rest of the stray sequence, then a key
  EXPECT_EQ(show(d), "97:0");
}

TEST(KeyDecoder, EscDelayFromEnvironment) {
  struct Case {
    const char* value;
    int ms;
  };
  // Only a plain number that is not negative is taken, and 0 is one of them. Trailing letters, a
  // minus sign, an empty value and an unset variable all give the default.
  const Case cases[] = {{"40", 40},
                        {"0", 0},
                        {"", kDefaultEscDelayMs},
                        {"10ms", kDefaultEscDelayMs},
                        {"-5", kDefaultEscDelayMs},
                        {nullptr, kDefaultEscDelayMs}};
  testing::Environment env;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    env.set("ESCDELAY", c.value);  // nullptr: unset
    EXPECT_EQ(escDelayFromEnvironment(), c.ms);
  }
}

// Replies as terminals send them (measured with tmux 3.3a, xterm 379 and kitty 0.26.5).
struct ReplyRow {
  const char* name;
  std::string bytes;
  // The kind is the byte after the Esc. The text is what follows it, without the BEL or Esc
  // backslash that ends a control string, but with the final byte of a CSI sequence, which tells
  // the replies apart: "\x1b[6;20;9t" becomes '[' and "6;20;9t".
  TerminalReply reply;
};
const std::vector<ReplyRow> kReplyRows = {
    {"tmux DA1", "\x1b[?1;2c", {'[', "?1;2c"}},
    {"tmux DA2", "\x1b[>84;0;0c", {'[', ">84;0;0c"}},
    {"tmux XTVERSION", "\x1bP>|tmux 3.3a\x1b\\", {'P', ">|tmux 3.3a"}},
    {"tmux text area size", "\x1b[8;100;30t", {'[', "8;100;30t"}},
    {"xterm DA1 with sixel",
     "\x1b[?63;1;2;4;6;9;15;16;22;28c",
     {'[', "?63;1;2;4;6;9;15;16;22;28c"}},
    {"xterm DA2", "\x1b[>19;379;0c", {'[', ">19;379;0c"}},
    {"xterm graphics colours", "\x1b[?1;0;1024S", {'[', "?1;0;1024S"}},
    {"xterm graphics geometry", "\x1b[?2;0;480;325S", {'[', "?2;0;480;325S"}},
    {"kitty graphics", "\x1b_Gi=31;OK\x1b\\", {'_', "Gi=31;OK"}},
    {"kitty graphics error", "\x1b_Gi=31;EINVAL:bad\x1b\\", {'_', "Gi=31;EINVAL:bad"}},
    {"kitty DA1", "\x1b[?62;c", {'[', "?62;c"}},
    {"kitty window pixels", "\x1b[4;600;792t", {'[', "4;600;792t"}},
    {"kitty cell pixels", "\x1b[6;20;9t", {'[', "6;20;9t"}},
    {"OSC colour ended by BEL", "\x1b]11;rgb:0000/0000/0000\x07", {']', "11;rgb:0000/0000/0000"}},
    {"OSC colour ended by ST", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\", {']', "10;rgb:ffff/ffff/ffff"}},
    {"mode report", "\x1b[?2026;2$y", {'[', "?2026;2$y"}},
};

// This is the counterpart of show for replies, and it empties their queue as well. The bar after
// each reply keeps two short ones from looking like one long one.
std::string showReplies(KeyDecoder& d) {
  std::string s;
  while (d.hasReply()) {
    const TerminalReply r = d.nextReply();
    s += std::string(1, r.kind) + r.text + '|';
  }
  return s;
}

// The format must match that of showReplies, since the tests compare the two strings.
std::string shown(const TerminalReply& r) { return std::string(1, r.kind) + r.text + '|'; }

TEST(KeyDecoder, RepliesAreNeverKeysWholeSplitOrBetweenKeys) {
  for (const ReplyRow& row : kReplyRows) {
    SCOPED_TRACE(row.name);
    // Keys typed while the query runs, before and after the reply, survive.
    const std::string bytes = "a" + row.bytes + "b";
    // The cut starts at 0, where the first feed is empty and the whole string comes late. The
    // other cuts fall before, inside and after the reply.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
      SCOPED_TRACE("cut at " + std::to_string(cut));
      KeyDecoder d;
      // The argument is a time on the same clock as the feeds, not a length: until 1000 the
      // decoder takes Esc with P, ] or _ for the start of a reply.
      d.expectReplies(1000);
      d.feed(bytes.substr(0, cut), 0);
      // While replies are due, the reply gap replaces the Esc delay. One millisecond short of it
      // nothing may be settled; otherwise a cut right after the Esc would give an Esc key and type
      // the rest of the reply as text.
      d.timeout(kReplyGapMs - 1);  // a slow link: the rest comes almost a reply gap later
      d.feed(bytes.substr(cut), kReplyGapMs - 1);
      // By now every gap has run out, so anything wrongly left over would turn into extra keys and
      // show below.
      d.timeout(kReplyGapMs * 3);
      EXPECT_EQ(show(d), "97:0 98:0");
      EXPECT_EQ(showReplies(d), shown(row.reply));
    }
    // One byte at a time.
    KeyDecoder d;
    d.expectReplies(1000);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      // The bytes are 10 ms apart. Even the longest row has fewer than 100 bytes, so the last one
      // comes well before the wait ends at 1000.
      d.feed(bytes.substr(i, 1), static_cast<std::int64_t>(i) * 10);
    }
    d.timeout(2000);
    EXPECT_EQ(show(d), "97:0 98:0");
    EXPECT_EQ(showReplies(d), shown(row.reply));
  }
}

TEST(KeyDecoder, RepliesOfAWholeProbeAmongTypedKeys) {
  KeyDecoder d;
  d.expectReplies(1000);
  // Three replies and four keys are mixed: x, the kitty answer, y, the cell size, the device
  // attributes, Up and z.
  d.feed("x\x1b_Gi=31;OK\x1b\\y\x1b[6;20;9t\x1b[?62;c\x1b[Az", 5);
  // Keys and replies go into separate queues that each keep their order, so the typed text can be
  // read as if no reply had come in between.
  EXPECT_EQ(show(d), "120:0 121:0 0:72 122:0");
  EXPECT_EQ(showReplies(d), "_Gi=31;OK|[6;20;9t|[?62;c|");
  EXPECT_FALSE(d.expectingReplies(6));  // the device attributes came: nothing else is due
}

TEST(KeyDecoder, OutsideTheWaitEscAndALetterIsAnAltKey) {
  KeyDecoder d;
  // The same two bytes begin a control string while replies are due. Outside that wait they have
  // to be a key, or Alt-P would swallow everything typed after it.
  d.feed("\x1bP", 0);  // Alt-P, not a device control string
  d.timeout(kDefaultEscDelayMs);
  EXPECT_EQ(show(d), "0:25");
  // Likewise Esc and ] is Alt-], scan code 27, and not the start of a colour reply.
  d.feed("\x1b]", 100);
  d.timeout(100 + kDefaultEscDelayMs);
  EXPECT_EQ(show(d), "0:27");
  // A late CSI reply is still swallowed (and handed on).
  d.feed("\x1b[?1;2cq", 200);
  EXPECT_EQ(show(d), "113:0");
  EXPECT_EQ(showReplies(d), "[?1;2c|");
}

TEST(KeyDecoder, WaitForRepliesEndsInTime) {
  KeyDecoder d;
  // Replies are due until 300, so the first Esc at 10 falls within the wait and the one at 500
  // after it.
  d.expectReplies(300);
  d.feed("\x1b", 10);  // a lone Esc while replies are due waits the reply gap
  EXPECT_EQ(d.msUntilTimeout(10), kReplyGapMs);
  // The gap counts from the Esc at 10. When no reply follows, the Esc was a key after all and is
  // delivered late rather than lost.
  d.timeout(10 + kReplyGapMs);
  EXPECT_EQ(show(d), "27:1");
  d.feed("\x1b]11;rgb:00", 250);  // a reply whose rest never comes
  EXPECT_FALSE(d.hasKey());
  // The unfinished reply is dropped when the gap has passed: it is neither typed as keys nor
  // handed on as half a reply.
  d.timeout(250 + kReplyGapMs);
  EXPECT_FALSE(d.pending());
  EXPECT_EQ(showReplies(d), "");
  EXPECT_FALSE(d.expectingReplies(450));
  d.feed("\x1b", 500);  // after the wait, the usual Esc delay
  EXPECT_EQ(d.msUntilTimeout(500), kDefaultEscDelayMs);
  d.timeout(500 + kDefaultEscDelayMs);
  d.feed("k", 600);
  // The keys shown earlier are gone from the queue, so this Esc is the second one, settled before
  // the k arrived.
  EXPECT_EQ(show(d), "27:1 107:0");
}

TEST(KeyDecoder, ControlStringsEndOrAreCancelled) {
  // A cancelled, cut off or overlong string gives no reply, and the key after it must come through
  // whole. The literals are split before each d because d is a hex digit: "\x18d" would be read as
  // one escape.
  const Row rows[] = {
      {"cancelled by CAN",
       "\x1bPabc\x18"
       "d",
       "100:0"},
      {"cancelled by SUB",
       "\x1b_Gabc\x1a"
       "d",
       "100:0"},
      {"cut off by a key sequence", "\x1bPab\x1b[A", "0:72"},
      {"overlong: swallowed to its end",
       "\x1b]" + std::string(9000, 'x') +
           "\x07"
           "d",
       "100:0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    KeyDecoder d;
    // Without this the Esc and the letter after it would be an Alt key, and the contents of the
    // string would be typed.
    d.expectReplies(1000);
    d.feed(row.bytes, 0);
    // In the third row the Esc that cuts the string short also starts the next key. It must not be
    // thrown away with the string, or "[A" would be typed in place of Up.
    EXPECT_EQ(show(d), row.keys);
    EXPECT_EQ(showReplies(d), "");
    EXPECT_FALSE(d.pending());
  }
}

TEST(KeyDecoder, ZeroDelaySettlesAtOnce) {
  KeyDecoder d(0);
  d.feed("\x1b", 5);
  // The deadline is the very moment of the feed. The Esc is still not settled by the feed itself:
  // the caller is told to wait 0 ms and has to call timeout.
  EXPECT_EQ(d.msUntilTimeout(5), 0);
  d.timeout(5);
  EXPECT_EQ(show(d), "27:1");
}

}  // namespace
}  // namespace vexa::platform
