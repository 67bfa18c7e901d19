// The C interface's brenlo_defaults_cli and brenlo_set_control against the
// command line's own defaults (cli/operation.h) and control names
// (cli/control_names.h): the C interface writes the defaults down itself,
// since the command line's are written for its own host, so this test
// holds the two together. Linux, where the command line is built.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "capi/c_interface.h"
#include "capi/handle.h"
#include "cli/control_names.h"
#include "cli/operation.h"

namespace {

// Which jump forms an object follows, as the checker reports them: every
// target of a declared form here names a missing line.
std::vector<std::tuple<int, int, CTextEdit::JumpFinding::Kind>> FormsOf(const CTextEdit& edit) {
  CTextEdit probe(edit);
  probe.SetProgramAware(false);
  const std::u16string text =
      u"N1 X1\nM99 P91\nM97 P92\nG70 P93 Q94\nG71 P93 Q94\nG72 P93 Q94\nG73 P93 Q94\nG65 P95\nM98 P96\n";
  std::vector<std::tuple<int, int, CTextEdit::JumpFinding::Kind>> forms;
  for (const CTextEdit::JumpFinding& f : probe.CheckJumps(text.c_str())) forms.emplace_back(f.line, f.column, f.kind);
  return forms;
}

TEST(CliAgreementTest, TheControlsAreTheCommandLines) {
  // The names, in the command line's order, as an unknown name lists them.
  const std::vector<std::string> names = brenlo::cli::ControlNames();
  std::string listed;
  for (std::size_t i = 0; i < names.size(); ++i) {
    listed += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  }
  brenlo_handle* unknown = brenlo_new();
  ASSERT_EQ(brenlo_set_control(unknown, "mill"), BRENLO_INVALID_ARGUMENT);
  EXPECT_EQ(std::string(brenlo_last_error(unknown)), "brenlo_set_control: \"mill\" is no control: give " + listed);
  brenlo_free(unknown);

  for (const std::string& name : brenlo::cli::ControlNames()) {
    SCOPED_TRACE(name);
    CTextEdit cli;
    cli.DeclareControl(*brenlo::cli::ParseControl(name));
    brenlo_handle* handle = brenlo_new();
    ASSERT_EQ(brenlo_set_control(handle, name.c_str()), BRENLO_OK);
    EXPECT_EQ(FormsOf(*handle->edit), FormsOf(cli));
    EXPECT_EQ(handle->autoControl, name == "auto");
    brenlo_free(handle);
  }
}

TEST(CliAgreementTest, TheDefaultsAreTheCommandLines) {
  const brenlo::cli::OperationSettings d;
  brenlo_handle* handle = brenlo_new();
  ASSERT_EQ(brenlo_defaults_cli(handle), BRENLO_OK);
  const CTextEdit& edit = *handle->edit;
  EXPECT_TRUE(edit.m_strLineNoAddress == d.address);
  EXPECT_EQ(edit.m_nLineNoStart, d.start);
  EXPECT_EQ(edit.m_nLineNoStep, d.step);
  EXPECT_EQ(edit.m_nLineNoMax, d.max);
  EXPECT_EQ(edit.m_nLineNoDigitNumber, d.digits);
  EXPECT_TRUE(edit.m_strLineNoFilterChar == d.filter);
  EXPECT_TRUE(edit.m_strGotoKeyWord == d.jump);
  EXPECT_EQ(edit.m_chCommentStart, d.commentOpen);
  EXPECT_EQ(edit.m_bCommentEnd, d.commentHasClose);
  EXPECT_EQ(edit.m_chCommentEnd, d.commentClose);
  EXPECT_TRUE(edit.m_strSkipChar == d.skipMark);
  EXPECT_EQ(edit.ProgramAware(), !d.literal);
  EXPECT_EQ(handle->autoControl, d.control == CTextEdit::Control::kAuto);
  EXPECT_TRUE(handle->refuseUnsafe);
  CTextEdit cli;
  cli.DeclareControl(d.control);
  EXPECT_EQ(FormsOf(edit), FormsOf(cli));
  brenlo_free(handle);
}

}  // namespace
