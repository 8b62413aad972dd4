// Page regions before a display: one whose file type the system has no program for is reported
// once and shown by its text; the others keep their page file.
#include "render/forms/Viewor.h"

#include "platform/GbkText.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::Gbk;

TSectionItem Region(const std::string& extension) {
  auto region = std::make_unique<TFormatSection>();
  region->FileName = "0001E240page" + extension;
  region->Extension = extension;
  region->Text = Gbk("区域文字");
  TSectionItem item;
  item.Kind = skFormat;
  item.Section = std::move(region);
  return item;
}

// A picture whose caption holds the region: captions are walked as well.
TSectionItem PictureCaptioned(TSectionItem caption) {
  auto picture = std::make_unique<TPictureSection>();
  picture->Caption.push_back(std::move(caption));
  TSectionItem item;
  item.Kind = skPicture;
  item.Section = std::move(picture);
  return item;
}

}  // namespace

TEST(ViewerPages, RegionOfAnUnknownFileTypeIsReportedAndShownByItsText) {
  const struct {
    const char* Extension;
    bool Caption;
    bool Reported;
  } cases[] = {{".pdf", false, false}, {".zzq9", false, true}, {".zzq9", true, true}, {".PDF", true, false}};
  for (const auto& c : cases) {
    TMessageRecorder recorder;
    TSectionList list;
    list.push_back(c.Caption ? PictureCaptioned(Region(c.Extension)) : Region(c.Extension));
    PrepareEmbeddedPages(list);
    const std::vector<TMessageBoxRecord>& boxes = recorder.Boxes;

    const TFormatSection* region = c.Caption
                                       ? list[0].Record<TPictureSection>()->Caption[0].Record<TFormatSection>()
                                       : list[0].Record<TFormatSection>();
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->FileName.empty(), c.Reported) << c.Extension;
    ASSERT_EQ(boxes.size(), c.Reported ? 1u : 0u) << c.Extension;
    if (c.Reported) {
      EXPECT_EQ(boxes[0].Text, Gbk("对不起，您的系统中没有安装能够打开文件") + c.Extension +
                                   Gbk("的软件，系统无法打开该文件。"));
      EXPECT_EQ(boxes[0].Kind, mtError);
      EXPECT_EQ(boxes[0].Buttons, mbOK);
    }
    ClearSectionList(list, "");
  }
}
