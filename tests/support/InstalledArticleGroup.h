#pragma once
// A data group written by the program's own writer and installed, for the tests of the dialogs
// that read installed groups: one plain article a day from 2005-01-01, titled 标题0, 标题1, ...

#include "dataaccess/DataInfo.h"
#include "platform/GbkText.h"
#include "production/DataMaker.h"

#include <gtest/gtest.h>

#include <string>

namespace fixtures {

// Writes the group into folder and appends it to InstalledGroups, available and in use; its id.
inline int32_t WriteInstalledArticleGroup(const std::string& folder, int articles) {
  TDataMaker maker(KindBit(asArticle));
  EXPECT_TRUE(maker.OpenOutput(folder));
  for (int i = 0; i < articles; ++i) {
    TArticleIndex index;
    index.RiQi = PackDate(2005, 1, 1 + i);
    TTitleSections titles;
    const std::string title = platform::Gbk("标题") + std::to_string(i);
    titles[1].push_back(TParagraphSection{title, {}, float(title.size()), 1});
    TSectionList prologue, body, epilogue;
    TTableImageList tables;
    EXPECT_TRUE(maker.AddArticle(index, titles, prologue, body, epilogue, tables));
  }
  EXPECT_TRUE(maker.WriteListFile());
  EXPECT_TRUE(maker.FinishKind(asArticle));
  TDataGroupInfo info;
  EXPECT_EQ(CheckDataGroupFolder(folder, info.Header, info.FileMask, -1), gckUsable);
  info.Folder = folder;
  info.Available = 1;
  InstalledGroups.Items.push_back(info);
  return maker.GetGroupId();
}

}  // namespace fixtures
