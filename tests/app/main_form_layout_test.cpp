#include "app/main_form_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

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
  const std::vector<std::string> expected{"RepEdit",    "RepStartEdit",  "Button1",
                                          "TopLevEdit", "StaticWndEdit", "ScrollerEdit",
                                          "GrabBtn",    "Memo1",         "CopyBtn"};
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
  EXPECT_STREQ(FindControlSpec("Label7")->Text,
               "To test the program click \"test it\" and do necessary actions");
  EXPECT_EQ(FindControlSpec("Label1")->Align, TTextAlign::Right);
  EXPECT_TRUE(FindControlSpec("Label2")->WordWrap);
}

}  // namespace
}  // namespace vestrel
