#include "app/main_form_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <utility>

#include "app/pixel_density.h"

namespace vestrel {
namespace {

TEST(MainFormLayout, NamesAreUniqueAndParentsComeFirst) {
  std::set<std::string> seen;
  for (const TControlRow& row : MainFormControls()) {
    if (row.Parent) {
      EXPECT_TRUE(seen.count(row.Parent)) << row.Name;
    }
    EXPECT_TRUE(seen.insert(row.Name).second) << row.Name;
  }
  EXPECT_EQ(FindControlSpec("NoSuchControl"), nullptr);
}

TEST(MainFormLayout, FocusOrder) {
  std::vector<std::string> names;
  for (const TControlRow* row : TabOrder())
    names.push_back(row->Name);
  const std::vector<std::string> expected{"RepEdit",       "RepStartEdit", "Button1", "TopLevEdit",
                                          "StaticWndEdit", "ScrollerEdit", "GrabBtn", "Memo1",
                                          "CopyBtn",       "SaveBtn"};
  EXPECT_EQ(names, expected);
}

TEST(MainFormLayout, EveryControlFitsItsParent) {
  for (const TControlRow& row : MainFormControls()) {
    const TControlRow* parent = row.Parent ? FindControlSpec(row.Parent) : nullptr;
    const int32_t width = parent ? parent->Bounds.Width() : kContentWidth;
    const int32_t height = parent ? parent->Bounds.Height() : kContentHeight;
    EXPECT_GE(row.Bounds.Left, 0) << row.Name;
    EXPECT_GE(row.Bounds.Top, 0) << row.Name;
    EXPECT_LE(row.Bounds.Right, width) << row.Name;
    EXPECT_LE(row.Bounds.Bottom, height) << row.Name;
  }
}

TEST(MainFormLayout, ImagesSitInsideTheirFramesBevelsAndBorder) {
  struct Case {
    const char* image;
    TRect frame;  // on the content panel
    int32_t width, height;
  } cases[] = {
      {"ImagePre1", {32, 59, 323, 96}, 279, 25},
      {"ImagePre2", {32, 133, 323, 170}, 279, 25},
      {"SShot", {333, 58, 534, 171}, 189, 101},
  };
  for (const Case& c : cases) {
    const TControlRow* image = FindControlSpec(c.image);
    ASSERT_NE(image, nullptr) << c.image;
    const TControlRow* frame = FindControlSpec(image->Parent);
    ASSERT_NE(frame, nullptr) << c.image;
    EXPECT_EQ(frame->Kind, TControlKind::ImageFrame) << c.image;
    EXPECT_EQ(frame->Bounds.Left, c.frame.Left) << c.image;
    EXPECT_EQ(frame->Bounds.Top, c.frame.Top) << c.image;
    EXPECT_EQ(frame->Bounds.Right, c.frame.Right) << c.image;
    EXPECT_EQ(frame->Bounds.Bottom, c.frame.Bottom) << c.image;
    EXPECT_EQ(image->Bounds.Width(), c.width) << c.image;
    EXPECT_EQ(image->Bounds.Height(), c.height) << c.image;
    EXPECT_EQ(image->Bounds.Left, kImageFrameInset) << c.image;
  }
}

TEST(MainFormLayout, StartStateAndLooksOfTheCommandControls) {
  EXPECT_FALSE(FindControlSpec("GrabBtn")->Enabled);
  EXPECT_FALSE(FindControlSpec("CopyBtn")->Enabled);
  EXPECT_FALSE(FindControlSpec("SaveBtn")->Enabled);
  EXPECT_TRUE(FindControlSpec("Button1")->Enabled);
  for (const char* name : {"TopLevEdit", "StaticWndEdit", "ScrollerEdit"}) {
    EXPECT_EQ(FindControlSpec(name)->Kind, TControlKind::ReadOnlyEdit) << name;
    EXPECT_STREQ(FindControlSpec(name)->Parent, "GroupBox1") << name;
    EXPECT_STREQ(FindControlSpec(name)->Text, "-") << name;
  }
  const TControlRow& memo = *FindControlSpec("Memo1");
  EXPECT_EQ(memo.Kind, TControlKind::Memo);
  EXPECT_STREQ(memo.Font.Face, "Courier New");
  EXPECT_EQ(memo.Font.Height, 11);
  const TControlRow& link = *FindControlSpec("Label8");
  EXPECT_EQ(link.Kind, TControlKind::LinkLabel);
  EXPECT_TRUE(link.Font.Italic && link.Font.Underline);
  EXPECT_STREQ(link.Text, "Test it");
  EXPECT_EQ(ShownText(FindControlSpec("Label7")->Text),
            "To test the program click \"test it\" and do necessary actions");
  EXPECT_EQ(FindControlSpec("Label1")->Align, TTextAlign::Right);
  EXPECT_TRUE(FindControlSpec("Label2")->WordWrap);
}

// The finder sits on Find Report's row, right of it, square, overlapping no other control of
// the content panel; its text is what its tooltip and accessible name say.
TEST(MainFormLayout, TheFinderSitsBesideFindReportAndCoversNothing) {
  const TControlRow& finder = *FindControlSpec("WindowFinder");
  const TControlRow& find = *FindControlSpec("Button1");
  EXPECT_EQ(finder.Kind, TControlKind::WindowFinder);
  EXPECT_STREQ(finder.Text, "Pick the report window");
  EXPECT_EQ(finder.Parent, nullptr);
  EXPECT_FALSE(IsTabStop(finder.Kind));
  EXPECT_EQ(finder.Bounds.Top, find.Bounds.Top);
  EXPECT_EQ(finder.Bounds.Height(), find.Bounds.Height());
  EXPECT_EQ(finder.Bounds.Width(), finder.Bounds.Height());
  EXPECT_GT(finder.Bounds.Left, find.Bounds.Right);
  for (const TControlRow& row : MainFormControls()) {
    if (row.Parent || &row == &finder) continue;
    const bool apart =
        row.Bounds.Right <= finder.Bounds.Left || finder.Bounds.Right <= row.Bounds.Left ||
        row.Bounds.Bottom <= finder.Bounds.Top || finder.Bounds.Bottom <= row.Bounds.Top;
    EXPECT_TRUE(apart) << row.Name;
  }
}

TEST(MainFormLayout, ShownTextAndAccessKeys) {
  struct Case {
    const char* text;
    const char* shown;
    char key;
  } cases[] = {
      {"&Find Report", "Find Report", 'f'},
      {"Save &As", "Save As", 'a'},
      {"Fish && &Chips", "Fish & Chips", 'c'},
      {"No key", "No key", 0},
      {"Only &&", "Only &", 0},
      {"Dangling &", "Dangling ", 0},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownText(c.text), c.shown) << c.text;
    EXPECT_EQ(AccessKey(c.text), c.key) << c.text;
  }
}

TEST(MainFormLayout, CommandsAndSearchCaptionsHaveTheirOwnAccessKeys) {
  const struct {
    const char* name;
    const char* shown;
    char key;
  } controls[] = {
      {"Button1", "Find Report", 'f'},
      {"GrabBtn", "Grab", 'g'},
      {"CopyBtn", "Copy", 'c'},
      {"SaveBtn", "Save...", 'v'},
      {"DefaultsLink", "Defaults", 'd'},
      {"Label1", "Error Report Contents Title", 'e'},
      {"Label3", "Start of error text", 's'},
      {"Label7", "To test the program click \"test it\" and do necessary actions", 't'},
  };
  std::set<char> keys;
  for (const auto& control : controls) {
    const TControlRow* row = FindControlSpec(control.name);
    ASSERT_NE(row, nullptr) << control.name;
    EXPECT_EQ(ShownText(row->Text), control.shown) << control.name;
    EXPECT_EQ(AccessKey(row->Text), control.key) << control.name;
    EXPECT_TRUE(keys.insert(control.key).second) << control.name;
  }
  // No other control takes a key.
  for (const TControlRow& row : MainFormControls()) {
    const bool listed = std::any_of(std::begin(controls), std::end(controls), [&](const auto& c) {
      return std::strcmp(c.name, row.Name) == 0;
    });
    if (!listed) {
      EXPECT_EQ(AccessKey(row.Text), 0) << row.Name;
    }
  }
}

// The design scaled to 144 dots per inch, row by row (each of left, top, width and height
// times 1.5, halves rounded up).
TEST(MainFormLayout, LayoutAt144Dpi) {
  const struct {
    const char* name;
    TRect bounds;  // left, top, right, bottom
  } rows[] = {
      {"Label2", {24, 12, 24 + 770, 12 + 72}},
      {"Label9", {24, 105, 24, 105}},
      {"ImagePre1Frame", {48, 89, 48 + 437, 89 + 56}},
      {"ImagePre1", {9, 9, 9 + 419, 9 + 38}},
      {"Label10", {23, 212, 23, 212}},
      {"ImagePre2Frame", {48, 200, 48 + 437, 200 + 56}},
      {"ImagePre2", {9, 9, 9 + 419, 9 + 38}},
      {"Label11", {467, 161, 467, 161}},
      {"SShotFrame", {500, 87, 500 + 302, 87 + 170}},
      {"SShot", {9, 9, 9 + 284, 9 + 152}},
      {"Label1", {15, 296, 15 + 119, 296 + 39}},
      {"RepEdit", {144, 299, 144 + 266, 299 + 36}},
      {"Label3", {441, 297, 441 + 83, 297 + 39}},
      {"RepStartEdit", {540, 299, 540 + 254, 299 + 36}},
      {"DefaultsLink", {714, 338, 714, 338}},
      {"Label7", {108, 363, 108, 363}},
      {"Label8", {656, 362, 656, 362}},
      {"Bevel1", {63, 389, 63 + 674, 389 + 3}},
      {"Button1", {240, 413, 240 + 345, 413 + 36}},
      {"WindowFinder", {600, 413, 600 + 36, 413 + 36}},
      {"GroupBox1", {36, 458, 36 + 758, 458 + 149}},
      {"Label4", {24, 42, 24, 42}},
      {"TopLevEdit", {240, 38, 240 + 182, 38 + 36}},
      {"Label5", {77, 98, 77, 98}},
      {"StaticWndEdit", {240, 93, 240 + 182, 93 + 36}},
      {"Label6", {443, 74, 443, 74}},
      {"ScrollerEdit", {540, 68, 540 + 182, 68 + 36}},
      {"Bevel2", {57, 618, 57 + 674, 618 + 3}},
      {"GrabBtn", {240, 641, 240 + 345, 641 + 38}},
      {"Memo1", {29, 693, 29 + 762, 693 + 176}},
      {"CopyBtn", {240, 882, 240 + 345, 882 + 38}},
      {"SaveBtn", {600, 882, 600 + 191, 882 + 38}},
  };
  ASSERT_EQ(std::size(rows), MainFormControls().size());
  for (const auto& row : rows) {
    const TControlRow* control = FindControlSpec(row.name);
    ASSERT_NE(control, nullptr) << row.name;
    const TRect at = ControlBoundsAt(*control, 144);
    EXPECT_EQ(at.Left, row.bounds.Left) << row.name;
    EXPECT_EQ(at.Top, row.bounds.Top) << row.name;
    EXPECT_EQ(at.Right, row.bounds.Right) << row.name;
    EXPECT_EQ(at.Bottom, row.bounds.Bottom) << row.name;
  }
  EXPECT_EQ(FormSizeAt(144).X, 840);
  EXPECT_EQ(FormSizeAt(144).Y, 1028);
  EXPECT_EQ(ContentSizeAt(144).X, 818);
  EXPECT_EQ(ContentSizeAt(144).Y, 932);
  EXPECT_EQ(ImageFrameInsetAt(144), 9);
  EXPECT_EQ(FontAt(kFormFont, 144).Height, 20);
  EXPECT_EQ(FontAt(FindControlSpec("Memo1")->Font, 144).Height, 17);
  EXPECT_STREQ(FontAt(kCreditFont, 144).Face, "Verdana");
  EXPECT_TRUE(FontAt(kCreditFont, 144).Bold);
}

// Every control keeps inside its parent, and every image inside its frame's bevels and border,
// at each density the window is tried at.
TEST(MainFormLayout, ScaledControlsFitTheirParentsAtEveryDensity) {
  for (int32_t dpi : {96, 120, 144, 168, 192, 240, 288}) {
    const TPoint content = ContentSizeAt(dpi);
    for (const TControlRow& row : MainFormControls()) {
      const TControlRow* parent = row.Parent ? FindControlSpec(row.Parent) : nullptr;
      const TRect at = ControlBoundsAt(row, dpi);
      const TRect room = parent ? ControlBoundsAt(*parent, dpi) : TRect{0, 0, content.X, content.Y};
      const int32_t inset = row.Kind == TControlKind::Image ? ImageFrameInsetAt(dpi) : 0;
      EXPECT_GE(at.Left, inset) << row.Name << " at " << dpi;
      EXPECT_GE(at.Top, inset) << row.Name << " at " << dpi;
      EXPECT_LE(at.Right, room.Width() - inset) << row.Name << " at " << dpi;
      EXPECT_LE(at.Bottom, room.Height() - inset) << row.Name << " at " << dpi;
    }
  }
}

// The client area after a change of density (a window moved to another monitor): the credit
// panel takes its scaled height along the bottom, the scroll box the rest.
// The window may not be shrunk below the command buttons' column and one row of controls
// above the status line.
TEST(MainFormLayout, TheSmallestClientAreaKeepsTheCommandsAndARowReadable) {
  for (int32_t dpi : {96, 120, 144, 192}) {
    const TPoint least = MinClientSizeAt(dpi);
    for (const char* name : {"Button1", "GrabBtn", "CopyBtn"})
      EXPECT_LE(ControlBoundsAt(*FindControlSpec(name), dpi).Right, least.X) << name << dpi;
    const TClientLayout layout = LayOutClient(least, dpi);
    // An edit or button row (24-25 px) with a caption line above it.
    EXPECT_GE(layout.ScrollBox.Height(), ScaleToDpi(25 + 13, dpi)) << dpi;
    EXPECT_EQ(layout.CreditPanel.Height(), ScaleToDpi(kCreditPanelHeight, dpi)) << dpi;
    EXPECT_LT(least.X, ScaleToDpi(kFormWidth, dpi));
    EXPECT_LT(least.Y, ScaleToDpi(kFormHeight, dpi));
  }
}

TEST(MainFormLayout, ClientLayoutFollowsTheDensity) {
  const struct {
    TPoint client;
    int32_t dpi;
    TRect box, panel;
  } cases[] = {
      {{552, 653}, 96, {0, 0, 552, 621}, {0, 621, 552, 653}},
      {{690, 820}, 120, {0, 0, 690, 780}, {0, 780, 690, 820}},
      {{828, 985}, 144, {0, 0, 828, 937}, {0, 937, 828, 985}},
      {{1104, 1310}, 192, {0, 0, 1104, 1246}, {0, 1246, 1104, 1310}},
      {{300, 40}, 192, {0, 0, 300, 0}, {0, 0, 300, 40}},  // smaller than the panel
      {{0, 0}, 144, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const TClientLayout layout = LayOutClient(c.client, c.dpi);
    const std::pair<TRect, TRect> got{layout.ScrollBox, layout.CreditPanel};
    for (const auto& [actual, expected] :
         {std::pair{got.first, c.box}, std::pair{got.second, c.panel}}) {
      EXPECT_EQ(actual.Left, expected.Left) << c.dpi;
      EXPECT_EQ(actual.Top, expected.Top) << c.dpi;
      EXPECT_EQ(actual.Right, expected.Right) << c.dpi;
      EXPECT_EQ(actual.Bottom, expected.Bottom) << c.dpi;
    }
  }
}

}  // namespace
}  // namespace vestrel
