// Unified diffs of an operation's result against its input.

#include "cli/unified_diff.h"

#include <vector>

#include "cli/line_alignment.h"

namespace brenlo::cli {

namespace {

constexpr std::size_t kContext = 3;

// One step of the walk: an input line, a result line, or both when the
// result line came from it (and maybe changed).
struct Step {
  std::size_t in;   // kNone: a result line of no input line
  std::size_t out;  // kNone: an input line the result dropped
  bool same;
};
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

void Append(std::u16string& to, std::u16string_view text) { to.append(text.data(), text.size()); }

void AppendNumber(std::u16string& to, std::size_t n) {
  const std::string digits = std::to_string(n);
  to.append(digits.begin(), digits.end());
}

// "a,b" of a hunk header: its first line (1-based) and its line count.
void AppendRange(std::u16string& to, std::size_t first, std::size_t count) {
  AppendNumber(to, count == 0 ? first : first + 1);
  if (count != 1) {
    to += u',';
    AppendNumber(to, count);
  }
}

}  // namespace

std::u16string UnifiedDiff(std::u16string_view name, const char16_t* input, const char16_t* result, bool dropsLines) {
  const std::vector<std::u16string_view> before = SplitLines(input);
  const std::vector<std::u16string_view> after = SplitLines(result);
  const std::vector<std::size_t> from = AlignLines(before, after, dropsLines);
  const std::u16string_view inText(input);
  const std::u16string_view outText(result);
  const bool inEnds = !inText.empty() && inText.back() == u'\n';
  const bool outEnds = !outText.empty() && outText.back() == u'\n';

  // The walk: every input line in order, each with the result line that
  // came from it, if any.
  std::vector<Step> steps;
  std::size_t k = 0;
  for (std::size_t j = 0; j < before.size(); ++j) {
    if (k < after.size() && from[k] == j) {
      // The last lines also differ when only one of them has a line end.
      const bool lastIn = j + 1 == before.size();
      const bool lastOut = k + 1 == after.size();
      const bool endsAlike = (lastIn ? inEnds : true) == (lastOut ? outEnds : true);
      steps.push_back(Step{j, k, before[j] == after[k] && endsAlike});
      ++k;
    } else {
      steps.push_back(Step{j, kNone, false});
    }
  }
  for (; k < after.size(); ++k) steps.push_back(Step{kNone, k, false});

  std::u16string diff;
  auto line = [&](char16_t sign, std::u16string_view text, bool last, bool ends) {
    diff += sign;
    Append(diff, text);
    diff += u'\n';
    if (last && !ends) Append(diff, u"\\ No newline at end of file\n");
  };
  std::size_t i = 0;
  while (i < steps.size()) {
    if (steps[i].same) {
      ++i;
      continue;
    }
    // A hunk: the changes from here, joined while fewer than 2 * kContext
    // unchanged lines stand between them, with kContext lines around.
    const std::size_t begin = i >= kContext ? i - kContext : 0;
    std::size_t end = i;
    for (std::size_t quiet = 0; end < steps.size() && quiet <= 2 * kContext; ++end) {
      quiet = steps[end].same ? quiet + 1 : 0;
      if (quiet > 2 * kContext) break;
    }
    while (end > i && steps[end - 1].same) --end;
    end = end + kContext < steps.size() ? end + kContext : steps.size();

    std::size_t inFirst = kNone, outFirst = kNone, inCount = 0, outCount = 0;
    for (std::size_t s = begin; s < end; ++s) {
      if (steps[s].in != kNone) {
        if (inFirst == kNone) inFirst = steps[s].in;
        ++inCount;
      }
      if (steps[s].out != kNone) {
        if (outFirst == kNone) outFirst = steps[s].out;
        ++outCount;
      }
    }
    if (diff.empty()) {
      Append(diff, u"--- ");
      Append(diff, name);
      Append(diff, u"\n+++ ");
      Append(diff, name);
      diff += u'\n';
    }
    Append(diff, u"@@ -");
    AppendRange(diff, inFirst == kNone ? 0 : inFirst, inCount);
    Append(diff, u" +");
    AppendRange(diff, outFirst == kNone ? 0 : outFirst, outCount);
    Append(diff, u" @@\n");
    // Within the hunk: context as it stands, each change as its removal
    // and then its addition.
    for (std::size_t s = begin; s < end; ++s) {
      const Step& st = steps[s];
      if (st.same) {
        line(u' ', before[st.in], st.in + 1 == before.size(), inEnds);
        continue;
      }
      // A run of changes: all its removals, then all its additions.
      std::size_t t = s;
      while (t < end && !steps[t].same) ++t;
      for (std::size_t r = s; r < t; ++r) {
        if (steps[r].in != kNone) line(u'-', before[steps[r].in], steps[r].in + 1 == before.size(), inEnds);
      }
      for (std::size_t r = s; r < t; ++r) {
        if (steps[r].out != kNone) line(u'+', after[steps[r].out], steps[r].out + 1 == after.size(), outEnds);
      }
      s = t - 1;
    }
    i = end;
  }
  return diff;
}

}  // namespace brenlo::cli
