// A report window of a program running as administrator: the system refuses Vestrel's messages
// to it. Find Report and Grab say so and offer to restart elevated; a window that merely does
// not answer keeps its own notice.
#include <gtest/gtest.h>

#include "app/report_capture.h"
#include "app/simulated_report.h"
#include "app/uwndutl.h"

namespace vestrel {
namespace {

const std::vector<std::string> kPages = {"Exception Information", "page 2", "page 3", "page 4"};

TEST(RefusedReport, AReadOfARefusingWindowSaysRefusedNotTimedOut) {
  TSimulatedWindowSystem windows;
  const HWnd refusing = windows.AddWindow(0, "Static", "Exception Information");
  const HWnd hung = windows.AddWindow(0, "Static", "Exception Information");
  windows.SetRefusing(refusing, true);
  windows.SetAnswering(hung, false);

  const TWndTextRead refused = ReadWndText(windows, refusing);
  EXPECT_EQ(refused.Text, "");
  EXPECT_FALSE(refused.Answered);
  EXPECT_TRUE(refused.Refused);
  const TWndTextRead timed_out = ReadWndText(windows, hung);
  EXPECT_FALSE(timed_out.Answered);
  EXPECT_FALSE(timed_out.Refused);
  // A refusal comes at once: only the length was asked.
  EXPECT_EQ(windows.CountSent(kWmGetText), 0);
}

TEST(RefusedReport, FindReportNamesTheRefusalAndOffersToRestartAsAdministrator) {
  TSimulatedWindowSystem windows;
  TCaptureViewState view;
  TReportCapture capture(windows, view);
  auto report = AddReportDialog(windows, kPages);
  for (HWnd wnd : {report->TopLevel, report->Panel, report->ReportControl, report->ScrollBar})
    windows.SetRefusing(wnd, true);
  // Windows of that program refuse too, however their texts begin.
  capture.LocateReport();
  // The title is read without a message: the window itself is found.
  EXPECT_EQ(view.TopLevEdit, FormatWndHandle(report->TopLevel));
  EXPECT_EQ(view.StaticWndEdit, "-");
  EXPECT_EQ(view.ScrollerEdit, "-");
  EXPECT_FALSE(view.GrabBtnEnabled);
  EXPECT_EQ(view.Status, kRefusedNotice);
  EXPECT_EQ(view.StatusAction, TStatusAction::RestartAsAdministrator);
  EXPECT_EQ(std::string(kRefusedNotice),
            "The report window belongs to a program running as administrator: start Vestrel as "
            "administrator to read it.");

  // The same controls hung instead: no such notice, no offer.
  for (HWnd wnd : {report->TopLevel, report->Panel, report->ReportControl, report->ScrollBar}) {
    windows.SetRefusing(wnd, false);
    windows.SetAnswering(wnd, false);
  }
  view = TCaptureViewState();
  capture.LocateReport();
  EXPECT_EQ(view.StaticWndEdit, "-");
  EXPECT_NE(view.Status, kRefusedNotice);
  EXPECT_EQ(view.StatusAction, TStatusAction::None);

  // Answering again: found, and the notice goes.
  for (HWnd wnd : {report->TopLevel, report->Panel, report->ReportControl, report->ScrollBar})
    windows.SetAnswering(wnd, true);
  capture.LocateReport();
  EXPECT_TRUE(view.GrabBtnEnabled);
  EXPECT_EQ(view.Status, "Found the report window, its report text and its scroll bar.");
  EXPECT_FALSE(capture.Search().Refused);
}

TEST(RefusedReport, GrabRefusedAtPage3KeepsTwoPagesAndSaysWhy) {
  TSimulatedWindowSystem windows;
  TCaptureViewState view;
  TReportCapture capture(windows, view);
  auto report = AddReportDialog(windows, kPages);
  capture.LocateReport();
  ASSERT_TRUE(view.GrabBtnEnabled);
  // The Page Down after page 2 is the last message that gets through.
  report->RefuseAtPage = 2;
  windows.ClearLogs();
  capture.HarvestReport();

  EXPECT_EQ(capture.GrabbedText(), "Exception Information\r\npage 2\r\n");
  EXPECT_EQ(view.Memo1, capture.GrabbedText());
  EXPECT_TRUE(view.CopyBtnEnabled);
  EXPECT_EQ(view.Status, kRefusedNotice);
  EXPECT_EQ(view.StatusAction, TStatusAction::RestartAsAdministrator);
  // Length, text and Page Down twice, then the refused length: nothing after it.
  EXPECT_EQ(windows.SentMessages().size(), 7u);
}

TEST(RefusedReport, ScrollToTopAndGrabRefusedSaysSoToo) {
  TSimulatedWindowSystem windows;
  TCaptureViewState view;
  TReportCapture capture(windows, view);
  auto report = AddReportDialog(windows, kPages);
  capture.LocateReport();
  ASSERT_TRUE(view.GrabBtnEnabled);
  windows.SetRefusing(report->ScrollBar, true);
  windows.SetRefusing(report->ReportControl, true);
  capture.ScrollToTopAndGrab();
  EXPECT_EQ(view.Status, kRefusedNotice);
  EXPECT_EQ(view.StatusAction, TStatusAction::RestartAsAdministrator);
  EXPECT_EQ(capture.GrabbedText(), "");
}

TEST(RefusedReport, APageDownRefusedEndsTheHarvestWithThePagesRead) {
  TSimulatedWindowSystem windows;
  auto report = AddReportDialog(windows, kPages);
  windows.SetKeyDownHandler(report->ScrollBar, [&](HWnd, uintptr_t, intptr_t) {
    windows.SetText(report->ReportControl, "page 2");
    windows.SetRefusing(report->ScrollBar, true);
  });
  const THarvest harvest = HarvestPages(windows, report->ReportControl, report->ScrollBar);
  EXPECT_EQ(harvest.End, THarvestEnd::Refused);
  EXPECT_EQ(harvest.Text, "Exception Information\r\npage 2\r\n");
  EXPECT_EQ(harvest.Pages, 2);
  EXPECT_EQ(HarvestEndMessage(harvest, THarvestLimits()), kRefusedNotice);
  EXPECT_EQ(HarvestEndAction(harvest), TStatusAction::RestartAsAdministrator);

  // A time-out keeps its own words and offers nothing.
  THarvest timed_out = harvest;
  timed_out.End = THarvestEnd::NoAnswer;
  EXPECT_EQ(HarvestEndMessage(timed_out, THarvestLimits()),
            "The report window did not answer after 2 pages.");
  EXPECT_EQ(HarvestEndAction(timed_out), TStatusAction::None);
}

}  // namespace
}  // namespace vestrel
