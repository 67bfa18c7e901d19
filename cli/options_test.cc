#include "cli/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace brenlo::cli {
namespace {

CliOptions Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "brenlo");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  CliOptions options;
  std::ostringstream out, err;
  const std::optional<int> status = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), &options, out, err);
  EXPECT_EQ(status, std::nullopt) << err.str();
  return options;
}

// What the setters receive: the defaults, and each option where it belongs.
TEST(OptionsTest, ValuesReachTheSettings) {
  CliOptions o = Parse({"renumber"});
  EXPECT_EQ(o.settings.operation, Operation::kRenumber);
  EXPECT_TRUE(o.settings.address == u"N");
  EXPECT_EQ(o.settings.start, 10);
  EXPECT_EQ(o.settings.step, 10);
  EXPECT_EQ(o.settings.max, 99999);
  EXPECT_EQ(o.settings.digits, 0);
  EXPECT_TRUE(o.settings.filter == u"%:O(");
  EXPECT_TRUE(o.settings.jump == u"GOTO");
  EXPECT_EQ(o.settings.control, Control::kFanuc);
  EXPECT_FALSE(o.settings.skipFirst);
  EXPECT_FALSE(o.strict);
  EXPECT_EQ(o.encoding, EncodingChoice::kAuto);
  EXPECT_EQ(o.progress, ProgressMode::kAuto);
  EXPECT_TRUE(o.files.empty());
  EXPECT_EQ(o.jobs, 1);

  o = Parse({"renumber",   "--address", "\xC3\x9C", "--start", "-5",     "--step=-2", "--max",      "50",
             "--digits",   "3",         "--filter", "",        "--jump", "SPRUNG",    "--encoding", "utf-16be",
             "--progress", "-j",        "4",        "a.nc",    "-",      "b.nc"});
  EXPECT_TRUE(o.settings.address == u"\u00DC");
  EXPECT_EQ(o.settings.start, -5);
  EXPECT_EQ(o.settings.step, -2);
  EXPECT_EQ(o.settings.max, 50);
  EXPECT_EQ(o.settings.digits, 3);
  EXPECT_TRUE(o.settings.filter.empty());
  EXPECT_TRUE(o.settings.jump == u"SPRUNG");
  EXPECT_EQ(o.encoding, EncodingChoice::kUtf16Be);
  EXPECT_EQ(o.progress, ProgressMode::kOn);
  EXPECT_EQ(o.jobs, 4);
  EXPECT_EQ(o.files, (std::vector<std::string>{"a.nc", "-", "b.nc"}));

  o = Parse({"delete-numbers", "--control", "fanuc-lathe", "--skip-first", "--skip-mark", "/1", "--strict"});
  EXPECT_EQ(o.settings.operation, Operation::kDeleteNumbers);
  EXPECT_EQ(o.settings.control, Control::kFanucLathe);
  EXPECT_TRUE(o.settings.skipFirst);
  EXPECT_TRUE(o.settings.skipMark == u"/1");
  EXPECT_TRUE(o.strict);

  const std::pair<const char*, Control> controls[] = {
      {"haas", Control::kHaas}, {"haas-lathe", Control::kHaasLathe}, {"generic", Control::kGeneric}};
  for (const auto& [name, control] : controls) {
    EXPECT_EQ(Parse({"check", "--control", name}).settings.control, control) << name;
  }

  o = Parse({"comment", "--comment", ";", "--no-progress", "-i", "a.nc"});
  EXPECT_EQ(o.settings.operation, Operation::kComment);
  EXPECT_EQ(o.settings.commentOpen, u';');
  EXPECT_FALSE(o.settings.commentHasClose);
  EXPECT_EQ(o.progress, ProgressMode::kOff);
  EXPECT_TRUE(o.inPlace);

  o = Parse({"uncomment", "--comment", "[]", "-o", "out.nc", "a.nc"});
  EXPECT_EQ(o.settings.commentOpen, u'[');
  EXPECT_EQ(o.settings.commentClose, u']');
  EXPECT_TRUE(o.settings.commentHasClose);
  EXPECT_EQ(o.output, "out.nc");

  o = Parse({"unskip", "--skip-mark", "\xC2\xA7", "-j", "0"});
  EXPECT_TRUE(o.settings.skipMark == u"\u00A7");
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  EXPECT_EQ(o.jobs, cores > 0 ? cores : 1);

  const std::pair<const char*, Operation> names[] = {{"delete-numbers", Operation::kDeleteNumbers},
                                                     {"check", Operation::kCheck},
                                                     {"skip", Operation::kSkip},
                                                     {"space", Operation::kSpace},
                                                     {"tab", Operation::kTab},
                                                     {"compact", Operation::kCompact},
                                                     {"upper", Operation::kUpper},
                                                     {"lower", Operation::kLower},
                                                     {"delete-empty", Operation::kDeleteEmpty}};
  for (const auto& [name, op] : names) EXPECT_EQ(Parse({name}).settings.operation, op) << name;
}

}  // namespace
}  // namespace brenlo::cli
