// The program generator: two passes over a table of line kinds.
//
// The first pass draws each line's kind, so that the number of numbered
// lines is known before any jump is written: a forward jump must name a line
// that will exist. The second pass writes the lines. Both draw from one
// deterministic generator of our own (not <random>'s distributions, whose
// results differ between standard libraries).

#include "bench/program_generator.h"

#include <iterator>
#include <vector>

namespace brenlo::bench {
namespace {

// splitmix64: small, fast, and the same on every platform.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n). REQUIRES: n > 0.
  std::uint64_t Below(std::uint64_t n) { return Next() % n; }
  // Uniform in [lo, hi].
  long Between(long lo, long hi) { return lo + static_cast<long>(Below(static_cast<std::uint64_t>(hi - lo + 1))); }

 private:
  std::uint64_t state_;
};

enum class Kind : unsigned char {
  kMotion,   // N.. [G01] X.. Y.. [Z..] [F..]
  kArc,      // N.. G02/G03 X.. Y.. I.. J..
  kRapid,    // N.. G00 X.. Y.. [Z..]
  kTool,     // N.. T.. M06 (TOOL ..)
  kSpindle,  // N.. S.. M03
  kJump,     // N.. IF [#.. GT ..] GOTO ..
  kEnd,      // N.. M30
  kComment,  // (..), not numbered
  kSkip,     // /M01, not numbered
  kBlank,    // empty, not numbered
};

bool IsNumbered(Kind kind) { return kind < Kind::kComment; }

// Kinds per thousand body lines; the rest are linear moves.
Kind DrawKind(Rng& rng) {
  const std::uint64_t r = rng.Below(1000);
  if (r < 20) return Kind::kJump;  // one line in fifty
  if (r < 45) return Kind::kComment;
  if (r < 55) return Kind::kBlank;
  if (r < 60) return Kind::kSkip;
  if (r < 65) return Kind::kTool;
  if (r < 70) return Kind::kSpindle;
  if (r < 160) return Kind::kArc;
  if (r < 210) return Kind::kRapid;
  return Kind::kMotion;
}

// Appends the words of one line at a time; words are separated by one space.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out), lineStart_(out.size()) {}

  // A new word: a space first unless it opens the line.
  Writer& Word() {
    if (out_.size() > lineStart_) out_.push_back(' ');
    return *this;
  }
  void Text(const char* s) { out_.append(s); }
  void Char(char c) { out_.push_back(c); }

  void Unsigned(unsigned long v) {
    char digits[24];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    while (n > 0) out_.push_back(digits[--n]);
  }

  // A coordinate word: the letter, then a value in units of 0.1 um
  // written with four decimals, as "-12.3456".
  void Coordinate(char letter, long units) {
    Word();
    out_.push_back(letter);
    if (units < 0) {
      out_.push_back('-');
      units = -units;
    }
    Unsigned(static_cast<unsigned long>(units / 10000));
    out_.push_back('.');
    const long frac = units % 10000;
    out_.push_back(static_cast<char>('0' + frac / 1000));
    out_.push_back(static_cast<char>('0' + frac / 100 % 10));
    out_.push_back(static_cast<char>('0' + frac / 10 % 10));
    out_.push_back(static_cast<char>('0' + frac % 10));
  }

  void LineEnd() {
    out_.append("\r\n");
    lineStart_ = out_.size();
  }

 private:
  std::string& out_;
  std::size_t lineStart_;
};

// The line number of the k-th numbered line (0-based).
unsigned long NumberOf(std::size_t k) { return 10ul * (static_cast<unsigned long>(k) + 1); }

// A numbered line up to 2000 numbered lines away, forward or backward.
std::size_t JumpTarget(Rng& rng, std::size_t k, std::size_t numbered) {
  const std::size_t distance = static_cast<std::size_t>(rng.Between(1, 2000));
  const bool forward = rng.Below(2) == 0;
  if (forward && k + distance < numbered) return k + distance;
  if (!forward && distance <= k) return k - distance;
  if (k + distance < numbered) return k + distance;  // the other way fits
  if (distance <= k) return k - distance;
  return forward ? numbered - 1 : 0;  // a short program: its end or its start
}

const char* const kCommentWords[] = {"ROUGH PASS",  "FINISH PASS", "POCKET",  "CONTOUR",
                                     "DRILL CYCLE", "FACE MILL",   "CHAMFER", "SPOT"};
const char* const kCompare[] = {"GT", "LT", "EQ", "GE"};

}  // namespace

std::string GenerateProgram(std::size_t lines, std::uint64_t seed, ProgramStats* stats) {
  if (lines < 4) lines = 4;
  Rng rng(seed);

  // Pass 1: the kind of every line between the two header lines and "%".
  std::vector<Kind> kinds(lines - 3);
  for (std::size_t i = 0; i + 1 < kinds.size(); ++i) kinds[i] = DrawKind(rng);
  kinds.back() = Kind::kEnd;
  std::size_t numbered = 0;
  for (Kind kind : kinds) numbered += IsNumbered(kind) ? 1 : 0;

  // Pass 2: the text.
  std::string out;
  out.reserve(lines * 46);
  Writer w(out);
  w.Text("%");
  w.LineEnd();
  w.Text("O1234 (BENCH PROGRAM)");
  w.LineEnd();

  ProgramStats counted;
  counted.lines = lines;
  counted.numbered = numbered;
  std::size_t k = 0;  // numbered lines written so far
  long x = 1500000, y = -800000, z = 50000;
  // A random walk over a 1000 mm table, folded back at its edges.
  auto walk = [&rng](long& v) {
    v += rng.Between(-250000, 250000);
    if (v > 9990000 || v < -9990000) v /= 2;
  };
  for (Kind kind : kinds) {
    if (IsNumbered(kind)) {
      w.Word().Char('N');
      w.Unsigned(NumberOf(k));
    }
    switch (kind) {
      case Kind::kMotion:
        if (rng.Below(10) < 7) w.Word().Text("G01");
        walk(x);
        walk(y);
        w.Coordinate('X', x);
        w.Coordinate('Y', y);
        if (rng.Below(4) < 3) {
          z = -rng.Between(0, 250000);
          w.Coordinate('Z', z);
        }
        if (rng.Below(2) == 0) {
          w.Word().Char('F');
          w.Unsigned(static_cast<unsigned long>(rng.Between(1, 30)) * 100);
          w.Char('.');
        }
        break;
      case Kind::kArc:
        w.Word().Text(rng.Below(2) == 0 ? "G02" : "G03");
        walk(x);
        walk(y);
        w.Coordinate('X', x);
        w.Coordinate('Y', y);
        w.Coordinate('I', rng.Between(-150000, 150000));
        w.Coordinate('J', rng.Between(-150000, 150000));
        break;
      case Kind::kRapid:
        w.Word().Text("G00");
        x = rng.Between(-9000000, 9000000);
        y = rng.Between(-9000000, 9000000);
        w.Coordinate('X', x);
        w.Coordinate('Y', y);
        if (rng.Below(2) == 0) w.Coordinate('Z', 50000);
        break;
      case Kind::kTool: {
        const unsigned long tool = static_cast<unsigned long>(rng.Between(1, 24));
        w.Word().Char('T');
        w.Unsigned(tool);
        w.Word().Text("M06 (TOOL ");
        w.Unsigned(tool);
        w.Text(" D");
        w.Unsigned(static_cast<unsigned long>(rng.Between(2, 20)));
        w.Char(')');
        break;
      }
      case Kind::kSpindle:
        w.Word().Char('S');
        w.Unsigned(static_cast<unsigned long>(rng.Between(8, 120)) * 100);
        w.Word().Text("M03");
        break;
      case Kind::kJump:
        w.Word().Text("IF [#");
        w.Unsigned(static_cast<unsigned long>(rng.Between(1, 20)));
        w.Char(' ');
        w.Text(kCompare[rng.Below(4)]);
        w.Char(' ');
        w.Unsigned(static_cast<unsigned long>(rng.Between(0, 99)));
        w.Text("] GOTO ");
        w.Unsigned(NumberOf(JumpTarget(rng, k, numbered)));
        ++counted.jumps;
        break;
      case Kind::kEnd: w.Word().Text("M30"); break;
      case Kind::kComment:
        w.Char('(');
        w.Text(kCommentWords[rng.Below(std::size(kCommentWords))]);
        w.Char(' ');
        w.Unsigned(static_cast<unsigned long>(rng.Between(1, 99)));
        w.Char(')');
        break;
      case Kind::kSkip: w.Text("/M01"); break;
      case Kind::kBlank: break;
    }
    if (IsNumbered(kind)) ++k;
    w.LineEnd();
  }
  w.Text("%");
  w.LineEnd();
  if (stats != nullptr) *stats = counted;
  return out;
}

std::u16string Widen(const std::string& ascii) {
  std::u16string text(ascii.size(), u'\0');
  for (std::size_t i = 0; i < ascii.size(); ++i) text[i] = static_cast<unsigned char>(ascii[i]);
  return text;
}

}  // namespace brenlo::bench
