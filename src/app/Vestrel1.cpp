#include "app/Vestrel1.h"

#include <utility>

#include "app/report_save.h"
#include "app/window_placement.h"
#include "platform/file_writer.h"
#include "platform/user_folders.h"

namespace vestrel {

TForm3::TForm3(TMainFormView& view, TWindowSystem& windows, const TScreenMetrics& screen,
               std::function<void()> start_test_thread, TResourceOpener resources)
    : view_(view),
      screen_(screen),
      start_test_thread_(std::move(start_test_thread)),
      resources_(std::move(resources)),
      capture_(windows, view) {}

void TForm3::FormCreate() {
  ResetFound();
  LoadSettings();
  LoadPictures();
  view_.SetBoundsRect(StartBounds());
}

void TForm3::Button1Click() {
  if (Harvesting()) return;
  ResetFound();
  capture_.LocateReport();
  RememberSearch();
}

void TForm3::GrabBtnClick() {
  capture_.ClickGrab();
}

void TForm3::CopyBtnClick() {
  if (Harvesting()) return;
  capture_.CopyGrabbedText();
}

void TForm3::Label8Click() {
  if (Harvesting()) return;
  start_test_thread_();
}

void TForm3::CancelKey() {
  capture_.CancelHarvest();
}

void TForm3::PickReport(const TPickedWindow& picked) {
  if (Harvesting() || !IsPickable(picked)) return;
  view_.SetRepEditText(picked.Title);
  if (!picked.Start.empty()) view_.SetRepStartEditText(picked.Start);
  Button1Click();
  // A refusal has its own notice, which says what helps.
  const TReportSearch& search = capture_.Search();
  if (search.ReportStaticWnd == 0 && !search.Refused)
    view_.SetStatusText(PickedNoReportNotice(picked.Title, view_.RepStartEditText()));
}

void TForm3::StatusLinkClick(TStatusAction action) {
  if (Harvesting()) return;
  switch (action) {
    case TStatusAction::Undo:
      capture_.Undo();
      break;
    case TStatusAction::ScrollToTopAndGrab:
      capture_.ScrollToTopAndGrab();
      break;
    case TStatusAction::RestartAsAdministrator:
      RestartAsAdministrator();
      break;
    case TStatusAction::None:
      break;
  }
}

void TForm3::UndoKey() {
  capture_.Undo();
}

void TForm3::DefaultsLinkClick() {
  if (Harvesting()) return;
  view_.SetSearchTexts(kDefaultReportTitle, kDefaultReportStart);
}

void TForm3::SaveBtnClick() {
  if (Harvesting()) return;
  const std::string last_folder =
      settings_ ? settings_->Settings().SaveFolder.value_or(std::string()) : std::string();
  const std::optional<std::string> path = view_.AskSaveFileName(
      SaveDialogFolder(last_folder, DocumentsFolder()), ReportFileName(capture_.GrabbedTime()));
  if (!path) return;
  const TSaveOutcome outcome = SaveReport(*path, GrabbedText());
  view_.SetStatusText(outcome.Status);
  if (outcome.Saved && settings_) settings_->RememberSaveFolder(FolderOf(*path));
}

void TForm3::FormClose() {
  if (settings_) settings_->RememberWindowBounds(view_.RestoredBoundsRect());
}

void TForm3::RestartAsAdministrator() {
  if (Harvesting() || !restarter_) return;
  const TRestartResult started = restarter_(view_.RepEditText(), view_.RepStartEditText());
  switch (started.Outcome) {
    case TRestartOutcome::Started:
      view_.CloseWindow();
      break;
    case TRestartOutcome::Declined:
      break;
    case TRestartOutcome::Failed:
      view_.SetStatus(RestartFailedNotice(started.Error), TStatusAction::RestartAsAdministrator);
      break;
  }
}

void TForm3::ResetFound() {
  view_.SetGrabBtnEnabled(false);
  view_.SetTopLevEditText(kNoHandleText);
  view_.SetStaticWndEditText(kNoHandleText);
  view_.SetScrollerEditText(kNoHandleText);
  view_.SetMemo1Text("");
  view_.SetCopyBtnEnabled(false);
}

TPoint TForm3::GetAvailScreenSize() const {
  return vestrel::GetAvailScreenSize(screen_);
}

void TForm3::LoadSettings() {
  if (!settings_) return;
  const std::string notice = settings_->Load();
  ShowRememberedSearchTexts();
  if (!notice.empty()) view_.SetStatusText(notice);
}

void TForm3::ShowRememberedSearchTexts() {
  const TSettings& settings = settings_->Settings();
  if (settings.ReportTitle || settings.ReportStart)
    view_.SetSearchTexts(settings.ReportTitle.value_or(kDefaultReportTitle),
                         settings.ReportStart.value_or(kDefaultReportStart));
}

TRect TForm3::StartBounds() const {
  if (settings_ && settings_->Settings().WindowBounds) {
    const std::optional<TRect> placed =
        PlaceRememberedWindow(*settings_->Settings().WindowBounds, screen_.MonitorWorkAreas());
    if (placed) return *placed;
  }
  const TRect bounds = view_.BoundsRect();
  return PlaceMainWindow(screen_, bounds.Width(), bounds.Height());
}

void TForm3::RememberSearch() {
  const TReportSearch& search = Search();
  if (settings_ && search.TopLevelWnd != 0)
    settings_->RememberSearch(search.ReportTitle, search.ReportStart);
}

void TForm3::LoadPictures() {
  LoadResPicture("SShot", sshot_, resources_);
  LoadResPicture("SShotPre1", image_pre1_, resources_);
  LoadResPicture("SShotPre2", image_pre2_, resources_);
}

}  // namespace vestrel
