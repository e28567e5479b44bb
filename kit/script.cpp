// SPDX-License-Identifier: GPL-2.0-or-later
#include "kit/script.h"

#include <map>
#include <set>
#include <sstream>

#include "kit/text.h"

namespace tcdata {

// Checks, lists and translates the movement scripts kept in cell rows, between their bytes and a
// text form. A name's index here is its bit in a fire op's pattern, which parseDirections and
// directionList share. analyseScript follows the ops along the path the game would read, jumps
// included, whereas listScript and scriptSource walk the row from front to back. scriptSource
// writes text that compileScript can turn back into the same bytes, so a change to an op's length,
// ranges or spelling has to be made in both.
const char* const kDirectionNames[8] = {"up-left", "up-right", "down-left", "down-right",
                                        "up",      "down",     "left",      "right"};

// Each name sets the bit of its index: "up,left" sets bits 4 and 6, giving 0x50. Order and repeats
// do not matter, but an empty name between two commas is an error.
uint8_t parseDirections(const std::string& list) {
  if (list == "all") return 0xFF;
  uint8_t bits = 0;
  std::stringstream ss(list);
  std::string name;
  while (std::getline(ss, name, ',')) {
    int found = -1;
    for (int b = 0; b < 8; ++b) {
      if (name == kDirectionNames[b]) found = b;
    }
    if (found < 0) {
      throw Error("unknown direction '" + name + "' (up down left right up-left up-right down-left down-right, "
                  "or all)");
    }
    bits |= 1 << found;
  }
  return bits;
}

std::string directionList(uint8_t bits) {
  if (bits == 0xFF) return "all";
  std::string out;
  // Straight directions are listed before diagonals; parseDirections takes them in any order, so
  // the text still gives the same bits.
  for (int b : {4, 5, 6, 7, 0, 1, 2, 3}) {
    if (!(bits & (1 << b))) continue;
    if (!out.empty()) out += ',';
    out += kDirectionNames[b];
  }
  return out;
}

namespace {

// Script bytes are signed to the ops: a byte of 200 reads as -56. p counts from the start of the
// row, not of the script.
int8_t sb(const CellRowBytes& row, int p) { return static_cast<int8_t>(row[p]); }

// Follows the game's reading of one op at p. Adds the positions read next to `next` and problems
// to `out`.
class Analyser {
 public:
  explicit Analyser(const CellRowBytes& row) : row_(row) {}

  // Works through a list of positions still to read. A position already taken is skipped, which
  // ends the walk when a script jumps back to repeat itself, a normal thing for it to do.
  std::vector<ScriptProblem> run() {
    std::vector<int> todo{kScriptStart};
    while (!todo.empty()) {
      const int p = todo.back();
      todo.pop_back();
      if (!seen_.insert(p).second) continue;
      visit(p, todo);
    }
    return problems_;
  }

 private:
  // Here kScriptEnd itself may still be read: a 3-byte op at kScriptEnd - 2 just fits.
  bool fits(int p, int length, const char* op) {
    if (p + length - 1 <= kScriptEnd) return true;
    problem(p, std::string(op) + " op of " + std::to_string(length) + " bytes runs past the end of the row");
    return false;
  }
  void problem(int p, const std::string& what) {
    // The same bytes can be read twice, for instance by two jumps to one op, as jump targets are
    // not entered in seen_. A problem is therefore kept once for each position and text.
    for (const ScriptProblem& s : problems_) {
      if (s.position == p && s.what == what) return;
    }
    problems_.push_back({p, what});
  }
  void next(int p, std::vector<int>& todo) {
    if (p > kScriptEnd) {
      problem(p, "the script reads on past the end of its row");
    } else {
      todo.push_back(p);
    }
  }
  // A turn op's bytes at p (op byte at p); returns the position after it, or -1 when it stops.
  int turn(int p, bool clockwise) {
    if (!fits(p, 5, "turn")) return -1;
    if (sb(row_, p + 3) == 0) problem(p, "turn rate 0 (the game divides by it)");
    const int8_t timer = sb(row_, p + 4);
    // A clockwise turn whose timer byte is the counter-clockwise op goes on as such a turn, read
    // from p + 5. The false passed on keeps this from going deeper than one step.
    if (clockwise && timer == kOpTurnCcw) return turn(p + 5, false);
    // A negative timer means that the turn never ends, so nothing after it is read.
    return timer < 0 ? -1 : p + 5;
  }
  void visit(int p, std::vector<int>& todo) {
    // Jump chains run within one frame: they must reach another op.
    std::set<int> chain;
    // Follows jumps until another op turns up. The chain is local to this visit: jumps at 5 and 8
    // that lead to each other are a problem, while a jump back to a move is not, as the move uses
    // up frames in between.
    while (p <= kScriptEnd && sb(row_, p) == kOpJump) {
      if (!chain.insert(p).second) {
        problem(p, "jumps lead back here without reading another op (the game would loop for ever)");
        return;
      }
      if (!fits(p, 2, "jump")) return;
      // Taken as unsigned, since a target is a position in the row; it can land on kScriptStart up
      // to kScriptEnd.
      const int target = row_[p + 1];
      if (target < kScriptStart) {
        problem(p, "jump to byte " + std::to_string(target) + ", the enemy kind and hit points");
        return;
      }
      if (target > kScriptEnd) {
        problem(p, "jump to byte " + std::to_string(target) + ", outside the row");
        return;
      }
      p = target;
    }
    if (p > kScriptEnd) return next(p, todo);
    const int8_t op = sb(row_, p);
    if (op > 0) {
      if (fits(p, 3, "move")) next(p + 3, todo);
    } else if (op == kOpFire) {
      if (!fits(p, 4, "fire")) return;
      // The delay byte also decides what follows: a turn op there carries on as a turn read from p
      // + 4, 0 or more leads to the next op, and another negative value ends the reading.
      const int8_t delay = sb(row_, p + 3);
      if (delay == kOpTurnCw || delay == kOpTurnCcw) {
        const int after = turn(p + 4, delay == kOpTurnCw);
        if (after >= 0) next(after, todo);
      } else if (delay >= 0) {
        next(p + 4, todo);
      }
    } else if (op == kOpTurnCw || op == kOpTurnCcw) {
      const int after = turn(p, op == kOpTurnCw);
      if (after >= 0) next(after, todo);
    }
    // hold (0) and stop (-128..-5) end the reading.
  }

  const CellRowBytes& row_;
  std::set<int> seen_;
  std::vector<ScriptProblem> problems_;
};

std::string signedText(int v) { return std::to_string(v); }

}  // namespace

std::vector<ScriptProblem> analyseScript(const CellRowBytes& row) { return Analyser(row).run(); }

// Lists ops in the order they lie in the row and does not follow jumps, so bytes the game would
// never reach are shown too.
std::vector<std::string> listScript(const CellRowBytes& row) {
  std::vector<std::string> out;
  int p = kScriptStart;
  while (p <= kScriptEnd) {
    // Once only zeros remain they are shown as a single hold, not one line for each padding byte.
    bool restZero = true;
    for (int q = p; q <= kScriptEnd; ++q) restZero = restZero && row[q] == 0;
    std::string line = p < 10 ? " " : "";
    line += std::to_string(p) + "  ";
    if (restZero) {
      out.push_back(line + "hold");
      break;
    }
    const int8_t op = sb(row, p);
    // An op that does not fit fails its branch and ends up as a "byte" line of length 1; its
    // remaining bytes are then read as ops of their own.
    auto has = [&](int n) { return p + n - 1 <= kScriptEnd; };
    int length = 1;
    if (op > 0 && has(3)) {
      line += "move " + std::to_string(op) + " " + signedText(sb(row, p + 1)) + " " + signedText(sb(row, p + 2));
      length = 3;
    } else if (op == kOpHold) {
      line += "hold";
    } else if (op == kOpJump && has(2)) {
      line += "jump " + std::to_string(row[p + 1]);
      length = 2;
    } else if (op == kOpFire && has(4)) {
      line += row[p + 1] == 0 ? std::string("fire aimed")
                              : "fire " + directionList(row[p + 1]) + " speed " + signedText(sb(row, p + 2));
      line += " delay " + signedText(sb(row, p + 3));
      length = 4;
    } else if ((op == kOpTurnCw || op == kOpTurnCcw) && has(5)) {
      line += std::string("turn ") + (op == kOpTurnCw ? "cw " : "ccw ") + signedText(sb(row, p + 1)) + " " +
              signedText(sb(row, p + 2)) + " rate " + signedText(sb(row, p + 3));
      line += sb(row, p + 4) < 0 ? std::string(" forever") : " for " + signedText(sb(row, p + 4));
      length = 5;
    } else if (op <= -5) {
      line += "stop";
    } else {
      line += "byte " + std::to_string(row[p]) + " (an op cut off by the end of the row)";
    }
    out.push_back(line);
    p += length;
  }
  return out;
}

namespace {

// One op of a row as script text: its length and text, or an empty text when no op spells its
// bytes exactly (a jump's text is filled in once the labels are known).
struct SourceOp {
  // Position in the row, and the bytes covered even when no text was found, so that scriptSource
  // can step over the op and print those bytes.
  int at = 0, length = 1;
  std::string text;
  bool jump = false;
};

// Gives a text only if compileScript would produce exactly these bytes from it; for the rest, text
// stays empty and scriptSource falls back to a byte line.
SourceOp sourceOp(const CellRowBytes& row, int p) {
  SourceOp s{p, 1, "", false};
  const int8_t op = sb(row, p);
  // Tighter than in listScript: an op has to end before kScriptEnd, where scriptSource takes the
  // script to end.
  auto has = [&](int n) { return p + n - 1 < kScriptEnd; };
  if (op > 0 && has(3)) {
    s = {p, 3, "move " + std::to_string(op) + " " + signedText(sb(row, p + 1)) + " " + signedText(sb(row, p + 2))};
  } else if (op == kOpHold) {
    // Only the value kOpStop is spelled as stop, because that is the byte compileScript writes.
    // Other values that listScript shows as stop keep their number in a byte line.
    s.text = "hold";
  } else if (op == kOpStop) {
    s.text = "stop";
  } else if (op == kOpJump && has(2)) {
    s = {p, 2, "", true};
  } else if (op == kOpFire && has(4)) {
    s.length = 4;
    const uint8_t pattern = row[p + 1];
    const int8_t speed = sb(row, p + 2), delay = sb(row, p + 3);
    // The aimed form has no place for a speed and compiles to speed 0, so an aimed shot with
    // another speed must stay as bytes.
    if (delay >= 0 && pattern == 0 && speed == 0) s.text = "fire aimed delay " + signedText(delay);
    if (delay >= 0 && pattern != 0) {
      s.text = "fire " + directionList(pattern) + " speed " + signedText(speed) + " delay " + signedText(delay);
    }
  } else if ((op == kOpTurnCw || op == kOpTurnCcw) && has(5)) {
    s.length = 5;
    const int8_t rate = sb(row, p + 3), duration = sb(row, p + 4);
    // The same limits as compileScript sets: a rate of at least 1, and a duration of at least 1 or
    // exactly kForever.
    if (rate > 0 && (duration > 0 || duration == kForever)) {
      s.text = std::string("turn ") + (op == kOpTurnCw ? "cw " : "ccw ") + signedText(sb(row, p + 1)) + " " +
               signedText(sb(row, p + 2)) + " rate " + signedText(rate) +
               (duration == kForever ? std::string(" forever") : " for " + signedText(duration));
    }
  }
  return s;  // an op cut off by the end of the row is left to `byte` lines
}

std::string byteText(const CellRowBytes& row, int at, int length) {
  std::string text = "byte";
  for (int q = at; q < at + length; ++q) {
    text += ' ';
    text += std::to_string(row[q]);
  }
  return text;
}

}  // namespace

std::string scriptSource(const CellRowBytes& row) {
  int end = kScriptEnd;  // bytes from `end` on are 0, as compileScript pads them
  while (end > kScriptStart && row[end - 1] == 0) --end;
  std::vector<SourceOp> ops;
  // The last op may reach past end into the trimmed zeros: for the bytes 10 5 0 of a move, end
  // lies after the 5, yet the op is read with its full length of 3.
  for (int p = kScriptStart; p < end;) {
    ops.push_back(sourceOp(row, p));
    p += ops.back().length;
  }
  std::set<int> starts;
  for (const SourceOp& s : ops) starts.insert(s.at);
  const int last = ops.empty() ? kScriptStart : ops.back().at + ops.back().length;
  // The position after the last op may be a jump target too; its label is printed after the ops.
  starts.insert(last);
  std::set<int> labels;
  for (SourceOp& s : ops) {
    if (!s.jump) continue;
    const int target = row[s.at + 1];
    // A jump into the middle of an op has no line to put a label on, so it gets no text and is
    // written as bytes.
    if (starts.count(target)) {
      s.text = "jump at" + std::to_string(target);
      labels.insert(target);
    }
  }
  std::string text;
  for (const SourceOp& s : ops) {
    if (labels.count(s.at)) text += "at" + std::to_string(s.at) + ":\n";
    text += "  " + (s.text.empty() ? byteText(row, s.at, s.length) : s.text) + "\n";
  }
  if (labels.count(last)) text += "at" + std::to_string(last) + ":\n";
  // The zeros after the last op read as a hold; say so where there is room for one.
  const bool ends = !ops.empty() && (ops.back().text == "hold" || ops.back().text == "stop");
  if (last < kScriptEnd && !ends) text += "  hold\n";
  return text;
}

// Works in two passes: the lines are turned into bytes while label positions are collected, then
// the jumps are filled in. This lets a jump name a label further down.
std::array<uint8_t, 38> compileScript(const std::vector<ScriptLine>& lines, const std::string& where) {
  struct Pending {
    int line, at;
    std::string label;
  };
  Bytes bytes;
  std::map<std::string, int> labels;
  std::vector<Pending> jumps;
  for (const ScriptLine& l : lines) {
    const auto& w = l.words;
    const std::string at = where + ":" + std::to_string(l.number) + ": ";
    WordReader r(w, at);
    // Labels hold positions in the row, the form a jump byte needs, so the first op is at
    // kScriptStart and not at 0.
    const int pos = kScriptStart + static_cast<int>(bytes.size());
    // A label takes up no bytes and stands for the op after it; it must be alone on its line.
    if (w.size() == 1 && w[0].size() > 1 && w[0].back() == ':') {
      const std::string name = w[0].substr(0, w[0].size() - 1);
      if (!labels.emplace(name, pos).second) throw Error(at + "label '" + name + "' defined twice");
      continue;
    }
    const std::string op = r.word("op");
    if (op == "move") {
      const int n = r.number("frames", 1, 127);
      const int vx = r.number("vx", -128, 127), vy = r.number("vy", -128, 127);
      // Negative speeds are stored as their low byte: -3 becomes 253, which sb reads back as -3.
      bytes.insert(bytes.end(), {uint8_t(n), uint8_t(vx), uint8_t(vy)});
    } else if (op == "hold") {
      bytes.push_back(0);
    } else if (op == "stop") {
      bytes.push_back(static_cast<uint8_t>(kOpStop));
    } else if (op == "jump") {
      const std::string target = r.word("label");
      // The 0 holds the place of the target; its index is noted so that it can be filled in after
      // the last line.
      bytes.insert(bytes.end(), {uint8_t(kOpJump), 0});
      jumps.push_back({l.number, static_cast<int>(bytes.size()) - 1, target});
    } else if (op == "fire") {
      const std::string what = r.word("directions or aimed");
      // These values stand for an aimed shot: pattern 0 and speed 0, the pair sourceOp looks for.
      uint8_t pattern = 0;
      int speed = 0;
      if (what != "aimed") {
        try {
          pattern = parseDirections(what);
        } catch (const Error& e) {
          // parseDirections knows nothing of the script's lines, so its message is thrown again
          // with the place in front.
          throw Error(at + e.what());
        }
        r.keyword("speed");
        speed = r.number("speed", -128, 127);
      }
      r.keyword("delay");
      // Negative delays are refused because a reader of the bytes would take them for a turn or
      // the end of the script.
      const int delay = r.number("delay", 0, 127);
      bytes.insert(bytes.end(), {uint8_t(kOpFire), pattern, uint8_t(speed), uint8_t(delay)});
    } else if (op == "turn") {
      const std::string way = r.word("cw or ccw");
      if (way != "cw" && way != "ccw") throw Error(at + "turn needs cw or ccw, not '" + way + "'");
      const int vx = r.number("vx", -128, 127), vy = r.number("vy", -128, 127);
      r.keyword("rate");
      const int rate = r.number("rate", 1, 127);
      const std::string how = r.word("for FRAMES or forever");
      int duration = kForever;
      if (how == "for") {
        duration = r.number("frames", 1, 127);
      } else if (how != "forever") {
        throw Error(at + "expected 'for FRAMES' or 'forever', not '" + how + "'");
      }
      bytes.insert(bytes.end(), {uint8_t(way == "cw" ? kOpTurnCw : kOpTurnCcw), uint8_t(vx), uint8_t(vy),
                                 uint8_t(rate), uint8_t(duration)});
    } else if (op == "byte") {
      // Bytes as they stand: what the other ops cannot spell (an exported row keeps every byte).
      do bytes.push_back(static_cast<uint8_t>(r.number("byte", -128, 255)));
      while (!r.done());
    } else {
      throw Error(at + "unknown op '" + op + "' (move hold jump fire turn stop byte, or a label 'name:')");
    }
    r.end();
    // Tested after each line, so the message names the line that went over, and the copy below
    // cannot overrun its 38 bytes.
    if (bytes.size() > 38) throw Error(at + "the script is longer than the 38 bytes a cell record holds");
  }
  for (const Pending& j : jumps) {
    auto it = labels.find(j.label);
    if (it == labels.end()) {
      throw Error(where + ":" + std::to_string(j.line) + ": no label '" + j.label + "' in this script");
    }
    bytes[j.at] = static_cast<uint8_t>(it->second);
  }
  // Starts as zeros, so a shorter script is padded with bytes that read as hold.
  std::array<uint8_t, 38> out{};
  std::copy(bytes.begin(), bytes.end(), out.begin());
  return out;
}

}  // namespace tcdata
