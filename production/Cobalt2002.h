#pragma once
// The converter of the newspaper editions that no older converter takes: the first newspaper from
// 2002, the second from 2002 and before 1997. The 2001 folders, article record and picture store,
// with value lists in list files, category numbers turned into category texts, and article texts
// in three sections.

#include "production/Cobalt2001.h"

// A category code of FENLEI.SI as the new group's 分类 text: stock codes become F881.3(code)8, codes
// starting 8 get an F, a few names their codes, and a code holding a second code from its second
// character on is cut at a "/" or split by a full-width blank (one half when both are equal).
std::string RewriteCategoryCode(std::string code);

class TCobalt2002 : public TCobalt2001 {
public:
  TCobalt2002(uint16_t edition, TKindSet kinds, const TGroupProperties* properties,
              const std::string& source, const std::string& target, const TMakerSettings& writer)
      : TCobalt2001(edition, kinds, properties, source, target, writer) {}
  static bool CheckSource(uint16_t edition, const std::string& folder);
  static const TUpgraderClass Class;

protected:
  // IDXyyyy holds MAIN.IDX, INDEX.CNT (one block per article: strings 引题, 标题, 副题; integer
  // lists of category numbers, 作者, 版号, linked articles, 关键词, 专题, 栏目) and the list files;
  // DATyyyy holds MAIN.CNT (a prefixed block of glyph tables, then one text block per article)
  // and the picture store.
  void OpenSource() override;
  uint8_t MapControlCode(uint8_t old) const override;
  bool ReadArticle(int32_t i, TArticleIndex& index, TContentSections& content, TTitleSections& titles) override;

private:
  // List file (.SI): zlib over records of a string (i32 length + bytes), u32 n and n u32 numbers.
  std::vector<std::string> ReadListFile(const std::string& name) const;
  // The section items of one text section, up to its end.
  void ReadSection(const std::string& text, size_t pos, size_t end, TSectionList& list, int32_t& words);

  std::vector<std::string> CategoryNames;
};
